#pragma once

// The line routine behind every plane the scene renderer draws: a source of
// name-table words seen through per-line horizontal offsets and per-column
// vertical values, drawn as the video chip draws it line by line.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/render.hpp"
#include "video/render/hd_span.hpp"
#include "video/render/row.hpp"
#include "video/viewer/hd_scratch.hpp"
#include "cart/rom.hpp"
#include "cart/stage/scroll.hpp"

namespace viewer::scene {

using Columns = stage::scroll::Columns;
using FloatColumns = std::array<float, stage::scroll::COLUMNS>;
using Row = std::array<std::optional<render::Sample>, 8>;

// The sine table interpolated at U / 2, U counted in half table steps: the
// continuous form of the cartridge's wave lookups.
float smooth_sine(const rom::Sine& sine, float u);

// Name-table word bit 15 against the pass (0 low, 1 high, 2 every cell).
constexpr bool admits(std::uint16_t word, unsigned pass) {
    return pass == 2 || ((word & 0x8000u) != 0) == (pass == 1);
}

// Non-negative remainder and floor division by a power-of-two divisor.
constexpr std::int64_t floor_div(std::int64_t v, std::int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
constexpr std::int64_t mod(std::int64_t v, std::int64_t d) { return v - floor_div(v, d) * d; }

// What one layer call draws with.
struct Layer {
    std::span<const render::Tile> tiles;
    std::array<render::Slot, 4> slots{};
    unsigned pass = 2;
    Columns columns{};
    // Vertical smoothing: the float column values, interpolated per pixel.
    std::optional<FloatColumns> smooth;
    // Where the high-resolution lines keep their lists; none: a call's own.
    HdScratch* hd = nullptr;
};

// The column a screen X falls in: everything left of the screen uses column
// 0, everything right of it column 19.
constexpr std::size_t column_of(std::int64_t x) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(floor_div(x, 16), 0, 19));
}

// The interpolated vertical value at screen X: a ramp from each column's left
// edge to the next, flat in the last column.
inline float smooth_value(const FloatColumns& c, std::int64_t x) {
    const float q = std::clamp(static_cast<float>(x) * 0.0625f, 0.0f, 19.0f);
    const auto i = static_cast<std::size_t>(std::floor(q));
    return c[i] + (q - static_cast<float>(i)) * (c[std::min<std::size_t>(i, 18) + 1] - c[i]);
}

inline const render::Tile& tile_of(const Layer& layer, std::uint16_t word) {
    static const render::Tile blank{};
    const std::size_t index = word & 0x7FFu;
    return index < layer.tiles.size() ? layer.tiles[index] : blank;
}

inline render::Slot slot_of(const Layer& layer, std::uint16_t word) { return layer.slots[(word >> 13) & 3u]; }

// One tile row of eight samples, left to right on screen.
inline Row plane_row(const Layer& layer, std::uint16_t word, unsigned row) {
    Row out{};
    if (!admits(word, layer.pass)) return out;
    const render::Tile& tile = tile_of(layer, word);
    const unsigned r = (word & 0x1000u) ? 7 - row : row;
    const bool hflip = (word & 0x0800u) != 0;
    for (unsigned k = 0; k < 8; ++k) {
        const std::uint8_t index = tile.index(hflip ? 7 - k : k, r);
        if (index != 0) out[k] = render::Sample{slot_of(layer, word), index};
    }
    return out;
}

// The runs of one line of whole-pixel offset: runs that never cross a
// 16-pixel column or a tile edge, one word lookup per run. `draw` gets each
// admitted run as (word, screen x, tile column, tile row before flips, length).
template <typename Source, typename Draw>
void for_each_run(const render::Frame& frame, const Layer& layer, std::int32_t y, std::int64_t offset,
                  Source&& source, Draw&& draw) {
    const std::int64_t right = frame.view_right();
    for (std::int64_t x = frame.view_left(); x < right;) {
        const std::int64_t wx = x + offset;
        const std::int64_t wy = std::int64_t{y} + layer.columns[column_of(x)];
        const std::int64_t px = mod(wx, 8);
        const std::int64_t run = std::min({16 - mod(x, 16), 8 - px, right - x});
        const std::uint16_t word = source(floor_div(wx, 8), floor_div(wy, 8));
        if (admits(word, layer.pass)) draw(word, x, px, mod(wy, 8), run);
        x += run;
    }
}

