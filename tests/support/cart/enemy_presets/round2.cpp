/*
 * Writes round 2's enemy constants into a cartridge image and builds their defaults. Each writer
 * takes one kind's struct and stores its words, longwords and bytes at fixed addresses, with
 * signed fields passed through u16 first. The variable-length data, meaning the kusarigama's
 * scripts and the spawn schedules, is placed elsewhere with cart.place, and its address is left in
 * a fixed pointer table. default_round2 takes the guard's colours from the stage preset's
 * defaults. write_guard leaves those colours alone once the stage preset has claimed them, so with
 * default data both paths give the same words.
 */
#include "support/cart/enemy_presets/round2.hpp"

#include "support/cart/addresses.hpp"

#include <algorithm>

#include "support/cart/presets/stage.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round2 {

namespace {

using Bytes = std::vector<std::uint8_t>;

// This is word 1 of the sixth 16-byte palette half: $42DA2 + 5 * 16 + 2 = $42DF4. The seven guard
// colours therefore run to the end of that half.
constexpr std::uint32_t GUARD_COLOURS = 0x42DF4;


// Stores the word big-endian, high byte first, so 770 becomes 03 02 and 0xFFFF becomes FF FF.
void push_word(Bytes& b, std::uint16_t w) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
}

// Each offset is cut to its low byte and written at the next address. A negative offset keeps its
// two's-complement bits, so -20 is stored as 0xEC.
void offsets(Cartridge& cart, std::uint32_t at, const Offsets& o) {
    for (std::uint32_t i = 0; i < o.size(); ++i) cart.byte(at + i, static_cast<std::uint8_t>(o[i]));
}

// vx, vy at a and b (and ax, ay at c and d when given).
void motion(Cartridge& cart, const MotionDef& m, std::uint32_t vx, std::uint32_t vy, std::uint32_t ax,
            std::uint32_t ay) {
    // vx, vy and ay are always written. ax is written only when its address is non-zero, and
    // callers pass 0 for kinds that have no ax word.
    cart.word(vx, u16(m.vx)).word(vy, u16(m.vy)).word(ay, u16(m.ay));
    if (ax != 0) cart.word(ax, u16(m.ax));
}

void write_carrier(Cartridge& cart, const CarrierDef& c) {
    cart.word(0x158DE, c.mapping).longword(0x158AC, c.launch_vx).longword(0x158B4, c.launch_vy);
    cart.word(0x158BC, u16(c.gravity)).word(0x158CE, c.entry_offset).word(0x158D2, c.entry_y);
    cart.word(0x15908, c.glide).word(0x15A1C, c.puff_mapping);
    cart.word(0x15A0C, u16(c.puff_dx)).word(0x15A10, u16(c.puff_dy));
    // The jitter instruction is stored as a whole opcode word at $15A2E, replacing the instruction
    // itself rather than an operand.
    cart.word(0x15A2A, c.jitter_x).word(0x15A2E, c.jitter_instruction);
    // puff_vx and puff_vy are written raw, without u16, which is why the default gives -1 as
    // 0xFFFF.
    cart.word(0x15A38, c.puff_vx).word(0x15A3E, c.puff_vy);
}

void write_riders(Cartridge& cart, const RidersDef& r) {
    cart.word(0x13364, r.run_mapping).word(0x13424, r.drop_mapping);
    cart.word(0x13344, u16(r.spawn_entry_offset)).word(0x13350, r.spawn_entry_y).word(0x1340A, r.drop_gravity);
    cart.word(0x13474, r.road).word(0x1350A, r.lane).word(0x1368C, r.ride_mapping);
    cart.word(0x13556, r.leap_mapping).word(0x136A6, r.top_mapping).word(0x136B6, r.fired_mapping);
    cart.word(0x135E0, r.leave_mapping).word(0x13618, r.hit_mapping);
    cart.word(0x13502, r.entry_offset).word(0x13576, r.give_up);
    cart.word(0x13544, u16(r.leap_vy)).word(0x1354A, r.leap_gravity);
    cart.word(0x13550, u16(r.leap_vx)).word(0x135E6, u16(r.leave_vx)).word(0x13492, r.kill_routine);
    // These bytes at $1D1CE are also the round-1 ninja's throw origin, so changing the riders'
    // muzzle moves the ninja's throws too.
    offsets(cart, 0x1D1CE, r.muzzle);
    cart.byte(0x13667, r.sound);
}

