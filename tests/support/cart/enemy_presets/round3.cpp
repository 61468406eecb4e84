/*
 * Writes round 3's enemy constants into a synthetic cartridge image and supplies a default set of
 * them. `default_round3` fills a `Round3` with one value per field. `write_round3` passes each
 * kind's def to its own writer, which stores words, longwords and bytes at fixed cartridge
 * addresses through `Cartridge`'s chained setters. The spitter's frame table ends in an end word
 * unless it is full, and the tank's metatile list is built as bytes and placed in free space
 * behind a pointer. `image_with` swaps a given `Round3` into the default enemy data and builds a
 * whole image from it, so every other kind keeps its defaults.
 */
#include "support/cart/enemy_presets/round3.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round3 {

namespace {

using Bytes = std::vector<std::uint8_t>;


// Appends the word high byte first: 0x1234 becomes 0x12 then 0x34, the order the metatile list's
// words are stored in.
void push_word(Bytes& b, std::uint16_t w) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
}

// Signed fields (`aim_x`, `aim_y`) pass through `u16` so they can be stored as words, and the two
// buzz counts pass through `u8` into single bytes.
void write_flier(Cartridge& cart, const FlierDef& f) {
    cart.byte(0x16DB4, u8(f.buzz_count)).byte(0x16DB5, u8(f.first_buzz_delay));
    cart.word(0x16F06, f.flying_mapping).word(0x16D9E, f.idle_mapping).word(0x16D44, f.death_mapping);
    cart.word(0x16D78, f.death_routine).word(0x16D8C, f.reaim_interval).word(0x16DAE, f.wake_range);
    cart.word(0x16E1A, f.return_range).word(0x16E08, f.leash_range);
    cart.byte(0x16DCD, f.buzz_interval).byte(0x16DD1, f.buzz_sound);
    cart.longword(0x16DE4, f.chase_speed).longword(0x16E4A, f.return_speed);
    cart.word(0x16E50, f.slow_distance).word(0x16E62, f.arrive_distance);
    cart.word(0x16F1C, u16(f.aim_x)).word(0x16F24, u16(f.aim_y));
    cart.word(0x16E8E, f.death_gravity).word(0x16E94, f.death_delay);
}

// The frame table starts at 0x18068 with 4 bytes per entry, the mapping word then the action word,
// and it holds at most 16 entries. Any frames past the sixteenth are dropped.
void write_spitter(Cartridge& cart, const SpitterDef& s) {
    for (std::size_t k = 0; k < s.frames.size() && k < 16; ++k)
        cart.word(static_cast<std::uint32_t>(0x18068 + 4 * k), s.frames[k].mapping)
            .word(static_cast<std::uint32_t>(0x1806A + 4 * k), s.frames[k].action);
    // The 0xFFFF end word is written only when the table has room for it. Four frames fill
    // 0x18068..0x18077, so the end word goes to 0x18078; a list of 16 entries has no end word.
    if (s.frames.size() < 16) cart.word(static_cast<std::uint32_t>(0x18068 + 4 * s.frames.size()), 0xFFFF);
    cart.word(0x18064, s.wind_up_mapping).word(0x18066, s.spit_mapping).word(0x180EA, s.hurt_routine);
    cart.word(0x180F0, s.unused).word(0x180F6, s.turn_count).word(0x18116, s.notice_range);
    cart.longword(0x1812A, s.lunge_speed).word(0x18130, u16(s.lunge_acceleration)).word(0x18180, s.pause_mask);
    cart.byte(0x18199, s.sound).word(0x181DC, s.wind_up_time).word(0x1820E, s.spit_time);
    // The origins go to consecutive words from 0x1834A, as many as `origins` holds, right after
    // the blob mapping at 0x18348.
    for (std::size_t k = 0; k < s.origins.size(); ++k)
        cart.word(static_cast<std::uint32_t>(0x1834A + 2 * k), u16(s.origins[k]));
    cart.longword(0x18390, s.blob_vx).longword(0x183A0, s.blob_vy).word(0x183A8, s.blob_gravity);
    cart.word(0x18348, s.blob_mapping).byte(0x18353, s.blob_code);
    // The damage byte is indexed by the blob's code byte written just above, so the two must
    // agree: the default code 0x98 puts damage 4 at SHOT_DAMAGE + 0x98.
    cart.byte(address::SHOT_DAMAGE + s.blob_code, s.blob_damage);
    cart.byte(0x18281, s.bubbles_minus_one).word(0x182C2, s.bubble_x_mask).word(0x182C6, s.bubble_x_offset);
    cart.word(0x182D4, s.bubble_y_mask).word(0x182E4, s.bubble_angle_mask).word(0x182E8, s.bubble_angle_base);
    cart.word(0x18300, s.bubble_gravity).word(0x18306, s.bubble_tile_word).word(0x1829E, s.bubble_mapping);
}

