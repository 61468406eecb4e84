/*
 * Checks the stage's hazards: the per-stage lists of flammable metatiles read from a ROM image
 * with bounds checks, bombs that drop out of boxes and burn down a fuse, the three flames an
 * ignition throws, and floor fires that creep along burnable floor. Most tests build a support
 * World, seed its object lists directly or through recorded boxes, and step it with tick(),
 * reading back the lists and the ObjectEvents each tick returns. Mappings and positions are
 * compared tick by tick, often as runs of equal values.
 */
#include "combat/stage_objects/hazards.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "combat/stage_objects.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using stage::id::StageId;
using stage_objects::hazards::Bomb;
using stage_objects::hazards::Flame;
using stage_objects::hazards::FloorFire;
using support::objects_world::World;
namespace sc = support::combat;

// Put into the tables by with_bomb and looked for among the sounds tick() reports.
constexpr std::uint8_t EXPLOSION = 0xC5;

// A world with the explosion sound set and a live bomb of `state` at (200, 150).
World with_bomb(Bomb bomb) {
    World w;
    w.objects.tables.explosion_sound = EXPLOSION;
    w.objects.bombs.push_back(bomb);
    return w;
}

// Runs of equal values: (value, how many in a row).
std::vector<std::pair<std::uint16_t, int>> runs(const std::vector<std::uint16_t>& values) {
    std::vector<std::pair<std::uint16_t, int>> out;
    for (std::uint16_t v : values) {
        // A changed value opens a new pair at count 0 that the next line bumps; {5, 5, 7} gives
        // {(5, 2), (7, 1)}.
        if (out.empty() || out.back().first != v) out.emplace_back(v, 0);
        ++out.back().second;
    }
    return out;
}

