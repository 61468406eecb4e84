// The samurai ($1BB1C) and the samurai leader ($1C5F0): they stand their
// ground, charge among converging sparkles and fire, their health shown in
// colour line 1. They can be hurt only right after firing. The leader
// brings its arena's gates and boulders, enters from the right and paces in
// first, and its death ends the part once the player has moved on.

#include <algorithm>
#include <optional>
#include <utility>

#include "base/wrap.hpp"
#include "enemies/forest/forest.hpp"
#include "enemies/kind.hpp"
#include "play/random.hpp"

namespace enemies::forest {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::hits::PaletteOp;
using namespace detail;

constexpr std::uint8_t LINE = 1;
constexpr std::uint8_t FLASH_COUNT = 8;
// The leader marks the part as not yet done while it waits.
constexpr std::uint8_t HOLD_MARKER = 3;
using sound_events::SoundEvent;
constexpr std::uint8_t BIG_SPARK = 6;
constexpr std::uint8_t PROP_KIND_GATE = 32;
constexpr std::uint8_t PROP_KIND_BOULDER = 30;

// Only these four states are handled by name; any other value is reset to STANDING by the switch's
// default.
enum : std::uint8_t { STANDING = 2, ATTACKING = 3, RECOVERING = 4, HURT = 6 };

// Steps a frame list by `timer_b`: the index of the first entry whose
// duration reaches it, its mapping shown; none past the end.
std::optional<std::size_t> advance(const std::vector<shared::FrameEntry>& list, Enemy& o) {
    // Durations are running thresholds on timer_b. With durations {3, 7}, timer_b 0..3 shows entry
    // 0 and 4..7 shows entry 1. At 8 there is no entry, and timer_b is left unchanged.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].duration < o.timer_b) continue;
        o.mapping = list[i].mapping;
        o.timer_b = wrap::add16(o.timer_b, 1);
        return i;
    }
    return std::nullopt;
}

// With facing != 0 the offset is added to x; with facing 0 it is subtracted.
std::int32_t beside(const Enemy& o, std::int32_t dx) { return wrap::add32(o.x, o.facing != 0 ? dx : wrap::neg32(dx)); }

// Pushes one gate effect per gate and one boulder effect per boulder. Each is placed at its base x
// plus its own x, with the props' shared wait, mapping and tile word.
void push_props(ctx::Ctx& ctx) {
    const forest::props::Props& p = ctx.shared.props;
    for (const forest::props::Gate& g : p.gates) {
        Effect e = Effect::pushed(PROP_KIND_GATE);
        e.x = wrap::add32(p.gate_x_base, g.x);
        e.y = g.y;
        e.count = p.gate_wait;
        e.mapping = p.gate_mapping;
        e.art_word = wrap::signed16(p.tile_word);
        ctx.effects.push_back(e);
    }
    for (std::size_t i = 0; i < p.boulders.size(); ++i) {
        Effect e = Effect::pushed(PROP_KIND_BOULDER);
        e.x = wrap::add32(p.boulder_x_base, p.boulders[i].x);
        e.y = p.boulders[i].y;
        e.count = p.boulder_wait;
        e.mapping = p.boulder_mapping;
        e.art_word = wrap::signed16(p.tile_word);
        // Each boulder effect carries its index in the boulder list.
        e.param = static_cast<std::uint16_t>(i);
        ctx.effects.push_back(e);
    }
}

// How far right the player must go after the leader's death: the right-most
// boulder, or a screen on without boulders.
std::int64_t exit_limit(const ctx::Ctx& ctx) {
    const forest::props::Props& p = ctx.shared.props;
    // With no boulders the limit is one screen width past the camera.
    if (p.boulders.empty()) return std::int64_t{ctx.camera_x} + 320;
    std::int64_t limit = 0;
    bool first = true;
    for (const forest::props::Boulder& b : p.boulders) {
        const std::int64_t x = std::int64_t{b.x} + p.boulder_x_base;
        // The limit is the largest boulder x plus base. It is kept in 64 bits, so the sum cannot
        // wrap.
        limit = first ? x : std::max(limit, x);
        first = false;
    }
    return limit;
}

}  // namespace

// The leader is placed at camera_x + entry_x and brings its props on activation. An ordinary
// samurai takes palette_a and then its health colours. Both start in STANDING with a full wait.
void Forest::activate_samurai(ctx::Ctx& ctx, Enemy& o, std::uint16_t code) const {
    const rules::Samurai& s = rules.samurai;
    o.mapping = s.stand_mapping;
    o.flash_timer = s.wait;
    if (code == LEADER) {
        o.x = wrap::add32(ctx.camera_x, s.entry_x);
        o.routine = LEADER_WAITING;
        push_props(ctx);
        // The leader enters at once if the player is already past its trigger line. For example,
        // with x 1000 and leader_trigger 200, a player at 801 starts the entrance, while one at
        // 800 leaves it waiting.
        if (std::int64_t{o.x} - s.leader_trigger < ctx.player_x) {
            o.routine = LEADER_ENTERING;
            o.sub_state = 0;
            ctx.sounds.push_back(ctx.shared.cues[SoundEvent::LEADER_ENTRANCE]);
            health_palette(ctx, o);
        } else {
            // A waiting leader keeps the part marked as not done.
            ctx.marker = HOLD_MARKER;
        }
    } else {
        ctx.palette_op(PaletteOp::set_eight(ctx.shared.palette_a, LINE, 1));
        health_palette(ctx, o);
    }
    o.state = STANDING;
    push_box(ctx, o);
}

