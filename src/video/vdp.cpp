// Composing the front-end picture the way the video chip does.

#include "video/vdp.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vdp {

namespace {

enum Level : std::uint8_t { SHADOW = 0, NORMAL = 1, HIGHLIGHT = 2 };

// Colour words of line 3 that drive shadow/highlight instead of showing.
constexpr std::uint8_t BRIGHTEN = 62;
constexpr std::uint8_t DARKEN = 63;

using Colors = std::array<std::array<render::Color, 3>, 64>;

std::uint8_t faded_level(std::uint16_t nibble, const render::Fade& fade) {
    const unsigned s = fade.step;
    const unsigned faded = fade.kind == render::Fade::Kind::In ? std::min<unsigned>(s, nibble)
                                                               : (nibble > s ? nibble - s : 0u);
    return static_cast<std::uint8_t>(faded / 2);
}

Colors prepare(const std::array<std::uint16_t, 64>& cram, const render::Fade& fade) {
    Colors out{};
    for (std::size_t i = 0; i < cram.size(); ++i) {
        std::array<std::uint8_t, 3> level{};
        for (unsigned ch = 0; ch < 3; ++ch) level[ch] = faded_level((static_cast<unsigned>(cram[i]) >> (4 * ch)) & 15u, fade);
        const auto make = [&](auto f) {
            return render::Color{f(level[0]), f(level[1]), f(level[2])};
        };
        out[i][SHADOW] = make([](unsigned l) { return static_cast<std::uint8_t>(l * 255 / 14); });
        out[i][NORMAL] = make([](unsigned l) { return static_cast<std::uint8_t>(l * 255 / 7); });
        out[i][HIGHLIGHT] = make([](unsigned l) { return static_cast<std::uint8_t>((l + 7) * 255 / 14); });
    }
    return out;
}

std::uint16_t read_word(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t address) {
    const std::uint32_t a = address & 0xFFFE;
    return static_cast<std::uint16_t>(vram[a] << 8 | vram[a + 1]);
}

// Non-negative remainder.
std::int64_t wrap(std::int64_t v, std::int64_t m) {
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// Nibble pairs of a byte, left pixel in the lower byte (the first in memory).
constexpr std::array<std::uint16_t, 256> NIBBLES = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = static_cast<std::uint16_t>((b & 15u) << 8 | b >> 4);
    return t;
}();

// Tile rows are packed 8 dots to a 64-bit word, dot k in byte k, and copied
// to the line as bytes: the host must store the low byte first.
static_assert(std::endian::native == std::endian::little, "the VDP's packed tile rows need a little-endian host");

// The 8 colour indices of one tile row at `at` (a multiple of 4, so the row
// never straddles the 64 KiB wrap), mirrored when asked, one per byte in
// screen order, each ORed with `high`.
std::uint64_t tile_row(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t at, bool mirror,
                       std::uint8_t high) {
    const std::uint32_t a = at & 0xFFFC;
    std::uint64_t row = std::uint64_t{NIBBLES[vram[a]]} | std::uint64_t{NIBBLES[vram[a + 1]]} << 16 |
                        std::uint64_t{NIBBLES[vram[a + 2]]} << 32 | std::uint64_t{NIBBLES[vram[a + 3]]} << 48;
    if (mirror) row = std::byteswap(row);
    return row | std::uint64_t{high} * 0x0101010101010101ull;
}

// The first opaque of: A if high, B if high, A, B; transparent with
// priority 0 when neither is opaque.
Dot plane_dot(Dot a, Dot b) {
    if (a.high_opaque()) return a;
    if (b.high_opaque()) return b;
    if (a.opaque()) return a;
    if (b.opaque()) return b;
    return Dot{};
}

// Lines inside the renderer hold keys: a dot's priority in bit 6 and its
// colour in bits 0-5, small enough to index the composition tables.
using Keys = std::array<std::uint8_t, render::WIDTH>;

constexpr std::uint8_t key(Dot d) { return static_cast<std::uint8_t>((d.bits & 63u) | (d.bits >> 1 & 64u)); }
constexpr Dot unkey(unsigned k) { return Dot::make(k & 64u, static_cast<std::uint8_t>(k & 63u)); }
constexpr std::uint8_t key_high(std::uint16_t attr) {
    return static_cast<std::uint8_t>((attr >> 9 & 0x40) | ((attr >> 13) & 3) * 16);
}

// What one pixel shows, before the colour lookup: level * 65 + colour, where
// colour 64 stands for the backdrop.
constexpr std::uint8_t BACK = 64;
constexpr std::uint8_t shown_at(std::uint8_t level, Dot shown) {
    return static_cast<std::uint8_t>(level * 65 + (shown.opaque() ? shown.color() : BACK));
}

std::uint8_t compose_dot(Dot plane, Dot s) {
    // A low sprite falls behind a high opaque plane pixel only.
    const bool sprite_shows = s.opaque() && (s.priority() || !plane.high_opaque());
    return shown_at(NORMAL, sprite_shows ? s : plane);
}

// `lifted`: either plane's priority bit lifts the area to normal, opaque or not.
std::uint8_t compose_shadow_highlight_dot(Dot plane, bool lifted, Dot s) {
    const std::uint8_t plane_level = lifted ? NORMAL : SHADOW;
    std::uint8_t level = plane_level;
    Dot shown = plane;
    const bool operator_color = s.color() == BRIGHTEN || s.color() == DARKEN;
    const auto apply_operator = [&] {
        level = s.color() == BRIGHTEN ? static_cast<std::uint8_t>(std::min<int>(plane_level + 1, HIGHLIGHT))
                                      : static_cast<std::uint8_t>(SHADOW);
    };
    if (!s.opaque()) {
        // the plane pixel at the plane level
    } else if (s.priority()) {
        if (operator_color) {
            apply_operator();
        } else {
            shown = s;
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
        shown = s;
    }
    return shown_at(level, shown);
}

// Every combination of plane and sprite keys precomputed: composing a pixel
// is two table reads instead of a chain of branches.
struct Tables {
    // key(a) << 7 | key(b) -> lifted << 7 | key(plane_dot(a, b))
    std::array<std::uint8_t, 128 * 128> planes{};
    // plane entry << 7 | key(sprite) -> shown
    std::array<std::uint8_t, 256 * 128> normal{};
    std::array<std::uint8_t, 256 * 128> shadow{};

    Tables() {
        for (unsigned p = 0; p < 128; ++p) {
            for (unsigned q = 0; q < 128; ++q) {
                const Dot a = unkey(p);
                const Dot b = unkey(q);
                const unsigned lifted = (a.priority() || b.priority()) ? 128u : 0u;
                planes[p << 7 | q] = static_cast<std::uint8_t>(lifted | key(plane_dot(a, b)));
            }
        }
        for (unsigned p = 0; p < 256; ++p) {
            for (unsigned s = 0; s < 128; ++s) {
                normal[p << 7 | s] = compose_dot(unkey(p & 127u), unkey(s));
                shadow[p << 7 | s] = compose_shadow_highlight_dot(unkey(p & 127u), p >= 128, unkey(s));
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Packed 0xRRGGBB per shown value.
using Shown = std::array<std::uint32_t, 3 * 65>;
using Row = std::array<std::uint32_t, render::WIDTH>;

void compose(const std::uint8_t* a, const std::uint8_t* b, const Keys& spr, const std::array<std::uint8_t, 256 * 128>& table,
             const std::array<std::uint8_t, 128 * 128>& planes, const Shown& colors, Row& row) {
    for (std::size_t x = 0; x < render::WIDTH; ++x) {
        const unsigned plane = planes[static_cast<unsigned>(a[x]) << 7 | b[x]];
        row[x] = colors[table[plane << 7 | spr[x]]];
    }
}

// A plane line as whole cells: the display line starts `skip` keys in.
struct PlaneKeys {
    std::array<std::uint8_t, render::WIDTH + 16> cells;
    std::size_t skip = 0;
    const std::uint8_t* line() const { return cells.data() + skip; }
};

// One display line of a plane.
void plane_keys(const Vdp& v, std::uint16_t address, std::size_t plane, std::size_t line, PlaneKeys& out) {
    const auto pw = static_cast<std::int64_t>(v.plane_width) * 8;
    const auto ph = static_cast<std::int64_t>(v.plane_height) * 8;
    const auto py = static_cast<std::uint32_t>(wrap(static_cast<std::int64_t>(line) + v.vscroll[plane], ph));
    const auto row_start =
        static_cast<std::uint16_t>(address + static_cast<std::uint32_t>(v.plane_width) * (py / 8) * 2);
    // Screen column 0 shows plane column -h; the rest follow cell by cell.
    const auto px = static_cast<std::uint32_t>(wrap(-static_cast<std::int64_t>(v.hscroll[line][plane]), pw));
    std::size_t cell = px / 8;
    out.skip = px & 7;
    for (std::size_t x = 0; x < out.skip + render::WIDTH; x += 8) {
        // One name table word gives 8 pixels.
        const std::uint16_t word = read_word(v.vram, row_start + static_cast<std::uint32_t>(cell) * 2);
        const unsigned row = (word & 0x1000) ? 7 - (py & 7) : (py & 7);
        const std::uint64_t dots = tile_row(v.vram, (word & 0x7FFu) * 32 + row * 4, word & 0x0800, key_high(word));
        std::memcpy(out.cells.data() + x, &dots, 8);
        if (++cell == v.plane_width) cell = 0;
    }
}

// One sprite entry as the walk meets it.
struct Walked {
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
        out[n++] = Walked{static_cast<std::int32_t>(s[0] & 0x1FF) - 128, ((s[1] >> 8) & 3) + 1,
                          ((s[1] >> 10) & 3) + 1, s[3] & 0x1FF, s[2]};
        const std::size_t link = s[1] & 0x7F;
        if (link == 0 || link >= sprites.size()) break;
        entry = link;
    }
    return n;
}

void sprite_keys(const std::array<std::uint8_t, 0x10000>& vram, std::span<const Walked> walk, std::int32_t y,
                 Keys& out) {
    // A pixel is taken once it holds a nonzero colour index.
    out.fill(0);
    bool met_nonzero = false;
    for (const Walked& s : walk) {
        if (y < s.top || y >= s.top + 8 * s.height) continue;
        // X-0 masking: an X of 0 after a nonzero X on this line ends the line.
        if (s.x9 == 0 && met_nonzero) break;
        if (s.x9 != 0) met_nonzero = true;
        std::int32_t r = y - s.top;
        if (s.attr & 0x1000) r = 8 * s.height - 1 - r;
        const bool mirror = s.attr & 0x0800;
        const std::uint8_t high = key_high(s.attr);
        for (std::int32_t cx = 0; cx < s.width; ++cx) {
            const std::int32_t left = s.x9 - 128 + 8 * cx;
            if (left + 8 <= 0 || left >= static_cast<std::int32_t>(render::WIDTH)) continue;
            // Cells run down the columns; a mirrored sprite reads its columns backwards.
            const std::int32_t column = mirror ? s.width - 1 - cx : cx;
            const auto tile = static_cast<std::uint32_t>((s.attr & 0x7FF) + r / 8 + s.height * column);
            const std::uint64_t dots = tile_row(vram, tile * 32 + static_cast<std::uint32_t>(r & 7) * 4, mirror, 0);
            if (dots == 0) continue;
            for (std::int32_t k = 0; k < 8; ++k) {
                const std::int32_t sx = left + k;
                const auto index = static_cast<std::uint8_t>(dots >> (8 * k));
                if (index == 0 || sx < 0 || sx >= static_cast<std::int32_t>(render::WIDTH)) continue;
                std::uint8_t& at = out[static_cast<std::size_t>(sx)];
                // The earlier sprite in link order wins.
                if ((at & 15) == 0) at = static_cast<std::uint8_t>(high | index);
            }
        }
    }
}

}  // namespace

void Vdp::write_word(std::uint16_t address, std::uint16_t value) {
    const std::uint16_t a = address & 0xFFFE;
    vram[a] = static_cast<std::uint8_t>(value >> 8);
    vram[a + 1u] = static_cast<std::uint8_t>(value);
}

void Vdp::write_tiles(std::uint16_t tile, std::span<const std::uint8_t> bytes) {
    const std::uint32_t start = (tile & 0x7FFu) * 32;
    for (std::size_t i = 0; i < bytes.size(); ++i) vram[(start + i) & 0xFFFF] = bytes[i];
}

void Vdp::write_map(std::uint16_t address, std::size_t width, std::uint16_t base,
                    std::span<const std::uint16_t> cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t at = address + (i / width) * 128 + (i % width) * 2;
        write_word(static_cast<std::uint16_t>(at & 0xFFFE), static_cast<std::uint16_t>(base + cells[i]));
    }
}

void Vdp::render(render::Frame& frame, const render::Fade& fade) const {
    const Colors colors = prepare(cram, fade);
    const std::uint8_t back = backdrop & 63;
    frame.clear(colors[back][NORMAL]);
    if (!display) return;
    Shown shown{};
    for (std::uint8_t level = SHADOW; level <= HIGHLIGHT; ++level) {
        for (std::size_t c = 0; c <= BACK; ++c) {
            const render::Color rgb = colors[c == BACK ? back : c][level];
            shown[level * 65u + c] = std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
        }
    }
    const Tables& t = tables();
    const auto& table = shadow_highlight ? t.shadow : t.normal;
    Keys spr;
    PlaneKeys a;
    PlaneKeys b;
    Row row;
    std::array<Walked, 80> walk;
    const std::size_t walked = link_walk(sprites, walk);
    for (std::size_t y = 0; y < render::HEIGHT; ++y) {
        sprite_keys(vram, std::span<const Walked>(walk.data(), walked), static_cast<std::int32_t>(y), spr);
        plane_keys(*this, plane_b, 1, y, b);
        plane_keys(*this, plane_a, 0, y, a);
        compose(a.line(), b.line(), spr, table, t.planes, shown, row);
        frame.direct_pixels(0, static_cast<std::int32_t>(y), row);
    }
}

}  // namespace vdp
