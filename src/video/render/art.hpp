#pragma once

// What the frame reads of high-resolution art: the replaced tiles' pictures
// and the art pack they come from, seen through the little the frame asks of
// it. The pack itself (sheets, manifests, player images) lives above the
// frame and implements `ArtSource`.

#include "video/render/pixels.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace render {

// One replaced tile's picture, built once and shared by reference count; the
// frame keys what it prepares from it by its identity.
struct Replacement {
    // (8 * scale)^2 pixels row by row from the top, in the tile's own
    // unmirrored orientation: row r, column c covers native pixel
    // (c / scale, r / scale).
    std::vector<Rgba> pixels;
    std::uint32_t scale = 1;  // picture pixels per native pixel, 1..10
    // The colours the picture was painted against; the frame maps painted
    // colours to the nearest of them so they follow palette changes and fades.
    Palette palette{};

    bool operator==(const Replacement&) const = default;
};

// High-resolution art for one tile, shared with the art pack that holds it.
using Art = std::shared_ptr<const Replacement>;

// One tile of a player frame before any mirroring of the whole frame: its
// top-left corner relative to the frame's origin, native pixels.
struct TilePlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    Flip flip{};
};

// One replacement per tile of a player frame, in the frame's tile order.
using ArtCells = std::vector<Art>;

// An art pack as a frame holds it.
class ArtSource {
public:
    virtual ~ArtSource() = default;

    // The scale the frame's high-resolution picture is made at, 1 or more.
    virtual std::uint32_t art_scale() const = 0;
    // The art of `tile` drawn in CRAM line `line`, or null; a tile drawn with
    // a palette that follows no CRAM line never takes art.
    virtual Art replacement(const Tile& tile, std::optional<std::uint8_t> line) const = 0;
    // Player frame `frame`'s art, one replacement per tile of `tiles`, or
    // null when the pack paints no such frame.
    virtual std::shared_ptr<const ArtCells> player_cells(std::size_t frame, std::span<const TilePlace> tiles) const = 0;

protected:
    ArtSource() = default;
    ArtSource(const ArtSource&) = default;
    ArtSource(ArtSource&&) = default;
    ArtSource& operator=(const ArtSource&) = default;
    ArtSource& operator=(ArtSource&&) = default;
};

}  // namespace render
