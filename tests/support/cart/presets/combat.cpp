/*
 * Builds and writes the combat data of synthetic cartridges. This covers per-code score, damage
 * and health entries with a small handler routine each, sprite mappings, drip constants, per-stage
 * object lists, object tables and the laser room's constants. default_combat assembles fixed
 * values. write_combat places the variable-length parts (handlers, object lists and their pointer
 * tables) through Cartridge::place and returns their addresses in Written, so tests can find them.
 * build runs stage::write_stages and write_combat on one cartridge, and default_build caches that
 * result. set_health, set_object_list and object_list_pointer patch an image that is already
 * rendered.
 */
#include "support/cart/presets/combat.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/presets/effects.hpp"
#include "support/cart/words.hpp"

#include <algorithm>
#include <tuple>

namespace support::combat {

namespace {

// The cartridge's own addresses, from its layout.
constexpr std::uint32_t HANDLERS = 0x12E9A;
// Four bytes per code: the score word, the contact damage byte and the health-minus-one byte.
// Codes step by 4, so code 4 * i lands at SCORES + 4 * i.
constexpr std::uint32_t SCORES = 0x68A8;
// One longword per round and substage, at index 8 * (substage - 1) + (round - 1).
constexpr std::uint32_t STAGE_OBJECTS = 0x27178;
constexpr std::uint32_t FLAMMABLE_INDEX = 0x374BB;
// Lists are 8 bytes each, so list 2 spans $374B6..$374BD. Index offsets below 3 would fall inside
// it, and the lists are written after the index bytes. The defaults use offsets 3 and 4.
constexpr std::uint32_t FLAMMABLE_LISTS = 0x374A6;
// Route offset words first, then the route lists, with offsets counted from ROUTES.
constexpr std::uint32_t ROUTES = 0x291FC;


template <std::size_t N>
void signed_words(Cartridge& cart, std::uint32_t at, const std::array<std::int16_t, N>& values) {
    // N consecutive words from at, each signed value stored as its raw word.
    for (std::size_t i = 0; i < N; ++i) cart.word(static_cast<std::uint32_t>(at + 2 * i), u16(values[i]));
}

// Linear search of the 45 codes listed below. Code 0 is not among them, so it gets a placeholder
// mapping in default_combat.
bool ported(std::uint16_t code) {
    static constexpr std::uint16_t CODES[] = {
        0x14, 0x24, 0x44, 0xB4, 0xB8, 0x04, 0x08, 0x0C, 0x1C, 0x2C, 0x40, 0x94, 0xB0, 0xE0, 0x64,
        0x98, 0xA4, 0xA8, 0xC0, 0xCC, 0xFC, 0x18, 0x30, 0x38, 0x3C, 0x60, 0x68, 0x6C, 0x70, 0xE4,
        0x10, 0x28, 0x8C, 0x90, 0x9C, 0xC8, 0xF8, 0x50, 0xC4, 0xDC, 0xE8, 0xEC, 0xF0, 0x78, 0x7C,
    };
    for (std::uint16_t c : CODES)
        if (c == code) return true;
    return false;
}

// A single piece at (-8, -16) with size byte 5, under the given header.
MappingDef one_piece(std::uint16_t tile, std::array<std::uint8_t, 4> header = {0, 0xF8, 8, 8}) {
    return MappingDef{header, {{-8, -16, tile, 0x05}}};
}

void write_drips(Cartridge& cart, const Drips& d) {
    cart.word(0x22E76, d.particle_base);
    cart.words(0x22E7E, d.particle_offsets);
    cart.word(0x22D66, d.splash_select);
    cart.word(0x22DC8, d.frame_base);
    // Entry e is a word pair at $22DD8 + 4 * e. The 16 default entries end at $22E17.
    for (std::size_t e = 0; e < d.frame_entries.size(); ++e)
        cart.word(static_cast<std::uint32_t>(0x22DD8 + 4 * e), d.frame_entries[e].first)
            .word(static_cast<std::uint32_t>(0x22DDA + 4 * e), d.frame_entries[e].second);
    cart.word(0x9194, u16(d.drip1_x)).word(0x91A0, u16(d.drip1_y));
    cart.word(0x9278, d.drip2_x_mask).word(0x927C, u16(d.drip2_x));
    cart.word(0x923A, d.drip2_art_a).word(0x92A2, d.drip2_art_b);
    cart.word(0x923C, d.drip2_words[0]).word(0x9240, d.drip2_words[1]).word(0x9242, d.drip2_words[2]);
    cart.word(0x932C, u16(d.drift_a)).word(0x9344, u16(d.drift_b));
    cart.bytes(0x9358, d.drip_bytes);
    cart.word(0x9440, d.drip3_x_mask).word(0x9444, u16(d.drip3_x));
    // drip3's frames use the same pair layout, starting from $93FC.
    for (std::size_t i = 0; i < d.drip3_frames.size(); ++i)
        cart.word(static_cast<std::uint32_t>(0x93FC + 4 * i), d.drip3_frames[i].first)
            .word(static_cast<std::uint32_t>(0x93FE + 4 * i), d.drip3_frames[i].second);
    cart.word(0x2177C, d.step_word).word(0x21796, u16(d.step_offset));
    cart.word(0x217A0, d.step_instruction).word(0x217A8, u16(d.step_limit));
    cart.longword(0x91BE, d.drip1_speed);
    cart.word(0x9254, d.drip2_timer_mask).word(0x9258, d.drip2_timer_base);
    cart.word(0x92E8, u16(d.drift_c));
    cart.word(0x941C, d.drip3_timer_mask).word(0x9420, d.drip3_timer_base);
    cart.word(0x9454, u16(d.drip3_y)).word(0x22D9C, u16(d.drift_d));
    cart.longword(0x22D52, d.sink_long).word(0x22E4E, u16(d.sink_word));
    cart.word(0x9174, d.drip1_tick_mask).word(0x91AA, d.drip1_y_mask);
    cart.word(0x91CE, d.drip1_fall_mask).word(0x91D4, d.drip1_fall);
    cart.word(0x91DC, d.drip_mapping).word(0x91E2, d.drip1_art).word(0x9472, d.drip3_fall);
}

void write_tables(Cartridge& cart, const ObjectTables& t, Written& out) {
    for (std::size_t k = 0; k < t.burst_pieces.size(); ++k)
        signed_words(cart, static_cast<std::uint32_t>(0x299EC + 10 * k), t.burst_pieces[k]);
    cart.bytes(0x35D8C, t.pickup_sound);
    // The route lists follow their offset words.
    std::uint32_t at = ROUTES + 8;
    for (std::size_t k = 0; k < t.routes.size(); ++k) {
        cart.word(static_cast<std::uint32_t>(ROUTES + 2 * k), static_cast<std::uint16_t>(at - ROUTES));
        out.routes[k] = at;
        for (const auto& [dx, dy] : t.routes[k]) {
            // dx and dy are stored as one byte each.
            cart.byte(at, static_cast<std::uint8_t>(dx)).byte(at + 1, static_cast<std::uint8_t>(dy));
            at += 2;
        }
    }
    cart.word(0x2970A, t.box_mapping_base).word(0x27110, t.box_mapping_offset);
    cart.byte(0x29707, t.box_material);
    for (std::size_t i = 0; i < 4; ++i) {
        cart.byte(static_cast<std::uint32_t>(0x29798 + i), static_cast<std::uint8_t>(t.box_body[i]));
        cart.byte(static_cast<std::uint32_t>(0x2978A + i), static_cast<std::uint8_t>(t.box_target[i]));
    }
    cart.word(0x2975A, u16(t.box_top)).word(0x29760, u16(t.box_top_low));
    cart.word(0x2976E, t.box_pose_group).word(0x29778, u16(t.box_height));
    signed_words(cart, 0x35D6C, t.pickup_mappings);
    signed_words(cart, 0x35D7C, t.pickup_scores);
    cart.word(0x35EA4, u16(t.pickup_wait)).word(0x35EC8, u16(t.pickup_blink_period));
    cart.word(0x36156, u16(t.pickup_blinks)).word(0x35F04, u16(t.pickup_rise_time));
    cart.longword(0x35F0A, t.pickup_rise_speed);
    sequence(cart, 0x35D26, t.pickup_vanish);
    cart.byte(0x12571, t.extra_life_row);
    cart.byte(0x35F73, t.shuriken_amounts[0]).byte(0x35F81, t.shuriken_amounts[1]);
    cart.word(0x35FAC, t.shuriken_max).byte(0x35FC3, t.health_amount);
    cart.byte(0x360A7, t.ninjutsu_max).byte(0x3603F, t.power_max);
    signed_words(cart, 0x36C1C, t.debris_mappings);
    signed_words(cart, 0x36C66, t.debris_angles);
    cart.word(0x36CC2, u16(t.debris_delay)).word(0x36CBC, u16(t.debris_gravity));
    sequence(cart, 0x36C24, t.debris_anim);
    sequence(cart, 0x36878, t.smoke_anim);
    cart.word(0x1D582, t.bomb_mapping).word(0x1D588, u16(t.bomb_fuse)).word(0x1D598, u16(t.bomb_step));
    signed_words(cart, 0x1D4C6, t.bomb_frames);
    cart.word(0x1D5C8, u16(t.bomb_step_touched)).word(0x1D610, u16(t.bomb_flash_time));
    cart.word(0x1D61E, t.bomb_flash_mapping);
    signed_words(cart, 0x1D0E2, t.flame_angles);
    cart.word(0x1D170, u16(t.flame_gravity));
    sequence(cart, 0x1D0D4, t.flame_anim);
    // Flame damage uses the fixed shot code 3 in the shared damage table.
    cart.byte(address::SHOT_DAMAGE + 3, t.flame_damage).word(0x1D10E, u16(t.flame_rise));
    cart.word(0x1D65A, t.fire_drop_instruction).word(0x1D6C4, u16(t.fire_time));
    cart.word(0x375BE, u16(t.fire_spread_delay)).word(0x1D682, u16(t.fire_step));
    sequence(cart, 0x37516, t.fire_anim);
}

void write_laser(Cartridge& cart, const LaserTables& l) {
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Bracket records are 8 bytes apart, with art, dx and dy words at offsets 0, 2 and 4.
        cart.word(0x265B6 + 8 * k, l.bracket_art[k]).word(0x265B8 + 8 * k, u16(l.bracket_dx[k]));
        cart.word(0x265BA + 8 * k, u16(l.bracket_dy[k]));
    }
    cart.byte(0x2A057, l.room_sound).byte(0x2A19B, l.alarm_start_sound).byte(0x269C1, l.fire_sound);
    cart.byte(0x2A18D, l.alarm_damage).byte(0x2A167, l.flash_level_byte).word(0x2A178, l.flash_colour);
    cart.byte(0x2A1B9, l.alarm_length).byte(0x2A1E5, l.flash_mask);
    cart.word(0x265D8, l.bracket_art_base).word(0x26614, u16(l.bracket_time));
    cart.word(0x2677E, u16(l.bracket_x)).word(0x2678A, u16(l.bracket_y));
    cart.word(0x266C6, l.scan_mapping).word(0x266D4, l.scan_art).word(0x266FA, u16(l.scan_offset));
    cart.word(0x26774, l.head_art);
    signed_words(cart, 0x267B4, l.head_mappings);
    cart.word(0x2687E, l.head_blink).word(0x267EE, u16(l.head_left)).word(0x267F6, u16(l.head_width));
    cart.word(0x2680A, u16(l.head_top)).word(0x26812, u16(l.head_height));
    cart.word(0x2683A, u16(l.lock_height)).word(0x26852, u16(l.lock_range));
    cart.word(0x268BA, l.beam_idle_mapping).word(0x268C0, l.beam_art).word(0x268EE, l.beam_mapping);
    signed_words(cart, 0x26A28, l.charge_mappings);
    cart.word(0x26976, u16(l.beam_x)).word(0x26986, u16(l.beam_y)).word(0x26996, u16(l.warmup));
    cart.word(0x26B32, l.spark_mapping).word(0x26B38, l.spark_art).word(0x26B52, u16(l.spark_rise));
    cart.longword(0x26B76, l.spark_gravity).word(0x26BA2, u16(l.spark_band));
    cart.word(0x262C2, u16(l.orbit_radius)).word(0x262C8, u16(l.orbit_life)).word(0x262CE, l.orbit_mapping);
    cart.word(0x26A8E, u16(l.orbit_rise));
    cart.word(0x26BB0, l.emitter_mapping).word(0x26BB6, l.emitter_art).word(0x26BDE, u16(l.emitter_y));
    cart.word(0x2A070, u16(l.emitter_x0)).word(0x2A08C, u16(l.emitter_x1));
}

// Distinct values, brackets sliding out toward the four corners.
LaserTables default_laser() {
    LaserTables l;
    l.bracket_art = {0x2500, 0x2508, 0x2510, 0x2518};
    l.bracket_dx = {-2, 2, -2, 2};
    l.bracket_dy = {-1, -1, 1, 1};
    l.room_sound = 30;
    l.alarm_start_sound = 31;
    l.fire_sound = 32;
    l.alarm_damage = 3;
    l.flash_level_byte = 7;
    l.flash_colour = 0x0EEE;
    l.alarm_length = 24;
    l.flash_mask = 4;
    l.bracket_art_base = 480;
    l.bracket_time = 12;
    l.bracket_x = 16;
    l.bracket_y = 24;
    l.scan_mapping = 481;
    l.scan_art = 0x4520;
    l.scan_offset = 8;
    l.head_art = 0x4530;
    l.head_mappings = {482, 483, 484, 485};
    l.head_blink = 0x0800;
    l.head_left = 32;
    l.head_width = 256;
    l.head_top = 16;
    l.head_height = 160;
    l.lock_height = 32;
    l.lock_range = 4;
    l.beam_idle_mapping = 486;
    l.beam_art = 0x4540;
    l.beam_mapping = 487;
    l.charge_mappings = {488, 489, 490, 491};
    l.beam_x = 160;
    l.beam_y = 40;
    l.warmup = 20;
    l.spark_mapping = 492;
    l.spark_art = 0x4550;
    l.spark_rise = 200;
    l.spark_gravity = 0x4000;
    l.spark_band = 224;
    l.orbit_radius = 24;
    l.orbit_life = 40;
    l.orbit_mapping = 493;
    l.orbit_rise = -8;
    l.emitter_mapping = 499;
    l.emitter_art = 0x4560;
    l.emitter_y = 136;
    l.emitter_x0 = 136;
    l.emitter_x1 = 424;
    return l;
}

ObjectTables default_tables() {
    ObjectTables t;
    for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t f = 0; f < 5; ++f) t.burst_pieces[k][f] = static_cast<std::int16_t>(10 * k + f) - 20;
    t.pickup_sound = {3, 4, 5, 6, 7, 8, 9, 10};
    t.routes[0] = {{1, 0}, {0, -2}, {-3, 4}, {0, 0}};
    // 64 steps with dx cycling -1, 0, 1 and dy always 1. Each pair takes two bytes at its route's
    // address.
    for (int i = 0; i < 64; ++i) t.routes[1].push_back({static_cast<std::int8_t>(i % 3 - 1), 1});
    t.routes[2] = {{0, 0}};
    t.routes[3] = {{2, 2}, {0, 0}, {5, 5}};  // nothing after the end pair is read
    t.box_mapping_base = 400;
    t.box_mapping_offset = 12;
    t.box_material = 7;
    t.box_body = {0, -16, 16, 16};
    t.box_target = {-2, -14, 12, -1};
    t.box_top = 20;
    t.box_top_low = 12;
    t.box_pose_group = 0x28;
    t.box_height = 32;
    // The final -1 mapping and -5 score are written as their raw words by signed_words.
    t.pickup_mappings = {410, 411, 412, 413, 414, 415, 416, -1};
    t.pickup_scores = {100, 200, 500, 1000, 300, 400, 2000, -5};
    t.pickup_wait = 180;
    t.pickup_blink_period = 4;
    t.pickup_blinks = 30;
    t.pickup_rise_time = 24;
    t.pickup_rise_speed = 0xFFFF0000;
    t.pickup_vanish = {420, 421, 422, 423};
    t.extra_life_row = 12;
    t.shuriken_amounts = {10, 30};
    t.shuriken_max = 99;
    t.health_amount = 4;
    t.ninjutsu_max = 3;
    t.power_max = 2;
    t.debris_mappings = {430, 431, 432, 433};
    t.debris_angles = {0x80, 0x100, -0x80, 0x300};
    t.debris_delay = 6;
    t.debris_gravity = 0x2000;
    t.debris_anim = {434, 435, 436};
    t.smoke_anim = {440, 441, 442, 443, 444};
    t.bomb_mapping = 450;
    t.bomb_fuse = 60;
    t.bomb_step = 20;
    t.bomb_frames = {451, 452, 453, 454, 455, 456};
    t.bomb_step_touched = 8;
    t.bomb_flash_time = 16;
    t.bomb_flash_mapping = 457;
    t.flame_angles = {0x40, 0x100, 0x1C0};
    t.flame_gravity = 0x1800;
    t.flame_anim = {460, 461, 462};
    t.flame_damage = 3;
    t.flame_rise = -24;
    t.fire_drop_instruction = 0x5A48;  // ADDQ.W #5,A0
    t.fire_time = 40;
    t.fire_spread_delay = 12;
    t.fire_step = 16;
    t.fire_anim = {470, 471};
    return t;
}

