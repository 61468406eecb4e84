// Round 1's boss part played through the game's tick on the "game" preset's
// image: the walker comes on, holds the player through its intro, walks up,
// and a ninjutsu strike's kill ends the part with its explosions and fade.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bosses/boss1/boss1.hpp"
#include "play/hits.hpp"
#include "game/game.hpp"
#include "support/cart/boss_presets/boss1.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace b1 = bosses::boss1;
using Image = std::vector<std::uint8_t>;

constexpr std::uint16_t DOWN = 0x08;
constexpr std::uint16_t ATTACK = 0x20;
// The reaction table: a byte per action code.
constexpr std::uint32_t REACTIONS = 0x2A798;

// The game image with round index 0's boss standing at `y` (the record's
// word +2), so that it fights at the player's height in the arena.
Image boss_at(std::int32_t y, const std::function<void(Image&)>& change = {}) {
    Image image = support::game_image();
    image.at(0x2A32E + 2) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) >> 8);
    image.at(0x2A32E + 3) = static_cast<std::uint8_t>(y);
    if (change) change(image);
    support::force_release_crc(image);
    return image;
}

// The boss part on `image` played until the walker walks and the intro's
// hold has let the player go, with the player `gap` pixels left of it.
game::Game walking(const Image& image, std::int32_t gap) {
    auto loaded = game::Game::load_stage(image, stage::id::StageId{1, 3, 0});
    if (!loaded) throw std::runtime_error(loaded.error());
    game::Game g = std::move(*loaded);
    while (g.combat.lists.enemies.at(0).routine != b1::WALK || g.player.frozen != 0) g.tick(0, 0);
    g.player.x = (g.combat.lists.enemies[0].x - gap) * 256;
    return g;
}

