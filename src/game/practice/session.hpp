#pragma once

// A practice attempt while it runs inside a game: where it was started from,
// the ghost it races and the ghost it records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/modes/front_state.hpp"
#include "game/practice/record.hpp"

namespace practice {

// A recorded ghost being raced; shared by every copy of the game.
struct Ghost {
    std::vector<GhostFrame> frames;
    std::size_t last = 0;  // the index of its last frame
    std::uint64_t best_ticks = 0;
};

struct Session {
    front_end::Front setup;
    std::vector<GhostFrame> frames;  // recorded so far, one per tick
    std::shared_ptr<const Ghost> ghost;
    std::uint64_t ticks = 0;
    bool time_trial = false;  // false: explore mode
    bool valid = true;
    std::uint8_t round = 1;
    std::uint8_t substage = 1;
    std::uint8_t modified = 0;
};

}  // namespace practice
