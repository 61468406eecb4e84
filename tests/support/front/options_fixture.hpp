#pragma once

// The options screen on builder images, as its tests drive it.

#include <memory>
#include <stdexcept>
#include <vector>

#include "front/options_screen.hpp"
#include "support/cart/cartridge.hpp"

namespace support::options_screen {

// The front-end state of the "front" preset, reading its tables from
// `image` instead (the font always comes from the whole preset).
inline front_end::Front front(const std::vector<std::uint8_t>& image = preset_image("front")) {
    auto f = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(preset_image("front")));
    if (!f) throw std::runtime_error(f.error());
    f->rom = std::make_shared<const std::vector<std::uint8_t>>(image);
    return *std::move(f);
}

// Past the 14-tick fade-in, with the stop command queued at construction taken.
inline options::OptionsScreen ready(front_end::Front f) {
    auto s = options::OptionsScreen::create(std::move(f));
    for (int t = 0; t < 14; ++t) (void)s.tick({});
    (void)s.take_audio();
    return s;
}
inline options::OptionsScreen ready(const std::vector<std::uint8_t>& image = preset_image("front")) {
    return ready(front(image));
}

// Pressed on one tick and released on the next.
inline void tap(options::OptionsScreen& s, std::uint16_t buttons) {
    (void)s.tick({buttons, buttons});
    (void)s.tick({});
}
inline void tap(options::OptionsScreen& s, input::Button b) { tap(s, input::mask(b)); }

}  // namespace support::options_screen
