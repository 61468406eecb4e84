/*
 * Saves the settings to the configured path, first keeping an unreadable file as its backup; every
 * failure goes to standard error and the program carries on.
 */
#include "desktop/settings.hpp"

#include <cstdio>
#include <string>

#include <fmt/format.h>

namespace desktop {

void save_settings(SettingsFile& file, const settings::Settings& settings) {
    if (!file.path) return;
    const std::filesystem::path& path = *file.path;
    if (file.unreadable) {
        if (auto kept = settings::back_up(path); !kept) {
            const auto backup = settings::backup_path(path);
            fmt::print(stderr, "settings: could not keep {}{}: {}; settings not saved\n", path.string(),
                       backup ? " as " + backup->string() : std::string(), kept.error());
            return;
        }
        // Cleared only after a backup succeeds, so later saves in this run write straight over the
        // file.
        file.unreadable = false;
    }
    if (auto saved = settings.save(path); !saved) {
        fmt::print(stderr, "settings: could not save {}: {}\n", path.string(), saved.error());
    }
}

}  // namespace desktop
