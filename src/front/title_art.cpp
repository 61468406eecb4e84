// Building the title picture, and drawing text blocks and the title's
// scrolling menu into it.

#include "front/title_art.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "cart/addresses.hpp"
#include "cart/compression.hpp"
#include "front/title_art/logo.hpp"
#include "video/front_vdp.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace title_art {

namespace {

using rom::address::CHARACTER_MAP;
using rom::address::FONT_ART;

// Addresses of the three colour tables title() reads: 16 flash words, 32 shade words and the 16
// words colour 27 cycles through.
constexpr std::uint32_t FLASH = 0x7B12;
constexpr std::uint32_t SHADE = 0x7B32;
constexpr std::uint32_t CYCLE = 0x7C40;
// The picture's header (base, width - 1, height - 1) and its corlith cells.
constexpr std::uint32_t PICTURE_HEADER = 0x49E3A;
// The compressed cells start right after the picture's three header words: $49E3A + 6 = $49E40.
constexpr std::uint32_t PICTURE = 0x49E40;
// Plane B, row 8, column 16.
constexpr std::size_t PICTURE_ORIGIN = 0xE420;
// Map header whose base word, VRAM address and width place the menu band and every character drawn
// in it.
constexpr std::uint32_t MENU_HEADER = 0x90F8;
// Entry 12 of the table that art bank $24 leads to: the background's tiles.
constexpr std::uint32_t BACKGROUND_BANK = 0x24;
constexpr std::uint32_t BACKGROUND_ENTRY = 12;
constexpr std::uint16_t TITLE_LOGO_TILE = 64;
// Palette set numbers handed to front_vdp::palette_set; the options screen starts from the title's
// target, then replaces it with set 4.
constexpr std::uint16_t TITLE_PALETTES = 2;
constexpr std::uint16_t OPTIONS_PALETTES = 4;
constexpr std::uint8_t TEXT_COLOR = 11;
// Output cap passed to the corlith decoder for the picture; load_picture never reads past what was
// actually decoded.
constexpr std::size_t DECODE_LIMIT = 0x10000;

// The menu's scroll arrows: tiles $440 and $441 at VRAM $8800.
constexpr std::uint16_t UP_ARROW = 0x440;
// Tile $440 at 32 bytes a tile starts at $440 * 32 = $8800, where ARROWS is copied.
constexpr std::uint16_t DOWN_ARROW = 0x441;
constexpr std::size_t ARROW_TILES = 0x8800;
// Cursor sprite's tile word and its size-and-link word (size byte $04, link 1), in the Entry
// layout.
constexpr std::uint16_t CURSOR_TILE = 0x8068;
constexpr std::uint16_t CURSOR_SIZE_LINK = 0x0401;
constexpr std::size_t MAX_MENU_ROWS = 7;

Result<void> set_target(TitleArt& art, rom::Image image, std::uint16_t set) {
    const auto lines = TRY(front_vdp::palette_set(image, set));
    for (std::size_t l = 0; l < lines.size(); ++l) std::copy(lines[l].begin(), lines[l].end(), art.target.begin() + 16 * l);
    return {};
}

// The title logo's tiles: the art block entry 0 of bank 0 leads to, from
// tile 64 whatever tile the block names.
Result<void> title_logo_tiles(vdp::Vdp& vdp, rom::Image image) {
    // The block address comes from entry 0 of bank 0; its tiles are corlith-compressed.
    const auto at = TRY(front_vdp::art(image, 0, 0));
    const auto bytes = TRY(front_vdp::block_tiles(image, at, assets::corlith));
    vdp.write_tiles(TITLE_LOGO_TILE, bytes);
    return {};
}

// Unlike the logo tiles, these go to the tile number stored in the block's own first word, and
// they are Kosinski-compressed.
Result<void> background_tiles(vdp::Vdp& vdp, rom::Image image) {
    const auto at = TRY(front_vdp::art(image, BACKGROUND_BANK, BACKGROUND_ENTRY));
    const auto bytes = TRY(front_vdp::block_tiles(image, at, assets::kosinski));
    const auto tile = TRY(rom::word(image, at));
    vdp.write_tiles(tile, bytes);
    return {};
}

// Tile $440 points up and $441 down, in colour 11 on rows 2 to 4.
constexpr std::array<std::uint8_t, 64> ARROWS = [] {
    // Each 4-bit tile is 32 bytes, 4 bytes a row, two pixels a byte with the even pixel in the
    // high nibble. For example, set(0, 2, 3, 3) ORs 11 into the low nibble of byte 9.
    std::array<std::uint8_t, 64> out{};
    const auto set = [&](std::size_t tile, std::size_t row, std::size_t first, std::size_t last) {
        for (std::size_t p = first; p <= last; ++p) {
            out[32 * tile + 4 * row + p / 2] |= static_cast<std::uint8_t>(p % 2 == 0 ? TEXT_COLOR << 4 : TEXT_COLOR);
        }
    };
    set(0, 2, 3, 3);
    set(0, 3, 2, 4);
    set(0, 4, 1, 5);
    set(1, 2, 1, 5);
    set(1, 3, 2, 4);
    set(1, 4, 3, 3);
    return out;
}();

}  // namespace

