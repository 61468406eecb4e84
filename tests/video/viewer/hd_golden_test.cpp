// One painted tile of an art pack wherever the game draws tiles: plane cells
// (by runs and, on a wave, by spans), sprites and a player frame, flipped and
// not, under a CRAM change part-way down and a fade, at every output scale.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cart/assets/player_assets.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/video/golden.hpp"
#include "video/render.hpp"
#include "video/viewer/scene.hpp"

namespace {

using render::Flip;
using render::Frame;
using render::PaletteRef;

TEST(HdGolden, OnePaintedTileInPlanesSpritesAndThePlayer) {
    const render::Tile tile = support::pattern_tile(3);
    const auto palettes = support::test_palettes();
    support::PackBuilder builder("Golden");
    builder.add_sheet("tiles.png", {{tile, 1}}, palettes, 3);
    // A stroke of a colour of its own down the diagonal, and a half-covering
    // band of a palette colour across rows 6..8.
    for (std::size_t k = 0; k < 24; ++k) {
        builder.texel(0, 0, k, k) = {250, 20, 240, 255};
        builder.texel(0, 0, k, 6 + k % 3) = {palettes[1][9].r, palettes[1][9].g, palettes[1][9].b, 128};
    }
    const auto pack = builder.load();
    ASSERT_EQ(pack->replacement_count(), 1u);

    const render::Lines lines = render::cram_lines(palettes);
    assets::player_assets::PlayerFrame hero;
    hero.tiles = {{tile, 1, -8, -8, false, false}, {tile, 1, 0, -8, false, true}};
    hero.pieces = {{0, 1, -8, -8, 1, 1}, {1, 2, 0, -8, 1, 1}};
    render::Palette changed = palettes[1];
    for (auto& c : changed) c = render::Color{c.b, c.r, c.g};

    const std::uint64_t expected[] = {0xad5ef4bacd21a2bdull, 0xbd3566cd41929dd5ull, 0x5ec0e1314c999cf5ull};
    for (std::size_t scale = 1; scale <= 3; ++scale) {
        Frame f(render::WIDE_WIDTH);
        f.set_art_pack(pack);
        f.set_output_scale(scale);
        f.clear_backdrop(lines[0], 2);

        // Plane cells of the tile in line 1, every flip; lines 0..79 scroll
        // by whole pixels, lines 80..119 by a fraction.
        const std::vector<render::Tile> tiles{render::Tile{}, tile};
        viewer::scene::Layer layer;
        layer.tiles = tiles;
        for (std::uint8_t n = 0; n < 4; ++n) layer.slots[n] = f.slot(lines[n]);
        const auto source = [](std::int64_t tx, std::int64_t ty) -> std::uint16_t {
            if (tx < 2 || tx > 11 || ty < 1 || ty > 13) return 0;
            return static_cast<std::uint16_t>(0x2001 | (tx + ty) % 4 << 11);
        };
        viewer::scene::plane(f, layer, 0, 120, source, [](std::int32_t y) { return y < 80 ? 0.0 : -3.5; });

        // Sprites of the tile, recorded and drawn; the player frame among them.
        f.begin_sprite_table();
        const std::array<render::SpriteCell, 2> cells{render::SpriteCell{&tile, 140, 40, Flip{false, false}},
                                                      render::SpriteCell{&tile, 148, 40, Flip{true, true}}};
        f.sprite(render::HwSprite{140, 40, 2, 1}, lines[1], cells);
        hero.draw(f, lines, 200, 60, false);
        hero.draw(f, lines, 240, 60, true);
        f.end_sprite_table();
        f.draw_sprite_table(0, f.sprite_count());

        f.change_cram_line({52, 1, changed});
        f.fade(render::Fade::Out(3));
        support::expect_golden(f, expected[scale - 1], "hd_painted_tile_" + std::to_string(scale), true);
    }
}

}  // namespace
