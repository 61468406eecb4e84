/*
 * Reads manifest JSON text straight into a Manifest through the JSON library's SAX interface,
 * without building a document tree. Reader keeps a stack of frames, one for each record or list
 * being filled. Each value event asks begin_value what the value fills: the root, the field the
 * last key named, a new vector element or a fixed-length slot. A typed lambda then accepts the
 * value or stops with a message. Elements past a fixed length are counted but skipped, and
 * reported when the array closes; Cursor records how far the parser got, so read_manifest can
 * append a line and column, and parse_manifest adds the version and name checks.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "art_pack/manifest.hpp"
#include "art_pack/manifest_schema.hpp"

namespace art_pack {
namespace {

using schema::FixedLength;
using schema::IS_INTEGER;
using schema::IS_RECORD;
using schema::IsOptional;
using schema::IsVector;

// Nesting the reader follows before it gives up. The records nest six deep;
// deeper arrays can only be skipped elements of a fixed-length array.
constexpr std::size_t DEPTH_LIMIT = 128;

// Whatever the next value fills: a field, a record, a list or an element.
using Target = std::variant<std::uint8_t*, std::uint32_t*, std::uint64_t*, std::int32_t*, bool*, std::string*,
                            Manifest*, Sheet*, Cell*, player::PlayerSheet*, std::vector<Sheet>*,
                            std::vector<Cell>*, std::vector<player::PlayerSheet>*, std::vector<std::uint64_t>*,
                            std::vector<Rgba>*, std::optional<std::vector<Rgba>>*, std::array<render::Palette, 4>*,
                            render::Palette*, render::Color*, Rgba*>;

// Describes T for the "expected" half of a message: an optional by what it holds, a record by its
// schema NAME, and a fixed-length type by its length, so a colour reads "an array of length 3";
// any other type, in practice a vector, is "a sequence".
template <class T>
std::string expected() {
    if constexpr (std::is_same_v<T, bool>) return "a boolean";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (IS_RECORD<T>) return std::string(schema::Record<T>::NAME);
    else if constexpr (IsOptional<T>::value) return expected<typename T::value_type>();
    else if constexpr (FixedLength<T>::value != 0) return fmt::format("an array of length {}", FixedLength<T>::value);
    else return "a sequence";
}

// A string as messages quote it.
std::string string_found(const std::string& text) {
    std::string out = "string \"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
                else out += c;
        }
    }
    return out + '"';
}

// The JSON reader's own text without its exception label and position (the
// location suffix says where instead).
std::string syntax_message(const std::string& what) {
    std::string text = what;
    if (text.starts_with('[')) {
        const auto close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    if (text.starts_with("parse error")) {
        const auto colon = text.find(": ");
        if (colon != std::string::npos) text.erase(0, colon + 2);
    }
    return text;
}

// " at line L column C": the last character taken, when `taken` were taken.
std::string where(std::string_view text, std::size_t taken) {
    taken = std::min(taken, text.size());
    if (taken == 0) return " at line 1 column 0";
    const std::size_t last = taken - 1;
    const std::string_view before = text.substr(0, last);
    const auto line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t newline = before.rfind('\n');
    const std::size_t column = newline == std::string_view::npos ? last + 1 : last - newline;
    return fmt::format(" at line {} column {}", line, column);
}

// Walks the text for the JSON reader and remembers how far it got.
class Cursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Cursor(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    // Each increment stores the new position through the shared pointer, so every copy the parser
    // makes reports to the one pointer read_manifest owns, and after a failure it points just past
    // the last character read.
    Cursor& operator++() {
        *furthest_ = ++at_;
        return *this;
    }
    Cursor operator++(int) {
        Cursor before = *this;
        ++*this;
        return before;
    }
    // Equality compares positions only; the shared pointer plays no part.
    bool operator==(const Cursor& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** furthest_;
};

// The SAX handler: fills the manifest as the values arrive and stops at the
// first value the records do not allow.
class Reader {
public:
    // The manifest must outlive the reader; values are written into it in place, so a failed parse
    // leaves it partly filled.
    explicit Reader(Manifest& manifest) : root_(&manifest) {}

    const std::string& error() const { return error_; }

    // Only an optional target accepts null, resetting it; every other target, strings included,
    // rejects it.
    bool null() {
        return fill(false, [&]<class T>(T* p) {
            if constexpr (IsOptional<T>::value) {
                p->reset();
                return true;
            } else {
                return invalid_type("null", expected<T>());
            }
        });
    }

    bool boolean(bool value) {
        return fill(false, [&]<class T>(T* p) {
            if constexpr (std::is_same_v<T, bool>) {
                *p = value;
                return true;
            } else {
                return invalid_type(fmt::format("boolean `{}`", value), expected<T>());
            }
        });
    }

    bool number_unsigned(std::uint64_t value) {
        return fill(false, [&]<class T>(T* p) {
            if constexpr (IS_INTEGER<T>) {
                // A value over the target's maximum is a value error, not a type error: 300 into a
                // u8 gives "invalid value: integer `300`, expected u8".
                if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    return invalid_value(fmt::format("integer `{}`", value), expected<T>());
                }
                *p = static_cast<T>(value);
                return true;
            } else {
                return invalid_type(fmt::format("integer `{}`", value), expected<T>());
            }
        });
    }

    bool number_integer(std::int64_t value) {
        // Non-negative values take the unsigned path whichever event the library chose, so a 5 is
        // checked the same way either way.
        if (value >= 0) return number_unsigned(static_cast<std::uint64_t>(value));
        return fill(false, [&]<class T>(T* p) {
            if constexpr (IS_INTEGER<T> && std::is_signed_v<T>) {
                // The value is negative here, so only the lower end of the range needs checking;
                // -2147483649 fails for i32.
                if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
                    return invalid_value(fmt::format("integer `{}`", value), expected<T>());
                }
                *p = static_cast<T>(value);
                return true;
            } else if constexpr (IS_INTEGER<T>) {
                // A negative number aimed at an unsigned field is out of range, not mistyped: -1
                // into u32 gives "invalid value: integer `-1`, expected u32".
                return invalid_value(fmt::format("integer `{}`", value), expected<T>());
            } else {
                return invalid_type(fmt::format("integer `{}`", value), expected<T>());
            }
        });
    }

    bool number_float(double, const std::string& text) {
        // No field takes floating point, so any number with a fraction or exponent fails, even 1.0
        // for an integer field; the message quotes the number's own text.
        return fill(false, [&]<class T>(T*) { return invalid_type(fmt::format("floating point `{}`", text), expected<T>()); });
    }

    bool string(std::string& value) {
        return fill(false, [&]<class T>(T* p) {
            if constexpr (std::is_same_v<T, std::string>) {
                *p = std::move(value);
                return true;
            } else {
                return invalid_type(string_found(value), expected<T>());
            }
        });
    }

    bool binary(nlohmann::json::binary_t&) { return stop("invalid type: byte array"); }

    bool start_object(std::size_t) {
        // Only records accept objects, and the pushed frame makes the following keys and values
        // land in that record. While skipping, begin_value yields nothing and only the skip depth
        // grows.
        return fill(true, [&]<class T>(T* p) {
            if constexpr (IS_RECORD<T>) {
                frames_.push_back(Frame{p});
                return true;
            } else {
                return invalid_type("map", expected<T>());
            }
        });
    }

    bool key(std::string& name) {
        // Keys inside skipped objects are ignored; otherwise the top frame is the record this
        // object opened, since only records push a frame for an object.
        if (skipping_) return true;
        Frame& frame = frames_.back();
        return std::visit(
            [&]<class T>(T* record) {
                if constexpr (IS_RECORD<T>) {
                    using R = schema::Record<T>;
                    const auto found = std::find(R::KEYS.begin(), R::KEYS.end(), name);
                    if (found == R::KEYS.end()) return stop(unknown_field<R>(name));
                    const auto index = static_cast<std::size_t>(found - R::KEYS.begin());
                    // Each key is one bit of `seen`, chosen by its table index, which catches
                    // duplicates; this needs fewer than 32 keys per record.
                    const std::uint32_t bit = 1u << index;
                    if (frame.seen & bit) return stop(fmt::format("duplicate field `{}`", name));
                    frame.seen |= bit;
                    // The field's address becomes `next`, which begin_value hands to the value
                    // that follows the key.
                    R::field(*record, index, [&](auto& field) { frame.next = &field; });
                }
                return true;
            },
            frame.container);
    }

    bool end_object() {
        if (skipping_) return end_skipped();
        const Frame& frame = frames_.back();
        const bool complete = std::visit(
            [&]<class T>(T*) {
                if constexpr (IS_RECORD<T>) {
                    using R = schema::Record<T>;
                    // Every key neither seen nor flagged in OPTIONAL is missing. For Manifest,
                    // whose OPTIONAL is 0b1100, leaving out `name` (bit 1) fails with "missing
                    // field `name`", while `sheets` and `player_frames` may be absent.
                    for (std::size_t k = 0; k < R::KEYS.size(); ++k) {
                        const std::uint32_t bit = 1u << k;
                        if (!(frame.seen & bit) && !(R::OPTIONAL & bit)) {
                            return stop(fmt::format("missing field `{}`", R::KEYS[k]));
                        }
                    }
                }
                return true;
            },
            frame.container);
        // The frame is popped on failure too; the false result ends the parse regardless.
        frames_.pop_back();
        return complete;
    }

    bool start_array(std::size_t) {
        return fill(true, [&]<class T>(T* p) {
            if constexpr (IsOptional<T>::value) {
                // An optional list is (re)created empty and its vector becomes the frame, so `[]`
                // gives an engaged empty list, unlike null.
                frames_.push_back(Frame{&p->emplace()});
                return true;
            } else if constexpr (IsVector<T>::value || FixedLength<T>::value != 0) {
                frames_.push_back(Frame{p});
                return true;
            } else {
                return invalid_type("sequence", expected<T>());
            }
        });
    }

    bool end_array() {
        if (skipping_) return end_skipped();
        const Frame& frame = frames_.back();
        const bool complete = std::visit(
            [&]<class T>(T*) {
                if constexpr (FixedLength<T>::value != 0) {
                    // Only short fixed-length arrays fail here, e.g. a colour [1,2] gives "invalid
                    // length 2, expected an array of length 3"; long ones end in end_skipped.
                    if (frame.count < FixedLength<T>::value) return invalid_length(frame.count, expected<T>());
                }
                return true;
            },
            frame.container);
        frames_.pop_back();
        return complete;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Only the library's own wording is kept; read_manifest appends the location from the
        // cursor.
        return stop(syntax_message(e.what()));
    }

private:
    // A record or list being read. A record's `next` is the field its last key named.
    struct Frame {
        Target container;
        // Elements begun so far in a list or fixed-length array, skipped ones included.
        std::size_t count = 0;
        // Bit k is set once the record's KEYS[k] has been read.
        std::uint32_t seen = 0;
        Target next{};
    };

    bool stop(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool invalid_type(const std::string& found, const std::string& wanted) {
        return stop(fmt::format("invalid type: {}, expected {}", found, wanted));
    }
    bool invalid_value(const std::string& found, const std::string& wanted) {
        return stop(fmt::format("invalid value: {}, expected {}", found, wanted));
    }
    bool invalid_length(std::size_t count, const std::string& wanted) {
        return stop(fmt::format("invalid length {}, expected {}", count, wanted));
    }

    template <class R>
    static std::string unknown_field(const std::string& name) {
        std::string keys;
        for (const auto key : R::KEYS) keys += fmt::format("{}`{}`", keys.empty() ? "" : ", ", key);
        return fmt::format("unknown field `{}`, expected one of {}", name, keys);
    }

    // A value starts: gives what it fills, or nothing when it is skipped (an
    // element beyond a fixed length, or inside one). `opens`: an object or array.
    std::optional<Target> begin_value(bool opens) {
        if (skipping_) {
            // While skipping, only the over-long array's own elements (depth 0) are counted, so
            // `count` ends as its full length; nested skipped arrays and objects change only the
            // depth.
            if (skip_depth_ == 0) ++frames_.back().count;
            if (opens) ++skip_depth_;
            return std::nullopt;
        }
        // With no frame open, the value is the document itself, which must be the Manifest record.
        if (frames_.empty()) return Target{root_};
        Frame& frame = frames_.back();
        return std::visit(
            [&]<class T>(T* container) -> std::optional<Target> {
                if constexpr (IS_RECORD<T>) {
                    return frame.next;
                } else if constexpr (IsVector<T>::value) {
                    ++frame.count;
                    // The element is default-constructed, then filled. Its address stays valid
                    // while it is being filled, because the same vector gains no element until
                    // this one's value has ended.
                    return Target{&container->emplace_back()};
                } else if constexpr (std::is_same_v<T, render::Color>) {
                    const std::size_t index = frame.count++;
                    // A colour's three elements go to r, g and b in turn; a fourth starts
                    // skipping.
                    if (index < 3) return Target{index == 0 ? &container->r : index == 1 ? &container->g : &container->b};
                    return skip(opens);
                } else if constexpr (FixedLength<T>::value != 0) {
                    const std::size_t index = frame.count++;
                    if (index < FixedLength<T>::value) return Target{&(*container)[index]};
                    // Example, colour [1,2,3,4,5]: the 4 finds index 3 and starts skipping with
                    // count 4, the 5 is counted at depth 0 to make 5, and the closing bracket
                    // reaches end_skipped at depth 0, failing with "invalid length 5, expected an
                    // array of length 3".
                    return skip(opens);
                } else {
                    return std::nullopt;  // scalars hold no values
                }
            },
            frame.container);
    }

    std::optional<Target> skip(bool opens) {
        // `skipping_` is never cleared, because skipping ends only at the over-long array's
        // closing bracket, which always fails the parse. An element that opens starts at depth 1,
        // so its own close is absorbed.
        skipping_ = true;
        skip_depth_ = opens ? 1 : 0;
        return std::nullopt;
    }

    // An object or array inside skipped values ends, or the over-long array itself.
    bool end_skipped() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        const Frame& frame = frames_.back();
        // At depth 0 the close belongs to the over-long array on top of the stack, and the message
        // reports its full element count.
        return invalid_length(frame.count, std::visit([]<class T>(T*) { return expected<T>(); }, frame.container));
    }

    template <class Apply>
    bool fill(bool opens, Apply apply) {
        const std::optional<Target> target = begin_value(opens);
        // The check runs after begin_value has raised the skip depth and before apply pushes a
        // frame. An open is therefore refused once open frames plus skipped nesting reach
        // DEPTH_LIMIT, which bounds both the frame stack and deep arrays inside skipped elements.
        if (opens && frames_.size() + skip_depth_ >= DEPTH_LIMIT) return stop("recursion limit exceeded");
        // Skipped values are accepted unchecked, whatever their type.
        if (!target) return true;
        return std::visit(apply, *target);
    }

    Manifest* root_;
    std::vector<Frame> frames_;
    bool skipping_ = false;
    std::size_t skip_depth_ = 0;
    std::string error_;
};

}  // namespace

Result<Manifest> read_manifest(std::string_view text) {
    Manifest manifest;
    Reader reader(manifest);
    // Both cursors share `furthest`, which the parser's increments move forward.
    const char* furthest = text.data();
    const Cursor first(text.data(), &furthest);
    const Cursor last(text.data() + text.size(), &furthest);
    // With the library's default arguments, comments and any text after the top-level value are
    // syntax errors.
    if (!nlohmann::json::sax_parse(first, last, &reader)) {
        // The location is that of the last character the parser consumed, where it saw the
        // problem.
        return fail(reader.error() + where(text, static_cast<std::size_t>(furthest - text.data())));
    }
    // The JSON reader takes a NUL byte for the end of its input.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        // where(text, nul + 1) points at the NUL itself: a NUL at index 9 of a one-line text is
        // reported at column 10.
        return fail("trailing characters" + where(text, nul + 1));
    }
    return manifest;
}

Result<Manifest> parse_manifest(std::string_view bytes) {
    auto manifest = read_manifest(bytes);
    // Reading errors are prefixed with the manifest's file name.
    if (!manifest) return fail("pack.json: " + manifest.error());
    // Checked only after a complete read, so a wrong version in otherwise bad JSON reports the
    // JSON error.
    if (manifest->version != MANIFEST_VERSION) {
        return fail(fmt::format("unsupported art pack version {}", manifest->version));
    }
    if (manifest->name.find('\0') != std::string::npos) return fail("pack name cannot contain a null character");
    return manifest;
}

}  // namespace art_pack
