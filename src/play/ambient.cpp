// Reading the drip constants and making one drip a tick.

#include "play/ambient.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/random.hpp"

namespace play::ambient {

namespace {

// The last byte the drip routines' constants take.
constexpr std::size_t DRIP_TABLE_END = 0x9367;

// Image offsets of the particle and splash frame tables, whose entries are offsets added to a base
// word from the image with 16-bit wraparound.
constexpr std::uint32_t PARTICLE_BASE = 0x22E76;
constexpr std::uint32_t PARTICLE_OFFSETS = 0x22E7E;
constexpr std::uint32_t SPLASH_SELECT = 0x22D66;
constexpr std::uint32_t FRAME_BASE = 0x22DC8;
constexpr std::uint32_t FRAME_OFFSETS = 0x22DD8;
constexpr std::uint32_t FRAME_ATTRIBUTES = 0x22DDA;

// Whether every piece of the mapping is high priority (also when it has none).
Result<std::uint8_t> all_high(rom::Image image, std::uint16_t id) {
    const rom::SpriteMapping m = TRY(rom::sprite_mapping(image, id));
    return static_cast<std::uint8_t>(
        std::ranges::all_of(m.pieces, [](const rom::SpritePiece& p) { return (p.tile & 0x8000) != 0; }));
}

// Counted drips: kinds 18, 20, 22 and 27, and 23 and 24 while not set aside.
int front_drips(const std::vector<objects::Effect>& effects) {
    int n = 0;
    for (const objects::Effect& e : effects) {
        switch (e.kind) {
        case 18: case 20: case 22: case 27: ++n; break;
        case 23: case 24: n += e.aside == 0; break;
        default: break;
        }
    }
    return n;
}

// Rule set 3 counts its own kind and its neighbours: 0, 21, 25, 26 and 28,
// and 23 while set aside.
int aside_drips(const std::vector<objects::Effect>& effects) {
    int n = 0;
    for (const objects::Effect& e : effects) {
        switch (e.kind) {
        case 0: case 21: case 25: case 26: case 28: ++n; break;
        case 23: n += e.aside == 1; break;
        default: break;
        }
    }
    return n;
}

// Coordinate sums go through wrap::add32, so a sum past the int32 range wraps instead of
// overflowing.
std::int32_t add(std::int32_t a, std::int32_t b) { return wrap::add32(a, b); }

}  // namespace

Result<Rules> Rules::load(rom::Image image) {
    // Only the drip constants up to DRIP_TABLE_END are checked here; every later read passes
    // through TRY, so any read that reports failure ends the load with that failure.
    if (image.size() <= DRIP_TABLE_END) return fail("missing drip table");
    Rules r;
    const std::uint16_t particle_base = TRY(rom::word(image, PARTICLE_BASE));
    for (std::uint32_t i = 0; i < r.particle_frames.size(); ++i) {
        // Particle offsets are words 2 bytes apart: entry 3 is read at PARTICLE_OFFSETS + 6 and
        // added to particle_base.
        const std::uint16_t id = wrap::add16(particle_base, TRY(rom::word(image, PARTICLE_OFFSETS + 2 * i)));
        r.particle_frames[i] = Frame{id, TRY(all_high(image, id))};
    }
    // k is a byte offset into the frame table, read once; splash entry j then sits at
    // FRAME_OFFSETS + k + 4j, with its attribute word 2 bytes later at FRAME_ATTRIBUTES.
    const std::uint16_t k = TRY(rom::word(image, SPLASH_SELECT));
    for (std::uint32_t j = 0; j < r.splash_frames.size(); ++j) {
        const std::uint16_t base = TRY(rom::word(image, FRAME_BASE));
        const std::uint16_t id = wrap::add16(base, TRY(rom::word(image, FRAME_OFFSETS + k + 4 * j)));
        const std::uint16_t attribute = TRY(rom::word(image, FRAME_ATTRIBUTES + k + 4 * j));
        r.splash_frames[j] = SplashFrame{id, attribute, TRY(all_high(image, id))};
    }
    r.drip1_x = TRY(rom::signed_word(image, 0x9194));
    r.drip1_y = TRY(rom::signed_word(image, 0x91A0));
    r.drip2_x_mask = TRY(rom::word(image, 0x9278));
    r.drip2_x = TRY(rom::signed_word(image, 0x927C));
    r.drip2_art = TRY(rom::word(image, 0x923A));
    // The second word is ORed in, so drip2_art keeps every bit set in either word.
    r.drip2_art |= TRY(rom::word(image, 0x92A2));
    r.drip2_words[0] = TRY(rom::word(image, 0x923C));
    r.drip2_words[1] = TRY(rom::word(image, 0x9240));
    r.drip2_words[2] = TRY(rom::word(image, 0x9242));
    r.drift_a = TRY(rom::signed_word(image, 0x932C));
    r.drift_b = TRY(rom::signed_word(image, 0x9344));
    for (std::uint32_t i = 0; i < r.drip_bytes.size(); ++i) r.drip_bytes[i] = TRY(rom::byte(image, 0x9358 + i));
    r.drip3_x_mask = TRY(rom::word(image, 0x9440));
    r.drip3_x = TRY(rom::signed_word(image, 0x9444));
    for (std::uint32_t i = 0; i < r.drip3_frames.size(); ++i) {
        r.drip3_frames[i].mapping = TRY(rom::word(image, 0x93FC + 4 * i));
        r.drip3_frames[i].attribute = TRY(rom::word(image, 0x93FE + 4 * i));
    }
    for (std::uint32_t row = 0; row < r.frame_table.size(); ++row)
        for (std::uint32_t c = 0; c < r.frame_table[row].size(); ++c) {
            const std::uint16_t base = TRY(rom::word(image, FRAME_BASE));
            // Rows are 12 bytes (three 4-byte entries), so row 2, column 1 reads offset 28; this
            // is the table the splash frames index, without the k shift.
            const std::uint32_t at = 12 * row + 4 * c;
            r.frame_table[row][c].mapping = wrap::add16(base, TRY(rom::word(image, FRAME_OFFSETS + at)));
            r.frame_table[row][c].attribute = TRY(rom::word(image, FRAME_ATTRIBUTES + at));
        }
    r.step_word = TRY(rom::word(image, 0x2177C));
    r.step_offset = TRY(rom::signed_word(image, 0x21796));
    r.step_count = rom::quick_count(TRY(rom::word(image, 0x217A0)));
    r.step_limit = TRY(rom::signed_word(image, 0x217A8));
    r.drip1_speed = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x91BE)));
    r.drip2_timer_mask = TRY(rom::word(image, 0x9254));
    r.drip2_timer_base = TRY(rom::word(image, 0x9258));
    r.drift_c = TRY(rom::signed_word(image, 0x92E8));
    r.drip3_timer_mask = TRY(rom::word(image, 0x941C));
    r.drip3_timer_base = TRY(rom::word(image, 0x9420));
    r.drip3_y = TRY(rom::signed_word(image, 0x9454));
    r.drift_d = TRY(rom::signed_word(image, 0x22D9C));
    r.sink_long = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x22D52)));
    r.sink_word = TRY(rom::signed_word(image, 0x22E4E));
    r.drip1_tick_mask = TRY(rom::word(image, 0x9174));
    r.drip1_y_mask = TRY(rom::word(image, 0x91AA));
    r.drip1_fall_mask = TRY(rom::word(image, 0x91CE));
    r.drip1_fall = TRY(rom::word(image, 0x91D4));
    r.drip_mapping = TRY(rom::word(image, 0x91DC));
    r.drip1_art = TRY(rom::word(image, 0x91E2));
    r.drip3_fall = TRY(rom::word(image, 0x9472));
    return r;
}

