/*
 * Stages a scripted floor collapse from one invisible object. After a start delay it drops
 * capsules into random columns until the required-kills counter in ctx goes negative, then waits
 * for the live mutant count to reach 0. Next it shakes the view and rains debris while a base
 * value in work[3] sinks. When the base passes sink_limit, a block of floor cells is cleared. Two
 * player height lines then end the substage, and each shaking tick the wobble history in
 * work[5..8] feeds the StageEvent signal.
 */
#include "enemies/round3/collapse.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round3::collapse {

namespace {

using play::objects::Enemy;
namespace signals = play::hits::signals;

constexpr std::uint8_t BOUNCING = 12;
// Of the StageEvent's 20 values, the four wobble values sit at 13 to 16.
constexpr std::size_t WOBBLE_AT = 13;
constexpr std::size_t BROKEN_COLUMNS = 4;
// The debris falls through the impact frames.
constexpr std::uint32_t IMPACT_FRAMES = rom::address::IMPACT_FRAMES;

signals::StageEvent level(std::int32_t y) {
    signals::StageEvent e;
    // Every value starts at y, so an event built only from this carries no wobble.
    e.values.fill(y);
    return e;
}

}  // namespace

Result<Debris> Debris::load(rom::Image image) {
    Debris d;
    const std::vector<std::uint16_t> frames = TRY(rom::sequence(image, IMPACT_FRAMES));
    // An empty sequence fails the load, because both mapping and timer come from it.
    if (frames.empty()) return std::unexpected(std::string("empty Data_036878"));
    d.mapping = frames.front();
    d.timer = static_cast<std::int32_t>(frames.size());
    d.x_mask = TRY(rom::word(image, 0x18FA2));
    d.x_offset = TRY(rom::word(image, 0x18FA6));
    d.vy = TRY(read::long_value(image, 0x18FC0));
    d.gravity_mask = TRY(rom::word(image, 0x18FD4));
    d.gravity_base = TRY(rom::word(image, 0x18FD8));
    d.tile_word = TRY(rom::word(image, 0x18FE6));
    return d;
}

void Debris::drop(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    const std::uint16_t s = ctx.random;
    const auto r1 = random::after(s);
    // Two random values are drawn and ctx.random is left at the second, so each piece advances the
    // shared generator two steps.
    const auto r2 = random::after(s, 2);
    ctx.random = r2;
    play::objects::Effect e = play::objects::Effect::pushed(BOUNCING);
    // The spread is (x_mask & r1) - x_offset; with x_mask 0x7F and x_offset 0x40 a piece lands
    // from 64 left to 63 right of x.
    e.x = add(x, (x_mask & r1) - x_offset);
    e.y = y;
    e.vy = vy;
    // Gravity varies the same way, from gravity_base up to gravity_base + gravity_mask.
    e.ay = gravity_base + (gravity_mask & r2);
    e.count = timer;
    e.mapping = mapping;
    e.art_word = wrap::signed16(tile_word);
    ctx.effects.push_back(e);
}

Result<Collapse> Collapse::load(rom::Image image) {
    Collapse c;
    for (std::size_t k = 0; k < c.drop_columns.size(); ++k)
        c.drop_columns[k] = TRY(read::signed_word(image, 0x19626 + 2 * k));
    c.sink_step = TRY(read::quick(image, 0x19788));
    c.kills_required = TRY(rom::signed_byte(image, 0x19673));
    c.start_delay = TRY(read::word(image, 0x19682));
    c.drop_interval = TRY(read::word(image, 0x196B0));
    c.column_mask = TRY(rom::word(image, 0x196BC));
    c.drop_height = TRY(read::signed_word(image, 0x196D6));
    c.shake_delay = TRY(read::word(image, 0x1971A));
    c.shake_x = TRY(read::word(image, 0x19738));
    c.shake_y = TRY(read::word(image, 0x1973E));
    c.shake_mask = TRY(rom::word(image, 0x19784));
    c.sink_limit = TRY(read::word(image, 0x19792));
    c.fall_line_1 = TRY(read::word(image, 0x197CA));
    c.fall_line_2 = TRY(read::word(image, 0x197DE));
    c.break_x = TRY(read::word(image, 0x19800));
    c.break_y = TRY(read::word(image, 0x19804));
    c.mark_word = TRY(rom::word(image, 0x1979E));
    c.mark_second = TRY(rom::word(image, 0x197A2));
    c.shake_sound = TRY(read::music(image, 0x19761));
    c.break_sound = TRY(read::music(image, 0x197AF));
    c.debris = TRY(Debris::load(image));
    c.capsule = TRY(tank::Tank::load(image));
    return c;
}

void Collapse::drop_capsule(ctx::Ctx& ctx, Enemy& o) const {
    // The interval is reset before the check below, so the countdown restarts even when no capsule
    // drops.
    o.work[0] = drop_interval;
    const std::uint16_t r = random::next(ctx.random);
    if (ctx.mutant_counts.required < 0) return;
    // The masked value, halved, picks the column modulo 16. With column_mask 0x1E and r 0x16, 0x16
    // >> 1 gives column 11.
    const std::size_t column = ((column_mask & r) >> 1) % drop_columns.size();
    Child* child = ctx.spawn(tank::Tank::CODE, add(ctx.camera_x, drop_columns[column]), add(ctx.camera_y, drop_height));
    // A failed spawn skips this drop, and the next try waits a full interval.
    if (child == nullptr) return;
    Enemy& c = child->enemy;
    c.work[0] = tank::Tank::CAPSULE;
    c.work[4] = 0;
    c.mapping = capsule.capsule_mapping_base;
    c.art_word = capsule.capsule_tile_word;
    c.ay = capsule.capsule_gravity;
    c.hit_routine = tank::Tank::FALLING;
    c.kill_routine = tank::Tank::CAPSULE_DEATH;
    c.routine = tank::Tank::FALLING;
}

