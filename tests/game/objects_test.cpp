#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cart/rom.hpp"
#include "play/hits.hpp"
#include "game/game.hpp"
#include "game/profile/achievements.hpp"
#include "game/tick_helpers.hpp"
#include "video/render.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/effects.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using namespace play::hits;

Signal pickup(std::int32_t x, std::uint8_t type, std::uint8_t flag = 0) {
    return build(signals::Pickup{x, 100, 0x18000, type, flag});
}

// The horse stage of 2-1 with only the round-2 pickup scheduler (code $40)
// in its first part, on schedule 0.
game::Game horse_with_scheduler() {
    auto image = support::game_image();
    support::combat::set_object_list(image, 2, 1, 0, {}, {{0x0090, 0x0060, 0x0000, 0x0040}});
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, {2, 1, 0});
    if (!loaded) throw std::runtime_error(loaded.error());
    return std::move(*loaded);
}

TEST(GameObjects, AScheduledPickupComesInWhereTheDropPreviewSawIt) {
    // The drop preview places each pickup still to come on its way in, for
    // the view scrolling on at the riding speed: released once the view has
    // passed its entry, the pickup moves on from there at the signal's
    // horizontal speed (here -2 px a tick, toward the rider), so every tick
    // after the preview it is the preview's x plus that speed times the ticks
    // gone.
    game::Game g = horse_with_scheduler();
    g.game_options.invincible = true;
    for (int t = 0; t < 60; ++t) g.tick(0, 0);
    ASSERT_TRUE(g.special);
    ASSERT_GT(g.special->scroll_speed, 0) << "the view scrolls";
    const auto drops = g.combat.approaching_pickups(g.special->scroll_x, g.special->scroll_speed);
    // The schedule's first three: kinds 3, 5 and 6, the last two at one x.
    ASSERT_GE(drops.size(), 3u);
    std::array<int, 3> seen{};
    for (int j = 1; j <= 420; ++j) {
        g.tick(0, 0);
        for (std::size_t k = 0; k < seen.size(); ++k) {
            const auto& d = drops[k];
            const auto p = std::ranges::find(g.stage_objects.pickups, d.kind, &play::pickups::Pickup::kind);
            if (p == g.stage_objects.pickups.end()) continue;
            ++seen[k];
            EXPECT_EQ(p->x, d.x + d.speed / 0x10000 * j) << "drop " << k << ", " << j << " ticks on";
            EXPECT_EQ(p->vx, d.speed) << k;
            EXPECT_EQ(p->vy, 0) << k;
        }
    }
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_GE(seen[k], 30) << "drop " << k << " was never released";
}

// The game image with round 4's second substage in three parts, the last
// holding the hidden area of the extra life.
const std::vector<std::uint8_t>& three_part_4_2_image() {
    static const std::vector<std::uint8_t> image = [] {
        support::Cartridge cart;
        cart.preset_as("stage", [](support::Cartridge& c) {
            auto stages = support::stage::default_stages();
            auto& parts = stages.rounds[3].substages[1].parts;
            while (parts.size() < 3) parts.push_back(parts.front());
            support::stage::write_stages(c, support::effects::attach(c, stages));
            c.preset("riding");
        });
        cart.preset_as("combat-records", [](support::Cartridge& c) {
            auto combat = support::combat::default_combat();
            auto& objects = combat.stage_objects[{4, 2}];
            while (objects.size() < 3) objects.push_back(objects.front());
            support::combat::write_combat(c, combat);
        });
        cart.preset("game");
        return cart.image();
    }();
    return image;
}

TEST(GameObjects, CollectingTheExtraLifeOfRound4sHiddenAreaEarnsItsAchievement) {
    // A pickup laid where the player stands is collected; achievement 43
    // wants the extra life (kind 3) at x 656 to 719, y -64 to 95, in 4-2
    // part 2.
    struct Case {
        std::string name;
        stage::id::StageId stage;
        std::int32_t x;
        std::uint8_t kind;
        bool earned;
    };
    const std::vector<Case> cases{
        {"the extra life in the area", {4, 2, 2}, 700, 3, true},
        {"at its right edge", {4, 2, 2}, 719, 3, true},
        {"just past it", {4, 2, 2}, 720, 3, false},
        {"another kind", {4, 2, 2}, 700, 2, false},
        {"another part", {4, 2, 0}, 700, 3, false},
    };
    for (const Case& c : cases) {
        auto loaded = game::Game::load_stage(three_part_4_2_image(), c.stage);
        ASSERT_TRUE(loaded) << loaded.error();
        game::Game g = std::move(*loaded);
        g.player.x = movement::player::fixed(c.x);
        g.player.y = movement::player::fixed(80);
        // Lying, with an 8 by 8 box (the preset's pickup mappings have none).
        play::pickups::Pickup p;
        p.hitbox = {0, 0, 4, 4};
        p.x = c.x;
        p.y = 64;
        p.wait = 60;
        p.mapping = p.base_mapping = static_cast<std::uint16_t>(g.stage_objects.tables.pickup_mappings[c.kind]);
        p.kind = c.kind;
        p.state = 2;
        g.stage_objects.pickups.push_back(p);
        for (int t = 0; t < 10 && g.run.stats.pickups == 0; ++t) g.tick(0, 0);
        ASSERT_EQ(g.run.stats.pickups, 1u) << c.name;
        EXPECT_EQ((g.run.candidates & profile::bit(43)) != 0, c.earned) << c.name;
    }
}

