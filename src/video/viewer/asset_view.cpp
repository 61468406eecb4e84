// The asset viewer: the scene, the tile ranges, the metatiles and the colour
// lines of one stage part, with a 3 × 5 font of its own.

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "video/viewer.hpp"

namespace viewer {

namespace {

// PAGE fills the whole frame before each view is drawn; BARS is the title strip at the top and the
// footer strip at the bottom, both drawn after the view's body.
constexpr render::Color PAGE{13, 20, 27};
constexpr render::Color BARS{8, 15, 22};
constexpr render::Color TITLE{123, 225, 197};
constexpr render::Color FOOTER{176, 190, 201};
constexpr render::Color FOOTER_DIM{105, 131, 147};
constexpr render::Color NUMBERS{139, 162, 177};
constexpr render::Color SCRATCH{22, 29, 37};
// The two checker colours alternate in 2 × 2 source-pixel squares wherever a tile has colour index
// 0.
constexpr render::Color CHECKER_LIGHT{31, 40, 50};
constexpr render::Color CHECKER_DARK{22, 29, 37};

// Rows top to bottom, bit 2 the left column.
struct Glyph {
    // glyph() compares this as an unsigned byte against a decoded code point, so only single-byte
    // characters can ever match.
    char c;
    // Each of the five rows keeps three bits; text() tests bit (2 − col), so a row value of 5
    // lights the two outer columns and 7 lights all three.
    std::array<std::uint8_t, 5> rows;
};

// The set is digits, upper-case letters and a few marks. Lower-case letters and every other
// character find no glyph, which is why draw() upper-cases the header.
constexpr std::array<Glyph, 40> GLYPHS{{
    {'$', {3, 6, 3, 6, 2}}, {'-', {0, 0, 7, 0, 0}}, {'/', {1, 1, 2, 4, 4}}, {'0', {7, 5, 5, 5, 7}},
    {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}},
    {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 6}}, {':', {0, 2, 0, 2, 0}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {5, 7, 7, 7, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 3, 1}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
}};

// A linear search over the table; a null result makes text() leave a blank cell.
const Glyph* glyph(char32_t c) {
    for (const Glyph& g : GLYPHS) {
        if (static_cast<char32_t>(static_cast<unsigned char>(g.c)) == c) return &g;
    }
    return nullptr;
}

// The next code point of UTF-8 text; a malformed byte counts as one character.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    // The lead byte sets how many continuation bytes follow: three from 0xF0, two from 0xE0, one
    // from 0xC0. Any other byte, ASCII or a stray continuation, stands alone with its full value.
    const auto b = static_cast<unsigned char>(text[i++]);
    std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // Keeps the lead byte's payload: its low 3, 4 or 5 bits, by sequence length.
    char32_t c = extra == 3 ? b & 7u : extra == 2 ? b & 15u : extra == 1 ? b & 31u : b;
    // Stops early at the end of the text or at a byte that is not 10xxxxxx, leaving that byte for
    // the next call. For example C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    while (extra-- > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    }
    return c;
}

std::string upper(std::string s) {
    // The cast keeps bytes above 0x7F from reaching std::toupper as negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Rounds the quotient up; for example ceil_div(300, 256) = (300 + 255) / 256 = 2.
constexpr std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

// Each character takes a 4-pixel cell, three lit columns plus a gap, and five rows down from y.
// Every lit pixel goes straight to frame.pixel.
void text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view s, render::Color color) {
    std::int64_t cell = x;
    // The cell advances after every code point, glyph or not, so spaces and unknown characters
    // leave a 4-pixel gap. The 64-bit counter keeps long strings from overflowing before the cast.
    for (std::size_t i = 0; i < s.size(); cell += 4) {
        const Glyph* g = glyph(next_code_point(s, i));
        // continue still runs the loop's cell += 4.
        if (g == nullptr) continue;
        for (std::int32_t row = 0; row < 5; ++row) {
            for (std::int32_t col = 0; col < 3; ++col) {
                if ((static_cast<unsigned>(g->rows[static_cast<std::size_t>(row)]) >> (2 - col)) & 1u) {
                    frame.pixel(static_cast<std::int32_t>(cell + col), y + row, color);
                }
            }
        }
    }
}