void drip_step(const Rules& rules, DripState& state, std::uint16_t& random, std::vector<objects::Effect>& effects,
               std::int32_t camera_x, std::int32_t camera_y) {
    // The tick advances on every call, whatever the rule set, wrapping at 16 bits; only rule set 1
    // keys off it.
    state.tick = wrap::add16(state.tick, 1);
    switch (state.rule_set) {
    case 1: {
        // Rule set 1 tries only on ticks where every mask bit is clear, so a mask of 7 would give
        // one try per 8 ticks.
        if ((state.tick & rules.drip1_tick_mask) != 0) return;
        // count advances before the cap check, so its parity flips on every try even when no drip
        // is made; odd counts halve vx and ax by an arithmetic shift.
        state.count = wrap::add16(state.count, 1);
        const unsigned halve = state.count & 1u;
        // The cap is strict: with 29 drips counted a new one is still added, at 30 none is.
        if (front_drips(effects) > DRIP_CAP) return;
        // Every random value here derives from the seed r: y uses one step, speed two, the fall
        // mask three, which is also left in random; a capped try leaves random untouched.
        const std::uint16_t r = random;
        random = play::random::after(r, 3);
        objects::Effect e = objects::Effect::pushed(18);
        e.x = add(rules.drip1_x, camera_x);
        e.y = add(add(rules.drip1_y, camera_y), play::random::after(r) & rules.drip1_y_mask);
        const auto speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(rules.drip1_speed) - play::random::after(r, 2));
        e.vx = wrap::asr(speed, halve);
        // ay is drip1_fall less a masked random amount, formed as a 16-bit word and then
        // sign-extended.
        e.ay = wrap::signed16(static_cast<std::uint16_t>(rules.drip1_fall - (random & rules.drip1_fall_mask)));
        e.ax = wrap::asr(e.ay, halve);
        e.mapping = rules.drip_mapping;
        e.art_word = wrap::signed16(rules.drip1_art);
        effects.push_back(e);
        return;
    }
    case 2: {
        // The timer counts down on each call and a drip is tried only once it goes below zero: a
        // timer of 2 fires on the third call.
        state.timer = static_cast<std::int16_t>(state.timer - 1);
        if (state.timer >= 0) return;
        random = play::random::after(random);
        // The timer is reloaded, and random advanced, before the cap check, so a capped try still
        // waits a full new interval.
        state.timer = wrap::signed16(static_cast<std::uint16_t>((random & rules.drip2_timer_mask) + rules.drip2_timer_base));
        if (front_drips(effects) > DRIP_CAP) return;
        random = play::random::after(random);
        objects::Effect e = objects::Effect::pushed(20);
        e.x = add(add(rules.drip2_x, camera_x), random & rules.drip2_x_mask);
        // y is camera_y rounded down to a multiple of 16, then 8 above: camera_y 37 gives 24, and
        // -5 gives -24, since the mask works on the two's-complement bits.
        e.y = add(static_cast<std::int32_t>(static_cast<std::uint32_t>(camera_y) & ~15u), -8);
        e.mapping = rules.drip_mapping;
        e.art_word = wrap::signed16(rules.drip2_art);
        effects.push_back(e);
        return;
    }
    case 3: {
        state.timer = static_cast<std::int16_t>(state.timer - 1);
        if (state.timer >= 0) return;
        // r1 seeds every value of this drip: the art choice from three steps (also left in
        // random), the fraction t from two, the x offset from one.
        const std::uint16_t r1 = random = play::random::after(random);
        state.timer = wrap::signed16(static_cast<std::uint16_t>((r1 & rules.drip3_timer_mask) + rules.drip3_timer_base));
        // Rule set 3 checks the cap against its own count, so front drips never hold it back.
        if (aside_drips(effects) > DRIP_CAP) return;
        random = play::random::after(r1, 3);
        const Art& art = rules.drip3_frames[random & 3u];
        const std::uint16_t t = play::random::after(r1, 2);
        const std::uint32_t j = t & 3u;
        objects::Effect e = objects::Effect::pushed(21);
        e.x = add(add(rules.drip3_x, camera_x), play::random::after(r1) & rules.drip3_x_mask);
        e.y = add(rules.drip3_y, camera_y);
        // Whole part -j, fraction t.
        e.vy = static_cast<std::int32_t>(t - (j << 16));
        // ay keeps the high byte of drip3_fall and takes -j as its low byte, so j = 1 puts 0xFF
        // there and j = 0 puts 0x00.
        e.ay = wrap::signed16(static_cast<std::uint16_t>((rules.drip3_fall & 0xFF00u) | ((0u - j) & 0xFFu)));
        e.mapping = art.mapping;
        e.art_word = wrap::signed16(art.attribute);
        e.aside = 1;
        effects.push_back(e);
        return;
    }
    // Rule set 0, and any value above 3, makes no drip; only the tick has moved.
    default:
        return;
    }
}

}  // namespace play::ambient