TEST(FlammableMetatiles, ListsByStage) {
    const auto& image = sc::default_build().image;
    struct Case {
        StageId stage;
        std::vector<std::uint8_t> metatiles;
    };
    const Case cases[] = {
        // A zero byte ends the list.
        {{1, 1, 0}, {5, 9}},
        // Eight bytes at most, although the next byte is not zero.
        {{1, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        // An index byte of 0: nothing burns.
        {{1, 3, 0}, {}},
        {{7, 3, 0}, {}},
    };
    for (const Case& c : cases) {
        const auto list = stage_objects::hazards::flammable_metatiles(image, c.stage);
        // ASSERT stops this case before *list is read when the read failed, printing the error
        // text.
        ASSERT_TRUE(list) << list.error();
        EXPECT_EQ(*list, c.metatiles) << int{c.stage.round} << "-" << int{c.stage.substage};
    }
}

TEST(FlammableMetatiles, TruncatedBytes) {
    auto image = sc::default_build().image;
    // all is a view over image, so the byte writes below are seen through it; first(n) keeps bytes
    // 0 to n - 1, so $0374be is the first byte missing.
    const std::span<const std::uint8_t> all(image);
    EXPECT_EQ(stage_objects::hazards::flammable_metatiles(all.first(0x374BE), StageId{1, 1, 0}).error(),
              "truncated ROM byte at $0374be");
    // List 255 lies at $37C9E: cut inside it.
    image[0x374BE] = 0xFF;
    // With the index byte set to $FF the reader goes to list 255, whose first two entries become 3
    // and 4.
    image[0x37C9E] = 3;
    image[0x37C9F] = 4;
    // Cut at $37CA0 the reader gets 3 and 4 but not the byte after them; one byte more lets it end
    // the list at two entries.
    EXPECT_EQ(stage_objects::hazards::flammable_metatiles(all.first(0x37CA0), StageId{1, 1, 0}).error(),
              "truncated ROM byte at $037ca0");
    EXPECT_EQ(*stage_objects::hazards::flammable_metatiles(all.first(0x37CA1), StageId{1, 1, 0}),
              (std::vector<std::uint8_t>{3, 4}));
}

TEST(Bombs, ComeOutOfBoxesOfContent7) {
    World w;
    // Recording a box and ticking once brings it in; the sword strikes on the second tick at
    // weapon priority 1, the layer the bomb then carries.
    w.record(8, 200, 150, 0x8007);
    w.tick();
    w.combat().weapons.priority = 1;
    w.combat().weapons.sword_box = combat::mapping::Box{198, 136, 8, 8};
    w.tick();
    ASSERT_EQ(w.objects.bombs.size(), 1u);
    EXPECT_EQ(w.objects.bombs[0], (Bomb{.x = 200, .y = 150, .timer = 30, .step_length = 0, .steps_left = 5,
                                        .mapping = 0, .state = 1, .alive = true, .layer = 1}));
    EXPECT_TRUE(w.objects.pickups.empty());
    // Breaking the box throws four pieces of debris beside the bomb and leaves no pickup.
    ASSERT_EQ(w.objects.debris.size(), 4u);
}

TEST(Bombs, FuseCountDownFlashAndBurst) {
    World w = with_bomb(Bomb{.x = 200, .y = 150, .timer = 30, .steps_left = 5, .state = 1});
    std::vector<std::uint16_t> shown;
    stage_objects::ObjectEvents last;
    // The 400-tick cap ends a bomb that never bursts; a mapping is recorded only while the bomb
    // still exists, and last keeps just the final tick's events, where the explosion sound is.
    for (int i = 0; i < 400 && !w.objects.bombs.empty(); ++i) {
        last = w.tick();
        if (!w.objects.bombs.empty()) shown.push_back(w.objects.bombs[0].mapping);
    }
    // The fuse shows 450 for 61 ticks, then 456 down to 451 for 21 ticks each, then flashes 457
    // and 0 eight times before it bursts.
    std::vector<std::pair<std::uint16_t, int>> expected{{450, 61}, {456, 21}, {455, 21}, {454, 21},
                                                        {453, 21}, {452, 21}, {451, 21}};
    for (int i = 0; i < 8; ++i) expected.insert(expected.end(), {{457, 1}, {0, 1}});
    EXPECT_EQ(runs(shown), expected);
    // A part without flammable metatiles: three flames and no fire.
    EXPECT_EQ(w.objects.flames.size(), 3u);
    EXPECT_EQ(last.sounds, std::vector<std::uint8_t>{EXPLOSION});
    EXPECT_TRUE(w.objects.floor_fires.empty());
}

TEST(Bombs, TouchShortensTheStep) {
    World w = with_bomb(Bomb{.x = 200, .y = 150, .timer = 5, .step_length = 20, .steps_left = 5, .mapping = 456,
                             .state = 3});
    w.boxed_mapping(456, 0, -8, 8, 8);
    w.put(200, 150);
    w.tick();
    // Touching the bomb cuts the step from 20 to 8 and sets the timer to 7.
    EXPECT_EQ(w.objects.bombs[0].step_length, 8);
    EXPECT_EQ(w.objects.bombs[0].timer, 7);
    w.tick();
    EXPECT_EQ(w.objects.bombs[0].timer, 6) << "only once";
    // On the other layer the player does not touch it.
    World other = with_bomb(Bomb{.x = 200, .y = 150, .timer = 5, .step_length = 20, .steps_left = 5,
                                 .mapping = 456, .state = 3, .layer = 1});
    other.boxed_mapping(456, 0, -8, 8, 8);
    other.put(200, 150);
    other.tick();
    EXPECT_EQ(other.objects.bombs[0].step_length, 20);
}

TEST(Bombs, StruckFlashesOneTickAndTakesTheShotFromBoxes) {
    World w = with_bomb(Bomb{.x = 200, .y = 150, .timer = 5, .step_length = 20, .steps_left = 5, .mapping = 456,
                             .state = 3});
    w.boxed_mapping(456, 0, -8, 8, 8);
    w.record(8, 200, 150, 0x0002);
    play::objects::Projectile p;
    p.alive = 1;
    p.mapping = support::combat_part::BOXED;
    p.x = 200;
    p.y = 150;
    w.combat().lists.projectiles.push_back(p);
    // The projectile lies over both the bomb and the box recorded at the same spot; the bomb takes
    // the shot and plays sound 39 of the shared table.
    auto events = w.tick();
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{w.combat().loaded.shared.sound_table[39]});
    // State 4 lasts one tick: the next tick removes the bomb and throws the three flames.
    EXPECT_EQ(w.objects.bombs[0].state, 4);
    EXPECT_EQ(w.objects.objects.size(), 1u) << "the box keeps standing: the shot was spent on the bomb";
    events = w.tick();
    ASSERT_EQ(w.objects.bombs.size(), 0u);
    EXPECT_EQ(w.objects.flames.size(), 3u);
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{EXPLOSION});
}

