#pragma once

// What a boss fight adds to play: the pad reversal and the camera-lock arena.

#include <cstdint>
#include <utility>

namespace game {

// The Left/Right reversal of boss fights and the ninjutsu-forbidden flag.
struct BossPad {
    std::uint16_t previous = 0;  // bits 0 and 1 of the held mask after reversal
    bool reversed = false;
    bool ninjutsu_forbidden = false;
    bool previous_reversed = false;

    // The held and pressed masks with Left and Right swapped while reversed.
    std::pair<std::uint16_t, std::uint16_t> read(std::uint16_t held, std::uint16_t pressed);
    friend bool operator==(const BossPad&, const BossPad&) = default;
};

// The camera-lock arena: where the camera is going and whether it arrived.
struct Arena {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t phase = 0;  // 0 advancing, 1 arrived
    friend bool operator==(const Arena&, const Arena&) = default;
};

}  // namespace game
