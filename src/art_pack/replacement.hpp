#pragma once

#include <cstdint>
#include <vector>

#include "art_pack/rgba.hpp"
#include "video/render/pixels.hpp"

namespace art_pack {

// One replaced tile's picture, built once and shared by reference count; the
// renderer keys what it prepares from it by its identity.
struct Replacement {
    // (8 * scale)^2 pixels row by row from the top, in the tile's own
    // unmirrored orientation: row r, column c covers native pixel
    // (c / scale, r / scale).
    std::vector<Rgba> pixels;
    std::uint32_t scale = 1;  // picture pixels per native pixel, 1..10
    // The colours the picture was painted against; the renderer maps painted
    // colours to the nearest of them so they follow palette changes and fades.
    render::Palette palette{};

    bool operator==(const Replacement&) const = default;
};

}  // namespace art_pack
