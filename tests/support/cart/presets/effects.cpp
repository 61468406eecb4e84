/*
 * Builds the stage effects of a synthetic cartridge and writes them into a `Cartridge`.
 * `default_effects` fills every table with simple functions of position. `write_effects` puts each
 * table at its fixed address, or places it, and returns where the placed pieces went. `attach`
 * runs `write_effects` without art tables, sound row or colour lines, then hands the art and the
 * placed scenery tables to the stage description. `stage_image` calls `attach` and
 * `stage::write_stages` on one fresh cartridge, so the effects are written before the stages.
 */
#include "support/cart/presets/effects.hpp"

#include <cmath>

#include "support/cart/addresses.hpp"

namespace support::effects {

namespace {

// Written in front of scenery operands, so each operand sits in the word after its instruction
// word (see `write_effects`).
constexpr std::uint16_t MOVE_W_IMM_D_A1 = 0x337C;
constexpr std::uint16_t LEA_ABS_A2 = 0x45F9;

// `count` frames of `tiles` tiles each, taken one after another from `from`
// bytes into the art buffer, all shown at tile `destination`.
std::vector<Entry> frames(std::uint32_t from, std::size_t count, std::size_t tiles, std::uint16_t destination) {
    // Each frame is 32 bytes per tile, so frames(0x200, 4, 4, 0x124) gives sources ART_RAM +
    // 0x200, + 0x280, + 0x300 and + 0x380, all to tile 0x124.
    std::vector<Entry> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({ART_RAM + from + static_cast<std::uint32_t>(32 * tiles * i), destination});
    return out;
}

// The art's streams, then the bank's table of pointers to them.
std::uint32_t place_table(Cartridge& cart, std::uint32_t bank, const std::map<std::uint32_t, Bytes>& art,
                          std::map<std::uint32_t, std::uint32_t>& streams) {
    // Streams are corlith-encoded and placed before the table, so their addresses are known when
    // the entries are filled; `streams` keeps them by table offset for the caller.
    for (const auto& [offset, data] : art) streams[offset] = cart.place(encode_corlith(data));
    // The table is made with 32 entries however many streams there are.
    const std::uint32_t table = cart.art_table(bank, 32);
    for (const auto& [offset, at] : streams) cart.art_table_entry(bank, offset, at);
    return table;
}

}  // namespace

Bytes art_tiles(std::uint32_t seed, std::size_t tiles) {
    // Byte i belongs to tile i >> 5 and sits at i & 31 within it; the value is seed * 31 + tile *
    // 17 + byte + 1, cut to 8 bits. For example, seed 2, tile 1, byte 0 gives 62 + 17 + 0 + 1 =
    // 80.
    Bytes out(32 * tiles);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(seed * 31 + (i >> 5) * 17 + (i & 31) + 1);
    return out;
}

Effects default_effects() {
    Effects s;
    // The tables cover PALETTE_TABLES up to PALETTE_TABLES_END; the filler (i * 7 + 3) & 0x0E is
    // always even, from 0 to 14.
    s.palette_tables.resize(PALETTE_TABLES_END - PALETTE_TABLES);
    for (std::size_t i = 0; i < s.palette_tables.size(); ++i)
        s.palette_tables[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0x0E);
    // Index tables kept inside the tables, the flash rows ended after five.
    const auto at = [&](std::uint32_t a) -> std::uint8_t& { return s.palette_tables.at(a - PALETTE_TABLES); };
    for (std::uint32_t v = 0; v < 16; ++v) {
        at(0xCD2 + v) = static_cast<std::uint8_t>(v & 7);
        at(0xCE2 + v) = static_cast<std::uint8_t>(1u << (v & 7));
        at(0xF86 + v) = static_cast<std::uint8_t>(v % 5);
        at(0x11D0 + v) = static_cast<std::uint8_t>(v);
    }
    for (std::uint32_t v = 0; v < 64; ++v) at(0x1190 + v) = static_cast<std::uint8_t>(v & 7);
    // Byte 0 of each 8-byte row from $B86 is 0x80 from row 5 on, and 0 in rows 0 to 4.
    for (std::uint32_t row = 0; row < 16; ++row) at(0xB86 + 8 * row) = row >= 5 ? 0x80 : 0x00;
    // Sound row 3, so `write_effects` writes the sound command at EFFECT_ROWS + 48.
    at(SOUND_ROW) = 3;

    // Art for every routine: $390F4's two lists, $3929E's five channels and
    // the four streams $393CA assembles.
    s.foreground_art[12] = art_tiles(1, 80);
    s.foreground_art[116] = art_tiles(2, 16);
    s.foreground_art[60] = art_tiles(3, 64);
    s.foreground_art[92] = art_tiles(4, 32);
    s.foreground_art[108] = art_tiles(5, 56);
    s.background_art[44] = art_tiles(6, 16);
    s.foreground_art[28] = art_tiles(7, 64);

    // Keyed by the list's cartridge address; `write_effects` writes each list there.
    s.animation_lists[0x39144] = frames(0, 20, 4, 0x100);
    s.animation_lists[0x39256] = frames(0, 4, 4, 0x110);
    s.animation_lists[0x392E2] = frames(0x000, 4, 4, 0x120);
    s.animation_lists[0x392FA] = frames(0x200, 4, 4, 0x124);
    s.animation_lists[0x39312] = frames(0x400, 4, 4, 0x128);
    s.animation_lists[0x3932A] = frames(0x600, 4, 2, 0x12C);
    s.animation_lists[0x39342] = frames(0x700, 4, 2, 0x12E);
    s.animation_lists[0x39494] = frames(0x000, 8, 8, 0x140);
    s.animation_lists[0x39518] = frames(0x800, 2, 24, 0x140);
    s.animation_lists[0x394C4] = frames(0xD00, 6, 8, 0x158);
    s.animation_lists[0x394E8] = frames(0x1300, 8, 2, 0x160);

    s.kind0_positions = {0x0040, 0x0050, 0x0140, 0x0150, 0x0240, 0x0250, 0x0340, 0x0350};
    s.mappings[901] = {{-8, -16, 0x2010, 0x05}};
    s.mappings[902] = {{0, 0, 0x2020, 0x0F}, {32, 0, 0x2030, 0x00}};
    s.mappings[903] = {{4, 4, 0x4040, 0x0A}};
    // The first table has three records and keeps bit 15 clear. The second is flagged empty and
    // has no records. Both end with the end record.
    s.scenery_tables = {
        {false, {{0, 0x10, 0}, {4, -0x20, 0}, {12, 0x30, 903}}, true},
        {true, {}, true},
    };
    for (std::size_t i = 0; i < s.sine.size(); ++i)
        s.sine[i] = static_cast<std::int16_t>(std::lround(16384.0 * std::sin(6.283185307179586 * static_cast<double>(i) / 1024.0)));
    s.event_background.resize(400);
    for (std::size_t i = 0; i < 400; ++i) s.event_background[i] = static_cast<std::uint8_t>(i % 97);
    s.event_palettes = {10, 11, 12, 13};
    for (std::uint8_t n : s.event_palettes) {
        ColourLine line;
        // Colour c of line n is (n + c) * 0x0222 masked to 0x0EEE; n = 10, c = 0 gives 0x1554 &
        // 0x0EEE = 0x0444.
        for (std::uint16_t c = 0; c < 16; ++c) line[c] = static_cast<std::uint16_t>(((n + c) * 0x0222) & 0x0EEE);
        s.colour_lines[n] = line;
    }
    return s;
}

Written write_effects(Cartridge& cart, const Effects& e) {
    Written out;
    cart.bytes(PALETTE_TABLES, e.palette_tables);
    // A table too short to reach SOUND_ROW falls back to row 0.
    const std::uint8_t row = e.palette_tables.size() > SOUND_ROW - PALETTE_TABLES
                                 ? e.palette_tables[SOUND_ROW - PALETTE_TABLES] : 0;
    // Rows are 16 bytes apart; nothing is written when the command is unset.
    if (e.sound_command) cart.byte(address::EFFECT_ROWS + 16u * row, *e.sound_command);

    // Skipped when `attach` hands the art to the stage instead.
    if (e.art_tables) {
        out.foreground_table = place_table(cart, address::FOREGROUND_BANK, e.foreground_art, out.foreground_streams);
        out.background_table = place_table(cart, address::BACKGROUND_BANK, e.background_art, out.background_streams);
    }
    for (const auto& [list, entries] : e.animation_lists) {
        Bytes bytes;
        for (const auto& [source, destination] : entries) {
            // Each entry is 6 bytes: the source's high word, its low word, then the destination
            // tile.
            push_word(bytes, static_cast<std::uint16_t>(source >> 16));
            push_word(bytes, static_cast<std::uint16_t>(source));
            push_word(bytes, destination);
        }
        cart.bytes(list, bytes);
    }

    // The scenery routine's instructions and their operands.
    Bytes positions;
    for (std::uint16_t w : e.kind0_positions) push_word(positions, w);
    out.positions = cart.place(positions);
    // Each operand goes two bytes after its instruction word, inside the scenery routine.
    cart.word(0x39D50, MOVE_W_IMM_D_A1).word(0x39D52, e.kind0_mapping);
    cart.word(0x39D56, LEA_ABS_A2).pointer(0x39D58, out.positions);
    cart.word(0x39D94, MOVE_W_IMM_D_A1).word(0x39D96, e.kind4_mapping);
    cart.word(0x39D9A, MOVE_W_IMM_D_A1).word(0x39D9C, e.kind4_anchor_y);
    cart.word(0x39DD6, MOVE_W_IMM_D_A1).word(0x39DD8, e.kind12_anchor_y);
    for (const SceneryTable& table : e.scenery_tables) {
        Bytes bytes;
        // Header: a word with bit 15 set when the table is flagged empty, then a zero word. Each
        // record is 8 bytes (kind, anchor x, zero, mapping). 0xFFFF ends the table only when
        // `terminated` is set.
        push_word(bytes, table.empty ? 0x8000 : 0x0000);
        push_word(bytes, 0);
        for (const SceneryRecord& r : table.records) {
            push_word(bytes, r.kind);
            push_word(bytes, static_cast<std::uint16_t>(r.anchor_x));
            push_word(bytes, 0);
            push_word(bytes, r.mapping);
        }
        if (table.terminated) push_word(bytes, 0xFFFF);
        out.scenery_tables.push_back(cart.place(bytes));
    }

    for (const auto& [number, pieces] : e.mappings) {
        // Four zero bytes, then 6 bytes per piece. The last byte of a piece is 1 only on the final
        // piece, which marks the end.
        Bytes bytes{0, 0, 0, 0};
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            bytes.push_back(static_cast<std::uint8_t>(p.x));
            bytes.push_back(static_cast<std::uint8_t>(p.y));
            push_word(bytes, p.tile);
            bytes.push_back(p.size);
            bytes.push_back(i + 1 == pieces.size() ? 1 : 0);
        }
        cart.sprite_mapping(number, bytes);
    }

