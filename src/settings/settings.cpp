#include "settings/settings.hpp"

#include <cstdlib>
#include <string>

namespace settings {
namespace {

// The variable's value when it is set and not empty.
std::optional<std::filesystem::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> config_path() {
    if (auto file = env_path(std::string(CONFIG_ENV).c_str())) return file;
#ifdef __APPLE__
    if (auto home = env_path("HOME")) return *home / "Library" / "Application Support" / "tavrel" / "settings.ini";
#else
    // The XDG base directory rules: $XDG_CONFIG_HOME, else ~/.config.
    if (auto xdg = env_path("XDG_CONFIG_HOME")) return *xdg / "tavrel" / "settings.ini";
    if (auto home = env_path("HOME")) return *home / ".config" / "tavrel" / "settings.ini";
#endif
    return std::nullopt;
}

}  // namespace settings
