#pragma once

// The special modes a stage part runs in, from its section's mode flags.

#include <cstdint>
#include <string_view>

namespace stage::flags {

enum class SpecialMode : std::uint8_t { Normal = 0, Horse = 1, Surf = 2, BossArena = 3 };

// Bit 12 an arena; else bits 7 and 8 surfing; bit 7 alone riding.
constexpr SpecialMode special_mode(std::uint16_t mode_flags) {
    if ((mode_flags & 0x1000u) != 0) return SpecialMode::BossArena;
    if ((mode_flags & 0x0180u) == 0x0180u) return SpecialMode::Surf;
    if ((mode_flags & 0x0080u) != 0) return SpecialMode::Horse;
    return SpecialMode::Normal;
}

constexpr std::string_view name(SpecialMode mode) {
    switch (mode) {
    case SpecialMode::Horse: return "Horse";
    case SpecialMode::Surf: return "Surf";
    case SpecialMode::BossArena: return "BossArena";
    case SpecialMode::Normal: break;
    }
    return "Normal";
}

}  // namespace stage::flags
