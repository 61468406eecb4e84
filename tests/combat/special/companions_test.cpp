// The riding mode's companions: hazard warnings, slash boards, the thrown
// rider and the horse wreck, their loaders and the stage test they share.

#include "combat/special/companions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "combat/combat.hpp"
#include "movement/player.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/riding.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using special::thrown::HorseWreck;
using special::thrown::SlashBoard;
using special::thrown::ThrownRider;
using special::warning::Warnings;
namespace rd = support::riding;

// The shared game image every loader and stage here reads.
const std::vector<std::uint8_t>& image() { return support::game_image(); }

// Each loader reads its fields from the image; spread and splash_drop come out as 5 and 6, and the
// wreck's drop adds WRECK_DROP to DEATH_DROP.
TEST(RidingCompanions, LoadersReadTheirConstants) {
    const auto rider = ThrownRider::load(image());
    ASSERT_TRUE(rider) << rider.error();
    EXPECT_EQ(rider->frame, rd::RIDER_FRAME);
    EXPECT_EQ(rider->split, rd::RIDER_SPLIT);
    EXPECT_EQ(rider->hop, rd::RIDER_HOP);
    EXPECT_EQ(rider->spread, 5u);
    EXPECT_EQ(rider->splash_drop, 6u);
    EXPECT_EQ(rider->drop, rd::DEATH_DROP);
    EXPECT_EQ(rider->mapping_a, rd::RIDER_MAPPING_A);
    EXPECT_EQ(rider->mapping_b, rd::RIDER_MAPPING_B);
    EXPECT_EQ(rider->gravity, static_cast<std::int32_t>(rd::RIDER_GRAVITY));
    EXPECT_EQ(rider->start, rd::RIDER_START);
    EXPECT_EQ(rider->restart, rd::RIDER_RESTART);
    const auto wreck = HorseWreck::load(image());
    ASSERT_TRUE(wreck) << wreck.error();
    EXPECT_EQ(wreck->drop, std::uint32_t{rd::DEATH_DROP} + rd::WRECK_DROP);
    EXPECT_EQ(wreck->mapping_b, rd::WRECK_MAPPING + 2);
    // The speed is a big-endian word: high byte first.
    const auto speed = static_cast<std::uint16_t>(image()[rd::WRECK_SPEED] << 8 | image()[rd::WRECK_SPEED + 1]);
    // The word is negated modulo 65536, read back as signed and scaled by 16384; a word of 2 gives
    // -2 * 16384 = -32768, half a pixel a tick to the left in 16.16.
    EXPECT_EQ(wreck->vx, std::int32_t{static_cast<std::int16_t>(static_cast<std::uint16_t>(0u - speed))} * 16384);
    EXPECT_EQ(wreck->y_mask, rd::WRECK_Y_MASK);
    const auto slash = SlashBoard::load(image());
    ASSERT_TRUE(slash) << slash.error();
    EXPECT_EQ(slash->pose, rd::SLASH_POSE);
    EXPECT_EQ(slash->mapping, rd::SLASH_MAPPING);
    const auto late = Warnings::load(image(), 3);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->triggers, (std::vector<std::int32_t>{500, 520, 900}));

    // Cut short, each gives the word reader's message.
    struct Case {
        std::size_t size;
        std::function<bool(const std::vector<std::uint8_t>&)> fails;
    };
    // Each size cuts the image before a word its loader needs, so every load must report failure.
    const std::vector<Case> cases{
        {0x26D00, [](const auto& im) { return !ThrownRider::load(im); }},
        {0x26DA0, [](const auto& im) { return !HorseWreck::load(im); }},
        {0x26E90, [](const auto& im) { return !SlashBoard::load(im); }},
        {rd::LATE_WARNINGS + 4, [](const auto& im) { return !Warnings::load(im, 3); }},
    };
    for (const auto& k : cases) {
        const std::vector<std::uint8_t> cut(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(k.size));
        EXPECT_TRUE(k.fails(cut)) << std::hex << k.size;
    }
    const std::vector<std::uint8_t> cut(image().begin(), image().begin() + rd::LATE_WARNINGS + 4);
    // The error names the offset of the word that did not fit, as six hex digits after a dollar
    // sign.
    EXPECT_EQ(Warnings::load(cut, 3).error(), fmt::format("truncated ROM word at ${:06x}", rd::LATE_WARNINGS + 4));
}

