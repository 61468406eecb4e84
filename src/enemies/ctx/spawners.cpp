// The effects enemies share: explosions, blasts, bursts, puffs, leaves,
// casings, sparkles and hit sparks, pushed with the cartridge's start values.

#include "enemies/ctx.hpp"

#include "base/wrap.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/random.hpp"

namespace enemies::ctx {

namespace {

using play::objects::Effect;

// The kinds the per-kind effect update animates.
constexpr std::uint8_t EXPLOSION_PIECE = 1;
constexpr std::uint8_t BLAST = 2;
constexpr std::uint8_t FRAGMENT = 3;
constexpr std::uint8_t SPARK = 5;
constexpr std::uint8_t BIG_SPARK = 6;
constexpr std::uint8_t LEAF = 9;
constexpr std::uint8_t POOF = 10;
constexpr std::uint8_t SPARKLE = 11;
constexpr std::uint8_t PIECE = 12;

// The art word with only its top bit set, which explode gives to every piece when priority is
// asked for and 0 otherwise; Ctx::small_blast gets the same bit from 0x8000 times the priority.
constexpr std::int16_t FRONT = wrap::signed16(0x8000);

// The index is masked to 0..1023, so any angle, however large, reads inside the table; cosine is
// the entry 256 further on, a quarter of those 1024 indices, wrapping the same way.
std::int32_t sine(const shared::Shared& s, std::uint32_t k) { return s.sine.values[k & 1023]; }
std::int32_t cosine(const shared::Shared& s, std::uint32_t k) { return sine(s, k + 256); }

// A table value as a 16.16 speed: 8 v + 2 (v >> 2).
std::int32_t v8(std::int32_t v) { return 8 * v + 2 * wrap::asr(v, 2); }

// x * 2^n in 32 bits, as the 68000's LSL.L.
std::int32_t shifted(std::int32_t x, std::uint32_t n) {
    // The shift count is taken mod 32 and done on the unsigned value, so bits pushed past the top
    // are dropped rather than overflowing a signed int; shifted(3, 2) gives 12.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (n % 32));
}

// The first mapping of a frame list; a list the image leaves empty gives 0,
// which the effect update removes at its first step.
std::uint16_t first(const std::vector<std::uint16_t>& frames) { return frames.empty() ? 0 : frames.front(); }

// Three steps of the random state at once; the new value.
std::uint16_t step_three(std::uint16_t& state) { return state = random::after(state, 3); }

// Masks 31 and 63 give jitter of 0..31 or 0..63, which the callers then subtract from to centre or
// raise the point.
std::int32_t low_bits(std::uint32_t v, std::uint32_t mask) { return static_cast<std::int32_t>(v & mask); }

// Each spawner starts here: Effect::pushed(kind) with position and velocity set; acceleration,
// mapping and art stay as pushed leaves them unless the caller sets them.
Effect moving(std::uint8_t kind, std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy) {
    Effect e = Effect::pushed(kind);
    e.x = x;
    e.y = y;
    e.vx = vx;
    e.vy = vy;
    return e;
}

}  // namespace

// Pushes explosion_count pieces and then the spec's sound once, so a count of 0 still plays it.
// Each piece advances the random state three steps: the angle comes from the new state masked and
// offset by explosion_base, while the x and y jitter are recomputed from the saved state one and
// two steps on.
void explode(const shared::Shared& shared, std::uint16_t& random, std::vector<Effect>& effects,
             std::vector<std::uint8_t>& sounds, std::int32_t x, std::int32_t y, const shared::ExplosionSpec& spec,
             bool priority) {
    for (std::uint32_t i = 1; i <= shared.explosion_count; ++i) {
        // Saved before the triple step so the jitter below can reuse the states it passed through.
        const std::uint16_t r = random;
        const std::uint16_t h = step_three(random);
        const std::uint32_t k = (h & shared.explosion_mask) + std::uint32_t{shared.explosion_base};
        const std::int32_t s = sine(shared, k);
        const std::int32_t c = cosine(shared, k);
        // x spreads -16..15 about the point and y rises 0..63 above it; vx is about 4.25 cosine
        // and vy 4 sine, each shifted left by the spec's count for that axis.
        Effect e = moving(EXPLOSION_PIECE, wrap::add32(x, low_bits(random::after(r), 31) - 16),
                          wrap::add32(y, -low_bits(random::after(r, 2), 63)), shifted(4 * c + wrap::asr(c, 2), spec.shift_x),
                          shifted(4 * s, spec.shift_y));
        e.ay = static_cast<std::int32_t>(shared.explosion_gravity);
        // Top bit set only with priority, matching the priority field stored below.
        e.art_word = priority ? FRONT : std::int16_t{0};
        // The pieces start one tick apart.
        e.delay = static_cast<std::uint16_t>(i);
        e.priority = static_cast<std::uint8_t>(priority);
        effects.push_back(e);
    }
    sounds.push_back(spec.sound);
}

void small_blast(const shared::Shared& shared, std::uint16_t& random, std::vector<Effect>& effects,
                 std::vector<std::uint8_t>& sounds, std::int32_t camera_x, std::int32_t camera_y, std::int32_t x,
                 std::int32_t y) {
    const shared::SmallBlast& blast = shared.small_blast;
    // The bounds check means an index past sound_table plays nothing; an inaudible point plays
    // nothing either, yet the effects are still pushed.
    if (audible(x, y, camera_x, camera_y) && blast.sound < shared.sound_table.size())
        sounds.push_back(shared.sound_table[blast.sound]);
    // Each of the count pieces draws one random step for its angle; a count of 0 pushes nothing.
    for (std::uint32_t n = 0; n < blast.count; ++n) {
        const std::uint32_t k = random::next(random) & blast.mask;
        // v8 scales x by about 8.5 and y by 8, so with c = 100 and s = 0 the speed is 850 on x and
        // 0 on y.
        Effect e = moving(BLAST, x, y, v8(cosine(shared, k)), 8 * sine(shared, k));
        e.mapping = blast.mapping;
        effects.push_back(e);
    }
}

void Ctx::explode(std::int32_t x, std::int32_t y, const shared::ExplosionSpec& spec) {
    ctx::explode(shared, random, effects, sounds, x, y, spec, current_priority() != 0);
}

void Ctx::small_blast(std::int32_t x, std::int32_t y) {
    // from marks where the new effects begin, so the loop stamps only those: a priority of 1 gives
    // the art word 0x8000, 0 gives 0.
    const std::size_t from = effects.size();
    ctx::small_blast(shared, random, effects, sounds, camera_x, camera_y, x, y);
    const std::uint8_t priority = current_priority();
    for (std::size_t i = from; i < effects.size(); ++i) {
        effects[i].art_word = wrap::signed16(static_cast<std::uint16_t>(0x8000u * priority));
        effects[i].priority = priority;
    }
}

// Two fixed fans with no random draws: burst_angles_a gives BLAST pieces whose vy is 16 sine,
// twice that of the FRAGMENT fan from burst_angles_b; each fan has its own gravity and first
// frame. The sound is pushed once even when both lists are empty.
void Ctx::burst(std::int32_t x, std::int32_t y) {
    for (const std::uint16_t k : shared.burst_angles_a) {
        Effect e = moving(BLAST, x, y, v8(cosine(shared, k)), 16 * sine(shared, k));
        e.ay = static_cast<std::int32_t>(shared.burst_gravity_a);
        e.mapping = first(shared.blast_frames);
        effects.push_back(e);
    }
    for (const std::uint16_t k : shared.burst_angles_b) {
        Effect e = moving(FRAGMENT, x, y, v8(cosine(shared, k)), 8 * sine(shared, k));
        e.ay = static_cast<std::int32_t>(shared.burst_gravity_b);
        e.mapping = first(shared.fragment_frames);
        effects.push_back(e);
    }
    sounds.push_back(shared.burst_sound);
}

void Ctx::poof(std::int32_t x, std::int32_t y) {
    for (const std::uint16_t k : shared.poof_angles) {
        const std::int32_t c = cosine(shared, k);
        const std::int32_t d = 4 * c + wrap::asr(c, 2);
        // d is about 4.25 c and vx takes d/2 + d/4, about 3.19 c, against 3 sine on y, so the puff
        // spreads slightly wider than it rises; no sound and no random draw.
        Effect e = moving(POOF, x, y, wrap::asr(d, 1) + wrap::asr(d, 2), 3 * sine(shared, k));
        e.mapping = first(shared.poof_frames);
        effects.push_back(e);
    }
}

void Ctx::fire_puffs(std::int32_t x, std::int32_t y) {
    for (int n = 0; n < 4; ++n) {
        const std::uint16_t r = random;
        // Three random steps per puff as in explode; mask 0x3F0 keeps angles that are multiples of
        // 16 from 0 to 1008. The x jitter uses the second saved step and y the first, the reverse
        // of explode, giving x -32..31 and y 0..63 upward.
        const std::uint32_t k = step_three(random) & 0x3F0u;
        // The piece takes its frames from its own list.
        effects.push_back(moving(EXPLOSION_PIECE, wrap::add32(x, low_bits(random::after(r, 2), 63) - 32),
                                 wrap::add32(y, -low_bits(random::after(r), 63)), v8(cosine(shared, k)),
                                 8 * sine(shared, k)));
    }
}

void Ctx::leaf(std::int32_t x, std::int32_t y) {
    const std::uint16_t r = random;
    // Two steps of 5 r + 1.
    random = random::after(r, 2);
    // The first of the two steps places x and the second y, each -31..32 about the point; the leaf
    // is pushed standing still.
    Effect e = moving(LEAF, wrap::add32(x, low_bits(random::after(r), 63) - 31), wrap::add32(y, low_bits(random::after(r, 2), 63) - 31),
                      0, 0);
    e.mapping = shared.leaf_mapping;
    e.art_word = wrap::signed16(shared.leaf_art);
    effects.push_back(e);
}

void Ctx::casing(std::int32_t x, std::int32_t y, bool facing, std::size_t record) {
    // An out-of-range record pushes nothing. Facing keeps the record's vx, otherwise it is
    // negated; count holds the record's life.
    if (record >= shared.casings.size()) return;
    const shared::Casing& c = shared.casings[record];
    // Its effect stage stays 0: a casing never bounces.
    Effect e = moving(PIECE, x, y, facing ? c.vx : -c.vx, c.vy);
    e.ay = c.ay;
    e.count = static_cast<std::int32_t>(c.life);
    e.mapping = c.mapping;
    effects.push_back(e);
}

void Ctx::charge_sparkle(std::int32_t x, std::int32_t y, std::size_t pair) {
    if (pair >= shared.charge_pairs.size()) return;
    const shared::ChargePair& p = shared.charge_pairs[pair];
    // The random step happens before the frame check, so the state advances even when no sparkle
    // is pushed.
    const std::uint32_t k = (random::next(random) & p.mask) + std::uint32_t{p.base};
    if (shared.sparkle_frames.empty()) return;
    // It starts (16 o, 64 s) away in 16.16 and reaches (x, y) in 16 ticks.
    const std::int32_t c = cosine(shared, k);
    const std::int32_t s = sine(shared, k);
    const std::int32_t o = 4 * c + wrap::asr(c, 2);
    // Integer offsets o >> 12 and s >> 10 go to the position and the bits shifted out become the
    // fractions, so the start is exactly 16 o and 64 s in 16.16; velocity -o and -4 s covers that
    // in 16 ticks.
    Effect e = moving(SPARKLE, wrap::add32(x, wrap::asr(o, 12)), wrap::add32(y, wrap::asr(s, 10)), -o, -4 * s);
    e.x_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(o) << 4);
    e.y_fraction = static_cast<std::uint16_t>(static_cast<std::uint32_t>(s) << 6);
    e.mapping = shared.sparkle_frames.front().mapping;
    e.art_word = wrap::signed16(shared.sparkle_art);
    // The priority is the top bit of sparkle_art, the same bit the art word carries.
    e.priority = static_cast<std::uint8_t>(shared.sparkle_art >> 15);
    effects.push_back(e);
}

