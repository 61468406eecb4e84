// The laser rooms: their constants, a room's whole cycle with the player
// inside (appear, track, lock, charge, alarm), winding down when the player
// leaves, the room's random word, its sparks and its sprites.

#include "combat/stage_objects/laser.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <initializer_list>
#include <vector>

#include "combat/stage_objects.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/combat/objects_world.hpp"

namespace {

namespace laser = stage_objects::laser;
namespace sc = support::combat;
using play::hits::PaletteOp;
using stage_objects::Sprite;
using support::objects_world::sound;
using support::objects_world::World;

// The builder's laser constants: room sound 30, alarm 31, fire 32, alarm
// damage 3, flash level 7 + 1, flash colour $0EEE, 24 alarm ticks, flash
// mask 4, head mappings 482..485 appearing at the camera plus (16, 24),
// tracking within x 32..288 and y 16..176, aiming 32 above the feet and
// locking within 4 pixels; brackets sliding 12 ticks.
constexpr std::int32_t X = 200;
constexpr std::int32_t Y = 150;

TEST(LaserConstants, LoadEveryConstant) {
    const auto& image = sc::default_build().image;
    const auto k = laser::Constants::load(image);
    ASSERT_TRUE(k) << k.error();
    EXPECT_EQ(k->bracket_art, (std::array<std::uint16_t, 4>{0x2500, 0x2508, 0x2510, 0x2518}));
    EXPECT_EQ(k->bracket_dx, (std::array<std::int32_t, 4>{-2, 2, -2, 2}));
    EXPECT_EQ(k->bracket_dy, (std::array<std::int32_t, 4>{-1, -1, 1, 1}));
    EXPECT_EQ(k->room_sound, 30);
    EXPECT_EQ(k->alarm_start_sound, 31);
    EXPECT_EQ(k->fire_sound, 32);
    EXPECT_EQ(k->alarm_damage, 3);
    EXPECT_EQ(k->flash_level, 8) << "the stored byte plus one";
    EXPECT_EQ(k->flash_colour, 0x0EEE);
    EXPECT_EQ(k->alarm_length, 24);
    EXPECT_EQ(k->flash_mask, 4);
    EXPECT_EQ(k->head_mappings, (std::array<std::int16_t, 4>{482, 483, 484, 485}));
    EXPECT_EQ(k->charge_mappings, (std::array<std::int16_t, 4>{488, 489, 490, 491}));
    EXPECT_EQ(k->spark_gravity, 0x4000);
    EXPECT_EQ(k->orbit_rise, -8) << "signed";
    EXPECT_EQ(k->emitter_x1, 424);
    EXPECT_EQ(k->emitter_mapping, 499);
    // The part's load reads them after its tables.
    const auto objects = stage_objects::StageObjects::load(image, {1, 1, 0});
    ASSERT_TRUE(objects) << objects.error();
    EXPECT_EQ(objects->laser, *k);
}

TEST(LaserConstants, ShortImagesFailAtTheFirstReadInOrder) {
    const std::span<const std::uint8_t> all(sc::default_build().image);
    const auto reads = sc::laser_read_order();
    std::vector<std::uint32_t> cuts;
    for (const auto& [at, bytes] : reads) cuts.push_back(at);
    cuts.push_back(0x26B78);  // inside the long: its second word fails
    for (const std::uint32_t cut : cuts) {
        std::string expected;
        for (const auto& [at, bytes] : reads) {
            if (at + bytes <= cut) continue;
            const std::uint32_t failing = bytes == 4 && at + 2 <= cut ? at + 2 : at;
            expected = fmt::format("truncated ROM {} at ${:06x}", bytes == 1 ? "byte" : "word", failing);
            break;
        }
        const auto k = laser::Constants::load(all.first(cut));
        ASSERT_FALSE(k) << fmt::format("${:x}", cut);
        EXPECT_EQ(k.error(), expected) << fmt::format("${:x}", cut);
    }
}

laser::Room& room_of(World& w) { return *w.objects.objects.at(0).room; }

// Ticks until the room's level leaves 0 (the head locked on); how many.
int until_locked(World& w, stage_objects::ObjectEvents& last) {
    int n = 0;
    while (room_of(w).level == 0 && n < 600) {
        last = w.tick();
        ++n;
    }
    return n;
}

TEST(LaserRoom, MadeOnlyWithThePlayerInside) {
    World w;
    w.record(15, X, Y);  // window 100..300 x 50..250
    w.put(99, 200);
    for (int i = 0; i < 4; ++i) w.tick();
    EXPECT_TRUE(w.objects.objects.empty()) << "in view, but the player is outside";
    w.put(100, 250);
    const auto events = w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(30)});
    const auto& o = w.objects.objects[0];
    EXPECT_EQ(o.kind, 15);
    EXPECT_EQ(o.mapping, 262);
    EXPECT_FALSE(o.solid);
    EXPECT_EQ(o.material, 0);
    ASSERT_TRUE(o.room);
    // Brackets k = 3, 2, 1, 0, each stepping by its direction times 256;
    // the first update slid them once.
    ASSERT_EQ(o.room->brackets.size(), 4u);
    EXPECT_EQ(o.room->brackets[0].art, 0x2518);
    EXPECT_EQ(o.room->brackets[0].step_x, 2 * 256);
    EXPECT_EQ(o.room->brackets[0].step_y, 256);
    EXPECT_EQ(o.room->brackets[0].offset_x, 2 * 256);
    EXPECT_EQ(o.room->brackets[0].timer, 11);
    EXPECT_EQ(o.room->brackets[3].art, 0x2500);
    EXPECT_EQ(o.room->head_phase, 1);
    EXPECT_TRUE(o.room->head_hidden);
}

