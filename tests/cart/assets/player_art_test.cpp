// Player frames drawn with an art pack's painted player images.

#include "cart/assets/player_assets.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "support/art_pack/pack_builder.hpp"

namespace {

namespace pa = assets::player_assets;
using render::Color;
using render::Frame;

// Every pixel of the tile colour index 3.
render::Tile flat_tile() {
    render::Tile t;
    t.bytes.fill(0x33);
    return t;
}

// Frame 3: two tiles side by side on colour line 1, (−8, −8) and (0, −8), one
// 2 x 1 piece.
pa::PlayerFrame two_tiles(std::optional<std::uint16_t> art_frame_id) {
    pa::PlayerFrame f;
    f.art_frame_id = art_frame_id;
    f.tiles = {pa::PlayerTile{flat_tile(), 1, -8, -8, false, false}, pa::PlayerTile{flat_tile(), 1, 0, -8, false, false}};
    f.pieces = {pa::PlayerPiece{0, 2, -8, -8, 2, 1}};
    return f;
}

Color hd_at(const Frame& f, std::size_t x, std::size_t y) {
    const auto rgb = f.presentation_rgb();
    const std::size_t i = 3 * (y * f.output_width() + x);
    return Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// A pack painting frame 3 with a 16 x 8 image at scale 2, and the four
// colour lines in the palette it was painted against.
struct HeroPack {
    art_pack::player::PlayerSheet sheet = support::player_sheet("hero.png", 16, 8, -8, -8, {3});
    std::shared_ptr<const art_pack::ArtPack> pack = [this] {
        support::PackBuilder builder("Hero");
        builder.add_player_sheet(sheet, 2);
        return builder.load();
    }();
    render::Lines lines{render::PaletteRef::Cram(0, sheet.palette), render::PaletteRef::Cram(1, sheet.palette),
                        render::PaletteRef::Cram(2, sheet.palette), render::PaletteRef::Cram(3, sheet.palette)};
};

TEST(PlayerFrameArt, PaintedFramesShowTheirImageMirroredOrNot) {
    // A 16 x 8 image over the frame's two tiles: native pixel (u, v) is the
    // colour (u, v, 0). Drawn in the palette it was painted against, each
    // colour shows as itself.
    const HeroPack hero;
    const auto& [sheet, pack, lines] = hero;
    for (const bool recording : {false, true}) {
        for (const bool mirror : {false, true}) {
            Frame f;
            f.set_art_pack(pack);
            if (recording) f.begin_sprite_table();
            two_tiles(3).draw(f, lines, 100, 50, mirror);
            if (recording) {
                f.end_sprite_table();
                f.draw_sprite_table(0, f.sprite_count());
            }
            for (std::size_t v = 0; v < 8; ++v) {
                for (std::size_t u = 0; u < 16; ++u) {
                    const std::size_t x = mirror ? 107 - u : 92 + u;
                    const Color painted{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v), 0};
                    for (std::size_t k = 0; k < 4; ++k) {
                        ASSERT_EQ(hd_at(f, 2 * x + k % 2, 2 * (42 + v) + k / 2), painted)
                            << recording << mirror << " " << u << "," << v;
                    }
                    // The native picture shows the tiles as they are.
                    ASSERT_EQ(f.rgb()[3 * ((42 + v) * 320 + x)], sheet.palette[3].r);
                }
            }
        }
    }
}

TEST(PlayerFrameArt, GhostsAndFramesWithoutArtShowTheirTiles) {
    const HeroPack hero;
    const auto& [sheet, pack, lines] = hero;
    const auto check = [&](const Frame& f) {
        for (std::size_t y = 2 * 42; y < 2 * 50; ++y) {
            for (std::size_t x = 2 * 92; x < 2 * 108; ++x) ASSERT_EQ(hd_at(f, x, y), sheet.palette[3]) << x << "," << y;
        }
    };
    Frame ghost;
    ghost.set_art_pack(pack);
    ghost.clear(sheet.palette[3]);
    two_tiles(3).draw_ghost(ghost, lines, 100, 50, false);
    check(ghost);
    for (const auto id : {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{4}}) {
        Frame f;
        f.set_art_pack(pack);
        two_tiles(id).draw(f, lines, 100, 50, false);
        check(f);
    }
}

}  // namespace