void Ctx::spark(const play::objects::Enemy& object, bool large) {
    // A hidden-spark object gets nothing; otherwise the spark defaults to 16 above the origin and
    // moves to the hitbox's point when the object has a stored box or a known mapping.
    if (object.spark_hidden != 0) return;
    std::int32_t x = object.x;
    std::int32_t y = wrap::add32(object.y, -16);
    if (object.stored_box || mappings.contains(object.mapping)) {
        const combat::mapping::Box box = combat::mapping::enemy_hitbox(mappings, object);
        x = box.x;
        y = box.y;
    }
    Effect e = moving(large ? BIG_SPARK : SPARK, x, y, 0, 0);
    e.mapping = first(large ? shared.big_spark_frames : shared.spark_frames);
    effects.push_back(e);
}

}  // namespace enemies::ctx
namespace enemies::shared {

// One PIECE effect per wreckage piece at the object plus the piece's offset, with the Wreckage's
// own vy and ay, 600 ticks of life and the tile base for graphics_id.
void Wreckage::throw_pieces(ctx::Ctx& ctx, const play::objects::Enemy& object, std::uint16_t graphics_id) const {
    const std::uint16_t tile = ctx.base(graphics_id);
    for (const WreckagePiece& piece : pieces) {
        // Mirrored for an object moving left.
        play::objects::Effect e = play::objects::Effect::pushed(12);
        e.x = wrap::add32(object.x, piece.dx);
        e.y = wrap::add32(object.y, piece.dy);
        e.vx = object.vx < 0 ? wrap::neg32(piece.vx) : piece.vx;
        e.vy = vy;
        e.ay = static_cast<std::int32_t>(ay);
        e.count = 600;
        e.mapping = piece.mapping;
        e.art_word = wrap::signed16(tile);
        // bounces + 1 keeps the stage nonzero even for 0 bounces, where a casing's stays 0.
        e.stage = static_cast<std::uint8_t>(bounces + 1);
        e.facing = object.facing;
        ctx.effects.push_back(e);
    }
}

}  // namespace enemies::shared
