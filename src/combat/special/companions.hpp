#pragma once

// What the riding mode owns besides the mount: the warnings of hazards ahead,
// the boards a powered board slash throws, and the two sprites of the rider's
// death, the rider thrown off the board and the wreck of the horse. The
// sprites live as combat effects of kinds 26, 27 and 28; these only place and
// move them.

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/terrain.hpp"

namespace movement::player {
struct Player;
}

namespace combat {
struct Combat;
}

namespace special {

namespace warning {

// A warning on screen: its countdown and age; ages 12 to 15 of every 16 show
// and sound it.
struct Active {
    std::int32_t countdown = 0;
    std::uint16_t age = 0;
    friend bool operator==(const Active&, const Active&) = default;
};

inline constexpr std::size_t MAX_ACTIVE = 32;

struct Warnings {
    std::vector<std::int32_t> triggers;  // scroll positions in pixels
    std::size_t next = 0;
    std::vector<Active> active;

    static Result<Warnings> load(rom::Image image, unsigned round_index);
    // True when the warning sound plays this tick.
    bool tick(std::int32_t camera_x);

    friend bool operator==(const Warnings&, const Warnings&) = default;
};

}  // namespace warning

namespace thrown {

// The boards a powered board slash throws; they follow the slash's pose.
struct SlashBoard {
    std::uint64_t pose = 0;     // the player animation whose slash carries the boards
    std::uint16_t mapping = 0;  // the boards' mapping

    static Result<SlashBoard> load(rom::Image image);
    void allocate(combat::Combat& combat, std::int32_t x, std::int32_t y) const;
    // One tick of the boards, every tick of a board stage.
    void update(combat::Combat& combat, const movement::player::Player& player) const;
    friend bool operator==(const SlashBoard&, const SlashBoard&) = default;
};

// The rider thrown from the board while the player dies.
struct ThrownRider {
    std::uint64_t frame = 0;
    std::uint16_t split = 0;
    std::int32_t hop = 0;
    std::uint32_t spread = 0;
    std::uint32_t splash_drop = 0;
    std::uint16_t drop = 0;
    std::uint16_t mapping_a = 0;
    std::uint16_t mapping_b = 0;
    std::int32_t gravity = 0;
    std::uint16_t start = 0;
    std::uint16_t restart = 0;

    static Result<ThrownRider> load(rom::Image image);
    // One tick while the death plays; `death_timer` is the death's counter,
    // which the rider's first phase winds back.
    void update(combat::Combat& combat, movement::player::Player& player, std::uint16_t& death_timer,
                const game::terrain::Terrain& stage) const;
    friend bool operator==(const ThrownRider&, const ThrownRider&) = default;
};

// The wreck of the horse while the player dies.
struct HorseWreck {
    std::uint32_t drop = 0;
    std::uint16_t mapping_a = 0;
    std::uint16_t mapping_b = 0;
    std::int32_t vx = 0;  // 16.16
    std::int32_t gravity = 0;
    std::uint16_t start = 0;
    std::uint16_t duration = 0;
    std::uint16_t y_mask = 0;

    static Result<HorseWreck> load(rom::Image image);
    void update(combat::Combat& combat, std::uint16_t death_timer, const game::terrain::Terrain& stage) const;
    friend bool operator==(const HorseWreck&, const HorseWreck&) = default;
};

// Water or ground at stage pixel (x, y), as the death sprites test it.
bool lands_at(const game::terrain::Terrain& stage, std::int32_t x, std::int32_t y);

}  // namespace thrown

}  // namespace special
