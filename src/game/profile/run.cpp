/*
 * Counts a run's landed strikes into its statistics and into any running boss challenge, and
 * builds the "round-substage" keys used for stages.
 */
#include "game/profile/run.hpp"

#include <fmt/format.h>

namespace profile {

// Achievements 8 to 13 each name their own object code; any other achievement yields 0x100, the
// code the Hit comment gives for a boss.
std::uint16_t challenge_target(std::uint8_t achievement) {
    switch (achievement) {
    case 8: return 0xB8;
    case 9: return 0x1C;
    case 10: return 0xFC;
    case 11: return 0x18;
    case 12: return 0x10;
    case 13: return 0xF8;
    default: return 0x100;
    }
}

// Every record adds its defeated count to enemies, and kinds 1 to 3 count as melee hits. Only
// records whose target matches the challenge's code are counted toward the challenge. For
// achievement 11 any kind below 3 on the target marks a wrong attack, and for achievement 12 any
// kind but 2 does.
void Run::hits(std::span<const Hit> records) {
    for (const Hit& h : records) {
        stats.enemies += h.defeated;
        if (h.kind >= 1 && h.kind <= 3) ++stats.melee_hits;
        if (!challenge || h.target != challenge_target(challenge->achievement)) continue;
        ++challenge->target_hits;
        if ((challenge->achievement == 11 && h.kind < 3) || (challenge->achievement == 12 && h.kind != 2)) {
            challenge->wrong_attack = true;
        }
    }
}

// Round 3, substage 2 gives "3-2".
std::string stage_key(const stage::id::StageId& stage) { return fmt::format("{}-{}", stage.round, stage.substage); }

}  // namespace profile
