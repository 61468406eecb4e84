// A ninjutsu cast in play: started by the Ninjutsu press of a run that has
// casts in stock, each kind's script firing at its points of the casting
// pose (the cues, the shield, the strikes on every enemy in view, the wait),
// and the strikes booked in the run like every other hit.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "game/profile/run.hpp"
#include "settings/game_options.hpp"
#include "sound/sound_events.hpp"
#include "support/cart/addresses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/game/game_fixture.hpp"

namespace {

constexpr std::uint16_t NINJUTSU = 0x80;
constexpr std::uint16_t MODE = 0x800;
// "DEDICATED": the Mode button picks the kind, the Ninjutsu button casts.
constexpr std::uint8_t DEDICATED = 5;
constexpr std::uint8_t STOCK = 3;
// The round-4 midboss, the target of achievement 11's trial.
constexpr std::uint16_t TARGET = 0x18;

// The game image with three casts in stock and the first part emptied of
// enemies, so that only the test's targets are in view.
const std::vector<std::uint8_t>& stocked_image() {
    static const std::vector<std::uint8_t> image = [] {
        auto bytes = support::without_enemies(support::game_image(), {{1, 1, 0}});
        bytes[support::address::NINJUTSU_COUNT] = STOCK;
        support::force_release_crc(bytes);
        return bytes;
    }();
    return image;
}

// A game on 1-1 whose player has landed, with two plain targets of `TARGET`
// in view ahead of it, of 10 and 3 hit points.
struct CastRun {
    game::Game g;
    std::size_t strong = 0;
    std::size_t weak = 0;

    CastRun() : g(load()) {
        g.game_options.control = DEDICATED;
        for (int t = 0; t < 30; ++t) tick(0);
        g.combat.loaded.roster.add(TARGET, std::make_shared<support::enemies::ScriptedBehavior>());
        strong = add_target(60, 10);
        weak = add_target(90, 3);
    }

    static game::Game load() {
        auto loaded = game::Game::load_stage(stocked_image(), {1, 1, 0});
        if (!loaded) throw std::runtime_error(loaded.error());
        return std::move(*loaded);
    }

    std::size_t add_target(std::int32_t ahead, std::uint16_t health) {
        play::spawns::Spawn spawn;
        spawn.code = TARGET;
        spawn.flags = 0x8000;  // never activated from the list: it is here already
        g.combat.lists.spawns.push_back(spawn);
        play::objects::Enemy e;
        e.spawn = g.combat.lists.spawns.size() - 1;
        e.state = play::objects::ACTIVE;
        e.health = health;
        const auto [x, y] = g.player.position();
        e.x = x + ahead;
        e.y = y - 16;
        e.stored_box = combat::mapping::Box{0, 0, 8, 8};
        e.priority = g.combat.weapons.priority;
        g.combat.lists.enemies.push_back(e);
        return g.combat.lists.enemies.size() - 1;
    }

    void tick(std::uint16_t buttons) {
        const auto [held, pressed] = options::remap(stocked_image(), g.game_options.control, buttons, buttons);
        g.tick(held, pressed);
    }

    // Mode presses up to `kind`, then the Ninjutsu press.
    void cast(std::uint8_t kind) {
        for (std::uint8_t k = 0; k < kind; ++k) {
            tick(MODE);
            tick(0);
        }
        if (g.combat.weapons.ninjutsu_kind != kind) throw std::runtime_error("the Mode button did not pick the kind");
        tick(NINJUTSU);
    }

