/*
 * Validates, repairs and trims UTF-8 by measuring one sequence at a time. sequence_length checks
 * the lead byte and the allowed range of each continuation byte, and valid, lossy and the trimming
 * functions all step through text by that length. code_point decodes only what sequence_length
 * accepted. Trimming decodes each character to decide whether it is white space.
 */
#include "base/utf8.hpp"

#include <algorithm>
#include <utility>

namespace utf8 {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::size_t sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range is narrowed, for leads E0, ED, F0 and F4; every later
    // continuation byte takes 80..BF.
    unsigned low = 0x80, high = 0xBF;  // bounds of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Leads 80..C1 and F5..FF start nothing: they are continuation bytes, overlong two-byte
        // leads, or leads past U+10FFFF.
        return 0;
    }
    // A sequence cut short by the end of the text counts as malformed.
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return 0;
    }
    return length;
}

char32_t code_point(std::string_view s, std::size_t length) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    // The lead keeps its low 7 - length bits, giving masks 0x1F, 0x0F and 0x07. For example, C3 A9
    // gives 0x03 << 6 | 0x29 = 0xE9.
    char32_t c = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    return c;
}

bool valid(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = sequence_length(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string lossy(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        const std::size_t n = sequence_length(s);
        if (n == 0) {
            out += REPLACEMENT;
            // Only the one bad byte is replaced, so F0 41 becomes U+FFFD followed by "A".
            s.remove_prefix(1);
        } else {
            out += s.substr(0, n);
            s.remove_prefix(n);
        }
    }
    return out;
}

namespace {

// Where the text that is not white space begins and ends: from the first
// such character to the end of the last one; a byte that starts no sequence
// counts as text. Both are `s.size()` and 0 when there is none.
std::pair<std::size_t, std::size_t> text_bounds(std::string_view s) {
    std::size_t begin = s.size(), end = 0;
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t n = sequence_length(s.substr(at));
        // Only a well-formed sequence is decoded; a malformed byte never counts as space.
        const bool space = n != 0 && white_space(code_point(s.substr(at), n));
        const std::size_t next = at + (n == 0 ? 1 : n);
        if (!space) {
            begin = std::min(begin, at);
            // end moves past every non-space character, so it finally lies after the last one.
            end = next;
        }
        at = next;
    }
    return {begin, end};
}

}  // namespace

std::string_view trim_white_space(std::string_view s) {
    const auto [begin, end] = text_bounds(s);
    // Empty or all-space text leaves begin at size and end at 0, which gives an empty view.
    return begin < end ? s.substr(begin, end - begin) : std::string_view{};
}

// For all-space text the end bound is 0, so the prefix is empty.
std::string_view trim_end_white_space(std::string_view s) { return s.substr(0, text_bounds(s).second); }

}  // namespace utf8
