// The round-5 boss's constants: its seven scripts, palettes, waits and
// choices, the rubble's look and the sounds, read in the order the first
// unreadable one names itself.

#include <algorithm>

#include "base/try.hpp"
#include "bosses/boss5/boss5.hpp"

namespace bosses::boss5 {

namespace {

// Byte that ends a script; it is not stored.
constexpr std::uint8_t SCRIPT_END = 0xFF;

// Follows the k-th 4-byte pointer and copies bytes until the end marker or SCRIPT_MAX bytes. A
// script of 16 bytes without a marker is cut at 16 and does not fail. Any unreadable byte fails
// the whole load through TRY.
Result<std::vector<std::uint8_t>> script(rom::Image image, std::size_t k) {
    const std::uint32_t from = TRY(rom::pointer(image, SCRIPT_POINTERS + 4 * k));
    std::vector<std::uint8_t> out;
    out.reserve(SCRIPT_MAX);
    while (out.size() < SCRIPT_MAX) {
        const std::uint8_t b = TRY(rom::byte(image, std::size_t{from} + out.size()));
        if (b == SCRIPT_END) break;
        out.push_back(b);
    }
    return out;
}

}  // namespace

// Each TRY returns at the first read that fails. The fixed order of the reads decides which error
// a damaged image reports, and no partly filled Boss5 is returned.
Result<Boss5> Boss5::load(rom::Image image) {
    Boss5 b;
    for (std::size_t k = 0; k < SCRIPT_COUNT; ++k) b.scripts[k] = TRY(script(image, k));
    const Colours death = TRY(rom::words<16>(image, DEATH_PALETTE));
    // One 16-colour palette is read and copied into all three death slots.
    b.death_palettes = {death, death, death};
    b.waits = TRY(rom::words<4>(image, WAITS));
    for (std::size_t k = 0; k < b.choices.size(); ++k) b.choices[k] = TRY(rom::byte(image, CHOICES + k));
    b.health_minus_one = TRY(rom::byte(image, HEALTH_MINUS_ONE));
    b.rubble_mappings = TRY(rom::words<2>(image, RUBBLE_MAPPINGS));
    b.rubble_damage = TRY(rom::byte(image, RUBBLE_DAMAGE));
    b.turn_word = TRY(rom::word(image, TURN_WORD));
    b.rubble_flags = TRY(rom::word(image, RUBBLE_FLAGS));
    b.charge_sound = TRY(rom::byte(image, CHARGE_SOUND));
    b.landing_sound = TRY(rom::byte(image, LANDING_SOUND));
    b.blast_sound = TRY(rom::byte(image, BLAST_SOUND));
    b.final_sound = TRY(rom::byte(image, FINAL_SOUND));
    for (std::size_t k = 0; k < BLAST_POINTS.size(); ++k) {
        const std::int32_t x = TRY(rom::signed_word(image, BLAST_POINTS[k]));
        // Each blast point is an x word followed two bytes later by a y word, both signed.
        b.blast_points[k] = {x, TRY(rom::signed_word(image, BLAST_POINTS[k] + 2))};
    }
    b.hurt_palette = TRY(rom::words<16>(image, HURT_PALETTE));
    b.charge_palette = TRY(rom::words<16>(image, CHARGE_PALETTE));
    b.hurt_threshold = TRY(rom::word(image, HURT_THRESHOLD));
    b.hurt_step = TRY(rom::word(image, HURT_STEP));
    // The tint covers at most the line's 16 colours.
    b.tint_count = std::min<std::size_t>(std::size_t{TRY(rom::byte(image, TINT_COUNT))} + 1, 16);
    b.shake_table = TRY(rom::bytes<SHAKE_COUNT>(image, SHAKE_TABLE));
    return b;
}

}  // namespace bosses::boss5
