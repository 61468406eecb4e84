/*
 * Converts between asset-view names and View values: parse_view matches the lowercase option names
 * by position and casts the index, and name indexes the display names, so both arrays must keep
 * the enum's order. Unknown text fails with a message naming it.
 */
#include "video/viewer.hpp"

#include <array>
#include <fmt/format.h>

namespace viewer {

namespace {

constexpr std::array<std::string_view, 6> NAMES{"Scene", "Foreground", "Background",
                                                "Objects", "Metatiles", "Palettes"};
constexpr std::array<std::string_view, 6> OPTION_NAMES{"scene", "foreground", "background",
                                                       "objects", "metatiles", "palettes"};

}  // namespace

Result<View> parse_view(std::string_view text) {
    for (std::size_t i = 0; i < OPTION_NAMES.size(); ++i) {
        if (text == OPTION_NAMES[i]) return static_cast<View>(i);
    }
    return fail(fmt::format("unknown asset view: {}", text));
}

std::string_view name(View view) { return NAMES[static_cast<std::size_t>(view)]; }

}  // namespace viewer