TEST(LaserRoom, FullCycleAppearLockChargeAlarm) {
    World w;
    auto& c = w.combat();
    c.random = 0x1234;
    w.record(15, X, Y);
    w.tick();
    laser::Room& room = room_of(w);
    EXPECT_EQ(room.random, 0x1234) << "a non-zero combat word is taken as it is";

    // Appearing: 16 ticks at (16, 24) from the camera, four of each mapping.
    std::vector<std::uint16_t> mappings;
    for (int i = 0; i < 16; ++i) {
        w.tick();
        EXPECT_FALSE(room.head_hidden);
        EXPECT_EQ(room.head_state, laser::HEAD_APPEARING);
        mappings.push_back(room.head_mapping);
    }
    std::vector<std::uint16_t> appearing;
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{482, 483, 484, 485}) appearing.insert(appearing.end(), 4, m);
    EXPECT_EQ(mappings, appearing);
    EXPECT_EQ(room.head_x >> 16, 16);
    EXPECT_EQ(room.head_y >> 16, 24);
    w.tick();
    EXPECT_EQ(room.head_state, laser::HEAD_TRACKING);
    // Tracking: clamped into its range, then half a pixel toward (160, 168).
    w.tick();
    EXPECT_EQ(room.head_x, (32 << 16) + 0x8000);
    EXPECT_EQ(room.head_y, (24 << 16) + 0x8000);

    stage_objects::ObjectEvents events;
    until_locked(w, events);
    ASSERT_EQ(room.level, 1);
    EXPECT_EQ(room.head_state, laser::HEAD_CHARGING);
    EXPECT_EQ(room.beam_state, laser::BEAM_FIRING);
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(32)}) << "the beam fires";
    EXPECT_TRUE(events.palette_ops.empty());

    // Charging 128 ticks at the player's aim, levels 1 to 4; no alarm yet.
    std::vector<std::int16_t> levels;
    const std::uint16_t art = room.head_art;
    for (int i = 0; i < 128; ++i) {
        events = w.tick();
        levels.push_back(room.level);
        EXPECT_TRUE(events.palette_ops.empty()) << i;
        EXPECT_EQ(room.head_x >> 16, 160);
        EXPECT_EQ(room.head_y >> 16, 168);
        EXPECT_EQ(room.head_art, i % 2 == 0 ? (art ^ 0x0800) : art) << "blinks";
    }
    std::vector<std::int16_t> charge;
    for (const std::int16_t l : std::initializer_list<std::int16_t>{1, 2, 3, 4}) charge.insert(charge.end(), 32, l);
    EXPECT_EQ(levels, charge);
    w.tick();
    EXPECT_EQ(room.level, -1);
    EXPECT_EQ(room.head_state, laser::HEAD_WAITING);
    EXPECT_TRUE(room.head_hidden);
    EXPECT_EQ(c.pending.laser_damage, 0);

    // The alarm: line 0's first 8 colours black, lines 1..3 in the flash
    // colour, the alarm sound and the laser damage.
    events = w.tick();
    EXPECT_EQ(events.palette_ops, (std::vector<PaletteOp>{PaletteOp::fill_first(0, 0, 8),
                                                           PaletteOp::fill_line(0x0EEE, 1),
                                                           PaletteOp::fill_line(0x0EEE, 2),
                                                           PaletteOp::fill_line(0x0EEE, 3)}));
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(31)});
    EXPECT_EQ(c.pending.laser_damage, 3);
    EXPECT_EQ(room.phase, laser::ALARM);
    c.pending.laser_damage = 5;

    // The palette goes one step back to the stage's on alarm ticks without
    // bit 2, and on the last tick whatever its bits.
    const std::vector<PaletteOp> restore{PaletteOp::step_to_stage(0), PaletteOp::step_to_stage(1),
                                         PaletteOp::step_to_stage(2), PaletteOp::step_to_stage(3)};
    std::vector<int> restored;
    for (int count = 1; count <= 24; ++count) {
        events = w.tick();
        if (events.palette_ops.empty()) continue;
        EXPECT_EQ(events.palette_ops, restore) << count;
        restored.push_back(count);
    }
    EXPECT_EQ(restored, (std::vector<int>{1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24}));
    EXPECT_EQ(c.pending.laser_damage, 5) << "raised, never lowered";
    EXPECT_EQ(room.phase, laser::WATCHING);
    EXPECT_EQ(room.level, 0);
    EXPECT_EQ(room.head_state, laser::HEAD_APPEARING);
    // And the head appears again.
    w.tick();
    EXPECT_FALSE(room.head_hidden);
    EXPECT_EQ(room.head_mapping, 482);
}

