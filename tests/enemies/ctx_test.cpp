/*
 * Tests for the enemy context that enemy code runs against. They cover spawning queued children,
 * capped and tiled shots, sounds checked against the table and a camera window, palette and
 * substage signals, tile base lookups, entry positions and hit processing. Each test builds a Ctx
 * from a CtxHarness, whose vectors collect whatever the context pushes, so results are read back
 * from harness fields. The fixture pins the camera at (1000, 200), so expected positions are
 * written as offsets from that corner. SnapshotEntry::of is checked on its own, outside the
 * fixture.
 */
#include "enemies/ctx.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
using enemies::ctx::SnapshotEntry;

class Context : public ::testing::Test {
protected:
    // Copies the harness context and pins the camera. Each call gives a fresh Ctx that still
    // pushes into the same harness containers, so state set on one Ctx, such as current or
    // live_count, does not carry over to the next call.
    enemies::ctx::Ctx ctx() {
        enemies::ctx::Ctx c = harness.ctx();
        c.camera_x = 1000;
        c.camera_y = 200;
        return c;
    }

    // The object being run is entry 1, on the front plane.
    void front_object() {
        // Three blank entries make index 1 valid, and only its priority is set. Children and shots
        // made while current is 1 can then be checked for taking that plane.
        harness.snapshot.assign(3, SnapshotEntry{});
        harness.snapshot[1].priority = 1;
    }

    // Tile 55 marks a shot whose tile the context left alone, so each test can tell it apart from
    // a tile taken off the free list.
    static Projectile shot(std::uint16_t mapping = 100, std::uint8_t hostile = 1) {
        Projectile p = Projectile::enemy_shot();
        p.mapping = mapping;
        p.hostile = hostile;
        p.tile = 55;
        return p;
    }

    support::enemies::CtxHarness harness;
};

TEST_F(Context, SpawnQueuesAChild) {
    front_object();
    auto c = ctx();
    c.current = 1;
    // With current set to 1, the child's parent is expected to be entry 1 and its plane to be that
    // entry's priority.
    enemies::Child* child = c.spawn(0x2C, 300, -40);
    ASSERT_NE(child, nullptr);
    // spawn returns a pointer into the queued child. This write must show up in
    // harness.children[0], which the vx check below relies on.
    child->enemy.vx = 7;  // the caller finishes it
    ASSERT_EQ(harness.children.size(), 1u);
    const Enemy& e = harness.children[0].enemy;
    EXPECT_EQ(harness.children[0].code, 0x2C);
    EXPECT_EQ(e.parent, std::optional<std::size_t>{1});
    EXPECT_EQ(e.state, play::objects::ACTIVE);
    EXPECT_EQ(e.x, 300);
    EXPECT_EQ(e.y, -40);
    EXPECT_EQ(e.home_x, 300);
    EXPECT_EQ(e.home_y, -40);
    EXPECT_EQ(e.vx, 7);
    // The per-code table is indexed by code / 4, so 0x2C reads row 11; the child starts one above
    // that row's health.
    EXPECT_EQ(e.health, harness.shared.codes[0x2C / 4].health + 1);
    EXPECT_EQ(e.priority, 1);
    EXPECT_EQ(e.sparks, 1);
    EXPECT_EQ(e.hit_result, play::objects::HIT_NONE);
    EXPECT_EQ(e.effect_request, play::objects::EFFECT_NONE);
    EXPECT_EQ(e.mapping, 0);
    EXPECT_FALSE(e.art_word);
    EXPECT_FALSE(e.pending_strike);
    // Only the code checked in the mutant test bumps this counter, so 0x2C leaves it at 0.
    EXPECT_EQ(harness.mutant_counts.live, 0);
}

TEST_F(Context, SpawnRefuses) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::size_t live, queued;
    };
    // Every case must return nullptr and leave the queue and the mutant counter untouched. Codes
    // off a multiple of 4 or at 0x100 are refused, and so is a 12th child counted from live and
    // queued ones together.
    const Case cases[] = {
        {"a code that is no multiple of 4", 0x0A, 0, 0},
        {"the boss code, past the per-code table", 0x100, 0, 0},
        {"11 live and 1 queued", 0xFC, 11, 1},
        {"12 live", 0x10, 12, 0},
    };
    for (const Case& c : cases) {
        // Children already queued count against the cap together with live_count.
        harness.children.assign(c.queued, enemies::Child{});
        auto context = ctx();
        context.live_count = c.live;
        EXPECT_EQ(context.spawn(c.code, 0, 0), nullptr) << c.what;
        EXPECT_EQ(harness.children.size(), c.queued) << c.what;
        EXPECT_EQ(harness.mutant_counts.live, 0) << c.what;
    }
    // 10 live and 1 queued leave room for one more.
    harness.children.assign(1, enemies::Child{});
    auto context = ctx();
    context.live_count = 10;
    // 10 live plus 1 queued plus this one reaches 12, so the following spawn is refused.
    EXPECT_NE(context.spawn(0x10, 0, 0), nullptr);
    EXPECT_EQ(context.spawn(0x10, 0, 0), nullptr);
}

