#pragma once

// Art packs built in memory and written as folders or ZIP archives: sheets
// whose cells are painted exactly as their tiles look (so every cell starts
// out unchanged), single texels changed to edit one, baselines, player sheets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/manifest.hpp"
#include "art_pack/rgba.hpp"
#include "video/render/pixels.hpp"

namespace support {

// An image before it is written as a PNG.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<art_pack::Rgba> pixels;  // row by row from the top

    art_pack::Rgba& at(std::size_t x, std::size_t y) { return pixels[y * width + x]; }
    const art_pack::Rgba& at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

// The colour a tile shows at native pixel (x, y) in `palette`: transparent
// for colour index 0, opaque otherwise.
art_pack::Rgba tile_color(const render::Tile& tile, const render::Palette& palette, unsigned x, unsigned y);

// A tile's 64 hexadecimal digits in lower case.
std::string tile_text(const render::Tile& tile);

// A tile whose every pixel has colour index (x + y + seed) % 16: all sixteen
// indices, index 0 among them.
render::Tile pattern_tile(unsigned seed);

// Four palettes with distinct colours for every line and index.
std::array<render::Palette, 4> test_palettes();

// A player sheet record; its palette has colour i = (i, 2i, 7).
art_pack::player::PlayerSheet player_sheet(std::string file, std::uint64_t width, std::uint64_t height,
                                           std::int32_t left, std::int32_t top, std::vector<std::uint64_t> frames);

// One cell of a new sheet: the tile it stands for, drawn in `line`, mirrored
// on the sheet by `flip`.
struct TileCell {
    render::Tile tile;
    std::uint8_t line = 0;
    render::Flip flip{};
};

class PackBuilder {
public:
    explicit PackBuilder(std::string name = "Test");

    // A sheet `file` whose cells lie left to right, `columns` to a row, each
    // painted at `scale` exactly as its tile looks in its line, mirrored as
    // its flips say. Gives the sheet's index.
    std::size_t add_sheet(const std::string& file, const std::vector<TileCell>& cells,
                          const std::array<render::Palette, 4>& palettes, std::uint32_t scale,
                          std::size_t columns = 16);

    // The picture pixel (x, y) of a cell, in the tile's own orientation (the
    // order the loader collects a cell's picture in), wherever the cell's
    // flips put it on the sheet.
    art_pack::Rgba& texel(std::size_t sheet, std::size_t cell, std::size_t x, std::size_t y);

    // Gives a cell `baseline` (64 colours, row by row in the tile's own
    // orientation); with `repaint` the cell is painted as the baseline looks.
    void add_baseline(std::size_t sheet, std::size_t cell, const std::vector<art_pack::Rgba>& baseline,
                      bool repaint);

    // A player sheet with an image of (width x height) * `scale` pixels, every
    // native pixel's block a colour of its own (opaque, distinct within the
    // image). Gives the sheet's index.
    std::size_t add_player_sheet(const art_pack::player::PlayerSheet& sheet, std::uint32_t scale);

    art_pack::Manifest& manifest() { return manifest_; }
    const art_pack::Manifest& manifest_const() const { return manifest_; }
    // The image written for `file`; a test may replace it.
    Picture& image(const std::string& file) { return images_[file]; }

    // A pack folder at `folder` (created) with `pack.json` and every image.
    void write(const std::filesystem::path& folder) const;
    // A ZIP archive with the same files under `root`/.
    void write_zip(const std::filesystem::path& path, const std::string& root = "Pack") const;
    // The pack as the program loads it (written to a temporary folder and
    // read back); a pack that does not load throws its message.
    std::shared_ptr<const art_pack::ArtPack> load() const;

private:
    art_pack::Manifest manifest_;
    std::map<std::string, Picture> images_;
    std::vector<std::uint32_t> scales_;  // per sheet
};

}  // namespace support
