#include "desktop/settings.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace desktop {

void save_settings(const std::optional<std::filesystem::path>& path, const settings::Settings& settings) {
    if (!path) return;
    if (auto saved = settings.save(*path); !saved) {
        fmt::print(stderr, "settings: could not save {}: {}\n", path->string(), saved.error());
    }
}

}  // namespace desktop
