/*
 * Writes round 4's enemy constants into a synthetic cartridge and supplies a default set of them.
 * `default_round4` fills a `Round4` with distinct values, and `write_round4` passes each kind to
 * its own writer. Each writer stores fields as words, longwords or bytes at fixed addresses
 * through `Cartridge`'s chained calls, turning signed fields into two's-complement words with
 * `u16`. The vent's wreck lists and the flotsam triggers are variable-length, so they are put in
 * free space with `cart.place` and only their addresses go to fixed pointer slots. `image_with`
 * builds a full enemy-data image that differs only in this round.
 */
#include "support/cart/enemy_presets/round4.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round4 {

namespace {

// Stores the mine constants; the signed x and y offsets go through `u16`, so a default of -4 is
// stored as 0xFFFC.
void write_mines(Cartridge& cart, const MinesDef& m) {
    cart.word(0x1773E, m.mapping).word(0x177BA, m.line).byte(0x17815, m.splash_life);
    cart.word(0x176B2, u16(m.offset_x)).word(0x176BE, u16(m.offset_y));
}

// Writes the escort's ski records, then its remaining constants; `write_guard` calls this in the
// middle of its own writes.
void write_escort(Cartridge& cart, const EscortDef& e) {
    for (std::size_t k = 0; k < e.skis.size(); ++k) {
        const SkiDef& s = e.skis[k];
        // Each ski record is six words (12 bytes) from 0x144D0, so ski 1 starts at 0x144DC.
        const auto at = static_cast<std::uint32_t>(0x144D0 + 12 * k);
        cart.words(at, {s.mappings[0], s.mappings[1], s.start_timer, s.turn_timer, u16(s.spray_dy), u16(s.start_dy)});
    }
    // `start_vx` is written as a longword at 0x145B0, unlike the word fields around it.
    cart.word(0x1451E, e.mapping_base).word(0x145AA, e.start_ax).longword(0x145B0, e.start_vx);
    cart.word(0x14602, u16(e.turn_ax)).byte(0x145BB, e.sound).word(0x14636, e.spray_mask).byte(0x1463B, e.spray_life);
    cart.word(0x14568, e.rider_mapping).word(0x13ECE, u16(e.rider_dx)).word(0x13ED0, u16(e.rider_dy));
    cart.word(0x14692, u16(e.rider_jitter));
}

// Writes the guard boss: its colour bytes and colour sets, the escort, the boat palette, then the
// entry, drop, glide, attack, mine, bomb, sink and death constants.
void write_guard(Cartridge& cart, const GuardDef& g) {
    cart.bytes(0x136CE, g.colour_table);
    // Each colour set is six words (12 bytes), so set 1 begins at 0x136FA.
    for (std::size_t k = 0; k < g.colour_sets.size(); ++k) cart.words(static_cast<std::uint32_t>(0x136EE + 12 * k), g.colour_sets[k]);
    cart.word(0x13F46, g.flash_colour);
    write_escort(cart, g.escort);
    cart.words(0x13742, g.boat_palette);
    cart.byte(0x143BB, g.spray_a_life).word(0x143D0, u16(g.spray_a_dx)).word(0x143C6, g.spray_a_y);
    cart.word(0x143B6, g.spray_period).byte(0x14419, g.spray_b_life).word(0x1442E, u16(g.spray_b_dx));
    cart.word(0x14424, g.spray_b_y).word(0x14404, g.wake_from).word(0x1440A, g.wake_to).word(0x14414, g.wake_mask);
    cart.word(0x13FB8, u16(g.entry_dx)).word(0x13FC4, u16(g.entry_dy)).word(0x13FCC, g.entry_mapping);
    cart.word(0x13FD8, g.entry_vx).word(0x13FDE, g.entry_timers[0]).word(0x14008, g.entry_timers[1]);
    cart.word(0x1401E, u16(g.entry_ax)).word(0x14024, u16(g.entry_ay));
    cart.word(0x1402E, g.entry_mappings[0]).word(0x1403A, g.entry_mappings[1]);
    cart.word(0x1405C, u16(g.drop_x)).word(0x14074, u16(g.drop_vx)).word(0x1407A, u16(g.drop_vy));
    cart.word(0x14080, u16(g.drop_ay)).word(0x14086, g.drop_mapping);
    cart.word(0x140B4, u16(g.glide_height)).word(0x140B0, g.glide_base).word(0x140CA, u16(g.glide_ax));
    cart.word(0x140D0, u16(g.glide_ay)).word(0x140D6, g.glide_timer).word(0x140F6, u16(g.settle_ay));
    cart.word(0x14104, g.water_y).byte(0x14123, g.settle_sound).word(0x14130, g.cruise_mapping);
    cart.word(0x14136, g.bombs).word(0x14442, g.bomb_delay).word(0x1443E, g.bomb_mask);
    cart.word(0x1416E, g.exposed_mapping).word(0x14174, u16(g.leave_ax)).word(0x14196, g.away_timer);
    cart.word(0x141BC, g.return_x).word(0x141D0, g.attack_timers[0]).word(0x14208, g.attack_timers[1]);
    cart.word(0x1425E, g.attack_timers[2]).word(0x141DC, g.attack_mappings[0]).word(0x1420E, g.attack_mappings[1]);
    cart.word(0x142C4, g.rest_timer).word(0x142C0, g.rest_mask);
    cart.word(0x146C6, u16(g.mine_dx)).word(0x146CA, u16(g.mine_dy)).word(0x146D6, u16(g.mine_speed));
    // The mine's damage goes into the shared shot-damage table at entry 0x38, not into the guard's
    // own code area.
    cart.word(0x146E8, g.mine_mapping).word(0x147E2, g.burst_mapping).byte(address::SHOT_DAMAGE + 0x38, g.mine_damage);
    cart.byte(0x146F9, g.mine_sound).word(0x1448C, u16(g.bomb_dy)).word(0x14498, u16(g.bomb_vx));
    cart.word(0x1449E, u16(g.bomb_vy)).word(0x144A4, u16(g.bomb_ay)).byte(0x144C9, g.bomb_sound);
    cart.longword(0x1430C, g.sink_vx).word(0x14314, g.sink_timer);
    cart.word(0x14362, g.death_timers[0]).word(0x14382, g.death_timers[1]).byte(0x1436B, g.death_sound);
    // The three command rows are single bytes in three separate places.
    cart.byte(0x13FF7, g.command_rows[0]).byte(0x141E1, g.command_rows[1]).byte(0x1438B, g.command_rows[2]);
}

// Writes three four-frame tables of two words each; the tables sit 16 bytes apart in the order
// walk-out, walk-back, attack.
void write_slasher(Cartridge& cart, const SlasherDef& s) {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto at = static_cast<std::uint32_t>(4 * k);
        // Frame k sits 4k bytes into each table; for k = 2 the attack frame lands at 0x1AA18.
        cart.words(0x1AA10 + at, s.attack[k]).words(0x1A9F0 + at, s.walk_out[k]).words(0x1AA00 + at, s.walk_back[k]);
    }
    cart.word(0x1A9E0, s.stand_mapping).word(0x1AA20, s.death_mapping).word(0x1AAB2, s.wake_distance);
    cart.word(0x1AADE, s.attack_distance).word(0x1AAB8, s.step_budget).word(0x1AAC4, s.step_period);
    cart.word(0x1AB00, s.attack_wait).word(0x1AB16, s.throw_mapping).word(0x1AB20, s.throw_tick);
}

