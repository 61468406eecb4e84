#pragma once

// The sprite attribute table of one picture. Sprites are recorded in the order
// the game paints them (back to front) and drawn later, after the console's
// X-0 line masks have been worked out in its link order (front to back). The
// console's per-line sprite and pixel limits are not reproduced.

#include "video/render/art.hpp"
#include "video/render/pixels.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace render {

// The cartridge routine that wrote a sprite into the table.
enum class SatWriter : std::uint8_t {
    // Object_DrawSprite ($14CA): a table X of 0 is written as 1 ($1560), so an
    // object never masks by accident.
    Object,
    // Written at its own X: the window's entries 0..5 (Data_00B754) and the
    // objects whose obj_tile is $FFFF ($14E0, the 3-2 laser rooms' $118).
    Exact,
    // The $39A02 scenery, linked after every object.
    Scenery,
};

struct HwSprite {
    std::int32_t x = 0;  // top-left corner, screen coordinates
    std::int32_t y = 0;
    std::uint8_t width = 1;  // cells
    std::uint8_t height = 1;
    SatWriter writer = SatWriter::Object;

    // The 9-bit table X; 128 is the display's left edge.
    std::uint16_t sat_x() const {
        const auto v = static_cast<std::uint16_t>((static_cast<std::uint32_t>(x) + 128u) & 0x1FFu);
        return (v == 0 && writer == SatWriter::Object) ? std::uint16_t{1} : v;
    }
    // Lines y .. y + 8 * height (exclusive).
    std::int64_t bottom() const { return std::int64_t{y} + 8 * std::int64_t{height}; }
};

// One 8x8 cell of a sprite at its screen position.
struct SpriteCell {
    const Tile* tile = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    Flip flip{};
};

// The console's X-0 masking on one display line, asked once per sprite in
// link order.
struct SpriteMask {
    bool armed = false;
    bool masked = false;

    // Whether the next sprite, with table X `sat_x`, is visible on this line.
    bool next(std::uint16_t sat_x) {
        if (sat_x != 0) {
            armed = true;
        } else if (armed) {
            masked = true;
        }
        return !masked;
    }
};

namespace sat {

struct Cell {
    Tile tile{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    Flip flip{};
    Art art;
};

struct Entry {
    HwSprite sprite{};
    Palette colors{};
    std::optional<std::uint8_t> cram;
    bool high = false;
    std::size_t end = 0;  // the frame's line clip as a pixel index
    std::pair<std::size_t, std::size_t> cells{};  // [first, last) in Sat::cells
    std::optional<std::size_t> rows;  // start of its row flags in Sat::rows
};

// Outlines standing in for art the system does not draw, kept in their place
// among the sprites.
struct Overlay {
    std::size_t after = 0;  // entries recorded before it
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    Color color{};
};

inline constexpr std::uint8_t ROW_SHOWN = 255;
inline constexpr std::uint8_t ROW_HIDDEN = 0;

struct Sat {
    bool recording = false;
    std::vector<Entry> entries;
    std::vector<Cell> cells;
    std::vector<std::uint8_t> rows;
    std::vector<Overlay> overlays;

    // Empties every list (releasing the cells' art), keeping the storage.
    void clear();
    // Entry numbers front to back as the console scans them: every non-scenery
    // entry from the last recorded, then the scenery from the last recorded.
    template <typename Visit>
    void link_order(Visit&& visit) const {
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].sprite.writer != SatWriter::Scenery) visit(i);
        }
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].sprite.writer == SatWriter::Scenery) visit(i);
        }
    }
    // Works out the X-0 masks of every display line for a frame `width` wide.
    void apply_masks(std::size_t width);
    // Bit dy set: row dy of a cell at `cell_y` of entry `e` is shown.
    std::uint8_t shown_rows(const Entry& e, std::int32_t cell_y) const;
};

}  // namespace sat

}  // namespace render
