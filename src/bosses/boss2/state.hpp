#pragma once

// Where the flyer keeps its fight in the enemy object. The work words:
//   0 anim       8.8 animation position; the sub-phase of the warp and dive
//   1 flags      bit 0 animation finished, bit 1 colour cycling off,
//                bit 7 flashing
//   2 arg        per state: hover time, attack choice, strafe direction,
//                gun lead, spread delay, the player's x at the fatal hit
//   3 speed      hover speed, spiral radius, strafe step/phase, sweep size
//   4 spin       spiral angle, strafe passes, sweep phase
//   5 bob_phase  bob phase (low half) and its step (high half)
//   6 bob_size   bob amplitude
//   7 anchor     home x (high half) and home row (low half) of the hover
// `home_y` is 16.16 (the pixel row in its high half), `timer_b` counts the
// ticks and `flash_timer` is the hit guard.

#include <cstddef>
#include <cstdint>

namespace bosses::boss2 {

// States; each also names the animation that runs.
enum State : std::uint16_t {
    START = 0,
    HIT = 1,
    WRECK = 2,
    SPIRAL = 3,
    HOVER = 4,
    BOMB_APPROACH = 5,
    BOMB_RUN = 6,
    GUN_APPROACH = 7,
    GUN_RUN = 8,
    DIVE = 9,
    SWEEP_END = 10,
    WARP = 11,
    END = 12,
};

// Work words.
inline constexpr std::size_t ANIM = 0, FLAGS = 1, ARG = 2, SPEED = 3, SPIN = 4, BOB_PHASE = 5, BOB_SIZE = 6,
                             ANCHOR = 7;
inline constexpr std::int32_t FINISHED = 0x01, CYCLING_OFF = 0x02, FLASHING = 0x80;

}  // namespace bosses::boss2
