/*
 * Turns a pack's player sheets into per-tile replacements for painted player frames. load
 * validates each sheet, decodes its image and shares one Image among every frame number the sheet
 * lists, refusing any frame named twice. cells, called later while drawing, cuts a frame's image
 * into one replacement per tile on first request: each native pixel belongs to the first tile
 * covering it, and each tile's square is stored pre-mirrored by the tile's flips. The cut list is
 * then cached per frame.
 */
#include "art_pack/player.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "art_pack/decoding.hpp"
#include "base/try.hpp"

namespace art_pack::player {
namespace {

constexpr std::uint64_t MAX_SIDE = 128;   // native pixels
constexpr std::int32_t MAX_OFFSET = 128;  // native pixels either way

bool valid_bounds(const PlayerSheet& sheet) {
    const auto side = [](std::uint64_t v) { return v >= 1 && v <= MAX_SIDE; };
    const auto offset = [](std::int32_t v) { return v >= -MAX_OFFSET && v <= MAX_OFFSET; };
    // Sides must be 1..128 native pixels and offsets -128..128, and at least one frame must be
    // listed, each below FRAME_COUNT.
    return side(sheet.width) && side(sheet.height) && offset(sheet.left) && offset(sheet.top) &&
           !sheet.frames.empty() &&
           std::all_of(sheet.frames.begin(), sheet.frames.end(), [](std::uint64_t f) { return f < FRAME_COUNT; });
}

// Marks a pixel no tile covers yet.
constexpr std::size_t UNOWNED = std::numeric_limits<std::size_t>::max();

// Which tile owns each native pixel of the image: the first in the frame's
// order that covers it, whatever that tile's own pixel there looks like.
std::vector<std::size_t> owners(const Image& image, std::span<const TilePlace> tiles) {
    const auto width = static_cast<std::int64_t>(image.sheet.width);
    const auto height = static_cast<std::int64_t>(image.sheet.height);
    std::vector<std::size_t> owner(static_cast<std::size_t>(width * height), UNOWNED);
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        // A tile's corner in image pixels: with sheet left -4, a tile at x 0 starts at image
        // column 4, and its 8x8 native square is clipped to the image.
        const std::int64_t left = std::int64_t{tiles[n].x} - image.sheet.left;
        const std::int64_t top = std::int64_t{tiles[n].y} - image.sheet.top;
        for (std::int64_t v = std::max<std::int64_t>(top, 0); v < std::min(top + 8, height); ++v) {
            for (std::int64_t u = std::max<std::int64_t>(left, 0); u < std::min(left + 8, width); ++u) {
                auto& slot = owner[static_cast<std::size_t>(v * width + u)];
                // Only the first covering tile claims a pixel, so overlapping tiles never both
                // draw it.
                if (slot == UNOWNED) slot = n;
            }
        }
    }
    return owner;
}

// Tile j's square of the image, stored mirrored by the tile's own flips so
// that the renderer, mirroring it as it mirrors the tile, shows it as painted.
// Pixels the tile does not own, or outside the image, stay transparent.
std::vector<Rgba> cut(const Image& image, const std::vector<std::size_t>& owner, const TilePlace& tile,
                      std::size_t j) {
    const std::int64_t s = image.scale;
    const std::int64_t side = 8 * s;
    const auto width = static_cast<std::int64_t>(image.sheet.width);
    const auto height = static_cast<std::int64_t>(image.sheet.height);
    const std::int64_t left = std::int64_t{tile.x} - image.sheet.left;
    const std::int64_t top = std::int64_t{tile.y} - image.sheet.top;
    std::vector<Rgba> cell(static_cast<std::size_t>(side * side), Rgba{0, 0, 0, 0});
    for (std::int64_t k = 0; k < side; ++k) {
        // k and l run over scaled pixels; dividing by the scale gives the native pixel, whose
        // owner decides the whole s-by-s block.
        const std::int64_t v = top + k / s;
        if (v < 0 || v >= height) continue;
        const std::int64_t row = tile.flip.y ? side - 1 - k : k;
        for (std::int64_t l = 0; l < side; ++l) {
            const std::int64_t u = left + l / s;
            if (u < 0 || u >= width || owner[static_cast<std::size_t>(v * width + u)] != j) continue;
            const std::int64_t column = tile.flip.x ? side - 1 - l : l;
            // Scaled image coordinates: with scale 2 and left 3, l 5 reads scaled column 11,
            // inside native column 5; the range checks on v and u keep this inside `pixels`.
            const std::int64_t source = (top * s + k) * width * s + left * s + l;
            cell[static_cast<std::size_t>(row * side + column)] = image.pixels[static_cast<std::size_t>(source)];
        }
    }
    return cell;
}

}  // namespace

Result<PlayerArt> PlayerArt::load(source::Source& source, std::span<const PlayerSheet> sheets,
                                  std::uint64_t& decoded_total) {
    PlayerArt art;
    for (const PlayerSheet& sheet : sheets) {
        // The first failing sheet fails the whole load, and the art built so far is dropped.
        if (!valid_bounds(sheet)) return fail("invalid player frame bounds or frame ID");
        DecodedPng decoded = TRY(source.image(sheet.file));
        // Each decoded image counts toward the shared total before its scale is checked, and the
        // count alone may fail the load.
        TRY(count_decoded(decoded_total, decoded));
        const auto scale = image_scale(decoded, sheet.width, sheet.height);
        if (!scale) return fail(fmt::format("{}: player PNG must be 1..10 times its native dimensions", sheet.file));
        const auto image = std::make_shared<const Image>(Image{sheet, std::move(decoded.pixels), *scale});
        for (const std::uint64_t frame : sheet.frames) {
            auto& slot = art.frames_[frame];
            // A frame may be named only once across all sheets: two sheets listing 3, or frames
            // [3,3] in one sheet, fail with "duplicate player frame 3".
            if (slot) return fail(fmt::format("duplicate player frame {}", frame));
            slot = image;
            ++art.frame_count_;
        }
        art.scale_ = std::max(art.scale_, *scale);
    }
    return art;
}

std::shared_ptr<const Cells> PlayerArt::cells(std::size_t frame, std::span<const TilePlace> tiles) const {
    // Frames out of range, or painted by no sheet, give no replacements.
    if (frame >= FRAME_COUNT || !frames_[frame]) return nullptr;
    auto& cached = cell_cache_[frame];
    // The cache is keyed by frame alone; the `tiles` passed on later calls are not consulted.
    if (cached) return cached;
    const Image& image = *frames_[frame];
    const std::vector<std::size_t> owner = owners(image, tiles);
    auto list = std::make_shared<Cells>();
    list->reserve(tiles.size());
    for (std::size_t j = 0; j < tiles.size(); ++j) {
        // Replacement j matches tiles[j] and carries the image's scale and the sheet's palette.
        list->push_back(std::make_shared<const Replacement>(
            Replacement{cut(image, owner, tiles[j], j), image.scale, image.sheet.palette}));
    }
    cached = std::move(list);
    return cached;
}

}  // namespace art_pack::player