// Stage objects for every substage of the stages: a record per part, more in
// 1-1, a zero first long in 1-2, and 2-2's parts differing although only part
// 0's list is used there.
std::map<std::pair<unsigned, unsigned>, std::vector<std::vector<ObjectRecord>>> default_stage_objects() {
    const stage::Stages stages = stage::default_stages();
    std::map<std::pair<unsigned, unsigned>, std::vector<std::vector<ObjectRecord>>> out;
    for (unsigned r = 1; r <= stages.rounds.size(); ++r)
        for (unsigned s = 1; s <= stages.rounds[r - 1].substages.size(); ++s) {
            // The entry is created before the 1-2 skip, so 1-2 exists with no parts. write_combat
            // then points it at a single zero longword.
            auto& parts = out[{r, s}];
            if (r == 1 && s == 2) continue;
            for (unsigned p = 0; p < stages.rounds[r - 1].substages[s - 1].parts.size(); ++p) {
                const auto base = static_cast<std::int16_t>(100 * r + 10 * s + p);
                // Record ranges and positions derive from base = 100r + 10s + p. For round 1,
                // substage 1, part 0, base is 110, the kind is 2, x spans 110..430, and the
                // position is (150, 180).
                parts.push_back({ObjectRecord{static_cast<std::uint16_t>((r + s + p) % 18), base, static_cast<std::int16_t>(base + 320),
                                              -64, 240, static_cast<std::int16_t>(base + 40), 180,
                                              static_cast<std::uint16_t>(p)}});
            }
        }
    // Two extra records in 1-1's part 0. This requires the stages to give 1-1 at least one part.
    auto& first = out[{1, 1}][0];
    first.push_back({8, -64, 400, -32, 300, 200, 160, 0x0102});
    first.push_back({1, 0x100, 0x500, 0, 224, 0x180, 0x90, 0x8000});
    return out;
}

}  // namespace

