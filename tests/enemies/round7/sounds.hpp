#pragma once

// The round's kind tests listen for the shared sounds a tick played.

#include <cstdint>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace round7_sounds {

// Whether the sound of shared index `index` was played since the list was
// last cleared.
inline bool heard(const support::enemies::CtxHarness& h, std::uint8_t index) {
    for (const std::uint8_t s : h.sounds)
        if (s == h.shared.sound_table[index]) return true;
    return false;
}

// Ticks until the sound is played; the ticks it took, counting from 1, or
// -1 after `limit`.
inline int until_sound(support::enemies::KindRun& r, std::uint8_t index, int limit = 300) {
    for (int t = 1; t <= limit; ++t) {
        r.h.sounds.clear();
        r.tick();
        if (heard(r.h, index)) return t;
    }
    return -1;
}

}  // namespace round7_sounds
