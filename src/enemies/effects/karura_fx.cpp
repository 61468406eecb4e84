/*
 * Reads the bird particles' tables from fixed cartridge offsets and runs one tick of each particle
 * kind. update switches on the effect kind: kind 14 reads its mapping from a per-tick table, kind
 * 16 picks from two rows of feather mappings, and kind 15 falls, catches the air, swings side to
 * side and blinks out after landing, its frame chosen from its velocity's heading. Other kinds
 * keep their mapping. The random state advances only when a kind-15 feather catches the air.
 */
#include "enemies/effects/karura_fx.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/random.hpp"

namespace enemies::karura_fx {

Result<Rules> Rules::load(rom::Image image) {
    Rules r;
    r.spray_angles = TRY(rom::bytes<7>(image, 0x379F4));
    r.shed_angles = TRY(rom::bytes<16>(image, 0x3881C));
    r.spray_frames = TRY(rom::bytes<64>(image, 0x379FC));
    r.heading_frames = TRY(rom::bytes<32>(image, 0x3882C));
    r.heading_tiles = TRY(rom::bytes<4>(image, 0x3884C));
    r.slopes = TRY(rom::bytes<64>(image, 0x38BA0));
    r.feather_frames = TRY(rom::words<24>(image, 0x37E18));
    r.spray_gravity = TRY(rom::word(image, 0x37972));
    r.shed_gravity = TRY(rom::word(image, 0x384AC));
    return r;
}

namespace {

using play::objects::Effect;

constexpr std::uint16_t SPRAY_BASE = 840;
constexpr std::uint16_t BIRD_BASE = 631;
constexpr std::uint16_t BLINK_MAPPING = 650;
constexpr std::int16_t ATTRIBUTES[4] = {0x2000, 0x3000, 0x2800, 0x3800};

int sign(std::int32_t v) { return (v > 0) - (v < 0); }

std::int64_t magnitude(std::int32_t v) { return v < 0 ? -std::int64_t{v} : std::int64_t{v}; }

// The quarter-turn angle of slope |b| / |a|.
std::uint32_t quarter_angle(const Rules& rules, std::int32_t a, std::int32_t b) {
    if (a == 0)
        return 32;
    if (b == 0)
        return 0;
    const std::int64_t q = 16 * magnitude(b) / magnitude(a);
    if (q < 64)
        return rules.slopes[static_cast<std::size_t>(q)];
    return 27u + (q > 80) + (q > 107) + (q > 162) + (q > 255);
}

Rules::Step heading(const Rules& rules, Effect& e) {
    const std::int32_t a = wrap::asr(e.vx, 8);
    const std::int32_t b = wrap::asr(e.vy, 8);
    const std::uint32_t g = quarter_angle(rules, a, b);
    std::uint32_t h = 0;
    // The velocity's signs place the quarter angle in its quarter; h then wraps to 0..127, h / 32
    // picks the attribute and h / 4 the frame.
    if (a >= 0)
        h = b < 0 ? g : 128u - g;
    else
        h = b < 0 ? 64u - g : 64u + g;
    h &= 0x7Fu;
    e.art_word = ATTRIBUTES[rules.heading_tiles[h >> 5] & 3u];
    return {true, static_cast<std::uint16_t>(BIRD_BASE + rules.heading_frames[h >> 2])};
}

Rules::Step ground_or_heading(const Rules& rules, Effect& e, const game::terrain::Terrain& terrain) {
    // Looks one step ahead with acceleration added; a solid point there lands the feather: stage
    // 2, 50 ticks, all motion cleared.
    const std::int32_t nx = wrap::add32(e.x, wrap::asr(wrap::add32(e.vx, e.ax), 16));
    const std::int32_t ny = wrap::add32(e.y, wrap::asr(wrap::add32(e.vy, e.ay), 16));
    if (terrain.object_solid_at(nx, ny, false)) {
        e.stage = 2;
        e.count = 50;
        e.vx = e.vy = e.ax = e.ay = 0;
    }
    return heading(rules, e);
}

Rules::Step feather(const Rules& rules, Effect& e, const game::terrain::Terrain& terrain, std::uint16_t& random) {
    // Landed: it shows BLINK_MAPPING on even counts and nothing on odd ones, and goes when the
    // count reaches 0, so 50 ticks give 25 blinks.
    if (e.stage == 2) {
        e.count -= 1;
        return {e.count > 0, static_cast<std::uint16_t>((e.count & 1) == 0 ? BLINK_MAPPING : 0)};
    }
    if (e.stage == 0 && e.vy < 0x40000)
        return e.vy < 0 ? heading(rules, e) : ground_or_heading(rules, e, terrain);
    if (e.stage == 0) {
        // It catches the air.
        e.vy = 0x20000 | (e.vy & 0xFFFF);
        e.ax = e.vx >= 0 ? -0x4000 : 0x4000;
        e.ay = 0;
        random::next(random);
        // (random % 3) | 4 maps 0, 1, 2 to 4, 5, 6 whole pixels of swing.
        e.count = static_cast<std::int32_t>((random % 3u) | 4u);
        e.stage = 1;
    }
    // Once |vx| reaches count whole pixels while still speeding up the same way, ax reverses.
    if (magnitude(e.vx) >= std::int64_t{e.count} * 0x10000 && sign(e.vx) == sign(e.ax)) {
        // It turns with a small lift.
        e.vy = -0x10000;
        e.ax = wrap::neg32(e.ax);
        return heading(rules, e);
    }
    if (e.vy < 0x20000)
        e.ay = 0x1000;
    return e.vy < 0 ? heading(rules, e) : ground_or_heading(rules, e, terrain);
}

}  // namespace

Rules::Step Rules::update(play::objects::Effect& effect, const game::terrain::Terrain& terrain,
                          std::uint16_t& random) const {
    // t counts from 0 on the first tick; kind 14 ends once past its table, and kind 16 lasts 11
    // ticks.
    const auto t = static_cast<std::uint16_t>(effect.ticks - 1u);
    switch (effect.kind) {
    case 14: {
        if (t >= spray_frames.size())
            return {};
        const std::uint8_t f = spray_frames[t];
        if (f == 0) {
            effect.vx = effect.vy = effect.ax = effect.ay = 0;
            return {true, 0};
        }
        return {true, static_cast<std::uint16_t>(SPRAY_BASE + f)};
    }
    case 16:
        if (t >= 11)
            return {};
        // The stage's low bit picks the row of 12.
        return {true, feather_frames[(12u * (effect.stage & 1u) + t) % feather_frames.size()]};
    case 15:
        return feather(*this, effect, terrain, random);
    default:
        return {true, effect.mapping};
    }
}

}  // namespace enemies::karura_fx
