/*
 * Loads the slasher's frame tables and distances from the image, then runs it as a state machine
 * keyed on its routine word. WAIT watches the player's distance. WALK_OUT steps through a
 * four-frame cycle. ATTACK plays the attack list and throws one blade at a set tick. PAUSE and
 * WALK_BACK return the slasher to the post x saved at START. When killed, it is launched into the
 * air and explodes on landing.
 */
#include "enemies/round4/slasher.hpp"

#include <cstdlib>

#include "base/try.hpp"

namespace enemies::round4::slasher {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::size_t ATTACK_ENTRIES = 4;
constexpr std::uint16_t BLADE_LIFETIME = 11;
// The blade leaves a hand's height above (or, hanging, below) the body.
constexpr std::int32_t BLADE_DY = 32;
constexpr std::int32_t BLADE_STEP = 8;

// Reads four 4-byte records starting at `at`: a mapping word, then a signed word.
Result<std::array<Frame, 4>> cycle(rom::Image image, std::size_t at) {
    std::array<Frame, 4> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k].mapping = TRY(rom::word(image, at + 4 * k));
        out[k].value = TRY(rom::signed_word(image, at + 4 * k + 2));
    }
    return out;
}

}  // namespace

Result<Slasher> Slasher::load(rom::Image image) {
    Slasher s;
    // The first two tick counts are plain words; only the last two can end
    // the list early.
    for (std::size_t k = 0; k < ATTACK_ENTRIES; ++k) {
        Frame f;
        f.mapping = TRY(rom::word(image, 0x1AA10 + 4 * k));
        f.value = k < 2 ? TRY(rom::word_i(image, 0x1AA12 + 4 * k)) : TRY(rom::signed_word(image, 0x1AA12 + 4 * k));
        s.attack.push_back(f);
        // The terminating entry is pushed before the loop breaks. ATTACK shows its mapping, then
        // leaves on its negative tick count.
        if (f.value < 0) break;
    }
    s.stand_mapping = TRY(rom::word(image, 0x1A9E0));
    s.death_mapping = TRY(rom::word(image, 0x1AA20));
    s.walk_out = TRY(cycle(image, 0x1A9F0));
    s.walk_back = TRY(cycle(image, 0x1AA00));
    s.wake_distance = TRY(rom::word_i(image, 0x1AAB2));
    s.attack_distance = TRY(rom::word_i(image, 0x1AADE));
    s.step_budget = TRY(rom::word_i(image, 0x1AAB8));
    s.step_period = TRY(rom::word_i(image, 0x1AAC4));
    s.attack_wait = TRY(rom::word_i(image, 0x1AB00));
    s.throw_mapping = TRY(rom::word(image, 0x1AB16));
    s.throw_tick = TRY(rom::word_i(image, 0x1AB20));
    s.blade_mapping = TRY(rom::word(image, rom::address::BLADE_MAPPING));
    s.blade_damage = TRY(shared::shot_damage(image, 0x35));
    return s;
}

void Slasher::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    // Bit 15 is always set. Spawn flag bit 0 is kept at bit 0, where it later flips the art and
    // chooses the blade's side.
    o.work[6] = static_cast<std::int32_t>(spawn.flags | 0x8000u);
}

void Slasher::step(Enemy& o, const std::array<Frame, 4>& frames) const {
    // Only the low two bits of the frame index are used, so the cycle repeats every four steps. A
    // nonzero facing negates the step, so a value of 8 moves x by -8.
    const Frame& f = frames[static_cast<std::uint32_t>(o.work[1]) & 3u];
    o.mapping = f.mapping;
    o.x = wrap::add32(o.x, o.facing != 0 ? wrap::neg32(f.value) : f.value);
    o.work[1] = wrap::add32(o.work[1], 1);
}

