/*
 * Creates and steps the guard boat's escort effects. `enter` pushes the two skiers and `glide`
 * pushes the rider; each tick `drive` moves every live effect of this kind through its stage and
 * then erases the dead ones. All changing state lives in the Effect itself: stage, count, param,
 * frame_divisor, velocity and acceleration. The Escort record only holds values read at load time,
 * so its methods are const. The rider is placed from the boat passed to `drive`, so it follows the
 * boat wherever the caller has left it that tick.
 */
#include "enemies/round4/escort.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/mines.hpp"

namespace enemies::round4::escort {

namespace {

using play::objects::Effect;
using play::objects::Enemy;

// A skier farther than this from the middle of the view on either axis is
// gone.
constexpr std::int64_t REACH = 256;

// Every escort effect is pushed with aside set to 1 and the given position, mapping and stage; any
// other field keeps what Effect::pushed gives it.
Effect escort_effect(std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint8_t stage) {
    Effect e = Effect::pushed(Escort::KIND);
    e.x = x;
    e.y = y;
    e.mapping = mapping;
    e.stage = stage;
    e.aside = 1;
    return e;
}

// Velocity takes the acceleration first and then moves the position, so a change to ax shows in x
// on the same tick; the fraction fields carry the sub-pixel remainder between ticks.
void move(Effect& e) {
    e.vx = play::objects::accelerate(e.vx, e.ax);
    e.vy = play::objects::accelerate(e.vy, e.ay);
    play::objects::advance(e.x, e.x_fraction, e.vx);
    play::objects::advance(e.y, e.y_fraction, e.vy);
}

}  // namespace

// A ski record is twelve bytes: two mapping words, then start timer, turn timer, spray offset and
// start offset. Escort::load reads the two records exactly 12 bytes apart.
Result<Ski> Ski::load(rom::Image image, std::size_t at) {
    Ski s;
    s.mappings = {TRY(rom::word(image, at)), TRY(rom::word(image, at + 2))};
    s.start_timer = TRY(rom::word_i(image, at + 4));
    s.turn_timer = TRY(rom::word_i(image, at + 6));
    s.spray_dy = TRY(rom::signed_word(image, at + 8));
    s.start_dy = TRY(rom::signed_word(image, at + 10));
    return s;
}

// The first read that fails returns its error through TRY, so no partly filled Escort is ever
// returned.
Result<Escort> Escort::load(rom::Image image) {
    Escort e;
    e.skis = {TRY(Ski::load(image, 0x144D0)), TRY(Ski::load(image, 0x144DC))};
    e.mapping_base = TRY(rom::word(image, 0x1451E));
    e.start_ax = TRY(rom::word_i(image, 0x145AA));
    e.start_vx = TRY(read::long_value(image, 0x145B0));
    e.turn_ax = TRY(rom::signed_word(image, 0x14602));
    e.sound = TRY(rom::byte(image, 0x145BB));
    e.spray_mask = TRY(rom::word(image, 0x14636));
    e.spray_life = TRY(rom::byte(image, 0x1463B));
    e.rider_mapping = TRY(rom::word(image, 0x14568));
    e.rider_dx = TRY(rom::signed_word(image, 0x13ECE));
    e.rider_dy = TRY(rom::signed_word(image, 0x13ED0));
    e.rider_jitter = TRY(rom::signed_word(image, 0x14692));
    return e;
}

void Escort::enter(ctx::Ctx& ctx, const Enemy& boat) const {
    for (std::size_t k = 0; k < skis.size(); ++k) {
        const Ski& ski = skis[k];
        // Both skiers start at the boat's x, each offset vertically by its own start_dy, in
        // WAITING with the first mapping of its ski.
        Effect e = escort_effect(boat.x, wrap::add32(boat.y, ski.start_dy),
                                 static_cast<std::uint16_t>(mapping_base + ski.mappings[0]), WAITING);
        e.count = ski.start_timer;
        // The second skier alternates out of step with the first.
        if (k == 1) {
            // Bit 0 of frame_divisor makes drive use skis[1] for this skier. param 0xFFFF wraps to
            // 0 on its first tick.
            e.frame_divisor = 1;
            e.param = 0xFFFF;
        }
        ctx.effects.push_back(e);
    }
}

void Escort::glide(ctx::Ctx& ctx, const Enemy& boat) const {
    // param 0xFFFF makes the rider's first `before` odd, so the very first drive tick already adds
    // rider_jitter; after that the jitter comes and goes on alternate ticks.
    Effect e = escort_effect(wrap::add32(boat.x, rider_dx), wrap::add32(boat.y, rider_dy), rider_mapping, RIDER);
    e.param = 0xFFFF;
    ctx.effects.push_back(e);
    ctx.effect_sound(sound);
}

// This is the common exit from BRAKING and TURNING. Velocity is kept and only the acceleration
// changes to turn_ax.
void Escort::leave_turn(ctx::Ctx& ctx, Effect& e) const {
    e.ax = turn_ax;
    ctx.effect_sound(sound);
    e.stage = LEAVING;
}

void Escort::spray(ctx::Ctx& ctx, const Effect& e, const Ski& ski) const {
    // A spray appears only on ticks where param shares no bit with spray_mask; for example, mask 3
    // gives param 0, 4, 8 and so on, one spray every fourth tick.
    if ((e.param & spray_mask) != 0) return;
    ctx.effects.push_back(round4::spray(ctx, e.x, wrap::add32(e.y, ski.spray_dy), spray_life, true));
}

void Escort::drive(ctx::Ctx& ctx, const Enemy& boat) const {
    // Sprays join the list while it is walked: escorts are taken by index
    // and copied back.
    const std::size_t count = ctx.effects.size();
    // The size is taken before the loop, so sprays appended during this walk are not stepped until
    // the next tick.
    for (std::size_t i = 0; i < count; ++i) {
        if (ctx.effects[i].kind != KIND || ctx.effects[i].alive == 0) continue;
        // A reference would dangle once spray's push_back reallocates. Index i stays valid because
        // pushes only append, so the copy can be written back there.
        Effect e = ctx.effects[i];
        // `before` is the tick count before the increment; only the rider's jitter reads it.
        const std::uint16_t before = e.param;
        e.param = static_cast<std::uint16_t>(e.param + 1u);
        const Ski& ski = skis[e.frame_divisor & 1u];
        // The new param's parity picks between the ski's two mappings, so `alternate` changes
        // every tick.
        const auto alternate = static_cast<std::uint16_t>(mapping_base + ski.mappings[e.param & 1u]);
        switch (e.stage) {
        case WAITING:
            // The skier leaves only when the count goes negative. With start_timer 3 the count
            // runs 2, 1, 0, -1, so it launches on the fourth tick.
            e.count = wrap::add32(e.count, -1);
            if (e.count < 0) {
                e.vx = start_vx;
                e.ax = start_ax;
                ctx.effect_sound(sound);
                e.stage = BRAKING;
            }
            move(e);
            break;
        case BRAKING:
            spray(ctx, e, ski);
            // Braking continues, with the alternating mapping, until same_sign holds for vx and
            // ax's low 16 bits read as signed.
            if (same_sign(wrap::signed16(static_cast<std::uint16_t>(e.ax)), e.vx)) {
                e.mapping = static_cast<std::uint16_t>(mapping_base + ski.mappings[0]);
                // turn_timer 0 gives -1 and skips TURNING entirely. Otherwise the acceleration is
                // halved by an arithmetic shift, so -6 becomes -3 and -5 becomes -3.
                e.count = wrap::add32(ski.turn_timer, -1);
                if (e.count < 0) {
                    leave_turn(ctx, e);
                } else {
                    e.ax = wrap::asr(wrap::signed16(static_cast<std::uint16_t>(e.ax)), 1);
                    e.stage = TURNING;
                }
            } else {
                e.mapping = alternate;
            }
            move(e);
            break;
        case TURNING:
            // The count already holds turn_timer - 1, so TURNING lasts turn_timer ticks before
            // leave_turn.
            e.count = wrap::add32(e.count, -1);
            if (e.count < 0) leave_turn(ctx, e);
            move(e);
            break;
        case LEAVING:
            spray(ctx, e, ski);
            e.mapping = alternate;
            // The 64-bit differences cannot overflow for any int32 positions. A skier out of reach
            // stops moving and is removed by the erase_if below.
            if (std::llabs(std::int64_t{ctx.camera_x} + 160 - e.x) < REACH &&
                std::llabs(std::int64_t{ctx.camera_y} + 112 - e.y) < REACH)
                move(e);
            else
                e.alive = 0;
            break;
        default:
            // Any stage not listed is the rider. It copies the boat's position every tick and dies
            // on the first tick its count is nonzero.
            e.x = wrap::add32(wrap::add32(rider_dx, boat.x), (before & 1u) != 0 ? rider_jitter : 0);
            e.y = wrap::add32(rider_dy, boat.y);
            if (e.count != 0) e.alive = 0;
            break;
        }
        // Writing the copy back makes this tick's changes visible to the erase below and to later
        // ticks.
        ctx.effects[i] = e;
    }
    // Removal waits until after the walk so that indexes stay valid. Effects of other kinds stay,
    // whatever their alive flag.
    std::erase_if(ctx.effects, [](const Effect& e) { return e.kind == KIND && e.alive == 0; });
}

}  // namespace enemies::round4::escort
