// The stage objects' lifecycle: loading, entering parts, the report, and the
// tick's own steps (activation, touch flags, motion, clean-up, visibility).

#include "combat/stage_objects.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <initializer_list>
#include <limits>

#include "support/cart/presets/combat.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using stage_objects::Object;
using support::objects_world::on;
using support::objects_world::World;
namespace sc = support::combat;

TEST(StageObjectsLoad, ReadsRecordsFlammablesAndReportsThem) {
    const auto& image = sc::default_build().image;
    const auto objects = stage_objects::StageObjects::load(image, {1, 1, 0});
    ASSERT_TRUE(objects) << objects.error();
    ASSERT_EQ(objects->records.size(), 3u);
    EXPECT_FALSE(objects->boss_part);
    EXPECT_TRUE(objects->objects.empty());
    EXPECT_EQ(objects->ticks, 0u);
    const std::string report = objects->report();
    EXPECT_TRUE(report.starts_with("Stage objects ($27178): 3 records\n")) << report;
    const auto& r = objects->records[1];
    EXPECT_NE(report.find(fmt::format("  # 1 ${:05x}: type  8 window x -64..400 y -32..300 at (200,160) param $0102\n",
                                      r.address)),
              std::string::npos)
        << report;
}

TEST(StageObjectsLoad, EnterPartReplacesRecordsOrEverything) {
    const auto& image = sc::default_build().image;
    auto objects = *stage_objects::StageObjects::load(image, {1, 1, 0});
    // A live object and a non-zero spawned count let the test see whether enter_part clears them.
    objects.objects.push_back(Object{});
    objects.spawned = 5;
    // An ordinary part change loads everything afresh.
    auto entered = objects.enter_part(image, {1, 1, 1});
    ASSERT_TRUE(entered) << entered.error();
    // False means an ordinary part change, so objects are dropped and spawned returns to 0.
    EXPECT_FALSE(*entered);
    EXPECT_TRUE(objects.objects.empty());
    EXPECT_EQ(objects.spawned, 0u);
    EXPECT_EQ(objects.stage, (stage::id::StageId{1, 1, 1}));

    // 2-2 and 7-1 part 1 keep their objects and effects: only the records
    // and the id change.
    for (const auto& [from, to] : {std::pair{stage::id::StageId{2, 2, 0}, stage::id::StageId{2, 2, 1}},
                                   std::pair{stage::id::StageId{7, 1, 0}, stage::id::StageId{7, 1, 1}}}) {
        auto shared = *stage_objects::StageObjects::load(image, from);
        shared.objects.push_back(Object{});
        shared.pickups.push_back({});
        shared.bombs.push_back({});
        shared.spawned = 3;
        // Read separately first so the check below shows enter_part loaded exactly the new part's
        // list.
        const auto records = *stage_objects::records::stage_records(image, to);
        entered = shared.enter_part(image, to);
        ASSERT_TRUE(entered) << entered.error();
        // True marks a part change that keeps objects, pickups, bombs and spawned and swaps only
        // records and stage.
        EXPECT_TRUE(*entered);
        EXPECT_EQ(shared.objects.size(), 1u);
        EXPECT_EQ(shared.pickups.size(), 1u);
        EXPECT_EQ(shared.bombs.size(), 1u);
        EXPECT_EQ(shared.spawned, 3u);
        EXPECT_EQ(shared.records, records);
        EXPECT_EQ(shared.stage, to);
    }
}

TEST(StageObjectsLoad, FailuresLeaveTheOldState) {
    const auto& image = sc::default_build().image;
    auto objects = *stage_objects::StageObjects::load(image, {1, 1, 0});
    objects.objects.push_back(Object{});
    const auto before = objects.records;
    // A cut image: the tables or records can no longer be read.
    const std::vector<std::uint8_t> cut(image.begin(), image.begin() + 0x27000);
    for (const stage::id::StageId id : {stage::id::StageId{1, 1, 1}, stage::id::StageId{2, 2, 1}}) {
        // Both an ordinary and a shared-list change must fail without touching records, objects or
        // the stage id, so the new part is fully read before any state changes.
        const auto entered = objects.enter_part(cut, id);
        ASSERT_FALSE(entered) << fmt::format("{}", id);
        EXPECT_FALSE(entered.error().empty());
        EXPECT_EQ(objects.records, before);
        EXPECT_EQ(objects.objects.size(), 1u);
        EXPECT_EQ(objects.stage, (stage::id::StageId{1, 1, 0}));
    }
    // load fails on the same cut image.
    EXPECT_FALSE(stage_objects::StageObjects::load(cut, {1, 1, 0}));
}