TEST(Ignite, ThreeFlamesAndTheSoundNearTheView) {
    World w;
    w.objects.tables.explosion_sound = EXPLOSION;
    stage_objects::ObjectEvents events;
    w.objects.ignite(400, 300, 1, 49, 0, events);
    ASSERT_EQ(w.objects.flames.size(), 3u);
    // Angles $1C0, $100, $40: cosines -15137, 0, 15137 and sines 6270, 16384, 6270.
    const std::int32_t vx[] = {-128666, 0, 128664};
    // vy is the sine times 16: 6270 * 16 = 100320 and 16384 * 16 = 262144.
    const std::int32_t vy[] = {100320, 262144, 100320};
    for (std::size_t i = 0; i < 3; ++i) {
        const Flame& f = w.objects.flames[i];
        EXPECT_EQ(f.vx, vx[i]) << i;
        EXPECT_EQ(f.spread_speed, vx[i]) << i;
        EXPECT_EQ(f.vy, vy[i]) << i;
        EXPECT_EQ(f.ay, 0x1800);
        EXPECT_EQ(f.x, 400);
        EXPECT_EQ(f.base_x, 400);
        // Each flame starts 24 above the ignition point, at age 3 and mapping 0, on the layer
        // passed in.
        EXPECT_EQ(f.y, 300 - 24);
        EXPECT_EQ(f.age, 3);
        EXPECT_EQ(f.layer, 1);
        EXPECT_EQ(f.mapping, 0);
    }
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{EXPLOSION}) << "351 pixels right of the corner";
    struct Row {
        std::int32_t x, y;
        bool heard;
    };
    // With 0 where the first call passed 49, a point is heard only with x from 0 to 351 and y up
    // to 351; the first call's 400 - 49 = 351 sits on that edge.
    for (const Row& row : {Row{352, 0, false}, Row{-1, 0, false}, Row{0, 351, true}, Row{0, 352, false}}) {
        stage_objects::ObjectEvents e;
        w.objects.ignite(row.x, row.y, 0, 0, 0, e);
        EXPECT_EQ(e.sounds.size(), row.heard ? 1u : 0u) << row.x << "," << row.y;
    }
}

TEST(Flames, SwayAnimateAndBurnOut) {
    World w;
    w.objects.flames.push_back(Flame{.base_x = 100, .x = 100, .y = 50, .spread_speed = 0x18000, .age = 3});
    std::vector<std::int32_t> xs;
    std::vector<std::uint16_t> mappings;
    // The 40-sample cap ends a flame that never burns out; breaking before the push keeps the
    // removal tick out of the samples.
    while (!w.objects.flames.empty() && xs.size() < 40) {
        w.tick();
        if (w.objects.flames.empty()) break;
        xs.push_back(w.objects.flames[0].x);
        mappings.push_back(w.objects.flames[0].mapping);
    }
    // With base_x 100 and spread_speed 0x18000, x swings 101, 97, 104, 94 about its base; the
    // mapping runs 460, 461, 462 for four ticks each, then the flame is gone.
    EXPECT_EQ(std::vector<std::int32_t>(xs.begin(), xs.begin() + 4), (std::vector<std::int32_t>{101, 97, 104, 94}));
    EXPECT_EQ(runs(mappings), (std::vector<std::pair<std::uint16_t, int>>{{460, 4}, {461, 4}, {462, 4}}));
}

TEST(Flames, HurtThePlayerOnItsLayer) {
    struct Row {
        const char* what;
        bool flipped_after;
        std::uint8_t layer;
        std::uint8_t contact_kind;
        bool hurts;
    };
    const Row rows[] = {
        {"reaches the player", false, 0, 2, true},
        {"mirrored, its box is on the other side", true, 0, 2, false},
        {"other layer", false, 1, 2, false},
        {"a contact is already waiting", false, 0, 0, false},
    };
    for (const Row& row : rows) {
        World w;
        // Mapping 460's box starts 6 right of the flame, so unflipped the flame at 200 reaches the
        // player put at 215.
        w.boxed_mapping(460, 6, -8, 8, 8);
        w.put(215, 150);
        w.combat().pending.object_contact.kind = row.contact_kind;
        // The pass toggles the flip before the test.
        w.objects.flames.push_back(Flame{.base_x = 200, .x = 200, .y = 150, .mapping = 460, .age = 1,
                                         .flipped = !row.flipped_after, .layer = row.layer});
        w.tick();
        const auto& contact = w.combat().pending.object_contact;
        if (row.hurts) {
            // A hit writes kind 2 in the high 32 bits and the flame's x, 200, in the low ones,
            // with damage 3, and sets kind to 0; a waiting contact of kind 0 is left alone.
            EXPECT_EQ(contact.value, (std::uint64_t{2} << 32) | 200u) << row.what;
            EXPECT_EQ(contact.damage, 3) << row.what;
            EXPECT_EQ(contact.kind, 0) << row.what;
        } else {
            EXPECT_EQ(contact.kind, row.contact_kind) << row.what;
            EXPECT_EQ(contact.value, 0u) << row.what;
        }
    }
}

