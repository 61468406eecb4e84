#pragma once

// Template export: a ready pack folder whose sheets show the cartridge's own
// art, for the user to paint over. The player's frames are assembled eight to
// a row in "player.png" (and "player-2.png" and so on when one sheet would
// pass 64 MiB), the stage part's tiles sixteen to a row in one sheet per
// colour line, "frames.txt" gives the frame boxes and origins, "README.txt"
// the instructions, and "pack.json" ties every 8x8 cell to its tile. Loaded
// unchanged, the template replaces nothing: every cell still shows its tile.
//
// (The module is `template_`: `template` is a keyword.)

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art_pack/manifest.hpp"
#include "art_pack/rgba.hpp"
#include "base/result.hpp"
#include "cart/assets/player_assets.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/tile_anim.hpp"
#include "video/render/pixels.hpp"

namespace art_pack::template_ {

// The largest sheet image, RGBA bytes, inclusive.
inline constexpr std::uint64_t SHEET_BYTE_LIMIT = std::uint64_t{64} << 20;
inline constexpr std::uint32_t MAX_EXPORT_SCALE = 10;
inline constexpr std::uint64_t FRAMES_PER_ROW = 8;
inline constexpr std::uint64_t TILES_PER_ROW = 16;
// Native pixels left free around a frame inside its box, on each side.
inline constexpr std::int64_t FRAME_MARGIN = 4;

// One sheet being built: its manifest record and its image at the export scale.
class Template {
public:
    // A blank sheet, all pixels transparent; fails when its image would
    // take more than SHEET_BYTE_LIMIT bytes.
    static Result<Template> create(std::string file, std::uint64_t width, std::uint64_t height,
                                   const std::array<render::Palette, 4>& palettes, std::uint32_t scale);

    // Adds a cell for `tile` drawn in colour `line` (0..3) at native (x, y)
    // and paints it: colour index 0 leaves the image as it is, so a later
    // cell paints over an earlier one only where it has colour.
    void cell(const render::Tile& tile, std::uint8_t line, std::uint64_t x, std::uint64_t y, bool flip_x,
              bool flip_y);

    // Gives every cell that a later one painted over its baseline (what the
    // cell really shows), writes the image as `folder`/`file` and gives the
    // finished record.
    Result<Sheet> save(const std::filesystem::path& folder);

    const Sheet& sheet() const { return sheet_; }
    // (width x scale) x (height x scale), row by row from the top.
    const std::vector<Rgba>& pixels() const { return pixels_; }
    std::uint32_t scale() const { return scale_; }

private:
    Template(Sheet sheet, std::uint32_t scale);

    // The image pixel at the top-left of native pixel (x, y); transparent
    // outside the sheet.
    Rgba sample(std::uint64_t x, std::uint64_t y) const;

    Sheet sheet_;
    std::vector<Rgba> pixels_;
    std::uint32_t scale_ = 1;
};

// The stage sheets' tiles: the part's tile set in order, then each tile of
// the animation's frames (channel by channel, both channel lists) that is not
// in the list yet.
std::vector<render::Tile> stage_tiles(std::span<const render::Tile> tiles,
                                      const std::optional<stage::tile_anim::TileAnimation>& animation);

// What an export paints: the part's colour lines (for every sheet, player
// sheets too), its stage tile list and the player's frames.
struct Art {
    std::array<render::Palette, 4> palettes{};
    std::vector<render::Tile> tiles;
    std::span<const assets::player_assets::PlayerFrame> frames;
};

// Writes a template of `stage` at `scale` into the new folder `folder` (its
// parent must exist). The scale is checked before anything is read, asset
// messages come unchanged, an existing folder is refused and left alone, and
// any later failure removes the folder again.
Result<void> export_template(rom::Image rom, stage::id::StageId stage, const std::filesystem::path& folder,
                             std::uint32_t scale);

// The export of art already loaded, from the scale check on.
Result<void> export_art(const Art& art, stage::id::StageId stage, const std::filesystem::path& folder,
                        std::uint32_t scale);

}  // namespace art_pack::template_