void Forest::samurai(ctx::Ctx& ctx, Enemy& o, std::uint16_t code) const {
    const rules::Samurai& s = rules.samurai;
    o.facing = facing_player(ctx, o);
    if (o.cooldown == 1) health_palette(ctx, o);
    switch (o.state) {
    case STANDING:
        // An ordinary samurai simply stands and builds its charge.
        if (code != LEADER) {
            o.mapping = s.stand_mapping;
            charge(ctx, o);
            return;
        }
        // While the player stays at or left of x - leader_trigger, the leader waits. Crossing that
        // line starts the same entrance sequence as in activation.
        if (o.routine == LEADER_WAITING) {
            if (ctx.player_x <= std::int64_t{o.x} - s.leader_trigger) {
                ctx.marker = HOLD_MARKER;
                return;
            }
            o.routine = LEADER_ENTERING;
            o.sub_state = 0;
            ctx.sounds.push_back(ctx.shared.cues[SoundEvent::LEADER_ENTRANCE]);
            health_palette(ctx, o);
            return;
        }
        // An entering or fighting leader paces. Pacing also drives its charge once the entrance is
        // over.
        pace(ctx, o);
        return;
    case ATTACKING: attack(ctx, o, code); return;
    case RECOVERING:
    case HURT:
        // Recovery after an attack and the hurt pause both wait on flash_timer. After that the
        // samurai stands again with a fresh wait, its frame timer restarted and spare_a (set on
        // firing) cleared.
        if (!count_down(o.flash_timer)) return;
        o.state = STANDING;
        o.flash_timer = s.wait;
        o.timer_b = 0;
        o.spare_a = 0;
        o.mapping = s.stand_mapping;
        health_palette(ctx, o);
        return;
    default:
        o.state = STANDING;
        o.flash_timer = s.wait;
        return;
    }
}

// The leader walks in from the right, turning between its two points, until
// it is near enough to the screen's left; then it fights.
void Forest::pace(ctx::Ctx& ctx, Enemy& o) const {
    const rules::Samurai& s = rules.samurai;
    // The walk loops: when the frame list runs out, timer_b goes back to 0 so the next tick starts
    // at its first entry.
    if (!advance(s.walk, o)) o.timer_b = 0;
    // d is the screen x plus 128. For example, camera_x 0 and x 200 give d 328.
    const std::int64_t d = std::int64_t{o.x} - ctx.camera_x + 128;
    // Sub-state 0 walks left until d drops below turn_left, then sub-state 1 walks right until d
    // reaches turn_right.
    if (o.sub_state == 0) {
        play::objects::advance(o.x, o.x_fraction, wrap::neg32(s.pace));
        if (d < s.turn_left) o.sub_state = 1;
    } else {
        play::objects::advance(o.x, o.x_fraction, s.pace);
        if (d >= s.turn_right) o.sub_state = 0;
    }
    // With routine no longer LEADER_ENTERING, the leader keeps pacing and charges in the same
    // tick.
    if (o.routine != LEADER_ENTERING) {
        charge(ctx, o);
        return;
    }
    // The entrance ends once d falls below stop. Routine 0 then starts the fight with a fresh
    // wait.
    if (d < s.stop) {
        o.routine = 0;
        o.timer_b = 0;
        o.flash_timer = s.wait;
        health_palette(ctx, o);
    }
}

void Forest::charge(ctx::Ctx& ctx, Enemy& o) const {
    // Sparkles appear only in the last part of the wait. r is 0..31, so a sparkle lands 40 to 9
    // pixels ahead and 44 to 59 pixels above.
    if (o.flash_timer < rules.samurai.sparkle) {
        const std::int32_t r = random::next(ctx.random) & 31;
        ctx.charge_sparkle(beside(o, 40 - r), wrap::add32(o.y, -(r / 2) - 44), 0);
    }
    // When the wait runs out, the attack frame list starts from its first entry.
    if (!count_down(o.flash_timer)) return;
    o.state = ATTACKING;
    o.timer_b = 0;
}

