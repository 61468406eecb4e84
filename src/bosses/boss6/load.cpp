// The doorway figure's constants, read in the routine's order so that the
// first unreadable one names itself.


#include "base/try.hpp"
#include "bosses/boss6/boss6.hpp"
#include "sound/sound_events.hpp"

namespace bosses::boss6 {

namespace {

// `count` mapping ids: the base plus each byte from `at`.
Result<std::vector<std::uint16_t>> frames(rom::Image image, std::uint32_t at, std::size_t count, std::uint16_t base) {
    // Each TRY ends the whole load with the reader's error at the first unreadable byte.
    std::vector<std::uint16_t> out;
    out.reserve(count);
    // The sum wraps at 16 bits, so a base of 0xFFFE plus a byte of 3 gives 1.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint16_t>(base + TRY(rom::byte(image, at + i))));
    return out;
}

}  // namespace

Result<Boss6> Boss6::load(rom::Image image) {
    Boss6 b;
    // This is read first because every frame list and needle mapping is an offset from it.
    b.base_mapping = TRY(rom::word(image, BASE_MAPPING));
    for (std::size_t s = 0; s < STATION_COUNT; ++s) {
        // Each doorway takes four bytes: its x word, then its y word.
        const std::int32_t dx = TRY(rom::word_i(image, STATIONS + 4 * s));
        b.stations[s] = {dx, TRY(rom::word_i(image, STATIONS + 4 * s + 2))};
    }

    b.choices = TRY(bytes<CHOICE_COUNT>(image, CHOICES));
    // Needle mappings are byte offsets from the base mapping, with the same 16-bit wrap.
    const auto needle_bytes = TRY(bytes<16>(image, NEEDLE_MAPPINGS));
    for (std::size_t i = 0; i < needle_bytes.size(); ++i)
        b.needle_mappings[i] = static_cast<std::uint16_t>(b.base_mapping + needle_bytes[i]);
    b.rock_frames = TRY(rom::words<6>(image, ROCK_FRAMES));

    // Each of the nine palettes is 16 words, which gives the 32-byte stride.
    for (std::size_t k = 0; k < ENTRY_PALETTE_COUNT; ++k)
        b.entry_palettes[k] = TRY(rom::words<16>(image, ENTRY_PALETTES + 32 * k));

    b.station_facing = TRY(bytes<STATION_COUNT>(image, STATION_FACING));

    b.rise_frames = TRY(frames(image, RISE_FRAMES, RISE_COUNT, b.base_mapping));
    b.turn_frames = TRY(frames(image, TURN_FRAMES, TURN_COUNT, b.base_mapping));
    b.emerge_frames = TRY(frames(image, EMERGE_FRAMES, EMERGE_COUNT, b.base_mapping));
    b.needle_frames = TRY(frames(image, NEEDLE_FRAMES, NEEDLE_FRAME_COUNT, b.base_mapping));
    b.throw_frames = TRY(frames(image, THROW_FRAMES, THROW_COUNT, b.base_mapping));

    // Routine codes are one byte each, widened into the 16-bit routine list that appear indexes by
    // doorway.
    const auto next = TRY(bytes<STATION_COUNT>(image, NEXT_ROUTINES));
    for (std::size_t s = 0; s < next.size(); ++s) b.next_routines[s] = next[s];
    b.needle_plan = TRY(bytes<8>(image, NEEDLE_PLAN));
    b.needle_flags = TRY(bytes<16>(image, NEEDLE_FLAGS));

    // The x and y offsets lie in two separate runs of four signed bytes.
    for (std::size_t i = 0; i < b.needle_offsets.size(); ++i) {
        const std::int32_t dx = TRY(rom::signed_byte(image, NEEDLE_OFFSETS_X + i));
        b.needle_offsets[i] = {dx, TRY(rom::signed_byte(image, NEEDLE_OFFSETS_Y + i))};
    }

    b.half_turn = TRY(bosses::half_turn(image));
    b.slopes = TRY(bosses::slopes(image));

    // This is the byte plus one, so 9 gives 10. setup adds it to phase_health for the first
    // phase's full health.
    b.health_base = static_cast<std::uint16_t>(TRY(rom::byte(image, HEALTH_BASE)) + 1u);
    // This is four times the word plus four, so 5 gives 24. The interlude restores this amount
    // alone for the second phase, and appear fades the health palette in steps of four.
    b.phase_health = static_cast<std::uint16_t>(4u * TRY(rom::word(image, PHASE_HEALTH)) + 4u);
    const std::uint16_t set = TRY(rom::word(image, HEALTH_SET));
    b.health_palette = TRY(palette::HealthPalette::flasher(image, set));
    b.flash_colours = TRY(palette::Flasher::load(image)).colours;

    b.flash_ticks = TRY(rom::word(image, FLASH_TICKS));
    b.rise_ticks = TRY(rom::word_i(image, RISE_TICKS));
    b.rise_speed = TRY(rom::signed_word(image, RISE_SPEED));
    b.blast_offsets = TRY(bosses::blast_offsets(image));
    b.needle_damage = TRY(rom::byte(image, NEEDLE_DAMAGE));
    b.rock_damage = TRY(rom::byte(image, ROCK_DAMAGE));
    b.spike_damage = TRY(rom::byte(image, SPIKE_DAMAGE));
    using sound_events::Table;
    // Each of the nine rows is resolved in the effects table. Boss6::sound and needles later index
    // the results.
    for (std::size_t i = 0; i < SOUND_ROWS.size(); ++i)
        b.sounds[i] = TRY(Table::command_at(Table::Effects, image, SOUND_ROWS[i]));
    b.death_colours = TRY(rom::words<16>(image, DEATH_COLOURS));
    return b;
}

}  // namespace bosses::boss6