void write_guard(Cartridge& cart, const GuardDef& g) {
    // The colours are words 1 to 7 of the sixth palette half at $42DA2: the
    // stage preset's table holds them when it is there.
    if (!cart.claimed(GUARD_COLOURS)) cart.words(GUARD_COLOURS, g.colours);
    cart.byte(0x1535B, g.entrance_row).word(0x15366, g.kite_ticks).byte(0x15384, g.jump_off_opcode);
    // Jump-off, leap, dive and hurt pass 0 for ax, so no horizontal-acceleration word is written
    // for them.
    motion(cart, g.jump_off, 0x15394, 0x1539A, 0, 0x153A0);
    cart.word(0x153A6, g.jump_off_mapping).word(0x153B6, g.landing_line);
    cart.word(0x153CA, u16(g.landing_vx)).word(0x153D0, u16(g.landing_ax));
    cart.word(0x153E4, g.run_mappings).word(0x153FA, g.off_screen_wait);
    cart.word(0x15440, g.pause_mask).word(0x15444, g.pause_base);
    cart.word(0x1544C, u16(g.run_speed)).word(0x1550A, u16(g.turn_word));
    motion(cart, g.leap, 0x15468, 0x1546E, 0, 0x15474);
    cart.word(0x1547A, g.leap_mapping).word(0x15480, g.spears_minus_one).word(0x15486, g.first_spear_delay);
    cart.word(0x154B8, g.ground_line).word(0x154EE, g.turn_mask).word(0x154F2, g.turn_base).word(0x15528, g.trigger);
    motion(cart, g.dive, 0x1552E, 0x15534, 0, 0x1553A);
    cart.word(0x15540, g.dive_mapping).word(0x15546, g.dive_hold).byte(0x1554F, g.dive_row);
    cart.word(0x1555E, g.dive_second_mapping);
    // The second stage and the hop are the only motions given an ax address.
    motion(cart, g.second_stage, 0x15570, 0x15576, 0x1557C, 0x15582);
    cart.word(0x15588, g.second_stage_mapping).byte(0x15597, g.contact_sound);
    cart.word(0x155B4, u16(g.dive_landing_vx)).word(0x155BA, u16(g.dive_landing_ax));
    cart.word(0x155DC, g.return_mask).word(0x155E0, g.return_base).word(0x15600, g.hop_mapping);
    motion(cart, g.hop, 0x15606, 0x1560C, 0x15612, 0x15618);
    cart.word(0x1585A, g.hurt_mapping).word(0x15860, g.hurt_life);
    // Here the vy word sits before the vx word in memory ($15866 and $15872). motion writes each
    // address on its own, so the order does not matter.
    motion(cart, g.hurt, 0x15872, 0x15866, 0, 0x1586C);
    cart.word(0x15718, g.run_frames).word(0x15724, g.run_base).word(0x15740, g.air_base);
    cart.bytes(0x1572C, g.air_steps);
    cart.word(0x1574E, g.vulnerable_from).word(0x15758, g.reach);
    cart.word(0x156A4, u16(g.death_vx)).word(0x156AA, g.death_mapping).word(0x156B0, g.death_puffs);
    cart.byte(0x156CB, g.puff_sound).byte(0x156E3, g.explosion_shift_y).byte(0x156E1, g.explosion_shift_x);
    cart.word(0x15700, g.after_explosion_wait).byte(0x15709, g.explosion_sound);
    cart.word(0x13B2E, g.after_jingle_wait).byte(0x13B37, g.jingle_row);
    cart.word(0x15A60, g.contact_mapping).word(0x15A74, g.contact_dx).word(0x15A78, g.contact_dy);
    // The shot-damage table is indexed by code: the guard's contact uses 0x39, the kusarigama's
    // chain 0x0A and its slash 0x35, the gunner 0x24, the soldier 0 and the wall gun 0x2A. These
    // bytes differ from each other and from the forest's 39 and 50.
    cart.byte(address::SHOT_DAMAGE + 0x39, g.contact_damage).word(0x15AB8, g.shot_floor).byte(0x15AE5, g.hop_row);
    cart.word(0x15B1E, u16(g.spear_dy)).word(0x15B26, g.spear_art).word(0x15B2C, g.spear_mapping);
    cart.word(0x15B32, u16(g.spear_vy)).word(0x15B38, u16(g.spear_gravity)).byte(0x15B41, g.spear_sound);
}