TEST(LaserRoom, LeavingMidChargeWindsDownAndFreesTheRecord) {
    World w;
    w.record(15, X, Y);
    w.tick();
    stage_objects::ObjectEvents events;
    until_locked(w, events);
    for (int i = 0; i < 10; ++i) w.tick();
    ASSERT_GT(room_of(w).level, 0);

    w.put(50, 200);
    events = w.tick();
    EXPECT_EQ(room_of(w).phase, laser::CLOSING);
    events = w.tick();
    laser::Room* room = &room_of(w);
    EXPECT_TRUE(room->closing);
    EXPECT_FALSE(room->scanning);
    EXPECT_EQ(room->head_state, laser::HEAD_WITHDRAWING);
    EXPECT_EQ(room->beam_state, laser::BEAM_SHUTTING);
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(30)}) << "the beam starts shutting down";
    // The head withdraws over 16 ticks, the brackets slide back over 12.
    std::vector<std::uint16_t> withdrawing{room->head_mapping};
    for (int i = 0; i < 15; ++i) {
        w.tick();
        withdrawing.push_back(room_of(w).head_mapping);
        EXPECT_NE(room_of(w).head_phase, 2) << i;
    }
    std::vector<std::uint16_t> expected{485, 485, 485};
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{484, 483, 482}) expected.insert(expected.end(), 4, m);
    expected.insert(expected.begin(), 485);
    EXPECT_EQ(withdrawing, expected);
    w.tick();
    EXPECT_EQ(room_of(w).head_phase, 2);
    EXPECT_TRUE(room_of(w).brackets.empty());
    // The beam shuts down 128 ticks after it started to; the room goes a tick later.
    for (int i = 16; i < 128; ++i) w.tick();
    EXPECT_EQ(room_of(w).level, -2);
    EXPECT_TRUE(room_of(w).shut);
    EXPECT_EQ(room_of(w).beam_tag, laser::BEAM_NONE);
    EXPECT_TRUE(w.tick().palette_ops.empty());
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned & 1u, 0u) << "its record is free again";

    // Coming back makes a fresh room.
    w.put(160, 200);
    w.tick();
    if (w.objects.objects.empty()) w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    EXPECT_EQ(room_of(w).level, 0);
    EXPECT_EQ(room_of(w).phase, laser::WATCHING);
    EXPECT_EQ(room_of(w).brackets.size(), 4u);
}