// What a source that leaves cells out (the plane-A fast path beyond its
// metatiles) gives for a cell: bit 16 set and the word in bits 0..15, or 0
// for a cell left out. A plain integer rather than an optional: the walks
// below would keep an optional in memory, stored by parts and read whole,
// and the read waits for the stores.
struct CellWord {
    std::uint32_t bits = 0;
};
inline constexpr std::uint32_t WORD_PRESENT = 0x10000;
// A source's word at a cell as a CellWord's bits.
inline std::uint32_t word_of(std::uint16_t word) { return WORD_PRESENT | word; }
inline std::uint32_t word_of(CellWord word) { return word.bits; }

// One admitted cell of a line of whole-pixel offset: its frame column and
// the pixels of its tile row that show there, both clipped to the frame, and
// the vertical value of its column. Left uninitialised until gathered: a
// layer call's list is not cleared.
struct LineCell {
    std::size_t at;
    const render::Tile* tile;
    render::Slot slot;
    std::int32_t column;
    std::uint16_t word;
    std::uint8_t first;
    std::uint8_t count;
};

// The admitted cells of the last line `native_line` drew, kept while the
// next lines show the same cells: the same offset, and the same tile row in
// every stretch of screen columns that share a vertical value. A layer call
// keeps one for its lines.
struct LineCells {
    // Cells of a line up to 4096 pixels wide; a wider line is drawn uncached.
    static constexpr std::size_t CAPACITY = 640;

    std::array<LineCell, CAPACITY> cells;
    std::size_t count = 0;
    bool valid = false;
    std::int64_t offset = 0;
    // The stretches' vertical values and tile rows.
    std::array<std::int32_t, 20> columns{};
    std::array<std::int64_t, 20> tile_rows{};
    std::size_t stretches = 0;
};

// Screen columns that share a vertical value are walked a tile at a time:
// `visit` gets each admitted run as (word, screen x, tile column, run length,
// vertical value). Column 0 reaches left without end, column 19 right.
template <typename Source, typename Visit>
void line_runs(const render::Frame& frame, const Layer& layer, std::int32_t y, std::int64_t offset, Source&& source,
               Visit&& visit) {
    const std::int64_t right = frame.view_right();
    for (std::int64_t x = frame.view_left(); x < right;) {
        const std::size_t column = column_of(x);
        std::size_t last = column;
        while (last < 19 && layer.columns[last + 1] == layer.columns[column]) ++last;
        const std::int64_t stretch = last == 19 ? right : std::min<std::int64_t>(right, 16 * static_cast<std::int64_t>(last + 1));
        // Arithmetic shifts and masks: floor division and remainder by 8.
        const std::int64_t tile_y = (std::int64_t{y} + layer.columns[column]) >> 3;
        for (; x < stretch;) {
            const std::int64_t wx = x + offset;
            const auto px = static_cast<unsigned>(wx & 7);
            const auto run = static_cast<unsigned>(std::min<std::int64_t>(8 - px, stretch - x));
            const std::uint32_t bits = word_of(source(wx >> 3, tile_y));
            const auto word = static_cast<std::uint16_t>(bits);
            if ((bits & WORD_PRESENT) != 0 && admits(word, layer.pass)) visit(word, x, px, run, layer.columns[column]);
            x += run;
        }
    }
}

// Whether `cells` holds line y's cells at `offset`.
inline bool holds(const LineCells& cells, std::int32_t y, std::int64_t offset) {
    if (!cells.valid || cells.offset != offset) return false;
    for (std::size_t s = 0; s < cells.stretches; ++s) {
        if (((std::int64_t{y} + cells.columns[s]) >> 3) != cells.tile_rows[s]) return false;
    }
    return true;
}

