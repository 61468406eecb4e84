/*
 * Tests how player sheets from a manifest become `PlayerArt`. It checks each sheet's bounds and
 * frame IDs before its image is read, then the image size against a whole scale of its native
 * size, duplicate frames across sheets, and the running decoded-byte total shared with the other
 * sheets. It also checks how `cells` cuts a painted frame into one picture per tile. The cut tests
 * load a pack written by `PackBuilder`, whose image pixel at native (u, v) is coloured (u, v, 0,
 * 255). That lets each cell pixel be traced back to its image position through tile offsets,
 * scale, flips and ownership.
 */
#include "art_pack/player.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/decoding.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

using art_pack::Rgba;
using art_pack::player::PlayerArt;
using art_pack::player::PlayerSheet;
using art_pack::player::TilePlace;
using support::PackBuilder;

// The one message for every out-of-range bound or frame ID.
const std::string BOUNDS = "invalid player frame bounds or frame ID";

PlayerSheet sheet(std::uint64_t width, std::uint64_t height, std::int32_t left, std::int32_t top,
                  std::vector<std::uint64_t> frames, std::string file = "hero.png") {
    return support::player_sheet(std::move(file), width, height, left, top, std::move(frames));
}

// Loads the builder's player sheets straight through a source on its folder.
Result<PlayerArt> load_players(const PackBuilder& builder, std::uint64_t& total) {
    support::TempDir dir;
    builder.write(dir / "pack");
    auto source = art_pack::source::Source::open(dir / "pack");
    if (!source) return fail(source.error());
    return PlayerArt::load(*source, builder.manifest_const().player_frames, total);
}

// From these cases, width and height must be 1..128, left and top -128..128, and frames non-empty
// with IDs up to 201. In-range sheets reach the image and fail as "Not a PNG file", which shows
// the bounds come first.
TEST(PlayerArtLoad, SheetBoundsAreCheckedBeforeTheImageIsRead) {
    const struct {
        const char* name;
        PlayerSheet sheet;
        std::string expected;
    } cases[] = {
        {"width 0", sheet(0, 8, 0, 0, {1}), BOUNDS},
        {"width 129", sheet(129, 8, 0, 0, {1}), BOUNDS},
        {"height 0", sheet(8, 0, 0, 0, {1}), BOUNDS},
        {"height 129", sheet(8, 129, 0, 0, {1}), BOUNDS},
        {"left -129", sheet(8, 8, -129, 0, {1}), BOUNDS},
        {"left 129", sheet(8, 8, 129, 0, {1}), BOUNDS},
        {"top -129", sheet(8, 8, 0, -129, {1}), BOUNDS},
        {"top 129", sheet(8, 8, 0, 129, {1}), BOUNDS},
        {"no frames", sheet(8, 8, 0, 0, {}), BOUNDS},
        {"frame 202", sheet(8, 8, 0, 0, {3, 202}), BOUNDS},
        {"frame 2^64 - 1", sheet(8, 8, 0, 0, {UINT64_MAX}), BOUNDS},
        // In range: the image is read, and it is not a PNG.
        {"width and height 128", sheet(128, 128, 0, 0, {1}), "Not a PNG file"},
        {"left -128, top 128", sheet(8, 8, -128, 128, {1}), "Not a PNG file"},
        {"left 128, top -128, frame 201", sheet(8, 8, 128, -128, {0, 201}), "Not a PNG file"},
    };
    support::TempDir dir;
    // One non-PNG image serves every case.
    support::write_file(dir / "hero.png", "not a PNG at all");
    for (const auto& c : cases) {
        // A fresh source is opened for each case.
        auto source = art_pack::source::Source::open(dir.path());
        ASSERT_TRUE(source.has_value()) << source.error();
        std::uint64_t total = 0;
        const std::vector<PlayerSheet> sheets{c.sheet};
        const auto art = PlayerArt::load(*source, sheets, total);
        ASSERT_FALSE(art.has_value()) << c.name;
        EXPECT_EQ(art.error(), c.expected) << c.name;
    }
}

TEST(PlayerArtLoad, ImageMustBeAWholeMultipleOfTheNativeSize) {
    // The image must be the same whole multiple k, 1..10, of 32×48 in both axes. 320×480 is k =
    // 10; 352×528 would be 11; 64×95 and 64×97 break the multiple of 48, and 31×48 is below native
    // size.
    const std::string refused = "art/hero.png: player PNG must be 1..10 times its native dimensions";
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::string expected;  // "" loads at the scale width / 32
    } cases[] = {
        {64, 96, ""}, {32, 48, ""}, {320, 480, ""},
        {65, 96, refused}, {64, 95, refused}, {64, 97, refused}, {352, 528, refused}, {31, 48, refused},
    };
    for (const auto& c : cases) {
        PackBuilder builder;
        builder.add_player_sheet(sheet(32, 48, -16, -48, {0}, "art/hero.png"), 1);
        // The builder's image is replaced with all-default pixels of the case's size.
        builder.image("art/hero.png") =
            support::Picture{c.width, c.height, std::vector<Rgba>(std::size_t{c.width} * c.height)};
        support::TempDir dir;
        builder.write(dir / "pack");
        const auto pack = art_pack::ArtPack::load(dir / "pack");
        if (c.expected.empty()) {
            ASSERT_TRUE(pack.has_value()) << c.width << "x" << c.height << ": " << pack.error();
            // The pack scale is width / 32, so 64×96 loads at 2 and 320×480 at 10.
            EXPECT_EQ(pack->scale, c.width / 32);
            EXPECT_EQ(pack->player().scale(), c.width / 32);
            EXPECT_EQ(pack->player_frame_count(), 1u);
        } else {
            ASSERT_FALSE(pack.has_value()) << c.width << "x" << c.height;
            EXPECT_EQ(pack.error(), c.expected);
        }
    }
}

