#pragma once

#include <expected>
#include <string>
#include <string_view>

// A value or the message that says why there is none.
template <typename T>
using Result = std::expected<T, std::string>;

// An error result carrying `message`.
inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

// Stops the program: writes the message and a newline to standard error and
// aborts. Reserved for broken invariants, such as data validated at load time
// that is missing when read again.
[[noreturn]] void fatal(std::string_view message);
