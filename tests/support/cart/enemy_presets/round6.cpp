/*
 * Builds and writes round 6's constants: two spikes, the runner, the dart trap with the second
 * spike's trigger distance, and the Karura's tables. Both spikes share one layout at offsets from
 * their routine addresses, but their hold time and sound sit at addresses passed in separately.
 * The runner's slash and look lists are flattened into word runs, each closed by 0xFFFF.
 * `image_with` starts from the full enemy-data defaults, replaces only round 6 and builds the
 * whole image.
 */
#include "support/cart/enemy_presets/round6.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round6 {

namespace {

constexpr std::uint32_t FLOOR = 0x17E02;
constexpr std::uint32_t WAITING = 0x17F28;


// Offsets are taken from r. For FLOOR, the mapping lands at $17E00, the rest base at $17E70 and
// the retract step at $17E80.
void write_spike(Cartridge& cart, std::uint32_t r, const SpikeDef& s, std::uint32_t hold, std::uint32_t sound) {
    cart.word(r - 2, s.mapping).word(r + 110, s.rest_base).word(r + 118, u16(s.start_offset));
    cart.word(r + 122, u16(s.extend_step)).word(r + 126, u16(s.retract_step)).word(hold, s.hold_time).byte(sound, s.sound);
}

void write_runner(Cartridge& cart, const RunnerDef& r) {
    // The run cycle uses a 4-byte stride, from $1851A to $1852E, and the word between entries is
    // left untouched.
    for (std::size_t k = 0; k < r.run_cycle.size(); ++k) cart.word(static_cast<std::uint32_t>(0x1851A + 4 * k), r.run_cycle[k]);
    // Each (mapping, ticks, strike) triple becomes three words. The three default triples plus the
    // end word fill $18532 to $18545, and at most four triples fit before the look list at $1854C.
    std::vector<std::uint16_t> slash;
    for (const auto& s : r.slash) slash.insert(slash.end(), s.begin(), s.end());
    slash.push_back(0xFFFF);
    cart.words(0x18532, slash);
    // Each look pair becomes two words. The two default pairs plus the end word fill $1854C to
    // $18555, below the jump mapping at $1855E.
    std::vector<std::uint16_t> look;
    for (const auto& l : r.look) look.insert(look.end(), l.begin(), l.end());
    look.push_back(0xFFFF);
    cart.words(0x1854C, look);
    // The three entry x words fill $18568 to $1856D, directly before the death mapping at $1856E.
    for (std::size_t k = 0; k < 3; ++k) cart.word(static_cast<std::uint32_t>(0x18568 + 2 * k), u16(r.entry_x[k]));
    cart.longword(0x18640, r.speed_long).word(0x18AC8, r.speed_word).word(0x18654, r.leap_mask).word(0x18658, r.leap_limit);
    cart.word(0x1870C, r.slash_distance).word(0x18734, r.leap_distance).word(0x13298, r.level_tolerance);
    cart.word(0x18742, u16(r.leap_vy)).longword(0x18752, r.gap_vy).longword(0x1875E, r.wall_vy);
    cart.word(0x18766, r.leap_ay).longword(0x1877A, r.leap_vx).word(0x1879A, r.slash_lead).word(0x18800, r.after_slash);
    cart.word(0x18870, r.look_lead).word(0x186D6, r.look_wait).word(0x18902, r.jump_time).word(0x1896A, r.landing_time);
    cart.longword(0x189C8, r.death_vy).word(0x189D0, r.death_ay).longword(0x189DE, r.death_vx);
    cart.word(0x1855E, r.jump_mapping).word(0x18564, r.on_player_mapping).word(0x1856E, r.death_mapping);
    cart.word(0x18566, r.blade_mapping).word(0x18A68, r.blade_life).byte(address::SHOT_DAMAGE + 0x2B, r.blade_damage);
    cart.word(0x185E0, r.kill_routine);
}

void write_bird(Cartridge& cart, const BirdDef& k) {
    cart.word(0x34B00, u16(k.last_turn[0])).word(0x34B02, u16(k.last_turn[1]));
    cart.bytes(0x35850, k.bob_offsets).bytes(0x35876, k.flap_frames).bytes(0x3589C, k.dive_frames);
    cart.bytes(0x3590A, k.dive_turns).bytes(0x35976, k.glide_steps);
    // The shudder values are signed, so each one is cast byte by byte. For example, -2 is stored
    // as 0xFE.
    for (std::size_t i = 0; i < k.death_shudder.size(); ++i)
        cart.byte(static_cast<std::uint32_t>(0x359E8 + i), static_cast<std::uint8_t>(k.death_shudder[i]));
    cart.bytes(0x381FC, k.ring_tiles).bytes(0x3827C, k.ring_frames).word(0x3645C, k.segments_minus_one);
    cart.word(0x34C8E, k.tile_word).word(0x3563C, k.palette_set).word(0x35642, k.flash_length);
}

BirdDef default_bird() {
    BirdDef k;
    k.last_turn = {-4096, 0};
    // One loop fills the three 38-entry tables: bob offsets cycle 0, 2, 4, 6, 8, and flap frames
    // cycle 10 to 12.
    for (std::size_t i = 0; i < 38; ++i) {
        k.bob_offsets[i] = static_cast<std::uint8_t>(2 * (i % 5));
        k.flap_frames[i] = static_cast<std::uint8_t>(10 + i % 3);
        k.death_shudder[i] = static_cast<std::int8_t>(i % 2 == 0 ? 2 : -2);
    }
    for (std::size_t i = 0; i < k.dive_frames.size(); ++i) k.dive_frames[i] = static_cast<std::uint8_t>(13 + i % 4);
    k.dive_turns.fill(1);
    for (std::size_t i = 0; i < k.glide_steps.size(); ++i) k.glide_steps[i] = static_cast<std::uint8_t>(i);
    // Ring frames step from 20 to 27, changing every 16 entries. Ring tiles step from 0 to 3,
    // changing every 32 entries.
    for (std::size_t p = 0; p < 128; ++p) {
        k.ring_frames[p] = static_cast<std::uint8_t>(20 + p / 16);
        k.ring_tiles[p] = static_cast<std::uint8_t>(p / 32);
    }
    k.segments_minus_one = 1;
    k.tile_word = 0x2470;
    k.palette_set = 2;
    k.flash_length = 8;
    return k;
}

}  // namespace