// The view is 320 wide at camera (0, 0): records whose window reaches within
// the margins activate.
TEST(StageObjectsActivation, WindowMargins) {
    struct Row {
        const char* what;
        std::int32_t x0, x1, y0, y1;
        bool active;
    };
    // Each pair sits one unit either side of a bound: x0 = 384 gives 384 - 64 = 320, the right
    // edge, and activates, while 385 gives 321 and does not; x1 + 65 and y1 + 65 must reach 0, and
    // y0 - 320 must not pass the camera's 0.
    const Row rows[] = {
        {"x0 - 64 at the right edge", 384, 500, 0, 100, true},
        {"x0 - 64 one past the right edge", 385, 500, 0, 100, false},
        {"x1 + 65 at the left edge", -200, -65, 0, 100, true},
        {"x1 + 65 left of the left edge", -200, -66, 0, 100, false},
        {"y0 - 320 at the camera", 0, 100, 320, 400, true},
        {"y0 - 320 below the camera", 0, 100, 321, 400, false},
        {"y1 + 65 at the camera", 0, 100, -200, -65, true},
        {"y1 + 65 above the camera", 0, 100, -200, -66, false},
    };
    for (const Row& row : rows) {
        World w;
        // The record is placed at (50, 50), then its window is overwritten with the row's edges.
        w.record(0, 50, 50);
        auto& r = w.objects.records[0];
        r.x0 = row.x0;
        r.x1 = row.x1;
        r.y0 = row.y0;
        r.y1 = row.y1;
        w.tick();
        EXPECT_EQ(w.objects.objects.size(), row.active ? 1u : 0u) << row.what;
        // spawned holds one bit per record (24 records give 2^24 - 1 below), so here bit 0 is set
        // only if record 0 activated.
        EXPECT_EQ(w.objects.spawned, row.active ? 1u : 0u) << row.what;
    }
}

TEST(StageObjectsActivation, EvenTicksOnlyAndAtMost24) {
    World w;
    w.tick();
    w.record(0, 50, 50);
    // Tick 1 is odd: the record waits for tick 2.
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    // ticks counts the calls made, so the third call leaves it at 3.
    EXPECT_EQ(w.objects.ticks, 3u);

    World full;
    for (int i = 0; i < 26; ++i) full.record(0, 50 + i, 50);
    full.tick();
    // Only 24 objects fit: records 0..23 take the slots and set bits 0..23, so spawned = 0xFFFFFF
    // while records 24 and 25 wait.
    EXPECT_EQ(full.objects.objects.size(), 24u);
    EXPECT_EQ(full.objects.spawned, (1u << 24) - 1);
    // Dropping record 23's object frees a slot; two ticks make sure an even tick runs, and the
    // slot goes to record 24 rather than record 23, whose bit is already set.
    full.objects.objects.pop_back();
    full.tick();
    full.tick();
    EXPECT_EQ(full.objects.objects.size(), 24u);
    EXPECT_EQ(full.objects.objects.back().record, 24u);
}

TEST(StageObjectsActivation, KindsThatNeverActivate) {
    World w;
    for (const std::uint16_t kind : std::initializer_list<std::uint16_t>{7, 14, 15, 18, 28}) w.record(kind, 50, 50);
    // A lift of another part, and a lift once record 0's bit is set.
    w.record(1, 50, 50, 0x0100);
    w.tick();
    // None of these records activates and no spawned bit is set.
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 0u);

    World lifts;
    lifts.record(0, 50, 50);
    lifts.record(1, 50, 50, 0x0000);
    // Record 0 activates first in the same tick and sets bit 0, so the lift at record 1 stays back
    // and one object exists.
    lifts.tick();
    EXPECT_EQ(lifts.objects.objects.size(), 1u) << "record 0's bit keeps the lift back";
}

TEST(StageObjectsActivation, MountedObjectsUseTheConsoleView) {
    World w;
    auto& c = w.combat();
    // view_width 400 at camera 1000 widens the 320-wide console view by 40 each side, to
    // 960..1360.
    c.input.view_width = 400;
    c.input.view_left = 0;
    c.input.view_right = 10000;
    w.camera_x = 1000;
    // The widened view is 960..1360; the console's 1000..1320.
    for (const std::uint16_t kind : std::initializer_list<std::uint16_t>{0, 4}) {
        w.record(kind, 1400, 50);
        // x0 = 1385 gives 1385 - 64 = 1321: past the console's right edge 1320 but inside 1360, so
        // kind 0 activates on the widened view while kind 4 is held to the console view.
        w.objects.records.back().x0 = 1320 + 65;
    }
    w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    EXPECT_EQ(w.objects.objects[0].kind, 0);
}

