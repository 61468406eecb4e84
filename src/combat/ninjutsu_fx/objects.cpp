// The sprites of the four magics and their sparks, tick by tick: each kind is
// one object routine of the cartridge's magic code.

#include "base/wrap.hpp"
#include "combat/ninjutsu_fx.hpp"
#include "play/random.hpp"

namespace ninjutsu_fx {

namespace {

using wrap::add32;
using wrap::asr;

// 16.16 values: whole pixels in the high half.
constexpr std::int32_t whole(std::int32_t pixels) { return wrap::shl32(pixels, 16); }
// The arithmetic shift floors, so −0.5 (0xFFFF8000) gives −1, not 0.
constexpr std::int32_t pixel(std::int32_t v) { return asr(v, 16); }
// The whole part replaced, the fraction kept.
constexpr std::int32_t keep_fraction(std::int32_t v, std::int32_t pixels) {
    // For example, v = 0x00038000 with pixels 10 gives 0x000A8000: the half pixel stays.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(pixels) << 16) | (static_cast<std::uint32_t>(v) & 0xFFFFu));
}
// A MULS product shifted down 16, rounding toward minus infinity.
constexpr std::int32_t high_half(std::int64_t product) {
    // For a negative product, ~((~p) >> 16) is floor division by 65536, so a product of −1 gives
    // −1 rather than 0.
    return static_cast<std::int32_t>(product >= 0 ? product >> 16 : ~((~product) >> 16));
}
// NEG.W on the high half: the fraction stays.
constexpr std::int32_t negate_whole(std::int32_t v) { return keep_fraction(v, wrap::neg32(pixel(v))); }

constexpr std::uint16_t KIND_0_MAPPING = 869;
constexpr std::uint16_t ABOVE_MAPPING = 225;
constexpr std::uint16_t PILLAR_MAPPING = 221;
constexpr std::uint16_t SHARD_MAPPINGS = 201;
constexpr std::uint16_t TRAIL_MAPPING = 863;
constexpr std::int32_t SPARK_GRAVITY = 0x3400;

// Counts `timer` down; the object ends on the tick it was 1.
void timed_end(Object& o) {
    // A timer of 0 goes on to −1 and never ends the object here.
    if (o.timer == 1) o.live = 0;
    o.timer = wrap::sub32(o.timer, 1);
}

void emit_spark(Effects& fx, std::int32_t x, std::int32_t y) {
    // Refused while MAX_SPARKS live. The position keeps only whole pixels, and all else stays
    // default so that `update_spark` sets the spark up on its first tick.
    if (fx.sparks.size() > MAX_SPARKS - 1) return;
    Object s;
    s.kind = 7;
    s.x = whole(pixel(x));
    s.y = whole(pixel(y));
    fx.sparks.push_back(s);
}

// Circles the player at a point 72 pixels above. The radius starts at 31 and shrinks by one a tick
// through work1, and the angle steps 16 of 1024 each tick. The mapping is 869 + work4 / 8: it
// shows 872 while work4 is 24 to 31 and 869 while it is 1 to 7. The tick on which work4 is 1 ends
// the object, 31 ticks in. Without a sine table the offsets are zero.
void orbiter(const Effects& fx, Object& o, const View& v) {
    std::int32_t r = 0;
    if (o.routine == 0) {
        o.routine = 4;
        o.work2 = 0;
        o.work5 = KIND_0_MAPPING;
        o.work4 = 31;
        o.work3 = -72;
        o.art_tile &= 0x8000;
        r = 31;
        o.work1 = 30;
    } else {
        r = o.work1;
        o.work1 = wrap::sub32(o.work1, 1);
    }
    std::int32_t dx = 0, dy = 0;
    if (fx.sine) {
        const auto angle = static_cast<std::uint32_t>(o.work0);
        const std::int32_t s = fx.sine->values[angle & 1023u];
        const std::int32_t c = fx.sine->values[(angle + 256u) & 1023u];
        // The cosine is scaled by 17/16 and cut to a signed 16-bit value, so the circle is a
        // little wider than it is tall.
        const std::int32_t c17 = wrap::signed16(static_cast<std::uint16_t>(asr(c * 17, 4)));
        // A radius of 31 gives 124, and dy = floor(124 × sine / 65536).
        const std::int32_t radius = 4 * std::int32_t{wrap::signed16(static_cast<std::uint16_t>(r))};
        dx = high_half(std::int64_t{c17} * radius);
        dy = high_half(std::int64_t{radius} * s);
    }
    o.x = keep_fraction(o.x, add32(add32(v.x, o.work2), dx));
    o.y = keep_fraction(o.y, add32(add32(v.y, o.work3), dy));
    o.work0 = add32(o.work0, 16);
    o.mapping = static_cast<std::uint16_t>(o.work5 + asr(o.work4, 3));
    o.live = o.work4 != 1 ? 1 : 0;
    o.work4 = wrap::sub32(o.work4, 1);
}

void above(const Effects& fx, Object& o, const View& v) {
    if (o.routine == 0) {
        o.routine = 4;
        o.mapping = ABOVE_MAPPING;
        o.art_tile &= 0x9800;
    }
    o.art_tile ^= 0x0800;
    o.x = whole(v.x);
    // The y cycles through 192, 184, 176 and 168 pixels above the player as ticks runs through 0
    // to 3.
    o.y = keep_fraction(o.y, add32(v.y, 8 * (fx.ticks & 3)) - 192);
    timed_end(o);
}

void kind_2(Object& o, const View& v) {
    const auto count_down = [&] {
        o.work6 = wrap::sub32(o.work6, 1);
        return o.work6 == 0;
    };
    if (o.routine == 0) {
        o.blink = 0;
        // work0's low bits set the path: bit 0 sends it left, bit 1 makes the first leg 63 ticks
        // instead of 31, and the life is 136 + 16 × (work0 & 3). So work0 = 3 moves left for 63
        // ticks and lives 184.
        o.vx = whole((o.work0 & 1) != 0 ? -2 : 2);
        o.work6 = (o.work0 & 2) != 0 ? 63 : 31;
        o.timer = 136 + 16 * (o.work0 & 3);
        o.mapping = 73;
        o.x = whole(v.x);
        o.y = whole(v.y);
        o.routine = 4;
        timed_end(o);
        return;
    }
    o.blink ^= 1;
    switch (o.routine) {
    case 4:
        if (count_down()) {
            o.vx = 0;
            o.work6 = 31;
            o.routine = 8;
        }
        break;
    case 8:
        if (count_down()) {
            // The whole part becomes −8 while the fraction stays: it rises about 8 pixels a tick
            // for 27 ticks.
            o.vy = keep_fraction(o.vy, -8);
            o.art_tile = static_cast<std::uint16_t>((o.art_tile & 0xFF00) | 27);
            o.work6 = 27;
            o.mapping = 8;
            o.routine = 12;
        }
        break;
    case 12:
        if (!count_down()) break;
        o.vy = 0;
        o.routine = 16;
        [[fallthrough]];
    default:
        // In the last 27 ticks of its life it falls at 8 pixels a tick, held at the player's x.
        if (o.timer <= 27) {
            o.art_tile &= 0xFF00;
            o.vy = keep_fraction(o.vy, 8);
            o.mapping = 7;
            o.x = whole(v.x);
        }
        break;
    }
    timed_end(o);
}

void shard(Effects& fx, std::size_t index, const View& v) {
    Object& o = fx.objects[index];
    o.art_tile ^= 0x8000;
    if (o.routine == 0) {
        // work0 picks one of the 6 rows and is then reused as a 64-tick outward count. The shard
        // lives 128 ticks: out for 64, then back.
        const auto& row = fx.tables.shard_rows[static_cast<std::size_t>(static_cast<std::uint32_t>(o.work0) % 6u)];
        o.vx = whole(row.vx);
        o.vy = whole(row.vy);
        o.x = whole(add32(v.x, row.x_offset));
        o.y = whole(add32(v.y, row.y_offset));
        o.mapping = static_cast<std::uint16_t>(SHARD_MAPPINGS + row.mapping_offset);
        o.work1 = row.trail_mask;
        o.work0 = 64;
        o.timer = 128;
        o.routine = 4;
    }
    if (o.routine == 4) {
        // While it is outward, a shard whose row has a nonzero trail mask drops a trail every 8th
        // tick of the shared counter.
        if (o.work1 != 0 && (fx.ticks & 7) == 0) {
            Object trail;
            trail.kind = 4;
            trail.x = o.x;
            trail.y = o.y;
            trail.work0 = 32;
            trail.mapping = TRAIL_MAPPING;
            trail.art_tile = o.art_tile & 0x8000;
            fx.add(trail);  // may move the list: `o` is read again below
        }
        Object& s = fx.objects[index];
        s.work0 = wrap::sub32(s.work0, 1);
        if (s.work0 == 0) {
            // Only the whole part is negated: 0x00024000 (2.25) becomes 0xFFFE4000 (−1.75).
            s.vx = negate_whole(s.vx);
            s.vy = negate_whole(s.vy);
            s.routine = 8;
        }
    } else if (o.routine == 8) {
        // On the way back the shard blinks on ticks where the shared counter meets the trail mask.
        if ((fx.ticks & static_cast<std::uint32_t>(o.work1)) != 0) o.blink ^= 1;
    }
    timed_end(fx.objects[index]);
}

// With work0 at 32 from a shard, it shows mapping 863 and steps to 864, 865 and 866 as work0
// reaches 24, 16 and 8, then ends at 0.
void trail(Object& o) {
    o.blink ^= 1;
    o.work0 = wrap::sub32(o.work0, 1);
    if (o.work0 == 0) {
        o.live = 0;
    } else if ((o.work0 & 7) == 0) {
        o.mapping = static_cast<std::uint16_t>(o.mapping + 1);
    }
}

void fragment(const Effects& fx, Object& o, const View& v) {
    const auto frame = [&](std::size_t index) {
        const auto& f = fx.tables.burst_frames[index];
        o.mapping = static_cast<std::uint16_t>(SHARD_MAPPINGS + f.mapping_offset);
        o.art_tile = static_cast<std::uint16_t>((o.art_tile & 0xF800) | f.tile_base);
        o.work6 = wrap::sub32(o.work6, 1);
        // Ends once work6 drops below 0, about 32 ticks after the start.
        if (o.work6 < 0) {
            o.live = 0;
            return;
        }
        o.work1 = 0;
        timed_end(o);
    };
    if (o.routine == 0) {
        const auto& row = fx.tables.burst_rows[static_cast<std::size_t>(o.work0 & 7)];
        o.vx = whole(row.vx);
        o.vy = whole(row.vy);
        o.ay = row.gravity != 0 ? SPARK_GRAVITY : 0;
        o.routine = 4;
        // A timer this large keeps `timed_end` from ending the fragment, so work6 alone limits its
        // life.
        o.timer = 0x7FFF;
        o.work6 = 31;
        o.x = whole(v.x);
        o.y = whole(v.y);
        frame(3);
    } else if (o.work1 != 0) {
        o.work1 = wrap::sub32(o.work1, 1);
        timed_end(o);
    } else {
        // The frame comes from work6 before the decrement: 24 to 30 pick frame 3, and 0 to 7 pick
        // frame 0.
        frame(static_cast<std::size_t>((o.work6 >> 3) & 7));
    }
}

void pillar(Effects& fx, Object& o, const View& v) {
    o.art_tile ^= 0x8000;
    o.timer = add32(o.timer, 1);
    const auto rise = [&] {
        o.work1 += 1;
        o.y = wrap::sub32(o.y, whole(8));
        if ((o.timer & 3) == 0) emit_spark(fx, o.x, o.y);
    };
    // The delay counts down to 0, then the pillar rises 28 steps.
    const auto delay_then_rise = [&] {
        if (o.work0 > 0) {
            --o.work0;
            return false;
        }
        // −1 marks the delay as spent, so the delay test stays false on later ticks.
        if (o.work0 == 0) o.work0 = -1;
        if (o.work1 < 28) {
            rise();
            return false;
        }
        return true;
    };
    if (o.routine == 0) {
        // The row's x offset is measured from the camera's left edge. work5 = 16 × row chooses
        // that row's 16 wave bytes, whose index stays below 64.
        const auto& row = fx.tables.rise_rows[static_cast<std::size_t>(o.work0 & 3)];
        o.work5 = 16 * (o.work0 & 3);
        o.x = keep_fraction(o.x, add32(v.camera_x, row.x_offset));
        // It starts 352 pixels below the camera top, and 28 rises of 8 pixels lift it 224 pixels,
        // to 128.
        o.y = keep_fraction(o.y, add32(v.camera_y, 352));
        o.work0 = row.delay;
        o.work2 = row.hold;
        o.work3 = row.step;
        o.work1 = 0;
        o.work4 = 0;
        o.mapping = PILLAR_MAPPING;
        o.routine = 4;
        if (o.work0 > 0) {
            --o.work0;
        } else {
            if (o.work0 == 0) o.work0 = -1;
            rise();
        }
        return;
    }
    if (o.routine == 4) {
        if (!delay_then_rise()) return;
        o.routine = 8;
    }
    if ((o.timer & 3) == 0) emit_spark(fx, o.x, o.y);
    // After rising, y is held 96, 88, 80 or 72 pixels below the camera top, cycling with the
    // shared counter.
    o.y = keep_fraction(o.y, add32(v.camera_y, 96 - 8 * (fx.ticks & 3)));
    const auto wave_step = [&] {
        if (o.work0 != 0) {
            const auto at = static_cast<std::size_t>(o.work5 + ((o.work0 - 1) & 15));
            o.x = add32(o.x, whole(at < fx.wave.size() ? fx.wave[at] : 0));
            --o.work0;
            return;
        }
        if (o.work1 == 64) {
            o.live = 0;
            return;
        }
        ++o.work1;
        o.x = add32(o.x, whole(o.work3));
    };
    // First the hold ticks pass, then 12 steps of `step` pixels sideways. After that comes routine
    // 12: 64 ticks of wave sway, with work0 counting down from 64, then up to 64 more steps. The
    // object ends when work1 reaches 64.
    if (o.routine == 8) {
        if (o.work2 > 0) {
            --o.work2;
        } else if (o.work4 != 12) {
            ++o.work4;
            o.x = add32(o.x, whole(o.work3));
        } else {
            o.work1 = 0;
            o.work0 = 64;
            o.routine = 12;
            wave_step();
        }
        return;
    }
    wave_step();
}

}  // namespace

// The shared motion comes before the kind's routine, which may overwrite x or y, as the orbiter
// and the pillar do. Kinds above 6 only move. The index is passed, not a reference, because a
// shard may add objects.
void update_object(Effects& fx, std::size_t index, const View& view) {
    Object& o = fx.objects[index];
    o.x = add32(o.x, o.vx);
    o.vy = add32(o.vy, o.ay);
    o.y = add32(o.y, o.vy);
    switch (o.kind) {
    case 0: orbiter(fx, o, view); break;
    case 1: above(fx, o, view); break;
    case 2: kind_2(o, view); break;
    case 3: shard(fx, index, view); break;
    case 4: trail(o); break;
    case 5: fragment(fx, o, view); break;
    case 6: pillar(fx, o, view); break;
    default: break;
    }
}

void update_spark(Effects& fx, Object& s) {
    s.x = add32(s.x, s.vx);
    s.vy = add32(s.vy, s.ay);
    s.y = add32(s.y, s.vy);
    if (s.routine == 0) {
        enemies::random::next(fx.seed);
        s.art_tile = 0x8000;
        // The seed's low byte, as a signed value halved, sets the first drop between −64 and 63
        // pixels.
        const std::int32_t drop = asr(static_cast<std::int8_t>(fx.seed & 0xFFu), 1);
        s.y = add32(s.y, whole(drop));
        // The horizontal speed keeps only whole pixels of the signed seed × 4. So seed 0x7FFF
        // gives 1 pixel a tick and seed 0x8000 gives −2.
        s.vx = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int32_t{wrap::signed16(fx.seed)} * 4) & 0xFFFF0000u);
        s.vy = whole(-4);
        s.ay = SPARK_GRAVITY;
        s.routine = 4;
        s.timer = 31;
    }
    // Starting at 31, the timer picks mapping entry 3 for its first 8 ticks, then 2, 1 and 0. The
    // spark ends when the timer reaches 0.
    s.mapping = fx.tables.spark_mappings[static_cast<std::size_t>((s.timer >> 3) & 3)];
    s.timer = wrap::sub32(s.timer, 1);
    if (s.timer == 0) s.live = 0;
}

}  // namespace ninjutsu_fx