Round6 default_round6() {
    Round6 d;
    // In field order these are mapping, rest base, start offset, extend step, retract step, hold
    // time and sound.
    d.floor_spike = {1100, 20, 24, -4, 2, 10, 34};
    d.waiting_spike = {1101, 30, 16, -8, 4, 6, 36};
    RunnerDef& r = d.runner;
    for (std::uint16_t k = 0; k < 6; ++k) r.run_cycle[k] = static_cast<std::uint16_t>(1110 + k);
    r.slash = {{1116, 3, 0}, {1117, 2, 1}, {1118, 4, 0}};
    r.look = {{1119, 5}, {1120, 5}};
    r.entry_x = {-16, 336, 160};
    r.speed_long = 0xFFFE0000;
    r.speed_word = 0;
    r.leap_mask = 3;
    r.leap_limit = 2;
    r.slash_distance = 40;
    r.leap_distance = 80;
    r.level_tolerance = 24;
    r.leap_vy = -4;
    r.gap_vy = 0xFFFD0000;
    r.wall_vy = 0xFFFA0000;
    r.leap_ay = 0x3000;
    r.leap_vx = 0x18000;
    r.slash_lead = 4;
    r.after_slash = 12;
    r.look_lead = 6;
    r.look_wait = 20;
    r.jump_time = 3;
    r.landing_time = 5;
    r.death_vy = 0xFFFC0000;
    r.death_ay = 0x2800;
    r.death_vx = 0x10000;
    r.jump_mapping = 1121;
    r.on_player_mapping = 1130;
    r.death_mapping = 1132;
    r.blade_mapping = 1131;
    r.blade_life = 7;
    r.blade_damage = 6;
    r.kill_routine = 64;
    d.trigger_distance = 64;
    // The fields are speed byte, mapping, damage and sound. A speed byte of 4 gives (4 >> 1) & 7 =
    // 2, so the speed is 1 << 2 = 4.
    d.dart_trap = {4, 1140, 3, 38};
    d.karura = default_bird();
    return d;
}

void write_round6(Cartridge& cart, const Round6& d) {
    // The floor spike's hold time and sound sit at $17ED0 and $17EB7. The waiting spike's are not
    // at the same offsets from WAITING, so both addresses are passed in explicitly.
    write_spike(cart, FLOOR, d.floor_spike, FLOOR + 206, FLOOR + 181);
    write_spike(cart, WAITING, d.waiting_spike, 0x18006, 0x17FED);
    write_runner(cart, d.runner);
    cart.byte(0x19BF8, d.dart_trap.speed_byte).word(0x19BA4, d.dart_trap.mapping).byte(0x19BAA, d.dart_trap.damage);
    cart.byte(0x19BFF, d.dart_trap.sound).word(0x17FDC, d.trigger_distance);
    write_bird(cart, d.karura);
}

std::vector<std::uint8_t> image_with(const Round6& data) {
    // Starting from the full defaults keeps every other round's data as it is in the preset image.
    EnemyData d = default_enemy_data();
    d.round6 = data;
    return enemy_data_image(d);
}

}  // namespace support::enemies::round6
