#pragma once

// The riding mode of the riding stages: the mount, its auto-scrolled view and
// its hazard warnings. No stage rides yet: `for_stage` finds no riding mode.

#include <cstdint>
#include <optional>
#include <vector>

#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"

namespace movement::player {
struct Player;
}

namespace special {

namespace warning {
// One warning entry; bits 2 and 3 of its flags show it.
struct Warning {
    std::uint16_t flags = 0;
    friend bool operator==(const Warning&, const Warning&) = default;
};
}  // namespace warning

struct Special {
    bool mount_sprite = false;       // a separate mount sprite is drawn (the horse)
    std::uint64_t mount_frame = 144;  // the player frame of the mount sprite
    std::vector<warning::Warning> warnings;
    std::int32_t scroll_x = 0;      // 24.8, the mount's x
    std::int32_t scroll_speed = 0;  // 24.8 per tick
    std::int32_t vy = 0;
    bool airborne = false;
    // The widescreen preview of approaching pickups and objects is shown.
    bool preview = false;
    // The next riding tick launches the mount.
    bool launch = false;

    static std::optional<Special> for_stage(rom::Image image, stage::id::StageId stage,
                                            const stage::sections::Section& section,
                                            const movement::player::Player& player);
};

}  // namespace special
