/*
 * Gives a running stage part its own copies of the assets' tiles, colour lines, palettes and
 * layout. `write_cell` records each cell's original metatile the first time that cell is
 * rewritten, so that `restore_cells` can put it back.
 */
#include "cart/assets/stage_state.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"

namespace assets {

StageState::StageState(std::shared_ptr<const StageAssets> shared) : assets(std::move(shared)) {
    if (!assets) fatal("stage state without stage assets");
    tiles = assets->tiles;
    cram = assets->cram;
    palettes = assets->palettes;
    layout = assets->data.layout;
}

void StageState::write_cell(std::size_t offset, std::uint8_t metatile) {
    if (offset >= layout.size()) return;
    const bool saved = std::any_of(saved_cells.begin(), saved_cells.end(),
                                   [&](const SavedCell& c) { return c.offset == offset; });
    // Only the first write to an offset is saved, so repeated writes still restore the original;
    // the search is linear over saved cells.
    if (!saved) saved_cells.push_back({offset, layout[offset]});
    layout[offset] = metatile;
}

void StageState::restore_cells() {
    for (const SavedCell& c : saved_cells) layout[c.offset] = c.metatile;
    saved_cells.clear();
}

}  // namespace assets