// Writes the jet constants; `start_vx_1`, `cruise_vx`, `attack_vx`, `return_vx` and `vx_0` are
// longwords and the rest are words or bytes.
void write_jets(Cartridge& cart, const JetsDef& j) {
    cart.word(0x1763A, j.water_line).word(0x1768E, j.wave_step).word(0x1787E, j.flames[0]).word(0x17884, j.flames[1]);
    cart.word(0x17A56, j.wake_trigger).word(0x17A60, j.wake_mask).byte(0x17A65, j.wake_life);
    cart.word(0x17A74, u16(j.wake_dy)).word(0x17AC4, j.edge).word(0x17AD6, j.shadow_mapping).byte(0x174B3, j.start_sound);
    cart.word(0x17604, u16(j.wreck_vx)).word(0x1760A, u16(j.wreck_vy)).word(0x17610, j.wreck_ay);
    cart.word(0x17616, j.wreck_mapping).word(0x179B2, u16(j.body_vx)).word(0x179B8, u16(j.body_vy));
    cart.word(0x179BE, j.body_ay).word(0x179C4, j.body_mapping).word(0x179E0, u16(j.body_float));
    cart.words(0x179F6, j.piece_angles).word(0x17A1C, j.piece_ay).word(0x17A26, j.piece_base);
    cart.word(0x17BDC, u16(j.start_ax_1)).longword(0x17BE2, j.start_vx_1).longword(0x17C0C, j.cruise_vx);
    cart.word(0x17C2E, j.delay_1).word(0x17C2A, j.delay_1_mask).word(0x17C58, j.entry_y_1).word(0x17C54, j.entry_y_1_mask);
    cart.word(0x17C7C, j.mapping_1).word(0x17C60, j.burst_shots).word(0x17D90, j.burst_pause);
    cart.longword(0x17C88, j.attack_vx).longword(0x17CCE, j.return_vx).word(0x17CB8, j.turn_margin);
    cart.word(0x17CEC, u16(j.return_line)).word(0x17D38, u16(j.shot_dx)).word(0x17D44, u16(j.shot_dy));
    cart.word(0x17D52, u16(j.shot_step)).word(0x17D58, u16(j.shot_speed)).word(0x17D4C, j.shot_mapping);
    // The shot's damage fills shot-damage entry 0x30.
    cart.byte(address::SHOT_DAMAGE + 0x30, j.shot_damage).byte(0x17D63, j.shot_sound).word(0x17930, j.spark_mapping);
    cart.word(0x17494, j.start_delay).word(0x174A4, j.start_ax_0).word(0x174DA, j.delay_0).word(0x174D6, j.delay_0_mask);
    cart.word(0x17504, j.entry_y_0).word(0x17500, j.entry_y_0_mask).word(0x17512, j.mapping_0).longword(0x17518, j.vx_0);
    cart.word(0x17520, j.first_mine).word(0x176FA, j.mine_period).word(0x17542, u16(j.hover_trigger));
    cart.word(0x17560, j.hover_time).word(0x1758E, j.leave_ax).word(0x175BA, j.leave_line);
    cart.word(0x175D4, j.reentry).word(0x175D0, j.reentry_mask).word(0x1771C, u16(j.mine_dx)).word(0x17720, u16(j.mine_dy));
    cart.word(0x1772C, u16(j.mine_vx)).word(0x17732, u16(j.mine_vy)).word(0x17738, j.mine_ay).byte(0x1774F, j.mine_sound);
}