// The half-open [start, end) tile index range of the viewed tile set; Scene, Metatiles and
// Palettes get {0, 0}.
std::pair<std::size_t, std::size_t> Viewer::tile_range() const {
    switch (view) {
    case View::Foreground: return assets().foreground_tiles;
    case View::Background: return assets().background_tiles;
    case View::Objects: return assets().object_tiles;
    default: return {0, 0};
    }
}

std::size_t Viewer::pages() const {
    std::size_t n = 0;
    switch (view) {
    case View::Foreground:
    case View::Background:
    case View::Objects: {
        const auto [start, end] = tile_range();
        // An inverted or empty range counts as 0 tiles instead of wrapping the unsigned
        // subtraction.
        n = ceil_div(end > start ? end - start : 0, TILES_PER_PAGE);
        break;
    }
    // Metatiles page by the table's size, not by a tile range.
    case View::Metatiles: n = ceil_div(assets().data.metatiles.size(), METATILES_PER_PAGE); break;
    default: break;
    }
    // Pageless views and empty sets still report one page. This keeps tick()'s pages() − 1 from
    // wrapping and the header reading "PAGE 1 OF 1".
    return std::max<std::size_t>(n, 1);
}

// Gives the largest camera x and y, which tick() uses as clamp bounds. A vertical stage allows x
// up to 192 and y up to extent − 192. A horizontal one allows x up to extent − 320 and y up to
// 320, so extent 2048 gives {1728, 320}. A short extent clamps to 0.
std::pair<std::int32_t, std::int32_t> Viewer::camera_limits() const {
    const std::int32_t extent = stage::data::layout_extent(state.layout.size());
    if (assets().data.orientation == stage::data::Orientation::Vertical) return {192, std::max(extent - 192, 0)};
    return {std::max(extent - 320, 0), 320};
}

// Effects advance first, so they run even in the tile views. Edge presses then change the view,
// reset and cycle palette or layer, and held arrows pan. Both paths return false.
bool Viewer::tick(const input::Input& in) {
    using input::Button;
    advance_effects();
    const auto pressed = [&](Button b) { return (in.pressed & input::mask(b)) != 0; };
    const auto held = [&](Button b) { return (in.held & input::mask(b)) != 0; };
    if (pressed(Button::Jump)) {
        // Steps through the six views in enum order and wraps back to the first. The page resets
        // because page counts differ per view.
        view = static_cast<View>((static_cast<unsigned>(view) + 1) % 6);
        page = 0;
        // Default colour line per view: 3 for foreground tiles, 2 for background tiles, 1 for the
        // rest, the same rule the constructor uses.
        palette_line = view == View::Foreground ? 3 : view == View::Background ? 2 : 1;
    }
    if (pressed(Button::Start)) {
        // The reset camera and its 16.16 fixed-point y are set together so they agree.
        camera = {0, 304};
        camera_y_fixed = std::int64_t{304} * 65536;
        page = 0;
        layer = 0;
        palette_line = view == View::Foreground ? 3 : view == View::Background ? 2 : 1;
    }
    if (pressed(Button::Attack)) {
        if (view == View::Scene) layer = static_cast<std::uint8_t>((layer + 1) % 3);
        else palette_line = static_cast<std::uint8_t>((palette_line + 1) % 4);
    }
    if (view != View::Scene) {
        // pages() is at least 1, so pages() − 1 cannot wrap, and paging stops at both ends.
        if (pressed(Button::Right)) page = std::min(page + 1, pages() - 1);
        if (pressed(Button::Left)) page = page > 0 ? page - 1 : 0;
        // Outside the scene the arrows only page; the camera stays put.
        return false;
    }
    // Held arrows pan 4 pixels per frame, and opposite arrows cancel. The sum is 64-bit so it
    // cannot overflow before the clamp.
    const std::int64_t dx = 4 * (std::int64_t{held(Button::Right)} - held(Button::Left));
    const std::int64_t dy = 4 * (std::int64_t{held(Button::Down)} - held(Button::Up));
    const auto [max_x, max_y] = camera_limits();
    camera.first = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{camera.first} + dx, 0, max_x));
    camera.second = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{camera.second} + dy, 0, max_y));
    // The fixed-point y is rebuilt from the clamped integer, which drops any fraction.
    camera_y_fixed = std::int64_t{camera.second} * 65536;
    return false;
}

