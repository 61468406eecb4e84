/*
 * Fills a Round5 with fixed test values for the commando and the grenadier and writes them into a
 * cartridge at the addresses their loaders read. `default_round5` supplies the values and
 * `write_round5` passes each part to its own writer. Each writer stores every field as a byte,
 * word or longword, following the field's width. With the default values the two writers write
 * disjoint addresses, so the order in which they run does not change the result.
 */
#include "support/cart/enemy_presets/round5.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round5 {

namespace {

void write_commando(Cartridge& cart, const CommandoDef& c) {
    cart.bytes(0x13762, c.health_palette);
    // Each palette set is six words, or 12 bytes, so the sets sit back to back. Set 6 starts at
    // $13782 + 72 = $137CA and ends at $137D6, which is where `entry_mapping` is written next.
    for (std::size_t p = 0; p < c.palettes.size(); ++p) cart.words(static_cast<std::uint32_t>(0x13782 + 12 * p), c.palettes[p]);
    cart.word(0x13850, c.flash_colour).word(0x13BE8, c.entry_dx).word(0x13BF0, c.entry_y);
    cart.word(0x137D6, c.entry_mapping).word(0x13912, c.stand_mapping).word(0x139EA, c.charge_mapping);
    cart.word(0x13BCE, c.recover_mapping).word(0x13918, c.wait).word(0x13982, c.dash2_delay).word(0x139D6, c.charge);
    cart.word(0x139DC, c.volley).word(0x13A22, c.shot_hold).word(0x13A3A, c.shot_recover).word(0x139D0, c.passes);
    // The signed speeds and accelerations pass through `u16` before being stored as words, as the
    // return offsets and muzzles do below.
    cart.word(0x13A76, c.hurt_threshold).word(0x13C6E, u16(c.dash2_vx)).word(0x13C72, u16(c.dash2_ax));
    cart.word(0x13C78, u16(c.dash_vx)).word(0x13C7C, u16(c.dash_ax));
    cart.word(0x13A8C, u16(c.return_dx[0])).word(0x13A98, u16(c.return_dx[1]));
    cart.word(0x13C44, c.vulnerable_from).word(0x13C4E, c.reach_dx).word(0x13C5A, c.reach);
    cart.word(0x13882, c.hit_routine).word(0x13888, c.kill_routine).word(0x13B5C, c.flash_time);
    cart.word(0x13E84, c.afterimage_delay).byte(0x1394B, c.dash_sound);
    // The six muzzle words fill $137D8 to $137E3, directly after the entry mapping word at $137D6.
    for (std::size_t k = 0; k < c.muzzles.size(); ++k) cart.word(static_cast<std::uint32_t>(0x137D8 + 2 * k), u16(c.muzzles[k]));
    sequence(cart, 0x1DC40, c.shot_frames);
    // The shot damage is a single byte in the shared shot-damage table, at entry $25 from
    // `address::SHOT_DAMAGE`.
    cart.byte(address::SHOT_DAMAGE + 0x25, c.shot_damage).byte(0x13A15, c.shot_sound).word(0x13AD0, c.puff_mask);
    cart.word(0x13ABA, c.death_puffs).byte(0x13AD5, c.puff_sound).byte(0x13AF3, c.shift_y).byte(0x13AE9, c.shift_x);
    cart.byte(0x13B19, c.explosion_sound).word(0x13B10, c.after_explosion);
}

void write_grenadier(Cartridge& cart, const GrenadierDef& g) {
    cart.word(0x160A6, g.ready_mapping).word(0x160A8, g.throw_mapping).word(0x160C0, g.dead_mapping);
    cart.word(0x16158, g.wait_mask).word(0x16168, g.pause).word(0x16194, g.throw_hold).word(0x161B4, g.recover);
    cart.word(0x16108, g.kill_routine).longword(0x161CA, g.death_vy).word(0x161D2, g.death_gravity);
    cart.longword(0x161D8, g.death_vx).word(0x161EC, g.death_time);
    cart.word(0x160B0, u16(g.throw0[0])).word(0x160B2, u16(g.throw0[1])).longword(0x160B4, g.base0);
    cart.word(0x160B8, u16(g.throw1[0])).word(0x160BA, u16(g.throw1[1])).longword(0x160BC, g.base1);
    cart.word(0x1DAF2, g.mapping).longword(0x1DAF8, g.vy).word(0x1DB00, g.gravity);
    cart.byte(address::SHOT_DAMAGE + 0x23, g.damage).byte(0x1DB11, g.sound).byte(0x1DB2B, g.fuse_sound);
}

}  // namespace

