// Reading the Hydra's constants out of its routine and data, in the order
// the loader has always read them: the first read that fails names itself.

#include "base/try.hpp"
#include "bosses/boss3/boss3.hpp"
#include "sound/sound_events.hpp"

namespace bosses::boss3 {

namespace {

using sound_events::Table;

// Any script byte with bit 7 set is the last one.
constexpr std::uint8_t SCRIPT_END = 0x80;

// Copies bytes from the pointed-to address up to and including the first end byte, for example 03
// 05 81 gives three bytes. If no end byte comes within SCRIPT_MAX bytes, the script is cut there
// without an error.
Result<std::vector<std::uint8_t>> script(rom::Image image, std::uint32_t pointer) {
    const std::uint32_t from = TRY(rom::pointer(image, pointer));
    std::vector<std::uint8_t> out;
    out.reserve(SCRIPT_MAX);
    while (out.size() < SCRIPT_MAX) {
        const std::uint8_t b = TRY(rom::byte(image, std::size_t{from} + out.size()));
        out.push_back(b);
        if ((b & SCRIPT_END) != 0) break;
    }
    return out;
}

// A long read as signed, so a value with its top bit set becomes negative.
Result<std::int32_t> fixed(rom::Image image, std::size_t at) {
    return static_cast<std::int32_t>(TRY(rom::raw_pointer(image, at)));
}

// Reads a whole word and keeps only its low byte, for example 0x0104 gives 4.
Result<std::uint8_t> low_byte(rom::Image image, std::size_t at) {
    return static_cast<std::uint8_t>(TRY(rom::word(image, at)));
}

// The four words are widened without sign extension.
Result<std::array<std::uint32_t, 4>> by_level(rom::Image image, std::size_t at) {
    const std::array<std::uint16_t, 4> w = TRY(rom::words<4>(image, at));
    return std::array<std::uint32_t, 4>{w[0], w[1], w[2], w[3]};
}

// Reads longs until a zero, which is not stored. Up to PATCH_MAX entries are accepted; a further
// non-zero long fails the load.
Result<std::vector<std::uint32_t>> patch_list(rom::Image image, std::uint32_t pointer) {
    const std::uint32_t from = TRY(rom::pointer(image, pointer));
    std::vector<std::uint32_t> out;
    out.reserve(PATCH_MAX);
    for (std::size_t i = 0;; ++i) {
        const std::uint32_t v = TRY(rom::raw_pointer(image, std::size_t{from} + 4 * i));
        if (v == 0) return out;
        if (out.size() == PATCH_MAX) return fail("unterminated Hydra patch list");
        out.push_back(v);
    }
}

// Follows a pointer, then reads a line of 16 colour words.
Result<Colours> colours_at(rom::Image image, std::uint32_t pointer) {
    const std::uint32_t from = TRY(rom::pointer(image, pointer));
    return rom::words<16>(image, from);
}

}  // namespace

// Bytes 0 to 3 of a record are not read. The word at +8 packs the damage in its high byte and the
// extra in its low byte, so 0x0A03 gives damage 0x0A and extra 3.
Result<Record> Record::load(rom::Image image, std::uint32_t address) {
    Record r;
    const std::uint16_t damage_extra = TRY(rom::word(image, address + 8u));
    r.damage = static_cast<std::uint8_t>(damage_extra >> 8);
    r.extra = static_cast<std::uint8_t>(damage_extra);
    r.art = TRY(rom::word(image, address + 4u));
    r.mapping = TRY(rom::word(image, address + 6u));
    r.dx = TRY(rom::signed_word(image, address + 10u));
    r.dy = TRY(rom::signed_word(image, address + 12u));
    return r;
}

// One read a line, in the routine's order, so that the first read that fails
// names itself; splitting it would only scatter that order.
Result<Hydra> Hydra::load(rom::Image image) {
    Hydra h;
    for (std::size_t k = 0; k < SCRIPT_COUNT; ++k)
        h.scripts[k] = TRY(script(image, static_cast<std::uint32_t>(SCRIPT_POINTERS + 4 * k)));
    // Two parallel tables of signed words give the eight shake offsets, x from one and y from the
    // other.
    for (std::size_t k = 0; k < h.death_shake.size(); ++k) {
        const std::int32_t x = TRY(rom::signed_word(image, DEATH_SHAKE_X + 2 * k));
        const std::int32_t y = TRY(rom::signed_word(image, DEATH_SHAKE_Y + 2 * k));
        h.death_shake[k] = {x, y};
    }
    for (std::size_t k = 0; k < h.puppet_launches.size(); ++k) {
        // Each launch is 16 bytes: two longs for the velocity, then four signed words for the
        // acceleration and the offset.
        const std::size_t at = LAUNCHES + 16 * k;
        PieceLaunch& l = h.puppet_launches[k];
        l.vx = TRY(fixed(image, at));
        l.vy = TRY(fixed(image, at + 4));
        l.ax = TRY(rom::signed_word(image, at + 8));
        l.ay = TRY(rom::signed_word(image, at + 10));
        l.dx = TRY(rom::signed_word(image, at + 12));
        l.dy = TRY(rom::signed_word(image, at + 14));
    }
    // The mapping id is stored at BODY_MAPPING. Only that mapping's box is kept, with its half
    // sizes widened to signed.
    const std::uint16_t box_id = TRY(rom::word(image, BODY_MAPPING));
    const combat::mapping::Mapping box = TRY(combat::mapping::Mapping::load(image, box_id));
    h.hit_box = {box.box_x, box.box_y, static_cast<std::int32_t>(box.box_half_width),
                 static_cast<std::int32_t>(box.box_half_height)};
    h.bands = TRY(rom::bytes<BAND_COUNT>(image, BANDS));
    const auto health_line = [&](std::size_t i) -> Result<Colours> {
        // Each offset word is relative to the shared COLOUR_LINES base.
        const std::uint16_t offset = TRY(rom::word(image, HEALTH_OFFSETS + 2 * i));
        return rom::words<16>(image, std::size_t{COLOUR_LINES} + offset);
    };
    h.health_palette = TRY(palette::HealthPalette::load(HEALTH_PALETTES, BODY_LINE, health_line));

    h.body = TRY(Record::load(image, BODY_RECORD));
    h.segments[0] = TRY(Record::load(image, SEGMENT_RECORDS[0]));
    h.segments[1] = TRY(Record::load(image, SEGMENT_RECORDS[1]));
    // The third segment is read from its own address, not from SEGMENT_RECORDS.
    h.segments[2] = TRY(Record::load(image, THIRD_SEGMENT));
    h.mouth = TRY(Record::load(image, MOUTH_RECORD));
    h.head = TRY(Record::load(image, HEAD_RECORD));
    h.puppet = TRY(Record::load(image, PUPPET_RECORD));
    h.fireball = TRY(Record::load(image, FIREBALL_RECORD));
    h.drool_art = TRY(Record::load(image, DROOL_RECORD));

    // The addresses from here on are operand locations inside the routine, so each value is the
    // constant the routine itself uses.
    h.cursor_start = TRY(rom::word(image, 0x2C150));
    h.start_x = TRY(fixed(image, 0x2C156));
    h.start_y = TRY(fixed(image, 0x2C15E));
    h.rest_x = TRY(fixed(image, rom::address::HYDRA_REST_X));
    h.lunge_vx = TRY(rom::signed_word(image, 0x2C248));
    h.lunge_gravity = TRY(fixed(image, 0x2C276));
    h.lunge_floor = TRY(fixed(image, 0x2C27E));
    h.lunge_land_x = TRY(rom::word_i(image, 0x2C298));
    h.chase_back = TRY(rom::word_i(image, 0x2C2B6));
    h.chase_min = TRY(rom::byte(image, 0x2C2BB));
    h.rise_y = TRY(fixed(image, rom::address::HYDRA_RISE_Y));
    h.sound_drool = TRY(rom::byte(image, 0x2C251));
    h.hurt_delay = TRY(rom::word_i(image, 0x2C33E));
    // Sound commands are looked up through the voice table, while `sound_drool`, `sound_throw`,
    // `sound_breath` and `sound_fire` are taken as raw bytes.
    h.sound_hurt = TRY(Table::command_at(Table::Voices, image, 0x2C355));
    h.kill_drool = TRY(rom::word_i(image, 0x2C396));
    h.sound_fall = TRY(Table::command_at(Table::Voices, image, 0x2C3E9));
    h.wait_by_level = TRY(by_level(image, 0x2C480));
    h.breath_by_level = TRY(by_level(image, 0x2C8E0));
    h.drool_by_level = TRY(by_level(image, 0x2CC94));
    h.sound_throw = TRY(rom::byte(image, 0x2CA5F));
    h.puppet_dy = TRY(rom::word_i(image, 0x2CAC6));
    h.wobble_hit = TRY(rom::word(image, 0x2CDDC));
    h.wobble_rest = TRY(rom::word(image, 0x2D106));
    h.sound_breath = TRY(rom::byte(image, 0x2C937));
    h.breath_sound_at = TRY(rom::word_i(image, 0x2C930));
    h.breath_delay = TRY(low_byte(image, 0x2C8D0));
    h.fire_ticks = TRY(low_byte(image, 0x2C9AC));
    h.sound_fire = TRY(rom::byte(image, 0x2CF5D));
    h.fire_life = TRY(low_byte(image, 0x2CF9E));
    h.band_start = TRY(low_byte(image, 0x2CFAE));
    h.head_reach = TRY(rom::word_i(image, 0x2C708));
    h.head_rest_y = TRY(fixed(image, 0x2C854));
    h.head_hold_ticks = TRY(low_byte(image, 0x2C6D0));
    h.head_speed = TRY(rom::word_i(image, 0x2C7A2));
    // Only the high word of the operand is the offset.
    h.head_drool = static_cast<std::int16_t>(TRY(rom::raw_pointer(image, 0x2C678)) >> 16);
    h.head_mapping = TRY(rom::word(image, HEAD_MAPPING));
    h.drool_mapping = TRY(rom::word(image, 0x2CD0E));

    // Both lists are reached through pointers, and a patch list without its zero end fails the
    // whole load.
    for (std::size_t k = 0; k < PATCH_POINTERS.size(); ++k) h.patch_lists[k] = TRY(patch_list(image, PATCH_POINTERS[k]));
    for (std::size_t k = 0; k < PLANE_CUES.size(); ++k) h.plane_cues[k] = TRY(rom::pointer(image, PLANE_CUES[k]));
    // Both colour tables are reached through pointers and hold 16 words each.
    h.fire_colours = TRY(colours_at(image, FIRE_COLOURS));
    h.calm_colours = TRY(colours_at(image, CALM_COLOURS));
    return h;
}

}  // namespace bosses::boss3
