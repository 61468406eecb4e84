// Writing into the frame: clears, direct pixels and rectangles, indexed pixels
// and tiles, the priority marks and the line clip.

#include "video/render.hpp"
#include "video/render/entry.hpp"
#include "video/render/row.hpp"

#include <array>
#include <algorithm>
#include <limits>

namespace render {

namespace {

// The 32-bit limits held as 64-bit values, so the sum of a 32-bit coordinate and the origin can be
// clamped back without overflowing.
constexpr std::int64_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();

}  // namespace

// Shifts `x` by the horizontal origin in 64 bits, then clamps to the 32-bit range. For example, x
// = 2147483647 with origin 10 gives 2147483657, which clamps to 2147483647; that still lies past
// any width, so callers reject it.
std::int64_t Frame::column(std::int32_t x) const {
    return std::clamp(std::int64_t{x} + origin_x_, I32_MIN, I32_MAX);
}

// Invalidates before anything is touched, then returns native pixels, marks and per-frame lists to
// an empty state.
void Frame::reset(std::uint32_t entry) {
    invalidate();
    std::fill(pixels_.begin(), pixels_.end(), entry);
    std::fill(high_.begin(), high_.end(), 0);
    // Emptying the slot list restarts slot numbering, and indexed entries in the picture name
    // slots by number.
    slots_.clear();
    blends_.clear();
    changes_.clear();
    sat_.clear();
    sat_.recording = false;
    // Encoded art names slot numbers: after a fade shifted them, or once the
    // cache outgrew its budget, it is built again.
    if (art_cache_expired()) reset_art_cache();
    // The enlarged picture takes the same entry, since entries do not depend on scale, and its
    // marks are zeroed too.
    if (hd_) {
        std::fill(hd_->pixels.begin(), hd_->pixels.end(), entry);
        std::fill(hd_->high.begin(), hd_->high.end(), 0);
    }
}

void Frame::clear(Color color) { reset(entry::direct(color)); }

void Frame::clear_backdrop(const PaletteRef& palette, std::uint8_t index) {
    // An emptied frame interns the palette as slot 0: the picture is filled
    // once, with the backdrop's entry, and the slot made right after.
    reset(entry::indexed(0, index));
    slot(palette);
}

void Frame::clip_lines(std::optional<std::size_t> line) {
    end_ = line ? std::min(*line, HEIGHT) * width_ : width_ * HEIGHT;
}

// Returns the flat index after the origin shift, or nothing when the pixel falls outside the
// frame.
std::optional<std::size_t> Frame::pixel_at(std::int32_t x, std::int32_t y) const {
    const std::int64_t col = column(x);
    if (col < 0 || col >= static_cast<std::int64_t>(width_) || y < 0 || y >= static_cast<std::int32_t>(HEIGHT)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(col);
}

// `invalidate` runs only once the pixel is known to land in the frame.
void Frame::pixel(std::int32_t x, std::int32_t y, Color color) {
    const auto at = pixel_at(x, y);
    if (!at) return;
    invalidate();
    put(*at, entry::direct(color));
}

// `first` and `last` are positions within the run that fall inside the row. With c = -3 and count
// 10, items 3..9 go to columns 0..6; with c = 315 and width 320, items 0..4 go to columns
// 315..319.
template <class EntryAt>
void Frame::direct_run(std::int32_t x, std::int32_t y, std::size_t count, EntryAt entry_at) {
    if (y < 0 || y >= static_cast<std::int32_t>(HEIGHT)) return;
    const std::int64_t c = column(x);
    const auto width = static_cast<std::int64_t>(width_);
    const auto n = static_cast<std::int64_t>(count);
    const std::int64_t first = std::clamp<std::int64_t>(-c, 0, n);
    const std::int64_t last = std::clamp<std::int64_t>(width - c, 0, n);
    if (first >= last) return;
    invalidate();
    const std::size_t row = static_cast<std::size_t>(y) * width_;
    const std::size_t begin = row + static_cast<std::size_t>(c + first);
    const auto length = static_cast<std::size_t>(last - first);
    // `put` handles each pixel when drawing behind, when the run reaches past the line clip, or
    // when an enlarged picture exists; the loop below writes raw entries and marks only when none
    // of these holds.
    if (behind_ || begin + length > end_ || hd_) {
        for (std::int64_t i = first; i < last; ++i) put(row + static_cast<std::size_t>(c + i), entry_at(static_cast<std::size_t>(i)));
        return;
    }
    // Nothing in the run can be refused: write it straight through.
    std::uint32_t* dst = pixels_.data() + begin;
    const auto from = static_cast<std::size_t>(first);
    for (std::size_t i = 0; i < length; ++i) dst[i] = entry_at(from + i);
    // Each written pixel takes the current marking as its priority mark.
    std::fill_n(high_.begin() + static_cast<std::ptrdiff_t>(begin), length, static_cast<std::uint8_t>(marking_));
}

// Keeps only the low 24 bits as the colour and sets the direct flag, so 0xFF123456 becomes
// 0x80123456.
void Frame::direct_pixels(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> rgb) {
    direct_run(x, y, rgb.size(), [&](std::size_t i) { return entry::DIRECT | (rgb[i] & 0x00FF'FFFFu); });
}

void Frame::index_pixel(std::int32_t x, std::int32_t y, Slot slot, std::uint8_t index) {
    const auto at = pixel_at(x, y);
    if (!at) return;
    invalidate();
    put(*at, entry::indexed(slot, index));
}

// `entry::indexed` keeps only the low four bits of each index, so 0x1F draws as colour 15 of the
// slot.
void Frame::index_pixels(std::int32_t x, std::int32_t y, Slot slot, std::span<const std::uint8_t> indices) {
    direct_run(x, y, indices.size(), [&](std::size_t i) { return entry::indexed(slot, indices[i]); });
}

// `invalidate` runs when the line is handed out, because the returned `PlaneLine` writes straight
// into the rows.
std::optional<PlaneLine> Frame::plane_line(std::int32_t y) {
    if (y < 0 || y >= static_cast<std::int32_t>(HEIGHT)) return std::nullopt;
    // The line clip is a whole number of lines: a line is written whole or not at all.
    const std::size_t row = static_cast<std::size_t>(y) * width_;
    if (row >= end_) return std::nullopt;
    invalidate();
    return PlaneLine(pixels_.data() + row, high_.data() + row, origin_x_, static_cast<std::int64_t>(width_), behind_,
                     marking_);
}

// Clamps the span [c, c + count) to [0, width). The choice between `put` and `put_native` is made
// once per span rather than once per pixel.
void Frame::index_fill(std::int32_t x, std::int32_t y, std::int64_t count, Slot slot, std::uint8_t index) {
    if (y < 0 || y >= static_cast<std::int32_t>(HEIGHT) || count <= 0) return;
    const std::int64_t c = column(x);
    const std::int64_t left = std::clamp<std::int64_t>(c, 0, static_cast<std::int64_t>(width_));
    const std::int64_t right = std::clamp<std::int64_t>(c + count, 0, static_cast<std::int64_t>(width_));
    if (left >= right) return;
    invalidate();
    const std::uint32_t e = entry::indexed(slot, index);
    const std::size_t row = static_cast<std::size_t>(y) * width_;
    if (hd_) {
        for (std::int64_t k = left; k < right; ++k) put(row + static_cast<std::size_t>(k), e);
    } else {
        for (std::int64_t k = left; k < right; ++k) put_native(row + static_cast<std::size_t>(k), e);
    }
}

// A rectangle writes raw direct entries; it does not consult drawing behind, the line clip or the
// priority marks. With x = -5, w = 20, origin 0 and width 320, it fills columns 0..14.
void Frame::rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color) {
    const auto width = static_cast<std::int64_t>(width_);
    const std::int64_t c = column(x);
    const std::int64_t left = std::clamp<std::int64_t>(c, 0, width);
    // `c + w` is clamped to 32 bits first, and `right` never falls below `left`, so a negative
    // width leaves nothing to fill.
    const std::int64_t right = std::max(std::clamp<std::int64_t>(std::clamp(c + w, I32_MIN, I32_MAX), 0, width), left);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, HEIGHT);
    if (left >= right || top >= bottom) return;
    invalidate();
    const std::uint32_t e = entry::direct(color);
    for (std::int64_t row = top; row < bottom; ++row) {
        auto* start = pixels_.data() + row * width;
        std::fill(start + left, start + right, e);
    }
    if (!hd_) return;
    // Each native row spans `s` enlarged rows of `width * s` pixels. At scale 2, native rows
    // 10..11 and columns 4..7 fill enlarged rows 20..23 and columns 8..15.
    const auto s = static_cast<std::int64_t>(hd_->scale);
    for (std::int64_t row = top * s; row < bottom * s; ++row) {
        auto* start = hd_->pixels.data() + row * width * s;
        std::fill(start + left * s, start + right * s, e);
    }
}

// Interns the palette as a slot, then draws all eight rows.
void Frame::tile(const Tile& tile, const PaletteRef& palette, std::int32_t x, std::int32_t y, Flip flip) {
    tile_slot(tile, slot(palette), x, y, flip);
}

void Frame::tile_slot(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, Flip flip) {
    tile_rows(tile, slot, x, y, flip, 0xFF);
}

void Frame::tile_rows_with_art(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, Flip flip,
                               std::uint8_t row_mask, const Art& art) {
    // `col0`/`col1` and `row0`/`row1` are the visible part of the 8x8 tile in tile coordinates.
    // With c = -3, `col0` is 3; with c = 316 and width 320, `col1` is 4.
    const std::int64_t c = column(x);
    const auto width = static_cast<std::int64_t>(width_);
    const std::int64_t col0 = std::clamp<std::int64_t>(-c, 0, 8);
    const std::int64_t col1 = std::clamp<std::int64_t>(width - c, 0, 8);
    const std::int64_t row0 = std::clamp<std::int64_t>(-std::int64_t{y}, 0, 8);
    const std::int64_t row1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(HEIGHT) - y, 0, 8);
    if (col0 >= col1 || row0 >= row1) return;
    invalidate();
    // Replacement art (the caller's, or the pack's for this tile and line) is
    // drawn into the enlarged picture first; the native pixels then leave it.
    bool replaced = false;
    if (hd_) {
        // Art passed by the caller takes precedence; otherwise the pack is asked for this tile
        // under this slot.
        const Art found = art ? art : replacement(tile, slot);
        if (found) {
            art_tile_rows(found, slot, x, y, flip, row_mask);
            replaced = true;
        }
    }
    const std::uint32_t base = entry::indexed(slot, 0);
    // Without an enlarged picture to fill, or with art already in it, only
    // the native pixels are written, a tile row at a time.
    const bool native_only = !hd_ || replaced;
    // Bit `dy` of `row_mask` selects tile row `dy`. A vertical flip reads source row 7 for `dy` =
    // 0.
    for (std::int64_t dy = row0; dy < row1; ++dy) {
        if (!(row_mask >> dy & 1)) continue;
        const auto sy = static_cast<unsigned>(flip.y ? 7 - dy : dy);
        // Index of the tile's column 0 on this frame row. It is computed in 64 bits, so a negative
        // `c` is made good by `col0` before use.
        const std::size_t line = static_cast<std::size_t>((y + dy) * width + c);
        if (native_only) {
            const std::size_t start = line + static_cast<std::size_t>(col0);
            if (start >= end_) continue;
            // The packed row is shifted right 8 bits per clipped left column. The count is cut at
            // the line clip, so a row that crosses `end_` is written only up to it.
            write_row(pixels_.data() + start, high_.data() + start, tile.row_word(sy, flip.x) >> (8 * col0),
                      std::min(static_cast<std::size_t>(col1 - col0), end_ - start), base, behind_,
                      static_cast<std::uint8_t>(marking_));
            continue;
        }
        // Colour 0 is transparent and leaves the pixel below. `base` carries index 0, so OR-ing in
        // the index yields the indexed entry.
        const std::array<std::uint8_t, 8> row = tile.row(sy, flip.x);
        for (std::int64_t dx = col0; dx < col1; ++dx) {
            const std::uint8_t index = row[static_cast<std::size_t>(dx)];
            if (index != 0) put(line + static_cast<std::size_t>(dx), base | index);
        }
    }
}

// The returned entry names the blend by its position in `blends_`, which `reset` empties.
std::uint32_t Frame::add_blend(const PixelBlend& blend) {
    blends_.push_back(blend);
    return entry::BLEND | static_cast<std::uint32_t>(blends_.size() - 1);
}

}  // namespace render
