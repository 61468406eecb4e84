#pragma once

// SDL's choice of video driver, checked before a window opens.

#include <string_view>

#include "base/result.hpp"

namespace desktop::video_driver {

// Fails when SDL, after its video part started, settled on a driver that
// shows nothing ("offscreen" or "dummy"), as it does when no display can be
// reached: a window there never gets focus, so the game would never tick and
// the run would never end. A driver the user chose through SDL_VIDEODRIVER
// is taken as asked. The message names the driver, then `way_out`.
Result<void> require_display(std::string_view way_out);

// What the desktop runs add: a display, or a run without a window.
inline constexpr std::string_view WINDOW_WAY_OUT = "run with a display, or add --headless";

}  // namespace desktop::video_driver
