/*
 * Reads each round's 16-byte boss record and its jump entry from the image, maps round indexes to
 * boss behaviours, and reads the slope, direction and blast tables several bosses share.
 * `add_to_roster` first stores the part behaviours, then checks the section mode word through
 * `record`, and only on a boss part builds the round's behaviour with `fight`. Each read goes
 * through TRY, so the first unreadable value or failed check ends the call with its message.
 */
#include "bosses/bosses.hpp"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/boss1/boss1.hpp"
#include "bosses/boss2/boss2.hpp"
#include "bosses/boss3/boss3.hpp"
#include "bosses/boss3/parts.hpp"
#include "bosses/boss4/boss4.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss7/boss7.hpp"
#include "bosses/boss6/boss6.hpp"

namespace bosses {

namespace {

constexpr std::uint16_t PUPPET_CODE = 0x78;
constexpr std::size_t RECORD_SIZE = 16;
constexpr std::size_t JUMP_SIZE = 6;
// The stage's section mode word: bit 12 marks a boss part.
constexpr std::uint16_t MODE_BOSS = 0x1000;

// `count` pairs of `size`-byte values from `at`, the first value of each
// pair first, stopping at the first that cannot be read.
template <typename Read>
Result<std::vector<Pair>> pairs(std::uint32_t at, std::size_t count, std::size_t size, Read&& read) {
    std::vector<Pair> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Pair i starts at `at + 2*size*i`. With words, pair 3 reads at +12 and +14.
        const std::size_t first = at + 2 * size * i;
        // The first value is read in its own statement, because the order in which arguments are
        // evaluated is unspecified. This way the first value's failure is always the one reported.
        const std::int32_t a = TRY(read(first));
        out.emplace_back(a, TRY(read(first + size)));
    }
    return out;
}

}  // namespace

Result<BossRecord> BossRecord::load(rom::Image image, std::size_t index) {
    if (index >= ROUND_INDEXES) return fail(fmt::format("no boss record for round index {}", index));
    // Index 2 checks the jump at BOSS_JUMPS+12 and reads the record at BOSS_RECORDS+32.
    const std::size_t jump = BOSS_JUMPS + JUMP_SIZE * index;
    if (TRY(rom::word(image, jump)) != JMP_L) return fail(fmt::format("Boss_Jumps entry at ${:05x} is not jmp.l", jump));
    BossRecord r;
    r.index = index;
    r.address = BOSS_RECORDS + RECORD_SIZE * index;
    r.contact_damage = TRY(rom::byte(image, r.address + 6));
    r.health_minus_one = TRY(rom::byte(image, r.address + 7));
    // Record layout: x at +0, y at +2, score at +4, damage and health bytes at +6 and +7, and two
    // spare words at +8 and +10.
    r.x = TRY(rom::signed_word(image, r.address));
    r.y = TRY(rom::signed_word(image, r.address + 2));
    r.score = TRY(rom::word(image, r.address + 4));
    r.word_8 = TRY(rom::word(image, r.address + 8));
    r.word_10 = TRY(rom::word(image, r.address + 10));
    // The routine is the long that follows the jmp.l word.
    r.routine = TRY(rom::pointer(image, jump + 2));
    return r;
}

play::spawns::Spawn BossRecord::spawn() const {
    return play::spawns::Spawn{
        .address = address,
        .handler = routine,
        .x = x,
        .y = y,
        .flags = BOSS_SPAWN_FLAGS,
        .code = enemies::BOSS_CODE,
        .score = score,
        .placeholder = 0,
        .contact_damage = contact_damage,
        .health_minus_one = health_minus_one,
    };
}

// The puppet is loaded first and its message wins, but it is stored only once
// the mech part is too: a failed registration leaves the roster as it was.
Result<void> register_parts(rom::Image image, enemies::Roster& roster) {
    auto puppet = std::make_shared<const boss3::parts::Puppet>(TRY(boss3::parts::Puppet::load(image)));
    TRY(boss5::register_parts(image, roster));
    roster.add(PUPPET_CODE, std::move(puppet));
    return {};
}

Result<void> add_to_roster(rom::Image image, stage::id::StageId stage, enemies::Roster& roster) {
    TRY(register_parts(image, roster));
    // The record is loaded only to decide and validate. Round 0 becomes index 255, so both the
    // record and the fight fail.
    if (TRY(record(image, stage))) roster.boss = TRY(fight(image, static_cast<std::uint8_t>(stage.round - 1)));
    return {};
}

Result<std::optional<BossRecord>> record(rom::Image image, stage::id::StageId stage) {
    if ((TRY(play::spawns::mode_flags(image, stage)) & MODE_BOSS) == 0) return std::nullopt;
    // The round wraps as the byte it is: round 0 asks for index 255.
    return TRY(BossRecord::load(image, static_cast<std::uint8_t>(stage.round - 1)));
}

Result<enemies::SharedBehavior> fight(rom::Image image, std::uint32_t round_index) {
    if (round_index >= ROUND_INDEXES) return fail(fmt::format("no boss handler for round index {}", round_index));
    if (round_index == 0) return boss1::fight(image);
    if (round_index == 1) return boss2::fight(image);
    if (round_index == 2) return boss3::fight(image);
    if (round_index == 3) return boss4::fight(image);
    if (round_index == 4) return boss5::fight(image);
    if (round_index == 5) return boss6::fight(image);
    return boss7::fight(image);
}

std::span<const std::uint8_t> art_sets(std::uint32_t round_index) {
    // Only indexes 6 and 7, which both run boss 7, load art.
    if (round_index >= 6 && round_index < ROUND_INDEXES) return boss7::ART_SETS;
    return {};
}

Result<std::array<std::uint8_t, SLOPE_COUNT>> slopes(rom::Image image) {
    return rom::bytes<SLOPE_COUNT>(image, SLOPES);
}

Result<std::vector<Pair>> half_turn(rom::Image image) {
    // This reads 64 pairs of 2-byte values, 256 bytes from HALF_TURN.
    return pairs(HALF_TURN, HALF_TURN_COUNT, 2, [&](std::size_t at) { return rom::signed_word(image, at); });
}

Result<std::vector<Pair>> blast_offsets(rom::Image image) {
    return pairs(BLAST_OFFSETS, BLAST_OFFSET_COUNT, 1, [&](std::size_t at) { return rom::signed_byte(image, at); });
}

}  // namespace bosses
