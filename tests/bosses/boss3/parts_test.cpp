/*
 * Tests for the third boss's parts, run against the preset stage image: `Record::load` reads one
 * piece record at a ROM address and reports the first word it cannot read, and `Puppet::load`
 * gathers every record, mapping and hit box. The tests also check the fixed contract answers and
 * the hit reaction for each part kind. `PartRun` builds a snapshot with the Hydra at entry 0 and
 * the part itself at entry 1, then drives `Puppet::update` one tick at a time. Attached kinds 1 to
 * 4 follow that Hydra entry, and kind 5 flies free, emitting a hostile box each tick.
 */
#include "bosses/boss3/parts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bosses/boss3/state.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using bosses::boss3::Record;
using bosses::boss3::parts::Puppet;
namespace sb = support::bosses;

const std::vector<std::uint8_t>& stage_image() { return support::preset_image("stage"); }

// Converts a preset piece into a `Record` field by field, so whole records can be compared with
// `EXPECT_EQ`.
Record record_of(const sb::PieceDef& d) {
    return Record{.dx = d.dx, .dy = d.dy, .art = d.art, .mapping = d.mapping, .damage = d.damage, .extra = d.extra};
}

// The first two header bytes are cast to `int8_t`, so they become signed offsets: a byte 0xF8
// gives -8. The last two bytes are kept unsigned.
combat::mapping::Box box_of(const sb::BoxHeader& h) {
    return {static_cast<std::int8_t>(h[0]), static_cast<std::int8_t>(h[1]), h[2], h[3]};
}

TEST(Boss3Record, ReadsTheWordsItNamesAndNamesTheFirstItCannot) {
    // The record at 0x2C522 is expected to equal the preset's first segment.
    const auto record = Record::load(stage_image(), 0x2C522);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(*record, record_of(sb::default_part_data().segments[0]));

    // The word at +8 is read first, the signed word at +12 last.
    for (const auto& [size, message] : {std::pair{0x2C52Bu, "truncated ROM word at $02c52a"},
                                       std::pair{0x2C52Fu, "truncated ROM word at $02c52e"}}) {
        // This copies the shared image so that resizing it leaves other tests unaffected. A size
        // of 0x2C52B keeps only the first byte of the word at 0x2C52A, and 0x2C52F likewise cuts
        // the word at 0x2C52E.
        std::vector<std::uint8_t> cut = stage_image();
        cut.resize(size);
        EXPECT_EQ(Record::load(cut, 0x2C522).error(), message);
    }
}

TEST(Puppet, LoadsItsRecordsAndBoxes) {
    const sb::PartData d = sb::default_part_data();
    const auto puppet = Puppet::load(stage_image());
    ASSERT_TRUE(puppet) << puppet.error();
    EXPECT_EQ(puppet->segments[0], record_of(d.segments[0]));
    EXPECT_EQ(puppet->segments[1], record_of(d.segments[1]));
    EXPECT_EQ(puppet->mouth, record_of(d.mouth));
    EXPECT_EQ(puppet->head, record_of(d.head));
    EXPECT_EQ(puppet->puppet, record_of(d.puppet));
    EXPECT_EQ(puppet->head_mapping, d.head_mapping);
    EXPECT_EQ(puppet->segment_boxes[0], box_of(d.segment_boxes[0]));
    EXPECT_EQ(puppet->segment_boxes[1], box_of(d.segment_boxes[1]));
    EXPECT_EQ(puppet->head_box, box_of(d.head_box));
    // The head box's offsets are signed bytes.
    EXPECT_LT(puppet->head_box.x, 0);
}