void write_mapping_bytes(Cartridge& cart, std::uint16_t number, const Bytes& bytes) {
    // Raw bytes are passed straight through, for mappings that MappingDef cannot express.
    cart.sprite_mapping(number, bytes);
}

void write_mapping(Cartridge& cart, std::uint16_t number, const MappingDef& mapping) {
    // Header bytes first, then 6 bytes per piece: x, y, the tile word, the size byte, and a flag
    // that is 1 only on the last piece. one_piece therefore writes 10 bytes ending in 1. With no
    // pieces only the header is written.
    Bytes bytes(mapping.header.begin(), mapping.header.end());
    for (std::size_t i = 0; i < mapping.pieces.size(); ++i) {
        const MappingDef::Piece& p = mapping.pieces[i];
        bytes.push_back(static_cast<std::uint8_t>(p.x));
        bytes.push_back(static_cast<std::uint8_t>(p.y));
        push_word(bytes, p.tile);
        bytes.push_back(p.size);
        bytes.push_back(i + 1 == mapping.pieces.size() ? 1 : 0);
    }
    write_mapping_bytes(cart, number, bytes);
}

Combat default_combat() {
    Combat c;
    for (std::uint16_t i = 0; i < 64; ++i) {
        const auto code = static_cast<std::uint16_t>(4 * i);
        CodeDef& d = c.codes[i];
        // Score digits come from i: i = 23 gives 0x0100 + 3 * 0x10 + 2 * 0x1000 = 0x2130.
        d.score = static_cast<std::uint16_t>(0x0100 + (i % 10) * 0x10 + (i / 10) * 0x1000);
        d.contact_damage = static_cast<std::uint8_t>(1 + i % 4);
        d.health_minus_one = static_cast<std::uint8_t>(i % 8);
        // A routine that sets its object's fields; unported codes name their
        // placeholder after a MOVE.W to another field.
        d.handler = {NOP, move_w_mapping(0), 0x0003, 0x0008};
        if (!ported(code)) {
            const auto mapping = static_cast<std::uint16_t>(330 + i);
            // Unported code 4 * i gets mapping 330 + i, and one_piece draws that mapping with tile
            // 0x2000 | i. Code 0 therefore uses mapping 330.
            d.handler.insert(d.handler.end(), {move_w_mapping(i % 8), mapping, 0x000A});
            c.mappings[mapping] = one_piece(static_cast<std::uint16_t>(0x2000 | i));
        }
        // Every handler ends in RTS, so none is empty and each one is placed.
        d.handler.push_back(RTS);
    }
    // Particles: even numbers all high priority, odd ones mixed.
    for (std::uint16_t i = 0; i < 8; ++i) {
        MappingDef m = one_piece(static_cast<std::uint16_t>(0x8000 | (0x100 + i)));
        // The odd-numbered particles get a second piece whose tile lacks the 0x8000 bit.
        if (i % 2 == 1) m.pieces.push_back({0, 0, static_cast<std::uint16_t>(0x0200 + i), 0x00});
        c.mappings[static_cast<std::uint16_t>(300 + i)] = m;
    }
    for (std::uint16_t e = 0; e < 16; ++e) {
        // Entries map e to 0x2000 + 0x10 * e. Mappings 310..325 each get one piece, and every
        // third piece (e % 3 == 0) carries 0x8000.
        c.drips.frame_entries[e] = {e, static_cast<std::uint16_t>(0x2000 + 0x10 * e)};
        c.mappings[static_cast<std::uint16_t>(310 + e)] =
            one_piece(static_cast<std::uint16_t>((e % 3 == 0 ? 0x8000 : 0) | (0x300 + e)));
    }
    // The lifts' decks: 48 wide and 8 deep, their top at the lift's position,
    // where a lift carries the player's feet. No default record makes a lift,
    // so only images that place one show them.
    for (const std::uint16_t lift : {std::uint16_t{244}, std::uint16_t{262}})
        c.mappings[lift] = one_piece(0x2010, {0, 4, 24, 4});
    c.stage_objects = default_stage_objects();
    c.tables = default_tables();
    c.laser = default_laser();
    c.flammable_index = {{3, 1}, {4, 2}};
    c.flammable_lists = {{1, {5, 9, 0, 11, 12, 13, 14, 15}}, {2, {1, 2, 3, 4, 5, 6, 7, 8}}};
    return c;
}