void write_spear(Cartridge& cart, const SpearDef& s) {
    // The bounce speed is the word named address::SCROLL_ROUTINE_SPEED. Anything else written to
    // that address sets the same word, and the later write wins.
    cart.word(address::SCROLL_ROUTINE_SPEED, s.bounce_speed).word(0x15BA0, s.floor_offset).word(0x15BA4, s.floor);
    cart.word(0x15B88, s.break_routine).word(0x15B4C, s.piece_b_mapping).word(0x15B4E, s.piece_a_mapping);
    // Each piece's two signed words sit side by side: piece_b at $15C2E-$15C30, then piece_a at
    // $15C32-$15C34.
    cart.word(0x15C2E, u16(s.piece_b[0])).word(0x15C30, u16(s.piece_b[1]));
    cart.word(0x15C32, u16(s.piece_a[0])).word(0x15C34, u16(s.piece_a[1]));
    cart.word(0x15C72, u16(s.piece_gravity)).word(0x15C78, s.piece_life).word(0x15C26, s.smoke_dy);
}

void write_kusarigama(Cartridge& cart, const KusarigamaDef& k) {
    cart.word(0x1A59E, k.idle_mapping).word(0x1A4FE, k.fall_mapping);
    // Each script becomes (mapping, control) word pairs placed with cart.place, and its address
    // goes into the pointer table at $1A4EE, four bytes per script. With four scripts the table
    // fills $1A4EE to $1A4FD, ending right where fall_mapping's word at $1A4FE begins.
    for (std::uint32_t i = 0; i < k.scripts.size(); ++i) {
        Bytes script;
        for (const ScriptEntryDef& e : k.scripts[i]) {
            push_word(script, e.mapping);
            push_word(script, e.control);
        }
        // Only a script of 16 entries goes without the 0xFFFF end word. The default script 2,
        // {770, 0x8002}, becomes 03 02 80 02 FF FF.
        if (k.scripts[i].size() < 16) push_word(script, 0xFFFF);
        cart.pointer(0x1A4EE + 4 * i, cart.place(script));
    }
    cart.word(0x1A5AC, k.near).word(0x1A5EC, k.close).word(0x1A5B2, k.countdown);
    cart.word(0x1A674, k.screen_range).word(0x1A69E, k.catch_range);
    // The two chain_dy words and chain_dx are three consecutive words from $1A808.
    cart.word(0x1A808, u16(k.chain_dy[0])).word(0x1A80A, u16(k.chain_dy[1])).word(0x1A80C, k.chain_dx);
    cart.longword(0x1A84C, k.chain_vx).word(0x1A852, u16(k.chain_ax));
    // Each chain frame list is eight words. The two lists start 16 bytes apart, so the second
    // begins right where the first ends.
    cart.words(0x1A8A4, k.chain_frames[0]).words(0x1A8B4, k.chain_frames[1]);
    cart.byte(address::SHOT_DAMAGE + 0x0A, k.chain_damage).byte(0x1A897, k.chain_sound).word(0x1AC56, k.slash_mapping);
    cart.byte(address::SHOT_DAMAGE + 0x35, k.slash_damage);
    cart.longword(0x1A754, k.fall_vy).word(0x1A75C, k.fall_gravity).longword(0x1A76A, k.fall_vx);
    // The weapon's five words are consecutive from $1A500, just after fall_mapping.
    cart.word(0x1A500, k.weapon_mapping).word(0x1A502, u16(k.weapon_dx)).word(0x1A504, u16(k.weapon_dy));
    cart.word(0x1A506, u16(k.weapon_vy)).word(0x1A508, k.weapon_gravity);
}

