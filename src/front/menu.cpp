// The menu cursor's scrolling and pointer rules.

#include "front/menu.hpp"

#include <algorithm>

namespace menu {

namespace {

// Rows pointer hits count in, whatever the menu's own column.
constexpr std::int32_t HIT_LEFT = 24;
constexpr std::int32_t HIT_RIGHT = 295;

std::size_t last_top(std::size_t count, std::size_t visible) { return count > visible ? count - visible : 0; }

}  // namespace

void Menu::show(std::size_t index, std::size_t count) {
    selected = index;
    std::size_t t = std::min(index, top);
    if (index - t >= visible) t = index - visible + 1;
    top = std::min(t, last_top(count, visible));
}

void Menu::scroll(std::int32_t delta, std::size_t count) {
    const auto moved = static_cast<std::int64_t>(top) + delta;
    const auto limit = static_cast<std::int64_t>(last_top(count, visible));
    top = static_cast<std::size_t>(std::clamp<std::int64_t>(moved, 0, limit));
    const std::size_t end = std::min(count, top + visible);
    // With no visible row there is nothing to hold the highlight to.
    selected = end > top ? std::clamp(selected, top, end - 1) : top;
}

std::optional<std::size_t> Menu::hit(std::int32_t px, std::int32_t py, std::size_t count) const {
    if (px < HIT_LEFT || px > HIT_RIGHT || py < y || row_height <= 0) return std::nullopt;
    const auto row = static_cast<std::size_t>((static_cast<std::int64_t>(py) - y) / row_height);
    if (row >= visible || top + row >= count) return std::nullopt;
    return top + row;
}

}  // namespace menu
