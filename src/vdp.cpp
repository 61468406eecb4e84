// Composing the front-end picture the way the video chip does.

#include "vdp.hpp"

#include <algorithm>

namespace vdp {

namespace {

// Indexes the three shades kept for every colour entry in Colors. The values are the array slots,
// so SHADOW, NORMAL and HIGHLIGHT must stay 0, 1 and 2.
enum Level : std::uint8_t { SHADOW = 0, NORMAL = 1, HIGHLIGHT = 2 };

// Colour words of line 3 that drive shadow/highlight instead of showing.
constexpr std::uint8_t BRIGHTEN = 62;
constexpr std::uint8_t DARKEN = 63;

using Colors = std::array<std::array<render::Color, 3>, 64>;

// Fades one colour channel nibble (0..15) by the fade step, then halves it to a level 0..7. Fading
// in caps the nibble at the step; fading out subtracts the step and floors at 0. Nibble 14 with
// step 4 gives 4/2 = 2 fading in and 10/2 = 5 fading out.
std::uint8_t faded_level(std::uint16_t nibble, const render::Fade& fade) {
    const unsigned s = fade.step;
    const unsigned faded = fade.kind == render::Fade::Kind::In ? std::min<unsigned>(s, nibble)
                                                               : (nibble > s ? nibble - s : 0u);
    return static_cast<std::uint8_t>(faded / 2);
}

// Builds the three shades of all 64 entries once per frame, so composing only indexes. Channel ch
// reads the nibble at bits 4·ch. Normal spans 0..255 over levels 0..7, shadow is half of that, and
// highlight is half plus about 127: level 7 gives 127, 255, 255 and level 0 gives 0, 0, 127.
Colors prepare(const std::array<std::uint16_t, 64>& cram, const render::Fade& fade) {
    Colors out{};
    for (std::size_t i = 0; i < cram.size(); ++i) {
        std::array<std::uint8_t, 3> level{};
        for (unsigned ch = 0; ch < 3; ++ch) level[ch] = faded_level((cram[i] >> (4 * ch)) & 15u, fade);
        const auto make = [&](auto f) {
            return render::Color{f(level[0]), f(level[1]), f(level[2])};
        };
        out[i][SHADOW] = make([](unsigned l) { return static_cast<std::uint8_t>(l * 255 / 14); });
        out[i][NORMAL] = make([](unsigned l) { return static_cast<std::uint8_t>(l * 255 / 7); });
        out[i][HIGHLIGHT] = make([](unsigned l) { return static_cast<std::uint8_t>((l + 7) * 255 / 14); });
    }
    return out;
}

// Forcing the address even keeps a + 1 inside the 64 KiB array. The word is read high byte first.
std::uint16_t read_word(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t address) {
    const std::uint32_t a = address & 0xFFFE;
    return static_cast<std::uint16_t>(vram[a] << 8 | vram[a + 1]);
}

// A tile is 32 bytes, four per pixel row, with two pixels per byte and the even column in the high
// nibble. The address wraps at 64 KiB.
std::uint8_t tile_index(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t tile, unsigned row,
                        unsigned col) {
    const std::uint8_t b = vram[(tile * 32 + row * 4 + col / 2) & 0xFFFF];
    return (col & 1) ? (b & 15) : (b >> 4);
}

// Non-negative remainder.
std::int64_t wrap(std::int64_t v, std::int64_t m) {
    // C++ % keeps the sign of v, so % gives -3 for (-3, 512) while wrap gives 509.
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// The first opaque of: A if high, B if high, A, B; transparent with
// priority 0 when neither is opaque.
Dot plane_dot(Dot a, Dot b) {
    // High pixels beat low ones before A beats B, so a low opaque A pixel loses to a high opaque B
    // pixel.
    if (a.high_opaque()) return a;
    if (b.high_opaque()) return b;
    if (a.opaque()) return a;
    if (b.opaque()) return b;
    return Dot{};
}

using Row = std::array<render::Color, render::WIDTH>;

void compose(const Line& a, const Line& b, const Line& spr, const Colors& colors, std::uint8_t back, Row& row) {
    for (std::size_t x = 0; x < render::WIDTH; ++x) {
        const Dot plane = plane_dot(a[x], b[x]);
        const Dot s = spr[x];
        // A low sprite falls behind a high opaque plane pixel only.
        const bool sprite_shows = s.opaque() && (s.priority() || !plane.high_opaque());
        const Dot shown = sprite_shows ? s : plane;
        // A pixel that stays transparent falls through to the backdrop entry, already masked to
        // 0..63 by render.
        const std::uint8_t c = shown.opaque() ? shown.color() : back;
        row[x] = colors[c][NORMAL];
    }
}

void compose_shadow_highlight(const Line& a, const Line& b, const Line& spr, const Colors& colors,
                              std::uint8_t back, Row& row) {
    for (std::size_t x = 0; x < render::WIDTH; ++x) {
        const Dot plane = plane_dot(a[x], b[x]);
        const Dot s = spr[x];
        // Either plane's priority bit lifts the area to normal, opaque or not.
        const std::uint8_t plane_level = (a[x].priority() || b[x].priority()) ? NORMAL : SHADOW;
        std::uint8_t level = plane_level;
        Dot shown = plane;
        const bool operator_color = s.color() == BRIGHTEN || s.color() == DARKEN;
        const auto apply_operator = [&] {
            // BRIGHTEN lifts the plane level by one, so shadow becomes normal and normal becomes
            // highlight. DARKEN always gives shadow.
            level = s.color() == BRIGHTEN ? static_cast<std::uint8_t>(std::min<int>(plane_level + 1, HIGHLIGHT)) : static_cast<std::uint8_t>(SHADOW);
        };
        if (!s.opaque()) {
            // the plane pixel at the plane level
        } else if (s.priority()) {
            if (operator_color) {
                apply_operator();
            } else {
                shown = s;
                // A high sprite pixel is drawn at normal level whatever the planes' priority bits
                // are.
                level = NORMAL;
            }
        } else if (plane.high_opaque()) {
            // the high plane covers a low sprite
        } else if (s.color() == 14 || s.color() == 30 || s.color() == 46) {
            shown = s;
            level = NORMAL;
        } else if (operator_color) {
            apply_operator();
        } else {
            // Any other low sprite pixel keeps the plane level, so it is shadowed where neither
            // plane has priority.
            shown = s;
        }
        const std::uint8_t c = shown.opaque() ? shown.color() : back;
        row[x] = colors[c][level];
    }
}

}  // namespace

void Vdp::write_word(std::uint16_t address, std::uint16_t value) {
    const std::uint16_t a = address & 0xFFFE;
    vram[a] = static_cast<std::uint8_t>(value >> 8);
    vram[a + 1u] = static_cast<std::uint8_t>(value);
}

void Vdp::write_tiles(std::uint16_t tile, std::span<const std::uint8_t> bytes) {
    // The tile number is masked to 0..2047 at 32 bytes each, and bytes past $FFFF wrap to address
    // 0. Tile $7FF given 64 bytes writes its second half over tile 0.
    const std::uint32_t start = (tile & 0x7FFu) * 32;
    for (std::size_t i = 0; i < bytes.size(); ++i) vram[(start + i) & 0xFFFF] = bytes[i];
}

void Vdp::write_map(std::uint16_t address, std::size_t width, std::uint16_t base,
                    std::span<const std::uint16_t> cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Name table rows are 128 bytes apart, while width is the cell count of one source row.
        // With width 4, cell 5 lands at address + 128 + 2. base is added to every word, so it can
        // carry a tile offset and attribute bits.
        const std::size_t at = address + (i / width) * 128 + (i % width) * 2;
        write_word(static_cast<std::uint16_t>(at & 0xFFFE), static_cast<std::uint16_t>(base + cells[i]));
    }
}

void Vdp::plane_line(std::uint16_t address, std::size_t plane, std::size_t line, Line& out) const {
    const auto pw = static_cast<std::int64_t>(plane_width) * 8;
    const auto ph = static_cast<std::int64_t>(plane_height) * 8;
    // plane_width and plane_height count cells, so they are scaled to pixels above. vscroll moves
    // the plane up and wraps at its height.
    const auto py = static_cast<std::uint32_t>(wrap(static_cast<std::int64_t>(line) + vscroll[plane], ph));
    const auto row_start =
        static_cast<std::uint16_t>(address + static_cast<std::uint32_t>(plane_width) * (py / 8) * 2);
    // Screen column 0 shows plane column -h; the rest follow cell by cell.
    const auto px = static_cast<std::uint32_t>(wrap(-static_cast<std::int64_t>(hscroll[line][plane]), pw));
    // Example: hscroll 3 on a 64-cell plane gives px 509. The line starts at cell 63 with 5 of its
    // pixels skipped and shows 3 pixels before cell 0.
    std::size_t cell = px / 8;
    std::size_t skip = px & 7;
    std::size_t x = 0;
    while (x < out.size()) {
        const std::uint16_t word = read_word(vram, row_start + static_cast<std::uint32_t>(cell) * 2);
        // Name table word: bit 15 is priority, bits 13..14 the colour line, bit 12 vertical flip,
        // bit 11 horizontal flip and bits 0..10 the tile.
        const bool priority = word & 0x8000;
        const auto line_base = static_cast<std::uint8_t>(((word >> 13) & 3) * 16);
        const unsigned row = (word & 0x1000) ? 7 - (py & 7) : (py & 7);
        const std::uint32_t at = (word & 0x7FFu) * 32 + row * 4;
        // One name table word gives up to 8 pixels.
        std::array<std::uint8_t, 8> index;
        for (unsigned k = 0; k < 4; ++k) {
            const std::uint8_t byte = vram[(at + k) & 0xFFFF];
            index[2 * k] = byte >> 4;
            index[2 * k + 1] = byte & 15;
        }
        // The flip happens before skip is applied, so skip counts pixels of the row as it appears
        // on screen.
        if (word & 0x0800) std::reverse(index.begin(), index.end());
        const std::size_t run = std::min<std::size_t>(8 - skip, out.size() - x);
        for (std::size_t k = 0; k < run; ++k) {
            out[x + k] = Dot::make(priority, static_cast<std::uint8_t>(line_base | index[skip + k]));
        }
        x += run;
        skip = 0;
        // Columns wrap at the plane width within the same row.
        if (++cell == plane_width) cell = 0;
    }
}

namespace {

// One sprite entry as the walk meets it.
struct Walked {
    // top is already on screen (Y minus 128), and height and width are cells 1..4. x9 stays raw,
    // with 128 meaning screen column 0.
    std::int32_t top;
    std::int32_t height;  // cells
    std::int32_t width;
    std::int32_t x9;
    std::uint16_t attr;
};

// The entries in link order from entry 0: at most 80 visits, so a link cycle
// cannot hang the walk. The order is the same on every line.
std::size_t link_walk(const std::array<std::array<std::uint16_t, 4>, 80>& sprites, std::array<Walked, 80>& out) {
    std::size_t entry = 0;
    std::size_t n = 0;
    while (n < sprites.size()) {
        const auto& s = sprites[entry];
        // Word 0 bits 0..8 give Y. Word 1 gives height in bits 8..9, width in bits 10..11 and the
        // link in bits 0..6. Word 2 holds the attributes and word 3 bits 0..8 give X.
        out[n++] = Walked{static_cast<std::int32_t>(s[0] & 0x1FF) - 128, ((s[1] >> 8) & 3) + 1,
                          ((s[1] >> 10) & 3) + 1, s[3] & 0x1FF, s[2]};
        const std::size_t link = s[1] & 0x7F;
        // A link of 0 ends the list, and so does a link past entry 79.
        if (link == 0 || link >= sprites.size()) break;
        entry = link;
    }
    return n;
}

void walked_line(const std::array<std::uint8_t, 0x10000>& vram, std::span<const Walked> walk, std::int32_t y,
                 Line& out) {
    out.fill(Dot{});
    std::array<bool, render::WIDTH> taken{};
    bool met_nonzero = false;
    for (const Walked& s : walk) {
        // Only sprites that cover line y count toward masking and drawing.
        if (y < s.top || y >= s.top + 8 * s.height) continue;
        // X-0 masking: an X of 0 after a nonzero X on this line ends the line.
        if (s.x9 == 0 && met_nonzero) break;
        if (s.x9 != 0) met_nonzero = true;
        std::int32_t r = y - s.top;
        if (s.attr & 0x1000) r = 8 * s.height - 1 - r;
        const auto line_base = static_cast<std::uint8_t>(((s.attr >> 13) & 3) * 16);
        for (std::int32_t c = 0; c < 8 * s.width; ++c) {
            const std::int32_t sx = s.x9 - 128 + c;
            // Pixels off screen, or already taken by an earlier sprite, are skipped. Only opaque
            // pixels set taken, so a later sprite shows through an earlier one's transparent
            // pixels.
            if (sx < 0 || sx >= static_cast<std::int32_t>(render::WIDTH) || taken[static_cast<std::size_t>(sx)]) continue;
            const std::int32_t sc = (s.attr & 0x0800) ? 8 * s.width - 1 - c : c;
            // Sprite cells run down each column first: in a sprite 2 cells wide and 3 high, row
            // 10, column 9 reads tile base + 1 + 3 × 1 = base + 4.
            const auto tile = static_cast<std::uint32_t>((s.attr & 0x7FF) + r / 8 + s.height * (sc / 8));
            const std::uint8_t index = tile_index(vram, tile, static_cast<unsigned>(r & 7), static_cast<unsigned>(sc & 7));
            if (index == 0) continue;
            // The earlier sprite in link order wins.
            taken[static_cast<std::size_t>(sx)] = true;
            out[static_cast<std::size_t>(sx)] = Dot::make(s.attr & 0x8000, static_cast<std::uint8_t>(line_base | index));
        }
    }
}

}  // namespace

void Vdp::sprite_line(std::size_t line, Line& out) const {
    std::array<Walked, 80> walk;
    // Walks the table anew for a single line, whereas render walks it once for the whole frame.
    const std::size_t n = link_walk(sprites, walk);
    walked_line(vram, std::span<const Walked>(walk.data(), n), static_cast<std::int32_t>(line), out);
}

void Vdp::render(render::Frame& frame, const render::Fade& fade) const {
    const Colors colors = prepare(cram, fade);
    const std::uint8_t back = backdrop & 63;
    // The frame starts filled with the backdrop at normal level, which is all that shows when
    // display is off.
    frame.clear(colors[back][NORMAL]);
    if (!display) return;
    Line spr{};
    Line a{};
    Line b{};
    Row row{};
    std::array<Walked, 80> walk;
    // The sprite table cannot change during a const render, so one walk serves every line.
    const std::size_t walked = link_walk(sprites, walk);
    for (std::size_t y = 0; y < render::HEIGHT; ++y) {
        walked_line(vram, std::span<const Walked>(walk.data(), walked), static_cast<std::int32_t>(y), spr);
        plane_line(plane_b, 1, y, b);
        plane_line(plane_a, 0, y, a);
        // The composer is chosen once per line from the shadow/highlight flag, not per pixel.
        if (shadow_highlight) {
            compose_shadow_highlight(a, b, spr, colors, back, row);
        } else {
            compose(a, b, spr, colors, back, row);
        }
        frame.pixels(0, static_cast<std::int32_t>(y), row);
    }
}

}  // namespace vdp