// At -317 nothing starts. Held at -316, the two triggers at 100 start warnings on ticks 0 and 1,
// so their ages 12 to 15 give ticks 11 to 15 together and the first warning's next round gives 27;
// both end by tick 159, and the trigger at 200 is never reached, leaving next at 2.
TEST(RidingCompanions, WarningsSoundFourTicksInSixteenAndStopAtThirtyTwo) {
    Warnings w;
    w.triggers = {100, 100, 200};
    EXPECT_FALSE(w.tick(-317));
    EXPECT_TRUE(w.active.empty());
    // Two warnings from the two triggers at 100, a tick apart; each sounds
    // at ages 12 to 15 of every 16 and runs 161 ticks.
    std::vector<int> sounding;
    for (int t = 0; t < 170; ++t)
        if (w.tick(-316)) sounding.push_back(t);
    ASSERT_GE(sounding.size(), 6u);
    EXPECT_EQ(std::vector<int>(sounding.begin(), sounding.begin() + 6), (std::vector<int>{11, 12, 13, 14, 15, 27}));
    EXPECT_EQ(sounding.back(), 159);
    EXPECT_TRUE(w.active.empty());
    EXPECT_EQ(w.next, 2u);

    // No list at all: a first word with bit 15 set.
    std::vector<std::uint8_t> im = image();
    im[rd::LATE_WARNINGS] = 0x80;
    const auto none = Warnings::load(im, 4);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->triggers.empty());

    // Past 32 running warnings a trigger goes by without one.
    Warnings full;
    full.triggers = {0, 0};
    // MAX_ACTIVE running warnings fill the list.
    full.active.assign(special::warning::MAX_ACTIVE, {100, 0});
    // One trigger is consumed per tick, so next reaches only 1 though both triggers are at 0, and
    // no warning starts while the list is full.
    full.tick(0);
    EXPECT_EQ(full.next, 1u);
    EXPECT_EQ(full.active.size(), special::warning::MAX_ACTIVE);
    full.active.pop_back();
    // With one slot free the second trigger starts a warning, already at age 1 after the tick that
    // started it.
    full.tick(0);
    EXPECT_EQ(full.active.size(), special::warning::MAX_ACTIVE);
    EXPECT_EQ(full.active.back().age, 1);
}

// A Combat for stage {4, 1, 0}; it throws on a load error because gtest's ASSERT macros cannot be
// used in a function that returns a value.
combat::Combat fresh_combat() {
    auto c = combat::Combat::load_stage(image(), {4, 1, 0});
    if (!c) throw std::runtime_error(c.error());
    return std::move(*c);
}

