#include "game/boss_fight.hpp"

namespace game {

// A swap in the reversed state turns 1 into 2 and 2 into 1, and leaves 0 and 3 unchanged. Pressed
// bits come from the swapped held bits and previous.
std::pair<std::uint16_t, std::uint16_t> BossPad::read(std::uint16_t held, std::uint16_t pressed) {
    const auto h = static_cast<std::uint16_t>(held & 3u);
    // previous_reversed sends one more tick through the path below after reversal ends, which
    // clears it.
    if (!reversed && !previous_reversed) {
        previous = h;
        return {held, pressed};
    }
    previous_reversed = reversed;
    const auto e = static_cast<std::uint16_t>(reversed && h != 0 ? h ^ 3u : h);
    const auto out_held = static_cast<std::uint16_t>((held & ~3u) | e);
    const auto out_pressed = static_cast<std::uint16_t>((pressed & ~3u) | (e & ~previous & 3u));
    previous = e;
    return {out_held, out_pressed};
}

}  // namespace game