void Forest::attack(ctx::Ctx& ctx, Enemy& o, std::uint16_t code) const {
    const rules::Samurai& s = rules.samurai;
    // timer_b is taken before advance steps it, for the fire test below.
    const std::uint16_t before = o.timer_b;
    const auto i = advance(s.attack, o);
    // Past the last attack frame the samurai recovers for s.recovery.
    if (!i) {
        o.state = RECOVERING;
        o.flash_timer = s.recovery;
        return;
    }
    // During the first two attack frames, sparkles gather closer: 16 to 9 pixels ahead and 64 to
    // 71 above.
    if (*i < 2) {
        const std::int32_t r = random::next(ctx.random) & 7;
        ctx.charge_sparkle(beside(o, 16 - r), wrap::add32(o.y, -r - 64), 0);
    }
    // The shot goes once, on the last tick of frame fire_index. For example, with durations {3, 7,
    // ...} and fire_index 1, it fires when the old timer_b is 7.
    if (before == s.attack[*i].duration && *i == s.fire_index) {
        fire(ctx, o, code);
        o.spare_a = 1;
    }
}

// The leader's shot starts leader_dx from it and runs on its own vx, ax and lifetime with no step.
// An ordinary shot moves by the whole part of shot_velocity, flipped with facing.
void Forest::fire(ctx::Ctx& ctx, Enemy& o, std::uint16_t code) const {
    const rules::Samurai& s = rules.samurai;
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.y = wrap::add32(o.y, -1);
    p.mapping = s.shot_mapping;
    p.art_word = wrap::signed16(ctx.base(SAMURAI));
    p.contact_damage = s.shot_damage;
    p.facing = 1;
    if (code == LEADER) {
        p.x = wrap::add32(o.x, s.leader_dx);
        p.step_x = 0;
        p.vx = s.leader_vx;
        p.ax = s.leader_ax;
        p.lifetime = s.leader_lifetime;
    } else {
        // The mirrored offset flips sign with facing and is added on top of shot_dx.
        const std::int32_t mirrored = o.facing != 0 ? wrap::neg32(s.shot_dx_mirrored) : s.shot_dx_mirrored;
        p.x = wrap::add32(wrap::add32(o.x, s.shot_dx), mirrored);
        const std::int32_t step = whole(s.shot_velocity);
        p.step_x = o.facing != 0 ? wrap::neg32(step) : step;
    }
    // The shot sound plays only when the shot was accepted under SHOT_CAP.
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.sounds.push_back(ctx.shared.cues[SoundEvent::SAMURAI_SHOT]);
}

// The first call sets up the death. Later calls go through sub-states: 0 plays the death frames, 1
// waits, and 2 (leader only) holds until the player moves on.
void Forest::samurai_dying(ctx::Ctx& ctx, Enemy& o, std::uint16_t code, bool first) const {
    const rules::Samurai& s = rules.samurai;
    if (first) {
        o.cooldown = s.death_cooldown;
        ctx.palette_op(PaletteOp::fill_first(ctx.shared.flash_colour, LINE, FLASH_COUNT));
        o.vy = o.ax = o.ay = 0;
        // The body slides with death_vx, negated when facing != 0. That is the opposite side from
        // the one beside() points to.
        o.vx = o.facing != 0 ? wrap::neg32(s.death_vx) : s.death_vx;
        // The cartridge's list is never empty; an empty one shows no spark.
        if (o.sparks != 0 && o.spark_hidden == 0 && !ctx.shared.big_spark_frames.empty()) {
            Effect e = Effect::pushed(BIG_SPARK);
            e.x = beside(o, 40);
            e.y = wrap::add32(o.y, -8);
            e.mapping = ctx.shared.big_spark_frames.front();
            ctx.effects.push_back(e);
        }
        return;
    }
    if (o.cooldown == 1) ctx.palette_op(PaletteOp::set_eight(ctx.shared.palette_b, LINE, 1));
    const bool leader = code == LEADER;
    switch (o.sub_state) {
    case 0:
        // The body moves while the death frames last. After the last one it explodes, and the
        // leader uses its own explosion and defeat cue.
        if (advance(s.death, o)) {
            integrate(o);
            return;
        }
        ctx.explode(o.x, o.y, leader ? ctx.shared.explosion_b : ctx.shared.explosion);
        if (leader) ctx.sounds.push_back(ctx.shared.cues[SoundEvent::LEADER_DEFEAT]);
        o.sub_state = 1;
        o.mapping = 0;
        o.flash_timer = leader ? s.leader_wait : s.samurai_wait;
        return;
    case 1:
        if (!count_down(o.flash_timer)) return;
        // An ordinary samurai is removed here. The leader stays to hold the part.
        if (leader)
            o.sub_state = 2;
        else
            finish(o);
        return;
    default:
        // The player must reach the smaller of exit_limit and camera_x + 352. For example, with
        // camera 1000 and boulders reaching 1500, the target is 1352. Without boulders it is 1320.
        if (ctx.player_x < std::min(exit_limit(ctx), std::int64_t{ctx.camera_x} + 352)) {
            ctx.marker = HOLD_MARKER;
            return;
        }
        // The part advances before the leader is removed.
        ctx.next_substage();
        finish(o);
        return;
    }
}

}  // namespace enemies::forest
