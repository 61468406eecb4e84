/*
 * Provides two readers. `round_sources` goes through every substage of the wanted round, then each
 * part its sections list, and collects the addresses of spawn records with the given code into a
 * sorted set. `pairs` reads 4-byte records (a word and a signed word) until it finds one whose
 * first word has bit 15 set.
 */
#include "enemies/round4/sources.hpp"

#include "base/try.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"
#include "play/spawns.hpp"

namespace enemies::round4 {

namespace {

// The 32nd pair without an end word fails the list.
constexpr std::size_t MAX_PAIRS = 32;

}  // namespace

Result<std::set<std::size_t>> round_sources(rom::Image image, unsigned round, std::uint16_t code) {
    std::set<std::size_t> out;
    for (const stage::id::StageId& substage : TRY(stage::id::all_substages(image))) {
        if (substage.round != round) continue;
        // Rounds and substages count from 1, but the sections reader takes them from 0.
        const auto sections = TRY(stage::sections::sections(image, substage.round - 1u, substage.substage - 1u));
        for (std::size_t part = 0; part < sections.size(); ++part) {
            const stage::id::StageId id{substage.round, substage.substage, static_cast<std::uint8_t>(part)};
            const auto records = play::spawns::spawn_records(image, id);
            // A part whose records cannot be read adds nothing and does not fail the call.
            if (!records) continue;
            for (const play::spawns::Spawn& spawn : *records)
                if (spawn.code == code) out.insert(spawn.address);
        }
    }
    return out;
}

Result<std::vector<std::pair<std::int16_t, std::int32_t>>> pairs(rom::Image image, std::size_t address) {
    std::vector<std::pair<std::int16_t, std::int32_t>> out;
    for (std::size_t at = address;; at += 4) {
        const std::uint16_t first = TRY(rom::word(image, at));
        // The terminator is checked before its second word is read and is not returned. A first
        // word of 0x8000 ends the list.
        if ((first & 0x8000) != 0) return out;
        out.emplace_back(static_cast<std::int16_t>(first), TRY(rom::signed_word(image, at + 2)));
        // The size is checked after the push, so a 32nd unterminated pair fails the read and at
        // most 31 pairs come back.
        if (out.size() == MAX_PAIRS) return fail("unterminated pair list");
    }
}

}  // namespace enemies::round4
