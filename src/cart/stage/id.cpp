/*
 * Reads round counts, stage routine tables and music rows from fixed addresses in the cartridge
 * image. Every read goes through rom lookups that fail past the image's end, and TRY hands those
 * failures up unchanged.
 */
#include "cart/stage/id.hpp"
#include "cart/addresses.hpp"

#include "cart/stage/sections.hpp"
#include "base/try.hpp"

namespace stage::id {

namespace {
// Music rows per round: 16 bytes per round, 8 per substage pair, one per part.
constexpr std::uint32_t PART_MUSIC = 0x60D6;
// Row used by a part whose mode has bit 12 set, one byte per round (from 1).
constexpr std::uint32_t BOSS_MUSIC = 0x6155;
// The sound-test music table: 16-byte rows, byte 0 the sound command.
constexpr std::uint32_t MUSIC_ROWS = rom::address::MUSIC_ROWS;
constexpr std::uint32_t CAMERA_LOCK_MUSIC = 0x59C6;
constexpr std::uint32_t ANIMATION_TABLES = 0x39602;
constexpr std::uint32_t SCENERY_TABLES = 0x39CD0;
}  // namespace

Result<std::uint16_t> substage_count(rom::Image image, unsigned round) {
    const std::uint16_t rounds = TRY(rom::word(image, ROUND_COUNT));
    // Round 0 wraps round - 1 to the largest unsigned value, so it fails the same way as a round
    // above the count.
    if (round - 1u >= rounds) return fail(fmt::format("round {} does not exist", round));
    const std::uint32_t record = TRY(rom::pointer(image, ROUND_TABLE + 4u * (round - 1u)));
    return rom::word(image, record);
}

Result<std::vector<StageId>> all_substages(rom::Image image) {
    const std::uint16_t rounds = TRY(rom::word(image, ROUND_COUNT));
    std::vector<StageId> out;
    // Only the low byte of the round and substage counts is used, so each number fits StageId's
    // 8-bit fields.
    for (unsigned r = 1; r <= (rounds & 0xFFu); ++r) {
        const std::uint16_t count = TRY(substage_count(image, r));
        for (unsigned s = 1; s <= (count & 0xFFu); ++s)
            out.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(s), 0});
    }
    return out;
}

Result<StageRoutines> stage_routines(rom::Image image, unsigned r, unsigned s) {
    StageRoutines out;
    // Round index r steps 8 bytes and substage s steps 2, so r = 1, s = 2 reads SCROLL_ROUTINES +
    // 12. The animation pointers step 8 per round and 4 per substage; the scenery pointers step 16
    // per round.
    out.scroll = TRY(rom::word(image, SCROLL_ROUTINES + 8u * r + 2u * s));
    out.plane_b = TRY(rom::word(image, PLANE_B_ROUTINES + 8u * r + 2u * s));
    out.palette = TRY(rom::word(image, PALETTE_ROUTINES + 8u * r + 2u * s));
    out.animation = TRY(rom::pointer(image, ANIMATION_TABLES + 8u * r + 4u * s));
    out.scenery = TRY(rom::pointer(image, SCENERY_TABLES + 16u * r + 4u * s));
    return out;
}

Result<std::uint8_t> stage_music(rom::Image image, StageId id) {
    const auto list = TRY(sections::sections(image, id.round - 1u, id.substage - 1u));
    if (id.part >= list.size()) return fail(fmt::format("{}: substage has {} parts", id, list.size()));
    std::uint8_t row = 0;
    if ((list[id.part].mode & 0x1000) != 0) {
        row = TRY(rom::byte(image, BOSS_MUSIC + id.round));
    } else {
        // Round 2, substage 3, part 1 reads PART_MUSIC + 16 + 0 + 1: odd substages take the first
        // 8 bytes of the round's row and even substages the second.
        row = TRY(rom::byte(image, PART_MUSIC + 16u * (id.round - 1u) + 8u * ((id.substage - 1u) & 1u) + (id.part & 7u)));
    }
    return rom::byte(image, MUSIC_ROWS + 16u * row);
}

Result<std::uint8_t> camera_lock_music(rom::Image image) { return rom::byte(image, CAMERA_LOCK_MUSIC); }

}  // namespace stage::id
