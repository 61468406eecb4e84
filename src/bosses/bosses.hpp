#pragma once

// What the roster and the combat state ask of the bosses: the boss parts'
// behaviours, the part's boss record and the boss behaviour of a round, and
// the cartridge tables several bosses read.
//
// Every boss has a folder bosses/bossN/ with the same files for the same jobs;
// a boss without a job lacks its file:
//   bossN.hpp     the behaviour the roster drives and the constants it holds
//   load.cpp      reading those constants from the image, in the routine's
//                 order, so the first unreadable one names itself; load.hpp
//                 when a record or reader is shared beyond the behaviour
//   state.hpp     where the fight keeps its state in the boss object: work
//                 words, flag bits, routine numbers and the small steps on
//                 them the other files share; state.cpp when packing it takes
//                 code
//   tick.cpp      the behaviour's entry points: activation, the hits it takes
//                 and `update`, the steps around the routine each tick
//   routines.cpp  the routine state machine: a short dispatch over one named
//                 function per routine
//   attacks.cpp   shots, projectiles and attack moves
//   parts.cpp     the part objects and pieces that follow the body, with
//                 their effects; parts.hpp when they are behaviours of their own
//   effects.cpp   what a boss shows and throws off beside its body: colours,
//                 animation, sparks, debris, attached pieces
//   register.cpp  `fight`, the boss behaviour of its round, and the part
//                 behaviours it stores in the roster

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "play/spawns.hpp"
#include "enemies/roster.hpp"

namespace bosses {

// Eight 16-byte boss records, one per round index.
inline constexpr std::uint32_t BOSS_RECORDS = 0x2A32E;
// Boss_Jumps: one JMP (xxx).L per round index, 6 bytes apart.
inline constexpr std::uint32_t BOSS_JUMPS = 0x2A4D4;
inline constexpr std::uint16_t JMP_L = 0x4EF9;
inline constexpr std::size_t ROUND_INDEXES = 8;

// Shared tables: 64 slope bytes, 64 pairs of signed words (a half turn of
// directions) and 13 pairs of signed bytes (where a blast's pieces start).
inline constexpr std::uint32_t SLOPES = 0x1F68E;
inline constexpr std::uint32_t HALF_TURN = rom::address::HALF_TURN;
inline constexpr std::uint32_t BLAST_OFFSETS = 0x34B56;
inline constexpr std::size_t SLOPE_COUNT = 64;
inline constexpr std::size_t HALF_TURN_COUNT = 64;
inline constexpr std::size_t BLAST_OFFSET_COUNT = 13;

// The spawn flags of the boss's entry: never activated by the window, the
// boss starts active.
inline constexpr std::uint16_t BOSS_SPAWN_FLAGS = 0x8000;

using Pair = std::pair<std::int32_t, std::int32_t>;

// Where a round's boss stands, how much health it has and which 68000
// routine runs it.
struct BossRecord {
    // The round index it was read for.
    std::size_t index = 0;
    // The 16-byte record's address.
    std::size_t address = 0;
    // The target of the round's Boss_Jumps entry.
    std::uint32_t routine = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Word +4, laid out like the per-code tables at $68A8: the BCD score
    // word, then the contact damage and health bytes. The boss object itself
    // starts at mapping 0.
    std::uint16_t score = 0;
    // Damage of the body on contact, for bosses whose body touches the player.
    std::uint8_t contact_damage = 0;
    std::uint8_t health_minus_one = 0;
    // Read and kept; nothing uses them.
    std::uint16_t word_8 = 0;
    std::uint16_t word_10 = 0;

    // Record `index` and its Boss_Jumps target.
    static Result<BossRecord> load(rom::Image image, std::size_t index);

    // The one spawn entry of a boss part: code 0x100, so the roster's boss
    // slot drives it.
    play::spawns::Spawn spawn() const;

    friend bool operator==(const BossRecord&, const BossRecord&) = default;
};

// Stores the boss parts' behaviours in the roster: the round-3 puppet under
// code 0x78, then the round-5 mech part under 0x7C. Every stage part loads
// them, so damaged part data fails every part.
Result<void> register_parts(rom::Image image, enemies::Roster& roster);

// The boss parts' behaviours, then on a boss part the round's boss under
// `enemies::BOSS_CODE`: what the bosses add to a stage part's roster.
Result<void> add_to_roster(rom::Image image, stage::id::StageId stage, enemies::Roster& roster);

// The part's boss record; none for a part that is no boss part. The section
// mode word's message when it cannot be read.
Result<std::optional<BossRecord>> record(rom::Image image, stage::id::StageId stage);

// The boss behaviour of a round index (the round minus one); index 7 shares
// boss 7.
Result<enemies::SharedBehavior> fight(rom::Image image, std::uint32_t round_index);
// The boss-art sets the boss of a round index loads during its fight (the
// boss-art signal's set byte); empty for bosses that load none.
std::span<const std::uint8_t> art_sets(std::uint32_t round_index);

Result<std::array<std::uint8_t, SLOPE_COUNT>> slopes(rom::Image image);
// Pairs (first word, second word).
Result<std::vector<Pair>> half_turn(rom::Image image);
// Pairs (first byte, second byte).
Result<std::vector<Pair>> blast_offsets(rom::Image image);

}  // namespace bosses
