#pragma once

#include <filesystem>
#include <optional>

// Where the running program's executable lies: the folder beside it holds the
// files an installation ships with it.
namespace executable {

// The executable's absolute path, or nothing when the system cannot say.
std::optional<std::filesystem::path> path();

}  // namespace executable