Result<TitleArt> TitleArt::title(rom::Image image) {
    // The 128-byte character map is copied straight from the image, so the image must reach
    // CHARACTER_MAP + 127.
    if (image.size() <= CHARACTER_MAP + 127) return fail("font map");
    TitleArt art;
    std::copy_n(image.begin() + CHARACTER_MAP, art.char_map.size(), art.char_map.begin());
    art.shade = TRY((rom::words<32>(image, SHADE)));
    art.flash = TRY((rom::words<16>(image, FLASH)));
    art.cycle = TRY((rom::words<16>(image, CYCLE)));
    TRY(set_target(art, image, TITLE_PALETTES));
    // Every line starts with 12 in its first scroll value; the timeline's slide later adds to it.
    for (auto& line : art.vdp.hscroll) line = {12, 0};
    // The font goes in first, in colour 11. The text calls below depend on char_map, which is
    // already copied by this point.
    TRY(logo::one_bpp(art.vdp, image, FONT_ART, 0, TEXT_COLOR));
    TRY(title_logo_tiles(art.vdp, image));
    // Set after set_target, so these two entries override what the palette set gave.
    art.target[0] = 0x0200;
    art.target[47] = 0x0644;
    TRY(draw_logo(art.vdp, image));
    TRY(background_tiles(art.vdp, image));
    // $4000 is added to every picture cell word, on top of the header's own base.
    TRY(load_picture(art.vdp.vram, image, 0x4000));
    TRY(art.text(image, START_TEXT));
    TRY(art.text(image, FOOT_TEXT));
    // Sprites with no offset fill the first 21 entries of the sprite table.
    const auto sprites = TRY(logo_sprites(image, 0, 0));
    std::copy(sprites.begin(), sprites.end(), art.vdp.sprites.begin());
    // The displayed colours stay black: the owner puts what the picture
    // fades in from.
    return art;
}

Result<TitleArt> TitleArt::options(rom::Image image) {
    auto art = TRY(title(image));
    // Rebuilds the target from palette set 4, then patches three entries.
    TRY(set_target(art, image, OPTIONS_PALETTES));
    art.target[0] = 0x0400;
    art.target[27] = 0x0666;
    art.target[61] = 0x0006;
    // The options screen fades in from black, whatever title() left in CRAM.
    art.vdp.cram.fill(0);
    art.vdp.backdrop = 1;
    // The font is written again after everything title() loaded, so its tiles end up on top.
    TRY(logo::one_bpp(art.vdp, image, FONT_ART, 0, TEXT_COLOR));
    // Colour line 3 with priority.
    TRY(load_picture(art.vdp.vram, image, 0xE000));
    TRY(title_logo_tiles(art.vdp, image));
    TRY(logo::options_logo(art.vdp, image));
    // Tiles $430..$43F solid colour 15.
    std::fill(art.vdp.vram.begin() + 0x8600, art.vdp.vram.begin() + 0x8800, 0xFF);
    // Plane A: a high-priority blank column band on rows 0..15, nothing below.
    for (std::size_t row = 0; row < 28; ++row) {
        for (std::size_t col = 0; col < 40; ++col) {
            const bool band = row < 16 && col >= 4 && col <= 25;
            art.vdp.write_word(static_cast<std::uint16_t>(art.vdp.plane_a + 128 * row + 2 * col), band ? 0x8000 : 0);
        }
    }
    // Undoes title()'s scroll of 12, so plane maps line up with the sprites as stored.
    for (auto& line : art.vdp.hscroll) line = {0, 0};
    art.vdp.vscroll = {0, 0};
    TRY(logo::options_sprites(art.vdp, image));
    return art;
}