// The frame is centred again after the body because draw_scene_page realigns it to the world.
void Viewer::draw(render::Frame& frame) const {
    frame.center_content();
    frame.clear(PAGE);
    switch (view) {
    case View::Scene: draw_scene_page(frame); break;
    case View::Foreground:
    case View::Background:
    case View::Objects: draw_tile_page(frame); break;
    case View::Metatiles: draw_metatile_page(frame); break;
    case View::Palettes: draw_palette_page(frame); break;
    }
    frame.center_content();
    const auto width = static_cast<std::int32_t>(frame.width());
    // The bars start at −origin_x and span the full frame width, so on a widened frame they reach
    // both edges.
    frame.rect(-frame.origin_x(), 0, width, 16, BARS);
    frame.rect(-frame.origin_x(), 208, width, 16, BARS);
    const auto& id = assets().data.stage;
    std::string header;
    switch (view) {
    case View::Scene:
        // The forest gets a shorter header with no part or mode name.
        if (id.round == 1 && id.substage == 1) {
            header = fmt::format("ROUND 1-1 / FOREST   X:{} Y:{}   LAYER:{}", camera.first, camera.second, layer);
        } else {
            header = fmt::format("ROUND {}-{} PART {} / {}   X:{} Y:{}   LAYER:{}", id.round, id.substage, id.part,
                                 stage::flags::name(assets().data.special_mode), camera.first, camera.second, layer);
        }
        break;
    case View::Foreground:
    case View::Background:
    case View::Objects:
        // FIRST is start + TILES_PER_PAGE × page, the same first index draw_tile_page uses. page +
        // 1 is shown so pages count from 1.
        header = fmt::format("{} / PAGE {} OF {} / PAL {} / FIRST ${:03X}", name(view), page + 1, pages(),
                             palette_line, tile_range().first + TILES_PER_PAGE * page);
        break;
    case View::Metatiles:
        header = fmt::format("METATILES / PAGE {} OF {} / NATIVE ATTRIBUTES", page + 1, pages());
        break;
    case View::Palettes: header = "PALETTES / CURRENT STATE / ORRISK RGB WORDS"; break;
    }
    // upper() lets any lower-case letters in the formatted names find glyphs.
    text(frame, 5, 5, upper(header), TITLE);
    text(frame, 5, 212, "D:NEXT VIEW  X:PALETTE/LAYER  ENTER:RESET  ESC:QUIT", FOOTER);
    std::string_view second = "LEFT/RIGHT:PAGE  /  COLOR INDEX 0 IS TRANSPARENT";
    if (view == View::Scene) {
        second = id.round == 1 && id.substage == 1 ? "ARROWS:PAN  /  FOREST ASSET PREVIEW"
                                                   : "ARROWS:PAN  /  STAGE ASSET PREVIEW";
    }
    text(frame, 5, 219, second, FOOTER_DIM);
}

void Viewer::draw_scene_page(render::Frame& frame) const {
    const auto [left, right] = world_span();
    // The camera is passed relative to the span's left edge, together with the span's width.
    frame.align_world(camera.first - left, right - left);
    scene_viewport(frame, 16, 192, std::nullopt);
    if (effects.priority) {
        if (layer != 1) plane_b_layer(frame, 16, 192, 1);
        if (layer != 2) plane_a_layer(frame, 16, 192, 1);
    }
    clear_world_padding(frame);
}

// Lays tiles 16 to a row from (16, 24). Each 8 × 8 tile is doubled into an 18-pixel cell: 16
// pixels plus a 2-pixel gap.
void Viewer::draw_tile_page(render::Frame& frame) const {
    const auto [start, end] = tile_range();
    const std::size_t first = start + TILES_PER_PAGE * page;
    // & 3 keeps the line within the four palettes.
    const render::Palette& palette = state.palettes[palette_line & 3];
    // Stops at the page size, the range's end or the end of the loaded tiles, whichever comes
    // first.
    for (std::size_t j = 0; j < TILES_PER_PAGE && first + j < end && first + j < state.tiles.size(); ++j) {
        const render::Tile& tile = state.tiles[first + j];
        const auto x0 = static_cast<std::int32_t>(16 + 18 * (j % 16));
        const auto y0 = static_cast<std::int32_t>(24 + 18 * (j / 16));
        for (unsigned row = 0; row < 8; ++row) {
            for (unsigned column = 0; column < 8; ++column) {
                const std::uint8_t i = tile.index(column, row);
                const render::Color c =
                    i != 0 ? palette[i] : (((column >> 1) + (row >> 1)) % 2 == 0 ? CHECKER_LIGHT : CHECKER_DARK);
                frame.rect(x0 + 2 * static_cast<std::int32_t>(column), y0 + 2 * static_cast<std::int32_t>(row), 2, 2,
                           c);
            }
        }
    }
}