// A room at the origin with the player inside, updated directly.
struct Direct {
    World w;
    laser::Room room = laser::make_room(w.objects.laser);
    laser::Outputs out;
    laser::View view{.px = 160, .py = 200, .ticks = 0, .random = 0, .x0 = 0, .x1 = 400, .y0 = 0, .y1 = 400};

    bool update() {
        ++view.ticks;
        out.clear();
        return laser::update_laser(room, w.objects.laser, w.objects.tables.sine, view, out);
    }
};

TEST(LaserRoom, RandomWordAdvancesOnlyWithoutTheCombats) {
    Direct d;
    d.update();
    EXPECT_EQ(d.room.random, 0x0080) << "5 * 0 + 1, rotated left by 7";
    d.update();
    EXPECT_EQ(d.room.random, 0x4081) << "5 * $80 + 1 = $281, rotated";
    // Falling sparks take the combat's word all the same.
    ASSERT_FALSE(d.room.sparks.empty());
    EXPECT_EQ(d.room.sparks[0].seed, 0);
    d.view.random = 0x1234;
    d.update();
    EXPECT_EQ(d.room.random, 0x1234);
}

TEST(LaserRoom, FallingSparksRiseThenFall) {
    Direct d;
    d.view.camera_y = 10;
    d.room.sparks.push_back({.kind = laser::Spark::FALLING, .seed = 0x0102, .speed = 254});
    d.update();
    const laser::Spark& s = d.room.sparks.at(0);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.b, 0x408);
    EXPECT_EQ(s.x, 0x408) << "no beam place yet: x from 0";
    // Launched upward (speed 254 is -2) with the seed's low bits, then one
    // tick of gravity.
    const std::int32_t launched = static_cast<std::int32_t>(0xFFFC0000u | (0x102u << 5));
    EXPECT_EQ(s.vy, launched + 0x4000);
    EXPECT_EQ(s.y, (210 << 16) + launched + 0x4000);
    // Gone once it falls past the band, 224 below the camera.
    laser::Room& room = d.room;
    room.sparks.at(0).y = (10 + 223) << 16;
    room.sparks.at(0).vy = 0;
    d.update();
    ASSERT_EQ(room.sparks.at(0).seed, 0x0102);
    room.sparks.at(0).y = (10 + 224) << 16;
    d.update();
    EXPECT_TRUE(room.sparks.empty() || room.sparks.at(0).seed != 0x0102);
}

TEST(LaserRoom, OrbitingSparksCircleTheBeam) {
    Direct d;
    d.view.ticks = 1;  // no warm-up spark on this tick
    d.room.beam_tag = laser::BEAM_MOVED;
    d.room.beam_x = 100;
    d.room.beam_y = 80;
    d.room.sparks.push_back({.kind = laser::Spark::ORBITING, .seed = 0, .speed = 3});
    d.room.sparks.push_back({.kind = laser::Spark::ORBITING, .started = true, .seed = 0, .a = 5, .b = 1});
    d.update();
    ASSERT_EQ(d.room.sparks.size(), 1u) << "a spark whose life was 1 is gone";
    const laser::Spark& s = d.room.sparks[0];
    // Radius 24 at angle 0: x + (17 * 16384 / 16) * 96 / 65536, y + 0 - 8.
    EXPECT_EQ(s.x, 125);
    EXPECT_EQ(s.y, 72);
    EXPECT_EQ(s.mapping, 493 + 40 / 8);
    EXPECT_EQ(s.seed, 3);
    EXPECT_EQ(s.a, 23);
    EXPECT_EQ(s.b, 39);
}

