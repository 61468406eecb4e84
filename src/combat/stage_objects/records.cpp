/*
 * Reads a stage part's placed-object records from the cartridge image: the substage's slot in the
 * table at RECORD_LISTS points to per-part list pointers, and the part's list is a run of 16-byte
 * records ended by a word with bit 15 set. Boss parts and substages whose list pointer reads zero
 * get no records.
 */
#include "combat/stage_objects/records.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "play/spawns.hpp"

namespace stage_objects::records {

namespace {

constexpr std::uint16_t BOSS_PART = 0x1000;
// Round 2 substage 2 gives every part the list of part 0.
constexpr std::uint32_t SHARED_LIST = 9;

}  // namespace

Result<std::vector<Record>> stage_records(rom::Image image, stage::id::StageId stage) {
    const std::uint16_t mode = TRY(play::spawns::mode_flags(image, stage));
    if (mode & BOSS_PART) return std::vector<Record>{};
    // Slots run by substage then round: round 1, substage 2 gives slot 8.
    const std::uint32_t d = 8u * (stage.substage - 1u) + (stage.round - 1u);
    const std::size_t lists = TRY(rom::pointer(image, RECORD_LISTS + 4u * d));
    if (TRY(rom::raw_pointer(image, lists)) == 0) return std::vector<Record>{};
    std::size_t at = TRY(rom::pointer(image, lists + (d == SHARED_LIST ? 0u : 4u * stage.part)));
    std::vector<Record> out;
    for (;; at += RECORD_SIZE) {
        const std::uint16_t kind = TRY(rom::word(image, at));
        if (kind & 0x8000) return out;
        // A 33rd record fails the load, since the spawned mask has 32 bits.
        if (out.size() == MAX_RECORDS)
            return fail(fmt::format("{}: more than {} stage objects at ${:05X}", stage, MAX_RECORDS, at));
        Record r{.address = at, .kind = kind};
        r.x0 = TRY(rom::signed_word(image, at + 2));
        r.x1 = TRY(rom::signed_word(image, at + 4));
        r.y0 = TRY(rom::signed_word(image, at + 6));
        r.y1 = TRY(rom::signed_word(image, at + 8));
        r.x = TRY(rom::signed_word(image, at + 10));
        r.y = TRY(rom::signed_word(image, at + 12));
        r.param = TRY(rom::word(image, at + 14));
        out.push_back(r);
    }
}

}  // namespace stage_objects::records