TEST(Puppet, AnswersTheContractByKind) {
    const auto puppet = Puppet::load(stage_image());
    ASSERT_TRUE(puppet) << puppet.error();
    EXPECT_EQ(puppet->label(0x78), "Boss3_Hydra $2BFF2 part");
    EXPECT_EQ(puppet->initial_mapping(0x78), 0);
    EXPECT_FALSE(puppet->integrates());
    EXPECT_TRUE(puppet->scores());
    EXPECT_FALSE(puppet->shocks());
    EXPECT_FALSE(puppet->touches_player());

    struct Case {
        std::int32_t kind;
        bool stored_box;
        std::uint8_t reaction;
    };
    // Each case gives a kind, whether a box is stored, and the expected reaction. The reaction
    // depends only on these two, since damages 0, 1 and 4 must all give the same answer. Kind 3
    // never reacts, kind 4 reacts only with a box, and kinds 0 and 6 give 0.
    const Case cases[] = {{1, false, 2}, {2, true, 2}, {3, false, 0}, {3, true, 0}, {4, true, 1},
                          {4, false, 0}, {5, false, 8}, {0, false, 0}, {6, true, 0}};
    for (const Case& c : cases) {
        play::objects::Enemy part;
        part.work[0] = c.kind;
        if (c.stored_box) part.stored_box = combat::mapping::Box{0, 0, 8, 8};
        for (const std::uint8_t damage : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{4}}) EXPECT_EQ(puppet->hit_by(part, 0x78, damage), c.reaction) << c.kind;
        EXPECT_EQ(puppet->hit(part), c.reaction) << c.kind;
    }

    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    play::objects::Enemy waiting;
    // A default enemy that is activated must come out `ACTIVE`.
    puppet->activate(ctx, waiting, play::spawns::Spawn{});
    EXPECT_EQ(waiting.state, play::objects::ACTIVE);
}

// A part of `kind` whose parent is snapshot entry 0: a Hydra with its body at
// (A, B), its neck word, its head and its mouth opening.
struct PartRun {
    // This dereferences without a check, so `PartRun` relies on the stage image loading.
    Puppet puppet = *Puppet::load(stage_image());
    support::enemies::CtxHarness harness;
    support::GridTerrain terrain{64, 64};
    play::objects::Enemy part;
    std::int32_t camera_x = 0, camera_y = 0;

    explicit PartRun(std::int32_t kind) {
        part.state = play::objects::ACTIVE;
        part.work[0] = kind;
        part.parent = 0;
        enemies::ctx::SnapshotEntry hydra;
        hydra.live = true;
        // The Hydra words are 16.16 fixed point: body x 300.5, body y -200, head x 180 plus 0xFFFF
        // (which still truncates to 180) and head y -40.
        hydra.work[0] = 300 * 0x10000 + 0x8000;
        hydra.work[1] = -200 * 0x10000;
        hydra.work[2] = 0x0018'0246;  // wobble 24, phase 0x246: index 0x123
        hydra.work[3] = 180 * 0x10000 + 0xFFFF;
        hydra.work[4] = -40 * 0x10000;
        hydra.work[5] = 64;
        hydra.work[6] = 0x0500 | 84;  // mouth open 5
        harness.snapshot = {hydra, enemies::ctx::SnapshotEntry::of(part)};
    }
    enemies::ctx::SnapshotEntry& parent() { return harness.snapshot[0]; }
    void tick() {
        enemies::ctx::Ctx c = harness.ctx();
        // Entry 1 is the part's own snapshot, so `update` sees itself as current.
        c.current = 1;
        c.camera_x = camera_x;
        c.camera_y = camera_y;
        puppet.update(c, part, play::spawns::Spawn{}, terrain);
    }
};

// The index is masked to the 1024-entry table, so any index wraps around.
std::int32_t sine(std::uint32_t i) { return support::enemies::preset_shared().sine.values[i & 1023u]; }

