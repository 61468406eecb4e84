// The swordsman's fight through the game's tick on the game preset's 7-3
// boss part.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bosses/boss7/boss7.hpp"
#include "bosses/boss7/state.hpp"
#include "game/game.hpp"
// The fixture names the game's stage ids, which the stage builder's own
// namespace would hide.
#include "support/game/game_fixture.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/bosses/boss_play.hpp"
#include "support/cart/cartridge.hpp"

namespace {

namespace work = bosses::boss7::work;
namespace routine = bosses::boss7::routine;

game::Game boss_game() {
    const auto stages = support::stage::default_stages();
    const auto part = static_cast<std::uint8_t>(stages.rounds[6].substages[2].parts.size() - 1);
    return support::fresh_game({7, 3, part});
}

std::size_t boss_index(const game::Game& g) {
    for (std::size_t i = 0; i < g.combat.lists.enemies.size(); ++i)
        if (g.combat.lists.spawns[g.combat.lists.enemies[i].spawn].code == enemies::BOSS_CODE) return i;
    throw std::runtime_error("no boss");
}

TEST(Boss7Play, TheSwordsmanDropsInShinesAndEndsThePart) {
    game::Game g = boss_game();
    ASSERT_NE(g.combat.loaded.roster.boss, nullptr);
    EXPECT_EQ(g.combat.loaded.roster.boss->label(0x100), "Boss7 $33102");
    const std::size_t boss = boss_index(g);
    g.tick(0, 0);
    const play::objects::Enemy& b = g.combat.lists.enemies[boss];
    EXPECT_EQ(b.routine, routine::DROP_IN);
    EXPECT_EQ(b.health, 0x4000);
    EXPECT_EQ(b.work[work::STAMINA], 20);

    int ticks = 0;
    while (g.combat.lists.enemies[boss].routine != routine::DECIDE && ticks < 2000) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(g.combat.lists.enemies[boss].routine, routine::DECIDE) << ticks;

    // The end routine hands the part on 128 ticks after it starts.
    play::objects::Enemy& e = g.combat.lists.enemies[boss];
    e.routine = routine::END;
    e.work[work::TIMER] = 0;
    ticks = 0;
    while ((g.flags & game::STAGE_CLEAR) == 0 && ticks < 400) {
        g.tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 128);
}

}  // namespace

namespace {

namespace flag = bosses::boss7::flag;
using Image = std::vector<std::uint8_t>;

constexpr std::uint16_t RIGHT = 0x02;
constexpr std::uint16_t JUMP = 0x10;
constexpr std::uint16_t ATTACK = 0x20;
// The push table the swordsman reads its marked poses from.
constexpr std::uint32_t REACTIONS = 0x344EC;

// The 7-3 boss part on `image` after `change`, played until the swordsman
// first decides.
game::Game deciding(Image image, const std::function<void(Image&)>& change = {}) {
    if (change) change(image);
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, support::boss_play::boss_part(7));
    if (!loaded) throw std::runtime_error(loaded.error());
    game::Game g = std::move(*loaded);
    const std::size_t boss = boss_index(g);
    while (g.combat.lists.enemies[boss].routine != routine::DECIDE) g.tick(0, 0);
    return g;
}

const bosses::boss7::Boss7& swordsman(const game::Game& g) {
    return dynamic_cast<const bosses::boss7::Boss7&>(*g.combat.loaded.roster.boss);
}

// Attack pressed every other tick, on a six-button layout whose Attack always
// swings, until a swing starts.
void start_swing(game::Game& g) {
    g.game_options.control = 4;
    for (int t = 0; t < 8 && g.combat.weapons.sword.state == combat::weapons::NO_SWING; ++t) {
        const std::uint16_t press = t % 2 == 0 ? ATTACK : 0;
        g.tick(press, press);
    }
    if (g.combat.weapons.sword.state == combat::weapons::NO_SWING) throw std::runtime_error("no swing started");
}