    const play::objects::Enemy& enemy(std::size_t i) const { return g.combat.lists.enemies.at(i); }
};

std::uint8_t cue(std::uint8_t event) {
    const auto command = sound_events::SoundEvent::command(event, stocked_image());
    if (!command) throw std::runtime_error(command.error());
    return *command;
}

// One tick of a cast: the casting pose's counter the script saw, and what
// the tick queued and left.
struct CastTick {
    std::uint16_t counter = 0;
    std::uint16_t after = 0;
    std::vector<std::uint8_t> cues;
    std::uint8_t shield = 0;
    std::uint16_t strong_health = 0;
    std::uint16_t weak_health = 0;
    std::uint8_t freeze = 0;
};

// Every tick from the press on while the cast lasts (and the one it ends on).
std::vector<CastTick> play_cast(CastRun& r, std::uint8_t kind) {
    r.cast(kind);
    if (!r.g.ninjutsu) throw std::runtime_error("no cast started");
    std::vector<CastTick> ticks;
    for (int t = 0; t < 2000 && r.g.ninjutsu; ++t) {
        CastTick c;
        c.counter = r.g.player.animator.counter;
        r.g.cues.clear();
        r.tick(0);
        c.cues = r.g.cues;
        c.after = r.g.player.animator.counter;
        c.shield = r.g.combat.weapons.shield;
        c.strong_health = r.enemy(r.strong).health;
        c.weak_health = r.enemy(r.weak).health;
        c.freeze = r.g.freeze;
        ticks.push_back(c);
    }
    if (r.g.ninjutsu) throw std::runtime_error("the cast never ended");
    return ticks;
}

TEST(NinjutsuPlay, EachKindsScriptRunsAtItsPointsOfTheCastingPose) {
    // The cues each kind's script queues, by the casting pose's counter; no
    // other tick of the cast queues anything but the end of kind 1's wait.
    // At the kind's own step: the shield (kind 0), the strikes (kind 1: four
    // of 1; Mijin: one of 4) and a hit-stop for kinds 0 and 1. Kinds 0 to 2
    // cost a cast of the stock, Mijin a life.
    struct Case {
        std::uint8_t kind;
        std::map<std::uint16_t, std::vector<std::uint8_t>> events;
        std::uint16_t own_step;
        std::uint8_t shield;
        bool hit_stop;
        std::uint16_t strong_health;
        std::uint8_t stock_cost;
        std::uint8_t lives_cost;
    };
    const std::vector<Case> cases{
        {0, {{0x0500, {29}}, {0x0900, {30}}, {0x0D00, {8}}}, 0x0D00, 4, true, 10, 1, 0},
        {1, {{0x0500, {29}}, {0x0900, {30}}, {0x0D00, {10, 9}}}, 0x0D00, 0, true, 6, 1, 0},
        {2, {{0x0500, {29}}, {0x0900, {30}}, {0x0D00, {12}}}, 0x0D00, 0, false, 10, 1, 0},
        {3, {{0x0500, {29}}, {0x0A00, {30}}, {0x1400, {13}}, {0x1C00, {14, 15}}}, 0x1400, 0, false, 6, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        CastRun r;
        const std::uint8_t stock = r.g.combat.weapons.ninjutsu;
        ASSERT_EQ(stock, STOCK) << "the run starts with the image's stock";
        const std::uint8_t lives = r.g.combat.status.lives;
        ASSERT_GT(lives, 0);
        const std::vector<CastTick> ticks = play_cast(r, c.kind);
        EXPECT_EQ(r.g.combat.weapons.ninjutsu, stock - c.stock_cost);
        EXPECT_EQ(r.g.combat.status.lives, lives - c.lives_cost);
        EXPECT_FALSE(r.g.death);
        const std::uint8_t wait_end = stocked_image().at(0x5F56);
        std::map<std::uint16_t, std::vector<std::uint8_t>> heard;
        std::optional<std::size_t> own;
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            if (ticks[t].counter == c.own_step && !own) own = t;
            const bool wait_over = c.kind == 1 && ticks[t].cues == std::vector<std::uint8_t>{wait_end};
            if (ticks[t].cues.empty() || wait_over) continue;
            EXPECT_FALSE(heard.contains(ticks[t].counter)) << "a step ran twice at " << ticks[t].counter;
            heard[ticks[t].counter] = ticks[t].cues;
        }
        std::map<std::uint16_t, std::vector<std::uint8_t>> expected;
        for (const auto& [counter, events] : c.events)
            for (const std::uint8_t e : events) expected[counter].push_back(cue(e));
        EXPECT_EQ(heard, expected);
        ASSERT_TRUE(own);
        EXPECT_EQ(ticks[*own].shield, c.shield);
        EXPECT_EQ(ticks[*own].freeze >= 1, c.hit_stop);
        EXPECT_EQ(ticks[*own].strong_health, c.strong_health);
        ASSERT_GT(*own, 0u);
        EXPECT_EQ(ticks[*own - 1].strong_health, 10) << "nothing struck before the kind's own step";
    }
}

TEST(NinjutsuPlay, TheStrikesCastFourStrikesOfOneThenHoldsThePose304Ticks) {
    CastRun r;
    const std::vector<CastTick> ticks = play_cast(r, 1);
    std::size_t strike = 0;
    while (strike < ticks.size() && ticks[strike].counter != 0x0D00) ++strike;
    ASSERT_LT(strike, ticks.size());
    // Four strikes of 1 on every enemy in view: the strong one keeps 6 of its
    // 10 points, the weak one falls to the third.
    EXPECT_EQ(ticks[strike].strong_health, 6);
    EXPECT_EQ(ticks[strike].weak_health, 0);
    EXPECT_EQ(r.enemy(r.weak).state, play::objects::DYING);
    EXPECT_EQ(r.enemy(r.strong).state, play::objects::FLASHING);
    ASSERT_GT(strike, 0u);
    EXPECT_EQ(ticks[strike - 1].strong_health, 10);
    // The pose steps on once with the strikes; then the hit-stop tick and 304
    // ticks hold it, the last of them cueing the wait's end, and the pose goes
    // on from the next.
    const std::uint8_t wait_end = stocked_image().at(0x5F56);
    const std::size_t end = strike + 1 + 304;
    ASSERT_LT(end + 1, ticks.size());
    const std::uint16_t held = ticks[strike].after;
    EXPECT_NE(held, 0x0D00);
    for (std::size_t t = strike + 1; t <= end; ++t) {
        EXPECT_EQ(ticks[t].after, held) << t - strike << " ticks after the strikes";
        EXPECT_EQ(ticks[t].cues.empty(), t != end) << t - strike << " ticks after the strikes";
    }
    EXPECT_EQ(ticks[end].cues, std::vector<std::uint8_t>{wait_end});
    EXPECT_NE(ticks[end + 1].after, held);
}

TEST(NinjutsuPlay, StrikesAreBookedAsMagicHitsOnTheRunAndItsTrial) {
    // A cast that defeats an enemy counts it, but no melee hit; on the round-4
    // midboss's trial every strike counts on the target and none is a
    // forbidden attack.
    CastRun r;
    r.g.run.challenge = profile::Challenge{};
    r.g.run.challenge->baseline = r.g.run.stats;
    r.g.run.challenge->achievement = 11;
    const profile::Stats before = r.g.run.stats;
    play_cast(r, 1);
    EXPECT_EQ(r.g.run.stats.enemies, before.enemies + 1);
    EXPECT_EQ(r.g.run.stats.melee_hits, before.melee_hits);
    EXPECT_EQ(r.g.run.stats.ninjutsu, before.ninjutsu + 1);
    ASSERT_TRUE(r.g.run.challenge);
    // Four strikes on the strong one, three on the weak one before it fell.
    EXPECT_EQ(r.g.run.challenge->target_hits, 7u);
    EXPECT_FALSE(r.g.run.challenge->wrong_attack);
    EXPECT_TRUE(r.g.combat.lists.ninjutsu_hits.empty()) << "booked once";
}

}  // namespace