TEST(FloorFires, RunAlongTheBurnableFloorAndEndInBlasts) {
    // The test grid's metatile is x / 16: the floor at x 192..239 burns.
    World w = with_bomb(Bomb{.x = 200, .y = 150, .timer = 0, .mapping = 457, .state = 4});
    w.objects.flammable = {12, 13, 14};
    std::vector<stage_objects::ObjectEvents::Burned> burned;
    for (int i = 0; i < 200; ++i) {
        const auto events = w.tick();
        burned.insert(burned.end(), events.burned.begin(), events.burned.end());
        if (i == 0) {
            EXPECT_EQ(w.objects.bombs.at(0).state, 6);
        }
        if (i == 1) {
            ASSERT_EQ(w.objects.floor_fires.size(), 1u);
            // The first fire starts 16 right of the bomb, at 216, and 5 below it, stepping +16
            // with counter 39; the second, a tick later, starts at 200 stepping -16.
            EXPECT_EQ(w.objects.floor_fires[0], (FloorFire{.x = 216, .y = 155, .step = 16, .counter = 39}));
        }
        if (i == 2) {
            EXPECT_EQ(w.objects.floor_fires.at(1), (FloorFire{.x = 200, .y = 155, .step = -16, .counter = 39}));
        }
    }
    EXPECT_TRUE(w.objects.bombs.empty());
    EXPECT_TRUE(w.objects.floor_fires.empty());
    // The right fire burns 216 and 232 (metatiles 13, 14) but not 248 (15); the left burns 200
    // (12) but not 184 (11); entries come in burn order.
    EXPECT_EQ(burned, (std::vector<stage_objects::ObjectEvents::Burned>{{216, 155, 0}, {200, 155, 0}, {232, 155, 0}}));
    // Fires that burned a cell end in a small blast; the others just go out.
    const auto& blast = w.combat().loaded.shared.small_blast;
    std::size_t blasts = 0;
    for (const auto& e : w.combat().lists.effects) blasts += e.mapping == blast.mapping ? 1 : 0;
    // Each of the three fires that burned a cell leaves small_blast.count effects with the small
    // blast's mapping.
    EXPECT_EQ(blasts, 3 * std::size_t{blast.count});
}

TEST(FloorFires, ACellBurnedThisTickNoLongerBurns) {
    World w;
    w.objects.flammable = {12};
    const FloorFire burning{.x = 200, .y = 155, .step = 16, .counter = 2, .state = 1};
    // Two identical fires on x 200, metatile 12: one burn is reported and one fire is left, in
    // state 2.
    w.objects.floor_fires = {burning, burning};
    const auto events = w.tick();
    EXPECT_EQ(events.burned, (std::vector<stage_objects::ObjectEvents::Burned>{{200, 155, 0}}));
    ASSERT_EQ(w.objects.floor_fires.size(), 1u);
    EXPECT_EQ(w.objects.floor_fires[0].state, 2);
}

TEST(FloorFires, ABombOnAFloorThatDoesNotBurn) {
    // x 300 is metatile 18, not in the list: the bomb still reaches state 6 and then leaves no
    // fire behind.
    World w = with_bomb(Bomb{.x = 300, .y = 150, .timer = 0, .state = 4});
    w.objects.flammable = {12};
    w.tick();
    EXPECT_EQ(w.objects.bombs.at(0).state, 6);
    w.tick();
    EXPECT_TRUE(w.objects.bombs.empty());
    EXPECT_TRUE(w.objects.floor_fires.empty());
}

}  // namespace