// Line y's tile row of an admitted cell, as a row word of eight pixels.
inline std::uint64_t cell_row(const LineCell& c, std::int32_t y) {
    const auto ty = static_cast<unsigned>((std::int64_t{y} + c.column) & 7);
    return c.tile->row_word((c.word & 0x1000u) ? 7 - ty : ty, (c.word & 0x0800u) != 0);
}

// Gathers line y's admitted cells at `offset` into `cells`, unless it holds
// them already. False when the line has more cells than `cells` keeps.
template <typename Source>
bool gather(const render::Frame& frame, const Layer& layer, std::int32_t y, std::int64_t offset, Source&& source,
            LineCells& cells) {
    if (holds(cells, y, offset)) return true;
    const std::int64_t origin = frame.origin_x();
    const auto width = static_cast<std::int64_t>(frame.width());
    cells.valid = true;
    cells.offset = offset;
    cells.count = 0;
    cells.stretches = 0;
    for (std::size_t c = 0; c < 20; ++c) {
        if (c > 0 && layer.columns[c] == layer.columns[c - 1]) continue;
        cells.columns[cells.stretches] = layer.columns[c];
        cells.tile_rows[cells.stretches] = (std::int64_t{y} + layer.columns[c]) >> 3;
        ++cells.stretches;
    }
    // The count kept in a local while the walk fills the list.
    LineCell* const out = cells.cells.data();
    std::size_t count = 0;
    bool fits = true;
    line_runs(frame, layer, y, offset, source,
              [&](std::uint16_t word, std::int64_t x, unsigned px, unsigned run, std::int32_t column) {
                  // The run clipped to the frame's columns.
                  const std::int64_t left = std::max<std::int64_t>(x + origin, 0);
                  const std::int64_t right = std::min<std::int64_t>(x + origin + run, width);
                  if (left >= right) return;
                  if (count == LineCells::CAPACITY) {
                      fits = false;
                      return;
                  }
                  out[count++] = LineCell{static_cast<std::size_t>(left), &tile_of(layer, word), slot_of(layer, word),
                                          column, word,
                                          static_cast<std::uint8_t>(px + static_cast<unsigned>(left - x - origin)),
                                          static_cast<std::uint8_t>(right - left)};
              });
    cells.count = count;
    cells.valid = fits;
    return fits;
}

// One line of whole-pixel offset, each admitted cell's row of eight pixels
// taken whole: the picture is the one `for_each_run`'s runs would draw. The
// cells are looked up once for the lines that share them.
template <typename Source>
void native_line(render::Frame& frame, const Layer& layer, std::int32_t y, std::int64_t offset, Source&& source,
                 LineCells& cells) {
    auto line = frame.plane_line(y);
    if (!line) return;
    if (!gather(frame, layer, y, offset, source, cells)) {
        // Too many cells to keep: this line is drawn as it is walked.
        line_runs(frame, layer, y, offset, source,
                  [&](std::uint16_t word, std::int64_t x, unsigned px, unsigned run, std::int32_t column) {
                      const LineCell c{0, &tile_of(layer, word), 0, column, word, 0, 0};
                      line->cell(x, cell_row(c, y), px, run, slot_of(layer, word));
                  });
        return;
    }
    for (std::size_t i = 0; i < cells.count; ++i) {
        const LineCell& c = cells.cells[i];
        line->clipped(c.at, cell_row(c, y) >> (8 * c.first), c.count, c.slot);
    }
}

