/*
 * Serializes a profile's Data into indented JSON text. A single Writer appends to one string:
 * value() picks an encoding for each type at compile time and recurses into records, maps, arrays
 * and optionals one indentation level deeper each time. Records, maps and arrays share list(),
 * which places the commas and line breaks. Ghost frames skip that general path and are composed
 * straight into preallocated room at the end of the string. write() drives the whole walk from
 * level 0 and hands back the text.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string_view>

#include "game/profile/fields.hpp"
#include "game/profile/file.hpp"

namespace profile::file {

namespace {

// A line break and enough indentation for the deepest line of a profile.
constexpr std::string_view NEWLINE_INDENT =
    "\n                                                                ";

// Each Writer builds one text: call value() once at level 0, then take(); take() moves the buffer
// out, leaving the Writer empty.
class Writer {
public:
    // serde-style: the buffer starts small and grows as the text does.
    Writer() { out_.reserve(128); }

    std::string take() { return std::move(out_); }

    template <typename T>
    void value(const T& v, unsigned level) {
        // Bool is tested before std::unsigned_integral because bool also satisfies that concept
        // and would otherwise print as 0 or 1.
        if constexpr (std::same_as<T, bool>) {
            out_ += v ? "true" : "false";
        } else if constexpr (std::unsigned_integral<T>) {
            number(v);
        } else if constexpr (std::same_as<T, std::string>) {
            string(v);
        } else if constexpr (requires { v.has_value(); *v; }) {
            if (v) value(*v, level);
            else out_ += "null";
        } else if constexpr (std::same_as<T, std::vector<::practice::GhostFrame>>) {
            ghost_frames(v, level);
        } else if constexpr (requires { fields::each(v, [](std::string_view, const auto&) {}); }) {
            record(v, level);
        } else if constexpr (requires { v.begin()->second; }) {
            map(v, level);
        } else {
            array(v, level);
        }
    }

private:
    // Copies the newline plus two spaces per level from NEWLINE_INDENT; level 2 gives "\n" and
    // four spaces.
    void newline(unsigned level) { out_.append(NEWLINE_INDENT.data(), 1 + 2 * std::size_t{level}); }

    template <typename T>
    void number(T v) {
        // 24 bytes hold any 64-bit integer in decimal, which needs at most 20 digits.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }

    void string(std::string_view s) {
        static constexpr char HEX[] = "0123456789abcdef";
        out_ += '"';
        std::size_t run = 0;  // start of the bytes copied unchanged
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out_.append(s.data() + run, i - run);
            run = i + 1;
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    out_ += "\\u00";
                    out_ += HEX[c >> 4];
                    out_ += HEX[c & 15];
            }
        }
        // Flushes the run after the last escaped byte, or the whole string when nothing needed
        // escaping.
        out_.append(s.data() + run, s.size() - run);
        out_ += '"';
    }

    // Elements one to a line, one level deeper than the brackets; nothing
    // between the brackets when there are none. emit(each) writes the elements
    // in order, calling the function it is given before each one.
    template <typename F>
    void list(char open, char close, unsigned level, F&& emit) {
        out_ += open;
        bool first = true;
        // The callback emit() calls before each element writes a comma for all but the first, then
        // breaks the line at the inner level; [1,2] at level 0 becomes "[", "\n  1", ",\n  2",
        // then "\n]".
        emit([&] {
            if (!first) out_ += ',';
            first = false;
            newline(level + 1);
        });
        // Only a non-empty list puts its closing bracket on its own line at the outer level.
        if (!first) newline(level);
        out_ += close;
    }

    void key(std::string_view k) {
        string(k);
        out_ += ": ";
    }

    template <typename R>
    void record(const R& r, unsigned level) {
        list('{', '}', level, [&](auto&& next) {
            fields::each(r, [&](std::string_view name, const auto& member) {
                next();
                key(name);
                value(member, level + 1);
            });
        });
    }

    template <typename M>
    void map(const M& m, unsigned level) {
        list('{', '}', level, [&](auto&& next) {
            for (const auto& [k, member] : m) {
                next();
                // JSON object keys must be strings, so unsigned integer keys are written as quoted
                // digits, e.g. 42 becomes "42": .
                if constexpr (std::unsigned_integral<std::remove_cvref_t<decltype(k)>>) {
                    out_ += '"';
                    number(k);
                    out_ += "\": ";
                } else {
                    key(k);
                }
                value(member, level + 1);
            }
        });
    }

    template <typename A>
    void array(const A& a, unsigned level) {
        list('[', ']', level, [&](auto&& next) {
            for (const auto& element : a) {
                next();
                value(element, level + 1);
            }
        });
    }

    // Ghost samples make up nearly all of a large profile: the whole list is
    // composed straight into the end of the text, its separators copied in
    // fixed 16-byte moves.
    void ghost_frames(const std::vector<::practice::GhostFrame>& frames, unsigned level) {
        if (frames.empty()) {
            out_ += "[]";
            return;
        }
        // Each Piece is a separator fixed for this list's depth: first_open and first_value lack
        // the leading comma. At level 0, open is ",\n  [" (5 bytes), value is ",\n    " (6),
        // close_frame "\n  ]" (4) and close_list "\n]" (2).
        const Piece first_open("\n", level + 1, "["), open(",\n", level + 1, "[");
        const Piece first_value("\n", level + 2, ""), value(",\n", level + 2, "");
        const Piece close_frame("\n", level + 1, "]"), close_list("\n", level, "]");
        constexpr std::size_t NUMBER = 11;  // "-2147483648"
        // An upper bound per frame, sized with open, which is one byte longer than first_open, and
        // six fields at the longest number width; at level 0 it is 5 + 5 + 30 + 66 + 4 = 110
        // bytes.
        const std::size_t per_frame = open.size + first_value.size + 5 * value.size + 6 * NUMBER + close_frame.size;
        // One byte for "[", then the frames, the closing bracket, and SLACK so put() may copy 16
        // bytes past the last separator; at level 0, 3 frames reserve 1 + 330 + 2 + 16 = 349
        // bytes.
        const std::size_t most = 1 + frames.size() * per_frame + close_list.size + Piece::SLACK;
        const std::size_t start = out_.size();
        // The lambda fills the new room in place and returns the length actually used, which trims
        // the unused tail of the estimate.
        out_.resize_and_overwrite(start + most, [&](char* buf, std::size_t) {
            char* p = buf + start;
            char* const end = buf + start + most;
            auto number = [&](auto v) { p = std::to_chars(p, end, v).ptr; };
            *p++ = '[';
            for (const ::practice::GhostFrame& g : frames) {
                // Only the frame at the start of the vector uses the comma-free opener.
                p = (&g == frames.data() ? first_open : open).put(p);
                p = first_value.put(p);
                number(g.part);
                p = value.put(p);
                number(g.x);
                p = value.put(p);
                number(g.y);
                p = value.put(p);
                number(g.frame);
                p = value.put(p);
                p = std::copy_n(g.mirror ? "true" : "false", g.mirror ? 4 : 5, p);
                p = value.put(p);
                if (g.overlay) number(*g.overlay);
                else p = std::copy_n("null", 4, p);
                p = close_frame.put(p);
            }
            p = close_list.put(p);
            return static_cast<std::size_t>(p - buf);
        });
    }

    // A separator: text before a line's indentation and text after it.
    struct Piece {
        // Room past the end that a fixed-size copy may scribble over.
        static constexpr std::size_t SLACK = 16;

        // Builds before, two spaces per level, then after into a space-filled array; size records
        // the meaningful length.
        Piece(std::string_view before, unsigned level, std::string_view after) {
            const std::string_view indent = NEWLINE_INDENT.substr(1, 2 * std::size_t{level});
            text.fill(' ');
            char* p = std::copy(before.begin(), before.end(), text.data());
            p = std::copy(indent.begin(), indent.end(), p);
            p = std::copy(after.begin(), after.end(), p);
            size = static_cast<std::size_t>(p - text.data());
        }

        // Short pieces are copied as a full SLACK-byte block so the copy length is a constant; the
        // bytes past size land in reserved room and are overwritten by the next write. The
        // returned pointer advances only by size.
        char* put(char* p) const {
            if (size <= SLACK) std::memcpy(p, text.data(), SLACK);
            else std::memcpy(p, text.data(), size);
            return p + size;
        }

        std::array<char, 96> text{};
        std::size_t size = 0;
    };

    std::string out_;
};

}  // namespace

// Formats data as JSON from indentation level 0 and returns the finished text.
std::string write(const Data& data) {
    Writer w;
    w.value(data, 0);
    return w.take();
}

}  // namespace profile::file