void Slasher::throw_blade(ctx::Ctx& ctx, const Enemy& o) const {
    Projectile p = Projectile::enemy_shot();
    p.x = o.x;
    // With bit 0 set the blade starts 32 below the body; otherwise it starts 32 above.
    p.y = wrap::add32(o.y, (o.work[6] & 1) != 0 ? BLADE_DY : -BLADE_DY);
    p.step_x = o.facing != 0 ? BLADE_STEP : -BLADE_STEP;
    p.mapping = blade_mapping;
    p.contact_damage = blade_damage;
    p.lifetime = BLADE_LIFETIME;
    p.pass_through = 1;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void Slasher::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    // This counter runs every tick, whatever the routine, and START resets it to zero.
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        // The art word is the kind's tile base with spawn flag bit 0 moved to bit 12.
        o.art_word = static_cast<std::uint16_t>(ctx.tile_base(CODE) | (o.work[6] & 1) << 12);
        o.mapping = stand_mapping;
        o.hit_routine = HURT;
        o.kill_routine = KILLED;
        // WALK_BACK snaps back to this x, so any drift from the walk cycles is discarded.
        o.work[5] = o.x;
        o.routine = WAIT;
        return;
    case WAIT:
        o.facing = ctx.player_x >= o.x ? 1 : 0;
        if (distance(ctx.player_x, o.x) >= wake_distance) return;
        // This sets up the walk. [0] is the number of steps allowed, [1] restarts the cycle, and
        // [2] and [3] hold the step period.
        o.work[0] = step_budget;
        o.work[1] = 0;
        o.work[2] = o.work[3] = step_period;
        o.routine = WALK_OUT;
        return;
    case WALK_OUT:
        // While the player is at least `attack_distance` away, a step is taken each time the
        // countdown goes negative, and the countdown is then reloaded. The attack starts either
        // when the player comes closer or when the step budget drops below zero.
        if (distance(ctx.player_x, o.x) >= attack_distance) {
            o.work[2] = minus_one(o.work[2]);
            if (o.work[2] >= 0) return;
            step(o, walk_out);
            o.work[2] = o.work[3];
            o.work[0] = minus_one(o.work[0]);
            if (o.work[0] >= 0) return;
        }
        // Keeping the steps left lets the return walk cover only the steps actually taken.
        o.work[4] = o.work[0];
        o.mapping = stand_mapping;
        o.work[0] = attack_wait;
        o.work[1] = 0;
        o.routine = ATTACK;
        return;
    case ATTACK:
        // This check runs before the timer counts down, so the blade flies on the tick the timer
        // still equals `throw_tick` while the throw mapping is shown.
        if (o.mapping == throw_mapping && o.work[0] == throw_tick) throw_blade(ctx, o);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        // Each time the timer runs out, the next attack entry supplies the mapping and tick count.
        // A negative count, or the end of the list, leads into PAUSE.
        if (static_cast<std::size_t>(o.work[1]) < attack.size()) {
            const Frame& f = attack[static_cast<std::size_t>(o.work[1])];
            o.work[1] = wrap::add32(o.work[1], 1);
            o.mapping = f.mapping;
            o.work[0] = f.value;
            if (o.work[0] >= 0) return;
        } else {
            o.mapping = stand_mapping;
        }
        o.work[0] = minus_one(attack_wait);
        o.routine = PAUSE;
        return;
    case PAUSE:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        // The return budget is `step_budget` minus the steps left, with negatives clamped to zero.
        // A budget of 10 with 4 steps left gives 6. A budget that was used up gives the full 10.
        o.work[0] = wrap::sub32(step_budget, o.work[4] > 0 ? o.work[4] : 0);
        o.work[1] = 0;
        o.work[3] = step_period;
        o.work[2] = step_period;
        o.routine = WALK_BACK;
        // Falling through lets the first walk-back countdown run on the same tick the pause ends.
        [[fallthrough]];
    case WALK_BACK:
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] < 0) {
            step(o, walk_back);
            o.work[2] = o.work[3];
            o.work[0] = minus_one(o.work[0]);
        }
        // The budget is checked every tick, not only after a step. Once it is negative, the
        // slasher returns to its post and waits again.
        if (o.work[0] < 0) {
            o.x = o.work[5];
            o.mapping = stand_mapping;
            o.routine = WAIT;
        }
        return;
    case KILLED: {
        const play::objects::Launch& launch = ctx.shared.launch;
        o.mapping = death_mapping;
        o.ay = launch.word_b;
        // The slasher is thrown away from the player: `+long_c` when the player is on its left,
        // and the negated value otherwise.
        o.vx = ctx.player_x < o.x ? launch.long_c : wrap::neg32(launch.long_c);
        o.vy = launch.long_a;
        o.routine = FLUNG;
        return;
    }
    case FLUNG:
        // It keeps flying while on screen unless `same_sign(vy, ay)` holds and the terrain at its
        // position is solid. Leaving the screen makes it explode at once.
        if (o.off_screen == 0 && (!same_sign(o.vy, o.ay) || !terrain.solid_at(o.x, o.y))) return;
        ctx.explode(o.x, o.y, ctx.shared.explosion);
        finish(o);
        return;
    // Any routine word without a case, HURT among them, goes back to the previous routine.
    default: o.routine = o.previous_routine; return;
    }
}

}  // namespace enemies::round4::slasher