// A frame ID may appear only once across all sheets; the distinct case counts 2 + 2 = 4 frames.
TEST(PlayerArtLoad, EachFrameIsPaintedOnce) {
    const struct {
        const char* name;
        std::vector<std::vector<std::uint64_t>> frames;  // per sheet
        std::string expected;                            // "" loads
        std::size_t count;
    } cases[] = {
        {"distinct", {{7, 8}, {0, 201}}, "", 4},
        {"7 on two sheets", {{1, 7}, {7}}, "duplicate player frame 7", 0},
        {"7 twice on one sheet", {{7, 3, 7}}, "duplicate player frame 7", 0},
    };
    for (const auto& c : cases) {
        PackBuilder builder;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            builder.add_player_sheet(sheet(8, 8, 0, 0, c.frames[i], "p" + std::to_string(i) + ".png"), 1);
        }
        std::uint64_t total = 0;
        const auto art = load_players(builder, total);
        if (c.expected.empty()) {
            ASSERT_TRUE(art.has_value()) << c.name << ": " << art.error();
            EXPECT_EQ(art->frame_count(), c.count) << c.name;
        } else {
            ASSERT_FALSE(art.has_value()) << c.name;
            EXPECT_EQ(art.error(), c.expected) << c.name;
        }
    }
}

TEST(PlayerArtLoad, ContinuesTheDecodedTotalOfTheSheets) {
    PackBuilder builder;
    // 8×8 at scale 2 decodes to 16×16 pixels of 4 bytes each, 1024 bytes.
    builder.add_player_sheet(sheet(8, 8, 0, 0, {1}), 2);  // 16 x 16: 1024 bytes
    // Starting 1024 below the limit lands exactly on it, which is accepted.
    std::uint64_t total = art_pack::DECODED_BYTE_LIMIT - 1024;
    ASSERT_TRUE(load_players(builder, total).has_value());
    EXPECT_EQ(total, art_pack::DECODED_BYTE_LIMIT);

    // Already at the limit, the same sheet pushes the total past it and is refused.
    total = art_pack::DECODED_BYTE_LIMIT;
    const auto full = load_players(builder, total);
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error(), "art pack exceeds 1 GiB of decoded sheets");
}

// A pack painting frame 5 with one sheet; the builder colours image pixels
// by their native position: (u, v, 0, 255).
struct Painted {
    PackBuilder builder;
    art_pack::ArtPack pack;

    // Loads a one-sheet pack; on a load error the test fails and `pack` keeps its default value.
    Painted(std::uint64_t width, std::uint64_t height, std::int32_t left, std::int32_t top, std::uint32_t scale) {
        builder.add_player_sheet(sheet(width, height, left, top, {5}), scale);
        support::TempDir dir;
        builder.write(dir / "pack");
        auto loaded = art_pack::ArtPack::load(dir / "pack");
        if (!loaded) ADD_FAILURE() << loaded.error();
        if (loaded) pack = std::move(*loaded);
    }

    // Pixels of cell j for frame 5, or an empty list and a test failure when frame 5 or cell j is
    // missing.
    std::vector<Rgba> cell(const std::vector<TilePlace>& tiles, std::size_t j) const {
        const auto cells = pack.player().cells(5, tiles);
        if (!cells || j >= cells->size()) {
            ADD_FAILURE() << "no cell " << j;
            return {};
        }
        return (*cells)[j]->pixels;
    }
};

constexpr Rgba CLEAR{0, 0, 0, 0};

// Both coordinates stay below 256 in these tests, so the narrowing cast keeps them exact.
Rgba native(std::size_t u, std::size_t v) {
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v), 0, 255};
}

