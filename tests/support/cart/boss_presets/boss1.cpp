/*
 * Builds round 1's boss preset. default_boss1 fills a Boss1Def with distinct small values, and
 * write_boss1 writes each field to its own fixed cartridge address, along with pose mappings for
 * every pose number. walker is the builder for the "boss1" preset. It applies the stage, sound and
 * boss-palette presets, rewrites round index 0's boss record to jump to ROUTINE, and then writes
 * the default definition. The registration at the end ties the preset's name and description to
 * walker.
 */
#include "support/cart/boss_presets/boss1.hpp"

#include <vector>

#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/words.hpp"

namespace support::boss1 {

namespace {

using Bytes = std::vector<std::uint8_t>;


// The four box values go to the operand bytes at c + 1, c + 7, c + 13 and c + 19; the flag goes to
// the word at f.
void weapon(Cartridge& cart, std::uint32_t c, std::uint32_t f, const WeaponDef& w) {
    cart.byte(c + 1, u8(w.x)).byte(c + 7, u8(w.y)).byte(c + 13, u8(w.half_width)).byte(c + 19, u8(w.half_height));
    cart.word(f, w.flag);
}

// Pose n: a box header (n, -n, 10 + 2n, 20 + n) and one 2x2 piece.
void pose_mapping(Cartridge& cart, std::uint16_t number, std::uint8_t n) {
    // The first four bytes are the box header: pose 3 gives 3, -3, 16, 23. The six bytes after
    // them make one piece, whose fourth byte is 0x40 + n, so each pose's piece differs.
    const Bytes bytes{n, u8(static_cast<std::int8_t>(-n)), static_cast<std::uint8_t>(10 + 2 * n),
                      static_cast<std::uint8_t>(20 + n), 0xF8, 0xF0, 0x20, static_cast<std::uint8_t>(0x40 + n), 0x05, 1};
    cart.sprite_mapping(number, bytes);
}

void walker(Cartridge& cart) {
    // The presets run first, so the boss data written after them is what stays where they overlap.
    cart.preset("stage");
    cart.preset("sound");
    cart.preset("boss-palettes");
    // Starts from the default record for round index 0 and changes only its routine.
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    write_boss1(cart, default_boss1());
}

}  // namespace

Boss1Def default_boss1() {
    Boss1Def d;
    // Pose n uses mapping 920 + n, the numbers pose_mapping later fills.
    for (std::uint16_t n = 0; n < 10; ++n) d.poses[n] = static_cast<std::uint16_t>(FIRST_POSE_MAPPING + n);
    // Attack A shows weapon A's pose (5) at its third step, attack B weapon
    // B's (7) at its second.
    d.script_a = {1, 2, 5, 3};
    d.script_b = {4, 7, 6, 9};
    // Only these reaction and push entries are non-zero; the rest stay at 0 from the arrays'
    // value-initialisation.
    d.reaction[1] = 1;
    d.reaction[5] = -1;
    d.reaction[16] = 3;
    d.reaction[29] = -2;
    d.push[3] = 1;
    d.push[40] = 1;
    d.start_health = 5;
    d.start_x_offset = 200;
    d.walk_delay = 6;
    d.walk_step = 3;
    d.reach = 40;
    d.first_step_time = 7;
    d.step_time_a = 9;
    d.step_time_a_extra = 4;
    d.step_time_b = 11;
    d.guard_timer = 12;
    d.guard_release = 13;
    d.reel_first_pose = 6;
    d.reel_last_pose = 8;
    d.reel_first_delay = 5;
    d.reel_pose_delay = 3;
    d.windup_charge_pose = 3;
    d.windup_step = 2;
    d.windup_pose_delay = 4;
    d.windup_extra = 10;
    // The charge shows weapon A's pose, which strikes as a contact.
    d.charge_pose = 5;
    d.charge_speed = 0x00030000;
    d.charge_pull = -0x2000;
    d.speed_cap = 0x00028000;
    d.right_stop = 280;
    d.left_stop = 24;
    d.intro_wait_1 = 14;
    d.intro_wait_2 = 3;
    d.guard_box_margin = 6;
    d.blast_height = -12;
    d.death_sound_interval = 20;
    d.death_fade_delay = 2;
    d.fade_steps = 5;
    d.margin_width = 8;
    d.margin_height = 10;
    d.action_limit = 50;
    d.flash_length = 8;
    d.block_mark = 0x21;
    d.charge_block_mark = 0x22;
    // The low three bits of c go to two places: c = 5 gives 0x0E00 | 0xA0 | 0x0A = 0x0EAA. Since
    // only c & 7 is used, c and c + 8 give the same colour.
    for (std::uint16_t c = 0; c < 16; ++c) d.death_colours[c] = static_cast<std::uint16_t>(0x0E00 | (c & 7) << 5 | (c & 7) << 1);
    // Fields in order: x, y, half_width, half_height, flag.
    d.weapon_a = {-30, -20, 16, 12, 0};
    d.weapon_b = {24, -8, 20, 14, 1};
    d.weapon_damage = 3;
    d.step_a_row = 20;
    d.step_b_row = 21;
    d.charge_row = 22;
    d.death_row = 23;
    d.defeat_row = 4;
    d.vanish = 0xA9;
    return d;
}

void write_boss1(Cartridge& cart, const Boss1Def& d) {
    cart.words(0x2A504, d.poses);
    // Each pose's mapping is written under the number stored in poses, so changing poses moves the
    // mappings too.
    for (std::uint8_t n = 0; n < 10; ++n) pose_mapping(cart, d.poses[n], n);
    cart.bytes(0x2A896, d.script_a).bytes(0x2A906, d.script_b);
    Bytes reaction(d.reaction.size());
    // The signed tables are turned into bytes before they are written as raw data.
    for (std::size_t i = 0; i < reaction.size(); ++i) reaction[i] = u8(d.reaction[i]);
    cart.bytes(0x2A798, reaction);
    Bytes push(d.push.size());
    for (std::size_t i = 0; i < push.size(); ++i) push[i] = u8(d.push[i]);
    cart.bytes(0x344EC, push);

    cart.byte(0x362DB, d.start_health);
    cart.word(0x2A634, d.start_x_offset).word(0x2A726, d.walk_delay).word(0x2A73C, d.walk_step);
    cart.word(0x2A712, d.reach).word(0x2A778, d.first_step_time).word(0x2A860, d.step_time_a);
    cart.word(0x2A87E, d.step_time_a_extra).word(0x2A8EC, d.step_time_b);
    cart.byte(0x2AB21, d.guard_timer).byte(0x2AB3F, d.guard_release);
    cart.word(0x2A926, d.reel_first_pose).word(0x2A9A0, d.reel_last_pose);
    cart.byte(0x2A921, d.reel_first_delay).byte(0x2A9A7, d.reel_pose_delay);
    cart.word(0x2AA66, d.windup_charge_pose).word(0x2AACA, d.windup_step).word(0x2AA52, d.windup_pose_delay);
    cart.word(0x2AAC4, d.windup_extra).word(0x2AAA2, d.charge_pose);
    // The signed pull is written as its 16-bit two's-complement word: -0x2000 becomes 0xE000.
    cart.longword(0x2AA7E, d.charge_speed).word(0x2AA84, static_cast<std::uint16_t>(d.charge_pull));
    cart.longword(0x34B0E, d.speed_cap);
    cart.word(0x2AC28, d.right_stop).word(0x2AC38, d.left_stop);
    cart.word(0x2A698, d.intro_wait_1).word(0x2A6C2, d.intro_wait_2);
    cart.byte(0x2A7F9, d.guard_box_margin).byte(0x2A9E5, u8(d.blast_height));
    cart.word(0x2ACCC, d.death_sound_interval).word(0x2AE16, d.death_fade_delay).word(0x2AE44, d.fade_steps);
    cart.byte(0x2AE97, d.margin_width).byte(0x2AE9D, d.margin_height);
    cart.word(0x2AB74, d.action_limit).word(0x2A95A, d.flash_length);
    cart.byte(0x2AF7B, d.block_mark).byte(0x2ACB5, d.charge_block_mark);
    cart.words(0x2A656, d.death_colours);
    // default_boss1 never sets health_set, so it keeps the member initializer's HEALTH_SET (2).
    cart.word(0x2A954, d.health_set);
    weapon(cart, 0x2A5D6, 0x2A5F6, d.weapon_a);
    weapon(cart, 0x2A60A, 0x2A62A, d.weapon_b);
    cart.byte(0x1E9B1, d.weapon_damage);
    cart.byte(0x2A86B, d.step_a_row).byte(0x2A8FD, d.step_b_row).byte(0x2AAAD, d.charge_row);
    cart.byte(0x2ACD3, d.death_row).byte(0x2AA3F, d.defeat_row).byte(0x4A8B, d.vanish);
}

// Registers walker under "boss1" with its description.
SUPPORT_CARTRIDGE_PRESET("boss1",
                         "the stage and sound presets plus round index 0's boss record, its Boss_Jumps entry to "
                         "$2A518, the boss palette sets and the walker's constants and pose mappings",
                         walker);

}  // namespace support::boss1