void write_gunner(Cartridge& cart, const GunnerDef& g) {
    cart.word(0x16340, g.rest_mapping).word(0x1633E, g.recoil_mapping).word(0x16356, g.out_mapping);
    cart.word(0x163DC, g.rest_time).word(0x163E2, g.burst_minus_one).word(0x16404, g.height_range);
    cart.word(0x16422, g.shot_gap).word(0x16392, g.kill_routine);
    cart.longword(0x16476, g.death_vy).word(0x1647E, g.death_gravity).longword(0x16484, g.death_vx);
    cart.word(0x16496, g.death_time).word(0x164CE, g.knock_gravity);
    offsets(cart, 0x36CFC, g.casing);
    cart.longword(0x1DBAE, g.speed).word(0x1DB78, g.shot_mapping);
    cart.byte(address::SHOT_DAMAGE + 0x24, g.damage).byte(0x16527, g.sound);
    // The muzzle words sit two bytes apart from $1DB70. Four of them end at $1DB77, just before
    // shot_mapping at $1DB78.
    for (std::uint32_t i = 0; i < g.muzzles.size(); ++i) cart.word(0x1DB70 + 2 * i, u16(g.muzzles[i]));
}

void write_soldier(Cartridge& cart, const SoldierDef& s) {
    cart.word(0x131D2, s.walk_mapping).word(0x131CC, s.walk_frames).word(0x1307A, s.aim_mapping);
    cart.word(0x1308E, s.duck_mapping).word(0x12F9C, s.fall_mapping);
    cart.word(0x1302E, s.walk_time).word(0x13080, s.aim_time).word(0x1309A, s.duck_time).word(0x130BC, s.fire_time);
    cart.word(0x130DA, s.recover_time).word(0x13114, s.duck_recover_time).word(0x1301C, u16(s.walk_speed));
    cart.word(0x13180, s.fall_gravity).word(0x13186, u16(s.fall_vy));
    cart.word(0x13240, s.look_x).word(0x13244, s.look_y).word(0x13000, s.kill_routine).word(0x13006, s.hit_routine);
    // The muzzle and casing lists are six bytes each and adjacent, at $13254-$13259 and then
    // $1325A. A muzzle list longer than six bytes would overwrite the start of the casing.
    offsets(cart, 0x13254, s.muzzle);
    offsets(cart, 0x1325A, s.casing);
    cart.longword(0x1CD86, s.speed).word(0x1CD62, s.shot_mapping);
    cart.byte(address::SHOT_DAMAGE, s.damage).byte(0x1327F, s.sound).byte(0x13287, s.click_sound);
}

// Writes (count, index) byte pairs followed by the end pair 0x80, 0, whatever the length. For
// example, {{2, 0}, {4, 4}} becomes 02 00 04 04 80 00.
void frame_list(Cartridge& cart, std::uint32_t at, const std::vector<FrameDef>& frames) {
    Bytes b;
    for (const FrameDef& f : frames) b.insert(b.end(), {f.count, f.index});
    b.insert(b.end(), {0x80, 0});
    cart.bytes(at, b);
}

