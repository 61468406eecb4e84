#pragma once

// Painted player frames: each player sheet of a pack draws whole poses, and
// each pose is cut into one replacement per tile of the frame, so the
// ordinary per-tile art path draws it, mirrored or not.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "art_pack/player_sheet.hpp"
#include "art_pack/replacement.hpp"
#include "art_pack/source.hpp"
#include "base/result.hpp"
#include "video/render/pixels.hpp"
#include "video/render/art.hpp"
#include "video/render/sat.hpp"

namespace art_pack::player {

// Player frames are numbered by their place in the cartridge's frame list.
inline constexpr std::size_t FRAME_COUNT = 202;

// One loaded player sheet, shared by every frame it names.
struct Image {
    PlayerSheet sheet;
    std::vector<Rgba> pixels;  // (width * scale) x (height * scale), row by row from the top
    std::uint32_t scale = 1;
};

// One tile of a frame as the frame stores it before any mirroring of the whole
// frame, and the replacements cut for a frame's tiles: the frame asks for
// them, so the types are the frame's.
using TilePlace = render::TilePlace;
using Cells = render::ArtCells;

class PlayerArt {
public:
    // Loads `sheets` in order through `source`, adding every decoded image to
    // the load's running `decoded_total`. The first failure is the result.
    static Result<PlayerArt> load(source::Source& source, std::span<const PlayerSheet> sheets,
                                  std::uint64_t& decoded_total);

    // The frame's replacements, cut on the first call and shared from then
    // on (a frame number always comes with the same tiles); nothing when no
    // sheet paints `frame`.
    std::shared_ptr<const Cells> cells(std::size_t frame, std::span<const TilePlace> tiles) const;

    // How many frames the pack paints.
    std::size_t frame_count() const { return frame_count_; }
    // The largest image scale, 1 without images.
    std::uint32_t scale() const { return scale_; }

private:
    std::array<std::shared_ptr<const Image>, FRAME_COUNT> frames_{};
    // Filled while drawing from an otherwise read-only, shared pack; one
    // thread only. A list goes in whole once built, never half-made.
    mutable std::array<std::shared_ptr<const Cells>, FRAME_COUNT> cell_cache_{};
    std::size_t frame_count_ = 0;
    std::uint32_t scale_ = 1;
};

}  // namespace art_pack::player
