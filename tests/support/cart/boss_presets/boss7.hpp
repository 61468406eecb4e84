#pragma once

// The round-7 boss's data for synthetic cartridges: its 24 animations, the
// volley list, the tables and the routine's constants. The "boss7" preset is
// the "boss1" preset (the stage preset, whose 7-3 boss part is the
// swordsman's arena, with round 1's boss, whose pose bytes at $344EC this
// boss reads too: poses 3 and 40 are marked) with round indexes 6 and 7's
// boss records, their Boss_Jumps entries to $33102, this data, and the arena
// the first art swap draws (two plane maps and a colour line at their fixed
// addresses). The sound bytes it reads sit in the sound-test rows of the
// "sound" preset and are left as they are.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::boss7 {

inline constexpr std::array<std::size_t, 2> ROUND_INDEXES = {6, 7};
inline constexpr std::uint32_t ROUTINE = 0x33102;

// A frame as stored: the frame byte (added to the frame base) and its ticks.
using FrameBytes = std::pair<std::uint8_t, std::uint8_t>;

struct SpawnPointDef {
    std::int16_t first = 0, second = 0;
    std::uint16_t third = 0;
    std::int16_t fourth = 0;
};

struct Data {
    std::uint16_t frame_base = 0;
    // Each written with an $FF end byte unless it has 64 frames or more.
    std::array<std::vector<FrameBytes>, 24> animations;
    // Written with an $80 end byte unless it has 128 entries or more.
    std::vector<std::uint8_t> sequence;
    std::array<std::pair<std::int8_t, std::int8_t>, 3> point_bytes{};
    std::array<std::pair<std::int16_t, std::int16_t>, 3> point_words{};
    std::array<std::array<std::uint8_t, 4>, 8> boxes{};
    std::array<std::int8_t, 2> offset_pair{};
    std::array<std::uint8_t, 9> energy_directions{}, energy_frames{};
    std::array<std::int8_t, 8> spread{};
    std::array<std::uint16_t, 16> start_palette{}, flash_palette{};
    // Index byte and the shot-damage byte it names, in load order.
    std::array<std::pair<std::uint8_t, std::uint8_t>, 6> damages{};
    std::array<std::pair<std::uint8_t, std::uint8_t>, 3> pieces_small{};
    std::array<std::pair<std::uint8_t, std::uint8_t>, 8> pieces{};
    std::array<SpawnPointDef, 8> spawn_points{};
    // Written with a $FFFF end word unless it has 16 or more.
    std::vector<std::uint16_t> burst_frames;
    std::uint16_t death_animation = 0;
    std::uint32_t dash_speed = 0;
    std::uint16_t dash_mapping = 0;
    // The routine's constants by address, each written as wide as it is read
    // (a byte, a word or 32 bits).
    std::map<std::uint32_t, std::uint32_t> constants;
};

// A whole fight with distinct values: animation k has k % 4 + 2 frames of
// mappings frame base + 8k + i lasting i + 2 ticks.
Data default_data();
void write_data(Cartridge& cart, const Data& data);

}  // namespace support::boss7
