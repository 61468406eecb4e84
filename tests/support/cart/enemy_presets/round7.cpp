/*
 * Writes round 7's six enemy definitions and the shared hurt pause into a Cartridge at fixed
 * addresses, and builds both the defaults and a whole enemy-data image from them. default_round7
 * fills the tables that the struct defaults leave zeroed. write_round7 hands each definition to
 * its own writer in a fixed order. image_with swaps the round into default_enemy_data and renders
 * it through enemy_data_image. Every writer except the crawler's also stores its shot's damage
 * byte at address::SHOT_DAMAGE plus its damage_code, so enemies sharing a code share one entry,
 * and the later writer wins.
 */
#include "support/cart/enemy_presets/round7.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::round7 {

namespace {

// Terminator that ended appends after each variable-length frame list.
constexpr std::uint16_t END = 0xFFFF;


// Takes the list by value so the terminator is added to a copy, not the caller's vector. The block
// written is words.size() + 1 words: beam_start's three default frames become four words at
// $1B136.
void ended(Cartridge& cart, std::uint32_t at, std::vector<std::uint16_t> words) {
    words.push_back(END);
    cart.words(at, words);
}

void write_flyer(Cartridge& cart, const FlyerDef& f) {
    cart.words(0x37B8C, f.smoke);
    cart.word(0x1C772, f.mapping).word(0x1CA9E, f.wreck_mapping).word(0x1C780, f.entry_height);
    cart.word(0x1C78C, f.trigger_width).word(0x1C7A4, u16(f.drop_speed)).word(0x1C7B4, f.brake_height);
    cart.word(0x1C7BE, u16(f.brake)).word(0x1C7D8, u16(f.rise_speed)).word(0x1C828, u16(f.glide_ay));
    cart.longword(0x1C842, f.glide_vx).longword(0x1C898, f.pass_vx).word(0x1C868, f.pass_margin);
    cart.word(0x1C8BE, u16(f.swoop_left_ax)).word(0x1C934, u16(f.swoop_right_ax));
    cart.longword(0x1C8C4, f.swoop_left_vy).longword(0x1C93A, f.swoop_right_vy);
    cart.word(0x1C8CC, u16(f.swoop_left_ay)).word(0x1C942, u16(f.swoop_right_ay));
    cart.word(0x1C8D2, f.swoop_left_limit).word(0x1C948, f.swoop_right_limit).word(0x1C880, f.pass_ticks);
    cart.word(0x1C9C2, f.band_near).word(0x1C9DA, f.band_far);
    cart.word(0x1CA3E, u16(f.shot_vx)).word(0x1CA42, u16(f.shot_vy)).word(0x1CA6E, f.shot_mapping);
    // The code byte and the table entry it selects must agree. With the default code 0x3E, the
    // damage 7 is stored at SHOT_DAMAGE + 0x3E.
    cart.byte(0x1CA27, f.damage_code).byte(address::SHOT_DAMAGE + f.damage_code, f.damage).byte(0x1CA79, f.shot_sound);
    cart.longword(0x1CAB0, f.fall_vy).word(0x1CADA, f.sway_start).word(0x1CAD0, f.smoke_period);
    cart.word(0x1CB74, f.ground_smoke_period).word(0x1CB7E, f.ground_ticks);
    cart.byte(0x1CAC5, u8(f.smoke_dx)).byte(0x1CACB, u8(f.smoke_dy));
    cart.byte(0x1CAB9, f.smoke_spread_x).byte(0x1CABF, f.smoke_spread_y);
}

void write_crawler(Cartridge& cart, const CrawlerDef& c) {
    cart.word(0x199BC, c.mapping).word(0x1996C, u16(c.climb_speed)).word(0x19978, c.wait_mask);
    cart.word(0x1997C, c.wait_base).word(0x19988, c.wall_probe).byte(0x199A1, u8(c.nudge));
    cart.byte(0x199E9, u8(c.side_probe)).byte(0x19A09, u8(c.leap_vx)).word(0x19A20, u16(c.leap_vy));
    cart.word(0x19A26, c.leap_gravity).word(0x19A56, c.head_probe).byte(0x19A8F, u8(c.landing_inset));
    cart.word(0x19AE4, c.death_gravity).word(0x19AEA, c.blink_ticks);
}

void write_turret(Cartridge& cart, const TurretDef& t) {
    // The 32 direction bytes fill $1A0C6..$1A0E5, so they end exactly where the angle words begin
    // at $1A0E6.
    for (std::size_t i = 0; i < t.directions.size(); ++i) cart.byte(static_cast<std::uint32_t>(0x1A0C6 + i), t.directions[i]);
    cart.words(0x1A0E6, t.angles);
    cart.word(0x1A0C2, t.aim_mapping).word(0x1A0C4, t.mapping).word(0x1A2D6, t.gun_mapping);
    cart.word(0x1A154, t.depth_limit).word(0x1A1BA, t.aim_range).word(0x1A1CE, t.aim_ticks);
    cart.word(0x1A1F0, t.fire_delay).word(0x1A20E, t.recoil_ticks).word(0x1A268, u16(t.aim_dy));
    cart.word(0x1A446, t.shot_mapping).byte(0x1A3D5, t.damage_code);
    cart.byte(address::SHOT_DAMAGE + t.damage_code, t.damage);
    cart.byte(0x1A451, t.shot_sound).longword(0x1A34A, t.fall_vy).word(0x1A352, t.fall_gravity);
    cart.byte(0x1A3A9, u8(t.tumble_frames)).word(0x1A39C, u16(t.smoke_gravity));
}

void write_beam_cannon(Cartridge& cart, const BeamCannonDef& b) {
    // beam_start plus its end word must end before the sustain words at $1B142. That leaves room
    // for at most five frames: $1B136 + 2 * 6 = $1B142.
    ended(cart, 0x1B136, b.beam_start);
    cart.word(0x1B142, b.sustain[0]).word(0x1B144, b.sustain[1]);
    ended(cart, 0x1B148, b.beam_end);
    ended(cart, 0x1B0B6, b.sparkle_frames);
    cart.word(0x1ACC8, b.art_word).word(0x1ACCE, b.mapping).word(0x1AD42, b.charge_base).word(0x1AD4E, b.charge_full);
    cart.word(0x1AD3C, b.charge_steps).word(0x1ACF0, b.rest_base).word(0x1ACF4, b.fire_ticks);
    cart.word(0x1AD14, b.charge_ticks).word(0x1AD6E, b.hold_ticks).word(0x1B17E, b.beam_dy);
    cart.word(0x1ADBE, b.burn_ticks).word(0x1AFBE, b.spark_angle).word(0x1ADD4, b.smoulder_ticks);
    cart.word(0x1ADEA, b.burst_count).word(0x1AF9E, b.spark_art).word(0x1AF30, b.sparkle_art);
    cart.word(0x1AEDE, b.sparkle_dy).word(0x1AEF4, b.sparkle_dx).word(0x1AF3A, b.sparkle_line);
    cart.byte(0x1AD23, b.charge_sound).byte(0x1B197, b.fire_sound).byte(0x1AF7F, b.burn_sound);
    cart.byte(0x1AE01, b.burst_sound).byte(0x1B15B, b.damage_code).byte(address::SHOT_DAMAGE + b.damage_code, b.damage);
}

void write_launcher(Cartridge& cart, const LauncherDef& l) {
    cart.word(0x1B296, l.reach).word(0x1B2B8, l.art_word).word(0x1B2BE, l.mapping).word(0x1B2EA, l.charge_ticks);
    cart.byte(0x1B2F3, l.charge_sound).word(0x1B30C, l.shot_delay).word(0x1B312, l.volley);
    cart.word(0x1B328, l.recoil_hold).word(0x1B334, l.recoil_dx).word(0x1B344, l.return_ticks);
    cart.word(0x1B3B8, u16(l.death_vx)).word(0x1B3BE, u16(l.death_vy)).word(0x1B3C4, l.death_gravity);
    cart.word(0x1B3CA, l.death_ticks).word(0x1B3EA, u16(l.burst_dy)).byte(0x1B3F7, l.dying_sound);
    cart.word(0x1B44E, l.shot_mapping).byte(0x1B41F, l.damage_code);
    cart.byte(address::SHOT_DAMAGE + l.damage_code, l.damage);
    cart.byte(0x1B459, l.shot_sound).word(0x1B442, u16(l.shot_vx)).word(0x1B448, u16(l.shot_ax));
}

void write_battery(Cartridge& cart, const BatteryDef& b) {
    ended(cart, 0x1B10A, b.trail);
    // The eight signed bytes go to $1B5E0..$1B5E7, just below the damage code byte at $1B5E9.
    for (std::size_t i = 0; i < b.muzzles.size(); ++i) cart.byte(static_cast<std::uint32_t>(0x1B5E0 + i), u8(b.muzzles[i]));
    cart.word(0x1B626, u16(b.shot_vx)).word(0x1B62C, u16(b.shot_vy)).word(0x1B5CE, b.blast_dx);
    cart.word(0x1B5D2, b.blast_dy).word(0x1B56A, b.shot_interval).word(0x1B638, b.shot_mapping);
    cart.byte(0x1B5E9, b.damage_code).byte(address::SHOT_DAMAGE + b.damage_code, b.damage).byte(0x1B63D, b.shot_sound);
    cart.word(0x1B506, b.art_word).word(0x1B50C, b.mapping);
}

}  // namespace

