/*
 * Loads the ninjutsu effect tables from fixed cartridge addresses and drives palette flashes,
 * spawned effect objects and sparks from a per-tick counter. An Effects value loads its tables,
 * art, sine and base palettes lazily on the first tick, so tick must run before draw can show
 * anything. Each tick optionally runs schedule, which picks palette changes and object batches by
 * kind and counter, then updates live objects and sparks and removes dead ones. Palette changes
 * work on a copy of the base palettes taken when the override first turns on. Draw renders sparks,
 * then objects, each list from last to first.
 */
#include "combat/ninjutsu_fx.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "video/mapping.hpp"

namespace ninjutsu_fx {

namespace {

constexpr std::uint32_t LIFT_STEPS = 0x20802;
constexpr std::uint32_t RISE_ROWS = 0x25918;
constexpr std::uint32_t BURST_ROWS = 0x25C60;
constexpr std::uint32_t TINT_COLOURS = 0x24932;
constexpr std::uint32_t SHARD_ROWS = 0x25820;
constexpr std::uint32_t BURST_FRAMES = 0x25CA0;
constexpr std::uint32_t SPARK_MAPPINGS = 0x26C50;
constexpr std::uint32_t FLASH_A = 0x2496A;
constexpr std::uint32_t FLASH_B = 0x24978;

std::uint16_t& colour(ColourLines& lines, std::size_t k) { return lines[k / 16][k % 16]; }

// Moves each 4-bit field of the colour one step toward the target's.
std::uint16_t colour_step(std::uint16_t c, std::uint16_t target) {
    // Bits above the three fields are kept. Example: $0E4 toward $0A6 gives $0D5, so reaching a
    // far target takes up to 15 calls.
    std::uint16_t out = c;
    for (unsigned shift : {8u, 4u, 0u}) {
        const unsigned field = (unsigned{c} >> shift) & 0xFu;
        const unsigned goal = (unsigned{target} >> shift) & 0xFu;
        unsigned next = field;
        if (field < goal) ++next;
        if (field > goal) --next;
        out = static_cast<std::uint16_t>((out & ~(0xFu << shift)) | (next << shift));
    }
    return out;
}

// The red field of the colour goes up by 2 below 14.
std::uint16_t red_boost(std::uint16_t c) {
    // Adds 2 to the whole word; with the field below 14 it cannot carry, so $02C becomes $02E and
    // $02E stays.
    return (c & 0xFu) < 14 ? static_cast<std::uint16_t>(c + 2) : c;
}

}  // namespace

// Any out-of-range read fails the whole load. Burst rows use an 8-byte stride with three words
// read; shard rows use a 16-byte stride with six read.
Result<Tables> Tables::load(rom::Image image) {
    Tables t;
    for (std::size_t i = 0; i < t.lift_steps.size(); ++i) t.lift_steps[i] = TRY(rom::signed_word(image, LIFT_STEPS + 2 * i));
    for (std::size_t i = 0; i < t.rise_rows.size(); ++i) {
        const std::size_t at = RISE_ROWS + 8 * i;
        t.rise_rows[i] = {TRY(rom::signed_word(image, at)), TRY(rom::signed_word(image, at + 2)), TRY(rom::signed_word(image, at + 4)),
                          TRY(rom::signed_word(image, at + 6))};
    }
    for (std::size_t i = 0; i < t.burst_rows.size(); ++i) {
        const std::size_t at = BURST_ROWS + 8 * i;
        t.burst_rows[i] = {TRY(rom::signed_word(image, at)), TRY(rom::signed_word(image, at + 2)),
                           TRY(rom::signed_word(image, at + 4))};
    }
    t.tint_colours = TRY(rom::words<8>(image, TINT_COLOURS));
    for (std::size_t i = 0; i < t.shard_rows.size(); ++i) {
        const std::size_t at = SHARD_ROWS + 16 * i;
        auto& row = t.shard_rows[i];
        row.vx = TRY(rom::signed_word(image, at));
        row.vy = TRY(rom::signed_word(image, at + 2));
        row.x_offset = TRY(rom::signed_word(image, at + 4));
        row.y_offset = TRY(rom::signed_word(image, at + 6));
        row.mapping_offset = TRY(rom::signed_word(image, at + 8));
        row.trail_mask = TRY(rom::signed_word(image, at + 10));
    }
    for (std::size_t i = 0; i < t.burst_frames.size(); ++i) {
        t.burst_frames[i] = {TRY(rom::word(image, BURST_FRAMES + 4 * i)), TRY(rom::word(image, BURST_FRAMES + 4 * i + 2))};
    }
    t.spark_mappings = TRY(rom::words<4>(image, SPARK_MAPPINGS));
    t.flash_a = TRY(rom::words<7>(image, FLASH_A));
    t.flash_b = TRY(rom::words<7>(image, FLASH_B));
    return t;
}

// Bytes are read as signed; entries past the image end stay 0 instead of failing.
PillarWave load_pillar_wave(rom::Image image) {
    PillarWave wave{};
    for (std::size_t i = 0; i < wave.size(); ++i) {
        if (PILLAR_WAVE + i < image.size()) wave[i] = static_cast<std::int8_t>(image[PILLAR_WAVE + i]);
    }
    return wave;
}

// Counts only live entries, since dead ones stay in the list until tick erases them.
std::size_t Effects::live_objects() const {
    return static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(), [](const Object& o) { return o.live != 0; }));
}