// Writes the squadron's y table as consecutive words from 0x1733C, followed by the member
// constants.
void write_squadron(Cartridge& cart, const SquadronDef& s) {
    for (std::size_t k = 0; k < s.y_table.size(); ++k) cart.word(static_cast<std::uint32_t>(0x1733C + 2 * k), u16(s.y_table[k]));
    cart.word(0x17378, u16(s.member_x)).word(0x17380, u16(s.member_vx)).word(0x173F8, s.interval);
    cart.word(0x1738C, s.member_mapping);
}

// 16 index bytes, then the lists in 8-byte slots: records of a flag byte,
// the metatile, x and y words, and an end byte.
std::uint32_t place_wreck(Cartridge& cart, const std::vector<std::vector<VentMetatile>>& lists) {
    // The block starts with 16 index bytes and ends with one slot per list; `cart.place` stores it
    // as one piece.
    std::vector<std::uint8_t> block;
    // The index bytes cycle through the list numbers. With two lists they read 0,1,0,1,…, and with
    // one list all 16 are 0.
    for (std::size_t i = 0; i < 16; ++i) block.push_back(static_cast<std::uint8_t>(i % lists.size()));
    for (const auto& list : lists) {
        std::vector<std::uint8_t> slot;
        for (const VentMetatile& m : list) {
            // Each record is 6 bytes: a zero flag byte, the metatile, then x and y as big-endian
            // words.
            slot.insert(slot.end(), {0, m.metatile, static_cast<std::uint8_t>(m.x >> 8), static_cast<std::uint8_t>(m.x),
                                     static_cast<std::uint8_t>(m.y >> 8), static_cast<std::uint8_t>(m.y)});
        }
        // A 0x80 byte ends each list before the slot is padded.
        slot.push_back(0x80);
        while (slot.size() % 8 != 0) slot.push_back(0);
        block.insert(block.end(), slot.begin(), slot.end());
    }
    // The address that `cart.place` chose is returned so the caller can store it as a pointer.
    return cart.place(block);
}

