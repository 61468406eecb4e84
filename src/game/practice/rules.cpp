#include "game/practice/rules.hpp"

#include <fmt/format.h>

#include "game/profile/run.hpp"

namespace practice {

std::string time(std::uint64_t ticks) {
    return fmt::format("{:02}:{:02}.{:02}", ticks / 3600, ticks / 60 % 60, ticks % 60 * 100 / 60);
}

bool unlocked(const profile::Data& data, const stage::id::StageId& stage) {
    if (data.completed_stages.contains(profile::stage_key(stage))) return true;
    // Achievements 0 to 6 are the clear-round ones of rounds 1 to 7; the
    // indices above them belong to other feats.
    return stage.round >= 1 && stage.round <= profile::ROUNDS && data.unlocked.contains(stage.round - 1u);
}

}  // namespace practice