TEST(PuppetUpdate, AttachedPartsFollowTheHydrasSnapshot) {
    const sb::PartData d = sb::default_part_data();

    PartRun a(1);
    a.tick();
    // Segment one sits at offset (-24, 16) from the body, and the 272 is added to y as well.
    // Segment two uses (-40, 32).
    EXPECT_EQ(a.part.x, -24 + 300);
    EXPECT_EQ(a.part.y, 16 - 200 + 272);
    EXPECT_EQ(a.part.stored_box, box_of(d.segment_boxes[0]));
    EXPECT_EQ(a.part.mapping, 0);
    PartRun b(2);
    b.tick();
    EXPECT_EQ(b.part.x, -40 + 300);
    EXPECT_EQ(b.part.y, 32 - 200 + 272);
    EXPECT_EQ(b.part.stored_box, box_of(d.segment_boxes[1]));

    // The mouth sways with the neck: p = 0x123, q = 0x223.
    PartRun m(3);
    m.part.stored_box = combat::mapping::Box{1, 1, 1, 1};
    m.tick();
    // q is a quarter turn (0x100 of 1024) past p, so sq acts as the cosine of the neck phase.
    const std::int32_t sp = sine(0x123), sq = sine(0x223);
    // The mouth's x keeps the body's 0x8000 fraction before shifting. Its y adds the opening 5
    // from work[6]'s high byte to the -8 offset.
    const std::int64_t x = 300LL * 65536 + 0x8000 - 56LL * 65536 - (sq & ~3) - 16LL * sq;
    const std::int64_t y = -200LL * 65536 + (-8 + 5) * 65536LL + 4LL * sp + 272LL * 65536;
    EXPECT_EQ(m.part.x, static_cast<std::int32_t>(x >> 16));
    EXPECT_EQ(m.part.y, static_cast<std::int32_t>(y >> 16));
    EXPECT_EQ(m.part.mapping, 0x1C0);
    EXPECT_EQ(m.part.art_word, 0x2430);
    // The box stored before the tick is cleared: the mouth never keeps one.
    EXPECT_FALSE(m.part.stored_box);

    // The head out: at the Hydra's head, mirrored by its art word's bit 11.
    PartRun h(4);
    h.tick();
    EXPECT_EQ(h.part.x, 180);
    EXPECT_EQ(h.part.y, -40);
    EXPECT_EQ(h.part.mapping, 952);
    EXPECT_EQ(h.part.art_word, 0x2440);
    EXPECT_EQ(h.part.facing, 1);
    EXPECT_EQ(h.part.stored_box, box_of(d.head_box));
    EXPECT_EQ(h.puppet.hit_by(h.part, 0x78, 1), 1);
    // At rest it has neither mapping nor box, so it takes no strike.
    h.parent().work[5] = 60;
    h.tick();
    EXPECT_EQ(h.part.mapping, 0);
    EXPECT_FALSE(h.part.stored_box);
    EXPECT_EQ(h.part.x, 180);
    EXPECT_EQ(h.puppet.hit_by(h.part, 0x78, 1), 0);
    EXPECT_TRUE(h.harness.projectiles.empty());
}

