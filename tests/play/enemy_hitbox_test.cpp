/*
 * Tests combat::mapping::enemy_hitbox, which places a box at the enemy's position. The box is the
 * mapping's box, or a stored box that takes its place. x is mirrored when facing is set, and y
 * when art word bit 0x1000 is set. Box::overlaps is strict and signed.
 */
#include "play/enemy_hitbox.hpp"

#include <gtest/gtest.h>

namespace {

using combat::mapping::Box;

TEST(EnemyHitbox, MirrorsAndStoredBoxes) {
    combat::mapping::Mappings maps;
    maps[5] = combat::mapping::Mapping{.pieces = {}, .box_x = -6, .box_y = 3, .box_half_width = 8, .box_half_height = 12};
    struct Case {
        const char* name;
        std::uint16_t mapping;
        std::uint8_t facing;
        std::optional<std::uint16_t> art_word;
        std::optional<Box> stored;
        Box box;
    };
    // With the enemy at (100, 50), mapping 5's offset (-6, 3) gives (94, 53); facing gives 106 and
    // the flip gives 47. The stored offset (4, -10) gives (104, 40), or (96, 60) when mirrored.
    const Case cases[] = {
        {"mapping box", 5, 0, {}, {}, {94, 53, 8, 12}},
        {"facing", 5, 1, {}, {}, {106, 53, 8, 12}},
        {"vertical flip", 5, 0, 0x1000, {}, {94, 47, 8, 12}},
        {"other art bits", 5, 0, 0xE800, {}, {94, 53, 8, 12}},
        {"both mirrors", 5, 1, 0x1000, {}, {106, 47, 8, 12}},
        {"stored box", 5, 0, {}, Box{4, -10, 20, 6}, {104, 40, 20, 6}},
        {"stored box facing", 5, 1, 0x1000, Box{4, -10, 20, 6}, {96, 60, 20, 6}},
        {"stored box, no mapping", 9, 0, {}, Box{4, -10, 20, 6}, {104, 40, 20, 6}},
        {"no mapping", 9, 1, 0x1000, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        play::objects::Enemy e;
        e.x = 100;
        e.y = 50;
        e.mapping = c.mapping;
        e.facing = c.facing;
        e.art_word = c.art_word;
        e.stored_box = c.stored;
        EXPECT_EQ(combat::mapping::enemy_hitbox(maps, e), c.box) << c.name;
    }
}

TEST(EnemyHitbox, TheZeroBoxIsAPointAtTheOrigin) {
    const Box zero{};
    EXPECT_TRUE(zero.overlaps(Box{3, -2, 4, 3}));
    // Touching edges do not count: centres 4 apart with half widths 0 and 4, or 3 apart with half
    // heights 0 and 3, do not overlap.
    EXPECT_FALSE(zero.overlaps(Box{4, 0, 4, 3}));
    EXPECT_FALSE(zero.overlaps(Box{0, -3, 4, 3}));
    // Signed half sizes: a box with a negative extent meets nothing at its centre.
    EXPECT_FALSE((Box{0, 0, -2, 4}).overlaps(Box{0, 0, 1, 1}));
}

}  // namespace
