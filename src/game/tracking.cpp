// What the player profile needs to know about the run, booked around every
// frame: the counters, the stage and round clears and the achievement
// candidates.

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "game/game.hpp"

namespace game {

namespace {

struct HiddenArea {
    std::uint8_t bit;
    std::uint8_t round;
    std::uint8_t substage;
    std::uint8_t part;
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
};

constexpr std::array<HiddenArea, 9> HIDDEN_AREAS{{
    {39, 1, 2, 0, 800, 96, 144, 97},
    {40, 1, 2, 2, 1664, 32, 80, 97},
    {41, 2, 2, 0, 768, 16, 144, 65},
    {42, 3, 2, 0, 2624, 184, 192, 73},
    {44, 5, 2, 0, 32, 336, 256, 49},
    {45, 5, 2, 1, 0, 48, 128, 49},
    {46, 5, 2, 2, 0, 64, 128, 49},
    {47, 5, 2, 3, 416, 1584, 80, 65},
    {48, 7, 2, 2, 1616, 16, 80, 49},
}};

constexpr std::uint64_t bit(unsigned n) { return std::uint64_t{1} << n; }

}  // namespace

void Game::book_before_frame() {
    ++run.stats.ticks;
    ++run.round_ticks;
    if (game_options.infinite || game_options.invincible || game_options.level != run.level) run.practice = true;
}

void Game::book_after_frame() {
    // Carry bits against the run's starting stock.
    const std::uint32_t ammo = combat.shurikens;
    for (unsigned i = 0; i < 3; ++i) {
        const std::uint32_t need = std::min<std::uint32_t>(run.initial_ammo + 100u * (i + 1), 65535u);
        if (ammo >= need) run.candidates |= bit(21 + i);
    }
    if (run.level == 3 && combat.lives > 8) run.candidates |= bit(35);
    if (run.level != 1) {
        const std::uint32_t score = combat.stage_score;
        if (score >= 50000) run.candidates |= bit(36);
        if (score >= 150000) run.candidates |= bit(37);
        if (score >= 300000) run.candidates |= bit(38);
    }
    // The stage clear, booked once.
    if ((flags & STAGE_CLEAR) != 0 && !run.stage_recorded) {
        run.stage_recorded = true;
        run.completed_stages.insert(fmt::format("{}-{}", stage.round, stage.substage));
        const auto count = stage::id::substage_count(*rom, stage.round);
        const bool round_done = !count || stage.substage >= *count;
        const unsigned r = stage.round;
        if (round_done && r >= 1 && r <= 7) {
            ++run.stats.rounds;
            run.cleared = static_cast<std::uint8_t>(run.cleared | (1u << (r - 1)));
            run.candidates |= bit(r - 1);
            if (!used_magic) run.candidates |= bit(23 + r);
            if (combat.health != 0 && combat.health == combat.full_health) run.candidates |= bit(32);
            if (!threw && run.round_start_ammo >= 10) run.candidates |= bit(33);
            if (!run.round_died && !damaged && !threw && !used_magic) run.candidates |= bit(34);
            auto& best = run.best_rounds[r - 1];
            best = best ? std::min(*best, run.round_ticks) : run.round_ticks;
            if (r == 7) {
                ++run.stats.completions;
                if (run.cleared == 127) {
                    if (run.level == 3 && run.stats.continues == 0) run.candidates |= bit(7);
                    if (run.stats.ninjutsu == 0) run.candidates |= bit(31);
                }
            }
        }
    }
    // Hidden areas.
    if (!death && combat.health != 0) {
        const auto [x, y] = player.position();
        for (const auto& area : HIDDEN_AREAS) {
            if (area.round != stage.round || area.substage != stage.substage || area.part != stage.part) continue;
            if (x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height) {
                run.candidates |= bit(area.bit);
            }
        }
    }
}

}  // namespace game