TEST(GameObjects, KeptSignalsBecomePickupsAndCellChanges) {
    game::Game g = support::fresh_game();
    std::vector<Signal> list;
    for (std::int32_t i = 0; i < 10; ++i) list.push_back(pickup(10 * i, static_cast<std::uint8_t>(2 + i % 3)));
    list.insert(list.begin() + 1, pickup(5, 4, signals::Pickup::NONE));  // no pickup for this flag
    list.push_back(build(signals::CellChange{16 * 3, 16 * 5, 6}));
    list.push_back(Signal::with_tag(signals::FrontLayer::TAG));  // not kept for the object tick
    g.apply_signals(list);
    EXPECT_EQ(g.signals.size(), list.size() - 1);
    const std::uint64_t ticks = g.stage_objects.ticks;
    g.tick_objects(0);
    EXPECT_TRUE(g.signals.empty());
    EXPECT_EQ(g.stage_objects.ticks, ticks + 1);
    // At most eight, in order; the ninth and later are dropped.
    ASSERT_EQ(g.stage_objects.pickups.size(), play::pickups::MAX_PICKUPS);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& p = g.stage_objects.pickups[i];
        // The signal's value is its horizontal speed, 1.5 pixels a tick, and
        // the object tick's motion step moves it at once.
        EXPECT_EQ(p.vx, 0x18000);
        EXPECT_EQ(p.vy, 0);
        EXPECT_EQ(p.x, static_cast<std::int32_t>(10 * i + 1));
        EXPECT_EQ(p.fx, 0x8000);
        EXPECT_EQ(p.y, 100);
        EXPECT_EQ(p.kind, 2 + i % 3);
        // Made in state 1, they start lying in the same tick.
        EXPECT_EQ(p.state, 2);
        EXPECT_EQ(p.mapping, g.stage_objects.tables.pickup_mappings[p.kind & 7]);
    }
    EXPECT_EQ(g.viewer.state.layout[3 * 32 + 5], 6);  // the cell change was applied even so

    // Shuriken pickups are not made while shurikens are off.
    game::Game melee = support::fresh_game();
    melee.start_session({.shurikens = options::MELEE_ONLY});
    melee.apply_signals(std::vector<Signal>{pickup(1, 0), pickup(2, 1), pickup(3, 5)});
    melee.tick_objects(0);
    ASSERT_EQ(melee.stage_objects.pickups.size(), 1u);
    EXPECT_EQ(melee.stage_objects.pickups[0].kind, 5);
}

// `image` with 1-1 part 0's first stage-object record replaced: kind, the
// window x0, x1, y0, y1, the position x, y and param.
std::vector<std::uint8_t> with_first_record(std::vector<std::uint8_t> image, const std::array<std::uint16_t, 8>& record) {
    const std::uint32_t substages = *rom::raw_pointer(image, 0x27178);  // 1-1
    const std::uint32_t list = *rom::raw_pointer(image, substages);     // part 0
    for (std::uint32_t i = 0; i < record.size(); ++i) support::put_word(image, list + 2 * i, record[i]);
    support::force_release_crc(image);
    return image;
}

// The game image with 1-1 part 0's first stage-object record made a laser
// room whose window holds the whole part.
std::vector<std::uint8_t> laser_image() {
    return with_first_record(support::game_image(), {15, 0xF800, 0x1000, 0xF800, 0x1000, 0, 0, 0});
}