void write_wall_gun(Cartridge& cart, const WallGunDef& w) {
    cart.words(0x192BE, w.table);
    // The three lists sit at separate addresses, each ending in its own 0x80 end pair.
    frame_list(cart, 0x19404, w.open_frames);
    frame_list(cart, 0x1945A, w.close_frames);
    frame_list(cart, 0x19484, w.fire_frames);
    cart.word(0x19318, w.slide_distance).word(0x19386, w.wait_time).word(0x193CE, w.slide_steps);
    cart.longword(0x193D8, w.slide_speed).word(0x194E4, w.aim_time);
    cart.word(0x19336, w.range_dy).word(0x1933A, w.range);
    cart.word(0x19584, u16(w.muzzle_dx)).word(0x195A6, u16(w.muzzle_dy));
    cart.word(0x19580, w.angle).word(0x3041A, w.shot_mapping).byte(address::SHOT_DAMAGE + 0x2A, w.damage);
    offsets(cart, 0x19602, w.casing);
    cart.byte(0x1955B, w.sound);
}

void write_scheduler(Cartridge& cart, const SchedulerDef& s) {
    // Each spawn entry takes four bytes: its word big-endian, then the kind byte and the y byte,
    // so {0x0100, 3, 120} becomes 01 00 03 78. Every list ends with 0xFFFF, is placed with
    // cart.place, and its address goes into the pointer table at $3629C, one longword per
    // schedule.
    for (std::uint32_t i = 0; i < s.schedules.size(); ++i) {
        Bytes list;
        for (const ScheduledDef& e : s.schedules[i]) {
            push_word(list, e.word);
            list.insert(list.end(), {e.kind, e.y});
        }
        push_word(list, 0xFFFF);
        cart.pointer(0x3629C + 4 * i, cart.place(list));
    }
    cart.word(0x361B8, s.lead).word(0x36208, u16(s.speed));
}

}  // namespace

