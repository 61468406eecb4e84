#pragma once

#include <string>
#include <string_view>

namespace quote {

// `text` in double quotes the way diagnostics show a value read from a file:
// quotes and backslashes escaped by a backslash, line feed, carriage return
// and tab as \n, \r and \t, other control characters (C0, DEL, C1) as
// \u{hex}, and each byte that starts no well-formed UTF-8 sequence as \x{hex}.
std::string debug(std::string_view text);

}  // namespace quote