TEST(LaserRoom, SpritesOfBothLayers) {
    World w;
    const laser::Constants& k = w.objects.laser;
    laser::Room room = laser::make_room(k);
    room.brackets.resize(1);
    room.brackets[0].offset_x = 3 << 16;
    room.brackets[0].offset_y = -2 * 65536;
    room.head_phase = 1;
    room.head_hidden = false;
    room.head_x = (50 << 16) | 0x8000;
    room.head_y = 60 << 16;
    room.head_mapping = 482;
    room.head_art = 0x4530;
    room.scanning = true;
    room.lines = {laser::ScanLine{8, 168, 0x4521}, laser::ScanLine{160, 16, 0x4520}};
    room.sparks = {{.kind = laser::Spark::ORBITING, .started = true, .mapping = 495, .x = 10, .y = 20},
                   {.kind = laser::Spark::FALLING, .started = true, .x = 30 << 16, .y = 40 << 16},
                   {.kind = laser::Spark::FALLING}};
    std::vector<Sprite> back;
    laser::room_sprites(room, k, 100, 200, back);
    EXPECT_EQ(back, (std::vector<Sprite>{{50, 60, 482, 0x4530, 0, 0},
                                         {8, 168, 481, 0x4521, 0, 1},
                                         {160, 16, 481, 0x4520, 0, 1},
                                         {100 + 16 + 3, 200 + 24 - 2, 480, 0x2518, 0, 1},
                                         {10, 20, 495, 0, 0, 0},
                                         {30, 40, 492, 0x4550, 0, 0}}));
    room.head_hidden = true;
    room.scanning = false;
    back.clear();
    laser::room_sprites(room, k, 100, 200, back);
    EXPECT_EQ(back.size(), 3u) << "no head, no scanner lines";

    // The emitters (mirrored), then the beam: idle at its place, its
    // mapping one tick back.
    room.beam_tag = laser::BEAM_MOVED;
    room.beam_x = 260;
    room.beam_y = 240;
    room.previous_x = 258;
    room.previous_y = 248;
    room.beam_mapping = 489;
    const Sprite left{100 + 16, 200 + 8, 499, 0x4560, 1, 0};
    const Sprite right{100 + 304, 200 + 8, 499, 0x4560, 1, 0};
    std::vector<Sprite> front;
    laser::overlay_sprites(room, k, 100, 200, front);
    EXPECT_EQ(front, (std::vector<Sprite>{left, right, {260, 240, 486, 0x4540, 0, 0}, {258, 248, 489, 0x4540, 0, 0}}));
    room.shut = true;
    front.clear();
    laser::overlay_sprites(room, k, 100, 200, front);
    EXPECT_EQ(front, (std::vector<Sprite>{left, right, {258, 248, 489, 0x4540, 0, 0}}));
    room.beam_tag = laser::BEAM_NONE;
    front.clear();
    laser::overlay_sprites(room, k, 100, 200, front);
    EXPECT_EQ(front, (std::vector<Sprite>{left, right}));
}

TEST(LaserRoom, SoundIndexZeroAndPastTheListAreSilent) {
    for (const std::uint8_t index : std::initializer_list<std::uint8_t>{0, 66, 255}) {
        World w;
        w.objects.laser.room_sound = index;
        w.record(15, X, Y);
        EXPECT_TRUE(w.tick().sounds.empty()) << int{index};
        EXPECT_EQ(w.objects.objects.size(), 1u);
    }
}

}  // namespace
