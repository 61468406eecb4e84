/*
 * Runs a thrown spear as a small state machine. A zero routine arms it as FALLING, with the break
 * routine as its kill routine. FALLING drops it until it reaches the floor line, and BOUNCING
 * sends it back at the loaded bounce speed until it leaves the screen. Any other routine shatters
 * it into two pieces and a spark. The parent guard's snapshot can force the break routine on any
 * tick, and load fills every tuning value from fixed image offsets before update runs.
 */
#include <tuple>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/round2/guard.hpp"

namespace enemies::round2::guard {

namespace {

using play::objects::Effect;
using play::objects::Enemy;

constexpr std::uint8_t PIECE = 12;
constexpr std::uint8_t SPARK = 5;

}  // namespace

Result<Spear> Spear::load(rom::Image image) {
    Spear s;
    s.bounce_speed = TRY(read::word(image, rom::address::THROWN_BACK_SPEED));
    s.floor_offset = TRY(read::word(image, 0x15BA0));
    s.floor = TRY(read::word(image, 0x15BA4));
    s.break_routine = TRY(rom::word(image, 0x15B88));
    s.piece_b_mapping = TRY(rom::word(image, 0x15B4C));
    s.piece_a_mapping = TRY(rom::word(image, 0x15B4E));
    // Speeds stored as 16ths.
    s.piece_b_vx = 16 * TRY(rom::signed_word(image, 0x15C2E));
    s.piece_b_vy = 16 * TRY(rom::signed_word(image, 0x15C30));
    s.piece_a_vx = 16 * TRY(rom::signed_word(image, 0x15C32));
    s.piece_a_vy = 16 * TRY(rom::signed_word(image, 0x15C34));
    s.piece_gravity = TRY(read::signed_word(image, 0x15C72));
    s.piece_life = TRY(read::word(image, 0x15C78));
    s.smoke_dy = TRY(read::word(image, 0x15C26));
    return s;
}

std::uint8_t Spear::reaction(const Enemy& o) const {
    // Only a falling or bouncing spear reports HURT_QUIETLY; in any other routine hits pass
    // through it.
    return o.routine == FALLING || o.routine == BOUNCING ? HURT_QUIETLY : PASSES;
}

void Spear::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // The guard is dying: every spear breaks.
    if (o.parent && *o.parent < ctx.snapshot.size() && ctx.snapshot[*o.parent].work[3] != 0)
        o.routine = break_routine;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    if (o.routine == 0) {
        o.kill_routine = break_routine;
        o.routine = FALLING;
    }
    if (o.routine == FALLING) {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        // The spear keeps falling while y + floor_offset is still below floor; with floor_offset
        // 16 and floor 200 it lands on the tick y reaches 184 (184 + 16 = 200).
        if (wrap::add32(o.y, floor_offset) < floor) return;
        o.flash_timer = 0;
        o.vy = o.ay = 0;
        // vx takes the negated bounce speed, and control runs straight on into the BOUNCING block
        // in the same tick.
        o.vx = px(wrap::neg32(bounce_speed));
        o.routine = BOUNCING;
    }
    if (o.routine == BOUNCING) {
        const std::uint8_t hit = ctx.process_hit(o);
        // A hurt or killed bouncing spear is kept; otherwise it is removed only once off_screen is
        // set.
        if ((hit == play::objects::HIT_DEFLECTED || hit == play::objects::HIT_NONE) && o.off_screen != 0) finish(o);
        return;
    }
    shatter(ctx, o);
}

void Spear::shatter(ctx::Ctx& ctx, Enemy& o) const {
    // The pieces fly away from the player.
    const bool left = ctx.player_x < o.x;
    // Both pieces share the spear's art word, or 0 when it has none.
    const std::int16_t art = wrap::signed16(o.art_word.value_or(0));
    for (const auto& [vx, vy, mapping] :
         {std::tuple{piece_a_vx, piece_a_vy, piece_a_mapping}, std::tuple{piece_b_vx, piece_b_vy, piece_b_mapping}}) {
        Effect e = Effect::pushed(PIECE);
        e.x = o.x;
        e.y = o.y;
        e.vx = left ? wrap::neg32(vx) : vx;
        e.vy = vy;
        e.ay = piece_gravity;
        e.count = piece_life;
        e.mapping = mapping;
        e.art_word = art;
        e.blinks = 1;
        ctx.effects.push_back(e);
    }
    Effect smoke = Effect::pushed(SPARK);
    smoke.x = o.x;
    smoke.y = wrap::add32(o.y, smoke_dy);
    // The spark shows the first shared spark frame, or mapping 0 when that list is empty.
    smoke.mapping = ctx.shared.spark_frames.empty() ? std::uint16_t{0} : ctx.shared.spark_frames.front();
    ctx.effects.push_back(smoke);
    finish(o);
}

}  // namespace enemies::round2::guard
