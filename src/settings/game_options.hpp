#pragma once

// The player's choices that the options screen edits, the settings file keeps
// in its [game] section and the game consults: every rule here is a pure
// function of the record and the cartridge's own option tables.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "cart/addresses.hpp"

namespace options {

using Image = std::span<const std::uint8_t>;

// Cartridge option tables.
inline constexpr std::uint32_t START_AMMO = rom::address::START_SHURIKENS;  // 8 starting shuriken counts
inline constexpr std::uint32_t LIVES_HEALTH = rom::address::LIVES_HEALTH;  // per level: lives, health
inline constexpr std::uint32_t LEVEL_SELECTORS = 0x8B65; // per level, 4 bytes apart
inline constexpr std::uint32_t EXTRA_LIFE_STEPS = 0x6186;  // 4 entries of two BCD words
inline constexpr std::uint32_t CONTINUES = 0x617C;       // 8 continue counts
inline constexpr std::uint32_t CONTROL_TYPES = 0x3C4C;   // 4 bytes per layout 1..3

inline constexpr std::uint8_t MELEE_ONLY = 8;  // the shuriken choice shown as "DISABLE"
inline constexpr std::uint8_t LAYOUTS = 6;

struct GameOptions {
    bool infinite = false;
    // Never stored in the settings file.
    bool invincible = false;
    std::uint8_t level = 0;      // 0..3; rules use level & 3
    std::uint8_t shurikens = 0;  // 0..7 index the starting counts; 8 is melee only
    std::uint8_t control = 0;    // 0..5

    // The shuriken count a life starts with.
    std::uint16_t start_ammo(Image image) const;
    // The lives a new game starts with and the player's full health.
    std::pair<std::uint8_t, std::uint8_t> lives_health(Image image) const;
    // The score step between extra lives, none when the level gives none.
    std::optional<std::uint32_t> extra_life_step(Image image) const;
    // The continues a new game starts with.
    std::uint8_t continues(Image image) const;

    friend bool operator==(const GameOptions&, const GameOptions&) = default;
};

// The byte at `address`, 0 outside the image: no option rule fails its caller.
std::uint8_t byte(Image image, std::uint32_t address);

// The held and newly pressed masks of one tick rewritten for a control layout.
std::pair<std::uint16_t, std::uint16_t> remap(Image image, std::uint8_t layout, std::uint16_t held,
                                              std::uint16_t pressed);

}  // namespace options
