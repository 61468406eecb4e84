/*
 * Builds art packs for tests in memory. Sheets are painted pixel for pixel from their tiles,
 * player sheets get uniquely coloured blocks, and the result is written as a folder, a ZIP or a
 * loaded pack. The manifest, the images keyed by file name, and the per-sheet scales are shared
 * state. `scales_` must stay index-aligned with the manifest's sheets, because `texel` and
 * `add_baseline` look both up by sheet index. Tests can then edit single texels or the manifest
 * before writing.
 */
#include "support/art_pack/pack_builder.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "support/art_pack/png_writer.hpp"
#include "support/art_pack/zip_writer.hpp"
#include "support/common/process.hpp"

namespace support {

// Alpha comes from the colour index, not the palette, so index 0 is always transparent whatever
// its colour.
art_pack::Rgba tile_color(const render::Tile& tile, const render::Palette& palette, unsigned x, unsigned y) {
    const std::uint8_t index = tile.index(x, y);
    const render::Color c = palette[index];
    return {c.r, c.g, c.b, index == 0 ? std::uint8_t{0} : std::uint8_t{255}};
}

std::string tile_text(const render::Tile& tile) {
    std::string text;
    for (const std::uint8_t byte : tile.bytes) text += fmt::format("{:02x}", byte);
    return text;
}

render::Tile pattern_tile(unsigned seed) {
    render::Tile tile;
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; x += 2) {
            // Each byte holds two pixels, with the left one in the high nibble. With seed 3, row 2
            // and x 4, the byte is (9 << 4) | 10 = 0x9A.
            tile.bytes[4 * y + x / 2] =
                static_cast<std::uint8_t>((x + y + seed) % 16 << 4 | (x + 1 + y + seed) % 16);
        }
    }
    return tile;
}

std::array<render::Palette, 4> test_palettes() {
    std::array<render::Palette, 4> palettes{};
    for (unsigned line = 0; line < 4; ++line) {
        for (unsigned i = 0; i < 16; ++i) {
            // The red value 16i + line is distinct for every line below 4 and index below 16. That
            // makes every colour across the four palettes unique.
            palettes[line][i] = render::Color{static_cast<std::uint8_t>(16 * i + line), static_cast<std::uint8_t>(40 * line + i),
                                              static_cast<std::uint8_t>(255 - 16 * i)};
        }
    }
    return palettes;
}

art_pack::player::PlayerSheet player_sheet(std::string file, std::uint64_t width, std::uint64_t height,
                                           std::int32_t left, std::int32_t top, std::vector<std::uint64_t> frames) {
    art_pack::player::PlayerSheet sheet;
    sheet.file = std::move(file);
    sheet.width = width;
    sheet.height = height;
    sheet.left = left;
    sheet.top = top;
    sheet.frames = std::move(frames);
    for (std::uint8_t i = 0; i < 16; ++i) sheet.palette[i] = render::Color{i, static_cast<std::uint8_t>(2 * i), 7};
    return sheet;
}

PackBuilder::PackBuilder(std::string name) {
    manifest_.version = art_pack::MANIFEST_VERSION;
    manifest_.name = std::move(name);
}

std::size_t PackBuilder::add_sheet(const std::string& file, const std::vector<TileCell>& cells,
                                   const std::array<render::Palette, 4>& palettes, std::uint32_t scale,
                                   std::size_t columns) {
    art_pack::Sheet sheet;
    sheet.file = file;
    // Twenty cells at 16 columns give 16 across and 2 rows, a 128×16 sheet. With no cells, the
    // sheet is still one 8×8 cell.
    const std::size_t across = std::min(columns, std::max<std::size_t>(cells.size(), 1));
    const std::size_t rows = std::max<std::size_t>((cells.size() + columns - 1) / columns, 1);
    sheet.width = 8 * across;
    sheet.height = 8 * rows;
    sheet.palettes = palettes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        art_pack::Cell cell;
        cell.tile = tile_text(cells[i].tile);
        cell.line = cells[i].line;
        cell.x = 8 * (i % columns);
        cell.y = 8 * (i / columns);
        cell.flip_x = cells[i].flip.x;
        cell.flip_y = cells[i].flip.y;
        sheet.cells.push_back(cell);
    }
    // This reuses or overwrites any picture already stored under this file name.
    Picture& picture = images_[file];
    picture.width = static_cast<std::uint32_t>(sheet.width * scale);
    picture.height = static_cast<std::uint32_t>(sheet.height * scale);
    picture.pixels.assign(std::size_t{picture.width} * picture.height, art_pack::Rgba{0, 0, 0, 0});
    manifest_.sheets.push_back(std::move(sheet));
    // This is pushed together with the sheet so scales_[i] stays the scale of sheet i.
    scales_.push_back(scale);
    const std::size_t index = manifest_.sheets.size() - 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (unsigned y = 0; y < 8 * scale; ++y) {
            for (unsigned x = 0; x < 8 * scale; ++x) {
                // Painting goes through texel so the flips mirror the tile on the sheet. Dividing
                // by scale repeats each native pixel over a scale×scale block.
                texel(index, i, x, y) = tile_color(cells[i].tile, palettes[cells[i].line & 3], x / scale, y / scale);
            }
        }
    }
    return index;
}

