// The image a game run reads: every subsystem's preset on one cartridge, and
// the tables only the game reads.

#include "support/cart/presets/game.hpp"

#include <vector>

#include "support/cart/cartridge.hpp"

namespace support {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian: the high byte goes first.
void push_word(Bytes& b, std::uint16_t w) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
}

template <std::size_t N>
Bytes metatile_list(const std::array<game_tables::Cell, N>& cells) {
    // Each cell becomes 6 bytes: a zero, the metatile, then dx and dy as two's-complement words
    // (-16 gives 0xFFF0). The entrance's 3 cells plus the terminator make 24 bytes.
    Bytes out;
    for (const auto& c : cells) {
        out.push_back(0);
        out.push_back(c.metatile);
        push_word(out, static_cast<std::uint16_t>(c.dx));
        push_word(out, static_cast<std::uint16_t>(c.dy));
    }
    // The terminator record: 0x80 followed by five zeros.
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0});
    return out;
}

// The mapping word, a spare word, then eight records: dx, dy, angle, two
// spare bytes and the speed shift.
Bytes debris(std::int16_t side) {
    Bytes out;
    push_word(out, game_tables::DEBRIS_MAPPING);
    push_word(out, 0);
    for (std::uint16_t i = 0; i < 8; ++i) {
        // dx = side * 4i and dy = -8i; for the exit (side -1), i = 3 gives dx -12 (0xFFF4) and dy
        // -24 (0xFFE8).
        push_word(out, static_cast<std::uint16_t>(side * static_cast<std::int16_t>(4 * i)));
        push_word(out, static_cast<std::uint16_t>(-8 * static_cast<std::int16_t>(i)));
        push_word(out, static_cast<std::uint16_t>(0x400 + 128 * i));  // only the low 10 bits count
        // Each record is 8 bytes, ending in a zero and i % 3 (0, 1, 2, 0, ...), so the whole table
        // is 4 + 8 * 8 = 68 bytes.
        out.insert(out.end(), {0, static_cast<std::uint8_t>(i % 3)});
    }
    return out;
}

void doors(Cartridge& c) {
    // Entries are 4 bytes apart: x word, then y word; `word` returns the cartridge so the two
    // writes chain.
    for (std::uint32_t k = 0; k < game_tables::DOORS.size(); ++k) {
        c.word(game_tables::DOOR_TABLE + 4 * k, game_tables::DOORS[k][0]).word(game_tables::DOOR_TABLE + 4 * k + 2, game_tables::DOORS[k][1]);
    }
    c.bytes(game_tables::ENTRANCE_METATILES, metatile_list(game_tables::ENTRANCE_CELLS));
    c.bytes(game_tables::EXIT_METATILES, metatile_list(game_tables::EXIT_CELLS));
    // The exit's debris mirrors the entrance's horizontally through the sign of dx.
    c.bytes(game_tables::ENTRANCE_DEBRIS, debris(1));
    c.bytes(game_tables::EXIT_DEBRIS, debris(-1));
}

void markers(Cartridge& c) {
    // Words (r, 3) and (r + 1, 1) are one word: 15 distinct words for 7 rounds.
    constexpr unsigned BLOCKS = 15;
    // 15 blocks of 8 parts of 4 bytes: 32 bytes per block, 480 in all.
    Bytes block;
    for (unsigned k = 0; k < BLOCKS; ++k) {
        for (unsigned p = 0; p < 8; ++p) {
            // Part 1 of every block holds 0xFFFF and 0 in place of a marker.
            if (p == 1) {
                push_word(block, 0xFFFF);
                push_word(block, 0);
                continue;
            }
            // The top 4 bits hold MARKER_MAPPING - 932 (0 here) and the low 12 bits hold x; block
            // 2, part 3 gives x = 235 (0x00EB) and y = 398.
            push_word(block, static_cast<std::uint16_t>(((game_tables::MARKER_MAPPING - 932) << 12) | game_tables::marker_x(k, p)));
            push_word(block, static_cast<std::uint16_t>(game_tables::marker_y(k)));
        }
    }
    // `place` puts the block in free space, and its address goes into the marker pointer.
    c.pointer(game_tables::MARKER_POINTER, c.place(block));
    // Block k's offset 32k is stored from MARKER_OFFSETS + 6 on; block 14 gets 448 at
    // MARKER_OFFSETS + 34.
    for (unsigned k = 0; k < BLOCKS; ++k) c.word(game_tables::MARKER_OFFSETS + 6 + 2 * k, static_cast<std::uint16_t>(32 * k));
    // The marker's picture: one 8x8 piece.
    c.sprite_mapping(game_tables::MARKER_MAPPING, std::vector<std::uint8_t>{0, 0xF8, 8, 8, 0xFC, 0xF8, 0x20, 0x01, 0x00, 0xFF});
}

void options(Cartridge& c) {
    // Each level gets two bytes, lives then health.
    for (std::uint32_t l = 0; l < 4; ++l) c.bytes(game_tables::LIVES_HEALTH + 2 * l, game_tables::LIVES[l]);
    c.bytes(game_tables::START_AMMO, game_tables::AMMO);
    c.bytes(game_tables::CONTINUES, game_tables::CONTINUE_COUNTS);
    for (std::uint32_t e = 0; e < 4; ++e) {
        c.word(game_tables::EXTRA_LIFE_STEPS + 4 * e, game_tables::EXTRA_LIFE[e][0]).word(game_tables::EXTRA_LIFE_STEPS + 4 * e + 2, game_tables::EXTRA_LIFE[e][1]);
    }
    // Selectors sit 4 bytes apart, one byte per level.
    for (std::uint32_t l = 0; l < 4; ++l) c.byte(game_tables::LEVEL_SELECTORS + 4 * l, game_tables::SELECTORS[l]);
    // Layouts 1..3 start at CONTROL_TYPES + 4; layout 0's four bytes are not written here.
    for (std::uint32_t layout = 1; layout <= 3; ++layout) c.bytes(game_tables::CONTROL_TYPES + 4 * layout, game_tables::CONTROLS[layout - 1]);
}

void game_preset(Cartridge& c) {
    // The subsystem presets, including "option-tables", are applied before the door table and
    // markers are written.
    for (const char* name : {"combat-ready", "hud", "option-tables", "ninjutsu"}) c.preset(name);
    doors(c);
    markers(c);
}

}  // namespace

// Registered separately so other presets can apply the option tables without the rest of the game
// image.
SUPPORT_CARTRIDGE_PRESET("option-tables",
                         "lives and health per level, starting shurikens, continues, extra-life steps, level "
                         "selectors and control layouts",
                         options);

SUPPORT_CARTRIDGE_PRESET("game",
                         "combat-ready (stage, combat records, enemy data, player-frames, sound and the combat art) and hud "
                         "on one cartridge, with the door table, "
                         "part markers, option tables and control layouts: what a game run reads",
                         game_preset);

}  // namespace support