// One line of fractional offset without vertical smoothing: spans whose pixels
// blend neighbouring source pixels.
template <typename Source>
void horizontal_plane_line(render::Frame& frame, const Layer& layer, std::int32_t y, float offset,
                           Source&& source) {
    const std::int64_t right = frame.view_right();
    for (std::int64_t x = frame.view_left(); x < right;) {
        const auto h = static_cast<std::int64_t>(std::floor(offset + static_cast<float>(x)));
        std::int64_t run = std::min({16 - mod(x, 16), 8 - mod(h, 8), right - x});
        if (run > 1 &&
            static_cast<std::int64_t>(std::floor((offset + static_cast<float>(x + run - 1)) / 8.0f)) !=
                floor_div(h, 8)) {
            --run;
        }
        const std::int64_t wy = std::int64_t{y} + layer.columns[column_of(x)];
        const std::int64_t tile_x = floor_div(h, 8);
        const std::int64_t tile_y = floor_div(wy, 8);
        const auto row = static_cast<unsigned>(mod(wy, 8));
        const Row here = plane_row(layer, source(tile_x, tile_y), row);
        const Row next = plane_row(layer, source(tile_x + 1, tile_y), row);
        std::array<std::optional<render::Sample>, 9> samples{};
        std::copy(here.begin(), here.end(), samples.begin());
        samples[8] = next[0];
        frame.filtered_horizontal_span(static_cast<std::int32_t>(x), y, offset, static_cast<std::int32_t>(8 * tile_x),
                                       samples, static_cast<std::size_t>(run));
        x += run;
    }
}

