#pragma once

#include <cstdint>
#include <string_view>

#include "fatal.hpp"

namespace viewer {

// The asset viewer's page kinds, in the order Jump steps through them.
enum class View : std::uint8_t {
    Scene = 0,
    Foreground = 1,
    Background = 2,
    Objects = 3,
    Metatiles = 4,
    Palettes = 5,
};

// The command-line names: "scene", "foreground", ..., "palettes".
Result<View> parse_view(std::string_view text);

// The view's own name as the viewer prints it ("Scene", "Foreground", ...).
std::string_view name(View view);

}  // namespace viewer
