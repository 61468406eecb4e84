#pragma once

#include <string_view>

// Stops the program: writes the message and a newline to standard error and
// aborts. Reserved for broken invariants, such as data validated at load time
// that is missing when read again.
[[noreturn]] void fatal(std::string_view message);