// One line with vertical smoothing: every pixel a bilinear blend of four taps.
template <typename Source>
void bilinear_line(render::Frame& frame, const Layer& layer, std::int32_t y, float offset, Source&& source) {
    const std::int64_t right = frame.view_right();
    for (std::int64_t x = frame.view_left(); x < right; ++x) {
        const float fxw = offset + static_cast<float>(x);
        const float fix = std::floor(fxw);
        const float fx = fxw - fix;
        const float fyw = smooth_value(*layer.smooth, x) + static_cast<float>(y);
        const float fiy = std::floor(fyw);
        const float fy = fyw - fiy;
        const auto ix = static_cast<std::int64_t>(fix);
        const auto iy = static_cast<std::int64_t>(fiy);
        const bool across = fx != 0.0f && mod(ix, 8) == 7;
        const bool down = fy != 0.0f && mod(iy, 8) == 7;
        const std::int64_t cx = floor_div(ix, 8);
        const std::int64_t cy = floor_div(iy, 8);
        const std::uint16_t w00 = source(cx, cy);
        const std::uint16_t w10 = across ? source(cx + 1, cy) : w00;
        const std::uint16_t w01 = down ? source(cx, cy + 1) : w00;
        const std::uint16_t w11 = across && down ? source(cx + 1, cy + 1) : (down ? w01 : w10);
        const std::array<std::uint16_t, 4> words{w00, w10, w01, w11};
        if (layer.pass != 2 && std::none_of(words.begin(), words.end(),
                                            [&](std::uint16_t w) { return admits(w, layer.pass); })) {
            continue;
        }
        const std::array<float, 4> weights{(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        const std::array<unsigned, 4> columns{static_cast<unsigned>(mod(ix, 8)), static_cast<unsigned>(mod(ix + 1, 8)),
                                              static_cast<unsigned>(mod(ix, 8)), static_cast<unsigned>(mod(ix + 1, 8))};
        const std::array<unsigned, 4> rows{static_cast<unsigned>(mod(iy, 8)), static_cast<unsigned>(mod(iy, 8)),
                                           static_cast<unsigned>(mod(iy + 1, 8)), static_cast<unsigned>(mod(iy + 1, 8))};
        std::array<std::optional<render::Sample>, 4> taps{};
        for (std::size_t t = 0; t < 4; ++t) {
            if (weights[t] == 0.0f || !admits(words[t], layer.pass)) continue;
            const unsigned c = (words[t] & 0x0800u) ? 7 - columns[t] : columns[t];
            const unsigned r = (words[t] & 0x1000u) ? 7 - rows[t] : rows[t];
            const std::uint8_t index = tile_of(layer, words[t]).index(c, r);
            if (index != 0) taps[t] = render::Sample{slot_of(layer, words[t]), index};
        }
        frame.filtered_pixel(static_cast<std::int32_t>(x), y, taps, weights);
    }
}

// `native_line` with an art pack: each run drawn by the frame's run writer,
// which puts replaced tiles' art into the enlarged picture.
template <typename Source>
void hd_run_line(render::Frame& frame, const Layer& layer, std::int32_t y, std::int64_t offset, Source&& source) {
    for_each_run(frame, layer, y, offset, source,
                 [&](std::uint16_t word, std::int64_t x, std::int64_t px, std::int64_t ty, std::int64_t run) {
                     frame.hd_tile_run(tile_of(layer, word), slot_of(layer, word), static_cast<std::int32_t>(x), y,
                                       static_cast<unsigned>(px), static_cast<unsigned>(ty),
                                       static_cast<std::size_t>(run),
                                       render::Flip{(word & 0x0800u) != 0, (word & 0x1000u) != 0});
                 });
}

// The vertical value of every physical column of the view, once per layer
// call: the column's value, or with vertical smoothing the ramp between
// columns, at the column's native X as a real number.
inline void prepare_hd_columns(const render::Frame& frame, const Layer& layer, HdScratch& scratch) {
    const auto s = static_cast<std::int64_t>(frame.output_scale());
    const std::int64_t p0 = s * frame.view_left();
    const std::int64_t p1 = s * frame.view_right();
    scratch.v.resize(static_cast<std::size_t>(p1 - p0));
    for (std::int64_t p = p0; p < p1; ++p) {
        const float q = std::clamp(static_cast<float>(p) / static_cast<float>(s) * 0.0625f, 0.0f, 19.0f);
        const auto i = static_cast<std::size_t>(std::floor(q));
        float v = static_cast<float>(layer.columns[i]);
        if (layer.smooth) {
            const FloatColumns& c = *layer.smooth;
            v = c[i] + (q - static_cast<float>(i)) * (c[std::min<std::size_t>(i, 18) + 1] - c[i]);
        }
        scratch.v[static_cast<std::size_t>(p - p0)] = v;
    }
}

// One line of fractional offset, or with vertical smoothing, while the frame
// has an art pack: every physical pixel sampled at its own position, in spans
// that stay inside one tile.
template <typename Source>
void hd_span_line(render::Frame& frame, const Layer& layer, std::int32_t y, float offset, Source&& source,
                  HdScratch& scratch) {
    const auto s = static_cast<std::int64_t>(frame.output_scale());
    const std::int64_t p0 = s * frame.view_left();
    const auto n = static_cast<std::size_t>(s * frame.view_right() - p0);
    scratch.cell.resize(n);
    scratch.u.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float big_u = offset + static_cast<float>(p0 + static_cast<std::int64_t>(k)) / static_cast<float>(s);
        const float cell = std::floor(big_u / 8.0f);
        scratch.cell[k] = static_cast<std::int64_t>(cell);
        scratch.u[k] = big_u - 8.0f * cell;
    }
    const auto draw = [&](std::size_t k0, std::size_t k1, std::int64_t j, std::int64_t row, auto&& v_at) {
        const std::uint16_t word = source(scratch.cell[k0], row);
        if (!admits(word, layer.pass)) return;
        const auto sample = [&](std::size_t i) { return std::array<float, 2>{scratch.u[k0 + i], v_at(k0 + i)}; };
        frame.hd_tile_span(tile_of(layer, word), slot_of(layer, word), p0 + static_cast<std::int64_t>(k0), j, k1 - k0,
                           sample, render::Flip{(word & 0x0800u) != 0, (word & 0x1000u) != 0});
    };
    if (!layer.smooth) {
        // Spans of one cell and one vertical value, the same for every
        // physical row of the line.
        scratch.spans.clear();
        for (std::size_t k = 0; k < n; ++k) {
            if (k == 0 || scratch.cell[k] != scratch.cell[k - 1] || scratch.v[k] != scratch.v[k - 1]) {
                scratch.spans.push_back(k);
            }
        }
        scratch.spans.push_back(n);
    }
    for (std::int64_t j = s * y; j < s * y + s; ++j) {
        const float a = static_cast<float>(j) / static_cast<float>(s);
        if (!layer.smooth) {
            for (std::size_t i = 0; i + 1 < scratch.spans.size(); ++i) {
                const std::size_t k0 = scratch.spans[i];
                const float wy = a + scratch.v[k0];
                const float row = std::floor(wy / 8.0f);
                const float vv = wy - 8.0f * row;
                draw(k0, scratch.spans[i + 1], j, static_cast<std::int64_t>(row), [&](std::size_t) { return vv; });
            }
            continue;
        }
        for (std::size_t k0 = 0; k0 < n;) {
            const float row = std::floor((a + scratch.v[k0]) / 8.0f);
            std::size_t k1 = k0 + 1;
            while (k1 < n && scratch.cell[k1] == scratch.cell[k0] && std::floor((a + scratch.v[k1]) / 8.0f) == row) ++k1;
            draw(k0, k1, j, static_cast<std::int64_t>(row),
                 [&](std::size_t k) { return a + scratch.v[k] - 8.0f * row; });
            k0 = k1;
        }
    }
}

// One display line of a plane at world X `o` of screen X 0, by the writer
// the frame and the offset call for.
template <typename Source>
void plane_line(render::Frame& frame, const Layer& layer, std::int32_t y, double o, Source&& source,
                HdScratch& scratch, LineCells& cells) {
    if constexpr (std::is_same_v<std::invoke_result_t<Source&, std::int64_t, std::int64_t>, CellWord>) {
        // A source that leaves cells out is only drawn at whole offsets.
        native_line(frame, layer, y, static_cast<std::int64_t>(o), source, cells);
    } else {
        const bool hd = frame.art_pack() != nullptr;
        const bool whole = o == std::floor(o);
        if (hd && (layer.smooth || !whole)) {
            hd_span_line(frame, layer, y, static_cast<float>(o), source, scratch);
        } else if (hd) {
            hd_run_line(frame, layer, y, static_cast<std::int64_t>(o), source);
        } else if (layer.smooth) {
            bilinear_line(frame, layer, y, static_cast<float>(o), source);
        } else if (!whole) {
            horizontal_plane_line(frame, layer, y, static_cast<float>(o), source);
        } else {
            native_line(frame, layer, y, static_cast<std::int64_t>(o), source, cells);
        }
    }
}

// Display lines first..first + count − 1 (never past line 223); `offset(y)` is
// the plane's world X at screen X 0 of line y.
template <typename Source, typename Offset>
void plane(render::Frame& frame, const Layer& layer, std::int32_t first, std::int32_t count, Source&& source,
           Offset&& offset) {
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{first} + count, render::HEIGHT);
    HdScratch own;
    HdScratch& scratch = layer.hd ? *layer.hd : own;
    LineCells cells;
    if (frame.art_pack() != nullptr) prepare_hd_columns(frame, layer, scratch);
    for (std::int64_t line = std::max<std::int64_t>(first, 0); line < last; ++line) {
        const auto y = static_cast<std::int32_t>(line);
        plane_line(frame, layer, y, offset(y), source, scratch, cells);
    }
}