TEST(StageObjectsActivation, InitialValues) {
    World w;
    // Registers mappings 255 and 248 with boxes; rows below that expect those boxes take them as
    // hitboxes.
    w.boxed_mapping(255, 0, -4, 32, 4);
    w.boxed_mapping(248, 1, 2, 3, 4);
    struct Row {
        std::uint16_t kind, param;
        std::uint16_t mapping, stored_param;
        std::uint8_t material, state;
        bool layer, solid;
        std::int32_t timer, count;
        std::array<std::int32_t, 4> hitbox;
    };
    const std::array<std::int32_t, 4> none{};
    const std::array<std::int32_t, 4> body{0, -16, 16, 16};
    // Kind 8 drops param bit 15 (0x8003 stores 0x0003) and sets the layer flag; kind 13 takes
    // timer -4 * 4096 for 0x0104 and +4 * 4096 for 0x0204, with count 80 only for the first.
    const Row rows[] = {
        {0, 0x0003, 255, 0x0003, 7, 0, false, true, 0, 0, {0, -4, 32, 4}},
        {1, 0x0000, 244, 1, 1, 0, true, true, 0, 0, none},
        {1, 0x0001, 262, 1, 1, 0, false, true, 0, 0, none},
        {2, 0x0305, 255, 0x0305, 7, 0, false, true, 5, 0, {0, -4, 32, 4}},
        {2, 0x0F05, 264, 0x0F05, 7, 0, false, true, 5, 0, none},
        {3, 0x0002, 257, 0x0002, 7, 1, false, true, 64, 0, none},
        // 512 ticks of life, one of them spent by the update of the activation's tick.
        {4, 0x0100, 243, 0x0100, 0, 0, false, true, 511, 0, none},
        {4, 0x00FF, 242, 0x00FF, 0, 0, true, true, 511, 0, none},
        {5, 0x0007, 0, 0x0007, 0, 0, false, true, 0, 0, {0, -4, 8, 4}},
        {6, 0x0000, 256, 0x0000, 1, 0, false, true, 0, 0, none},
        {8, 0x8003, 412, 0x0003, 7, 0, true, true, 0, 0, body},
        {8, 0x0105, 413, 0x0105, 0, 0, false, false, 0, 0, body},
        {9, 0x0020, 247, 0x0020, 2, 0, false, true, 0x20, 0, none},
        {10, 0x0006, 0, 0x0006, 1, 0, false, true, 6, 0, {1, 2, 3, 4}},
        {11, 0x00F0, 267, 0x00F0, 1, 0, false, true, 0, 0, none},
        {12, 0x0001, 261, 0x0001, 1, 0, false, true, 0, 0, none},
        {13, 0x0104, 261, 0x0104, 1, 0, false, true, -4 * 4096, 80, none},
        {13, 0x0204, 266, 0x0204, 1, 0, false, true, 4 * 4096, 0, none},
        {16, 0x0100, 265, 0x0100, 7, 0, true, true, 0, 0, none},
        {17, 0x0009, 293, 0x0009, 1, 0, false, true, 9, 512, none},
    };
    for (const Row& row : rows) {
        World v;
        // Each row runs in a fresh world sharing those mappings, with ticks reset to 0 so the
        // first tick is even and activates the record.
        v.combat().loaded.mappings = w.combat().loaded.mappings;
        v.record(row.kind, 50, 60, row.param);
        v.objects.ticks = 0;
        v.tick();
        ASSERT_EQ(v.objects.objects.size(), 1u) << row.kind << " " << row.param;
        const Object& o = v.objects.objects[0];
        const std::string what = fmt::format("kind {} param ${:04x}", row.kind, row.param);
        // For kind 3 the stored mapping is XORed with 0x0101 first, and its timer is not checked
        // below.
        EXPECT_EQ(o.mapping ^ (row.kind == 3 ? 0x0101 : 0), row.mapping) << what;
        EXPECT_EQ(o.param, row.stored_param) << what;
        EXPECT_EQ(o.material, row.material) << what;
        EXPECT_EQ(o.layer, row.layer) << what;
        EXPECT_EQ(o.solid, row.solid) << what;
        EXPECT_EQ(o.hitbox, row.hitbox) << what;
        // Every row expects the same x0 and y1, so these do not depend on kind or param.
        EXPECT_EQ(o.x0, -50) << what;
        EXPECT_EQ(o.y1, 160) << what;
        if (row.kind != 3) {
            EXPECT_EQ(o.timer, row.timer) << what;
        }
        EXPECT_EQ(o.count, row.count) << what;
    }
    // The moving trap's speed is its param's low byte, signed.
    World trap;
    // Low byte 0xF0 is -16 signed; -16 * 2048 gives vx = -32768, and the high byte 1 gives mapping
    // 259 where 0x00F0 gave 267.
    trap.record(11, 50, 60, 0x01F0);
    trap.tick();
    EXPECT_EQ(trap.objects.objects[0].mapping, 259);
    EXPECT_EQ(trap.objects.objects[0].vx, -16 * 2048);
}

