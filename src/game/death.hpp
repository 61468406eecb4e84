#pragma once

// The player's death as it plays: the pose that started it and a counter that
// runs the jingle, the fade and the wait for a button.

#include <cstdint>
#include <vector>

namespace death {

// What one step asks of the game: sound events to play, whether the frame is
// held, and whether the death is over.
struct Step {
    std::vector<std::uint8_t> events;
    bool hold = false;
    bool finished = false;
    friend bool operator==(const Step&, const Step&) = default;
};

struct Death {
    static constexpr std::uint64_t FALL = 43;  // fallen out of the picture

    std::uint64_t pose = 0;
    std::uint16_t counter = 0;

    Step update(std::uint8_t lives, bool button);
    friend bool operator==(const Death&, const Death&) = default;
};

}  // namespace death
