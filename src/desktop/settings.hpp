#pragma once

#include <filesystem>
#include <optional>

#include "settings/settings.hpp"

namespace desktop {

// Saves the settings when there is a configuration path; a failure is
// printed to standard error and the program goes on with them in memory.
void save_settings(const std::optional<std::filesystem::path>& path, const settings::Settings& settings);

}  // namespace desktop
