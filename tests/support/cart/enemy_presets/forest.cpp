/*
 * Writes round 1's enemy constants into a cartridge image and supplies a default set.
 * default_forest fills a Forest with distinct values. write_forest hands each kind's struct to its
 * writer, which stores words, longwords and bytes at fixed addresses, and then write_frames gives
 * every mapping number those structs name a one-piece sprite mapping. image_with builds the whole
 * enemy-data image with only the forest replaced, so a test can compare two images that differ in
 * round 1 alone.
 */
#include "support/cart/enemy_presets/forest.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/words.hpp"

namespace support::enemies::forest {

namespace {

// The samurai's word table; its index bytes and frame-list bytes point into it, so a test that
// moves or resizes the table must change those bytes with it.
constexpr std::uint32_t MAPPING_TABLE = 0x1BA1E;
// A frame list of this many pairs gets no end byte; any shorter list gets 0xFF after its last
// pair.
constexpr std::size_t MAX_PAIRS = 16;


// Lays the pairs out back to back, two bytes each, then adds the end byte. The default attack list
// of four pairs becomes 02 08 04 0A 06 0C 08 0E FF, nine bytes at $1BDA2. A list longer than 16
// pairs is still written in full, with no end byte.
void frame_pairs(Cartridge& cart, std::uint32_t at, const FramePairs& pairs) {
    std::vector<std::uint8_t> bytes;
    for (const auto& p : pairs) bytes.insert(bytes.end(), p.begin(), p.end());
    if (pairs.size() < MAX_PAIRS) bytes.push_back(0xFF);
    cart.bytes(at, bytes);
}

void write_ninja(Cartridge& cart, const NinjaDef& n) {
    cart.word(0x149E8, n.trigger).word(0x14A5C, n.shakes).word(0x14A68, n.leaf_mask).word(0x14AA4, n.gravity);
    cart.longword(0x14A84, n.drop_vx).longword(0x14BC6, n.random_jump).longword(0x14BD8, n.jump_high);
    cart.longword(0x14BE4, n.jump_low).words(0x148B6, n.throw_mappings);
    cart.word(0x148BE, n.crouch_mapping).word(0x148C2, n.knock_mapping);
    cart.word(0x14B32, n.throw_delay).word(0x14B42, n.throw_delay_round6).word(0x14C28, n.throw_pose);
    cart.word(0x14CA2, n.after_throw).word(0x14CCE, n.crouch).word(0x14D08, n.second_crouch);
    // The signed 16th-scale speed goes through u16 and is stored as a single word.
    cart.word(0x14C54, u16(n.throw_speed16));
    cart.longword(0x14D5A, n.launch_vy).word(0x14D62, n.launch_gravity).longword(0x14D68, n.launch_vx);
    cart.words(0x14DBA, n.mappings);
}

void write_komuso(Cartridge& cart, const KomusoDef& k) {
    cart.words(0x15C9E, k.mappings).word(0x15CB0, k.knock_mapping).word(0x15CAC, u16(k.step16));
    cart.word(0x15D74, k.step_mask).word(0x15D5A, k.blow_mask).word(0x15DF2, k.wind_up).word(0x15E14, k.pause);
    cart.longword(0x15EA6, k.launch_vy).word(0x15EAE, k.launch_gravity).longword(0x15EBC, k.launch_vx);
    cart.longword(0x15FC6, k.shot_velocity);
    // The four signed origin bytes go one by one to consecutive addresses from $15F6C.
    for (std::size_t i = 0; i < k.shot_origin.size(); ++i)
        cart.byte(static_cast<std::uint32_t>(0x15F6C + i), u8(k.shot_origin[i]));
    // Entry 39 of the shot-damage table holds the komuso's shot damage; write_samurai uses entry
    // 50.
    cart.byte(address::SHOT_DAMAGE + 39, k.shot_damage);
}

void write_leaper(Cartridge& cart, const LeaperDef& l) {
    cart.words(0x16958, l.mappings).word(0x169D8, l.trigger).word(0x169E2, l.shakes).word(0x169EC, l.leaf_mask);
    cart.word(0x16A26, u16(l.drop_vy)).word(0x16A20, l.drop_gravity).longword(0x16A48, l.rise_threshold);
    cart.word(0x16A6A, l.late_fall).word(0x16AA2, l.crouch).word(0x16A82, u16(l.probe));
    cart.word(0x16AB6, l.leash_left).word(0x16AC8, l.leash_right).longword(0x16BEE, l.leap);
    cart.longword(0x16B7A, l.leave_vy).word(0x16BF6, l.leap_gravity).word(0x16C28, l.gravity_mask);
    cart.longword(0x16BFC, l.leap_vx).word(0x16B5C, l.knock_crouch);
}

void write_samurai(Cartridge& cart, const SamuraiDef& s) {
    // Written before the index bytes and frame lists that refer to it. A byte i names word i / 2,
    // so the default index 8 names word 4, mapping 834.
    cart.words(MAPPING_TABLE, s.mapping_table);
    cart.byte(0x1BD11, s.stand_index).byte(0x1BE69, s.hurt_index).byte(0x1C1C9, s.shot_index);
    frame_pairs(cart, 0x1BDA2, s.attack);
    frame_pairs(cart, 0x1BD14, s.walk);
    frame_pairs(cart, 0x1BEB8, s.death);
    cart.byte(0x1BD8F, s.fire_byte);
    cart.word(0x1BC0C, s.wait).word(0x1BC30, s.sparkle).word(0x1BDE8, s.recovery).word(0x1BE4A, s.hurt);
    cart.word(0x1BE5A, s.hit_a).word(0x1BE9C, s.hit_b).word(0x1BF20, s.death_a).word(0x1BFAE, s.death_b);
    cart.longword(0x1BF3C, s.death_vx).word(0x1BFDA, s.samurai_wait).word(0x1BFF0, s.leader_wait);
    cart.longword(0x1BCD0, s.pace).word(0x1BCF2, s.turn_left).word(0x1BCD8, s.turn_right);
    cart.longword(0x1C110, s.shot_velocity).word(0x1C0E6, u16(s.shot_dx)).word(0x1C118, u16(s.shot_dx_mirrored));
    cart.byte(address::SHOT_DAMAGE + 50, s.shot_damage).longword(0x1C160, s.leader_vx).word(0x1C16C, s.leader_ax);
    cart.word(0x1C176, s.leader_lifetime).word(0x1C14E, u16(s.leader_dx));
    cart.word(0x1C65A, s.entry_x).word(0x1C69A, s.leader_trigger).word(0x1C6E4, s.stop);
}

// Every frame the kinds show: one 8x8 piece over a box 24 wide and 48 high,
// centred on the object's position.
void write_frames(Cartridge& cart, const Forest& d) {
    // Gathers every mapping number the four kinds use, without removing repeats. A number named
    // twice simply gets the same bytes written twice.
    std::vector<std::uint16_t> numbers(d.ninja.throw_mappings.begin(), d.ninja.throw_mappings.end());
    numbers.insert(numbers.end(), {d.ninja.crouch_mapping, d.ninja.knock_mapping, d.komuso.knock_mapping});
    numbers.insert(numbers.end(), d.ninja.mappings.begin(), d.ninja.mappings.end());
    numbers.insert(numbers.end(), d.komuso.mappings.begin(), d.komuso.mappings.end());
    numbers.insert(numbers.end(), d.leaper.mappings.begin(), d.leaper.mappings.end());
    numbers.insert(numbers.end(), d.samurai.mapping_table.begin(), d.samurai.mapping_table.end());
    for (const std::uint16_t n : numbers) {
        // Zero, and any number at or past address::SPRITE_MAPPING_COUNT, gets no mapping, so an
        // out-of-range number leaves the sprite-mapping table untouched.
        if (n == 0 || n >= address::SPRITE_MAPPING_COUNT) continue;
        // The box header, then the piece: x, y, its tile word (tile n of
        // palette 1), size 8x8 and the end mark.
        const std::vector<std::uint8_t> bytes{0,      0,      12,
                                              24,     u8(-4), u8(-8),
                                              static_cast<std::uint8_t>(0x20 | (n >> 8)),
                                              static_cast<std::uint8_t>(n),
                                              0x00,   0x01};
        // For n = 830 (0x33E) the tile-word bytes are 0x23 and 0x3E. The 0x20 sets the palette-1
        // bit, and the rest of the word carries n.
        cart.sprite_mapping(n, bytes);
    }
}

}  // namespace

Forest default_forest() {
    Forest d;
    NinjaDef& n = d.ninja;
    n.trigger = 100;
    n.shakes = 2;
    n.leaf_mask = 3;
    n.gravity = 0x3000;
    n.drop_vx = 0x8000;
    // Taken as signed 16.16 values, these three jump speeds are -6, -8 and -4.
    n.random_jump = 0xFFFA0000;
    n.jump_high = 0xFFF80000;
    n.jump_low = 0xFFFC0000;
    n.throw_mappings = {800, 801, 802, 803};
    n.crouch_mapping = 804;
    n.knock_mapping = 805;
    n.throw_delay = 20;
    n.throw_delay_round6 = 40;
    n.throw_pose = 6;
    n.after_throw = 8;
    n.crouch = 5;
    n.second_crouch = 4;
    n.throw_speed16 = 0x3000;  // 3 px a tick
    n.launch_vy = 0xFFFD0000;
    n.launch_gravity = 0x2000;
    n.launch_vx = 0x18000;
    n.mappings = {806, 807, 808};

    KomusoDef& k = d.komuso;
    k.mappings = {810, 811, 812, 813, 814, 815};
    k.knock_mapping = 816;
    k.step16 = 0x1000;  // 1 px a step
    k.step_mask = 7;
    k.blow_mask = 0x7F;
    k.wind_up = 10;
    k.pause = 12;
    k.launch_vy = 0xFFFE0000;
    k.launch_gravity = 0x1800;
    k.launch_vx = 0x10000;
    k.shot_velocity = 0x00048000;
    k.shot_origin = {-16, -10, 16, -6};
    k.shot_damage = 5;

    LeaperDef& l = d.leaper;
    l.mappings = {820, 821, 822, 823, 824, 825};
    l.trigger = 80;
    l.shakes = 1;
    l.leaf_mask = 1;
    l.drop_vy = 1;
    l.drop_gravity = 0x2000;
    l.rise_threshold = 0x20000;
    l.late_fall = 12;
    l.crouch = 6;
    l.probe = 4;
    l.leash_left = 96;
    l.leash_right = 128;
    l.leap = 0xFFF90000;
    l.leave_vy = 0xFFFC0000;
    l.leap_gravity = 0x2000;
    l.gravity_mask = 0x0F00;
    l.leap_vx = 0x00028000;
    l.knock_crouch = 10;

    SamuraiDef& s = d.samurai;
    // The entries are 830 to 845. They stay clear of the ninja's 800-808, the komuso's 810-816 and
    // the leaper's 820-825, so no mapping number serves two forest kinds.
    for (std::size_t i = 0; i < s.mapping_table.size(); ++i) s.mapping_table[i] = static_cast<std::uint16_t>(830 + i);
    // Each index byte is twice its entry number: 2, 4 and 6 name entries 1, 2 and 3, which are
    // mappings 831, 832 and 833.
    s.stand_index = 2;
    s.hurt_index = 4;
    s.shot_index = 6;
    // Each pair is (duration, index byte). Across the three lists the index bytes run from 8 to
    // 22, naming table words 4 to 11; for example, {9, 22} shows word 11, mapping 841.
    s.attack = {{2, 8}, {4, 10}, {6, 12}, {8, 14}};
    s.walk = {{3, 16}, {7, 18}};
    s.death = {{4, 20}, {9, 22}};
    s.fire_byte = 0x82;
    s.wait = 30;
    s.sparkle = 12;
    s.recovery = 10;
    s.hurt = 8;
    s.hit_a = 20;
    s.hit_b = 4;
    s.death_a = 40;
    s.death_b = 8;
    s.death_vx = 0x8000;
    s.samurai_wait = 20;
    s.leader_wait = 25;
    s.pace = 0x10000;
    s.turn_left = 60;
    s.turn_right = 200;
    s.shot_velocity = 0xFFFC0000;
    s.shot_dx = 0;
    s.shot_dx_mirrored = -20;
    s.shot_damage = 6;
    s.leader_vx = 0xFFFE0000;
    s.leader_ax = 0x0800;
    s.leader_lifetime = 60;
    s.leader_dx = -24;
    s.entry_x = 300;
    s.leader_trigger = 150;
    s.stop = 250;
    return d;
}

// Each kind's constants go in first. write_frames then adds a sprite mapping for every mapping
// number they name.
void write_forest(Cartridge& cart, const Forest& d) {
    write_ninja(cart, d.ninja);
    write_komuso(cart, d.komuso);
    write_leaper(cart, d.leaper);
    write_samurai(cart, d.samurai);
    write_frames(cart, d);
}

// Every other round and every shared table keeps its default in the returned image; only round 1
// follows data.
std::vector<std::uint8_t> image_with(const Forest& data) {
    EnemyData d = default_enemy_data();
    d.forest = data;
    return enemy_data_image(d);
}

}  // namespace support::enemies::forest