    Bytes sine;
    for (std::int16_t v : e.sine) push_word(sine, static_cast<std::uint16_t>(v));
    cart.bytes(SINE, sine);

    // Left untouched when empty, so a test can keep other bytes there.
    if (!e.event_background.empty()) cart.bytes(EVENT_BACKGROUND, encode_corlith(e.event_background));
    cart.bytes(EVENT_PALETTES, e.event_palettes);
    for (const auto& [n, line] : e.colour_lines) cart.colour_line(n, line);
    return out;
}

stage::Stages attach(Cartridge& cart, stage::Stages stages, Effects effects) {
    // `effects` is a copy, so these resets never reach the caller. The stage places the art, and
    // the sound and stage presets own the rows and colour lines.
    effects.art_tables = false;
    effects.sound_command.reset();
    effects.colour_lines.clear();
    const Written written = write_effects(cart, effects);
    constexpr std::uint32_t ANIMATIONS[] = {TWO_LISTS, FIVE_CHANNELS, ASSEMBLED, NO_ANIMATION};
    for (std::size_t r = 0; r < stages.rounds.size(); ++r)
        for (std::size_t s = 0; s < stages.rounds[r].substages.size(); ++s) {
            auto& sub = stages.rounds[r].substages[s];
            // Index (3r + s) mod count: round 1, substage 1 gives 4, so palette routine $FA6 and
            // animation 4 mod 4 = 0, $390F4.
            sub.palette_routine = PALETTE_ROUTINES[(3 * r + s) % std::size(PALETTE_ROUTINES)];
            sub.animation = ANIMATIONS[(3 * r + s) % std::size(ANIMATIONS)];
            // With the two default tables, r + s even picks the first one; substages keep their
            // own scenery when no tables were placed.
            if (!written.scenery_tables.empty()) sub.scenery = written.scenery_tables[(r + s) % written.scenery_tables.size()];
        }
    // Overwrites any stage stream already at the same offset.
    for (const auto& [offset, data] : effects.foreground_art) stages.foreground_streams[offset] = data;
    for (const auto& [offset, data] : effects.background_art) stages.background_streams[offset] = data;
    return stages;
}

std::vector<std::uint8_t> stage_image(const stage::Stages& stages, const Effects& effects) {
    Cartridge cart;
    // `attach` runs first as the argument, so the effects land on the cartridge before the stages
    // are written.
    stage::write_stages(cart, attach(cart, stages, effects));
    return cart.image();
}

}  // namespace support::effects
