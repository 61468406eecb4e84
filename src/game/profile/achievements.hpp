#pragma once

// The 49 local achievements and the rules that earn them. A rule only tells
// which candidate bits to set in the run; the game's tracking step and the
// round-clear tally call the same rules.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cart/stage/id.hpp"
#include "game/profile/run.hpp"

namespace profile {

struct Achievement {
    std::string_view name;
    std::string_view description;
    std::uint16_t points = 0;
};

// By index: the candidate bit and the key in the profile's unlocked map.
extern const std::array<Achievement, 49> ACHIEVEMENTS;

// The row of an index; none from 49 on.
std::optional<Achievement> achievement(std::uint64_t index);

// The level option's values the rules name.
inline constexpr std::uint8_t LEVEL_NORMAL = 1;
inline constexpr std::uint8_t LEVEL_EXPERT = 3;

constexpr std::uint64_t bit(unsigned n) { return std::uint64_t{1} << n; }

namespace rules {

// What a round clear is judged on besides the run.
struct RoundClear {
    std::uint8_t round = 0;  // 1 to 7
    std::uint8_t health = 0;
    std::uint8_t max_health = 0;
    // The game's round flags, kept across the round's substages.
    bool star_thrown = false;
    bool magic_used = false;
    bool hurt = false;
};

// Round r cleared: r - 1, 23 + r without magic in the round, 32 at full
// health, 33 for holding fire from a stock of 10, 34 for a perfect round.
std::uint64_t round_clear(const Run& run, const RoundClear& clear);

// Round 7 cleared, after the round-clear rules: 7 on Expert without
// continuing, 31 without any magic; only for a run that cleared all seven.
std::uint64_t final_round(const Run& run);

// A finished boss or midboss challenge, judged on the run's counters now.
std::uint64_t challenge(const Challenge& challenge, const Stats& now);

// The player's standing on a tick (or a tally step).
struct Standing {
    std::uint16_t stars = 0;  // star stock
    std::uint8_t lives = 0;   // spare lives
    std::uint32_t score = 0;
};

// Stock, lives and score: 21 to 23 for 100, 200 and 300 stars over the
// starting stock, 35 for nine spare lives on Expert, 36 to 38 for 50000,
// 150000 and 300000 points except on level 1.
std::uint64_t standing(const Run& run, const Standing& standing);

// The player where the hidden-area rules look (positions in pixels).
struct Position {
    stage::id::StageId stage;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// 39 to 42 and 44 to 48: inside one of the hidden areas. The caller skips
// this while the player is dying or has no health left.
std::uint64_t hidden_areas(const Position& player);

// A collected pickup: 43 for the extra life in round 4's hidden area.
std::uint64_t pickup(const Position& at, std::uint8_t kind);

}  // namespace rules

}  // namespace profile