Result<void> TitleArt::load_picture(Vram vram, rom::Image image, std::uint16_t base) {
    const auto head = TRY((rom::words<3>(image, PICTURE_HEADER)));
    // The header stores width - 1 and height - 1; for example, head[1] = 23 gives 24 cells a row.
    const std::size_t width = std::size_t{head[1]} + 1;
    const std::size_t height = std::size_t{head[2]} + 1;
    const auto decoded = TRY(assets::corlith(image, PICTURE, DECODE_LIMIT));
    // A short decode just draws fewer cells; it never reads past the decoded bytes.
    const std::size_t cells = std::min(width * height, decoded.bytes.size() / 2);
    // The base and the header's base are added with 16-bit wraparound, and every cell is offset by
    // the result.
    const std::uint16_t offset = wrap::add16(base, head[0]);
    for (std::size_t i = 0; i < cells; ++i) {
        // Cells go 2 bytes a column and 128 bytes a plane row. With width 24, cell 25 is row 1,
        // column 1, at $E420 + 128 + 2 = $E4A2.
        const std::size_t r = (i / width) & 0x1FF;
        const std::size_t c = i % width;
        const std::uint16_t cell = rom::detail::load_word(decoded.bytes, 2 * i);
        logo::put_word(vram, PICTURE_ORIGIN + 128 * r + 2 * c, wrap::add16(offset, cell));
    }
    return {};
}

Result<void> TitleArt::text(rom::Image image, std::uint32_t address) {
    // Block layout: a 10-byte header, then one character byte per cell, row by row.
    const auto h = TRY(front_vdp::map_header(image, address));
    const std::size_t start = std::size_t{address} + 10;
    const std::size_t count = h.width * h.height;
    if (!rom::detail::fits(image, start, count)) return fail(fmt::format("text ${:05x} truncated", address));
    for (std::size_t i = 0; i < count; ++i) {
        // Only the low 7 bits of each byte index the 128-entry map, and the header's base is added
        // with wraparound.
        const std::uint16_t cell = wrap::add16(h.base, char_map[image[start + i] & 0x7F]);
        // Cell i sits on row i / width and column i % width. The address is cut to 16 bits, so it
        // wraps inside VRAM.
        vdp.write_word(static_cast<std::uint16_t>(h.vram + 128 * (i / h.width) + 2 * (i % h.width)), cell);
    }
    return {};
}

Result<void> TitleArt::scrolling_menu(rom::Image image, std::span<const std::string_view> items, std::size_t top,
                                      std::size_t visible, std::size_t selected) {
    // The frame is drawn first; the band below then overwrites its middle.
    TRY(text(image, MENU_FRAME));
    const auto h = TRY(front_vdp::map_header(image, MENU_HEADER));
    // The band must fit the picture's 224 lines.
    const std::size_t n = std::clamp<std::size_t>(visible, 1, MAX_MENU_ROWS);
    const std::size_t t = 168 - 8 * n;
    // These lines stop scrolling so the band stays in place under the sprite cursor.
    for (std::size_t line = t; line < t + 16 * n; ++line) vdp.hscroll[line] = {0, 0};
    // Line t is plane row t / 8, at 128 bytes a row, which is 16 * t bytes. The header's low 7
    // address bits keep its starting column.
    const std::size_t band = vdp.plane_a + 16 * t + (static_cast<std::uint16_t>(h.vram - vdp.plane_a) & 0x7Fu);
    const auto blank = static_cast<std::uint16_t>(h.base | char_map[' ']);
    // The band has 2n - 1 rows because items sit on every other plane row, 256 bytes apart.
    for (std::size_t row = 0; row < 2 * n - 1; ++row) {
        for (std::size_t col = 0; col < h.width; ++col) logo::put_word(vdp.vram, band + 128 * row + 2 * col, blank);
    }
    // Each item gets a blank in its first column, then its text from the second column. Rows past
    // the end of the list stay blank.
    for (std::size_t k = 0; k < n && top + k < items.size(); ++k) {
        const std::size_t at = band + 256 * k;
        logo::put_word(vdp.vram, at, blank);
        const std::string_view item = items[top + k];
        for (std::size_t i = 0; i < item.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(item[i]);
            logo::put_word(vdp.vram, at + 2 * (i + 1), static_cast<std::uint16_t>(h.base | char_map[c & 0x7F]));
        }
    }
    // A selection above top puts the cursor on the first row.
    const std::size_t shown = selected > top ? selected - top : 0;
    // Y and X are stored plus 128, so the cursor shows at screen line t + 1 + 16 * shown and x 12.
    vdp.sprites[0] = {static_cast<std::uint16_t>(129 + t + 16 * shown), CURSOR_SIZE_LINK, CURSOR_TILE, 140};
    std::copy(ARROWS.begin(), ARROWS.end(), vdp.vram.begin() + ARROW_TILES);
    // Arrows sit three cells (6 bytes) left of the first and last rows. A word of 0 clears them
    // when nothing lies beyond.
    logo::put_word(vdp.vram, band - 6, top > 0 ? static_cast<std::uint16_t>(h.base | UP_ARROW) : 0);
    logo::put_word(vdp.vram, band + 256 * (n - 1) - 6,
                   top + n < items.size() ? static_cast<std::uint16_t>(h.base | DOWN_ARROW) : 0);
    return {};
}

}  // namespace title_art
