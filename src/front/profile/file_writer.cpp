/*
 * Turns profile data into indented JSON text. Writer::value picks a form for each value at compile
 * time and descends through records, maps, arrays and optionals while carrying a nesting level.
 * Every case appends to the one buffer out_. Records and maps become objects, other ranges become
 * arrays, empty optionals become null, and ghost frames become a six-element array built in a
 * stack buffer. Each line break is followed by two spaces per level, cut from NEWLINE_INDENT.
 * write uses one Writer per call and takes its text at the end.
 */
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string_view>

#include "base/fatal.hpp"
#include "front/profile/fields.hpp"
#include "front/profile/file.hpp"

namespace profile::file {

namespace {

// A line break and enough indentation for the deepest line of a profile.
constexpr std::string_view NEWLINE_INDENT =
    "\n                                                                ";

class Writer {
public:
    // serde-style: the buffer starts small and grows as the text does.
    Writer() { out_.reserve(128); }

    // Moves the text out; write calls it once, after the whole value is written.
    std::string take() { return std::move(out_); }

    // The order of the tests matters. bool also satisfies std::unsigned_integral, so it is checked
    // first and prints true or false rather than 1 or 0. Ghost frames are tested before the
    // generic record test. Maps, whose elements have .second, are tested before the array
    // fallback.
    template <typename T>
    void value(const T& v, unsigned level) {
        if constexpr (std::same_as<T, bool>) {
            out_ += v ? "true" : "false";
        } else if constexpr (std::unsigned_integral<T>) {
            number(v);
        } else if constexpr (std::same_as<T, std::string>) {
            string(v);
        } else if constexpr (requires { v.has_value(); *v; }) {
            if (v) value(*v, level);
            else out_ += "null";
        } else if constexpr (std::same_as<T, ::practice::GhostFrame>) {
            ghost_frame(v, level);
        } else if constexpr (requires { fields::each(v, [](std::string_view, const auto&) {}); }) {
            record(v, level);
        } else if constexpr (requires { v.begin()->second; }) {
            map(v, level);
        } else {
            array(v, level);
        }
    }

private:
    // Level L takes 1 + 2L characters, a line break then 2L spaces, so level 0 is just the break.
    void newline(unsigned level) { out_.append(NEWLINE_INDENT.data(), 1 + 2 * std::size_t{level}); }

    template <typename T>
    void number(T v) {
        // 24 characters hold the 20 digits of any 64-bit unsigned value.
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
        out_.append(s.data() + run, s.size() - run);
        out_ += '"';
    }

    // Fields come out in the order fields::each visits them, one per line.
    template <typename R>
    void record(const R& r, unsigned level) {
        out_ += '{';
        bool first = true;
        fields::each(r, [&](std::string_view key, const auto& member) {
            if (!first) out_ += ',';
            first = false;
            newline(level + 1);
            string(key);
            out_ += ": ";
            value(member, level + 1);
        });
        newline(level);
        out_ += '}';
    }

    // An empty map is "{}" on one line. Unsigned keys are written as quoted numbers, key 7 as "7",
    // since object keys are strings.
    template <typename M>
    void map(const M& m, unsigned level) {
        if (m.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [key, member] : m) {
            if (!first) out_ += ',';
            first = false;
            newline(level + 1);
            if constexpr (std::unsigned_integral<std::remove_cvref_t<decltype(key)>>) {
                out_ += '"';
                number(key);
                out_ += '"';
            } else {
                string(key);
            }
            out_ += ": ";
            value(member, level + 1);
        }
        newline(level);
        out_ += '}';
    }

    template <typename A>
    void array(const A& a, unsigned level) {
        if (a.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& element : a) {
            if (!first) out_ += ',';
            first = false;
            newline(level + 1);
            value(element, level + 1);
        }
        newline(level);
        out_ += ']';
    }

    // Ghost samples make up nearly all of a large profile: each is composed in
    // a small buffer and appended at once.
    void ghost_frame(const ::practice::GhostFrame& g, unsigned level) {
        char buf[640];  // six values at the deepest indentation
        char* p = buf;
        // inner is the element indentation one level deeper: at level 3, a line break and 8
        // spaces.
        const std::size_t inner = 1 + 2 * std::size_t{level + 1};
        auto put = [&](std::string_view s) {
            for (char c : s) *p++ = c;
        };
        auto next = [&](bool first) {
            if (!first) *p++ = ',';
            put(NEWLINE_INDENT.substr(0, inner));
        };
        *p++ = '[';
        next(true);
        p = std::to_chars(p, buf + sizeof buf, g.part).ptr;
        next(false);
        p = std::to_chars(p, buf + sizeof buf, g.x).ptr;
        next(false);
        p = std::to_chars(p, buf + sizeof buf, g.y).ptr;
        next(false);
        p = std::to_chars(p, buf + sizeof buf, g.frame).ptr;
        next(false);
        put(g.mirror ? "true" : "false");
        next(false);
        if (g.overlay) p = std::to_chars(p, buf + sizeof buf, *g.overlay).ptr;
        else put("null");
        put(NEWLINE_INDENT.substr(0, 1 + 2 * std::size_t{level}));
        *p++ = ']';
        // The whole frame reaches out_ in one append.
        out_.append(buf, p);
    }

    std::string out_;
};

}  // namespace

// The top-level value is written at level 0.
std::string write(const Data& data) {
    Writer w;
    w.value(data, 0);
    return w.take();
}

}  // namespace profile::file
