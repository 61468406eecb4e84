/*
 * Test helpers that build the "stage" cartridge preset once, load one stage part's assets from it,
 * wrap them in a viewer, and derive art packs, name-table patterns and whole scene renders from
 * that viewer. stage_image is the shared source: stage_assets loads from it and throws on failure,
 * and stage_viewer calls stage_assets and lets a callback edit the assets before they become
 * shared and const. stage_pack and draw_scene then read only the viewer's state, camera and
 * drawing methods, so any edits must happen in stage_viewer's callback.
 */
#include "support/video/viewer_fixture.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "support/cart/cartridge.hpp"

namespace support {

const std::vector<std::uint8_t>& stage_image() {
    // A function-local static, so the cartridge is built on the first call only; every later call
    // returns the same vector by reference.
    static const std::vector<std::uint8_t> bytes = [] {
        Cartridge cart;
        cart.preset("stage");
        return cart.image();
    }();
    return bytes;
}

assets::StageAssets stage_assets(::stage::id::StageId id) {
    auto a = assets::StageAssets::load_stage(stage_image(), id);
    // The loader's error text becomes the exception message, so a test that uses a part that does
    // not load fails with the loader's reason.
    if (!a) throw std::runtime_error(a.error());
    return std::move(*a);
}

::viewer::Viewer stage_viewer(::stage::id::StageId id, ::viewer::View view,
                              const std::function<void(assets::StageAssets&)>& edit) {
    assets::StageAssets a = stage_assets(id);
    // The edit runs while the assets are still mutable; once they are moved into the shared const
    // object, nothing can change them.
    if (edit) edit(a);
    return ::viewer::Viewer(std::make_shared<const assets::StageAssets>(std::move(a)), view);
}

PackBuilder stage_pack(const ::viewer::Viewer& v, std::uint32_t scale, bool edit) {
    std::vector<TileCell> cells;
    for (std::uint8_t line = 0; line < 4; ++line) {
        for (std::size_t t = 0; t < 64; ++t) cells.push_back({v.state.tiles[t], line, {}});
    }
    PackBuilder builder("Stage");
    builder.add_sheet("tiles.png", cells, v.state.palettes, scale);
    // With edit, each cell of sheet 0 gets 2 * scale magenta texels at coordinates (1 + k, 2);
    // scale 3, for example, paints k = 0..5, which is 1..6 along the first coordinate.
    for (std::size_t c = 0; edit && c < cells.size(); ++c) {
        for (std::size_t k = 0; k < 2 * scale; ++k) builder.texel(0, c, 1 + k, 2) = {255, 0, 255, 255};
    }
    return builder;
}

void pattern_cells(const std::vector<render::Tile>& tiles, ::stage::planes::NameTable& table, std::size_t seed) {
    std::vector<std::uint16_t> drawn;
    // Only indices below 0x800 are considered, and a tile counts as having art when it differs
    // from a default-constructed Tile.
    for (std::size_t t = 0; t < tiles.size() && t < 0x800; ++t) {
        if (tiles[t] != render::Tile{}) drawn.push_back(static_cast<std::uint16_t>(t));
    }
    // Without at least one tile to choose from, the modulo below would divide by zero.
    if (drawn.empty()) throw std::runtime_error("no tile has art");
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        // Adding the row i / 64 to i * seed shifts the choice from row to row; for example, with
        // seed 1 and 10 drawn tiles, cell 65 takes drawn[(65 + 1) % 10] = drawn[6].
        const std::uint16_t tile = drawn[(i * seed + i / 64) % drawn.size()];
        // The tile index is below 0x800, so it fits below bit 11; i % 29 (0..28) fills the bits
        // from 11 up, so the word reaches at most 0xE7FF, and 29 cells in a row cover every value
        // of those bits.
        table.cells[i] = static_cast<std::uint16_t>((tile | (i % 29) << 11) & 0xFFFF);
    }
}

void draw_scene(const ::viewer::Viewer& v, render::Frame& frame) {
    // The order is: clear to the default colour, align the world to the camera x, draw the scene
    // viewport and then the planes over the 224 lines from 0, and clear the world padding last,
    // after everything that draws into it.
    frame.clear(render::Color{});
    frame.align_world(v.camera.first, 4096);
    v.scene_viewport(frame, 0, 224, std::nullopt);
    v.planes(frame, 0, 224, 1);
    v.clear_world_padding(frame);
}

}  // namespace support
