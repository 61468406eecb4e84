/*
 * Produces the burst of eight bouncing shard effects and the breaking sound for a glass object.
 * load reads eight 8-byte shard records and the shared mappings, gravity parameters and tile word.
 * burst turns each record into an effect pushed onto ctx.effects. The shared random state is
 * advanced once per pair, so both shards of a pair get the same gravity.
 */
#include "enemies/round3/glass.hpp"

#include "base/try.hpp"
#include "enemies/kind.hpp"
#include "play/random.hpp"

namespace enemies::round3 {

namespace {

// Each record is 8 bytes: signed dx and dy, then an angle and a speed shift.
constexpr std::uint32_t SHARDS = 0x14E18;
constexpr std::uint8_t BOUNCING = 12;
constexpr std::int32_t SHARD_LIFE = 255;

// v << shift as the 68000 shifts a long: bits leave at the top.
std::int32_t shifted(std::int32_t v, unsigned shift) {
    // The shift is done on the unsigned value, so bits pushed past the top are dropped without
    // signed overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << shift);
}

}  // namespace

Result<Glass> Glass::load(rom::Image image) {
    Glass g;
    for (std::size_t k = 0; k < g.shards.size(); ++k) {
        const std::size_t at = SHARDS + 8 * k;
        g.shards[k] = Shard{TRY(read::signed_word(image, at)), TRY(read::signed_word(image, at + 2)),
                            TRY(rom::word(image, at + 4)), TRY(rom::word(image, at + 6))};
    }
    // Read as a word, and only its low byte is kept.
    g.sound = static_cast<std::uint8_t>(TRY(rom::word(image, 0x18CFC)));
    g.mapping_a = TRY(rom::word(image, 0x14E14));
    g.mapping_b = TRY(rom::word(image, 0x14E16));
    g.gravity_mask = TRY(rom::word(image, 0x14F50));
    g.gravity_base = TRY(rom::word(image, 0x14F54));
    g.tile_word = TRY(rom::word(image, 0x14EC6));
    return g;
}

void Glass::burst(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    for (std::size_t k = 0; k < shards.size(); ++k) {
        // The random state advances only for even k, so shards 0 and 1, 2 and 3, and so on share
        // one gravity.
        if (k % 2 == 0) random::next(ctx.random);
        // For example, a base of 0x1000, a mask of 0xFF and a random value of 0x1234 give 0x1034.
        const std::int32_t gravity = gravity_base + (gravity_mask & ctx.random);
        const Shard& s = shards[k];
        const std::int32_t sn = sine(ctx, s.angle);
        const std::int32_t cs = cosine(ctx, s.angle);
        // The shift wraps into 0..31: a speed_shift of 2 shifts by 3, and 31 shifts by 0.
        const unsigned shift = (s.speed_shift + 1u) & 31u;
        play::objects::Effect e = play::objects::Effect::pushed(BOUNCING);
        e.x = add(x, s.dx);
        e.y = add(y, s.dy);
        // Horizontal speed is 4.25 times the cosine against 4 times the sine: a cs of 64 gives 256
        // + 16 = 272, which a shift of 3 makes 2176.
        e.vx = shifted(4 * cs + wrap::asr(cs, 2), shift);
        // Mirrored when the burst point is left of the player, so a shard with a positive cosine
        // moves away from the player on either side.
        if (x < ctx.player_x) e.vx = wrap::neg32(e.vx);
        e.vy = shifted(4 * sn, shift);
        e.ay = gravity;
        e.count = SHARD_LIFE;
        e.mapping = k % 2 == 0 ? mapping_a : mapping_b;
        e.art_word = wrap::signed16(tile_word);
        e.blinks = 1;
        ctx.effects.push_back(e);
    }
}

}  // namespace enemies::round3
