/*
 * Fills `PlayerWeapons` with the spread velocities, steering directions and starting ninjutsu
 * count read from the cartridge image. It also answers two per-kind questions from the header's
 * tables: where a sword strike of a kind starts, and whether a pose holds the sword up against
 * shots.
 */
#include "combat/weapons.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace combat::weapons {

namespace {

// Poses 3..35 that hold the sword up against shots from the front.
constexpr std::array<std::uint8_t, 33> BLOCKING_POSES{1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1,
                                                      0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1};
constexpr std::size_t FIRST_BLOCKING_POSE = 3;

}  // namespace

Result<PlayerWeapons> PlayerWeapons::load(rom::Image image) {
    PlayerWeapons w;
    // The words are unsigned: the cartridge scales them by 16 with a shift.
    for (std::size_t i = 0; i < w.spread_velocities.size(); ++i) {
        const std::uint32_t vx = TRY(rom::word(image, SPREAD_VELOCITIES + 4 * i));
        const std::uint32_t vy = TRY(rom::word(image, SPREAD_VELOCITIES + 4 * i + 2));
        // Example: a word of 0x0100 becomes a velocity of 0x1000 (4096).
        w.spread_velocities[i] = {static_cast<std::int32_t>(vx * 16), static_cast<std::int32_t>(vy * 16)};
    }
    for (std::size_t i = 0; i < DIRECTION_COUNT; ++i) w.directions[i] = TRY(rom::word(image, DIRECTIONS + 2 * i));
    // This byte is read straight from the image, so its bound is checked here.
    if (image.size() <= NINJUTSU_COUNT) return fail("missing ninjutsu count");
    w.ninjutsu = w.ninjutsu_start = image[NINJUTSU_COUNT];
    return w;
}

Point PlayerWeapons::sword_origin(std::uint8_t kind, std::int32_t x, std::int32_t y, bool left) const {
    Point base{x, y};
    // Kinds 3 and 4 start from anchor 0 and every other kind from anchor 1. Without anchors, the
    // player's (x, y) is used. A kind past the tables takes kind 0's offsets.
    if (anchors) base = (kind == 3 || kind == 4) ? (*anchors)[0] : (*anchors)[1];
    const std::size_t k = kind < SWORD_DX.size() ? kind : 0;
    const std::int32_t dx = left ? -SWORD_DX[k] : SWORD_DX[k];
    return {wrap::add32(base.x, dx), wrap::add32(base.y, SWORD_DY[k])};
}

bool pose_blocks(std::size_t pose) {
    // Example: pose 3 maps to entry 0 (blocks). Pose 36 and above, and poses 0..2, never block.
    if (pose < FIRST_BLOCKING_POSE || pose >= FIRST_BLOCKING_POSE + BLOCKING_POSES.size()) return false;
    return BLOCKING_POSES[pose - FIRST_BLOCKING_POSE] != 0;
}

}  // namespace combat::weapons