// Writes the vent's direction records, its eight looks, its pattern, a frame list, the two wreck
// blocks and its damage byte.
void write_vent(Cartridge& cart, const VentDef& v) {
    for (std::size_t k = 0; k < v.directions.size(); ++k) {
        const auto& d = v.directions[k];
        // Each direction is three words (6 bytes) from 0x16F70.
        cart.words(static_cast<std::uint32_t>(0x16F70 + 6 * k), {u16(d[0]), u16(d[1]), u16(d[2])});
    }
    for (std::size_t k = 0; k < v.looks.size(); ++k)
        cart.words(static_cast<std::uint32_t>((k < 4 ? 0x16FD8 : 0x17018) + 4 * (k % 4)), v.looks[k]);
    // Pattern longwords sit 6 bytes apart, so this loop leaves the two bytes after each one
    // untouched.
    for (std::size_t k = 0; k < v.pattern.size(); ++k) cart.longword(static_cast<std::uint32_t>(0x17182 + 6 * k), v.pattern[k]);
    std::vector<std::uint16_t> frames;
    for (const auto& f : v.frames) frames.insert(frames.end(), f.begin(), f.end());
    // The frame pairs are flattened into one word list, and 0x8000 ends it.
    frames.push_back(0x8000);
    cart.words(0x1715E, frames);
    // Each wreck block is placed first, and the pointer at 0x17126 or 0x17138 then gets its
    // address.
    cart.pointer(0x17126, place_wreck(cart, v.wreck_a)).pointer(0x17138, place_wreck(cart, v.wreck_b));
    // The vent's damage fills shot-damage entry 0x0D.
    cart.byte(address::SHOT_DAMAGE + 0x0D, v.damage);
}

void write_circler(Cartridge& cart, const CirclerDef& c) {
    sequence(cart, 0x166A0, c.flaps);
    cart.word(0x16738, c.wake_distance).word(0x1678E, c.loop_length);
    // These three bytes lie in the 0x36DA5 area, far from the circler's other constants near
    // 0x166A0.
    cart.byte(0x36DA5, c.shift_y).byte(0x36DA7, c.shift_x).byte(0x36DAB, c.explosion_row);
    cart.word(0x16726, c.waiting_mapping).word(0x1674C, c.dropping_mapping).word(0x16874, c.shooting_mapping);
    cart.word(0x166B0, c.knocked_mapping).word(0x16788, c.phase_start).byte(0x168CB, c.shot_sound);
}

// Writes the flamer's frame sequence, its two muzzles and its timing, mapping, damage and sound
// constants.
void write_flamer(Cartridge& cart, const FlamerDef& f) {
    sequence(cart, 0x1D9B0, f.frames);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto at = static_cast<std::uint32_t>(0x16536 + 8 * k);
        // Each muzzle is 8 bytes from 0x16536: dx and dy words, then a horizontal-speed longword.
        cart.word(at, u16(f.muzzles[k][0])).word(at + 2, u16(f.muzzles[k][1])).longword(at + 4, f.muzzle_vx[k]);
    }
    cart.word(0x165A4, f.idle_period).word(0x165E4, f.charge_time).word(0x1660E, f.fire_time);
    cart.word(0x165DE, f.attack_distance).word(0x16666, f.sway_step).word(0x16546, f.idle_mapping);
    cart.word(0x165EA, f.charging_mapping).word(0x16614, f.firing_mapping).word(0x1D96E, f.fan_step);
    cart.byte(address::SHOT_DAMAGE + 0x22, f.damage).byte(0x1661D, f.fire_sound);
}