// All other fields keep the member defaults from the header. Only the smoke, direction and angle
// tables are filled here.
Round7 default_round7() {
    Round7 d;
    FlyerDef& f = d.flyer;
    f.smoke = {1370, 1370, 1371, 1371, 1371, 1372, 1372, 1373, 1373, 1373, 1373, 1374};
    TurretDef& t = d.turret;
    // i * 3 / 4 gives 0, 0, 1, 2, 3, 3, 4, and so on, so the 32 entries climb from 0 to 23 (31 * 3
    // / 4 = 23).
    for (std::size_t i = 0; i < t.directions.size(); ++i) t.directions[i] = static_cast<std::uint8_t>(i * 3 / 4);
    // All 24 angles stay below 0x400, so the mask never changes them. The largest is 23 * 43 =
    // 989.
    for (std::size_t i = 0; i < t.angles.size(); ++i) t.angles[i] = static_cast<std::uint16_t>((i * 43) & 0x3FF);
    return d;
}

// The order matters only when two definitions share a damage_code, since each writes that code's
// SHOT_DAMAGE entry. The defaults use the distinct codes 0x3E, 0x3A, 0x3B, 0x3D and 0x3C.
void write_round7(Cartridge& cart, const Round7& d) {
    write_flyer(cart, d.flyer);
    write_crawler(cart, d.crawler);
    write_turret(cart, d.turret);
    write_beam_cannon(cart, d.beam_cannon);
    write_launcher(cart, d.launcher);
    write_battery(cart, d.battery);
    cart.word(0x1B388, d.hurt_ticks);
}

// Starting from default_enemy_data keeps every other round's preset values. Only round7 is
// replaced before the image is rendered.
std::vector<std::uint8_t> image_with(const Round7& data) {
    EnemyData d = default_enemy_data();
    d.round7 = data;
    return enemy_data_image(d);
}

}  // namespace support::enemies::round7