TEST(Boss7Play, TheGuardPushesThePlayerAwayOnTheSideItStands) {
    // The standing pose is one the guard answers.
    const game::Game deciding_game = deciding(support::game_image(), [](Image& image) { image.at(REACTIONS + 1) = 1; });
    struct Case {
        std::int32_t from_boss;
        std::int32_t push;
    };
    for (const Case& c : {Case{60, 2}, Case{-60, -2}}) {
        game::Game g = deciding_game;
        play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
        b.x = 160;
        b.work[work::GUARD_TIME] = 40;
        g.player.x = (b.x + c.from_boss) * 256;
        ASSERT_EQ(g.player.animator.pose, 1u);
        std::int32_t x = g.player.position().first;
        for (int t = 0; t < 8; ++t) {
            g.tick(0, 0);
            const std::int32_t now = g.player.position().first;
            EXPECT_EQ(now, x + c.push) << c.from_boss << " px from the swordsman, tick " << t;
            x = now;
        }
    }
}

TEST(Boss7Play, TheGuardCannotPushThePlayerIntoAWallBehindIt) {
    // A wall rises from the floor in column 14 (x 224..239) of the arena; the
    // player walks up to it and stands with its back against it.
    constexpr std::int32_t WALL_X = 224;
    game::Game g = deciding(support::game_image(), [](Image& image) {
        image.at(REACTIONS + 1) = 1;
        support::boss_play::raise_wall(image, 7, WALL_X / 16, 20);
    });
    play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
    b.x = 120;
    b.work[work::TIMER] = 1000;
    g.player.x = (WALL_X - 24) * 256;
    for (int t = 0; t < 16; ++t) g.tick(RIGHT, t == 0 ? RIGHT : 0);
    for (int t = 0; t < 4; ++t) g.tick(0, 0);
    const std::int32_t against = g.player.position().first;
    ASSERT_LT(against, WALL_X);
    ASSERT_GT(against + 17, WALL_X) << "the spot the guard probes lies inside the wall";
    ASSERT_EQ(g.player.animator.pose, 1u);
    b.work[work::GUARD_TIME] = 40;
    for (int t = 0; t < 8; ++t) {
        g.tick(0, 0);
        EXPECT_EQ(g.player.position().first, against) << t;
    }
}

TEST(Boss7Play, AnArmedSwordsmanLungesAtAJumpingPlayer) {
    game::Game g = deciding(support::game_image());
    play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
    b.x = 120;
    b.work[work::FLAGS] |= static_cast<std::int32_t>(flag::ARMED);
    b.work[work::TIMER] = 1000;
    ASSERT_LT(40, swordsman(g).lunge_distance());
    g.player.x = (b.x + 40) * 256;
    // Standing within reach, the player is left alone.
    for (int t = 0; t < 4; ++t) g.tick(0, 0);
    ASSERT_EQ(b.routine, routine::DECIDE);
    g.tick(JUMP, JUMP);
    int ticks = 0;
    while (g.player.grounded != 0 && ticks < 20) {
        EXPECT_EQ(b.routine, routine::DECIDE);
        g.tick(JUMP, 0);
        ++ticks;
    }
    ASSERT_EQ(g.player.grounded, 0) << "the jump never left the ground";
    EXPECT_EQ(b.routine, routine::ATTACK);
    EXPECT_EQ(b.work[work::SUB], 4);
    EXPECT_NE(work::bits(b, work::FLAGS) & flag::LUNGING, 0u);
}

