#pragma once

// The scrolling list cursor of the title, profile and practice menus: the
// highlighted row, the first visible row and where the rows are drawn. The
// list's length is not kept here; every operation is told the row count.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace menu {

struct Menu {
    std::size_t selected = 0;  // highlighted row
    std::size_t top = 0;       // first visible row
    std::size_t visible = 1;   // rows shown at once
    std::int32_t y = 0;        // screen line of the first visible row
    std::int32_t row_height = 16;

    // Selects `index` and scrolls the least that brings it into view.
    void show(std::size_t index, std::size_t count);
    // The wheel: moves the window by `delta` rows and keeps the highlight on
    // a visible row.
    void scroll(std::int32_t delta, std::size_t count);
    // The row under a pointer at (x, y), if any.
    std::optional<std::size_t> hit(std::int32_t x, std::int32_t y, std::size_t count) const;

    friend bool operator==(const Menu&, const Menu&) = default;
};

}  // namespace menu