void Collapse::shake(ctx::Ctx& ctx, Enemy& o, std::uint16_t old_ticks) const {
    ctx.marker = MARKER;
    // Debris falls on every other tick, judged by the tick count from before this tick's
    // increment.
    if ((old_ticks & 1) != 0) debris.drop(ctx, o.x, o.y);
    const std::int32_t angle = o.work[4];
    o.work[4] = (angle + 16) & 0xFFFF;
    const std::int32_t c = sine(ctx, static_cast<std::uint32_t>(angle + 272));
    // The wobble history shifts one place: the oldest value in work[8] is dropped and work[5] is
    // freed for the newest.
    std::copy_backward(o.work.begin() + 5, o.work.begin() + 8, o.work.begin() + 9);
    // The new wobble is the base plus ((c & ~3) + 16c) shifted right 16 bits arithmetically, about
    // 17/65536 of the sine value.
    o.work[5] = add(o.work[3], wrap::asr((c & ~3) + 16 * c, 16));
    signals::StageEvent wobble = level(ctx.camera_y);
    std::copy(o.work.begin() + 5, o.work.begin() + 9, wobble.values.begin() + WOBBLE_AT);
    ctx.signals.push_back(play::hits::build(wobble));
    // The base moves only on ticks where the already incremented flash_timer has no shake_mask bit
    // set; a mask of 7 moves it every 8th tick.
    if ((o.flash_timer & shake_mask) != 0) return;
    o.work[3] = add(o.work[3], wrap::neg32(sink_step));
    // work[3] drops by sink_step each time, and the floor breaks on the first step that takes it
    // below sink_limit.
    if (o.work[3] >= sink_limit) return;
    // Clears a 4 by 2 block of cells spaced 16 apart, starting at (break_x, break_y).
    for (std::size_t i = 0; i < BROKEN_COLUMNS; ++i)
        for (const std::int32_t row : {0, 16})
            ctx.signals.push_back(play::hits::build(
                signals::CellChange{add(break_x, static_cast<std::int32_t>(16 * i)), add(break_y, row), 0}));
    ctx.signals.push_back(play::hits::build(signals::Mark{mark_word, mark_second}));
    ctx.sounds.push_back(break_sound);
    o.routine = FALL_1;
}

void Collapse::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // shake tests the tick count from before the increment when it decides on debris.
    const std::uint16_t old_ticks = o.flash_timer;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        o.mapping = 0;
        stop(o);
        ctx.mutant_counts.required = static_cast<std::int8_t>(kills_required);
        o.work[0] = count_down(start_delay);
        o.routine = DELAY;
        // A start delay that counts straight below 0 skips DELAY and goes directly to DROPPING.
        if (o.work[0] < 0) {
            o.work[0] = 0;
            o.routine = DROPPING;
        }
        break;
    case DELAY:
        o.work[0] = count_down(o.work[0]);
        if (o.work[0] < 0) {
            o.work[0] = 0;
            o.routine = DROPPING;
        }
        break;
    case DROPPING:
        o.work[0] = count_down(o.work[0]);
        // drop_capsule reloads work[0], so drops repeat once every interval.
        if (o.work[0] < 0) drop_capsule(ctx, o);
        // Drops stop once ctx.mutant_counts.required is negative.
        if (ctx.mutant_counts.required < 0) o.routine = WAIT_MUTANTS;
        break;
    case WAIT_MUTANTS:
    case SHAKE_DELAY:
        if (o.routine == WAIT_MUTANTS) {
            // The live count is read as a signed byte, so only a positive value keeps the
            // controller waiting.
            if (static_cast<std::int8_t>(ctx.mutant_counts.live) > 0) break;
            // On this tick work[0] is still tested below, so a delay that counts below 0 at once
            // starts the shake on the same tick.
            o.work[0] = count_down(shake_delay);
            o.routine = SHAKE_DELAY;
        } else {
            o.work[0] = count_down(o.work[0]);
        }
        ctx.marker = MARKER;
        if (o.work[0] < 0) {
            o.flash_timer = 0;
            o.x = shake_x;
            o.y = shake_y;
            o.work[3] = ctx.camera_y;
            o.work[4] = 0;
            // The wobble history starts flat at the current camera height, matching the level
            // event sent next.
            std::fill(o.work.begin() + 5, o.work.begin() + 9, ctx.camera_y);
            ctx.signals.push_back(play::hits::build(level(ctx.camera_y)));
            ctx.sounds.push_back(shake_sound);
            o.routine = SHAKING;
        }
        break;
    case SHAKING: shake(ctx, o, old_ticks); break;
    case FALL_1:
        ctx.marker = MARKER;
        // The controller waits for the player to pass the first line, then falls through to test
        // the second line in the same tick.
        if (ctx.player_y < fall_line_1) break;
        o.routine = FALL_2;
        [[fallthrough]];
    default:
        ctx.marker = MARKER;
        if (ctx.player_y < fall_line_2) break;
        ctx.next_substage();
        o.state = play::objects::DYING;
        o.lingering = 0;
        stop(o);
        break;
    }
    // The counts are copied into work[1] and work[2] on every tick, whatever the routine.
    o.work[1] = ctx.mutant_counts.required;
    o.work[2] = static_cast<std::int8_t>(ctx.mutant_counts.live);
}

}  // namespace enemies::round3::collapse
