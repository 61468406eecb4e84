#pragma once

// The record of the running game's run, which the game core updates tick by
// tick and the profile store folds into the profile.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "cart/stage/id.hpp"

namespace profile {

// Ten counters, credited from runs into the profile's totals.
struct Stats {
    std::uint64_t ticks = 0;        // game ticks played
    std::uint64_t completions = 0;  // games finished (round 7 cleared)
    std::uint64_t rounds = 0;       // rounds cleared
    std::uint64_t deaths = 0;       // lives lost
    std::uint64_t continues = 0;    // continues after game over
    std::uint64_t enemies = 0;      // enemies defeated by the player's strikes
    std::uint64_t shurikens = 0;    // stars thrown
    std::uint64_t melee_hits = 0;   // sword, death-kick and board strikes that landed
    std::uint64_t ninjutsu = 0;     // magics cast
    std::uint64_t pickups = 0;      // items collected

    friend bool operator==(const Stats&, const Stats&) = default;
};

struct Counter {
    std::string_view name;  // its key in profile.json
    std::uint64_t Stats::*member;
};

// The counters in their file order.
inline constexpr std::array<Counter, 10> COUNTERS{{
    {"ticks", &Stats::ticks},
    {"completions", &Stats::completions},
    {"rounds", &Stats::rounds},
    {"deaths", &Stats::deaths},
    {"continues", &Stats::continues},
    {"enemies", &Stats::enemies},
    {"shurikens", &Stats::shurikens},
    {"melee_hits", &Stats::melee_hits},
    {"ninjutsu", &Stats::ninjutsu},
    {"pickups", &Stats::pickups},
}};

inline constexpr std::size_t ROUNDS = 7;

// Fastest clear of rounds 1 to 7 in ticks (element 0 is round 1).
using BestRounds = std::array<std::optional<std::uint64_t>, ROUNDS>;

// A boss or midboss challenge in progress.
struct Challenge {
    Stats baseline;                 // the run's counters when it began
    std::uint8_t achievement = 0;   // 8 to 20
    std::uint64_t target_hits = 0;  // strikes on the challenge's target
    bool jumped = false;
    bool grounded = false;
    bool wrong_attack = false;  // a forbidden kind of strike hit the target
    bool hurt = false;
    bool mijin = false;

    friend bool operator==(const Challenge&, const Challenge&) = default;
};

// One strike of the player that landed on an enemy.
struct Hit {
    std::uint16_t target = 0;  // the struck kind's object code; $100 for a boss
    std::uint8_t kind = 0;     // 0 thrown, 1 sword, 2 death kick, 3 board, 4 ninjutsu
    std::uint8_t defeated = 0;  // 1 when the strike took the enemy's last health

    friend bool operator==(const Hit&, const Hit&) = default;
};

// The object code whose hits count for a challenge's achievement.
std::uint16_t challenge_target(std::uint8_t achievement);

struct Run {
    std::uint64_t id = 0;  // 0: none handed out yet
    Stats stats;
    bool practice = false;  // counts as practice
    std::uint8_t level = 0;  // the level option when the session began
    std::uint64_t candidates = 0;  // bit n: achievement n earned in this run
    std::uint8_t cleared = 0;      // bit r - 1: round r cleared in this run
    BestRounds best_rounds{};
    std::set<std::string> completed_stages;  // stage keys
    std::uint64_t round_ticks = 0;  // ticks since the current round began
    bool round_died = false;        // a life was lost in the current round
    std::uint16_t round_start_ammo = 0;
    std::uint16_t initial_ammo = 0;
    // Kept only while the game runs; never written to the profile.
    std::optional<Challenge> challenge;
    bool stage_recorded = false;
    bool challenge_done = false;

    // Counts the hits into the statistics and the running challenge.
    void hits(std::span<const Hit> hits);

    friend bool operator==(const Run&, const Run&) = default;
};

// The key of a stage's round and substage, "3-2"; the part is left out.
std::string stage_key(const stage::id::StageId& stage);

}  // namespace profile