// Mapping numbers start at 700 and run upward in a separate range for each round-2 kind. The
// soldier's 800-808 and the wall gun's 810-815 are also numbers the forest defaults use.
Round2 default_round2() {
    Round2 d;
    CarrierDef& c = d.carrier;
    c.mapping = 700;
    c.launch_vx = 0xFFFE0000;  // 2 px a tick leftwards
    c.launch_vy = 0x00008000;
    c.gravity = 0x0400;
    c.entry_offset = 360;
    c.entry_y = 40;
    c.glide = 30;
    c.puff_mapping = 702;
    c.puff_dx = 12;
    c.puff_dy = 6;
    c.jitter_x = 2;
    c.jitter_instruction = 0x5640;  // ADDQ.W #3,D0
    c.puff_vx = 1;
    c.puff_vy = 0xFFFF;  // -1

    RidersDef& r = d.riders;
    r.run_mapping = 710;
    r.drop_mapping = 711;
    r.spawn_entry_offset = -40;
    r.spawn_entry_y = 150;
    r.drop_gravity = 0x3000;
    r.road = 180;
    r.lane = 170;
    r.ride_mapping = 712;
    r.leap_mapping = 718;
    r.top_mapping = 719;
    r.fired_mapping = 720;
    r.leave_mapping = 721;
    r.hit_mapping = 722;
    r.entry_offset = 340;
    r.give_up = 400;
    r.leap_vy = -6;
    r.leap_gravity = 0x4000;
    r.leap_vx = 2;
    r.leave_vx = -3;
    r.kill_routine = 28;
    r.muzzle = {8, -20, -8, -20, -4, 6};
    r.sound = 9;

    GuardDef& g = d.guard;
    // The colours are the stage preset's default sixth palette half without its word 0. They
    // therefore equal the words the stage preset puts at GUARD_COLOURS, and with defaults the
    // image is the same whichever source write_guard keeps.
    const support::stage::Stages stages = support::stage::default_stages();
    const auto& half = stages.palette_halves.at(5);
    std::copy(half.begin() + 1, half.end(), g.colours.begin());
    g.entrance_row = 5;
    g.kite_ticks = 20;
    g.jump_off_opcode = 0x5C;  // SUBQ #6
    g.jump_off = {-1, -4, 0, 0x3000};
    g.jump_off_mapping = 730;
    g.landing_line = 176;
    g.landing_vx = -2;
    g.landing_ax = 0x0800;
    g.run_mappings = 731;
    g.off_screen_wait = 10;
    g.pause_mask = 0x1F;
    g.pause_base = 20;
    g.run_speed = -3;
    g.turn_word = -3;
    g.leap = {-2, -7, 0, 0x4000};
    g.leap_mapping = 733;
    g.spears_minus_one = 2;
    g.first_spear_delay = 4;
    g.ground_line = 176;
    g.turn_mask = 0x0F;
    g.turn_base = 8;
    g.trigger = 48;
    g.dive = {2, -5, 0, 0x4000};
    g.dive_mapping = 734;
    g.dive_hold = 6;
    g.dive_row = 4;
    g.dive_second_mapping = 735;
    g.second_stage = {3, 2, 0x0100, 0x2000};
    g.second_stage_mapping = 736;
    g.contact_sound = 11;
    g.dive_landing_vx = -1;
    g.dive_landing_ax = -0x0200;
    g.return_mask = 0x07;
    g.return_base = 12;
    g.hop_mapping = 737;
    g.hop = {1, -3, 0x0080, 0x3000};
    g.hurt_mapping = 738;
    g.hurt_life = 12;
    g.hurt = {1, -2, 0, 0x2000};
    g.run_frames = 4;
    g.run_base = 740;
    g.air_base = 744;
    g.air_steps = {0, 1, 2, 3};
    g.vulnerable_from = 24;
    g.reach = 300;
    g.death_vx = 1;
    g.death_mapping = 750;
    g.death_puffs = 2;
    g.puff_sound = 13;
    g.explosion_shift_y = 1;
    g.explosion_shift_x = 2;
    g.after_explosion_wait = 30;
    g.explosion_sound = 14;
    g.after_jingle_wait = 40;
    g.jingle_row = 7;
    g.contact_mapping = 751;
    g.contact_dx = 4;
    g.contact_dy = 8;
    g.contact_damage = 5;
    g.shot_floor = 190;
    g.hop_row = 6;
    g.spear_dy = -16;
    g.spear_art = 0x2400;
    g.spear_mapping = 752;
    g.spear_vy = -2;
    g.spear_gravity = 0x2000;
    g.spear_sound = 15;

    SpearDef& s = d.spear;
    s.bounce_speed = 2;
    s.floor_offset = 8;
    s.floor = 184;
    s.break_routine = 12;
    s.piece_b_mapping = 753;
    s.piece_a_mapping = 754;
    s.piece_b = {0x100, -0x200};
    s.piece_a = {0x180, -0x300};
    s.piece_gravity = 0x2800;
    s.piece_life = 20;
    s.smoke_dy = 8;

    KusarigamaDef& k = d.kusarigama;
    k.idle_mapping = 760;
    k.fall_mapping = 761;
    // Every default script has fewer than 16 entries, so each one gets the 0xFFFF end word.
    k.scripts[0] = {{762, 3}, {763, 3}, {764, 0x8004}, {765, 2}, {766, 5}};
    k.scripts[1] = {{767, 2}, {768, 0x8003}, {769, 2}};
    k.scripts[2] = {{770, 0x8002}};
    k.scripts[3] = {{771, 2}, {772, 0x8003}, {773, 2}};
    k.near = 120;
    k.close = 40;
    k.countdown = 10;
    k.screen_range = 200;
    k.catch_range = 24;
    k.chain_dy = {-20, -8};
    k.chain_dx = 16;
    k.chain_vx = 0x00060000;
    k.chain_ax = -0x4000;
    k.chain_frames = {{{774, 0x0000, 775, 0x0800, 776, 0x0000, 777, 0x0800},
                       {778, 0x0800, 779, 0x0000, 780, 0x0800, 781, 0x0000}}};
    k.chain_damage = 6;
    k.chain_sound = 16;
    k.slash_mapping = 782;
    k.slash_damage = 7;
    k.fall_vy = 0xFFFC0000;
    k.fall_gravity = 0x3000;
    k.fall_vx = 0x00018000;
    k.weapon_mapping = 783;
    k.weapon_dx = 4;
    k.weapon_dy = -12;
    k.weapon_vy = -3;
    k.weapon_gravity = 0x2000;

    GunnerDef& n = d.gunner;
    n.rest_mapping = 790;
    n.recoil_mapping = 791;
    n.out_mapping = 792;
    n.rest_time = 20;
    n.burst_minus_one = 2;
    n.height_range = 32;
    n.shot_gap = 5;
    n.kill_routine = 20;
    n.death_vy = 0xFFFD0000;
    n.death_gravity = 0x2800;
    n.death_vx = 0x00010000;
    n.death_time = 24;
    n.knock_gravity = 0x1800;
    n.casing = {-4, -10, 4, -10, 0, 2};
    n.speed = 0x00060000;
    n.shot_mapping = 793;
    n.damage = 8;
    n.sound = 17;
    n.muzzles = {12, -6, -12, -6};

    SoldierDef& o = d.soldier;
    o.walk_mapping = 800;
    o.walk_frames = 3;
    o.aim_mapping = 804;
    o.duck_mapping = 806;
    o.fall_mapping = 807;
    o.walk_time = 40;
    o.aim_time = 8;
    o.duck_time = 6;
    o.fire_time = 4;
    o.recover_time = 10;
    o.duck_recover_time = 12;
    o.walk_speed = 1;
    o.fall_gravity = 0x3000;
    o.fall_vy = -2;
    o.look_x = 40;
    o.look_y = 48;
    o.kill_routine = 36;
    o.hit_routine = 32;
    o.muzzle = {14, -20, -14, -20, 0, 10};
    o.casing = {-2, -18, 2, -18, 0, 8};
    o.speed = 0x00040000;
    o.shot_mapping = 808;
    o.damage = 9;
    o.sound = 18;
    o.click_sound = 19;

    WallGunDef& w = d.wall_gun;
    w.table = {812, 810, 813, 811, 814};
    w.open_frames = {{2, 0}, {4, 4}};
    w.close_frames = {{1, 4}, {3, 0}};
    w.fire_frames = {{1, 8}, {2, 6}};
    w.slide_distance = 24;
    w.wait_time = 16;
    w.slide_steps = 12;
    w.slide_speed = 0x00020000;
    w.aim_time = 6;
    w.range_dy = 64;
    w.range = 128;
    w.muzzle_dx = -10;
    w.muzzle_dy = -4;
    w.angle = 512;
    w.shot_mapping = 815;
    w.damage = 10;
    w.casing = {6, -8, -6, -8, 2, 0};
    w.sound = 20;

    SchedulerDef& p = d.scheduler;
    // Schedule 0 has four entries and schedule 1 has one. Each list is placed as four-byte entries
    // plus the end word, 18 and 6 bytes.
    p.schedules[0] = {{0x0100, 3, 120}, {0x8180, 5, 100}, {0x0180, 6, 90}, {0x0300, 2, 140}};
    p.schedules[1] = {{0x0200, 1, 110}};
    p.lead = 352;
    p.speed = -2;
    return d;
}

// Only write_guard reads the image before writing, through claimed. Whether the stage preset ran
// before this call decides which source the guard's colours come from.
void write_round2(Cartridge& cart, const Round2& d) {
    write_carrier(cart, d.carrier);
    write_riders(cart, d.riders);
    write_guard(cart, d.guard);
    write_spear(cart, d.spear);
    write_kusarigama(cart, d.kusarigama);
    write_gunner(cart, d.gunner);
    write_soldier(cart, d.soldier);
    write_wall_gun(cart, d.wall_gun);
    write_scheduler(cart, d.scheduler);
}

}  // namespace support::enemies::round2
