#pragma once

// The riding mode of the riding stages: the mount, its auto-scrolled view and
// its hazard warnings, and the companions that play the rider's death. No
// stage rides yet: `for_stage` finds no riding mode, and the riding ticks
// report nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "cart/assets/stage_assets.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"
#include "combat/hits.hpp"

namespace movement::player {
struct Player;
}

namespace combat {
struct Combat;
}

namespace special {

namespace warning {
// One warning entry; bits 2 and 3 of its flags show it.
struct Warning {
    std::uint16_t flags = 0;
    friend bool operator==(const Warning&, const Warning&) = default;
};
}  // namespace warning

namespace thrown {

// The boards a powered board slash throws; they follow the slash's pose.
struct SlashBoard {
    std::uint64_t pose = 0;     // the player animation whose slash carries the boards
    std::uint16_t mapping = 0;  // the boards' mapping

    // One tick of the boards, every tick of a board stage.
    void update(combat::Combat& combat, const movement::player::Player& player) const;
    friend bool operator==(const SlashBoard&, const SlashBoard&) = default;
};

// The rider thrown from the board while the player dies.
struct ThrownRider {
    // One tick while the death plays; `death_timer` is the death's counter.
    void update(combat::Combat& combat, const movement::player::Player& player, std::uint16_t death_timer,
                const assets::StageAssets& stage) const;
    friend bool operator==(const ThrownRider&, const ThrownRider&) = default;
};

// The wreck of the horse while the player dies.
struct HorseWreck {
    void update(combat::Combat& combat, std::uint16_t death_timer, const assets::StageAssets& stage) const;
    friend bool operator==(const HorseWreck&, const HorseWreck&) = default;
};

}  // namespace thrown

// What one riding tick asks of the game.
struct SpecialEvents {
    std::vector<std::uint8_t> sounds;
    std::vector<combat::hits::Signal> signals;
    bool killed = false;
    bool hurt = false;
    std::uint8_t ninjutsu = 255;  // the kind 0..3 whose cast starts, 255 none
};

struct Special {
    bool mount_sprite = false;       // a separate mount sprite is drawn (the horse)
    std::uint64_t mount_frame = 144;  // the player frame of the mount sprite
    std::optional<thrown::ThrownRider> thrown_rider;  // board stages
    std::optional<thrown::SlashBoard> slash_board;    // board stages
    std::vector<warning::Warning> warnings;
    std::optional<thrown::HorseWreck> horse_wreck;  // the horse stage
    std::int32_t scroll_x = 0;      // 24.8, the mount's x
    std::int32_t scroll_speed = 0;  // 24.8 per tick
    std::int32_t vy = 0;
    // A board stage (round 4); the horse otherwise. The board rides in poses
    // 56 and 59 and dies in pose 62, the horse in 48, 51 and 54.
    bool board = false;
    bool airborne = false;
    // The widescreen preview of approaching pickups and objects is shown.
    bool preview = false;
    // The next riding tick launches the mount.
    bool launch = false;

    static std::optional<Special> for_stage(rom::Image image, stage::id::StageId stage,
                                            const stage::sections::Section& section,
                                            const movement::player::Player& player);

    // One riding tick in place of the player's own movement.
    SpecialEvents tick(std::uint16_t held, std::uint16_t pressed, movement::player::Player& player,
                       combat::Combat& combat);
    // One tick while the player's death plays.
    SpecialEvents tick_dying(movement::player::Player& player, combat::Combat& combat);
    // The player's shown frame for the riding state.
    void animate(movement::player::Player& player, std::int32_t direction) const;
    // Starts the rider's death effects at the player's 24.8 position.
    void throw_rider(std::int32_t x, std::int32_t y, combat::Combat& combat) const;

    friend bool operator==(const Special&, const Special&) = default;
};

}  // namespace special