TEST(PlayerArtCells, CutsThePaintedFrameIntoOneCellPerTile) {
    const Painted p(16, 16, -8, -16, 3);
    // Tile positions are in the same frame as the sheet's left/top. With left -8 and top -16, tile
    // (0, -8) starts at image native (0 + 8, -8 + 16) = (8, 8).
    const auto cells = p.pack.player().cells(5, std::vector<TilePlace>{{-8, -16, {}}, {0, -8, {}}});
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->size(), 2u);
    for (const auto& art : *cells) {
        EXPECT_EQ(art->scale, 3u);
        EXPECT_EQ(art->palette, p.builder.manifest_const().player_frames[0].palette);
        // Each cell is 8 native pixels scaled by 3, so 24×24.
        ASSERT_EQ(art->pixels.size(), 24u * 24u);
    }
    // Picture pixel (l, k) of the tile at (0, -8) is native (8 + l / 3, 8 + k / 3) of the image.
    for (std::size_t k = 0; k < 24; ++k) {
        for (std::size_t l = 0; l < 24; ++l) {
            EXPECT_EQ((*cells)[1]->pixels[k * 24 + l], native(8 + l / 3, 8 + k / 3)) << l << "," << k;
        }
    }
}

TEST(PlayerArtCells, OwnershipFlipsAndEdges) {
    const struct {
        const char* name;
        std::vector<TilePlace> tiles;
        std::size_t j;
        std::uint32_t scale;
        // Expected picture pixel (l, k) of cell j.
        Rgba (*expect)(std::size_t l, std::size_t k, std::uint32_t s);
    } cases[] = {
        {"first tile owns all of its square", {{0, 0, {}}, {4, 4, {}}}, 0, 1,
         [](std::size_t l, std::size_t k, std::uint32_t) { return native(l, k); }},
        {"later overlapping tile is clear where the first owns",
         {{0, 0, {}}, {4, 4, {}}}, 1, 1,
         [](std::size_t l, std::size_t k, std::uint32_t) { return l < 4 && k < 4 ? CLEAR : native(4 + l, 4 + k); }},
        {"ownership ignores flips", {{0, 0, {true, true}}, {4, 0, {}}}, 1, 2,
         [](std::size_t l, std::size_t k, std::uint32_t s) { return l / s < 4 ? CLEAR : native(4 + l / s, k / s); }},
        {"half outside on the right", {{12, 0, {}}}, 0, 2,
         [](std::size_t l, std::size_t k, std::uint32_t s) { return l / s < 4 ? native(12 + l / s, k / s) : CLEAR; }},
        {"half outside above", {{0, -4, {}}}, 0, 1,
         [](std::size_t l, std::size_t k, std::uint32_t) { return k < 4 ? CLEAR : native(l, k - 4); }},
        {"wholly outside", {{40, 40, {}}}, 0, 1, [](std::size_t, std::size_t, std::uint32_t) { return CLEAR; }},
        {"flipped horizontally: column 7 holds image column 0", {{0, 0, {true, false}}}, 0, 1,
         [](std::size_t l, std::size_t k, std::uint32_t) { return native(7 - l, k); }},
        {"flipped vertically at scale 2", {{0, 8, {false, true}}}, 0, 2,
         [](std::size_t l, std::size_t k, std::uint32_t s) { return native(l / s, 8 + (15 - k) / s); }},
        {"flipped both ways, half outside", {{12, 8, {true, true}}}, 0, 1,
         [](std::size_t l, std::size_t k, std::uint32_t) { return l >= 4 ? native(12 + 7 - l, 8 + 7 - k) : CLEAR; }},
    };
    for (const auto& c : cases) {
        const Painted p(16, 16, 0, 0, c.scale);
        const auto pixels = p.cell(c.tiles, c.j);
        // A cell side is 8 native pixels times the scale.
        const std::size_t side = 8 * std::size_t{c.scale};
        ASSERT_EQ(pixels.size(), side * side) << c.name;
        for (std::size_t k = 0; k < side; ++k) {
            for (std::size_t l = 0; l < side; ++l) {
                ASSERT_EQ(pixels[k * side + l], c.expect(l, k, c.scale)) << c.name << " at " << l << "," << k;
            }
        }
    }
}

TEST(PlayerArtCells, CutsOnceAndSharesTheListAfterwards) {
    const Painted p(8, 8, 0, 0, 2);
    const auto& art = p.pack.player();
    // Frame 4 is not on the sheet and 202 is beyond the range, so both give no cells.
    EXPECT_EQ(art.cells(4, std::vector<TilePlace>{{0, 0, {}}}), nullptr);
    EXPECT_EQ(art.cells(202, std::vector<TilePlace>{{0, 0, {}}}), nullptr);

    // Two tiles at the same place: the second owns nothing.
    const std::vector<TilePlace> tiles{{0, 0, {}}, {0, 0, {}}};
    const auto first = art.cells(5, tiles);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), 2u);
    // A tile that owns nothing still gets a cell, fully transparent.
    EXPECT_EQ((*first)[1]->pixels, std::vector<Rgba>(256, CLEAR));
    // Built before the allocation count starts, so its own allocation is not counted.
    const std::vector<TilePlace> moved{{8, 8, {}}};
    const support::AllocationCount allocations;
    const auto again = art.cells(5, tiles);
    // A frame number always comes with the same tiles: they are not looked at again.
    const auto other_tiles = art.cells(5, moved);
    // No allocations show that the second and third calls reuse the first cut list, whatever tiles
    // they pass.
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(other_tiles, first);
}

}  // namespace
