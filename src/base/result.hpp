#pragma once

#include <expected>
#include <string>
#include <utility>

// A value or the message that says why there is none.
template <typename T>
using Result = std::expected<T, std::string>;

// An error result carrying `message`.
inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}