// One plane as `compose` walks it: its layer, source and offsets, the
// display lines it covers and the cells of the line last gathered.
template <typename Source, typename Offset>
struct PlaneLines {
    PlaneLines(const Layer& l, const Source& s, const Offset& o, std::int32_t from, std::int32_t count)
        : layer(l), source(s), offset(o), first(from),
          last(std::min<std::int64_t>(std::int64_t{from} + count, render::HEIGHT)) {}

    const Layer& layer;
    const Source& source;
    const Offset& offset;
    std::int64_t first;
    std::int64_t last;
    LineCells cells;
    HdScratch scratch;

    bool covers(std::int32_t y) const { return y >= first && y < last; }
};

// Whether line y of `plane`, at world X `o` of screen X 0, has its admitted
// cells in `plane.cells` (false when the line needs another writer).
template <typename Lines>
bool gathered(const render::Frame& frame, Lines& plane, std::int32_t y, double o) {
    if (plane.layer.smooth || o != std::floor(o)) return false;
    return gather(frame, plane.layer, y, static_cast<std::int64_t>(o), plane.source, plane.cells);
}

// Whether the composed lines are written with the SSE2 routines below, or
// a pixel at a time.
#if defined(__SSE2__)
inline constexpr bool VECTOR = true;
#else
inline constexpr bool VECTOR = false;
#endif