// Writes the trigger x positions as a list in free space and stores its address at 0x168E4,
// followed by the flotsam's offsets, mapping and attribute.
void write_flotsam(Cartridge& cart, const FlotsamDef& f) {
    std::vector<std::uint8_t> list;
    // Each trigger is stored high byte first; 300 is 0x012C and becomes 0x01, 0x2C.
    for (const std::int16_t x : f.triggers) list.insert(list.end(), {static_cast<std::uint8_t>(u16(x) >> 8), static_cast<std::uint8_t>(x)});
    // An 0xFFFF word ends the trigger list.
    list.insert(list.end(), {0xFF, 0xFF});
    cart.pointer(0x168E4, cart.place(list));
    cart.word(0x1692A, u16(f.x_offset)).word(0x16936, u16(f.y_offset)).word(0x1694C, f.mapping).word(0x16952, f.attribute);
}

}  // namespace

// Builds round 4's defaults, choosing values that differ from one another so each field can be
// told apart in the written image.
Round4 default_round4() {
    Round4 d;
    d.mines = {940, 180, 12, -4, -8};

    GuardDef& g = d.guard;
    // Integer division groups the colour table's entries in runs of five: entries 0–4 hold 0 and
    // entries 5–9 hold 1.
    for (std::size_t k = 0; k < g.colour_table.size(); ++k) g.colour_table[k] = static_cast<std::uint8_t>(k / 5);
    for (std::size_t s = 0; s < g.colour_sets.size(); ++s)
        for (std::size_t i = 0; i < 6; ++i) g.colour_sets[s][i] = static_cast<std::uint16_t>(0x100 * s + 2 * i + 2);
    g.flash_colour = 0x0EEE;
    g.escort.skis[0] = {{3, 4}, 5, 2, 6, -10};
    g.escort.skis[1] = {{5, 6}, 8, 0, 7, 10};
    g.escort.mapping_base = 960;
    g.escort.start_ax = 0x0800;
    // 0xFFFF0000 is the two's-complement longword for -0x10000.
    g.escort.start_vx = 0xFFFF0000;
    g.escort.turn_ax = -0x1000;
    g.escort.sound = 14;
    g.escort.spray_mask = 3;
    g.escort.spray_life = 10;
    g.escort.rider_mapping = 970;
    g.escort.rider_dx = 4;
    g.escort.rider_dy = -24;
    g.escort.rider_jitter = 1;
    for (std::size_t k = 0; k < 16; ++k) g.boat_palette[k] = static_cast<std::uint16_t>(0x0200 + k);
    g.spray_a_life = 16;
    g.spray_a_dx = -20;
    g.spray_a_y = 200;
    g.spray_period = 9;
    g.spray_b_life = 18;
    g.spray_b_dx = 30;
    g.spray_b_y = 204;
    g.wake_from = 16;
    g.wake_to = 28;
    g.wake_mask = 3;
    g.entry_dx = 160;
    g.entry_dy = -40;
    g.entry_mapping = 975;
    g.entry_vx = 0x8000;
    g.entry_timers = {10, 5};
    g.entry_ax = 0x0400;
    g.entry_ay = 0x0200;
    g.entry_mappings = {976, 977};
    g.drop_x = 200;
    g.drop_vx = -1;
    g.drop_vy = 2;
    g.drop_ay = -0x0400;
    g.drop_mapping = 978;
    g.glide_height = 20;
    g.glide_base = 60;
    g.glide_ax = -0x0100;
    g.glide_ay = 0x0100;
    g.glide_timer = 12;
    g.settle_ay = 0x0800;
    g.water_y = 170;
    g.settle_sound = 16;
    g.cruise_mapping = 979;
    g.bombs = 2;
    g.bomb_delay = 20;
    g.bomb_mask = 7;
    g.exposed_mapping = 980;
    g.leave_ax = 0x0C00;
    g.away_timer = 30;
    g.return_x = 200;
    g.attack_timers = {8, 6, 10};
    g.attack_mappings = {981, 982};
    g.rest_timer = 40;
    g.rest_mask = 15;
    g.mine_dx = 8;
    g.mine_dy = -16;
    g.mine_speed = -3;
    g.mine_mapping = 983;
    g.burst_mapping = 984;
    g.mine_damage = 5;
    g.mine_sound = 18;
    g.bomb_dy = 12;
    g.bomb_vx = 1;
    g.bomb_vy = -2;
    g.bomb_ay = 0x1000;
    g.bomb_sound = 20;
    g.sink_vx = 0x4000;
    g.sink_timer = 24;
    g.death_timers = {20, 30};
    g.death_sound = 22;
    g.command_rows = {1, 2, 3};

    SlasherDef& s = d.slasher;
    // The last attack frame's second word is 0xFFFF, while the other three hold small counts.
    s.attack = {{{1080, 3}, {1081, 4}, {1082, 2}, {1083, 0xFFFF}}};
    s.stand_mapping = 1085;
    s.death_mapping = 1084;
    for (std::uint16_t k = 0; k < 4; ++k) {
        // Walk-out frames move by -2 (stored as 0xFFFE) and walk-back frames by +2; their mappings
        // run 1086–1089 and 1090–1093.
        s.walk_out[k] = {static_cast<std::uint16_t>(1086 + k), u16(-2)};
        s.walk_back[k] = {static_cast<std::uint16_t>(1090 + k), 2};
    }
    s.wake_distance = 120;
    s.attack_distance = 40;
    s.step_budget = 3;
    s.step_period = 4;
    s.attack_wait = 5;
    s.throw_mapping = 1081;
    s.throw_tick = 2;

    JetsDef& j = d.jets;
    j.water_line = 176;
    j.wave_step = 12;
    j.flames = {1020, 1021};
    j.wake_trigger = 1020;
    j.wake_mask = 3;
    j.wake_life = 14;
    j.wake_dy = 6;
    j.edge = 340;
    j.shadow_mapping = 1023;
    j.start_sound = 28;
    j.wreck_vx = 1;
    j.wreck_vy = -2;
    j.wreck_ay = 0x2000;
    j.wreck_mapping = 1024;
    j.body_vx = -1;
    j.body_vy = -3;
    j.body_ay = 0x1800;
    j.body_mapping = 1025;
    j.body_float = -1;
    j.piece_angles = {0x80, 0x180, 0x280, 0x380};
    j.piece_ay = 0x1000;
    j.piece_base = 1030;
    j.start_ax_1 = -0x0800;
    j.start_vx_1 = 0x40000;
    j.cruise_vx = 0x20000;
    j.delay_1 = 30;
    j.delay_1_mask = 15;
    j.entry_y_1 = 100;
    j.entry_y_1_mask = 31;
    j.mapping_1 = 1035;
    j.burst_shots = 2;
    j.burst_pause = 20;
    j.attack_vx = 0x30000;
    j.return_vx = 0xFFFC0000;
    j.turn_margin = 300;
    j.return_line = 40;
    j.shot_dx = 4;
    j.shot_dy = 10;
    j.shot_step = 2;
    j.shot_speed = 3;
    j.shot_mapping = 1036;
    j.shot_damage = 4;
    j.shot_sound = 30;
    j.spark_mapping = 1037;
    j.start_delay = 5;
    j.start_ax_0 = 0x0400;
    j.delay_0 = 20;
    j.delay_0_mask = 7;
    j.entry_y_0 = 90;
    j.entry_y_0_mask = 15;
    j.mapping_0 = 1038;
    j.vx_0 = 0xFFFE0000;
    j.first_mine = 10;
    j.mine_period = 16;
    j.hover_trigger = 40;
    j.hover_time = 30;
    j.leave_ax = 0x0800;
    j.leave_line = 360;
    j.reentry = 40;
    j.reentry_mask = 7;
    j.mine_dx = 0;
    j.mine_dy = 8;
    j.mine_vx = 1;
    j.mine_vy = 0;
    j.mine_ay = 0x2000;
    j.mine_sound = 32;

    SquadronDef& q = d.squadron;
    // Every y entry starts as 16k + 20, so entry 3 is 68.
    for (std::size_t k = 0; k < q.y_table.size(); ++k) q.y_table[k] = static_cast<std::int16_t>(16 * k + 20);
    // Entries 4 and 5 are then overwritten with 24 and 28, breaking the even steps.
    q.y_table[4] = 0x60 / 4;
    q.y_table[5] = 0x70 / 4;
    q.member_x = 330;
    q.member_vx = -2;
    q.interval = 5;
    q.member_mapping = 1040;

    VentDef& v = d.vent;
    // Four directions, each an angle word followed by a signed dx and dy of ±16 or 0.
    v.directions = {{{0x300, 0, -16}, {0x000, 16, 0}, {0x100, 0, 16}, {0x200, -16, 0}}};
    for (std::uint16_t k = 0; k < 8; ++k)
        v.looks[k] = {static_cast<std::uint16_t>((k < 4 ? 1050 : 1060) + k % 4),
                      static_cast<std::uint16_t>((k < 4 ? 0x2000 : 0x4000) | (k % 4 == 3 ? 0x0800 : 0))};
    // Pattern entries 1 and 5 are 0x16B0 and the other six are 0x16B2.
    for (std::size_t k = 0; k < 8; ++k) v.pattern[k] = (k == 1 || k == 5) ? 0x000016B0 : 0x000016B2;
    v.frames = {{1070, 1}, {1071, 2}};
    // Wreck A has two lists (one record, then two), so its index alternates 0,1 and its block is
    // 16 + 8 + 16 = 40 bytes.
    v.wreck_a = {{{5, 0, 16}}, {{6, 16, 0}, {7, 0xFFF0, 0}}};
    // Wreck B has one list, so all 16 of its index bytes are 0.
    v.wreck_b = {{{8, 0, 0}}};
    v.damage = 2;

    CirclerDef& c = d.circler;
    c.flaps = {1000, 1001, 1002};
    c.wake_distance = 80;
    c.loop_length = 31;
    c.shift_y = 2;
    c.shift_x = 3;
    c.explosion_row = 4;
    c.waiting_mapping = 1004;
    c.dropping_mapping = 1005;
    c.shooting_mapping = 1006;
    c.knocked_mapping = 1003;
    c.phase_start = 0x100;
    c.shot_sound = 26;

    FlamerDef& f = d.flamer;
    f.frames = {990, 991, 992, 993};
    f.muzzles = {{{-20, -8}, {20, -8}}};
    f.muzzle_vx = {0xFFFE0000, 0x20000};
    f.idle_period = 10;
    f.charge_time = 8;
    f.fire_time = 2;
    f.attack_distance = 100;
    f.sway_step = 6;
    f.idle_mapping = 994;
    f.charging_mapping = 995;
    f.firing_mapping = 996;
    f.fan_step = 0x40;
    f.damage = 3;
    f.fire_sound = 24;

    FlotsamDef& t = d.flotsam;
    t.triggers = {100, 200, 300};
    t.x_offset = 330;
    t.y_offset = 150;
    t.mapping = 1010;
    t.attribute = 0xA400;
    return d;
}

// Calls one writer per kind. The vent and flotsam writers both call `cart.place`, so this order
// decides which of their blocks is placed first.
void write_round4(Cartridge& cart, const Round4& d) {
    write_mines(cart, d.mines);
    write_guard(cart, d.guard);
    write_slasher(cart, d.slasher);
    write_jets(cart, d.jets);
    write_squadron(cart, d.squadron);
    write_vent(cart, d.vent);
    write_circler(cart, d.circler);
    write_flamer(cart, d.flamer);
    write_flotsam(cart, d.flotsam);
}

// Starts from the full default enemy data so every other round keeps its defaults, and replaces
// only round 4 before building the image.
std::vector<std::uint8_t> image_with(const Round4& data) {
    EnemyData d = default_enemy_data();
    d.round4 = data;
    return enemy_data_image(d);
}

}  // namespace support::enemies::round4