Round5 default_round5() {
    Round5 d;
    CommandoDef& c = d.commando;
    // Dividing by 5 maps the 32 entries onto palette sets 0 to 6. Entries 0 to 4 give 0, and only
    // entries 30 and 31 give 6, so every entry names one of the seven sets.
    for (std::size_t k = 0; k < c.health_palette.size(); ++k) c.health_palette[k] = static_cast<std::uint8_t>(k / 5);
    for (std::size_t p = 0; p < c.palettes.size(); ++p)
        for (std::size_t k = 0; k < 6; ++k) c.palettes[p][k] = static_cast<std::uint16_t>(0x0100 * p + 2 * k);
    c.flash_colour = 0x0EEE;
    c.entry_dx = 280;
    c.entry_y = 150;
    c.entry_mapping = 920;
    c.stand_mapping = 921;
    c.charge_mapping = 922;
    c.recover_mapping = 923;
    c.wait = 10;
    c.dash2_delay = 6;
    c.charge = 12;
    c.volley = 2;
    c.shot_hold = 4;
    c.shot_recover = 8;
    c.passes = 1;
    c.hurt_threshold = 5;
    c.dash2_vx = 3;
    c.dash2_ax = 0x1000;
    c.dash_vx = 4;
    c.dash_ax = 0;
    c.return_dx = {-40, 360};
    c.vulnerable_from = 12;
    c.reach_dx = 160;
    c.reach = 200;
    c.hit_routine = 52;
    c.kill_routine = 56;
    c.flash_time = 6;
    c.afterimage_delay = 2;
    c.dash_sound = 17;
    // In the header's order these are right muzzle (16, -8), left muzzle (-16, -8), shot
    // acceleration 0x800 and shot speed 3.
    c.muzzles = {16, -8, -16, -8, 0x800, 3};
    c.shot_frames = {925, 926, 927};
    c.shot_damage = 3;
    c.shot_sound = 19;
    c.puff_mask = 3;
    c.death_puffs = 2;
    c.puff_sound = 21;
    c.shift_y = 1;
    c.shift_x = 2;
    c.explosion_sound = 23;
    c.after_explosion = 10;

    GrenadierDef& g = d.grenadier;
    g.ready_mapping = 930;
    g.throw_mapping = 931;
    g.dead_mapping = 932;
    g.wait_mask = 7;
    g.pause = 12;
    g.throw_hold = 6;
    g.recover = 30;
    g.kill_routine = 16;
    // The high word is 0xFFFD, which is -3 as a signed word, and the low word is zero.
    g.death_vy = 0xFFFD0000;
    g.death_gravity = 0x3000;
    g.death_vx = 0x10000;
    g.death_time = 20;
    // The two throws differ only in the sign of dx, -10 against 10.
    g.throw0 = {-10, -20};
    g.throw1 = {10, -20};
    g.base0 = 0x8000;
    g.base1 = 0x8000;
    g.mapping = 933;
    g.vy = 0xFFFC0000;
    g.gravity = 0x2000;
    g.damage = 4;
    g.sound = 25;
    g.fuse_sound = 27;
    return d;
}

void write_round5(Cartridge& cart, const Round5& d) {
    write_commando(cart, d.commando);
    write_grenadier(cart, d.grenadier);
}

}  // namespace support::enemies::round5
