// The seamless hand-off from 1-1 part 0 to part 1, played through the game
// tick: the player reaches the exit and the next part takes over in place.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "game/camera.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using movement::player::fixed;

TEST(SeamlessHandOff, TheNextPartTakesOverWhereThePlayerStands) {
    game::Game g = support::fresh_game({1, 1, 0});
    for (int t = 0; t < 30; ++t) g.tick(0, 0);  // down on the floor
    ASSERT_NE(g.player.grounded, 0);
    ASSERT_EQ(g.player.y, fixed(448));
    // 24 px short of the exit (1000, 432) is not there yet: the view follows
    // the player until it stands still.
    g.player.x = fixed(g.section().exit.first - 24);
    for (int t = 0; t < 120; ++t) g.tick(0, 0);
    ASSERT_EQ(g.stage.part, 0);
    const std::int32_t cx = g.player.camera_x, cy = g.player.camera_y;
    g.tick(0, 0);
    ASSERT_EQ(g.player.camera_x, cx);
    ASSERT_EQ(g.player.camera_y, cy);
    // 23 px short: reached.
    g.player.x = fixed(g.section().exit.first - 23) + 0x40;

    g.combat.status.stage_score = 1234;
    g.combat.status.health = 7;
    g.combat.status.lives = 2;
    g.combat.status.shurikens = 33;
    // Hurt a moment ago: the player stays out of harm in the next part.
    g.combat.status.invulnerable_ticks = 50;
    const std::int32_t shift = g.viewer.plane_b_shift;
    g.tick(0, 0);

    ASSERT_EQ(g.stage, (stage::id::StageId{1, 1, 1}));
    // Part 1's hand-off origin is (0x400, 0): the player keeps its place in a
    // 512-pixel window and its fraction; so does the camera.
    EXPECT_EQ(g.player.x, fixed(0x400 + (977 & 511)) + 0x40);
    EXPECT_EQ(g.player.y, fixed(448 & 511));
    EXPECT_EQ(g.player.camera_x, 0x400 + (cx & 511));
    EXPECT_EQ(g.player.camera_y, cy & 511);
    EXPECT_EQ(g.viewer.plane_b_shift, shift + cx - (0x400 + (cx & 511)));
    // Part 1's stage, enemies and objects, with the player's status carried.
    EXPECT_EQ(g.assets().data.stage, (stage::id::StageId{1, 1, 1}));
    ASSERT_EQ(g.combat.lists.spawns.size(), 2u);
    EXPECT_EQ(g.combat.lists.spawns[0].code, 0x20);
    EXPECT_EQ(g.combat.lists.spawns[1].code, 0x24);
    EXPECT_EQ(g.combat.status.stage_score, 1234u);
    EXPECT_EQ(g.combat.status.health, 7);
    EXPECT_EQ(g.combat.status.lives, 2);
    EXPECT_EQ(g.combat.status.shurikens, 33);
    EXPECT_EQ(g.combat.status.invulnerable_ticks, 49) << "the player check counted one tick down before the exit";
    EXPECT_EQ(g.flags & (game::STAGE_CLEAR | game::ENTER_PART), 0);
    // A touch in the new part does no harm yet.
    g.combat.pending.contact_result = play::hits::HIT_NORMAL;
    g.combat.pending.contact_damage = 1;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.status.health, 7);
}

// 1-1 without enemies, its two parts' scroll words (section word 13) set.
game::Game scrolling_game(std::uint16_t first, std::uint16_t second) {
    std::vector<std::uint8_t> image = support::without_enemies(support::game_image(), {{1, 1, 0}, {1, 1, 1}});
    const game::Game plain = support::fresh_game({1, 1, 0});
    support::put_word(image, plain.sections[0].address + 2 * 13, first);
    support::put_word(image, plain.sections[1].address + 2 * 13, second);
    support::force_release_crc(image);
    auto g = game::Game::load_stage(image, {1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

TEST(SeamlessHandOff, TheScrollKeepsItsSpeedsAndTakesTheNewPartsFlags) {
    constexpr std::uint16_t RIGHT = 0x02;
    // Before: no scroll; one waiting for a lift (vertical, 3/16 px a tick);
    // one running down at 1/16 px a tick from the second tick.
    const std::uint16_t before[] = {0x0000, 0x0308, 0x010A};
    struct Case {
        std::uint16_t word;
        bool vertical, horizontal, running, delay;
    };
    const Case cases[] = {
        {0x0208, true, false, true, false},   // no bit 0: runs at once
        {0x020B, true, false, true, true},    // bits 0 and 1: runs one tick late
        {0x0209, true, false, false, false},  // bit 0 alone: waits
        {0x0106, false, true, true, false},   // bit 1 without bit 0: no tick late
        {0x0300, false, false, true, false},
        {0x0000, false, false, true, false},
    };
    for (const std::uint16_t first : before) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << "after $" << first << ", word $" << c.word);
            game::Game g = scrolling_game(first, c.word);
            const game::camera::CameraAutoScroll made(first, g.player.camera_x, g.player.camera_y);
            ASSERT_EQ(g.auto_scroll, made);
            // Walk to the exit.
            game::camera::CameraAutoScroll last;
            for (int t = 0; t < 3000 && g.stage.part == 0; ++t) {
                last = g.auto_scroll;
                g.tick(RIGHT, 0);
            }
            ASSERT_EQ(g.stage.part, 1);
            ASSERT_FALSE(g.death);
            // What the hand-off's tick did to the scroll before the exit:
            // one step of its own.
            game::camera::CameraAutoScroll stepped = last;
            stepped.tick();
            const auto& s = g.auto_scroll;
            EXPECT_EQ(s.speed_x, made.speed_x);
            EXPECT_EQ(s.speed_y, made.speed_y);
            EXPECT_EQ(s.fraction_x, stepped.fraction_x);
            EXPECT_EQ(s.fraction_y, stepped.fraction_y);
            EXPECT_EQ(s.vertical, c.vertical);
            EXPECT_EQ(s.horizontal, c.horizontal);
            EXPECT_EQ(s.running, c.running);
            EXPECT_EQ(s.delay, c.delay);
            EXPECT_EQ(s.step_y, 0);
            // The re-based camera: part 1's origin is (0x400, 0).
            EXPECT_EQ(s.x, g.player.camera_x);
            EXPECT_EQ(s.y, g.player.camera_y);
            EXPECT_GE(s.x, 0x400);
            EXPECT_LT(s.x, 0x400 + 512);
        }
    }
}

}  // namespace