TEST(Boss1Play, TheWalkerComesOnWalksUpAttacksAndItsDeathEndsThePart) {
    const Image image = boss_at(448);
    auto loaded = game::Game::load_stage(image, stage::id::StageId{1, 3, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game& g = *loaded;
    const auto boss = [&]() -> const play::objects::Enemy& { return g.combat.lists.enemies.at(0); };

    // The first tick puts the boss at the camera's x + 200 and holds the arena.
    g.tick(0, 0);
    EXPECT_EQ(boss().x, g.player.camera_x + 200);
    EXPECT_EQ(boss().routine, b1::INTRO_1);
    EXPECT_EQ(boss().health, 6);
    EXPECT_EQ(g.combat.input.camera_locked, 1);

    // The intro forces the player's hold event on every tick it runs.
    int walking = 0;
    for (int t = 2; t <= 40 && walking == 0; ++t) {
        g.tick(0, 0);
        EXPECT_EQ(g.combat.pending.forced_event, 6) << t;
        // The player's check takes it a tick later: the player stands frozen.
        if (t >= 3) {
            EXPECT_EQ(g.player.frozen, 1) << t;
        }
        if (boss().routine == b1::WALK) walking = t;
    }
    EXPECT_EQ(walking, 28);
    g.tick(0, 0);
    EXPECT_EQ(g.player.frozen, 1);
    EXPECT_EQ(g.combat.pending.forced_event, 0);
    g.tick(0, 0);
    EXPECT_EQ(g.player.frozen, 0);
    {
        // The next player check reports the event an intro tick forced, once.
        game::Game copy = g;
        copy.combat.pending.forced_event = 6;
        const auto [x, y] = copy.player.position();
        const play::hits::HitCandidate none;
        auto first = copy.combat.check_player(x, y, false, copy.player.camera_x, copy.player.camera_y, none);
        EXPECT_EQ(first.event, 6);
        auto second = copy.combat.check_player(x, y, false, copy.player.camera_x, copy.player.camera_y, none);
        EXPECT_EQ(second.event, 0);
    }

    // It walks up to the player and swings attack A, showing weapon A.
    const std::int32_t start_x = boss().x;
    bool swung = false;
    int ticks = 0;
    for (; ticks < 400 && !swung; ++ticks) {
        g.tick(0, 0);
        swung = boss().routine == b1::ATTACK_A && boss().mapping == 925;
    }
    ASSERT_TRUE(swung);
    const auto [px, py] = g.player.position();
    EXPECT_LT(boss().x, start_x);
    EXPECT_LT(boss().x - px, 40);
    EXPECT_EQ(g.combat.pending.forced_event, 0);

    // A ninjutsu strike lands through the attack and kills it: the reel, 128
    // ticks of explosions, the whitening and the fade end the part.
    ASSERT_EQ(g.combat.strike_visible(g.player.camera_x, g.player.camera_y, 8), 1u);
    EXPECT_EQ(boss().health, 0);
    EXPECT_EQ(boss().state, play::objects::DYING);
    int cleared = 0;
    for (int t = 1; t <= 400 && cleared == 0; ++t) {
        g.tick(0, 0);
        if ((g.flags & game::STAGE_CLEAR) != 0) cleared = t;
        if (cleared == 0) {
            EXPECT_EQ(boss().lingering, 1) << t;
        }
    }
    EXPECT_EQ(cleared, 12 + 128 + 32 + 4 + 10);
    EXPECT_EQ(boss().lingering, 0);
    EXPECT_EQ(boss().mapping, 0);
    // Line 1 whitened all the way; line 2 whitened, then five steps toward
    // the death colours ($0E00 and $0EEE for colours 0 and 7).
    for (const std::uint16_t c : g.viewer.state.cram[1]) EXPECT_EQ(c, 0x0FFF);
    EXPECT_EQ(g.viewer.state.cram[2][0], 0x0EAA);
    EXPECT_EQ(g.viewer.state.cram[2][7], 0x0EEE);
}

TEST(Boss1Play, ThePlayersPoseIsTheActionCodeTheWalkerDecidesBy) {
    // What the player's pose is while crouching.
    game::Game probe = walking(boss_at(448), 60);
    probe.tick(DOWN, DOWN);
    const auto crouch = static_cast<std::uint32_t>(probe.player.animator.pose);
    ASSERT_LT(crouch, 56u);
    ASSERT_NE(crouch, 1u);
    // Crouching is a pose the walker guards against; standing (its answer
    // when the action code is missing) one it attacks.
    const Image image = boss_at(448, [&](Image& i) { i.at(REACTIONS + crouch) = 0xFF; });
    ASSERT_EQ(static_cast<std::int8_t>(image.at(REACTIONS + 1)), 1);
    game::Game g = walking(image, 60);
    auto& boss = g.combat.lists.enemies[0];
    int ticks = 0;
    while (boss.routine == b1::WALK && ticks < 200) {
        g.tick(DOWN, ticks == 0 ? DOWN : 0);
        ++ticks;
    }
    ASSERT_EQ(boss.routine, b1::DECIDE);
    EXPECT_EQ(g.player.animator.pose, crouch);
    g.tick(DOWN, 0);
    EXPECT_EQ(boss.routine, b1::GUARD);
    EXPECT_NE(boss.work[b1::FLAGS] & b1::GUARDING, 0);
}

TEST(Boss1Play, ASwingThatMeetsTheWalkerHoldsThePictureOnce) {
    game::Game g = walking(boss_at(448), 20);
    g.tick(ATTACK, ATTACK);
    const std::uint64_t swing = g.combat.weapons.sword.swing_id;
    ASSERT_NE(g.combat.weapons.sword.state, combat::weapons::NO_SWING);
    int met_at = -1;
    int frozen = 0;
    for (int t = 1; t < 30; ++t) {
        // Attack again while slashing: the follow-up pose carries the swing
        // into its active window.
        const std::uint16_t press = t == 2 ? ATTACK : 0;
        g.tick(press, press);
        if (g.freeze != 0) ++frozen;
        if (met_at < 0 && g.combat.pending.boss_results.attack_met != 0) {
            met_at = t;
            EXPECT_EQ(g.combat.pending.boss_results.attack_mark, support::boss1::default_boss1().block_mark);
            EXPECT_EQ(g.freeze, 1) << "the hit-stop of the meeting";
        }
    }
    ASSERT_GT(met_at, 0) << "the swing never met the walker";
    EXPECT_EQ(g.combat.pending.boss_results.swing, swing);
    EXPECT_EQ(frozen, 1) << "one hit-stop for the swing";
}

TEST(Boss1Play, TheExecutablePlaysTheBossPartAlikeTwice) {
    const support::TempDir dir;
    const std::string rom = (dir / "walker.bin").string();
    const Image image = boss_at(448);
    support::write_file(rom, std::string(image.begin(), image.end()));
    const std::vector<std::string> args{"--headless", "--play", "--rom", rom, "--frames", "600", "--round", "1",
                                        "--substage", "3", "--part", "0", "--mute"};
    const auto first = support::run_native(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.out.starts_with("Game: round=1-3 part=0 ticks=600 ")) << first.out;
    EXPECT_EQ(first.err, "ROM: USA (1993 retail) \u2014 native 60 Hz timing\n");
    const auto second = support::run_native(args);
    EXPECT_EQ(second.out, first.out);
}

}  // namespace