#if defined(__SSE2__)
// Cell c's pixels on line y as bytes 0..7 of a vector, pixel k in byte k:
// its tile row (`cell_row`), clipped to the columns it shows (pixels from
// `first` on, those past `count` 0).
inline __m128i cell_pixels(const LineCell& c, std::int32_t y) {
    const auto ty = static_cast<unsigned>((std::int64_t{y} + c.column) & 7);
    const unsigned r = (c.word & 0x1000u) ? 7 - ty : ty;
    std::uint32_t bytes;
    std::memcpy(&bytes, c.tile->bytes.data() + 4 * r, 4);
    const bool flip = (c.word & 0x0800u) != 0;
    // Each byte holds two pixels, the left one in its high nibble; mirrored,
    // the bytes come in reverse order and each byte's right pixel first.
    const __m128i row = _mm_cvtsi32_si128(static_cast<int>(flip ? std::byteswap(bytes) : bytes));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i left = _mm_and_si128(_mm_srli_epi16(row, 4), nibble);
    const __m128i right = _mm_and_si128(row, nibble);
    const __m128i pixels = flip ? _mm_unpacklo_epi8(right, left) : _mm_unpacklo_epi8(left, right);
    if (c.first == 0 && c.count == 8) return pixels;
    std::uint64_t word = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pixels)) >> (8 * c.first);
    word &= c.count < 8 ? (std::uint64_t{1} << (8 * c.count)) - 1 : ~std::uint64_t{0};
    return _mm_cvtsi64_si128(static_cast<long long>(word));
}

// A composed line keeps entries in 16 bits: a frame's slots stay below
// SLOT_LIMIT.
static_assert(render::SLOT_LIMIT << 4 <= 0x10000);

#endif

// How `put_cells` writes a cell's eight entries: all of them (cells never
// overlap, and the spill of a short cell is transparent), or only where the
// line holds a transparent entry (under what it holds).
enum class Put : std::uint8_t { Whole, Under };

// Writes a line's cells into `out`, one 16-bit entry a frame column plus
// eight columns of spill, as `put` says.
template <Put put, bool Vector = VECTOR>
void put_cells(const LineCells& cells, std::int32_t y, std::uint16_t* out) {
    for (std::size_t i = 0; i < cells.count; ++i) {
        const LineCell& c = cells.cells[i];
        const auto base = static_cast<std::uint16_t>(c.slot << 4);
        std::uint16_t* const dst = out + c.at;
#if defined(__SSE2__)
        if constexpr (Vector) {
            const __m128i zero = _mm_setzero_si128();
            auto* at = reinterpret_cast<__m128i*>(dst);
            __m128i below{};
            __m128i open{};
            if constexpr (put == Put::Under) {
                // Eight opaque entries hide the cell: its row is not even read.
                below = _mm_loadu_si128(at);
                open = _mm_cmpeq_epi16(_mm_and_si128(below, _mm_set1_epi16(15)), zero);
                if (_mm_movemask_epi8(open) == 0) continue;
            }
            const __m128i indices = _mm_unpacklo_epi8(cell_pixels(c, y), zero);
            const __m128i entries = _mm_or_si128(indices, _mm_set1_epi16(static_cast<short>(base)));
            if constexpr (put == Put::Whole) {
                _mm_storeu_si128(at, entries);
            } else {
                _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(open, below), _mm_and_si128(open, entries)));
            }
            continue;
        }