TEST(StageObjectsTick, TouchFlagsFollowTheStandingMask) {
    World w;
    w.record(1, 50, 60);  // a waiting lift (record 0: its bit is still clear)
    w.record(5, 50, 60, 0x0100);  // an inert trigger: its flag stays as the tick set it
    // The mask marks both objects as stood on in the tick that activates them, and the waiting
    // lift starts.
    EXPECT_TRUE(w.tick(on(0) | on(1)).lift_started);
    ASSERT_EQ(w.objects.objects.size(), 2u);
    EXPECT_TRUE(w.object(1)->touched);
    EXPECT_TRUE(w.object(0)->touched) << "a starting lift keeps its touch";
    // An empty mask clears the trigger's flag in this tick.
    w.tick(0);
    EXPECT_FALSE(w.object(1)->touched);
    // The lift still counted as touched: it moved, then took its flag.
    EXPECT_EQ(w.object(0)->vy, -0x8000);
    EXPECT_FALSE(w.object(0)->touched);
}

TEST(StageObjectsTick, MotionSaturates) {
    World w;
    w.record(5, 50, 60, 0x0100);  // an inert trigger sets no velocity
    w.tick();
    Object& o = w.objects.objects[0];
    // vy + ay would pass INT32_MAX and vx + ax INT32_MIN; both clamp instead of wrapping.
    o.vy = std::numeric_limits<std::int32_t>::max() - 1;
    o.ay = 0x400;
    o.ax = std::numeric_limits<std::int32_t>::min();
    o.vx = -5;
    // Position is whole y plus 16-bit fraction fy, moved by the already clamped vy 0x7FFFFFFF: fy
    // 0x8000 + 0xFFFF = 0x17FFF keeps 0x7FFF and carries 1, so y gains 0x7FFF + 1 = 0x8000.
    o.fy = 0x8000;
    w.tick();
    EXPECT_EQ(o.vy, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(o.vx, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(o.y, 60 + 0x8000);
    EXPECT_EQ(o.fy, 0x7FFF);
}

TEST(StageObjectsTick, HiddenFarFromTheView) {
    struct Row {
        std::int32_t x, y;
        bool hidden;
    };
    // View 0..320 wide at camera y 0: the band is 112 ± 255.
    const Row rows[] = {{-96, 100, true}, {-95, 100, false}, {415, 100, false}, {416, 100, true},
                        {100, 367, false}, {100, 368, true}, {100, -143, false}, {100, -144, true}};
    for (const Row& row : rows) {
        World w;
        w.record(5, 100, 100, 0x0100);
        // The first tick activates the inert trigger; after it is moved, the second tick
        // recomputes hidden.
        w.tick();
        w.objects.objects[0].x = row.x;
        w.objects.objects[0].y = row.y;
        w.tick();
        EXPECT_EQ(w.objects.objects[0].hidden, row.hidden) << row.x << "," << row.y;
    }
}

TEST(StageObjectsTick, SpentShotsLeaveTheCombatState) {
    World w;
    auto& c = w.combat();
    play::objects::Projectile dead;
    dead.alive = 0;
    dead.contact_armed = 1;
    play::objects::Projectile held = dead;
    held.keep_contact = 1;
    play::objects::Projectile alive = dead;
    alive.alive = 1;
    // Only the dead projectile without keep_contact is removed; the held and alive ones keep their
    // order.
    c.lists.projectiles = {dead, held, alive};
    c.weapons.spread_shots.resize(3);
    // The shot with age 0xFFFF is removed, and the x = 7 tag shows the third shot moves to index
    // 1.
    c.weapons.spread_shots[1].age = 0xFFFF;
    c.weapons.spread_shots[2].x = 7;
    w.tick();
    ASSERT_EQ(c.lists.projectiles.size(), 2u);
    EXPECT_EQ(c.lists.projectiles[0].keep_contact, 1);
    EXPECT_EQ(c.lists.projectiles[1].alive, 1);
    ASSERT_EQ(c.weapons.spread_shots.size(), 2u);
    EXPECT_EQ(c.weapons.spread_shots[1].x, 7);
}

}  // namespace