TEST(GameObjects, LaserRoomAlarmFlashesAndHurts) {
    auto loaded = game::Game::load_stage(laser_image(), {1, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game g = std::move(*loaded);
    const auto& k = g.stage_objects.laser;
    const std::uint8_t room_sound = g.stage_objects.tables.sounds.at(k.room_sound);
    const std::uint8_t alarm_sound = g.stage_objects.tables.sounds.at(k.alarm_start_sound);
    bool room_heard = false;
    std::optional<int> alarm;
    render::Frame frame(render::WIDTH);
    for (int t = 0; t < 900 && !alarm; ++t) {
        g.cues.clear();
        g.tick(0, 0);
        if (t % 60 == 0) g.draw(frame);
        room_heard = room_heard || std::ranges::count(g.cues, room_sound) > 0;
        if (std::ranges::count(g.cues, alarm_sound) > 0) alarm = t;
    }
    ASSERT_TRUE(room_heard);
    ASSERT_TRUE(alarm) << "the head never locked on a player standing still";
    ASSERT_EQ(g.stage_objects.objects.front().kind, 15);
    // Lines 1 to 3 flash; the laser damage waits for the next hit check.
    for (std::size_t line = 1; line < 4; ++line) {
        for (const std::uint16_t colour : g.viewer.state.cram[line]) EXPECT_EQ(colour, k.flash_colour) << line;
    }
    EXPECT_GE(g.combat.pending.laser_damage, k.alarm_damage);
    const std::uint8_t health = g.combat.status.health;
    g.tick(0, 0);
    EXPECT_EQ(g.combat.pending.laser_damage, 0);
    EXPECT_LT(g.combat.status.health, health);
    g.draw(frame);
}

TEST(GameObjects, ATriggerAnswersAPressOfUp) {
    // A trigger at the player's feet in 1-1 part 0 (no enemies there) is
    // touched on every tick the player stands there, from its landing on. It fires on a tick Up is
    // pressed, Down with it or not, and never for an Up held since before the
    // touch. Once fired it fades colour line 0 to black, then asks for part
    // param - 1, or for the stage clear when param is 0.
    constexpr std::uint16_t UP = 0x04;
    constexpr std::uint16_t DOWN = 0x08;
    constexpr int PRESS_TICK = 20;
    struct Case {
        const char* name;
        std::uint16_t param;
        // Held from the first tick, pressed on it; the trigger appears at the
        // end of that tick.
        std::uint16_t held_from_start;
        // Pressed and held on PRESS_TICK only.
        std::uint16_t press;
        std::uint8_t request;
    };
    const auto quiet = support::without_enemies(support::game_image(), {{1, 1, 0}});
    // Where the player stands once it has come down from its start.
    const auto [x, y] = [&] {
        auto g = game::Game::load_stage(quiet, {1, 1, 0});
        for (int t = 0; t < PRESS_TICK; ++t) g->tick(0, 0);
        return g->player.position();
    }();
    const auto word = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    for (const Case& c : {Case{"Up pressed while touching", 2, 0, UP, game::ENTER_PART},
                          Case{"Up pressed while touching, param 0", 0, 0, UP, game::STAGE_CLEAR},
                          Case{"Up held from before the touch", 0, UP, 0, 0},
                          Case{"Up and Down pressed", 0, 0, UP | DOWN, game::STAGE_CLEAR}}) {
        const auto image = with_first_record(quiet, {5, 0xF800, 0x1000, 0xF800, 0x1000, word(x), word(y), c.param});
        auto loaded = game::Game::load_stage(image, {1, 1, 0});
        ASSERT_TRUE(loaded) << loaded.error();
        game::Game g = std::move(*loaded);
        const auto line0 = g.viewer.state.cram[0];
        std::uint8_t request = 0;
        int t = 0;
        for (; t < 60 && request == 0; ++t) {
            const std::uint16_t now = t == PRESS_TICK ? c.press : 0;
            g.tick(static_cast<std::uint16_t>(c.held_from_start | now),
                   static_cast<std::uint16_t>((t == 0 ? c.held_from_start : 0) | now));
            request = g.flags & (game::ENTER_PART | game::STAGE_CLEAR);
            if (t == PRESS_TICK - 1) {
                ASSERT_EQ(g.stage_objects.objects.front().kind, stage_objects::KIND_TRIGGER) << c.name;
            }
        }
        EXPECT_EQ(request, c.request) << c.name;
        const std::uint8_t state = g.stage_objects.objects.front().state;
        if (c.request == 0) {
            EXPECT_EQ(state, 0) << c.name;
            EXPECT_EQ(g.viewer.state.cram[0], line0) << c.name;
            continue;
        }
        EXPECT_EQ(state, 1) << c.name;
        EXPECT_GT(t, PRESS_TICK + 1) << c.name << ": line 0 fades first";
        for (const std::uint16_t colour : g.viewer.state.cram[0]) EXPECT_EQ(colour, 0) << c.name;
        if (c.request == game::ENTER_PART) {
            EXPECT_EQ(g.pending_part, c.param - 1u) << c.name;
        }
    }
}

TEST(GameObjects, EnemyUpdateGetsTheActivityWindowAndTheBlink) {
    game::Game g = support::fresh_game();
    const auto [lo, hi] = g.view_camera_limits();
    g.combat.status.invulnerable_ticks = 6;
    g.player.ticks = 4;
    g.boss_pad.reversed = true;
    g.update_enemies(false);
    EXPECT_EQ(g.viewer.bounds_override, std::pair(lo, hi));
    EXPECT_EQ(g.combat.input.view_left, std::max(lo, 0));
    EXPECT_EQ(g.combat.input.view_right, std::min(g.part_width(), hi + 320));
    EXPECT_EQ(g.combat.input.untouchable, 1);
    EXPECT_FALSE(g.boss_pad.reversed);
    g.player.ticks = 5;
    g.update_enemies(false);
    EXPECT_EQ(g.combat.input.untouchable, 0);
}

TEST(RunHits, CountEnemiesMeleeAndTheChallengesTarget) {
    profile::Run run;
    run.hits(std::vector<profile::Hit>{{0x10, 0, 1}, {0x10, 1, 0}, {0x10, 3, 1}, {0x10, 4, 0}});
    EXPECT_EQ(run.stats.enemies, 2u);
    EXPECT_EQ(run.stats.melee_hits, 2u);
    struct Case {
        std::uint8_t achievement;
        profile::Hit hit;
        std::uint64_t target_hits;
        bool wrong;
    };
    const Case cases[] = {
        {12, {0x10, 2, 0}, 1, false}, {12, {0x10, 1, 0}, 1, true},  {12, {0x14, 1, 0}, 0, false},
        {11, {0x18, 3, 0}, 1, false}, {11, {0x18, 2, 1}, 1, true},  {14, {0x100, 0, 0}, 1, false},
        {10, {0xC0, 1, 0}, 0, false}, {10, {0xFC, 1, 0}, 1, false},
    };
    for (const auto& c : cases) {
        profile::Run r;
        r.challenge = profile::Challenge{};
        r.challenge->achievement = c.achievement;
        r.hits(std::vector<profile::Hit>{c.hit});
        EXPECT_EQ(r.challenge->target_hits, c.target_hits) << int{c.achievement};
        EXPECT_EQ(r.challenge->wrong_attack, c.wrong) << int{c.achievement};
    }
}

}  // namespace

namespace {

TEST(GameObjects, CombatCheckBecomesThePlayersHitReport) {
    using movement::player::event::PlayerEvent;
    struct Case {
        std::uint64_t value;
        std::uint8_t kind;
        std::uint8_t source;
        bool from_above;
        std::int32_t source_x;
        std::optional<std::uint8_t> hit;
    };
    const Case cases[] = {
        {0, CombatEvents{}.hit_kind, 0, false, 0, std::nullopt},
        {0, 0, 0, false, 0, 0},
        {std::uint64_t{1} << 32 | 1, 1, 1, true, 0, 1},
        {std::uint64_t{1} << 32, 0, 1, false, 0, 0},
        {std::uint64_t{2} << 32 | 0xFFFFFFF0u, 0, 2, false, -16, 0},
    };
    for (const auto& c : cases) {
        CombatEvents e;
        e.hit_value = c.value;
        e.hit_kind = c.kind;
        e.damage = 3;
        e.blocked_damage = 2;
        e.recoil = 1;
        const auto r = game::hit_report(e, PlayerEvent::None);
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(r.from_above, c.from_above);
        EXPECT_EQ(r.source_x, c.source_x);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_EQ(r.damage, 3);
        EXPECT_EQ(r.blocked_damage, 2);
        EXPECT_TRUE(r.bounce);
    }
    EXPECT_EQ(game::hit_report({}, PlayerEvent::Hold).action, PlayerEvent::Hold);
}

TEST(GameObjects, IntactItemBoxesInViewAreAimTargets) {
    game::Game g = support::fresh_game();
    const auto box = [](std::int32_t x, std::uint16_t param, bool layer, bool hidden, std::uint16_t kind = 8) {
        stage_objects::Object o;
        o.kind = kind;
        o.x = x;
        o.y = 100;
        o.param = param;
        o.layer = layer;
        o.hidden = hidden;
        return o;
    };
    g.stage_objects.objects = {box(10, 0x0002, false, false), box(20, 0x0102, false, false),
                               box(30, 0x0007, true, false), box(40, 0x0001, false, true),
                               box(50, 0x0000, false, false, 0)};
    g.combat.input.aim_targets = {{1, 2, 0}};
    // The tick lists them before anything moves.
    g.tick(0, 0);
    EXPECT_EQ(g.combat.input.aim_targets,
              (std::vector<combat::weapons::AttackTarget>{{10, 100, 0}, {30, 100, 1}}));
}

}  // namespace