// The cap is on live objects, not on list size, and a false return tells batch callers to stop.
bool Effects::add(const Object& object) {
    if (live_objects() >= MAX_OBJECTS) return false;
    objects.push_back(object);
    return true;
}

// Stops at the first rejected object, so the remaining values in the batch are dropped.
void Effects::add_batch(std::uint8_t kind, std::span<const std::int32_t> work0s, bool facing) {
    for (const std::int32_t w : work0s) {
        Object o;
        o.kind = kind;
        o.work0 = w;
        o.art_tile = facing ? 0x0800 : 0;
        if (!add(o)) return;
    }
}

// Base palettes are captured from working only on the first call; later working values are
// ignored.
void Effects::tick(rom::Image image, std::uint8_t kind, bool animating, std::uint16_t counter, std::int32_t x,
                   std::int32_t y, std::int32_t camera_x, std::int32_t camera_y, bool facing,
                   const ColourLines& working) {
    if (!loaded) {
        loaded = true;
        // The cartridge runs on with whatever its tables hold; a short image
        // gives zeros rather than a message.
        tables = Tables::load(image).value_or(Tables{});
        wave = load_pillar_wave(image);
        base_palettes = working;
        // Art or sine stays null when its load fails, and draw then returns without drawing.
        if (auto a = art::Art::load(image, kind)) art = std::make_shared<const art::Art>(std::move(*a));
        if (auto s = rom::Sine::load(image)) sine = std::make_shared<const rom::Sine>(*s);
        objects.reserve(MAX_OBJECTS + 8);
        sparks.reserve(MAX_SPARKS);
    }
    ticks = static_cast<std::uint16_t>(ticks + 1);
    // Kinds above 3 fall into schedule's default case.
    if (animating) schedule(kind > 3 ? std::uint8_t{3} : kind, counter, facing);

    const View view{x, y, camera_x, camera_y, facing};
    // The size is re-read on each pass, so an object appended during the loop is also updated this
    // tick; dead objects are erased only afterwards, keeping indices stable.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].live != 0) update_object(*this, i, view);
    }
    std::erase_if(objects, [](const Object& o) { return o.live == 0; });
    for (Object& s : sparks) update_spark(*this, s);
    std::erase_if(sparks, [](const Object& o) { return o.live == 0; });
}

// Only the first call copies the base palettes; later calls keep the palettes being changed, so
// the steps add up across ticks.
void Effects::override_on() {
    if (palette_override) return;
    palettes = base_palettes;
    palette_override = true;
}

