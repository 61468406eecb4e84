// Composing the front-end picture the way the video chip does.

#include "vdp.hpp"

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

std::uint16_t read_word(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t address) {
    const std::uint32_t a = address & 0xFFFE;
    return static_cast<std::uint16_t>(vram[a] << 8 | vram[a + 1]);
}

std::uint8_t tile_index(const std::array<std::uint8_t, 0x10000>& vram, std::uint32_t tile, unsigned row,
                        unsigned col) {
    const std::uint8_t b = vram[(tile * 32 + row * 4 + col / 2) & 0xFFFF];
    return (col & 1) ? (b & 15) : (b >> 4);
}

// Non-negative remainder.
std::int64_t wrap(std::int64_t v, std::int64_t m) {
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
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

void Vdp::plane_line(std::uint16_t address, std::size_t plane, std::size_t line, Line& out) const {
    const auto pw = static_cast<std::int64_t>(plane_width) * 8;
    const auto ph = static_cast<std::int64_t>(plane_height) * 8;
    const auto py = static_cast<std::uint32_t>(wrap(static_cast<std::int64_t>(line) + vscroll[plane], ph));
    const auto row_start =
        static_cast<std::uint16_t>(address + static_cast<std::uint32_t>(plane_width) * (py / 8) * 2);
    const std::int64_t h = hscroll[line][plane];
    std::size_t x = 0;
    while (x < out.size()) {
        const auto px = static_cast<std::uint32_t>(wrap(static_cast<std::int64_t>(x) - h, pw));
        const std::uint16_t word = read_word(vram, row_start + (px / 8) * 2);
        const bool priority = word & 0x8000;
        const auto line_base = static_cast<std::uint8_t>(((word >> 13) & 3) * 16);
        const unsigned row = (word & 0x1000) ? 7 - (py & 7) : (py & 7);
        const std::uint32_t tile = word & 0x7FFu;
        // The tile row's four bytes, read once for up to 8 pixels of this cell.
        std::array<std::uint8_t, 4> bytes;
        for (unsigned b = 0; b < 4; ++b) bytes[b] = vram[(tile * 32 + row * 4 + b) & 0xFFFF];
        const std::size_t run = std::min<std::size_t>(8 - (px & 7), out.size() - x);
        for (std::size_t k = 0; k < run; ++k) {
            const unsigned c = (px + static_cast<unsigned>(k)) & 7;
            const unsigned col = (word & 0x0800) ? 7 - c : c;
            const std::uint8_t b = bytes[col / 2];
            const auto index = static_cast<std::uint8_t>((col & 1) ? (b & 15) : (b >> 4));
            out[x + k] = Dot{priority, static_cast<std::uint8_t>(line_base | index)};
        }
        x += run;
    }
}

void Vdp::sprite_line(std::size_t line, Line& out) const {
    out.fill(Dot{});
    std::array<bool, render::WIDTH> taken{};
    bool met_nonzero = false;
    std::size_t entry = 0;
    const auto y = static_cast<std::int32_t>(line);
    // At most 80 visits: a link cycle cannot hang the walk.
    for (std::size_t visits = 0; visits < sprites.size(); ++visits) {
        const auto& s = sprites[entry];
        const std::int32_t top = static_cast<std::int32_t>(s[0] & 0x1FF) - 128;
        const std::int32_t height = ((s[1] >> 8) & 3) + 1;
        const std::int32_t width = ((s[1] >> 10) & 3) + 1;
        if (y >= top && y < top + 8 * height) {
            const std::int32_t x9 = s[3] & 0x1FF;
            if (x9 == 0 && met_nonzero) break;
            if (x9 != 0) met_nonzero = true;
            const std::uint16_t attr = s[2];
            std::int32_t r = y - top;
            if (attr & 0x1000) r = 8 * height - 1 - r;
            const auto line_base = static_cast<std::uint8_t>(((attr >> 13) & 3) * 16);
            for (std::int32_t c = 0; c < 8 * width; ++c) {
                const std::int32_t sx = x9 - 128 + c;
                if (sx < 0 || sx >= static_cast<std::int32_t>(render::WIDTH) || taken[static_cast<std::size_t>(sx)]) {
                    continue;
                }
                const std::int32_t sc = (attr & 0x0800) ? 8 * width - 1 - c : c;
                const auto tile = static_cast<std::uint32_t>((attr & 0x7FF) + r / 8 + height * (sc / 8));
                const std::uint8_t index = tile_index(vram, tile, static_cast<unsigned>(r & 7), static_cast<unsigned>(sc & 7));
                if (index == 0) continue;
                taken[static_cast<std::size_t>(sx)] = true;
                out[static_cast<std::size_t>(sx)] = Dot{static_cast<bool>(attr & 0x8000), static_cast<std::uint8_t>(line_base | index)};
            }
        }
        const std::size_t link = s[1] & 0x7F;
        if (link == 0 || link >= sprites.size()) break;
        entry = link;
    }
}

void Vdp::render(render::Frame& frame, const render::Fade& fade) const {
    const Colors colors = prepare(cram, fade);
    const std::uint8_t back = backdrop & 63;
    frame.clear(colors[back][NORMAL]);
    if (!display) return;
    Line spr{};
    Line a{};
    Line b{};
    std::array<render::Color, render::WIDTH> row{};
    for (std::size_t y = 0; y < render::HEIGHT; ++y) {
        sprite_line(y, spr);
        plane_line(plane_b, 1, y, b);
        plane_line(plane_a, 0, y, a);
        for (std::size_t x = 0; x < render::WIDTH; ++x) {
            Dot plane{};
            if (a[x].priority && a[x].opaque()) {
                plane = a[x];
            } else if (b[x].priority && b[x].opaque()) {
                plane = b[x];
            } else if (a[x].opaque()) {
                plane = a[x];
            } else if (b[x].opaque()) {
                plane = b[x];
            }
            const Dot& s = spr[x];
            const bool sprite = s.opaque();
            Dot shown = plane;
            std::uint8_t level = NORMAL;
            if (!shadow_highlight) {
                if (sprite && !(!s.priority && plane.priority && plane.opaque())) shown = s;
            } else {
                const std::uint8_t plane_level = (a[x].priority || b[x].priority) ? NORMAL : SHADOW;
                level = plane_level;
                const auto operator_color = [&] {
                    if (s.color == BRIGHTEN) {
                        level = static_cast<std::uint8_t>(std::min<int>(plane_level + 1, HIGHLIGHT));
                    } else {
                        level = SHADOW;
                    }
                };
                if (!sprite) {
                    // the plane pixel at the plane level
                } else if (s.priority) {
                    if (s.color == BRIGHTEN || s.color == DARKEN) {
                        operator_color();
                    } else {
                        shown = s;
                        level = NORMAL;
                    }
                } else if (plane.priority && plane.opaque()) {
                    // the high plane covers a low sprite
                } else if (s.color == 14 || s.color == 30 || s.color == 46) {
                    shown = s;
                    level = NORMAL;
                } else if (s.color == BRIGHTEN || s.color == DARKEN) {
                    operator_color();
                } else {
                    shown = s;
                }
            }
            const std::uint8_t c = shown.opaque() ? static_cast<std::uint8_t>(shown.color & 63) : back;
            row[x] = colors[c][level];
        }
        frame.pixels(0, static_cast<std::int32_t>(y), row);
    }
}

}  // namespace vdp
