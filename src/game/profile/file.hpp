#pragma once

// profile.json: the pretty JSON form the program writes and the strict rules
// by which it reads the file back.

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "game/profile/data.hpp"

namespace profile::file {

// The nesting of arrays and objects a file may reach.
inline constexpr unsigned MAX_DEPTH = 128;

// Two-space indentation, every element on its own line, empty containers as
// {} and [], every member written, no final line break.
std::string write(const Data& data);

// The whole text as a profile, or why it is damaged. There is no partial result.
Result<Data> read(std::string_view text);

}  // namespace profile::file
