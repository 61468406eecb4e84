#pragma once

// The core the title and options screens embed: the front-end state they hold
// and pass on, the sound commands queued for the mode stack, a tick counter,
// the screen fade and the successor chosen, delivered once the fade-out ends.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/modes/front_state.hpp"
#include "front/screen_code.hpp"
#include "video/render.hpp"

namespace modes {
struct ModeChange;
}

namespace front_end {

struct Screen {
    Front front;
    std::vector<std::uint8_t> audio;
    std::uint32_t ticks = 0;
    render::Fade fade = render::Fade::In(render::FADE_STEPS);
    std::optional<ScreenCode> next;

    // First thing every tick: counts the tick, advances the fade and, once a
    // chosen successor's fade-out reaches black, returns it.
    std::optional<modes::ModeChange> step();
    // Starts fading out from the current brightness towards `code`.
    void leave(ScreenCode code);
    // The queued bytes; the queue is left empty.
    std::vector<std::uint8_t> take_audio();
};

}  // namespace front_end