art_pack::Rgba& PackBuilder::texel(std::size_t sheet, std::size_t cell, std::size_t x, std::size_t y) {
    const art_pack::Sheet& s = manifest_.sheets.at(sheet);
    const art_pack::Cell& c = s.cells.at(cell);
    const std::size_t scale = scales_.at(sheet);
    const std::size_t side = 8 * scale;
    // This keeps a write inside its own cell instead of spilling into a neighbour.
    if (x >= side || y >= side) throw std::out_of_range("texel outside the cell");
    // A flip mirrors within the cell's side. At scale 2 the side is 16, so x 0 lands at column 15.
    const std::size_t sx = c.flip_x ? side - 1 - x : x;
    const std::size_t sy = c.flip_y ? side - 1 - y : y;
    // The map lookup throws if no image exists for the file, but Picture::at itself is unchecked.
    return images_.at(s.file).at(c.x * scale + sx, c.y * scale + sy);
}

void PackBuilder::add_baseline(std::size_t sheet, std::size_t cell, const std::vector<art_pack::Rgba>& baseline,
                               bool repaint) {
    manifest_.sheets.at(sheet).cells.at(cell).baseline = baseline;
    if (!repaint) return;
    const std::size_t side = 8 * std::size_t{scales_.at(sheet)};
    for (std::size_t y = 0; y < side; ++y) {
        // The baseline holds 64 native colours, so the sample is row y / scale times 8 plus column
        // x / scale.
        for (std::size_t x = 0; x < side; ++x) texel(sheet, cell, x, y) = baseline.at(y / scales_[sheet] * 8 + x / scales_[sheet]);
    }
}

std::size_t PackBuilder::add_player_sheet(const art_pack::player::PlayerSheet& sheet, std::uint32_t scale) {
    Picture& picture = images_[sheet.file];
    picture.width = static_cast<std::uint32_t>(sheet.width * scale);
    picture.height = static_cast<std::uint32_t>(sheet.height * scale);
    picture.pixels.resize(std::size_t{picture.width} * picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint32_t u = x / scale;
            const std::uint32_t v = y / scale;
            // Red and green are the native block's coordinates and blue is this sheet's index.
            // Blocks differ by colour as long as the sheet is under 256 pixels in each direction.
            picture.at(x, y) = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v),
                                static_cast<std::uint8_t>(manifest_.player_frames.size()), 255};
        }
    }
    // The size is read before this push, so the blue channel equals the index returned below.
    manifest_.player_frames.push_back(sheet);
    return manifest_.player_frames.size() - 1;
}

void PackBuilder::write(const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    write_file(folder / "pack.json", art_pack::write_manifest(manifest_));
    for (const auto& [file, picture] : images_) {
        // File names may contain folders, so each image's parent directory is created first.
        std::filesystem::create_directories((folder / file).parent_path());
        write_file(folder / file, rgba_png(picture.width, picture.height, picture.pixels));
    }
}

void PackBuilder::write_zip(const std::filesystem::path& path, const std::string& root) const {
    // The manifest goes in first, followed by the images in file-name order.
    std::vector<std::pair<std::string, std::string>> files{{root + "/pack.json", art_pack::write_manifest(manifest_)}};
    for (const auto& [file, picture] : images_) {
        files.emplace_back(root + "/" + file, rgba_png(picture.width, picture.height, picture.pixels));
    }
    support::write_zip(path, files);
}

std::shared_ptr<const art_pack::ArtPack> PackBuilder::load() const {
    TempDir dir;
    write(dir / "pack");
    auto pack = art_pack::ArtPack::load(dir / "pack");
    // A pack that fails to load is reported by throwing its error text.
    if (!pack) throw std::runtime_error(pack.error());
    return std::make_shared<const art_pack::ArtPack>(std::move(*pack));
}

}  // namespace support
