#pragma once

// UTF-8 as text files and names read from outside must be: no overlong forms,
// no surrogates, nothing past U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The length of the well-formed sequence at the start of `s`, or 0.
std::size_t sequence_length(std::string_view s);

// The code point of the well-formed sequence of `length` bytes (as
// `sequence_length` measured it) at the start of `s`.
char32_t code_point(std::string_view s, std::size_t length);

// Whether all of `s` is well-formed UTF-8.
bool valid(std::string_view s);

// `s` with each byte that starts no well-formed sequence replaced by U+FFFD.
std::string lossy(std::string_view s);

// `s` without the white space at either end: the characters with Unicode's
// White_Space property (ASCII tab to carriage return and space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view s);
// `s` without the white space at its end only.
std::string_view trim_end_white_space(std::string_view s);

}  // namespace utf8