Written write_combat(Cartridge& cart, const Combat& combat) {
    Written out;
    for (std::uint16_t i = 0; i < 64; ++i) {
        const auto code = static_cast<std::uint16_t>(4 * i);
        const CodeDef& d = combat.codes[i];
        cart.word(SCORES + code, d.score).byte(SCORES + code + 2u, d.contact_damage).byte(SCORES + code + 3u, d.health_minus_one);
        Bytes routine;
        for (std::uint16_t w : d.handler) push_word(routine, w);
        // An empty handler gets pointer 0 and no placed routine.
        const std::uint32_t at = routine.empty() ? 0 : cart.place(routine);
        cart.pointer(HANDLERS + code, at);
        out.handlers[code] = at;
    }
    for (const auto& [number, mapping] : combat.mappings) write_mapping(cart, number, mapping);
    write_drips(cart, combat.drips);

    for (const auto& [stage, parts] : combat.stage_objects) {
        const auto [round, substage] = stage;
        Bytes table;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            Bytes list;
            for (const ObjectRecord& r : parts[p]) {
                push_word(list, r.kind);
                // Each record is 16 bytes: the kind, six signed words, then the param. An 0xFFFF
                // word after the last record ends the list.
                for (std::int16_t v : {r.x0, r.x1, r.y0, r.y1, r.x, r.y}) push_word(list, u16(v));
                push_word(list, r.param);
            }
            push_word(list, 0xFFFF);
            const std::uint32_t at = cart.place(list);
            out.object_lists[{round, substage, static_cast<unsigned>(p)}] = at;
            push_long(table, at);
        }
        // A substage with no parts still gets a one-longword table of 0, so its STAGE_OBJECTS slot
        // points at placed data.
        if (table.empty()) push_long(table, 0);
        // Round 2, substage 3 gives d = 17, so the table pointer goes to STAGE_OBJECTS + 68.
        const std::uint32_t d = 8 * (substage - 1) + (round - 1);
        cart.pointer(STAGE_OBJECTS + 4 * d, cart.place(table));
    }
    write_tables(cart, combat.tables, out);
    write_laser(cart, combat.laser);
    for (const auto& [offset, index] : combat.flammable_index) cart.byte(FLAMMABLE_INDEX + offset, index);
    for (const auto& [index, list] : combat.flammable_lists) cart.bytes(FLAMMABLE_LISTS + 8u * index, list);
    return out;
}

