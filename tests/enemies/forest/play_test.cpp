// Round 1's kinds in whole game ticks on the combat-ready image: 1-1 part 0
// with its spawn list replaced, the player driven by buttons, and what the
// kinds raise (shots, the push box, the gates' shove, the end of the part)
// taken up by combat and the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cart/rom.hpp"
#include "combat/combat.hpp"
#include "enemies/forest/forest.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/player.hpp"

namespace {

namespace fr = enemies::forest;
using Image = std::vector<std::uint8_t>;
using play::objects::Projectile;

constexpr std::uint16_t RIGHT = 0x02;
// The floor of 1-1 part 0, where the player stands.
constexpr std::uint16_t FLOOR = 448;
// A ninja's spawn flag that starts it standing.
constexpr std::uint16_t STANDING = 0x10;

// The combat-ready image with 1-1 part 0's spawns replaced; `words` are
// (address, word) patches of the kinds' constants.
Image forest_image(const std::vector<support::stage::Record>& spawns,
                   const std::vector<std::pair<std::uint32_t, std::uint16_t>>& words = {}) {
    Image image = support::preset_image("combat-ready");
    support::combat::set_object_list(image, 1, 1, 0, {}, spawns);
    for (const auto& [at, w] : words) support::put_word(image, at, w);
    support::force_release_crc(image);
    return image;
}

game::Game load(const Image& image) {
    auto g = game::Game::load_stage(image, stage::id::StageId{1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

struct Play {
    game::Game g;
    std::uint16_t last = 0;

    explicit Play(const Image& image) : g(load(image)) {}

    void tick(std::uint16_t held = 0) {
        g.tick(held, static_cast<std::uint16_t>(held & ~last));
        last = held;
    }
    void ticks(int n, std::uint16_t held = 0) {
        for (int t = 0; t < n; ++t) tick(held);
    }
    // Ticks until an enemy shot is out, at most 300 times; a copy of it.
    std::optional<Projectile> first_hostile() {
        for (int t = 0; t < 300; ++t) {
            tick();
            for (const auto& p : g.combat.lists.projectiles)
                if (p.hostile != 0) return p;
        }
        return std::nullopt;
    }
    // The enemy shot of this age: shots fired on different ticks differ in
    // age, so following a shot's age follows the shot.
    const Projectile* aged(std::uint16_t age) const {
        for (const auto& p : g.combat.lists.projectiles)
            if (p.hostile != 0 && p.age == age) return &p;
        return nullptr;
    }
    std::int32_t player_x() const { return g.player.position().first; }
};

// The leader's constants that bring it in at once and stop it where it
// entered: it starts at camera x + 300 and enters when the player is right
// of x - $1C69A; it stops pacing once x - camera x + 128 < $1C6E4.
const std::vector<std::pair<std::uint32_t, std::uint16_t>> LEADER_AT_ONCE{{0x1C69A, 300}, {0x1C6E4, 0x7FFF}};

TEST(ForestPlay, StraightShotsMoveByTheirStepEveryTick) {
    // A standing ninja 70 px right of the player throws a star straight at
    // the end of its delay, 3 px a tick (the whole part of $14C54); the
    // komuso blows a dart of 4 px a tick (of $15FC6). Both come left, toward
    // the player, by their step alone.
    struct Case {
        const char* what;
        support::stage::Record spawn;
        std::int32_t step;
    };
    for (const Case& c : {Case{"star", {118, FLOOR, STANDING, fr::NINJA}, -3},
                          Case{"dart", {250, FLOOR, 0, fr::KOMUSO}, -4}}) {
        Play play(forest_image({c.spawn}));
        const auto first = play.first_hostile();
        ASSERT_TRUE(first) << c.what;
        EXPECT_EQ(first->step_x, c.step) << c.what;
        EXPECT_EQ(first->vx, 0) << c.what;
        std::int32_t x = first->x;
        int moves = 0;
        for (play.tick(); const auto* shot = play.aged(static_cast<std::uint16_t>(first->age + moves + 1));
             play.tick(), ++moves) {
            EXPECT_EQ(shot->x, x + c.step) << c.what << " move " << moves;
            x = shot->x;
        }
        EXPECT_GT(moves, 10) << c.what;
    }
}

TEST(ForestPlay, TheLeadersShotLivesItsLifetime) {
    // The leader enters at once 300 px right of the camera and fights there:
    // after its wait it fires a shot that slows down ($1C160 = -2.0 px a tick,
    // $1C16C) and ends on its 60th update ($1C176), far from the player.
    Play play(forest_image({{200, FLOOR, 0, fr::LEADER}}, LEADER_AT_ONCE));
    const auto first = play.first_hostile();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lifetime, 60);
    EXPECT_EQ(first->age, 1) << "updated on the tick it was fired";
    EXPECT_EQ(first->vx, -0x20000 + 0x0800);
    EXPECT_EQ(first->ax, 0x0800);
    EXPECT_EQ(first->step_x, 0);
    std::uint16_t age = first->age;
    const std::int32_t from = first->x;
    std::int32_t x = from;
    for (play.tick(); const auto* shot = play.aged(static_cast<std::uint16_t>(age + 1)); play.tick()) {
        EXPECT_LE(shot->x, x) << "slowing, never turning back";
        age = shot->age;
        x = shot->x;
    }
    EXPECT_EQ(age, 59) << "gone on its 60th update";
    EXPECT_LT(x, from - 40);
    EXPECT_GT(x, play.player_x() + 64);
    EXPECT_EQ(play.g.combat.status.health, play.g.combat.status.full_health);
}

TEST(ForestPlay, TheSamuraisPushBoxThrowsThePlayerBack) {
    // Walking right into a samurai: once its push box (tag 30) meets the
    // player's box, the player is pushed away from it, left, though Right is
    // held, and never gets past it. Let go, the player is pushed clear and
    // the push wears off.
    Play play(forest_image({{140, FLOOR, 0, fr::SAMURAI}}));
    std::vector<std::int32_t> xs;
    int pushed_at = -1;
    int let_go_at = -1;
    int ended_at = -1;
    for (int t = 0; t < 200; ++t) {
        // Kept from harm: the samurai's body would hurt the player and throw
        // it back before its push box reaches it.
        play.g.combat.status.invulnerable_ticks = 100;
        const bool walking = pushed_at < 0 || t < pushed_at + 20;
        if (!walking && let_go_at < 0) let_go_at = t;
        play.tick(walking ? RIGHT : 0);
        xs.push_back(play.player_x());
        if (pushed_at < 0 && play.g.combat.push_state != combat::PUSH_OFF) pushed_at = t;
        if (let_go_at >= 0 && ended_at < 0 && play.g.combat.push_state == combat::PUSH_OFF) ended_at = t;
    }
    ASSERT_GE(pushed_at, 0);
    const auto at = static_cast<std::size_t>(pushed_at);
    // The push box reaches 12 px from the samurai, the player's body 8 more.
    EXPECT_GT(xs[at], 140 - 12 - support::PlayerAnimationPreset::BODY_HALF_WIDTH);
    EXPECT_LT(*std::min_element(xs.begin() + pushed_at, xs.begin() + pushed_at + 20), xs[at]) << "pushed left while walking right";
    EXPECT_LT(*std::max_element(xs.begin(), xs.end()), 140);
    EXPECT_EQ(ended_at - pushed_at, 47) << "the push wears off after its 47 signals";
}

TEST(ForestPlay, AHurtKeepsThePlayerFromHarmWhileItsTimerRuns) {
    // Walking right into a samurai: its touch hurts once, and the hurt's
    // knock-back timer keeps the player from the next touches, though the
    // player is thrown back into it.
    Play play(forest_image({{140, FLOOR, 0, fr::SAMURAI}}));
    const std::uint8_t full = play.g.combat.status.health;
    int hurt_at = -1;
    std::uint8_t after = 0;
    for (int t = 0; t < 120; ++t) {
        play.tick(RIGHT);
        if (hurt_at < 0 && play.g.combat.status.health < full) {
            hurt_at = t;
            after = play.g.combat.status.health;
        }
        if (hurt_at >= 0 && t > hurt_at && t < hurt_at + 60) {
            EXPECT_GE(play.g.combat.status.invulnerable_ticks, 5) << t;
        }
    }
    ASSERT_GE(hurt_at, 0);
    EXPECT_EQ(play.g.combat.status.health, after) << "hurt once";
}

TEST(ForestPlay, ASlidingGateShovesThePlayerOnContact) {
    // The leader brings its gates; the first stands at x 32 here (base 0)
    // with its centre at y 368, above the player at 48. Mapping 654 gives it
    // a box 24 wide and 64 high, mapping 1 the player's, 16 by 32 above its
    // feet. After $1C4D2 = 40 ticks it slides down a pixel a tick; from y 385
    // the boxes meet, and each tick of contact shoves the player $1C51E's
    // quick count, 3 px, right, until the player stands clear at 54.
    Image image = forest_image({{200, FLOOR, 0, fr::LEADER}}, {{0x1C4B6, 0}});
    const auto gates = rom::pointer(image, 0x1C478);
    ASSERT_TRUE(gates);
    support::put_word(image, *gates + 2, 368);
    support::force_release_crc(image);
    Play play(image);
    auto& m = play.g.combat.loaded.mappings;
    m[654].box_x = 0;
    m[654].box_y = 0;
    m[654].box_half_width = 12;
    m[654].box_half_height = 32;
    m[1].box_x = 0;
    m[1].box_y = -16;
    m[1].box_half_width = 8;
    m[1].box_half_height = 16;
    std::vector<std::pair<std::int32_t, std::int32_t>> gate_and_x;
    for (int t = 0; t < 100; ++t) {
        play.tick();
        for (const auto& e : play.g.combat.lists.effects)
            if (e.kind == 32 && e.x == 32) gate_and_x.emplace_back(e.y, play.player_x());
    }
    ASSERT_EQ(gate_and_x.size(), 100u);
    std::vector<std::pair<std::int32_t, std::int32_t>> shoves;
    for (std::size_t i = 1; i < gate_and_x.size(); ++i)
        if (gate_and_x[i].second != gate_and_x[i - 1].second) shoves.push_back(gate_and_x[i]);
    EXPECT_EQ(shoves, (std::vector<std::pair<std::int32_t, std::int32_t>>{{385, 51}, {386, 54}}));
    EXPECT_EQ(gate_and_x.back(), (std::pair<std::int32_t, std::int32_t>{400, 54})) << "slid 32 px and stopped";
}

TEST(ForestPlay, TheLeadersDeathEndsThePartOnceThePlayerMovesOn) {
    // Boulders at base 0: the right-most at x 384 is the line the player must
    // reach after the leader's death, well before the screen's 352 px.
    auto words = LEADER_AT_ONCE;
    words.emplace_back(0x1C306, 0);
    Play play(forest_image({{200, FLOOR, 0, fr::LEADER}}, words));
    play.ticks(5);
    play::objects::Enemy* leader = nullptr;
    for (auto& e : play.g.combat.lists.enemies)
        if (e.live() && play.g.combat.lists.spawns.at(e.spawn).code == fr::LEADER) leader = &e;
    ASSERT_NE(leader, nullptr);
    leader->state = play::objects::DYING;
    leader->lingering = 1;
    leader->hit_result = play::objects::HIT_KILLED;
    // Its death list, explosion and wait; then, while the player stands at
    // 48, it holds the part.
    play.ticks(100);
    EXPECT_EQ(play.g.flags & game::STAGE_CLEAR, 0);
    int t = 0;
    while ((play.g.flags & game::STAGE_CLEAR) == 0 && t < 600) {
        play.tick(RIGHT);
        ++t;
    }
    ASSERT_NE(play.g.flags & game::STAGE_CLEAR, 0);
    EXPECT_GE(play.player_x(), 384);
    EXPECT_LE(play.player_x(), 384 + 4) << "the part ends as the player reaches the line";
}

}  // namespace
