// The player's attacks and the hits on the player inside a whole game tick,
// on a part of the combat-ready image: a shuriken thrown from the tape's
// Attack press flies, strikes an enemy and lands on the next tick; an enemy
// shot that reaches the player hurts it and makes it invulnerable, and a
// knockdown or a throw keeps it so while it lasts; the six-button layouts
// pick the attack; a grabber's hold is broken by presses.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "game/game.hpp"
#include "enemies/round3/grabber.hpp"
#include "settings/game_options.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/game.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

constexpr std::uint16_t ATTACK = 0x20;

game::Game combat_ready_game() {
    auto g = game::Game::load_stage(support::preset_image("combat-ready"), stage::id::StageId{1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

// The combat-ready game after 30 ticks without buttons: the player stands at
// its start, facing right.
game::Game settled_game() {
    game::Game g = combat_ready_game();
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    return g;
}

TEST(PlayerCombat, AThrownShurikenStrikesAnEnemyAndLandsNextTick) {
    game::Game g = combat_ready_game();
    // The enemy at (384, 416) behaves as a plain target with the shuriken's box.
    auto target = std::make_shared<support::enemies::ScriptedBehavior>();
    g.combat.loaded.roster.add(0x24, target);
    // The shuriken's mapping with a plain 8 by 8 box.
    auto& star = g.combat.loaded.mappings.at(202);
    star.box_x = star.box_y = 0;
    star.box_half_width = star.box_half_height = 4;
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    g.tick(ATTACK, ATTACK);
    ASSERT_EQ(g.combat.status.shurikens, support::game_tables::AMMO[0] - 1);
    ASSERT_EQ(g.combat.lists.projectiles.size(), 1u);
    auto& enemy = g.combat.lists.enemies[1];
    enemy.state = play::objects::ACTIVE;
    enemy.mapping = 202;
    enemy.stored_box = combat::mapping::Box{0, 0, 8, 8};
    enemy.health = 2;
    enemy.x = g.combat.lists.projectiles.front().x + 40;
    enemy.y = g.combat.lists.projectiles.front().y;
    bool queued = false;
    for (int t = 0; t < 10 && enemy.health == 2; ++t) {
        g.tick(0, 0);
        queued = queued || enemy.pending_strike.has_value();
    }
    EXPECT_TRUE(queued);
    EXPECT_EQ(enemy.health, 1);
    EXPECT_EQ(enemy.state, play::objects::FLASHING);
    EXPECT_TRUE(g.combat.lists.projectiles.empty());
}

// An 8 by 8 enemy shot in the middle of the player's box.
play::objects::Projectile shot_on_player(const game::Game& g) {
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    shot.mapping = 202;
    shot.contact_damage = 1;
    const auto [x, y] = g.player.position();
    const std::uint16_t frame = g.combat.loaded.player_mappings.at(g.combat.input.player_mapping_index);
    const auto box = combat::mapping::mapping_hitbox(g.combat.loaded.mappings, frame, x, y, g.player.facing != 0);
    shot.x = box.x;
    shot.y = box.y;
    shot.box_mode = 2;
    shot.box = {0, 0, 8, 8};
    return shot;
}

TEST(PlayerCombat, AnEnemyShotHurtsThePlayer) {
    game::Game g = combat_ready_game();
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    g.combat.lists.projectiles.push_back(shot_on_player(g));
    g.tick(0, 0);  // the shot update finds it touching the player
    g.tick(0, 0);  // the player's check takes the hit
    EXPECT_EQ(g.combat.status.health, support::game_tables::LIVES[0][1] - 1);
    EXPECT_EQ(g.combat.status.player_hurt, 1);
    EXPECT_EQ(g.combat.status.invulnerable_ticks, 80);
    EXPECT_TRUE(g.combat.lists.projectiles.empty());
}

TEST(PlayerCombat, AKnockdownOrAThrowKeepsThePlayerFromHarmWhileItLasts) {
    // A touch of 1 hurts with the check's own 80 ticks; a touch of 2 knocks
    // the player down and a touch that comes with the throw event throws it,
    // and those poses ask for their own hurt timer every tick they last. A
    // second touch while the pose lasts does no harm.
    struct Case {
        const char* name;
        std::uint8_t damage;
        std::uint8_t event;
        std::uint32_t pose;
        std::uint16_t timer;
        bool held;
    };
    const game::Game settled = settled_game();
    for (const Case& c : {Case{"hurt", 1, 0, 40, 80, false}, Case{"knockdown", 2, 0, 44, 64, true},
                          Case{"thrown", 1, 1, 45, 96, true}}) {
        game::Game g = settled;
        const auto touch = [&](std::uint8_t damage, std::uint8_t event) {
            g.combat.pending.contact_result = play::hits::HIT_NORMAL;
            g.combat.pending.contact_damage = damage;
            g.combat.pending.forced_event = event;
            g.tick(0, 0);
        };
        touch(c.damage, c.event);
        ASSERT_EQ(g.player.animator.pose, c.pose) << c.name;
        EXPECT_EQ(g.combat.status.invulnerable_ticks, c.timer) << c.name;
        const std::uint8_t health = g.combat.status.health;
        int t = 1;
        for (; t < 8; ++t) {
            g.tick(0, 0);
            if (g.player.animator.pose != c.pose) break;
            EXPECT_EQ(g.combat.status.invulnerable_ticks, c.held ? c.timer : c.timer - t) << c.name << " " << t;
        }
        EXPECT_GE(t, 3) << c.name << ": the pose ended at once";
        touch(1, 0);
        EXPECT_EQ(g.combat.status.health, health) << c.name;
    }
}

TEST(PlayerCombat, TheSixButtonLayoutsChooseBetweenSwordAndShuriken) {
    // Nothing is within the sword's reach, so the three-button layouts'
    // automatic choice throws; the six-button layouts swing on B and throw on
    // X (and on Y in "6 BUTTON").
    constexpr std::uint16_t X = 0x100;
    constexpr std::uint16_t Y = 0x200;
    struct Case {
        std::uint8_t layout;
        std::uint16_t buttons;
        bool swings;
    };
    const auto image = support::preset_image("combat-ready");
    const game::Game settled = settled_game();
    for (const Case& c : {Case{0, ATTACK, false}, Case{4, ATTACK, true}, Case{4, X, false}, Case{4, Y, false},
                          Case{5, ATTACK, true}, Case{5, X, false}}) {
        game::Game g = settled;
        g.game_options.control = c.layout;
        const auto [held, pressed] = options::remap(image, c.layout, c.buttons, c.buttons);
        g.tick(held, pressed);
        const std::string row = fmt::format("layout {} buttons {:#x}", c.layout, c.buttons);
        EXPECT_EQ(g.combat.weapons.sword.state != combat::weapons::NO_SWING, c.swings) << row;
        EXPECT_EQ(g.combat.status.shurikens, support::game_tables::AMMO[0] - (c.swings ? 0 : 1)) << row;
        EXPECT_EQ(g.combat.lists.projectiles.size(), c.swings ? 0u : 1u) << row;
    }
}

TEST(PlayerCombat, TheAutomaticChoiceAimsWithTheTargetFoundBeforeThePlayerMoves) {
    // The three-button layouts swing at a target nearer than 64 pixels and
    // throw otherwise. The game looks for it before the player's update, as
    // the player faces then: an enemy 40 pixels behind a player facing right
    // is out of that search, so turning to it with Left and Attack in one
    // tick throws, and turning away from one 40 pixels ahead swings.
    constexpr std::uint16_t LEFT = 0x01;
    struct Case {
        const char* name;
        std::int32_t dx;
        std::uint16_t buttons;
        bool swings;
    };
    const game::Game settled = settled_game();
    ASSERT_EQ(settled.player.facing, 0);
    const auto [x, y] = settled.player.position();
    for (const Case& c : {Case{"turning to an enemy behind", -40, LEFT | ATTACK, false},
                          Case{"turning from an enemy ahead", 40, LEFT | ATTACK, true},
                          Case{"an enemy ahead, no turn", 40, ATTACK, true}}) {
        game::Game g = settled;
        // The enemy at index 1 stands still as a plain target.
        g.combat.loaded.roster.add(0x24, std::make_shared<support::enemies::ScriptedBehavior>());
        play::objects::Enemy& enemy = g.combat.lists.enemies[1];
        enemy.state = play::objects::ACTIVE;
        enemy.off_screen = 0;
        enemy.priority = g.combat.weapons.priority;
        enemy.x = x + c.dx;
        enemy.y = y;
        g.tick(c.buttons, c.buttons);
        EXPECT_EQ(g.player.facing, (c.buttons & LEFT) != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(g.combat.weapons.sword.state != combat::weapons::NO_SWING, c.swings) << c.name;
        EXPECT_EQ(g.combat.status.shurikens, support::game_tables::AMMO[0] - (c.swings ? 0 : 1)) << c.name;
    }
}

TEST(PlayerCombat, PressingButtonsFreesThePlayerFromAGrabber) {
    // A round-3 grabber 60 px right of the player: walking right, the player
    // is caught and pulled over it. Presses of the escape buttons count
    // toward freeing the player; held buttons and no buttons do not.
    using enemies::round3::grabber::Grabber;
    constexpr std::uint16_t RIGHT = 0x02;
    constexpr std::uint16_t JUMP = 0x10;
    constexpr std::uint16_t GRABBER = 0xCC;
    auto image = support::preset_image("combat-ready");
    support::combat::set_object_list(image, 1, 1, 0, {}, {{48 + 60, 512, 0, GRABBER}});
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, stage::id::StageId{1, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game held = std::move(*loaded);
    ASSERT_EQ(held.player.position().first, 48);
    for (int t = 0; t < 120 && held.combat.lists.enemies.at(0).routine != Grabber::HOLDING; ++t) held.tick(RIGHT, 0);
    ASSERT_EQ(held.combat.lists.enemies.at(0).routine, Grabber::HOLDING);

    enum class Buttons { None, Held, Mashed };
    for (const Buttons b : {Buttons::None, Buttons::Held, Buttons::Mashed}) {
        game::Game g = held;
        const play::objects::Enemy& grabber = g.combat.lists.enemies.at(0);
        int freed_at = -1;
        for (int t = 0; t < 60 && freed_at < 0; ++t) {
            const std::uint16_t buttons = b == Buttons::None ? 0 : b == Buttons::Held ? JUMP : (t % 2 == 0 ? JUMP : 0);
            const std::uint16_t pressed = b == Buttons::Mashed ? buttons : (b == Buttons::Held && t == 0 ? JUMP : 0);
            g.tick(buttons, pressed);
            if (grabber.routine != Grabber::HOLDING) freed_at = t;
        }
        if (b == Buttons::Mashed) {
            EXPECT_EQ(grabber.routine, Grabber::RESTING);
            EXPECT_GE(freed_at, 5) << "a few presses first wear off the grip's grace";
        } else {
            EXPECT_EQ(freed_at, -1) << static_cast<int>(b);
            EXPECT_EQ(g.player.position().first, grabber.x) << static_cast<int>(b);
        }
    }
}

TEST(PlayerCombat, TheEndOfACastKeepsThePlayerFromHarmAWhile) {
    // A cast holds the hurt timer at 65: a shot that reaches the player right
    // after the cast does no harm; once the timer has run down, it hurts.
    constexpr std::uint16_t NINJUTSU = 0x80;
    game::Game g = combat_ready_game();
    for (int t = 0; t < 30; ++t) g.tick(0, 0);
    g.combat.weapons.ninjutsu = 1;
    g.combat.weapons.ninjutsu_kind = 2;
    g.tick(NINJUTSU, NINJUTSU);
    ASSERT_TRUE(g.ninjutsu);
    for (int t = 0; t < 100 && g.ninjutsu; ++t) g.tick(0, 0);
    ASSERT_FALSE(g.ninjutsu);
    const std::uint8_t full = g.combat.status.health;
    struct Case {
        int wait;
        bool hurts;
    };
    for (const Case& c : {Case{0, false}, Case{50, false}, Case{70, true}}) {
        game::Game after = g;
        for (int t = 0; t < c.wait; ++t) after.tick(0, 0);
        after.combat.lists.projectiles.push_back(shot_on_player(after));
        after.tick(0, 0);
        after.tick(0, 0);
        EXPECT_EQ(after.combat.status.health, c.hurts ? full - 1 : full) << c.wait << " ticks after the cast";
    }
}

}  // namespace