std::vector<std::pair<std::uint32_t, unsigned>> laser_read_order() {
    // Lists every address write_laser writes, in the same order, paired with its width in bytes:
    // 1, 2, or 4 for spark_gravity's longword.
    std::vector<std::pair<std::uint32_t, unsigned>> order;
    const auto words = [&](std::initializer_list<std::uint32_t> at) {
        for (const std::uint32_t a : at) order.emplace_back(a, 2);
    };
    const auto bytes = [&](std::initializer_list<std::uint32_t> at) {
        for (const std::uint32_t a : at) order.emplace_back(a, 1);
    };
    for (std::uint32_t k = 0; k < 4; ++k) words({0x265B6 + 8 * k, 0x265B8 + 8 * k, 0x265BA + 8 * k});
    bytes({0x2A057, 0x2A19B, 0x269C1, 0x2A18D, 0x2A167});
    words({0x2A178});
    bytes({0x2A1B9, 0x2A1E5});
    // The four head mappings ($267B4..$267BA) and the four charge mappings ($26A28..$26A2E) appear
    // as separate words, matching signed_words.
    words({0x265D8, 0x26614, 0x2677E, 0x2678A, 0x266C6, 0x266D4, 0x266FA, 0x26774, 0x267B4, 0x267B6, 0x267B8,
           0x267BA, 0x2687E, 0x267EE, 0x267F6, 0x2680A, 0x26812, 0x2683A, 0x26852, 0x268BA, 0x268C0, 0x268EE,
           0x26A28, 0x26A2A, 0x26A2C, 0x26A2E, 0x26976, 0x26986, 0x26996, 0x26B32, 0x26B38, 0x26B52});
    order.emplace_back(0x26B76, 4);
    words({0x26BA2, 0x262C2, 0x262C8, 0x262CE, 0x26A8E, 0x26BB0, 0x26BB6, 0x26BDE, 0x2A070, 0x2A08C});
    return order;
}