// Each shard is an 8-byte record from 0x14E18 holding dx, dy, angle and speed shift. With the
// defaults, shard 1 at 0x14E20 is 4, -2, 0x80, 1.
void write_tank(Cartridge& cart, const TankDef& t) {
    for (std::size_t k = 0; k < t.shards.size(); ++k) {
        const ShardDef& s = t.shards[k];
        cart.words(static_cast<std::uint32_t>(0x14E18 + 8 * k), {u16(s.dx), u16(s.dy), s.angle, s.speed_shift});
    }
    cart.word(0x14E14, t.shard_mapping_a).word(0x14E16, t.shard_mapping_b);
    cart.word(0x14F50, t.shard_gravity_mask).word(0x14F54, t.shard_gravity_base).word(0x14EC6, t.shard_tile_word);
    cart.word(0x18CFC, t.glass_sound);
    // The pod offsets are words from 0x18AE4, written in the order `pods` holds them.
    for (std::size_t k = 0; k < t.pods.size(); ++k) cart.word(static_cast<std::uint32_t>(0x18AE4 + 2 * k), u16(t.pods[k]));
    cart.word(0x18C60, t.pod_x_range).word(0x18C6E, t.pod_y_range).word(0x18B24, t.graphics_group);
    cart.word(0x18B46, t.incubator_routine).word(0x18B7A, t.hurt_routine).word(0x18B80, t.death_routine);
    cart.word(0x18B8C, t.incubator_mapping).word(0x18BA0, t.release_mask).word(0x18BAE, t.release_x_range);
    cart.word(0x18BBC, t.release_y_range).word(0x18DCA, t.capsule_mapping_base).word(0x18DBE, t.capsule_gravity);
    cart.word(0x18DC4, t.capsule_tile_word).word(0x18F1A, t.capsule_fall_gravity).byte(0x18F35, t.mutant_limit);
    // Each metatile record is 6 bytes: a zero byte, the metatile byte, the x word and the y word.
    Bytes list;
    for (const MetatileDef& m : t.metatiles) {
        list.push_back(0);
        list.push_back(m.metatile);
        push_word(list, m.x);
        push_word(list, m.y);
    }
    // The list ends in one more 6-byte record whose first byte is 0x80 and whose other bytes are
    // zero, so three defaults make 18 + 6 = 24 bytes.
    for (int k = 0; k < 6; ++k) list.push_back(k == 0 ? 0x80 : 0);
    // The list is placed in free space first, and the address `place` returns is then stored as
    // the pointer at 0x19040.
    cart.pointer(0x19040, cart.place(list)).word(0x1904E, t.metatile_y_offset);
}

void write_crawler(Cartridge& cart, const CrawlerDef& c) {
    // Twelve byte addresses, one per probe. Each probe's first coordinate goes at the address and
    // its second two bytes later.
    constexpr std::array<std::uint32_t, 12> at = {0x19147, 0x19151, 0x1915B, 0x19165, 0x19171, 0x1918D,
                                                  0x191CF, 0x191D9, 0x191E3, 0x191ED, 0x191F9, 0x19215};
    // Probe 0 = (0, -1) stores 0 at 0x19147 and u8(-1) at 0x19149.
    for (std::size_t k = 0; k < at.size(); ++k) cart.byte(at[k], u8(c.probes[k][0])).byte(at[k] + 2, u8(c.probes[k][1]));
    cart.word(0x19082, c.tile_wrap).word(0x19242, c.death_gravity).word(0x19248, c.blink_ticks);
    cart.word(0x190D6, c.mapping).word(0x1910C, c.death_routine);
}

