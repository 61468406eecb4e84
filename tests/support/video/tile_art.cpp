/*
 * Holds art given directly by a test: tile replacements keyed by a tile's bytes and its CRAM line,
 * and player cells keyed by frame. Lookups return null when nothing was added.
 */
#include "support/video/tile_art.hpp"

namespace support {

void TileArt::add(const render::Tile& tile, std::uint8_t line, render::Art art) {
    // A second add for the same tile bytes and line replaces the first.
    tiles_[{tile.bytes, line}] = std::move(art);
}

void TileArt::add_player(std::size_t frame, render::ArtCells cells) {
    players_[frame] = std::make_shared<const render::ArtCells>(std::move(cells));
}

render::Art TileArt::replacement(const render::Tile& tile, std::optional<std::uint8_t> line) const {
    // A tile drawn without a line never gets a replacement.
    if (!line) return nullptr;
    const auto at = tiles_.find({tile.bytes, *line});
    return at == tiles_.end() ? nullptr : at->second;
}

std::shared_ptr<const render::ArtCells> TileArt::player_cells(std::size_t frame,
                                                              std::span<const render::TilePlace>) const {
    const auto at = players_.find(frame);
    return at == players_.end() ? nullptr : at->second;
}

}  // namespace support