// Pointers into lists.effects, valid only until that vector changes; each test calls this again
// after every update.
std::vector<const play::objects::Effect*> of_kind(const combat::Combat& c, std::uint8_t kind) {
    std::vector<const play::objects::Effect*> out;
    for (const auto& e : c.lists.effects)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

// Boards follow the player only while the pose is the board's 63: each takes the player's pixel
// and the low byte of the 8.8 coordinate as a 16-bit fraction, so 100 * 256 + 0x12 gives x 100 and
// x_fraction 0x1200. Another pose removes every board and leaves the kind-5 effect.
TEST(RidingCompanions, SlashBoardsFollowTheSlashOrVanish) {
    auto c = fresh_combat();
    const SlashBoard board{63, 0x1A5};
    board.allocate(c, 10, 20);
    board.allocate(c, 11, 21);
    c.lists.effects.push_back(play::objects::Effect::pushed(5));
    ASSERT_EQ(of_kind(c, 28).size(), 2u);
    EXPECT_EQ(of_kind(c, 28)[0]->aside, 1);
    movement::player::Player p(100, 200);
    p.x = 100 * 256 + 0x12;
    p.y = 200 * 256 + 0x34;
    p.animator.pose = 63;
    board.update(c, p);
    for (const auto* e : of_kind(c, 28)) {
        EXPECT_EQ(e->x, 100);
        EXPECT_EQ(e->y, 200);
        EXPECT_EQ(e->x_fraction, 0x1200);
        EXPECT_EQ(e->y_fraction, 0x3400);
        EXPECT_EQ(e->mapping, 0x1A5);
    }
    p.animator.pose = 56;
    board.update(c, p);
    EXPECT_TRUE(of_kind(c, 28).empty());
    ASSERT_EQ(c.lists.effects.size(), 1u);
    EXPECT_EQ(c.lists.effects[0].kind, 5);
}

// A point of the stage where a falling sprite lands, with clear air above.
std::pair<std::int32_t, std::int32_t> landing_point(const assets::StageAssets& stage) {
    // Columns 8 apart from x 0 to 504, each scanned top down from y 16; the first point where
    // lands_at holds at y but not at y - 40 wins.
    for (std::int32_t x = 0; x < 512; x += 8)
        for (std::int32_t y = 16; y < 512; ++y)
            if (special::thrown::lands_at(stage, x, y) && !special::thrown::lands_at(stage, x, y - 40)) return {x, y};
    throw std::runtime_error("no landing point in the stage");
}

// The timer picks the phase: with no rider effect it is left alone, RIDER_START + 0x10 winds it
// back to RIDER_RESTART, + 0x100 shows the rider frame with mapping A, and at RIDER_START +
// RIDER_SPLIT the rider shows mapping B and hops by RIDER_HOP.
TEST(RidingCompanions, TheThrownRiderWaitsHopsFallsAndSplashesOnce) {
    auto c = fresh_combat();
    const auto stage = assets::StageAssets::load_stage(image(), {4, 1, 0});
    ASSERT_TRUE(stage) << stage.error();
    const auto rider = *ThrownRider::load(image());
    movement::player::Player p(100, 200);

    // Nothing without a rider effect.
    std::uint16_t timer = rd::RIDER_START + 0x150;
    rider.update(c, p, timer, *stage);
    EXPECT_EQ(timer, rd::RIDER_START + 0x150);

    // Phase 0 winds the death back.
    auto e = play::objects::Effect::pushed(26);
    e.x = 40;
    e.y = -2000;  // far above the stage: it never lands
    e.mapping = 9;
    c.lists.effects.push_back(e);
    timer = rd::RIDER_START + 0x10;
    rider.update(c, p, timer, *stage);
    EXPECT_EQ(timer, rd::RIDER_RESTART);
    EXPECT_EQ(p.animator.counter, rd::RIDER_RESTART);
    EXPECT_EQ(c.lists.effects.back().mapping, 0);

    // Phase 1: the rider's frame, mapping a before the split, then the hop.
    timer = rd::RIDER_START + 0x100;
    rider.update(c, p, timer, *stage);
    EXPECT_EQ(p.animator.frame, rd::RIDER_FRAME);
    EXPECT_EQ(c.lists.effects.back().mapping, rd::RIDER_MAPPING_A);
    EXPECT_EQ(c.lists.effects.back().x, 38);  // two pixels a tick to the left
    const auto before = c.lists.effects.back();
    timer = rd::RIDER_START + rd::RIDER_SPLIT;
    rider.update(c, p, timer, *stage);
    const auto after = c.lists.effects.back();
    EXPECT_EQ(after.mapping, rd::RIDER_MAPPING_B);
    // The fall is the 16.16 sum of the old fraction and the new vy, taken in whole pixels.
    const std::int32_t fall = (std::int32_t{before.y_fraction} + after.vy) >> 16;
    EXPECT_EQ(after.y, before.y - rd::RIDER_HOP + fall);
    EXPECT_EQ(of_kind(c, 24).size(), 0u);

    // Over a landing point: it stops and leaves two splashes, once.
    const auto [lx, ly] = landing_point(*stage);
    // Two pixels right of the landing point, so the first of the three ticks moves it onto lx,
    // where it lands.
    c.lists.effects.back().x = lx + 2;
    c.lists.effects.back().y = ly;
    for (int t = 0; t < 3; ++t) {
        timer = static_cast<std::uint16_t>(rd::RIDER_START + rd::RIDER_SPLIT + 1 + t);
        rider.update(c, p, timer, *stage);
    }
    const auto splashes = of_kind(c, 24);
    ASSERT_EQ(splashes.size(), 2u);
    EXPECT_EQ(of_kind(c, 26)[0]->mapping, 0);
    EXPECT_EQ(of_kind(c, 26)[0]->stage, 1);
    const auto& rules = c.loaded.shared.ambient;
    // The splashes sit 5 either side of lx, equal to the loader's spread, shifted by the whole
    // pixels of -sink_long - 0x40000; their y is 200 + 6, the player's y plus a value equal to
    // splash_drop, and the first moves at vx -0x40000, four pixels a tick left.
    EXPECT_EQ(splashes[0]->x, lx - 5 + ((-rules.sink_long - 0x40000) >> 16));
    EXPECT_EQ(splashes[1]->x, lx + 5 + ((-rules.sink_long - 0x40000) >> 16));
    EXPECT_EQ(splashes[0]->y, 200 + 6);
    EXPECT_EQ(splashes[0]->vx, static_cast<std::int32_t>(0xFFFC0000u));
    EXPECT_EQ(splashes[0]->count, rules.sink_word);
}

// One tick at WRECK_START moves the wreck 1.5 pixels left: 300 - 1.5 = 298.5, stored as x 298 with
// x_fraction 0x8000, while vy picks up one WRECK_GRAVITY from 0. At WRECK_START + WRECK_DURATION
// it takes WRECK_MAPPING + 2.
TEST(RidingCompanions, TheHorseWreckDriftsAndBouncesOffTheGround) {
    auto c = fresh_combat();
    const auto stage = assets::StageAssets::load_stage(image(), {4, 1, 0});
    ASSERT_TRUE(stage);
    auto wreck = *HorseWreck::load(image());
    wreck.vx = -3 * 32768;  // 1.5 pixels a tick to the left
    auto e = play::objects::Effect::pushed(27);
    e.x = 300;
    e.y = -50;
    c.lists.effects.push_back(e);
    wreck.update(c, rd::WRECK_START, *stage);
    EXPECT_EQ(c.lists.effects[0].mapping, rd::WRECK_MAPPING);
    EXPECT_EQ(c.lists.effects[0].x, 298);  // -1.5 pixels: 298 and a half
    EXPECT_EQ(c.lists.effects[0].x_fraction, 0x8000);
    EXPECT_EQ(c.lists.effects[0].vy, static_cast<std::int32_t>(rd::WRECK_GRAVITY));
    wreck.update(c, static_cast<std::uint16_t>(rd::WRECK_START + rd::WRECK_DURATION), *stage);
    EXPECT_EQ(c.lists.effects[0].mapping, rd::WRECK_MAPPING + 2);

    // Landing: lx + 1.5 less 1.5 gives exactly lx; the downward vy 0x20000 is turned into
    // WRECK_GRAVITY - 0x20000, and y snaps to the 16-pixel row of ly before the new vy moves it.
    const auto [lx, ly] = landing_point(*stage);
    c.lists.effects[0].x = lx + 1;
    c.lists.effects[0].x_fraction = 0x8000;
    c.lists.effects[0].y = ly;
    c.lists.effects[0].y_fraction = 0;
    c.lists.effects[0].vy = 0x20000;
    wreck.update(c, rd::WRECK_START, *stage);
    EXPECT_EQ(c.lists.effects[0].x, lx);
    const std::int32_t bounced = static_cast<std::int32_t>(rd::WRECK_GRAVITY) - 0x20000;
    EXPECT_EQ(c.lists.effects[0].vy, bounced);
    EXPECT_EQ(c.lists.effects[0].y, (ly & 0xFFF0) + (bounced >> 16));
}

}  // namespace
