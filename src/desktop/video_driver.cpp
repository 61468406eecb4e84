/*
 * Fails only when SDL picks the offscreen or dummy driver by itself; any other outcome passes.
 */
#include "desktop/video_driver.hpp"

#include <SDL.h>

#include <fmt/format.h>

namespace desktop::video_driver {

Result<void> require_display(std::string_view way_out) {
    // A non-empty SDL_VIDEODRIVER means the user chose, and an empty one counts as unset.
    if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER"); chosen != nullptr && *chosen != '\0') return {};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return {};
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return {};
    return fail(fmt::format("no display for the window (SDL video driver \"{}\"); {}", name, way_out));
}

}  // namespace desktop::video_driver
