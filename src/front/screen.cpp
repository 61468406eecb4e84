/*
 * Runs the per-tick core shared by the title-type screens: counting ticks, stepping the fade, and
 * calling the router once a chosen successor's fade-out has run all its steps. It also hands over
 * the queued sound bytes.
 */
#include "front/screen.hpp"

#include <algorithm>
#include <utility>

#include "front/router.hpp"

namespace front_end {

std::optional<modes::ModeChange> Screen::step() {
    ++ticks;
    ++front.frame_counter;
    const unsigned advanced = fade.step + 1u;
    fade.advance();
    if (next && advanced >= render::FADE_STEPS) return go(front, *next);
    return std::nullopt;
}

void Screen::leave(ScreenCode code) {
    next = code;
    if (fade.kind == render::Fade::Kind::In) {
        const std::uint8_t s = std::min(fade.step, render::FADE_STEPS);
        fade = render::Fade::Out(static_cast<std::uint8_t>(render::FADE_STEPS - s));
    }
}

std::vector<std::uint8_t> Screen::take_audio() { return std::exchange(audio, {}); }

}  // namespace front_end
