// Spawn records: the part's object list, joined with the per-code tables.

#include "play/spawns.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "cart/stage/sections.hpp"
#include "play/ported.hpp"
#include "video/mapping.hpp"

namespace play::spawns {

namespace {

// Round and substage are stored 1-based and converted to the 0-based indices the section reader
// takes, while part is already an index into the returned list, so part 3 of a two-section list
// fails.
Result<stage::sections::Section> section(rom::Image image, stage::id::StageId stage) {
    auto list = TRY(stage::sections::sections(image, stage.round - 1u, stage.substage - 1u));
    if (stage.part >= list.size()) return fail(fmt::format("{}: combat part outside recovered sections", stage));
    return std::move(list[stage.part]);
}

// MOVE.W #imm,d16(An): the destination register is free, the rest fixed.
constexpr std::uint16_t MOVE_W_IMM_MASK = 0xF1FF;
// The mask clears bits 9 to 11, the destination address register, so a word matches whichever
// register the instruction writes through.
constexpr std::uint16_t MOVE_W_IMM_DISP = 0x317C;
// The object's mapping field.
constexpr std::uint16_t MAPPING_FIELD = 0x000A;
// The scan steps 2 bytes at a time, so it covers 1024 bytes and treats every word as a possible
// opcode, not only instruction starts.
constexpr std::size_t SCAN_WORDS = 512;

}  // namespace

Result<std::uint16_t> mode_flags(rom::Image image, stage::id::StageId stage) {
    return TRY(section(image, stage)).mode;
}

Result<std::size_t> object_selection(rom::Image image, stage::id::StageId stage) {
    return TRY(section(image, stage)).object_records;
}

Result<std::vector<Spawn>> spawn_records(rom::Image image, stage::id::StageId stage) {
    const std::size_t list = TRY(object_selection(image, stage));
    std::vector<Spawn> out;
    for (std::size_t i = 0;; ++i) {
        // Records are 8 bytes each and start after the 32 bytes of graphics groups; for example,
        // record 2 sits at list + 48.
        const std::size_t at = list + GROUPS_SIZE + 8 * i;
        const std::uint16_t x = TRY(rom::word(image, at));
        // A first word with bit 15 set ends the list, so the marker is only recognised by its x.
        if (x & 0x8000) return out;
        const std::uint16_t code = TRY(rom::word(image, at + 6));
        // A code passes only with bits 0, 1 and 8 to 15 clear, so it is a multiple of 4 from 0 to
        // 0xFC and serves directly as an offset into the per-code tables.
        if (code & 0xFF03) return fail(fmt::format("unsupported object type ${:x}", code));
        Spawn spawn{
            .address = at,
            .x = x,
            .code = code,
            .score = TRY(rom::word(image, SCORES + code)),
            .contact_damage = TRY(rom::byte(image, CONTACT_DAMAGE + code)),
            .health_minus_one = TRY(rom::byte(image, HEALTH + code)),
        };
        spawn.handler = TRY(rom::pointer(image, HANDLERS + code));
        spawn.y = TRY(rom::signed_word(image, at + 2));
        spawn.flags = TRY(rom::word(image, at + 4));
        // Codes with a native behaviour never get a placeholder, so their handler is never
        // scanned.
        spawn.placeholder = enemies::ported(code) ? 0 : placeholder_mapping(image, spawn.handler);
        out.push_back(spawn);
        // The check runs after the push, so a 32nd record fails and a list of 31 must still end in
        // the marker.
        if (out.size() > MAX_SPAWNS) return fail("unterminated spawn list");
    }
}

std::uint16_t placeholder_mapping(rom::Image image, std::size_t handler) {
    for (std::size_t k = 0; k < SCAN_WORDS; ++k) {
        const std::size_t a = handler + 2 * k;
        const auto words = rom::words<3>(image, a);
        // A read that runs past the image ends the search with 0 rather than skipping ahead.
        if (!words) return 0;
        const auto [opcode, immediate, displacement] = *words;
        if ((opcode & MOVE_W_IMM_MASK) != MOVE_W_IMM_DISP || immediate < 1 ||
            immediate > mapping::LAST_VERIFIED || displacement != MAPPING_FIELD) {
            continue;
        }
        // The first matching instruction decides: if its mapping does not load, the result is 0
        // and no later match is tried.
        return rom::sprite_mapping(image, immediate) ? immediate : std::uint16_t{0};
    }
    return 0;
}

}  // namespace play::spawns