void write_collapse(Cartridge& cart, const CollapseDef& c) {
    // One word per drop column from 0x19626, written as signed words through `u16`.
    for (std::size_t k = 0; k < c.drop_columns.size(); ++k)
        cart.word(static_cast<std::uint32_t>(0x19626 + 2 * k), u16(c.drop_columns[k]));
    // `sink_instruction` is stored as a whole opcode word, and `kills_required` as a byte through
    // `u8`.
    cart.word(0x19788, c.sink_instruction).byte(0x19673, u8(c.kills_required));
    cart.word(0x19682, c.start_delay).word(0x196B0, c.drop_interval).word(0x196BC, c.column_mask);
    cart.word(0x196D6, u16(c.drop_height)).word(0x1971A, c.shake_delay).word(0x19738, c.shake_x);
    cart.word(0x1973E, c.shake_y).word(0x19784, c.shake_mask).word(0x19792, c.sink_limit);
    cart.word(0x197CA, c.fall_line_1).word(0x197DE, c.fall_line_2).word(0x19800, c.break_x).word(0x19804, c.break_y);
    cart.word(0x1979E, c.mark_word).word(0x197A2, c.mark_second).byte(0x19761, c.shake_row).byte(0x197AF, c.break_row);
    cart.word(0x18FA2, c.debris_x_mask).word(0x18FA6, c.debris_x_offset).longword(0x18FC0, c.debris_vy);
    cart.word(0x18FD4, c.debris_gravity_mask).word(0x18FD8, c.debris_gravity_base).word(0x18FE6, c.debris_tile_word);
}

// Speeds are longwords and ranges and waits are words. `lift_offset` is signed and goes through
// `u16`.
void write_grabber(Cartridge& cart, const GrabberDef& g) {
    cart.word(0x19CE8, g.base_mapping).word(0x19D16, g.death_routine).word(0x19D1C, g.hurt_routine);
    cart.word(0x19D64, g.notice_range).byte(0x19D6D, g.rise_sound).longword(0x19D76, g.rise_speed);
    cart.word(0x19D9C, u16(g.lift_offset)).word(0x19DB6, g.top_wait).longword(0x19DEC, g.sink_speed);
    cart.longword(0x19E38, g.pull_speed).longword(0x19E76, g.hold_speed).word(0x19EC0, g.release_wait);
    cart.word(0x19F0A, g.grab_x_range).word(0x19F22, g.grab_y_range).byte(0x19FB5, g.escape_count);
    cart.word(0x19FE6, g.escape_decay_mask).word(0x1A03E, g.hold_marker_mask);
}

// The velocities (`start_vy`, `leap_vy`, `hop_vy`, `death_vy` and so on) are longwords.
// `exit_line` is signed and goes through `u16`.
void write_mutant(Cartridge& cart, const MutantDef& m) {
    cart.word(0x1B6D6, m.death_routine).longword(0x1B6E0, m.start_vy).longword(0x1B6EE, m.low_start_vy);
    cart.longword(0x1B6F8, m.leap_vy).longword(0x1B700, m.x_speed).word(0x1B70C, m.gravity).word(0x1B712, m.hops);
    cart.word(0x1B65E, m.airborne_mapping).word(0x1B65C, m.ground_mapping).word(0x1B660, m.death_mapping);
    cart.word(0x1B734, m.foot_probe).word(0x1B74E, m.landing_pause).word(0x1B762, u16(m.exit_line));
    cart.longword(0x1B78C, m.hop_vy).word(0x1B7A4, m.walk_time).longword(0x1B836, m.death_vy);
    cart.word(0x1B83E, m.death_gravity).longword(0x1B844, m.death_vx);
    cart.word(0x1B910, m.wall_probe).word(0x1B956, m.ceiling_probe);
}

}  // namespace

