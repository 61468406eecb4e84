/*
 * Runs one tick of the walker's state machine. `run` dispatches on the routine number in the boss
 * object, and each routine reads the tick's action code and context, switches by writing
 * `e.routine`, and keeps its counters in the object's work words and spare timers. The fight runs
 * from start through three intro waits to the walk, which closes to reach and then chooses between
 * the guard and two attack scripts. A hit sends it to the reel, which either winds up into a
 * charge or, when fatal, goes to the explosion and the white fade that ends the substage. Routines
 * that expose the boss rebuild the stored box and hit zone that `update` clears before the call,
 * and `flash_timer`, `timer_b` and the POSE word serve as timers whose meaning depends on the
 * routine.
 */
#include "bosses/boss1/routines.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "base/wrap.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace bosses::boss1::routines {

namespace {

using combat::mapping::Box;
using play::objects::Effect;
using play::objects::Enemy;

// The player's event bytes the fight forces: held still, and thrown by the
// charge toward the boss's facing (1 + facing).
constexpr std::uint8_t HOLD = 6;
constexpr std::uint8_t THROWN = 1;
// The action code whose push the walker always honours.
constexpr std::uint16_t PUSHING = 29;
// Blast effects: explosion frames for the blasts over the body, blast frames
// for the pairs at its feet every 30 ticks.
constexpr std::uint8_t BLAST_KIND = 1;
constexpr std::uint8_t FOOT_KIND = 2;
constexpr std::int32_t FOOT_DROP = 8;
constexpr std::int32_t FOOT_PERIOD = 30;
// Whitening steps before the boss vanishes.
constexpr std::int32_t WHITE_STEPS = 16;
// Without an attack box the push test looks this far beside the player.
constexpr std::int32_t DEFAULT_HALF_WIDTH = 15;
// Both the gap beyond the attack box where the push test looks and the distance the player is
// shoved.
constexpr std::int32_t PUSH_STEP = 2;

std::int32_t& word(Enemy& e, std::size_t n) { return e.work[n]; }

// Widened to 64 bits so the difference of two 32-bit positions cannot overflow.
std::int64_t distance(std::int32_t a, std::int32_t b) { return std::llabs(std::int64_t{a} - b); }

// A player level with the boss counts as on its right.
bool player_right(const Tick& t) { return t.ctx.player_x >= t.e.x; }

// Keeps the POSE word and the shown mapping in step; routines that advance poses read POSE back.
void show_pose(Tick& t, std::int32_t pose) {
    word(t.e, POSE) = pose;
    t.e.mapping = t.k.pose_mapping(pose);
}

void stop(Enemy& e) { e.vx = e.vy = e.ax = e.ay = 0; }

// A timer word counted down to no lower than 0; true when it was 1 or 0.
bool run_out(std::uint16_t& timer) {
    const std::uint16_t before = timer;
    if (before != 0) timer = static_cast<std::uint16_t>(before - 1u);
    return before <= 1;
}

// The box keeps its unplaced offsets; `Boss1::hit` answers 2 for ZONE_BODY and 3 for ZONE_GUARDED.
void give_box(Tick& t, std::int32_t wider, std::int32_t taller, std::int32_t zone) {
    t.e.stored_box = grown_box(t.ctx, t.e.mapping, wider, taller);
    word(t.e, HIT_ZONE) = zone;
}

void body_box(Tick& t) { give_box(t, t.k.margin_width, t.k.margin_height, ZONE_BODY); }
// The guarded box gets no width margin, only the guard height margin.
void guarded_box(Tick& t) { give_box(t, 0, t.k.guard_box_margin, ZONE_GUARDED); }

void start_walk(Tick& t) {
    // While walking, `flash_timer` paces the steps rather than a flash.
    t.e.flash_timer = t.k.walk_delay;
    t.e.routine = WALK;
}

void start_attack_a(Tick& t) {
    // Also the entry of attack B: `decide` overwrites the routine afterwards, so both scripts
    // start at step 0 with `first_step_time`.
    t.e.timer_b = t.k.first_step_time;
    t.e.step = 0;
    t.e.routine = ATTACK_A;
}

// The end of attack A or B: the guard when the player is still in reach,
// else the walk.
void finish_attack(Tick& t) {
    if (distance(t.ctx.player_x, t.e.x) < t.k.reach) {
        t.e.routine = GUARD;
        word(t.e, FLAGS) |= GUARDING;
    } else {
        start_walk(t);
    }
    // Pose 0 is shown whichever way the attack ends.
    show_pose(t, 0);
}

// Two blast pieces at the next blast offset; the second mirrored when the
// random state's low bit is clear.
void explosion(Tick& t) {
    // `timer_b` was zeroed on entering EXPLODE and serves as the blast index; past the table it
    // wraps to 0, and an empty table gives zero offsets.
    std::uint16_t index = t.e.timer_b;
    if (index >= t.k.blast_offsets.size()) index = 0;
    const auto [dx, dy] = t.k.blast_offsets.empty() ? Pair{} : t.k.blast_offsets[index];
    Effect piece = Effect::pushed(BLAST_KIND);
    piece.x = wrap::add32(t.e.x, dx);
    piece.y = wrap::add32(wrap::add32(t.e.y, dy), t.k.blast_height);
    piece.origin_x = piece.x;
    piece.origin_y = piece.y;
    piece.art_word = static_cast<std::int16_t>(t.ctx.boss.effects_tile_base);
    t.ctx.effects.push_back(piece);
    piece.facing = static_cast<std::uint8_t>((t.ctx.random & 1u) ^ 1u);
    t.ctx.effects.push_back(piece);
    // Advanced after the mirror bit is read, so the next pair gets a fresh bit.
    enemies::random::next(t.ctx.random);
    t.e.timer_b = static_cast<std::uint16_t>(index + 1u);
}

void foot_blasts(Tick& t) {
    Effect piece = Effect::pushed(FOOT_KIND);
    piece.x = piece.origin_x = t.e.x;
    // Pushing the same piece twice gives an identical pair 8 pixels below the boss's y.
    piece.y = piece.origin_y = wrap::add32(t.e.y, FOOT_DROP);
    piece.art_word = static_cast<std::int16_t>(t.ctx.boss.effects_tile_base);
    t.ctx.effects.push_back(piece);
    t.ctx.effects.push_back(piece);
}

bool pushes(const Constants& k, std::uint16_t code) {
    // Code 29 pushes whatever the table says; other codes push only inside the table with an entry
    // of exactly 1.
    return code == PUSHING || (code < k.push.size() && k.push[code] == 1);
}

// The intro's last wait (routine INTRO_3) counts in groups of 4 ticks.
void intro_count(Tick& t) {
    // Only ticks whose age is a multiple of 4 count: with intro_wait_2 = 2 the counter goes 2, 1,
    // 0, -1 over three counted ticks, about 12 ticks, before the walk.
    if (t.e.age % 4 != 0) return;
    word(t.e, COUNT_C) = wrap::add32(word(t.e, COUNT_C), -1);
    if (word(t.e, COUNT_C) < 0) start_walk(t);
}

void start(Tick& t) {
    // Health is stored one above start_health; `update` passes health minus 1 to the flasher.
    t.e.health = static_cast<std::uint16_t>(t.k.start_health + 1u);
    // Hurting and killing hits both lead to the reel; the FATAL flag set in `update` tells them
    // apart there.
    t.e.hit_routine = t.e.kill_routine = REEL;
    t.e.x = wrap::add32(t.ctx.camera_x, t.k.start_x_offset);
    t.e.flash_timer = t.k.walk_delay;
    // COUNT_D is the guard's patience, counted down in `guard` while the player threatens.
    word(t.e, COUNT_D) = t.k.guard_timer;
    show_pose(t, 0);
    t.e.routine = INTRO_1;
}

void intro(Tick& t) {
    t.ctx.boss.forced_event = HOLD;
    if (t.e.routine == INTRO_1) {
        // INTRO_1 falls into INTRO_2 on the same tick: with intro_wait_1 = 3 the counter goes 2→1,
        // 1→0, 0→-1 over three ticks, and INTRO_3's first count runs on that third tick.
        word(t.e, COUNT_C) = wrap::add32(t.k.intro_wait_1, -1);
        t.e.routine = INTRO_2;
    }
    if (t.e.routine == INTRO_2) {
        word(t.e, COUNT_C) = wrap::add32(word(t.e, COUNT_C), -1);
        if (word(t.e, COUNT_C) >= 0) return;
        word(t.e, COUNT_C) = t.k.intro_wait_2;
        t.e.routine = INTRO_3;
    }
    intro_count(t);
}

void walk(Tick& t) {
    body_box(t);
    // Reach is tested before the step timer, so a player already close sends the boss to DECIDE
    // without a step.
    if (distance(t.ctx.player_x, t.e.x) < t.k.reach) {
        t.e.routine = DECIDE;
        return;
    }
    // With walk_delay = 5 the timer runs 5, 4, 3, 2, 1 and the step comes on the fifth tick.
    if (!run_out(t.e.flash_timer)) return;
    t.e.flash_timer = t.k.walk_delay;
    // Facing 1 steps right; `update` turns the boss toward the player while the routine is START
    // or WALK.
    t.e.x = wrap::add32(t.e.x, t.e.facing != 0 ? t.k.walk_step : wrap::neg32(t.k.walk_step));
    show_pose(t, (word(t.e, POSE) + 1) & 3);
}

void decide(Tick& t) {
    body_box(t);
    // A non-threatening action is below REACTIONS with a non-negative reaction, so the table index
    // below is in range.
    if (threatened(t.k, t.action)) {
        t.e.routine = GUARD;
        word(t.e, FLAGS) |= GUARDING;
        return;
    }
    start_attack_a(t);
    // Reaction 1 keeps attack A; any other non-negative reaction picks attack B.
    if (t.k.reaction[t.action] != 1) t.e.routine = ATTACK_B;
}

void attack_a(Tick& t) {
    // Only the last step of attack A exposes the body.
    if (t.e.step == 3)
        body_box(t);
    else
        guarded_box(t);
    t.e.mapping = t.k.pose_mapping(t.k.script_a[std::min<std::size_t>(t.e.step, 3)]);
    if (!run_out(t.e.timer_b)) return;
    t.e.timer_b = t.k.step_time_a;
    if (t.e.step == 3) {
        finish_attack(t);
        return;
    }
    if (t.e.step == 0) t.ctx.sounds.push_back(t.k.sounds.step_a);
    // The extra time lengthens the following step, step 2; step 0 lasts first_step_time and steps
    // 1 and 3 last step_time_a.
    if (t.e.step == 1) t.e.timer_b = static_cast<std::uint16_t>(t.e.timer_b + t.k.step_time_a_extra);
    ++t.e.step;
}

void attack_b(Tick& t) {
    guarded_box(t);
    // Attack B runs steps 0 to 2, each after the first lasting step_time_b.
    t.e.mapping = t.k.pose_mapping(t.k.script_b[std::min<std::size_t>(t.e.step, 3)]);
    if (!run_out(t.e.timer_b)) return;
    if (t.e.step >= 2) {
        finish_attack(t);
        return;
    }
    t.e.timer_b = t.k.step_time_b;
    if (t.e.step == 0) t.ctx.sounds.push_back(t.k.sounds.step_b);
    ++t.e.step;
}

void guard(Tick& t) {
    std::int32_t& flags = word(t.e, FLAGS);
    // GUARDING clear means the guard is releasing: COUNT_C, set to guard_release, counts down to
    // the walk.
    if ((flags & GUARDING) == 0) {
        word(t.e, COUNT_C) = wrap::add32(word(t.e, COUNT_C), -1);
        if (word(t.e, COUNT_C) <= 0) t.e.routine = WALK;
    } else if (threatened(t.k, t.action)) {
        // After guard_timer threatening ticks the guard gives way to attack A and the patience is
        // refilled.
        word(t.e, COUNT_D) = wrap::add32(word(t.e, COUNT_D), -1);
        if (word(t.e, COUNT_D) < 1) {
            start_attack_a(t);
            word(t.e, COUNT_D) = t.k.guard_timer;
            flags &= ~GUARDING;
        }
    } else {
        flags &= ~GUARDING;
        word(t.e, COUNT_C) = t.k.guard_release;
        // A boss already facing the player's side walks at once; otherwise it stays and waits out
        // the release count.
        if ((t.e.facing != 0) == player_right(t)) {
            t.e.routine = WALK;
            word(t.e, COUNT_D) = t.k.guard_timer;
        }
    }
    // Codes at or past action_limit leave the box and zone that `update` cleared, so nothing lands
    // this tick.
    if (t.action >= t.k.action_limit) return;
    // When the player faces the boss's way, the full box is guarded only against pushing actions;
    // when they face each other, the box has no width margin and is always guarded.
    if (t.ctx.player_facing == t.e.facing) {
        give_box(t, t.k.margin_width, t.k.margin_height, pushes(t.k, t.action) ? ZONE_GUARDED : ZONE_BODY);
    } else {
        give_box(t, 0, t.k.margin_height, ZONE_GUARDED);
    }
}

// The player pushing against the reeling boss is moved back 2 pixels, unless
// the stage or a solid object stands behind him.
void push_back(Tick& t) {
    const auto& action = t.ctx.boss.action;
    // Reads the context's action, not the tick's code, so without one there is no push.
    if (!action || !pushes(t.k, *action)) return;
    const bool left = t.ctx.player_x < t.e.x;
    const std::int32_t w = t.ctx.boss.attack_box ? t.ctx.boss.attack_box->half_width : DEFAULT_HALF_WIDTH;
    const std::int32_t beside = wrap::add32(w, PUSH_STEP);
    // The point lies on the player's far side from the boss: half width 10 and the player at 100,
    // left of the boss, give 100 - 12 = 88.
    const std::int32_t x = left ? wrap::sub32(t.ctx.player_x, beside) : wrap::add32(t.ctx.player_x, beside);
    if (t.terrain.object_solid_at(x, wrap::add32(t.ctx.player_y, -1), t.ctx.current_priority() != 0)) return;
    t.ctx.signals.push_back(play::hits::build(play::hits::signals::ShovePlayer{left ? -PUSH_STEP : PUSH_STEP}));
}

void wind_up(Tick& t) {
    if (!run_out(t.e.flash_timer)) return;
    if (word(t.e, POSE) == t.k.windup_charge_pose) {
        t.e.routine = CHARGE;
        word(t.e, FLAGS) &= ~WINDING_UP;
        t.e.facing = player_right(t) ? 1 : 0;
        // ax takes charge_pull's magnitude along the new facing, while vx is charge_speed negated
        // for facing 1; with a positive charge_speed the boss starts backwards and the pull turns
        // it toward the player.
        const std::int32_t pull = t.k.charge_pull < 0 ? wrap::neg32(t.k.charge_pull) : t.k.charge_pull;
        t.e.vx = t.e.facing != 0 ? wrap::neg32(t.k.charge_speed) : t.k.charge_speed;
        t.e.ax = t.e.facing != 0 ? pull : wrap::neg32(pull);
        show_pose(t, t.k.charge_pose);
        t.ctx.sounds.push_back(t.k.sounds.charge);
        return;
    }
    // Pose 2 is held windup_extra ticks longer, and each pose backs the boss away from its facing
    // by windup_step.
    t.e.flash_timer = static_cast<std::uint16_t>(t.k.windup_pose_delay + (word(t.e, POSE) == 2 ? t.k.windup_extra : 0u));
    t.e.x = wrap::add32(t.e.x, t.e.facing != 0 ? wrap::neg32(t.k.windup_step) : t.k.windup_step);
    show_pose(t, wrap::add32(word(t.e, POSE), 1));
}

void reel(Tick& t) {
    std::int32_t& delay = word(t.e, DELAY);
    // `update` sets DELAY to 2 and runs the reel on the same tick, so that tick only counts down
    // and the setup comes on the next.
    if (delay > 0) {
        --delay;
        if (delay != 0) return;
        word(t.e, COUNT_D) = t.k.guard_timer;
        word(t.e, COUNT_B) = t.k.reel_first_delay;
        show_pose(t, t.k.reel_first_pose);
        t.e.facing = player_right(t) ? 1 : 0;
        // Restarts the hit flash that `update` steps through the flasher.
        word(t.e, FLASH) = t.k.flash_length;
    }
    std::int32_t& flags = word(t.e, FLAGS);
    if ((flags & WINDING_UP) != 0) {
        wind_up(t);
        return;
    }
    push_back(t);
    const std::int32_t before = word(t.e, COUNT_B);
    word(t.e, COUNT_B) = wrap::add32(before, -1);
    // A pose ends once COUNT_B was 1 or less before the decrement: with reel_first_delay = 3 the
    // first pose shows for three ticks, setup tick included.
    if (before >= 2) return;
    if (word(t.e, POSE) != t.k.reel_last_pose) {
        word(t.e, COUNT_B) = t.k.reel_pose_delay;
        show_pose(t, wrap::add32(word(t.e, POSE), 1));
    } else if ((flags & FATAL) == 0) {
        flags |= WINDING_UP;
        t.e.flash_timer = t.k.windup_pose_delay;
        show_pose(t, 0);
    } else {
        t.e.routine = EXPLODE;
        // The explosion counts ticks in flash_timer and blast offsets in timer_b from zero;
        // COUNT_D = 1 plays the death sound on the first explode tick.
        t.e.flash_timer = t.e.timer_b = 0;
        word(t.e, COUNT_C) = 0;
        word(t.e, COUNT_D) = 1;
        t.ctx.sounds.push_back(t.k.sounds.defeat);
    }
}

// Clamps v to [-cap, cap] and zeroes the acceleration when it clamps, so the speed stays at the
// cap: cap 4 and v 6 give 4 with a = 0.
std::int32_t capped(std::int32_t v, std::int32_t& a, std::int32_t cap) {
    if (v > cap) {
        a = 0;
        return cap;
    }
    if (v < wrap::neg32(cap)) {
        a = 0;
        return wrap::neg32(cap);
    }
    return v;
}

void charge(Tick& t) {
    Enemy& e = t.e;
    e.vx = capped(e.vx, e.ax, t.k.speed_cap);
    e.vy = capped(e.vy, e.ay, t.k.speed_cap);
    const std::int64_t ahead = std::int64_t{e.x} - t.ctx.camera_x;
    // Facing 1 charges until right_stop past the camera's x; facing 0 goes on while at or right of
    // it and stops once left_stop or more to its left, e.g. left_stop 16 with the boss 20 left.
    const bool going = e.facing != 0 ? ahead < t.k.right_stop : (ahead >= 0 || -ahead < t.k.left_stop);
    if (!going) {
        word(e, FLAGS) &= ~WINDING_UP;
        start_walk(t);
        stop(e);
        show_pose(t, 0);
        return;
    }
    word(e, HIT_ZONE) = ZONE_BODY;
    e.stored_box = grown_box(t.ctx, e.mapping, 0, 0);
    auto& boss = t.ctx.boss;
    // `update` skips its own block test from CHARGE on, so this test marks the charge's block and
    // throws the player toward the boss's facing.
    if (boss.attack_box && placed_box(t.ctx, t.e).overlaps(*boss.attack_box)) {
        boss.attack_met = 1;
        boss.attack_mark = t.k.charge_block_mark;
        boss.forced_event = static_cast<std::uint8_t>(THROWN + e.facing);
    }
}

void death_sound(Tick& t) {
    word(t.e, COUNT_D) = t.k.death_sound_interval;
    t.ctx.sounds.push_back(t.k.sounds.death);
}

void explode(Tick& t) {
    Enemy& e = t.e;
    t.ctx.boss.forced_event = HOLD;
    // A blast comes every 4th tick, and on tick 128, when bit 0x80 first sets, the boss goes to
    // FADE after that tick's blast.
    e.flash_timer = static_cast<std::uint16_t>(e.flash_timer + 1u);
    word(e, COUNT_D) = wrap::add32(word(e, COUNT_D), -1);
    // COUNT_D times the repeated death sound and is refilled to death_sound_interval each time it
    // plays.
    if (word(e, COUNT_D) < 1) death_sound(t);
    word(e, COUNT_C) = wrap::add32(word(e, COUNT_C), 1);
    if (word(e, COUNT_C) >= FOOT_PERIOD) {
        word(e, COUNT_C) = 0;
        foot_blasts(t);
    }
    if (e.flash_timer % 4 == 0) explosion(t);
    if ((e.flash_timer & 0x80) != 0) {
        // DELAY = 2 makes `second_tick` first answer true on the fade's second tick.
        word(e, DELAY) = 2;
        word(e, COUNT_C) = 0;
        e.routine = FADE;
    }
    e.mapping = t.k.pose_mapping(word(e, POSE));
}

// True every second tick.
bool second_tick(Enemy& e) {
    std::int32_t& delay = word(e, DELAY);
    delay = wrap::add32(delay, -1);
    // From 2 the count goes to 1 (false), then to 0 (true, reset to 2).
    if (delay > 0) return false;
    delay = 2;
    return true;
}

void fade(Tick& t) {
    Enemy& e = t.e;
    t.ctx.boss.forced_event = HOLD;
    std::int32_t& flags = word(e, FLAGS);
    if ((flags & FADING) == 0) {
        word(e, COUNT_D) = wrap::add32(word(e, COUNT_D), -1);
        if (word(e, COUNT_D) < 1) death_sound(t);
        if (word(e, COUNT_D) % 4 == 0) explosion(t);
        if (!second_tick(e)) return;
        // Sixteen whitening steps, one every second tick, take 32 ticks; meanwhile COUNT_D times
        // the blasts.
        palette::fade_white_lines(t.ctx, 1, 2);
        word(e, COUNT_C) = wrap::add32(word(e, COUNT_C), 1);
        if (word(e, COUNT_C) != WHITE_STEPS) return;
        t.ctx.sounds.push_back(t.k.sounds.vanish);
        flags |= FADING;
        e.flash_timer = 0;
        // Mapping 0 hides the boss, and the POSE word becomes the delay before the colour fade.
        e.mapping = 0;
        word(e, POSE) = t.k.death_fade_delay;
        return;
    }
    if (!second_tick(e)) return;
    if (word(e, POSE) >= 1) {
        --word(e, POSE);
        return;
    }
    palette::fade_lines(t.ctx, 2, std::span(&t.k.death_colours, 1));
    e.flash_timer = static_cast<std::uint16_t>(e.flash_timer + 1u);
    // After fade_steps colour steps the substage advances and the boss is left dying, unmapped and
    // still.
    if (e.flash_timer != t.k.fade_steps) return;
    t.ctx.next_substage();
    e.state = play::objects::DYING;
    e.lingering = 0;
    e.mapping = 0;
    stop(e);
}

}  // namespace

