// The pause panel's and the game-over screen's texts on a game cartridge.

#include "support/cart/presets/game_screens.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "support/cart/presets/front.hpp"

namespace support::game_screens {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t PANEL = 0xB286;
constexpr std::uint32_t DESCRIPTIONS = 0xB414;
constexpr std::uint32_t TITLE_BLOCK = 0xFA80;
constexpr std::uint32_t SCORES_BLOCK = 0xFA94;
constexpr std::uint32_t MENU_BLOCK = 0xFAE0;
constexpr std::uint32_t COUNTDOWN_BLOCK = 0xFB46;

Bytes text_block(std::uint16_t vram, std::size_t width, std::size_t height, const Bytes& bytes) {
    // Base 0 means the text bytes stand as they are; the title gets a header with width 9 and
    // height 1.
    Bytes out = front::header(vram, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Rows of `width` characters, each padded with spaces.
Bytes rows(std::initializer_list<std::string_view> lines, std::size_t width) {
    Bytes out;
    for (std::string_view line : lines) {
        // Lines longer than `width` are cut and shorter ones padded, so the output is always width
        // times the number of lines; an empty line gives a row of spaces.
        std::string row(line.substr(0, width));
        row.resize(width, ' ');
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> panel() {
    // 10 rows of 38 bytes, 380 in all.
    Bytes out = rows({"PAUSE", "", "", "   HIGH SCORE        00000000", "", "   NINJUTSU", "", "", "", "TENTH ROW"},
                     PANEL_WIDTH);
    // Indices 36 and 37 are columns 36 and 37 of row 0, which "PAUSE" leaves as spaces.
    out[36] = 0x61;
    out[37] = 0x69;
    return out;
}

std::string description(unsigned i) {
    // For i = 0 this is "ART 1 OF THE FOUR: DESCRIPTION A", 32 characters, so six dots pad it to
    // 38.
    std::string d = fmt::format("ART {} OF THE FOUR: DESCRIPTION {}", i + 1, static_cast<char>('A' + i));
    d.resize(38, '.');
    return d;
}

std::vector<std::uint8_t> scores() {
    return rows({"TOP       00000000", "", "SCORE     00000000"}, SCORES_WIDTH);
}

std::vector<std::uint8_t> menu() {
    // 4 rows of 23 bytes; indices 20 and 21 fall in the empty row 0.
    Bytes out = rows({"", " > CONTINUE  0", "", " > END"}, MENU_WIDTH);
    out[20] = 0x62;
    out[21] = 0x70;
    return out;
}

void game_screens_preset(Cartridge& c) {
    // The round screens go in first; the blocks below are written over them.
    c.preset("round-screens");
    c.bytes(PANEL, text_block(PANEL_VRAM, PANEL_WIDTH, PANEL_HEIGHT, panel()));
    for (unsigned i = 0; i < 4; ++i) {
        const std::string d = description(i);
        // Descriptions are packed back to back, 38 bytes each, with no header.
        c.bytes(DESCRIPTIONS + 38 * i, Bytes(d.begin(), d.end()));
    }
    c.bytes(TITLE_BLOCK, text_block(TITLE_VRAM, TITLE.size(), 1, Bytes(TITLE.begin(), TITLE.end())));
    c.bytes(SCORES_BLOCK, text_block(SCORES_VRAM, SCORES_WIDTH, 3, scores()));
    c.bytes(MENU_BLOCK, text_block(MENU_VRAM, MENU_WIDTH, 4, menu()));
    c.bytes(COUNTDOWN_BLOCK, text_block(COUNTDOWN_VRAM, COUNTDOWN.size(), 1, Bytes(COUNTDOWN.begin(), COUNTDOWN.end())));
}

SUPPORT_CARTRIDGE_PRESET("game-screens",
                         "round-screens with the pause panel, the ninjutsu descriptions and the game-over title, "
                         "scores, continue menu and countdown caption",
                         game_screens_preset);

}  // namespace support::game_screens
