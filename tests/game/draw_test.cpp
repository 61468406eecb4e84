/*
 * Checks what Game::draw produces. Golden checksums cover a stage's first picture. Other checks
 * cover the order of sprite-table entries and the line where each entry ends, which poses and
 * damage states show the player, which fade wins, and the practice bar. drawn draws into a frame
 * the caller supplies and returns that frame's sprite table. sprites counts the entries in a fresh
 * frame, so comparing against a base count shows whether the player's sprites were added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/game.hpp"
#include "support/cart/presets/game.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/golden.hpp"

namespace {

namespace tables = support::game_tables;

// The reference points into frame, so the frame must outlive every use of the result.
const render::sat::Sat& drawn(const game::Game& g, render::Frame& frame) {
    g.draw(frame);
    return frame.sprite_table();
}

std::size_t sprites(const game::Game& g) {
    render::Frame frame;
    return drawn(g, frame).entries.size();
}

TEST(GamePicture, FirstPictureOfAStagePart) {
    const game::Game g = support::fresh_game({1, 1, 0});
    render::Frame frame;
    g.draw(frame);
    support::expect_golden(frame, 0xa0b06bf57679d528, "game_1_1_part_0");
    render::Frame wide(render::WIDE_WIDTH);
    g.draw(wide);
    support::expect_golden(wide, 0xfe017dd2d9e98e82, "game_1_1_part_0_wide");
    render::Frame door(render::WIDTH);
    support::fresh_game({1, 2, 1}).draw(door);
    support::expect_golden(door, 0x8001a2aaf58598d3, "game_1_2_part_1");
}

TEST(GamePicture, SpritesInPaintersOrderWithTheWindowMasksLast) {
    game::Game g = support::fresh_game({1, 1, 0});
    render::Frame frame;
    const auto table = drawn(g, frame);
    ASSERT_GE(table.entries.size(), 6u);
    // The status strip's masks end the table, written at their own X.
    for (std::size_t i = table.entries.size() - 6; i < table.entries.size(); ++i) {
        const auto& s = table.entries[i].sprite;
        EXPECT_EQ(s.writer, render::SatWriter::Exact);
        EXPECT_TRUE(s.x == -128 || s.x == -127);
    }
    // Scenery comes first (the planes' pass), before any object sprite.
    bool object_seen = false;
    // Once any non-Scenery entry has appeared, a Scenery entry after it fails the check.
    for (const auto& e : table.entries) {
        if (e.sprite.writer == render::SatWriter::Scenery) EXPECT_FALSE(object_seen);
        else object_seen = true;
    }

    // The marker is a front sprite: right before the masks, after the player.
    g.combat.status.marker_switch = 4;
    render::Frame with_marker;
    const auto marked = drawn(g, with_marker);
    ASSERT_EQ(marked.entries.size(), table.entries.size() + 1);
    const auto& m = marked.entries[marked.entries.size() - 7].sprite;
    EXPECT_EQ(m.x, tables::marker_x(0, 0) - g.player.camera_x - 4);
    EXPECT_EQ(m.y, tables::marker_y(0) - g.player.camera_y - 8);
}

TEST(GamePicture, LayeredSpritesEndAtTheSplitLineExceptDuringNinjutsu) {
    game::Game g = support::fresh_game({1, 1, 0});
    g.combat.status.marker_switch = 8;
    g.scroll_models[0].split_line = 100;
    render::Frame frame;
    const auto table = drawn(g, frame);
    const std::size_t full = render::WIDTH * render::HEIGHT;
    const std::size_t cut = render::WIDTH * 101;
    std::size_t layered = 0;
    // The last seven entries are skipped here; they must run to full height instead.
    for (std::size_t i = 0; i + 7 < table.entries.size(); ++i) {
        if (table.entries[i].sprite.writer == render::SatWriter::Scenery) continue;
        EXPECT_EQ(table.entries[i].end, cut);
        ++layered;
    }
    EXPECT_GT(layered, 0u);  // the player
    for (std::size_t i = table.entries.size() - 7; i < table.entries.size(); ++i) EXPECT_EQ(table.entries[i].end, full);
    // Pose 64 is the casting case, and in it no entry is cut at the split line.
    g.player.animator.pose = 64;
    render::Frame casting;
    for (const auto& e : drawn(g, casting).entries) EXPECT_EQ(e.end, full);
}

TEST(GamePicture, PlayerVisibilityAndBlinking) {
    const game::Game base = support::fresh_game({1, 1, 0});
    game::Game hidden = base;
    hidden.player.animator.pose = 42;
    // Pose 42 hides the player, so without counts the sprites with no player drawn.
    const std::size_t without = sprites(hidden);
    ASSERT_GT(sprites(base), without);
    struct Case {
        std::uint32_t pose;
        std::uint16_t hurt;
        std::uint64_t tick;
        std::uint8_t shield;
        bool visible;
    };
    // Each row gives pose, invulnerable ticks, player tick, shield and whether the player is
    // visible. For pose 1 with 5 hurt ticks, the player is hidden on tick 2 and shown on tick 3.
    // With 4 hurt ticks, or with a shield, it is shown on tick 2.
    const Case cases[] = {
        {1, 0, 2, 0, true},   {1, 5, 2, 0, false}, {1, 5, 3, 0, true},  {1, 4, 2, 0, true},
        {1, 5, 2, 1, true},   {54, 0, 3, 0, false}, {43, 5, 2, 0, true}, {45, 5, 2, 0, true},
        {63, 5, 2, 0, false}, {64, 5, 2, 0, true},  {29, 5, 2, 0, true}, {50, 5, 2, 0, true},
    };
    for (const auto& c : cases) {
        game::Game g = base;
        g.player.animator.pose = c.pose;
        g.combat.status.invulnerable_ticks = c.hurt;
        g.player.ticks = c.tick;
        g.combat.weapons.shield = c.shield;
        EXPECT_EQ(sprites(g) > without, c.visible) << c.pose << " " << c.hurt << " " << c.tick;
    }
}

TEST(GamePicture, OnlyTheDeathFadeWhenBothOutFadesArePresent) {
    game::Game g = support::fresh_game({1, 1, 0});
    const auto checksum = [](const game::Game& game) {
        render::Frame f;
        game.draw(f);
        return f.checksum();
    };
    // With both out fades present, adding part_fade leaves the checksum unchanged. Dropping
    // death_fade then changes it, so only the death fade was applied.
    g.entered_fade = render::Fade::In(13);
    g.death_fade = render::Fade::Out(2);
    const auto death_only = checksum(g);
    g.part_fade = render::Fade::Out(12);
    EXPECT_EQ(checksum(g), death_only);
    g.death_fade.reset();
    EXPECT_NE(checksum(g), death_only);
}

TEST(GamePicture, PracticeBarShowsTheTrialsTime) {
    game::Game g = support::fresh_game({1, 1, 0});
    front_end::Front setup;
    setup.font = *g.font;
    setup.rom = g.rom;
    // start_practice needs a Front that carries the game's own font and ROM.
    g.start_practice(setup, true, nullptr);
    g.session->ticks = 3750;  // TIME 01:02.50, and NO GHOST
    render::Frame frame;
    g.draw(frame);
    support::expect_golden(frame, 0x7ccc3ba3e03b08e2, "game_time_trial");
    // Turning time_trial off changes the picture, so the bar in the golden frame depends on the
    // trial mode.
    g.session->time_trial = false;
    render::Frame explore;
    g.draw(explore);
    EXPECT_NE(explore.checksum(), frame.checksum());
}

}  // namespace