bool threatened(const Constants& k, std::uint16_t action) { return action >= REACTIONS || k.reaction[action] < 0; }

Box grown_box(const enemies::ctx::Ctx& ctx, std::uint16_t mapping, std::int32_t wider, std::int32_t taller) {
    const auto it = ctx.mappings.find(mapping);
    // A mapping the context lacks gives zero offsets and half sizes equal to the growth alone.
    if (it == ctx.mappings.end()) return Box{0, 0, wider, taller};
    const auto& m = it->second;
    return Box{m.box_x, m.box_y, wrap::add32(static_cast<std::int32_t>(m.box_half_width), wider),
               wrap::add32(static_cast<std::int32_t>(m.box_half_height), taller)};
}

Box placed_box(const enemies::ctx::Ctx& ctx, const Enemy& e) {
    const Box b = grown_box(ctx, e.mapping, 0, 0);
    const bool flipped = e.art_word && (*e.art_word & 0x1000) != 0;
    // For facing 1, x 200 and box_x 12 the box centre is 188; facing 0 gives 212.
    return Box{e.facing != 0 ? wrap::sub32(e.x, b.x) : wrap::add32(e.x, b.x),
               flipped ? wrap::sub32(e.y, b.y) : wrap::add32(e.y, b.y), b.half_width, b.half_height};
}

void run(Tick& t) {
    // Routine numbers are multiples of 4; any other value does nothing.
    switch (t.e.routine) {
    case START: start(t); break;
    case INTRO_1:
    case INTRO_2:
    case INTRO_3: intro(t); break;
    case WALK: walk(t); break;
    case DECIDE: decide(t); break;
    case ATTACK_A: attack_a(t); break;
    case ATTACK_B: attack_b(t); break;
    case REEL: reel(t); break;
    case GUARD: guard(t); break;
    case CHARGE: charge(t); break;
    case EXPLODE: explode(t); break;
    case FADE: fade(t); break;
    default: break;
    }
}

}  // namespace bosses::boss1::routines
