/*
 * Builds the quoted diagnostic form of a text by walking it one UTF-8 sequence at a time with
 * utf8::sequence_length, so escapes apply per character and malformed bytes are shown one at a
 * time.
 */
#include "base/quote.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace quote {

std::string debug(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const std::size_t length = utf8::sequence_length(text);
        // A byte that starts no well-formed sequence is shown alone, such as a lone 0xFF as
        // \x{ff}. The walk then resumes at the next byte, so a valid sequence right after it still
        // passes through.
        if (length == 0) {
            fmt::format_to(std::back_inserter(out), "\\x{{{:x}}}", static_cast<std::uint8_t>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const auto first = static_cast<std::uint8_t>(text[0]);
        // The C1 controls U+0080..U+009F are the two-byte sequences C2 80..C2 9F.
        const bool c1 = length == 2 && first == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0;
        if (c1) {
            fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint8_t>(text[1]));
        } else if (length > 1) {
            // Every other multi-byte character is copied unescaped.
            out.append(text.substr(0, length));
        } else if (first == '"' || first == '\\') {
            out += '\\';
            out += text[0];
        } else if (first == '\n') {
            out += "\\n";
        } else if (first == '\r') {
            out += "\\r";
        } else if (first == '\t') {
            out += "\\t";
        } else if (first < 0x20 || first == 0x7F) {
            fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", first);
        } else {
            out += text[0];
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

}  // namespace quote