// Almost every field gets its own value, so a test reading one address can tell which constant it
// hit.
Round3 default_round3() {
    Round3 d;
    FlierDef& f = d.flier;
    f.buzz_count = 2;
    f.first_buzz_delay = 3;
    f.flying_mapping = 860;
    f.idle_mapping = 865;
    f.death_mapping = 866;
    f.death_routine = 16;
    f.reaim_interval = 7;
    f.wake_range = 96;
    f.return_range = 64;
    f.leash_range = 160;
    f.buzz_interval = 10;
    f.buzz_sound = 9;
    f.chase_speed = 0x20000;
    f.return_speed = 0x10000;
    f.slow_distance = 32;
    f.arrive_distance = 4;
    f.aim_x = 0;
    f.aim_y = -16;
    f.death_gravity = 0x2000;
    f.death_delay = 20;

    SpitterDef& s = d.spitter;
    // Four frames, so `write_spitter` adds the 0xFFFF end word after them.
    s.frames = {{870, 0}, {871, 0x0100}, {872, 0x0003}, {873, 0}};
    s.wind_up_mapping = 874;
    s.spit_mapping = 875;
    s.hurt_routine = 0x24;
    s.unused = 0x7777;
    s.turn_count = 2;
    s.notice_range = 128;
    s.lunge_speed = 0x18000;
    s.lunge_acceleration = -0x1000;
    s.pause_mask = 1;
    s.sound = 11;
    s.wind_up_time = 4;
    s.spit_time = 3;
    s.origins = {-12, -4, 12, -6};
    s.blob_vx = 0x20000;
    // Stored as a long, 0xFFFF0000 is the two's-complement form of -0x10000.
    s.blob_vy = 0xFFFF0000;
    s.blob_gravity = 0x2000;
    s.blob_mapping = 876;
    // The blob's code byte also selects which shot-damage byte `blob_damage` is written to.
    s.blob_code = 0x98;
    s.blob_damage = 4;
    s.bubbles_minus_one = 2;
    s.bubble_x_mask = 0xF;
    s.bubble_x_offset = 8;
    s.bubble_y_mask = 7;
    s.bubble_angle_mask = 0x7F;
    s.bubble_angle_base = 0x2C0;
    s.bubble_gravity = 0x0800;
    s.bubble_tile_word = 0x4500;
    s.bubble_mapping = 877;

    TankDef& t = d.tank;
    // Shard k gets dx 4k, dy -2k, angle 0x80·k and speed shift k mod 3. For example, k = 2 gives
    // 8, -4, 0x100, 2, and k = 3 gives 12, -6, 0x180, 0.
    for (std::size_t k = 0; k < t.shards.size(); ++k)
        t.shards[k] = ShardDef{static_cast<std::int16_t>(4 * k) , static_cast<std::int16_t>(-2 * static_cast<int>(k)),
                               static_cast<std::uint16_t>(0x80 * k), static_cast<std::uint16_t>(k % 3)};
    t.shard_mapping_a = 880;
    t.shard_mapping_b = 881;
    t.shard_gravity_mask = 0x0FFF;
    t.shard_gravity_base = 0x2000;
    t.shard_tile_word = 0x2400;
    t.glass_sound = 13;
    t.pods = {-32, -16, 0, -16, 32, -16};
    t.pod_x_range = 24;
    t.pod_y_range = 48;
    t.graphics_group = 0xA4;
    t.incubator_routine = 12;
    t.hurt_routine = 0x14;
    t.death_routine = 0x18;
    t.incubator_mapping = 882;
    t.release_mask = 0x1F;
    t.release_x_range = 64;
    t.release_y_range = 48;
    t.capsule_mapping_base = 883;
    t.capsule_gravity = 0x3000;
    t.capsule_tile_word = 0x2480;
    t.capsule_fall_gravity = 0x2800;
    t.mutant_limit = 3;
    // Three records, 18 bytes in the placed list before its 6-byte end record.
    t.metatiles = {{0, 0x21, 0}, {16, 0x22, 0}, {0, 0x23, 16}};
    t.metatile_y_offset = 8;

    CrawlerDef& c = d.crawler;
    // A point in the open beside the surface: P0 the ceiling above, P1 the
    // floor below, P2/P3 behind above and below, P4/P5 the wall ahead; P6 the
    // wall at the left, P7 at the right, P8/P9 behind left and right, P10/P11
    // the surface ahead.
    c.probes = {{{0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, 0}, {1, 0},
                 {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {0, 1}, {0, 1}}};
    c.tile_wrap = 0x10;
    c.death_gravity = 0x1800;
    c.blink_ticks = 6;
    c.mapping = 890;
    c.death_routine = 5;

    CollapseDef& k = d.collapse;
    // The drop columns are 16, 32, 48 and so on, 16 apart.
    for (std::size_t i = 0; i < k.drop_columns.size(); ++i) k.drop_columns[i] = static_cast<std::int16_t>(16 + 16 * i);
    k.sink_instruction = 0x5540;  // SUBQ.W #2,D0
    k.kills_required = 2;
    k.start_delay = 10;
    k.drop_interval = 30;
    k.column_mask = 0x1E;
    k.drop_height = -16;
    k.shake_delay = 20;
    k.shake_x = 0x100;
    k.shake_y = 0x80;
    k.shake_mask = 3;
    k.sink_limit = 0;  // below the camera's y by the sink steps
    k.fall_line_1 = 0x180;
    k.fall_line_2 = 0x200;
    k.break_x = 0x120;
    k.break_y = 0x140;
    k.mark_word = 0x1234;
    k.mark_second = 0x5678;
    k.shake_row = 5;
    k.break_row = 7;
    k.debris_x_mask = 0x7F;
    k.debris_x_offset = 0x40;
    k.debris_vy = 0x8000;
    k.debris_gravity_mask = 0x3FF;
    k.debris_gravity_base = 0x1000;
    k.debris_tile_word = 0x2600;

    GrabberDef& g = d.grabber;
    g.base_mapping = 900;
    g.death_routine = 0x24;
    g.hurt_routine = 0x28;
    g.notice_range = 80;
    g.rise_sound = 15;
    // As longs, 0xFFFE0000 is -0x20000 and 0xFFFF0000 below is -0x10000, so the rise and the pull
    // are stored with negative speeds.
    g.rise_speed = 0xFFFE0000;
    g.lift_offset = -32;
    g.top_wait = 30;
    g.sink_speed = 0x10000;
    g.pull_speed = 0xFFFF0000;
    g.hold_speed = 0x8000;
    g.release_wait = 20;
    g.grab_x_range = 16;
    g.grab_y_range = 24;
    g.escape_count = 4;
    g.escape_decay_mask = 0x1F;
    g.hold_marker_mask = 3;

    MutantDef& m = d.mutant;
    m.death_routine = 0x1C;
    // All four vertical starting speeds here are negative longs, for example 0xFFFD0000 =
    // -0x30000.
    m.start_vy = 0xFFFD0000;
    m.low_start_vy = 0xFFFB0000;
    m.leap_vy = 0xFFFC0000;
    m.x_speed = 0x18000;
    m.gravity = 0x3000;
    m.hops = 2;
    m.airborne_mapping = 910;
    m.ground_mapping = 911;
    m.death_mapping = 912;
    m.foot_probe = 16;
    m.landing_pause = 12;
    m.exit_line = -16;
    m.hop_vy = 0xFFFE1234;
    m.walk_time = 40;
    m.death_vy = 0xFFFC0000;
    m.death_gravity = 0x2800;
    m.death_vx = 0x10000;
    m.wall_probe = 12;
    m.ceiling_probe = 24;
    return d;
}

// Writes all seven round-3 kinds, each through its own writer at its own addresses; no other
// round's data is touched.
void write_round3(Cartridge& cart, const Round3& d) {
    write_flier(cart, d.flier);
    write_spitter(cart, d.spitter);
    write_tank(cart, d.tank);
    write_crawler(cart, d.crawler);
    write_collapse(cart, d.collapse);
    write_grabber(cart, d.grabber);
    write_mutant(cart, d.mutant);
}

// Only `round3` is replaced, so the image still carries every other round's default kinds.
std::vector<std::uint8_t> image_with(const Round3& data) {
    EnemyData d = default_enemy_data();
    d.round3 = data;
    return enemy_data_image(d);
}

}  // namespace support::enemies::round3
