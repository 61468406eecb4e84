#pragma once

// The desktop shell's spine: settings, window, renderer and pacing at start,
// then one pass after another (events, due ticks, redraw, upload, present)
// until the user quits, the scene ends or the tick limit is reached.

#include <cstdint>
#include <optional>
#include <span>

#include "app/entry.hpp"
#include "base/result.hpp"
#include "game/scene.hpp"
#include "sound/sound.hpp"
#include "video/render.hpp"

namespace desktop {

// Runs the scene in a window; the number of ticks run. `frame` is replaced
// by one of the window's width and holds the last picture at the end.
Result<std::uint64_t> run(const Options& options, std::span<const std::uint8_t> rom, Scene& scene,
                          render::Frame& frame, sound::SoundPlayer* soundtrack);

}  // namespace desktop
