#pragma once

// Pointer input for the menu screens, in picture coordinates.

#include <cstdint>
#include <variant>

namespace menu {

struct Hover {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Hover&, const Hover&) = default;
};

struct Click {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool alternate = false;  // the right button
    friend bool operator==(const Click&, const Click&) = default;
};

struct Scroll {
    std::int32_t delta = 0;  // positive scrolls down
    friend bool operator==(const Scroll&, const Scroll&) = default;
};

struct Back {
    friend bool operator==(const Back&, const Back&) = default;
};

using MenuEvent = std::variant<Hover, Click, Scroll, Back>;

}  // namespace menu