TEST(Boss7Play, TheHookCatchesThePlayerAndReelsItIn) {
    // The preset's hook shows mappings beyond the verified table and flies in
    // the floor. Here it shows mapping 925 and flies 16 pixels above the
    // floor, at a player with a body.
    game::Game g = deciding(support::boss_play::game_image_with_a_body(), [](Image& image) {
        support::put_word(image, 0x1F414, 925);
        support::put_word(image, 0x1F424, 925);
        const auto drop = static_cast<std::uint16_t>(image.at(0x1F366) << 8 | image.at(0x1F367));
        support::put_word(image, 0x1F2D8, static_cast<std::uint16_t>(drop + 16));
    });
    const std::uint8_t chain_damage = swordsman(g).chain_damage;
    const std::size_t boss = boss_index(g);
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    // The rising slash, facing the player, throws the chain and its hook.
    b.x = 120;
    b.facing = 1;
    b.routine = routine::ATTACK;
    b.work[work::SUB] = 16;
    b.work[work::ATTACK_STEP] = 0;
    b.work[work::ANIMATION] = swordsman(g).k<0x332EC>();
    b.work[work::FLAGS] = static_cast<std::int32_t>(flag::ARMED | flag::RESTART);
    g.player.x = (b.x + 100) * 256;
    const auto hook = [&]() -> play::objects::Projectile* {
        for (auto& p : g.combat.lists.projectiles)
            if (p.catches != 0) return &p;
        return nullptr;
    };
    int ticks = 0;
    while (hook() == nullptr && ticks < 20) {
        g.tick(0, 0);
        ++ticks;
    }
    ASSERT_NE(hook(), nullptr);
    // The player steps into the hook's path.
    g.player.x = hook()->x * 256;
    const std::uint8_t health = g.combat.status.health;
    ticks = 0;
    while (hook() != nullptr && hook()->caught == 0 && ticks < 10) {
        g.tick(0, 0);
        ++ticks;
    }
    ASSERT_NE(hook(), nullptr);
    ASSERT_EQ(hook()->caught, 1);
    // The touch hurts once and the hook holds on.
    g.tick(0, 0);
    ASSERT_NE(hook(), nullptr) << "the touch does not take the hook away";
    EXPECT_NE(hook()->alive, 0);
    EXPECT_EQ(g.combat.status.health, health - chain_damage);
    const std::int32_t reel_to = std::clamp(hook()->x + 32, g.player.camera_x + 40, g.player.camera_x + 280);
    for (int t = 0; t < 20; ++t) g.tick(0, 0);
    ASSERT_NE(hook(), nullptr);
    EXPECT_EQ(g.player.position().first, reel_to);
    EXPECT_EQ(g.combat.status.health, health - chain_damage);
}

TEST(Boss7Play, ARiposteFromTheDefaultParryCutsTheSwingShort) {
    game::Game g = deciding(support::game_image());
    play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
    b.x = 120;
    b.work[work::TIMER] = 1000;
    // The player swings facing away, far out of the swordsman's reach.
    g.player.x = (b.x + 100) * 256;
    g.player.facing = 0;
    const combat::weapons::Sword& sword = g.combat.weapons.sword;
    start_swing(g);
    // The default parry with 11 ticks left of its frame: the next tick leaves
    // 10, and the riposte comes then.
    b.routine = routine::PARRY;
    b.vx = 0;
    b.work[work::GUARD_TIME] = 0;
    b.work[work::FLAGS] = static_cast<std::int32_t>(flag::DEFAULT_PARRY);
    b.work[work::ANIMATION] = swordsman(g).k<0x342B6>() | 11 << 16;
    ASSERT_NE(b.mapping, swordsman(g).w<0x33C7C>());
    g.tick(ATTACK, 0);
    EXPECT_EQ(g.combat.pending.boss_results.strike_hit, 1);
    EXPECT_EQ(g.combat.pending.boss_results.strike_kind, 0);
    EXPECT_EQ(sword.state, combat::weapons::NO_SWING) << "the riposte ends the swing";
}

