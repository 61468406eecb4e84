#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace settings {

// The environment variable that names the settings file.
inline constexpr std::string_view CONFIG_ENV = "TAVREL_CONFIG";

// The settings file's path; its folder is the configuration folder. The value
// of TAVREL_CONFIG when set and not empty; otherwise "settings.ini" in the
// per-user configuration folder under "tavrel"; nothing when there is none.
std::optional<std::filesystem::path> config_path();

}  // namespace settings
