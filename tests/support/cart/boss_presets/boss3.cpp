/*
 * Builds the Hydra's data for the "boss3" preset and writes it into a synthetic cartridge.
 * default_data fills a Data with distinct values. write_data stores each field at a fixed
 * cartridge address, either directly as words, longs and bytes or as a pointer to a block that
 * cart.place puts elsewhere. hydra runs the stage preset first, then overwrites round index 2's
 * boss record with the Hydra routine, then writes the data. Because it runs last, this data
 * replaces whatever the stage image held at those addresses.
 */
#include "support/cart/boss_presets/boss3.hpp"

namespace support::boss3 {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t HEALTH_OFFSETS = 0x2BFCA;
constexpr std::uint32_t BODY = 0x2C138;
constexpr std::uint32_t THIRD_SEGMENT = 0x2C53E;
constexpr std::uint32_t FIREBALL = 0x2CF4E;
constexpr std::uint32_t DROOL_ART = 0x2CB64;
constexpr std::uint32_t SCRIPT_POINTERS = 0x2C17A;
constexpr std::uint32_t DEATH_SHAKE_X = 0x2C43C, DEATH_SHAKE_Y = 0x2C44C;
constexpr std::uint32_t LAUNCHES = 0x2CAFE;
constexpr std::uint32_t BANDS = 0x2D006;
constexpr std::uint32_t PATCH_POINTERS[] = {0x2CE7E, 0x2CE92};
constexpr std::uint32_t PLANE_CUES[] = {0x2D066, 0x2D06A, 0x2D06E};
constexpr std::uint32_t FIRE_COLOURS = 0x2D27A, CALM_COLOURS = 0x2D224;

// Writes the long big-endian, most significant byte first; for example $2D700 becomes 00 02 D7 00.
void push_long(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Each colour becomes two bytes, high byte first, so 16 colours make a 32-byte block.
Bytes colour_bytes(const std::array<std::uint16_t, 16>& colours) {
    Bytes b;
    for (const std::uint16_t c : colours) b.insert(b.end(), {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    return b;
}

void hydra(Cartridge& cart) {
    cart.preset("stage");
    // Starts from the default entry's record for this round and changes only the routine, so every
    // other field stays as the stage image expects.
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    write_data(cart, default_data());
}

}  // namespace

Data default_data() {
    Data d;
    // Rest, wait, lunge, drool and return, breathe, bite, throw, then again.
    d.scripts = {{{4, 32, 16, 20, 36, 12, 8, 0xFF}, {12, 0x80}, {32, 4, 0x81}, {0xFE}}};
    for (std::size_t i = 0; i < d.health_lines.size(); ++i)
        d.health_lines[i] = static_cast<std::uint16_t>(HEALTH_LINE + i);
    d.patch_lists = {{{0x2D700, 0x2D704}, {0x2D708}}};
    d.body = {0, 0, 0x0000, 953, 4, 9};
    d.body_box = {0, 0xE0, 40, 32};
    d.third_segment = {-56, 48, 0x2460, 950, 5, 0};
    d.fireball = {120, 150, 0x2470, 0x1C3, 3, 12};
    d.drool_art = {0, 0, 0xA480, 0x1C4, 0, 0};
    // Puts 300 in the high word and zero in the low word.
    d.start_x = 300u << 16;
    // Gives $FFF00000: -16 in the high word and zero in the low word.
    d.start_y = static_cast<std::uint32_t>(-16 * 65536);
    d.death_shake = {{{2, -1}, {-2, 1}, {1, 0}, {-1, 0}, {3, -2}, {-3, 2}, {0, 1}, {0, -1}}};
    d.wait_by_level = {30, 24, 18, 12};
    d.breath_by_level = {90, 80, 70, 60};
    d.drool_by_level = {40, 32, 24, 16};
    // Each long's high word is the whole part: $FFFE0000 holds -2, and $00008000 holds 0 with
    // $8000 in the low word.
    d.launches = {{Launch{0xFFFE0000u, 0xFFFC0000u, 0, 0x2000, -40, 0},
                   Launch{0xFFFF0000u, 0xFFFB0000u, 16, 0x2000, -32, -8},
                   Launch{0x00008000u, 0xFFFA0000u, -16, 0x1800, -24, -16}}};
    for (std::size_t i = 0; i < d.bands.size(); ++i)
        d.bands[i] = static_cast<std::uint8_t>(i % 4 == 0 ? 0 : 2 * i + 3);
    for (std::size_t i = 0; i < 16; ++i) {
        // The fire colours run $000E, $002E … $00EE and then repeat, and the calm colours run
        // $0E00, $0DFE … $0DF2, so each eight-colour half differs inside itself.
        d.fire_colours[i] = static_cast<std::uint16_t>(0x000E + 0x0020 * (i % 8));
        d.calm_colours[i] = static_cast<std::uint16_t>(0x0E00 - 0x0002 * (i % 8));
    }
    d.lunge_gravity = 0x8000;
    d.lunge_floor = 64u << 16;
    d.head_rest_y = static_cast<std::uint32_t>(-60 * 65536);
    // The high word $FFF0 (-16) is the drool offset, and the low word is $8000.
    d.head_drool_long = 0xFFF08000u;
    d.lunge_vx = -4096;
    d.lunge_land_x = 200;
    d.chase_back = 48;
    d.hurt_delay = 6;
    d.kill_drool = 20;
    d.puppet_dy = static_cast<std::uint16_t>(-24);
    d.breath_sound_at = 50;
    d.head_reach = 200;
    d.head_speed = 3;
    d.cursor_start = 0;
    d.wobble_rest = 24;
    d.wobble_hit = 40;
    d.drool_mapping = 0x1D0;
    // The high bytes 1 to 5 keep these five words distinct from one another even though each has a
    // small count in its low byte.
    d.breath_delay = 0x0106;
    d.fire_ticks = 0x0208;
    d.fire_life = 0x0310;
    d.band_start = 0x0405;
    d.head_hold = 0x0503;
    d.chase_min = 16;
    d.sound_drool = 3;
    d.sound_throw = 4;
    d.sound_breath = 5;
    d.sound_fire = 6;
    d.plane_cues = {0x2D800, 0x2D810, 0x2D820};
    return d;
}

void write_data(Cartridge& cart, const Data& d) {
    // Script k's placed address goes into a pointer table with a 4-byte stride; for example script
    // 1's pointer sits at $2C17E.
    for (std::size_t k = 0; k < d.scripts.size(); ++k)
        cart.pointer(static_cast<std::uint32_t>(SCRIPT_POINTERS + 4 * k), cart.place(d.scripts[k]));
    for (std::size_t i = 0; i < d.health_lines.size(); ++i)
        cart.word(static_cast<std::uint32_t>(HEALTH_OFFSETS + 2 * i), static_cast<std::uint16_t>(32u * d.health_lines[i]));
    for (std::size_t k = 0; k < 2; ++k) {
        Bytes list;
        for (const std::uint32_t a : d.patch_lists[k]) push_long(list, a);
        // The zero long ends the list, so no list entry may itself be zero.
        push_long(list, 0);
        cart.pointer(PATCH_POINTERS[k], cart.place(list));
    }
    bosses::write_piece(cart, BODY, d.body);
    // The box goes under the body's own mapping id, so the body's hit box comes from this header.
    bosses::write_box_mapping(cart, d.body.mapping, d.body_box);
    bosses::write_piece(cart, THIRD_SEGMENT, d.third_segment);
    bosses::write_piece(cart, FIREBALL, d.fireball);
    bosses::write_piece(cart, DROOL_ART, d.drool_art);
    cart.longword(0x2C156, d.start_x).longword(0x2C15E, d.start_y);
    // The x and y offsets go into two parallel 16-byte word tables; the x table ends exactly where
    // the y table at $2C44C begins.
    for (std::size_t k = 0; k < d.death_shake.size(); ++k)
        cart.word(static_cast<std::uint32_t>(DEATH_SHAKE_X + 2 * k), static_cast<std::uint16_t>(d.death_shake[k].first))
            .word(static_cast<std::uint32_t>(DEATH_SHAKE_Y + 2 * k), static_cast<std::uint16_t>(d.death_shake[k].second));
    cart.words(0x2C480, d.wait_by_level).words(0x2C8E0, d.breath_by_level).words(0x2CC94, d.drool_by_level);
    for (std::size_t k = 0; k < d.launches.size(); ++k) {
        const Launch& l = d.launches[k];
        // Each launch takes 16 bytes, two longs then four words; launch 2 starts at $2CB1E.
        const auto at = static_cast<std::uint32_t>(LAUNCHES + 16 * k);
        cart.longword(at, l.vx).longword(at + 4, l.vy);
        // The casts keep the two's-complement bits, so a dy of -8 is stored as $FFF8.
        cart.words(at + 8, {static_cast<std::uint16_t>(l.ax), static_cast<std::uint16_t>(l.ay),
                            static_cast<std::uint16_t>(l.dx), static_cast<std::uint16_t>(l.dy)});
    }
    cart.bytes(BANDS, d.bands);
    cart.pointer(FIRE_COLOURS, cart.place(colour_bytes(d.fire_colours)));
    cart.pointer(CALM_COLOURS, cart.place(colour_bytes(d.calm_colours)));
    // Each operand goes to its own fixed address at the width of its Data field; the byte fields
    // sit at odd addresses such as $2C2BB and $2C251.
    cart.word(0x2C248, static_cast<std::uint16_t>(d.lunge_vx));
    cart.longword(0x2C276, d.lunge_gravity).longword(0x2C27E, d.lunge_floor).word(0x2C298, d.lunge_land_x);
    cart.word(0x2C2B6, d.chase_back).byte(0x2C2BB, d.chase_min);
    cart.byte(0x2C251, d.sound_drool).word(0x2C33E, d.hurt_delay).byte(0x2C355, d.hurt_row);
    cart.word(0x2C396, d.kill_drool).byte(0x2C3E9, d.fall_row);
    cart.byte(0x2CA5F, d.sound_throw).word(0x2CAC6, d.puppet_dy).word(0x2CDDC, d.wobble_hit).word(0x2D106, d.wobble_rest);
    cart.byte(0x2C937, d.sound_breath).word(0x2C930, d.breath_sound_at).word(0x2C8D0, d.breath_delay);
    cart.word(0x2C9AC, d.fire_ticks).byte(0x2CF5D, d.sound_fire).word(0x2CF9E, d.fire_life).word(0x2CFAE, d.band_start);
    cart.word(0x2C708, d.head_reach).longword(0x2C854, d.head_rest_y).word(0x2C6D0, d.head_hold);
    cart.word(0x2C7A2, d.head_speed).longword(0x2C678, d.head_drool_long);
    cart.word(0x2C150, d.cursor_start).word(0x2CD0E, d.drool_mapping);
    // The plane cues are stored as given; they are not placed or checked here.
    for (std::size_t k = 0; k < 3; ++k) cart.pointer(PLANE_CUES[k], d.plane_cues[k]);
}

SUPPORT_CARTRIDGE_PRESET("boss3",
                         "the stage preset plus round index 2's boss record, its Boss_Jumps entry to $2BFF2 and the "
                         "Hydra's scripts, records, operands, patch lists and colours", hydra);

}  // namespace support::boss3