// Renders the page's metatiles at 1× into an off-screen frame through the normal tile and slot
// path. It then reads that frame's RGB back and copies each 16 × 16 metatile at 2× into an
// 8-column grid, with its hex number below.
void Viewer::draw_metatile_page(render::Frame& frame) const {
    const std::size_t first = METATILES_PER_PAGE * page;
    const auto& metatiles = assets().data.metatiles;
    // The scratch frame lives for one draw only: the page is not drawn per game frame.
    render::Frame scratch(render::WIDTH);
    scratch.clear(SCRATCH);
    std::array<render::Slot, 4> slots{};
    // One slot per CRAM line, so a word's palette bits index the slots directly.
    for (std::uint8_t n = 0; n < 4; ++n) slots[n] = scratch.slot(render::PaletteRef::Cram(n, state.palettes[n]));
    // The count is 0 when the page starts past the table's end.
    const std::size_t count = first < metatiles.size() ? std::min(METATILES_PER_PAGE, metatiles.size() - first) : 0;
    for (std::size_t j = 0; j < count; ++j) {
        const auto& m = metatiles[first + j];
        // q picks the quadrant: bit 0 the right half, bit 1 the lower half, so q = 3 is the
        // lower-right tile.
        for (std::size_t q = 0; q < 4; ++q) {
            // In each word the low 11 bits are the tile, 0x0800 flips horizontally, 0x1000 flips
            // vertically and bits 13–14 are the colour line.
            const std::uint16_t w = m[q];
            scratch.tile_slot(state.tiles[w & 0x7FFu], slots[(w >> 13) & 3u],
                              static_cast<std::int32_t>(16 * (j % 8) + 8 * (q & 1)),
                              static_cast<std::int32_t>(16 * (j / 8) + 8 * (q >> 1)),
                              render::Flip{(w & 0x0800u) != 0, (w & 0x1000u) != 0});
        }
    }
    // Three bytes per pixel, in rows of render::WIDTH pixels.
    const auto rgb = scratch.rgb();
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t row = 0; row < 16; ++row) {
            for (std::size_t column = 0; column < 16; ++column) {
                // This is the byte offset of pixel (column, row) of metatile j. For example j = 9
                // is grid cell (1, 1) at scratch (16, 16), so its first pixel is at ((16 × WIDTH)
                // + 16) × 3.
                const std::size_t at = ((16 * (j / 8) + row) * render::WIDTH + 16 * (j % 8) + column) * 3;
                // On screen each cell is 40 wide and 38 tall: 32 pixels of metatile plus room for
                // the label.
                frame.rect(static_cast<std::int32_t>(4 + 40 * (j % 8) + 2 * column),
                           static_cast<std::int32_t>(18 + 38 * (j / 8) + 2 * row), 2, 2,
                           render::Color{rgb[at], rgb[at + 1], rgb[at + 2]});
            }
        }
        // The label sits at 50 + 38 × row, 32 pixels below the metatile's top at 18 + 38 × row.
        text(frame, static_cast<std::int32_t>(4 + 40 * (j % 8)), static_cast<std::int32_t>(50 + 38 * (j / 8)),
             fmt::format("{:02X}", first + j), NUMBERS);
    }
}

// Four rows of sixteen 17 × 17 swatches, 19 pixels apart. The colours come from the converted
// palettes and the three hex digits beneath each come from the raw CRAM words.
void Viewer::draw_palette_page(render::Frame& frame) const {
    for (std::int32_t b = 0; b < 4; ++b) {
        text(frame, 8, 30 + 43 * b, fmt::format("BANK {}", b), TITLE);
        for (std::int32_t i = 0; i < 16; ++i) {
            frame.rect(8 + 19 * i, 39 + 43 * b, 17, 17,
                       state.palettes[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)]);
            text(frame, 8 + 19 * i, 59 + 43 * b,
                 fmt::format("{:03X}", state.cram[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)]),
                 FOOTER);
        }
    }
}

}  // namespace viewer
