#pragma once

#include <filesystem>
#include <optional>

#include "settings/settings.hpp"

namespace desktop {

// Where the desktop saves its settings, and whether the file there could not
// be read when the program started (its settings are then the defaults).
struct SettingsFile {
    std::optional<std::filesystem::path> path;
    bool unreadable = false;
};

// Saves the settings when there is a configuration path; a failure is
// printed to standard error and the program goes on with them in memory. An
// unreadable file is first kept as its backup ("settings.ini.bak"), so that
// no save ever destroys what the user wrote; when it cannot be kept, nothing
// is saved.
void save_settings(SettingsFile& file, const settings::Settings& settings);

}  // namespace desktop