TEST_F(Context, MutantsAreCountedAsTheyAreQueued) {
    // The count starts two below 256, so three 0xFC spawns step it 254, 255, 0, 1: it is 8 bits
    // wide and counts at queue time.
    harness.mutant_counts.live = 254;
    auto c = ctx();
    for (int i = 0; i < 3; ++i) ASSERT_NE(c.spawn(0xFC, 10 * i, 0), nullptr);
    EXPECT_EQ(harness.mutant_counts.live, 1);  // wrapped
    ASSERT_EQ(harness.children.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(harness.children[static_cast<std::size_t>(i)].enemy.x, 10 * i);
}

TEST_F(Context, ShotCaps) {
    // Three enemy shots, one already spent, and player shots that never count.
    harness.projectiles = {shot(), shot(), shot(100, 0), shot(100, 0)};
    harness.projectiles[1].alive = 0;
    harness.free_tiles = {7, 9};
    auto c = ctx();
    EXPECT_TRUE(c.shoot_capped(shot(860), 3));
    EXPECT_FALSE(c.shoot_capped(shot(860), 3));
    // A refused call takes no tile, so 7 is still free afterwards.
    EXPECT_FALSE(c.shoot_tiled_capped(shot(860), 0x8000, 3));
    ASSERT_EQ(harness.projectiles.size(), 5u);
    EXPECT_EQ(harness.free_tiles, (std::vector<std::uint16_t>{7}));
    EXPECT_TRUE(c.shoot_capped(shot(860), 4));
    EXPECT_TRUE(harness.free_tiles.empty());
    // Tiles come off the back of the free list: the first accepted shot took 9 and the cap-4 shot
    // took 7.
    EXPECT_EQ(harness.projectiles[4].tile, 9);
    EXPECT_EQ(harness.projectiles[5].tile, 7);
}

TEST_F(Context, FiredShots) {
    front_object();
    struct Case {
        const char* what;
        std::uint16_t mapping;
        std::vector<std::uint16_t> free;
        std::uint16_t tile;
        std::vector<std::uint16_t> free_after;
    };
    // Each case fires one shot at cap 1 into an empty list. A tiled mapping takes the popped tile,
    // or 0 when none is free. Mappings 858 and 863 still pop a tile but keep their own 55.
    // holds_tile is set even when nothing was free, and priority comes from the current object.
    const Case cases[] = {
        {"a tiled shot takes the last free tile", 860, {7, 9}, 9, {7}},
        {"none free", 859, {}, 0, {}},
        {"the last tiled mapping", 862, {3}, 3, {}},
        {"another shot spends a tile all the same", 863, {7, 9}, 55, {7}},
        {"and below the tiled mappings", 858, {4}, 55, {}},
    };
    for (const Case& k : cases) {
        harness.projectiles.clear();
        harness.free_tiles = k.free;
        auto c = ctx();
        c.current = 1;
        ASSERT_TRUE(c.shoot_capped(shot(k.mapping), 1)) << k.what;
        const Projectile& p = harness.projectiles.at(0);
        EXPECT_EQ(p.tile, k.tile) << k.what;
        EXPECT_EQ(harness.free_tiles, k.free_after) << k.what;
        EXPECT_EQ(p.holds_tile, 1) << k.what;
        EXPECT_EQ(p.priority, 1) << k.what;
    }
    // A tiled shot's plane is its art word's, not the object's.
    harness.projectiles.clear();
    auto c = ctx();
    c.current = 1;
    // Both calls fire while the object sits on plane 1; art word 0x7FFF still yields plane 0 and
    // 0x8000 yields plane 1.
    ASSERT_TRUE(c.shoot_tiled_capped(shot(), 0x7FFF, 1));
    ASSERT_TRUE(c.shoot_tiled_capped(shot(), 0x8000, 2));
    EXPECT_EQ(harness.projectiles[0].priority, 0);
    EXPECT_EQ(harness.projectiles[1].priority, 1);
    // Unchecked: no cap, no tile, the object's plane.
    harness.free_tiles = {5};
    // Four pushes past any cap take the list from 2 to 6 entries; the free tile 5 stays untouched
    // and holds_tile stays 0.
    for (int i = 0; i < 4; ++i) c.push_projectile_unchecked(shot(860));
    EXPECT_EQ(harness.projectiles.size(), 6u);
    EXPECT_EQ(harness.projectiles.back().tile, 55);
    EXPECT_EQ(harness.projectiles.back().holds_tile, 0);
    EXPECT_EQ(harness.projectiles.back().priority, 1);
    EXPECT_EQ(harness.free_tiles, (std::vector<std::uint16_t>{5}));
}

TEST_F(Context, Sounds) {
    const auto& table = harness.shared.sound_table;
    auto c = ctx();
    // effect_sound indexes the shared sound table. Indices 0 and 65 play, while 66 and 255 are
    // dropped without a push.
    c.effect_sound(0);
    c.effect_sound(65);
    c.effect_sound(66);
    c.effect_sound(255);
    EXPECT_EQ(harness.sounds, (std::vector<std::uint8_t>{table[0], table[65]}));
    harness.sounds.clear();
    // With the camera at (1000, 200), x 999 and 1352 fall outside while 1351 plays. y 199 falls
    // outside while 551 plays. Index 66 is dropped even at the camera corner.
    c.visible_sound(999, 300, 4);          // left of the camera: far away
    c.visible_sound(1000 + 351, 300, 5);   // the last column
    c.visible_sound(1000 + 352, 300, 6);
    c.visible_sound(1000, 200 + 351, 7);
    c.visible_sound(1000, 199, 8);
    c.visible_sound(1000, 200, 66);
    EXPECT_EQ(harness.sounds, (std::vector<std::uint8_t>{table[5], table[7]}));
}

TEST_F(Context, Signals) {
    namespace signals = play::hits::signals;
    using play::hits::PaletteOp;
    play::hits::PaletteOp::Colours colours{};
    colours[3] = 0x0EEE;
    auto c = ctx();
    // Each call appends one signal in call order: NextSubstage first, then four palette ops that
    // are read back by index.
    c.next_substage();
    c.fade_palette(2, colours);
    c.fill_palette(1, 0x0246);
    c.restore_palette(3);
    c.palette_op(PaletteOp::rotate(0, 4, 5));
    ASSERT_EQ(harness.signals.size(), 5u);
    EXPECT_TRUE(play::hits::read<signals::NextSubstage>(harness.signals[0]));
    const auto palette = [&](std::size_t i) { return play::hits::read<signals::Palette>(harness.signals[i]).value().op; };
    EXPECT_EQ(palette(1), PaletteOp::step_line(colours, 2));
    EXPECT_EQ(palette(1).number, 3);
    EXPECT_EQ(palette(2), PaletteOp::fill_line(0x0246, 1));
    EXPECT_EQ(palette(2).number, 6);
    EXPECT_EQ(palette(3).number, 8);
    EXPECT_EQ(palette(3).line, 3);
    EXPECT_EQ(palette(4), PaletteOp::rotate(0, 4, 5));
}

TEST_F(Context, TileBases) {
    // With no spawn flags, tile_base gives 0x2345 for code 0x14 although its stored base is
    // 0xA345, and a code with no entry gives 0x2300. Setting spawn_flags to 0x4000 turns tile_base
    // results into 0xA300 and 0xA345 but leaves base unchanged.
    harness.graphics_bases = {{0x10, 0x2345}, {0x14, 0xA345}};
    auto c = ctx();
    EXPECT_EQ(c.base(0x10), 0x2345);
    EXPECT_EQ(c.base(0x18), 0x2300);
    EXPECT_EQ(c.tile_base(0x18), 0x2300);
    EXPECT_EQ(c.tile_base(0x14), 0x2345);
    c.spawn_flags = 0x4000;
    EXPECT_EQ(c.base(0x18), 0x2300);
    EXPECT_EQ(c.tile_base(0x18), 0xA300);
    EXPECT_EQ(c.tile_base(0x10), 0xA345);
}

TEST_F(Context, EntryX) {
    combat::mapping::Mapping wide;
    wide.pieces = {rom::SpritePiece{-16, 0, 0, 2, 1}, rom::SpritePiece{4, 0, 0, 1, 1}};  // x from -16 to 12
    harness.mappings[700] = wide;
    const std::vector<std::uint16_t> ids{700, 701};  // 701 does not exist
    const std::vector<std::uint16_t> missing{701};
    auto c = ctx();
    // The console's window: the offset alone.
    EXPECT_EQ(c.entry_x(-20, ids, false), 980);
    EXPECT_EQ(c.entry_x(340, ids, true), 1340);
    // Once the window is set, the cases below trace two rules. On the left, the offset is pulled
    // until the mappings' right edge clears window_left by 8: offset -4 against edge 12 becomes
    // -20. On the right, the offset past 320 is measured from window_right and raised until the
    // left edge clears by 8: 400 gives 80, and 330 gives 10, raised to 24. Mirroring flips the
    // extents, and a missing mapping leaves a bare 8.
    c.window_left = -39;
    c.window_right = 359;
    struct Case {
        std::int32_t offset;
        bool mirrored;
        const std::vector<std::uint16_t>* ids;
        std::int32_t x;
    };
    const Case cases[] = {
        {-20, false, &ids, 1000 - 39 - 20},
        {-4, false, &ids, 1000 - 39 - 20},   // at least 8 clear of the right edge at 12
        {-4, true, &ids, 1000 - 39 - 24},    // mirrored: from -12 to 16
        {330, false, &ids, 1000 + 359 + 24},  // 8 clear of the left edge at -16
        {330, true, &ids, 1000 + 359 + 20},
        {400, false, &ids, 1000 + 359 + 80},
        {-4, false, &missing, 1000 - 39 - 8},
        {320, false, &missing, 1000 + 359 + 8},
    };
    for (const Case& k : cases) EXPECT_EQ(c.entry_x(k.offset, *k.ids, k.mirrored), k.x) << k.offset << " " << k.mirrored;
}

TEST_F(Context, ProcessHit) {
    struct Case {
        std::uint8_t result;
        std::uint8_t sparks;
        std::vector<std::uint8_t> kinds;  // of the effects pushed
        bool sound;
        std::uint16_t routine;
        std::uint8_t state;
    };
    // Every case starts FLASHING at routine 8, with hit routine 20 and kill routine 40. HURT moves
    // to the hit routine and turns ACTIVE, and KILLED moves to the kill routine. Only a nonzero
    // sparks count pushes an effect. DEFLECTED also plays the hit sound, while NONE and the
    // unknown value 9 change nothing.
    const Case cases[] = {
        {play::objects::HIT_HURT, 1, {5}, false, 20, play::objects::ACTIVE},
        {play::objects::HIT_KILLED, 1, {6}, false, 40, play::objects::FLASHING},
        {play::objects::HIT_KILLED, 0, {}, false, 40, play::objects::FLASHING},
        {play::objects::HIT_DEFLECTED, 1, {5}, true, 8, play::objects::FLASHING},
        {play::objects::HIT_NONE, 1, {}, false, 8, play::objects::FLASHING},
        {9, 1, {}, false, 8, play::objects::FLASHING},
    };
    for (const Case& k : cases) {
        harness.effects.clear();
        harness.sounds.clear();
        Enemy e;
        e.state = play::objects::FLASHING;
        e.routine = 8;
        e.hit_routine = 20;
        e.kill_routine = 40;
        e.hit_result = k.result;
        e.sparks = k.sparks;
        auto c = ctx();
        // process_hit returns the stored result and clears hit_result in every case, including
        // unknown values.
        EXPECT_EQ(c.process_hit(e), k.result);
        EXPECT_EQ(e.hit_result, play::objects::HIT_NONE);
        std::vector<std::uint8_t> kinds;
        for (const auto& effect : harness.effects) kinds.push_back(effect.kind);
        EXPECT_EQ(kinds, k.kinds) << int{k.result};
        EXPECT_EQ(harness.sounds, k.sound ? std::vector<std::uint8_t>{harness.shared.hit_sound} : std::vector<std::uint8_t>{})
            << int{k.result};
        EXPECT_EQ(e.routine, k.routine) << int{k.result};
        // previous_routine gets the routine that was left, 8, only when the routine changed;
        // otherwise it stays 0.
        EXPECT_EQ(e.previous_routine, k.routine == 8 ? 0 : 8) << int{k.result};
        EXPECT_EQ(e.state, k.state) << int{k.result};
    }
}

TEST(Snapshot, OfAnEnemy) {
    Enemy e;
    e.work[3] = -5;
    e.x = 12;
    e.y = -3;
    e.facing = 1;
    e.priority = 1;
    e.state = play::objects::DYING;
    // A DYING enemy is not live in its snapshot unless lingering is set.
    EXPECT_FALSE(SnapshotEntry::of(e).live);
    e.lingering = 1;
    const SnapshotEntry s = SnapshotEntry::of(e);
    EXPECT_TRUE(s.live);
    EXPECT_EQ(s.work[3], -5);
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, -3);
    EXPECT_EQ(s.facing, 1);
    EXPECT_EQ(s.priority, 1);
}

}  // namespace
