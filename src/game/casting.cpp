// A ninjutsu being cast: its effects, the kind's script keyed by the casting
// pose's animator counter, and the player held in place until it ends.

#include <algorithm>
#include <array>
#include <span>

#include "game/game.hpp"
#include "sound/sound_events.hpp"

namespace game {

namespace {

// The cue when the wait of the kind-1 cast runs out.
constexpr std::uint32_t WAIT_END_CUE = rom::address::RESUME_CUE;

// HIT_STOP has no case of its own in run_cast_script; it falls to the default branch, which raises
// freeze to at least 1.
enum Op : std::uint8_t { CUE = 0, SHIELD = 1, STRIKE = 2, MIJIN = 3, WAIT = 4, HIT_STOP = 5 };

struct ScriptStep {
    std::uint8_t op;
    std::uint8_t arg;
    std::uint16_t wait;
};

// An entry runs when the cast's kind bit is set and the animator counter equals its counter
// exactly; only the first count steps are used.
struct ScriptEntry {
    std::uint8_t kinds;  // bit k: kind k runs it
    std::uint16_t counter;
    std::array<ScriptStep, 7> steps;
    std::size_t count;
};

constexpr std::uint8_t K0 = 1, K1 = 2, K2 = 4, K3 = 8;

using S = sound_events::SoundEvent;
// Every entry that matches runs, in table order. Kind 1 at 0x0D00, for example, matches only its
// own entry, and after it the wait is appended.
constexpr std::array<ScriptEntry, 10> SCRIPT{{
    {K0 | K1 | K2, 0x0500, {{{CUE, S::NINJUTSU_VOICE_1, 0}}}, 1},
    {K0 | K1 | K2, 0x0900, {{{CUE, S::NINJUTSU_VOICE_2, 0}}}, 1},
    {K0, 0x0D00, {{{CUE, S::NINJUTSU_SHIELD, 0}, {HIT_STOP, 0, 0}, {SHIELD, 4, 0}}}, 3},
    {K1,
     0x0D00,
     {{{HIT_STOP, 0, 0},
       {CUE, S::NINJUTSU_STRIKES_1, 0},
       {CUE, S::NINJUTSU_STRIKES_2, 0},
       {STRIKE, 1, 0},
       {STRIKE, 1, 0},
       {STRIKE, 1, 0},
       {STRIKE, 1, 0}}},
     7},
    {K2, 0x0D00, {{{CUE, S::NINJUTSU_HIGH_JUMP, 0}}}, 1},
    {K3, 0x0500, {{{CUE, S::NINJUTSU_VOICE_1, 0}, {HIT_STOP, 0, 0}}}, 2},
    {K3, 0x0A00, {{{CUE, S::NINJUTSU_VOICE_2, 0}}}, 1},
    {K3, 0x1400, {{{CUE, S::MIJIN_STRIKE, 0}, {STRIKE, 4, 0}}}, 2},
    {K3, 0x1500, {{{MIJIN, 0, 0}}}, 1},
    {K3, 0x1C00, {{{CUE, S::MIJIN_END_1, 0}, {CUE, S::MIJIN_END_2, 0}}}, 2},
}};
// Kind 1's wait follows its four strikes.
constexpr ScriptStep KIND_1_WAIT{WAIT, 0, 304};

// This is the pose context the caster is animated with while held in place.
movement::animation::AnimContext held_context(bool grounded) {
    movement::animation::AnimContext ctx;
    ctx.grounded0 = grounded;
    ctx.attack_result = 2;
    ctx.hang_action = 2;
    ctx.air_action = 255;
    return ctx;
}

}  // namespace

bool Game::tick_ninjutsu() {
    if (!ninjutsu) return false;
    // The cast is taken out and put back only on the paths that continue, so a finished cast, or a
    // mijin that ends in death, leaves ninjutsu empty.
    ninjutsu::Cast cast = std::move(*ninjutsu);
    ninjutsu.reset();
    if (cast.finished) return end_cast(cast);
    show_cast(cast);
    // During a wait the animator is not ticked, so the counter cannot reach the next script entry
    // until the wait ends.
    if (cast.wait != 0) {
        --cast.wait;
        // The cue is played only on the tick a kind-1 wait reaches 0.
        if (cast.wait == 0 && cast.kind == 1) {
            if (auto b = rom::byte(*rom, WAIT_END_CUE)) extend_cues(*b);
        }
        ninjutsu = std::move(cast);
        return false;
    }
    if (!run_cast_script(cast)) return false;
    hold_caster(cast);
    ninjutsu = std::move(cast);
    return false;
}

void Game::restore_cast_stage() {
    viewer.state.palettes = render::cram_palettes(viewer.state.cram);
    viewer.camera.second = player.camera_y;
}

bool Game::end_cast(const ninjutsu::Cast& cast) {
    restore_cast_stage();
    if (cast.kind == 2) player.high_jump = 1;
    freeze = std::max<std::uint8_t>(freeze, 1);
    // With no special state, the cast ends and true is returned. Otherwise the player resumes the
    // special pose with invulnerability, and false is returned.
    if (!special) return true;
    ++player.ticks;
    combat.status.invulnerable_ticks = combat::CAST_INVULNERABILITY;
    special->animate(player, 0);
    // Pose 48 is grounded, 51 airborne, 56 grounded on a board, and 59 airborne on a board.
    const std::uint32_t pose = special->airborne ? (special->board ? 59 : 51) : (special->board ? 56 : 48);
    player.animator.set(pose, 0);
    player.vy = special->vy;
    return false;
}

void Game::show_cast(ninjutsu::Cast& cast) {
    const auto [px, py] = player.position();
    cast.effects.tick(*rom, cast.kind, cast.wait == 0, player.animator.counter, px, py, player.camera_x,
                      player.camera_y, player.facing != 0, viewer.state.cram);
    viewer.state.palettes =
        render::cram_palettes(cast.effects.palette_override ? cast.effects.palettes : viewer.state.cram);
    viewer.camera.second = player.camera_y + cast.effects.lift;
}

bool Game::mijin() {
    // With a life in reserve, one life is spent, health is refilled and the cast goes on; with
    // none, the player dies and the cast is dropped.
    if (combat.status.lives > 0) {
        --combat.status.lives;
        combat.status.health = combat.status.full_health;
        return true;
    }
    combat.status.player_dead = 1;
    combat.weapons.shield = 0;
    combat.status.health = 0;
    restore_cast_stage();
    const std::uint32_t pose = special && special->board ? 30 : 42;
    start_death(pose);
    player.animator.counter = 32;
    player.vx = 0;
    player.vy = 0;
    book_death(pose, 32);
    return false;
}

bool Game::run_cast_script(ninjutsu::Cast& cast) {
    const auto run_step = [&](const ScriptStep& step) -> bool {
        switch (step.op) {
        case CUE:
            if (auto b = sound_events::SoundEvent::command(step.arg, *rom)) extend_cues(*b);
            break;
        case SHIELD:
            combat.weapons.shield = step.arg;
            break;
        case STRIKE:
            combat.strike_visible(player.camera_x, player.camera_y, step.arg);
            break;
        case MIJIN:
            return mijin();
        case WAIT:
            cast.wait = step.wait;
            break;
        default:
            freeze = std::max<std::uint8_t>(freeze, 1);
            break;
        }
        return true;
    };
    const std::uint16_t counter = player.animator.counter;
    for (const auto& entry : SCRIPT) {
        // Kind k tests bit k, so kind 3 needs K3 (8).
        if ((entry.kinds & (1u << cast.kind)) == 0 || entry.counter != counter) continue;
        for (std::size_t i = 0; i < entry.count; ++i) {
            if (!run_step(entry.steps[i])) return false;
        }
        // Kind 1's 304-tick wait starts right after its four strikes at 0x0D00.
        if (cast.kind == 1 && entry.counter == 0x0D00) run_step(KIND_1_WAIT);
    }
    return true;
}

void Game::hold_caster(ninjutsu::Cast& cast) {
    ++player.ticks;
    player.jump_press = 0;
    player.vx = 0;
    player.vy = 0;
    player.push_x = 0;
    player.gravity_used = 0;
    player.air_action = 255;
    player.animator.tick(held_context(player.grounded != 0));
    // Once the animation finishes, the next tick_ninjutsu call ends the cast.
    cast.finished = player.animator.finished;
}

}  // namespace game
