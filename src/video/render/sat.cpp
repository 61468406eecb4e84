// Recording, masking and drawing the sprite table.

#include "video/render/sat.hpp"

#include "video/render.hpp"

#include <algorithm>
#include <array>

namespace render {

namespace sat {

// Leaves `recording` as it is; `begin_sprite_table` sets it.
void Sat::clear() {
    entries.clear();
    cells.clear();  // releases the shared art
    rows.clear();
    overlays.clear();
}

// Walks the entries front to back with one SpriteMask per display line. Once a sprite with a
// non-zero table X has passed on a line, an X-0 sprite hides itself and every later sprite there.
// An X-0 sprite reached before any arming stays visible.
void Sat::apply_masks(std::size_t width) {
    std::array<SpriteMask, HEIGHT> lines{};
    link_order([&](std::size_t i) {
        Entry& e = entries[i];
        const std::uint16_t x = e.sprite.sat_x();
        // A clipped sprite neither arms nor triggers a mask below its clip.
        const auto clip = static_cast<std::int64_t>(e.end / width);
        const std::int64_t first = std::max<std::int64_t>(e.sprite.y, 0);
        const std::int64_t last = std::min({e.sprite.bottom(), clip, static_cast<std::int64_t>(HEIGHT)});
        for (std::int64_t line = first; line < last; ++line) {
            if (lines[static_cast<std::size_t>(line)].next(x)) continue;
            // Row flags, all shown and 8 per cell row, are allocated only for entries that get
            // masked. Unmasked entries keep `rows` empty, and `shown_rows` answers 0xFF for them.
            if (!e.rows) {
                e.rows = rows.size();
                rows.resize(rows.size() + 8u * e.sprite.height, ROW_SHOWN);
            }
            // The offset stays within 0..8*height-1 because `line` lies between max(y, 0) and
            // bottom().
            rows[*e.rows + static_cast<std::size_t>(line - e.sprite.y)] = ROW_HIDDEN;
        }
    });
}

std::uint8_t Sat::shown_rows(const Entry& e, std::int32_t cell_y) const {
    if (!e.rows) return 0xFF;
    const std::int64_t count = 8 * std::int64_t{e.sprite.height};
    std::uint8_t mask = 0xFF;
    for (unsigned dy = 0; dy < 8; ++dy) {
        const std::int64_t line = std::int64_t{cell_y} + dy - e.sprite.y;
        if (line < 0 || line >= count) continue;
        if (rows[*e.rows + static_cast<std::size_t>(line)] == ROW_HIDDEN) mask &= static_cast<std::uint8_t>(~(1u << dy));
    }
    return mask;
}

}  // namespace sat

// While recording, sprites and overlays are queued rather than drawn.
void Frame::begin_sprite_table() {
    sat_.clear();
    sat_.recording = true;
}

void Frame::sprite(const HwSprite& sprite, const PaletteRef& palette, std::span<const SpriteCell> cells) {
    sprite_art(sprite, palette, cells, {});
}

// `art[i]` goes with `cells[i]`, and cells beyond `art` get the empty NO_ART. A recorded entry
// keeps the tile by value, the palette's colours and CRAM line, and the current `marking_` and
// `end_`. Drawing later therefore uses the state from the time of the call.
void Frame::sprite_art(const HwSprite& sprite, const PaletteRef& palette, std::span<const SpriteCell> cells,
                       std::span<const Art> art) {
    // Static, so `art_of` can return a reference for cells without art.
    static const Art NO_ART;
    const auto art_of = [&](std::size_t i) -> const Art& { return i < art.size() ? art[i] : NO_ART; };
    if (!sat_.recording) {
        const Slot s = slot(palette);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const SpriteCell& c = cells[i];
            tile_rows_with_art(*c.tile, s, c.x, c.y, c.flip, 0xFF, art_of(i));
        }
        return;
    }
    const std::size_t first = sat_.cells.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SpriteCell& c = cells[i];
        sat_.cells.push_back(sat::Cell{*c.tile, c.x, c.y, c.flip, art_of(i)});
    }
    sat_.entries.push_back(sat::Entry{sprite, palette.colors(), palette.cram_line(), marking_, end_,
                                      {first, sat_.cells.size()}, std::nullopt});
}

void Frame::overlay_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color) {
    if (!sat_.recording) {
        rect(x, y, w, h, color);
        return;
    }
    // `after` is the number of entries before the overlay, so drawing places it straight after
    // that entry.
    sat_.overlays.push_back(sat::Overlay{sat_.entries.size(), x, y, w, h, color});
}

// Must run before `draw_sprite_table` for the X-0 masks to take effect.
void Frame::end_sprite_table() {
    sat_.recording = false;
    sat_.apply_masks(width_);
}

// Draws entries first..last, with `last` clamped to the entry count. The table is put back at the
// end, so later calls can draw other ranges of it.
void Frame::draw_sprite_table(std::size_t first, std::size_t last) {
    // The frame's own writes below must not see the table.
    sat::Sat table = std::move(sat_);
    sat_ = sat::Sat{};
    const bool marking = marking_;
    const std::size_t end = end_;
    last = std::min(last, table.entries.size());

    // The overlays are sorted by `after`, since each was appended when the entry count was at
    // least that of the one before.
    auto overlay = std::lower_bound(table.overlays.begin(), table.overlays.end(), first,
                                    [](const sat::Overlay& o, std::size_t n) { return o.after < n; });
    const auto overlays_after = [&](std::size_t n) {
        for (; overlay != table.overlays.end() && overlay->after == n; ++overlay) {
            rect(overlay->x, overlay->y, overlay->w, overlay->h, overlay->color);
        }
    };
    if (first == 0) overlays_after(0);
    for (std::size_t i = first; i < last; ++i) {
        const sat::Entry& e = table.entries[i];
        // The palette is interned again for each entry, and that may bake when the slot cap is
        // reached.
        const Slot s = slot(e.cram ? PaletteRef::Cram(*e.cram, e.colors) : PaletteRef::Fixed(e.colors));
        // Each entry draws with the marking and line clip it was recorded under. The frame's own
        // values return afterwards.
        marking_ = e.high;
        end_ = e.end;
        for (std::size_t c = e.cells.first; c < e.cells.second; ++c) {
            const sat::Cell& cell = table.cells[c];
            const std::uint8_t rows = table.shown_rows(e, cell.y);
            // Cells with every row masked are skipped.
            if (rows != 0) tile_rows_with_art(cell.tile, s, cell.x, cell.y, cell.flip, rows, cell.art);
        }
        marking_ = marking;
        end_ = end;
        // Skip overlays of earlier entries when a range starts mid-table.
        while (overlay != table.overlays.end() && overlay->after < i + 1) ++overlay;
        // An overlay recorded after 2 entries is drawn once entry 1 is done.
        overlays_after(i + 1);
    }
    sat_ = std::move(table);
}

}  // namespace render