void Effects::schedule(std::uint8_t kind, std::uint16_t c, bool facing) {
    const auto step_range = [&](std::size_t first, std::size_t last, const auto& target) {
        for (std::size_t k = first; k <= last; ++k) colour(palettes, k) = colour_step(colour(palettes, k), target(k));
    };
    const auto base = [&](std::size_t k) { return base_palettes[k / 16][k % 16]; };
    switch (kind) {
    case 0:
        // Example: c = $05E0 gives (($5E0 >> 5) & 7) * 128 = 7 * 128 = 896.
        if ((c >> 8) == 5) {
            const std::array<std::int32_t, 1> w{static_cast<std::int32_t>(((c >> 5) & 7u) * 128u)};
            add_batch(0, w, facing);
        } else if (c == 0x0900) {
            // Sets the override without copying the base palettes, since all 64 entries are
            // overwritten anyway.
            palette_override = true;
            for (auto& line : palettes) line.fill(0x0EEE);
        } else if (c > 0x0900 && c < 0x0B00) {
            // Each call between $0901 and $0AFF moves every entry one field step back toward the
            // base palettes.
            step_range(0, 63, base);
        } else if (c == 0x0D00) {
            Object o;
            o.kind = 1;
            o.timer = 80;
            o.art_tile = facing ? 0x0800 : 0;
            add(o);
        }
        break;
    case 1:
        // These tests are independent, so at $0900 the tint step runs and then the red boost.
        if (c >= 0x0900 && c < 0x0B00) {
            override_on();
            step_range(1, 8, [&](std::size_t k) { return tables.tint_colours[k - 1]; });
        }
        if ((c & 0xFE00) == 0x0E00) {
            override_on();
            step_range(1, 8, base);
        }
        if (c == 0x0D20) {
            override_on();
            step_range(16, 63, base);
        }
        if (c == 0x0D00) {
            constexpr std::array<std::int32_t, 4> w{3, 2, 1, 0};
            add_batch(6, w, facing);
        }
        if (c == 0x0900) {
            override_on();
            // Entries 18 to 31 are boosted three times, 6 in all up to the 14 limit; entries 32 to
            // 63 are boosted once.
            for (std::size_t k = 18; k < 64; ++k) colour(palettes, k) = red_boost(colour(palettes, k));
            for (int twice = 0; twice < 2; ++twice) {
                for (std::size_t k = 18; k < 32; ++k) colour(palettes, k) = red_boost(colour(palettes, k));
            }
        }
        break;
    case 2:
        if (c == 0x0900) {
            constexpr std::array<std::int32_t, 4> w{3, 2, 1, 0};
            add_batch(2, w, facing);
        }
        break;
    default:
        if (c == 0x0E00 || c == 0x2500 || c == 0x1000 || c == 0x2700) {
            override_on();
            for (std::size_t k = 1; k <= 7; ++k) {
                colour(palettes, k) = c == 0x1000 ? tables.flash_b[k - 1]
                                      : c == 0x2700 ? base_palettes[0][k]
                                                    : tables.flash_a[k - 1];
            }
        } else if (c == 0x1400) {
            // Shards and fragments are one batch: a full list cuts both.
            constexpr std::array<std::int32_t, 14> w{5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
            for (std::size_t i = 0; i < w.size(); ++i) {
                Object o;
                o.kind = i < 6 ? 3 : 5;
                o.work0 = w[i];
                o.art_tile = facing ? 0x0800 : 0;
                if (!add(o)) break;
            }
        } else if (c >= 0x1420 && c - 0x1420u < 0x07E0u && ((c - 0x1420u) & 0x20u) == 0) {
            // Offsets from $1420 with bit 5 clear select step offset >> 6, from 0 to 31. Example:
            // $1460 gives index 1, while $1440 has bit 5 set and is skipped.
            lift = -tables.lift_steps[(c - 0x1420u) >> 6];
        }
        break;
    }
}

void Effects::draw(render::Frame& frame, const render::Lines& colour_lines, std::int32_t camera_x,
                   std::int32_t camera_y) const {
    if (!art) return;
    const auto one = [&](const Object& o) {
        // An odd blink value hides the object for that frame.
        if (o.live == 0 || (o.blink & 1u) != 0) return;
        const auto found = art->mappings.find(o.mapping);
        if (found == art->mappings.end()) return;
        const auto x = wrap::sub32(wrap::asr(o.x, 16), camera_x);
        const auto y = wrap::sub32(wrap::asr(o.y, 16), camera_y);
        // Positions take the high 16 bits of the fixed-point coordinates minus the camera; bit
        // $0800 is passed on as a separate flag, and the word drops bits $8000, $1000 and $0800.
        combat::mapping::draw_pieces(frame, found->second, colour_lines, static_cast<std::uint16_t>(o.art_tile & 0x67FF),
                                     x, y, (o.art_tile & 0x0800) != 0, std::nullopt,
                                     [&](std::uint32_t t) { return art->tile(t); });
    };
    for (std::size_t i = sparks.size(); i-- > 0;) one(sparks[i]);
    for (std::size_t i = objects.size(); i-- > 0;) one(objects[i]);
}

bool operator==(const Effects& a, const Effects& b) {
    // Art and sine are compared by the values they point to, so separately loaded equal copies
    // compare equal.
    const auto same_art = a.art == b.art || (a.art && b.art && *a.art == *b.art);
    const auto same_sine = a.sine == b.sine || (a.sine && b.sine && a.sine->values == b.sine->values);
    return same_art && same_sine && a.objects == b.objects && a.sparks == b.sparks &&
           a.base_palettes == b.base_palettes && a.tables == b.tables && a.wave == b.wave && a.lift == b.lift &&
           a.palette_override == b.palette_override && a.palettes == b.palettes && a.ticks == b.ticks &&
           a.seed == b.seed && a.loaded == b.loaded;
}

}  // namespace ninjutsu_fx
