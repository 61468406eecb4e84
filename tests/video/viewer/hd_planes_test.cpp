// The stage scene with an art pack: the native picture stays what the game
// sees, the enlarged one shows the art, and the span and run writers of the
// plane lines agree wherever their sampling does.

#include "video/viewer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/video/tile_art.hpp"
#include "support/video/viewer_fixture.hpp"
#include "video/viewer/scene.hpp"

namespace {

using render::Color;
using render::Frame;

// The native picture with every pixel a `scale` x `scale` block.
std::vector<std::uint8_t> enlarged(const Frame& f, std::size_t scale) {
    const auto rgb = f.rgb();
    const std::size_t w = f.width() * scale;
    std::vector<std::uint8_t> out(w * render::HEIGHT * scale * 3);
    for (std::size_t y = 0; y < render::HEIGHT * scale; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(3 * ((y / scale) * f.width() + x / scale)), 3,
                        out.begin() + static_cast<std::ptrdiff_t>(3 * (y * w + x)));
        }
    }
    return out;
}

const stage::id::StageId PARTS[] = {{1, 1, 0}, {3, 1, 0}};

TEST(ViewerHd, AnUnchangedPackEnlargesTheNativeSceneExactly) {
    for (const auto id : PARTS) {
        const viewer::Viewer v = support::stage_viewer(id);
        const auto pack = support::stage_pack(v, 3, false).load();
        ASSERT_EQ(pack->replacement_count(), 0u);
        ASSERT_EQ(pack->scale, 3u);
        for (const std::size_t width : {render::WIDTH, render::WIDE_WIDTH}) {
            Frame f(width);
            f.set_art_pack(pack);
            support::draw_scene(v, f);
            const auto hd = f.presentation_rgb();
            ASSERT_TRUE(std::ranges::equal(hd, enlarged(f, 3))) << int{id.round} << " " << width;
        }
    }
}

TEST(ViewerHd, ThePackLeavesTheNativePictureAsItWas) {
    for (const auto id : PARTS) {
        const viewer::Viewer v = support::stage_viewer(id);
        const auto pack = support::stage_pack(v, 2, true).load();
        ASSERT_GT(pack->replacement_count(), 0u);
        for (const std::size_t width : {render::WIDTH, render::WIDE_WIDTH}) {
            Frame plain(width);
            support::draw_scene(v, plain);
            Frame f(width);
            f.set_art_pack(pack);
            support::draw_scene(v, f);
            EXPECT_EQ(f.checksum(), plain.checksum()) << int{id.round} << " " << width;
            // The painted texels show in the enlarged picture.
            const auto hd = f.presentation_rgb();
            std::size_t painted = 0;
            for (std::size_t i = 0; i < hd.size(); i += 3) painted += hd[i] == 255 && hd[i + 1] == 0 && hd[i + 2] == 255;
            EXPECT_GT(painted, 0u) << int{id.round} << " " << width;
        }
    }
}

// Where sampling is exact (whole offsets, power-of-two scales), a line drawn
// by spans (vertical smoothing with flat columns forces them) equals the same
// line drawn by runs, art, flips, priorities and all.
TEST(ViewerHd, SpansOfWholeOffsetsEqualRuns) {
    const render::Palette pal = [] {
        render::Palette p{};
        for (unsigned i = 0; i < 16; ++i) p[i] = Color{static_cast<std::uint8_t>(15 * i), 90, static_cast<std::uint8_t>(200 - 9 * i)};
        return p;
    }();
    std::vector<render::Tile> tiles(4);
    for (unsigned t = 1; t < 4; ++t) {
        for (unsigned i = 0; i < 32; ++i) tiles[t].bytes[i] = static_cast<std::uint8_t>(i * 7 * t + (i % 3 == 0 ? 0 : 0x11));
    }
    struct Case {
        std::uint32_t pack_scale;
        std::size_t output_scale;
    };
    for (const Case c : {Case{2, 2}, Case{4, 2}, Case{4, 4}}) {
        auto art = std::make_shared<support::TileArt>(c.pack_scale);
        for (std::uint8_t line = 0; line < 2; ++line) {
            for (unsigned t = 1; t < 3; ++t) {
                art->add(tiles[t], line, support::painted(c.pack_scale, pal, [&](std::size_t x, std::size_t y) {
                             const unsigned k = static_cast<unsigned>(x + 3 * y + t + line);
                             return render::Rgba{static_cast<std::uint8_t>(9 * x), static_cast<std::uint8_t>(5 * y + 40 * t),
                                                 static_cast<std::uint8_t>(60 * line + 11),
                                                 static_cast<std::uint8_t>(k % 7 == 0 ? 0 : k % 7 == 1 ? 128 : 255)};
                         }));
            }
        }
        // Cells of tiles 0..3 in colour lines 0 and 1, every flip, half of them
        // high. Art resampled to a smaller scale is mirrored before sampling by
        // runs and after by spans (each picks another texel of the block), so
        // flips are compared at the art's own scale only.
        const bool flips = c.pack_scale == c.output_scale;
        const auto source = [&](std::int64_t tx, std::int64_t ty) -> std::uint16_t {
            const auto k = static_cast<std::uint64_t>(tx * 5 + ty * 3 + 1000);
            const std::uint64_t flip = flips ? k / 8 % 4 : 0;
            return static_cast<std::uint16_t>((k % 4) | (k / 4 % 2) << 13 | flip << 11 | (k / 32 % 2) << 15);
        };
        for (const unsigned pass : {0u, 1u, 2u}) {
            for (const double offset : {0.0, 13.0, -37.0}) {
                const auto draw = [&](bool spans) {
                    Frame f(render::WIDE_WIDTH);
                    f.set_art_pack(art);
                    f.set_output_scale(c.output_scale);
                    f.clear(Color{1, 2, 3});
                    viewer::scene::Layer layer;
                    layer.tiles = tiles;
                    layer.pass = pass;
                    for (std::uint8_t n = 0; n < 4; ++n) layer.slots[n] = f.slot(render::PaletteRef::Cram(n, pal));
                    layer.columns.fill(-4);
                    if (spans) {
                        viewer::FloatColumns flat{};
                        flat.fill(-4.0f);
                        layer.smooth = flat;
                    }
                    viewer::scene::plane(f, layer, 0, 40, source, [&](std::int32_t y) { return offset + y % 3; });
                    return f;
                };
                const Frame runs = draw(false);
                const Frame spans = draw(true);
                ASSERT_TRUE(std::ranges::equal(runs.rgb(), spans.rgb())) << c.pack_scale << " " << pass << " " << offset;
                ASSERT_TRUE(std::ranges::equal(runs.presentation_rgb(), spans.presentation_rgb()))
                    << c.pack_scale << " " << c.output_scale << " " << pass << " " << offset;
            }
        }
    }
}

}  // namespace