TEST(Boss7Play, ASwingMeetingTheParryFrameIsParriedAndEnds) {
    // The parry frames follow mapping 924 (the preset's lie beyond the
    // verified table), the first of them with a body box, and the sword's
    // box reaches in front of the player.
    game::Game g = deciding(support::game_image(), [](Image& image) {
        support::put_word(image, 0x33534, 924);
        support::boss_play::set_box(image, 925, 0, -24, 16, 24);
        support::boss_play::set_box(image, 210, 16, 31, 16, 12);
    });
    play::objects::Enemy& b = g.combat.lists.enemies[boss_index(g)];
    // Knocked back from its parry, the swordsman still shows the parry frame:
    // the sword's own strike passes through it, the swordsman parries.
    b.x = 120;
    b.routine = routine::KNOCKED_BACK;
    b.work[work::TIMER] = 1000;
    b.mapping = static_cast<std::uint16_t>(swordsman(g).parry_mapping() + 1);
    b.vx = b.vy = b.ax = b.ay = 0;
    g.player.x = (b.x - 20) * 256;
    g.player.facing = 0;
    const combat::weapons::Sword& sword = g.combat.weapons.sword;
    start_swing(g);
    // Attack pressed again and again: the follow-up slash carries the swing
    // into its active window.
    int ticks = 0;
    while (g.combat.pending.boss_results.strike_hit == 0 && ticks < 16) {
        EXPECT_NE(sword.state, combat::weapons::NO_SWING) << ticks;
        const std::uint16_t press = ticks % 2 == 1 ? ATTACK : 0;
        g.tick(press, press);
        ++ticks;
    }
    ASSERT_EQ(g.combat.pending.boss_results.strike_hit, 1) << "the swing never met the parry";
    EXPECT_EQ(g.combat.pending.boss_results.strike_kind, 2);
    EXPECT_EQ(sword.state, combat::weapons::NO_SWING) << "the parry ends the swing at " << sword.timer;
    EXPECT_EQ(g.combat.results.hit_stop, 0) << "a parry holds no picture";
}

TEST(Boss7Play, AStruckBladeBreaksAndSpendsTheSwing) {
    // The dash strike's blade shows mapping 925 (the preset's lie beyond the
    // verified table), and the sword's box reaches in front of the player.
    game::Game g = deciding(support::game_image(), [](Image& image) {
        support::put_word(image, 0x1F124, 925);
        support::put_word(image, 0x1F134, 925);
        support::boss_play::set_box(image, 210, 16, 31, 16, 12);
    });
    const std::size_t boss = boss_index(g);
    play::objects::Enemy& b = g.combat.lists.enemies[boss];
    const auto& strike = swordsman(g).animations.at(static_cast<std::size_t>(swordsman(g).k<0x33B42>() / 4) %
                                                    swordsman(g).animations.size());
    // The blade of the dash strike is out while the strike's last frame shows.
    b.x = 120;
    b.mapping = strike.back().mapping;
    b.work[work::TIMER] = 1000;
    b.work[work::FLAGS] = static_cast<std::int32_t>(flag::ENDED | flag::weapon(2));
    g.player.x = (b.x - 20) * 256;
    // A six-button layout, whose Attack always swings.
    g.game_options.control = 4;
    const auto blade = [&]() -> play::objects::Projectile* {
        for (auto& p : g.combat.lists.projectiles)
            if (p.kind == 2 && p.owner == boss) return &p;
        return nullptr;
    };
    bool struck = false;
    for (int t = 0; t < 30 && !struck; ++t) {
        // Attack pressed again and again: the follow-up slashes carry the
        // swing into its active window.
        const std::uint16_t press = t % 2 == 0 ? ATTACK : 0;
        g.tick(press, press);
        if (blade() != nullptr && blade()->struck != 0) {
            struck = true;
            EXPECT_NE(blade()->alive, 0) << "a struck blade is not shot down";
            EXPECT_EQ(g.combat.weapons.sword.state, combat::weapons::NO_SWING) << "the swing is spent";
        }
    }
    ASSERT_TRUE(struck);
    // The swordsman answers on its next tick with bit 1 of its age set.
    for (int t = 0; t < 4 && blade() != nullptr; ++t) g.tick(0, 0);
    EXPECT_EQ(blade(), nullptr);
    EXPECT_NE(work::bits(b, work::FLAGS) & flag::STRUCK, 0u);
    EXPECT_EQ(work::bits(b, work::FLAGS) & flag::weapon(2), 0u);
}

}  // namespace

