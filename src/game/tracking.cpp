// What the player profile needs to know about the run, booked around every
// frame: the counters, the boss and midboss trials, the stage and round clears
// and the achievement candidates. Which bits a trial, a clear or a standing
// earns is the profile's rule book; the game only says when to ask it.

#include <algorithm>
#include <array>

#include "game/profile/achievements.hpp"
#include "game/game.hpp"
#include "game/tick_helpers.hpp"

namespace game {

namespace {

// The midboss's object code of rounds 1 to 6; round 7 has none.
constexpr std::array<std::uint16_t, 6> MIDBOSS_CODES{0xB8, 0x1C, 0xC0, 0x18, 0x10, 0xF8};
// Round 3's midboss: its trial is judged once its routine reaches 16.
constexpr std::uint16_t ROUND_3_MIDBOSS = 0xC0;
constexpr std::uint8_t ROUND_3_MIDBOSS_TRIAL = 10;
constexpr std::uint16_t ROUND_3_MIDBOSS_DONE = 16;

bool boss_engaged(const play::objects::Enemy& e) {
    return e.health != 0 && e.state != play::objects::WAITING &&
           (e.state != play::objects::DYING || e.lingering != 0);
}

bool midboss_engaged(const play::objects::Enemy& e, std::uint8_t round) {
    if (e.health == 0 || e.lingering != 0) return false;
    if (round == 3) return e.state != play::objects::WAITING && e.state != play::objects::DYING && e.routine >= 8;
    return e.state >= 1 && e.state <= 6;
}

}  // namespace

std::uint16_t spawn_code(const combat::Combat& combat, const play::objects::Enemy& enemy) {
    return enemy.spawn < combat.lists.spawns.size() ? combat.lists.spawns[enemy.spawn].code : NO_SPAWN_CODE;
}

void Game::book_before_frame() {
    ++run.stats.ticks;
    ++run.round_ticks;
    if (game_options.infinite || game_options.invincible || game_options.level != run.level) run.practice = true;
    open_trial();
}

// A trial opens once per part visit, when a boss or the round's midboss of
// substage 1 is fought; a boss wins over a midboss on the same tick.
void Game::open_trial() {
    if (run.challenge || run.challenge_done || death) return;
    const std::uint8_t r = stage.round;
    const bool midboss_stage = r >= 1 && r <= MIDBOSS_CODES.size() && stage.substage == 1;
    bool boss = false;
    bool midboss = false;
    for (const auto& e : combat.lists.enemies) {
        const std::uint16_t code = spawn_code(combat, e);
        boss = boss || (code == enemies::BOSS_CODE && boss_engaged(e));
        midboss = midboss || (midboss_stage && code == MIDBOSS_CODES[r - 1u] && midboss_engaged(e, r));
    }
    if (!boss && !midboss) return;
    profile::Challenge trial;
    trial.baseline = run.stats;
    trial.achievement = static_cast<std::uint8_t>(boss ? 13u + r : 7u + r);
    run.challenge = trial;
}

void Game::book_after_frame() {
    // The combat's tally of the tick: the stars thrown, the magics cast, and
    // the ninjutsu strikes that landed, which no combat update reports.
    const combat::StatCounters tally = combat.status.stat_counters;
    combat.status.stat_counters = {};
    run.stats.shurikens += tally.shots;
    run.stats.ninjutsu += tally.casts;
    book_hits(combat.lists.ninjutsu_hits);
    combat.lists.ninjutsu_hits.clear();
    judge_trial(tally.last_magic != 0);

    run.candidates |=
        profile::rules::standing(run, {combat.status.shurikens, combat.status.lives, combat.status.stage_score});
    book_stage_clear();
    if (!death && combat.status.health != 0) {
        const auto [x, y] = player.position();
        run.candidates |= profile::rules::hidden_areas({stage, x, y});
    }
}

void Game::judge_trial(bool mijin) {
    if (!run.challenge) return;
    auto& trial = *run.challenge;
    trial.jumped = trial.jumped || player.jump_press != 0 || player.wall_jump_launch != 0;
    trial.grounded = trial.grounded || player.grounded != 0;
    trial.mijin = trial.mijin || mijin;
    bool over = (flags & STAGE_CLEAR) != 0;
    if (trial.achievement == ROUND_3_MIDBOSS_TRIAL) {
        over = over || std::any_of(combat.lists.enemies.begin(), combat.lists.enemies.end(), [&](const auto& e) {
                   return spawn_code(combat, e) == ROUND_3_MIDBOSS && e.routine >= ROUND_3_MIDBOSS_DONE;
               });
    }
    if (!over) return;
    run.candidates |= profile::rules::challenge(trial, run.stats);
    run.challenge.reset();
    run.challenge_done = true;
}

// The stage clear, booked once; the round with it when this was its last
// substage (or its substage count cannot be read).
void Game::book_stage_clear() {
    if ((flags & STAGE_CLEAR) == 0 || run.stage_recorded) return;
    run.stage_recorded = true;
    run.completed_stages.insert(profile::stage_key(stage));
    const auto count = stage::id::substage_count(*rom, stage.round);
    const std::uint8_t r = stage.round;
    if ((count && stage.substage < *count) || r < 1 || r > profile::ROUNDS) return;
    ++run.stats.rounds;
    run.cleared = static_cast<std::uint8_t>(run.cleared | (1u << (r - 1u)));
    run.candidates |= profile::rules::round_clear(
        run, {r, combat.status.health, combat.status.full_health, threw, used_magic, damaged});
    auto& best = run.best_rounds[r - 1u];
    best = best ? std::min(*best, run.round_ticks) : run.round_ticks;
    if (r == 7) {
        ++run.stats.completions;
        run.candidates |= profile::rules::final_round(run);
    }
}

}  // namespace game