TEST(PuppetUpdate, AttachedPartsVanishWithTheirParent) {
    struct Case {
        const char* name;
        std::function<void(PartRun&)> change;
    };
    // The four ways a parent is lost: no index, index 2 past the two-entry snapshot, priority 2,
    // or not live.
    const Case cases[] = {
        {"no parent", [](PartRun& r) { r.part.parent.reset(); }},
        {"a parent past the snapshot", [](PartRun& r) { r.part.parent = 2; }},
        {"a parent at priority 2", [](PartRun& r) { r.parent().priority = 2; }},
        {"a parent no longer live", [](PartRun& r) { r.parent().live = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartRun r(1);
        r.part.mapping = 5;
        // These are nonzero so the test can see that vanishing zeroes them.
        r.part.vx = r.part.ay = 7;
        r.part.hit_result = play::objects::HIT_HURT;
        c.change(r);
        r.tick();
        EXPECT_EQ(r.part.state, play::objects::DYING);
        EXPECT_EQ(r.part.lingering, 0);
        EXPECT_EQ(r.part.mapping, 0);
        EXPECT_EQ(r.part.vx, 0);
        EXPECT_EQ(r.part.ay, 0);
        // Gone before its strike is played: no spark, nothing else.
        EXPECT_EQ(r.part.hit_result, play::objects::HIT_HURT);
        EXPECT_TRUE(r.harness.effects.empty());
    }
}

TEST(PuppetUpdate, ThrownPiecesFlyHurtAndLoseTheirPriorityWithAge) {
    PartRun r(5);
    r.part.parent.reset();  // a thrown piece needs no parent
    r.part.work[1] = 2;
    r.part.x = 100;
    r.part.y = 100;
    r.part.vx = -0x10000;
    r.part.vy = -0x30000;
    r.part.ax = 0x8000;
    r.part.ay = 0x2000;
    r.part.art_word = 0x2450;
    // The part's own snapshot entry is given priority 1, which the part is expected to carry while
    // young.
    r.harness.snapshot[1].priority = 1;
    r.tick();
    // Acceleration is added before moving: -0x10000 + 0x8000 = -0x8000, so x goes from 100 to 99
    // with fraction 0x8000. For y, -0x30000 + 0x2000 = -0x2E000, a move of -2.875, so y goes from
    // 100 to 97.
    EXPECT_EQ(r.part.vx, -0x8000);
    EXPECT_EQ(r.part.vy, -0x2E000);
    EXPECT_EQ(r.part.x, 99);
    EXPECT_EQ(r.part.x_fraction, 0x8000);
    EXPECT_EQ(r.part.y, 97);
    EXPECT_EQ(r.part.work[1], 1);
    EXPECT_EQ(r.part.priority, 1);
    // While young, bit 15 is set on the art word: 0x2450 becomes 0xA450. It is cleared again once
    // work[1] goes negative.
    EXPECT_EQ(r.part.art_word, 0xA450);
    ASSERT_EQ(r.harness.projectiles.size(), 1u);
    const play::objects::Projectile& box = r.harness.projectiles[0];
    EXPECT_EQ(box.x, 99);
    EXPECT_EQ(box.y, 97);
    EXPECT_EQ(box.mapping, 0x1C2);
    EXPECT_EQ(box.contact_damage, 2);
    EXPECT_EQ(box.contact, 0);
    EXPECT_EQ(box.vx, 0);
    // One projectile is added per tick, at the piece's new position, with mapping 0x1C2 and
    // contact damage 2.
    EXPECT_EQ(box.lifetime, 1);
    EXPECT_EQ(box.hostile, 1);
    EXPECT_EQ(box.priority, 1);

    // Lifetime 0 still counts as young; below it the piece keeps flying and
    // hurting at priority 0.
    r.tick();
    EXPECT_EQ(r.part.priority, 1);
    r.tick();
    EXPECT_EQ(r.part.work[1], -1);
    EXPECT_EQ(r.part.priority, 0);
    EXPECT_EQ(r.part.art_word, 0x2450);
    ASSERT_EQ(r.harness.projectiles.size(), 3u);
    EXPECT_EQ(r.harness.projectiles[2].priority, 0);
    EXPECT_EQ(r.part.state, play::objects::ACTIVE);

    // Struck, it is gone.
    r.part.struck = 1;
    // A struck piece dies before emitting, so the projectile count stays at 3.
    r.tick();
    EXPECT_EQ(r.part.state, play::objects::DYING);
    EXPECT_EQ(r.part.lingering, 0);
    EXPECT_EQ(r.harness.projectiles.size(), 3u);
}

TEST(PuppetUpdate, ThrownPiecesLeavingTheWindowVanish) {
    struct Case {
        std::int32_t x, y;
        bool stays;
    };
    // The window: x in (camera x - 96, camera x + 416), |camera y - y + 112| < 256.
    const Case cases[] = {{-95, 100, true}, {-96, 100, false}, {415, 100, true}, {416, 100, false},
                          {100, 367, true}, {100, 368, false}, {100, -143, true}, {100, -144, false}};
    for (const Case& c : cases) {
        PartRun r(5);
        // work[1] is 10, so every case is still young and only the window decides.
        r.part.work[1] = 10;
        r.part.x = c.x;
        r.part.y = c.y;
        r.tick();
        EXPECT_EQ(r.part.state == play::objects::ACTIVE, c.stays) << c.x << "," << c.y;
        // A piece that leaves the window vanishes before it emits any hurt box.
        EXPECT_EQ(r.harness.projectiles.size(), c.stays ? 1u : 0u);
    }
}

}  // namespace