void combat_records(Cartridge& cart) {
    // The stage preset comes first, so the combat data overlays it.
    cart.preset("stage");
    write_combat(cart, default_combat());
}

SUPPORT_CARTRIDGE_PRESET("combat-records",
                         "the stage preset plus per-code tables, handlers, drip constants, stage-object records and "
                         "tables",
                         combat_records);

Built build(const stage::Stages& stages, const Combat& combat) {
    Cartridge cart;
    Built b;
    // The stages go through effects::attach before being written. The combat data is then written
    // to the same cartridge, so both share its placement space.
    b.stage = stage::write_stages(cart, effects::attach(cart, stages));
    b.combat = write_combat(cart, combat);
    b.image = cart.image();
    return b;
}

const Built& default_build() {
    // Built on the first call and shared by every caller afterwards.
    static const Built built = build();
    return built;
}

void set_health(std::vector<std::uint8_t>& image, std::uint16_t code, std::uint8_t health_minus_one) {
    // Same offset as write_combat's health byte. at() throws if the image is too short.
    image.at(SCORES + code + 3u) = health_minus_one;
}

void set_object_list(std::vector<std::uint8_t>& image, unsigned round, unsigned substage, unsigned part,
                     const std::vector<stage::Record>& groups, const std::vector<stage::Record>& spawns) {
    // Four group slots of four words. Slots without a group stay 0xFFFF, and groups beyond four
    // are ignored.
    Bytes list(32, 0xFF);
    for (std::size_t g = 0; g < groups.size() && g < 4; ++g)
        for (std::size_t k = 0; k < 4; ++k) {
            // Each group word is stored high byte first.
            list[8 * g + 2 * k] = static_cast<std::uint8_t>(groups[g][k] >> 8);
            list[8 * g + 2 * k + 1] = static_cast<std::uint8_t>(groups[g][k]);
        }
    for (const stage::Record& r : spawns)
        for (std::uint16_t w : r) push_word(list, w);
    // Four 0xFFFF words after the spawns. With no groups and no spawns the list is 32 + 8 = 40
    // bytes.
    for (int k = 0; k < 4; ++k) push_word(list, 0xFFFF);
    const auto at = static_cast<std::uint32_t>(image.size() - list.size());
    // The list overwrites the image's final list.size() bytes, and the image's size does not
    // change.
    std::copy(list.begin(), list.end(), image.begin() + at);
    const std::uint32_t pointer = object_list_pointer(image, round, substage, part);
    // The part's pointer slot gets the list's address, high byte first.
    for (unsigned i = 0; i < 4; ++i) image[pointer + i] = static_cast<std::uint8_t>(at >> (24 - 8 * i));
}

std::uint32_t object_list_pointer(const std::vector<std::uint8_t>& image, unsigned round, unsigned substage,
                                  unsigned part) {
    // Two levels: the round's longword points at the substage table. Adding 4 * part gives the
    // address of the part's pointer slot, not the list itself.
    const std::uint32_t substages = stage::long_at(image, address::OBJECT_LISTS + 4 * (round - 1));
    return stage::long_at(image, substages + 4 * (substage - 1)) + 4 * part;
}

}  // namespace support::combat