#endif
        const std::uint64_t word = cell_row(c, y) >> (8 * c.first);
        for (std::size_t k = 0; k < 8; ++k) {
            const auto index = static_cast<std::uint16_t>(k < c.count ? word >> (8 * k) & 0xFF : 0);
            const bool write = put == Put::Whole || (dst[k] & 15u) == 0;
            if (write) dst[k] = static_cast<std::uint16_t>(base | index);
        }
    }
}

// A composed line over a frame line's entries: the `width` entries of
// `line` whose colour index is not 0 replace those of `dst`.
template <bool Vector = VECTOR>
void put_line(std::uint32_t* dst, const std::uint16_t* line, std::size_t width) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i index = _mm_set1_epi16(15);
    for (; Vector && k + 8 <= width; k += 8) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + k));
        const __m128i keep = _mm_cmpeq_epi16(_mm_and_si128(entries, index), zero);
        if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
        auto* at = reinterpret_cast<__m128i*>(dst + k);
        const __m128i keep_low = _mm_unpacklo_epi16(keep, keep);
        const __m128i keep_high = _mm_unpackhi_epi16(keep, keep);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep_low, _mm_loadu_si128(at)),
                                          _mm_andnot_si128(keep_low, _mm_unpacklo_epi16(entries, zero))));
        _mm_storeu_si128(at + 1, _mm_or_si128(_mm_and_si128(keep_high, _mm_loadu_si128(at + 1)),
                                              _mm_andnot_si128(keep_high, _mm_unpackhi_epi16(entries, zero))));
    }
#endif
    for (; k < width; ++k) dst[k] = (line[k] & 15u) != 0 ? line[k] : dst[k];
}

// The widest frame `compose` composes.
inline constexpr std::size_t COMPOSED_WIDTH = 4096;

// Plane B then plane A over display lines first..first + count − 1, each
// line the planes draw with whole-pixel offsets composed once and written
// to the frame in one pass; any other line, and every line of a frame wider
// than COMPOSED_WIDTH, is drawn plane by plane.
template <typename B, typename A>
void compose(render::Frame& frame, std::int32_t first, std::int32_t count, B&& b, A&& a) {
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{first} + count, render::HEIGHT);
    const bool fits = frame.width() <= COMPOSED_WIDTH;
    const std::size_t width = std::min(frame.width(), COMPOSED_WIDTH);
    // One entry a column and the spill of the last cell.
    std::array<std::uint16_t, COMPOSED_WIDTH + 8> line;
    // The line widened for a frame line with marks.
    std::array<std::uint32_t, COMPOSED_WIDTH> wide;
    for (std::int64_t l = std::max<std::int64_t>(first, 0); l < last; ++l) {
        const auto y = static_cast<std::int32_t>(l);
        const bool has_b = b.covers(y);
        const bool has_a = a.covers(y);
        if (!has_b && !has_a) continue;
        const double ob = has_b ? b.offset(y) : 0.0;
        const double oa = has_a ? a.offset(y) : 0.0;
        const bool composed = fits && (!has_b || gathered(frame, b, y, ob)) && (!has_a || gathered(frame, a, y, oa));
        if (composed) {
            // A line without cells draws nothing.
            if ((!has_b || b.cells.count == 0) && (!has_a || a.cells.count == 0)) continue;
            auto writer = frame.plane_line(y);
            if (!writer) continue;
            std::fill_n(line.begin(), width + 8, std::uint16_t{0});
            // Plane A first, then plane B where plane A leaves the line transparent.
            if (has_a) put_cells<Put::Whole>(a.cells, y, line.data());
            if (has_b) put_cells<Put::Under>(b.cells, y, line.data());
            if (std::uint32_t* pixels = writer->unmarked()) {
                // The marks play no part: the line straight into the frame.
                put_line(pixels, line.data(), width);
                continue;
            }
            std::copy_n(line.begin(), width, wide.begin());
            if (writer->entries(wide.data())) continue;
        }
        if (has_b) plane_line(frame, b.layer, y, ob, b.source, b.scratch, b.cells);
        if (has_a) plane_line(frame, a.layer, y, oa, a.source, a.scratch, a.cells);
    }
}

}  // namespace viewer::scene
