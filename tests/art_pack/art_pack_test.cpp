/*
 * Tests for the art pack loader, which reads a manifest of sheets and cells, finds cells whose
 * painted picture differs from their tile and keeps those as replacements looked up by tile
 * content and palette line. Each test describes a pack with a PackBuilder, which also paints the
 * sheet images. The helpers write the pack to disk and load it back with ArtPack::load. Most tests
 * run a table of cases, passing each case's name to the failure messages. They check the scale,
 * the replacement count, the stored pictures and the exact wording of every refusal.
 */
#include "art_pack/art_pack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "art_pack/decoding.hpp"
#include "art_pack/source.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/art_pack/png_writer.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

using art_pack::ArtPack;
using art_pack::Rgba;
using support::PackBuilder;
using support::TileCell;

const auto PALETTES = support::test_palettes();

// Writes the builder into a fresh temporary folder and loads from there, so every case goes
// through the files rather than the builder's memory.
Result<ArtPack> load(const PackBuilder& builder) {
    support::TempDir dir;
    builder.write(dir / "pack");
    return ArtPack::load(dir / "pack");
}

// A pack that must load.
ArtPack loaded(const PackBuilder& builder) {
    auto pack = load(builder);
    // A non-fatal failure that carries the loader's message; the default pack returned afterwards
    // lets the test go on, so its later expectations fail on their own.
    if (!pack) ADD_FAILURE() << pack.error();
    return pack ? std::move(*pack) : ArtPack{};
}

std::string load_error(const PackBuilder& builder) {
    auto pack = load(builder);
    // Returns the literal "loaded" on success, so a case that expects an error message can never
    // match a pack that loaded.
    return pack ? "loaded" : pack.error();
}

// The cell's picture as the loader collects it.
std::vector<Rgba> picture(PackBuilder& builder, std::size_t sheet, std::size_t cell, std::uint32_t scale) {
    // Row by row, x inner: at scale 2 the picture has 16 x 16 = 256 texels and texel (x, y) lands
    // at index y * 16 + x, the order art->pixels is compared in.
    std::vector<Rgba> pixels;
    for (std::size_t y = 0; y < 8 * scale; ++y) {
        for (std::size_t x = 0; x < 8 * scale; ++x) pixels.push_back(builder.texel(sheet, cell, x, y));
    }
    return pixels;
}

TEST(ArtPackLoad, EmptyPackHasScaleOneAndNothingReplaced) {
    const ArtPack pack = loaded(PackBuilder("Nothing"));
    EXPECT_EQ(pack.name, "Nothing");
    EXPECT_EQ(pack.scale, 1u);
    EXPECT_EQ(pack.replacement_count(), 0u);
    EXPECT_EQ(pack.player_frame_count(), 0u);
    // The description has the form "name (scale x, replaced tiles, player frames)".
    EXPECT_EQ(art_pack::describe(pack), "Nothing (1x, 0 tiles, 0 player frames)");
}

TEST(ArtPackLoad, SheetImageMustBeAWholeMultipleOfItsNativeSize) {
    // The manifest gives the sheet's native size and the image must be an exact multiple of it,
    // one multiple for both axes. For example, 160 x 80 over 16 x 8 is scale 10, while 160 x 40
    // gives 10 and 5 and is refused.
    const std::string refused = "tiles.png: PNG must be 1..10 times the manifest dimensions in both axes";
    const struct {
        const char* name;
        std::uint32_t image_width;
        std::uint32_t image_height;
        std::uint64_t sheet_width;
        std::uint64_t sheet_height;
        std::string expected;  // "" loads
    } cases[] = {
        {"scale 10", 160, 80, 16, 8, ""},
        {"scale 1", 16, 8, 16, 8, ""},
        {"one line short", 160, 79, 16, 8, refused},
        {"scale 11", 176, 88, 16, 8, refused},
        {"width not a multiple", 161, 80, 16, 8, refused},
        {"scales differ", 160, 40, 16, 8, refused},
        {"smaller than native", 8, 8, 16, 8, refused},
        {"width 0", 160, 80, 0, 8, refused},
        {"height 0", 160, 80, 16, 0, refused},
        {"height overflows", 160, 80, 16, std::uint64_t{1} << 62, refused},
    };
    for (const auto& c : cases) {
        PackBuilder builder;
        // A sheet with no cells, whose manifest size and image the case then overwrites; no cells
        // means nothing can be replaced even when it loads.
        builder.add_sheet("tiles.png", {}, PALETTES, 1);
        builder.manifest().sheets[0].width = c.sheet_width;
        builder.manifest().sheets[0].height = c.sheet_height;
        // An all-zero image of the case's size takes the place of the one the builder painted.
        builder.image("tiles.png") = support::Picture{
            c.image_width, c.image_height, std::vector<Rgba>(std::size_t{c.image_width} * c.image_height)};
        if (c.expected.empty()) {
            const ArtPack pack = loaded(builder);
            // The scale is the width ratio, for example 160 / 16 = 10 in the first case.
            EXPECT_EQ(pack.scale, c.image_width / c.sheet_width) << c.name;
            EXPECT_EQ(pack.replacement_count(), 0u) << c.name;
        } else {
            EXPECT_EQ(load_error(builder), c.expected) << c.name;
        }
    }
}

TEST(ArtPackLoad, CellsMustLieInsideTheSheetInLinesZeroToThree) {
    // Every refusal about the cell's place or line shares this one message.
    const std::string outside = "tiles.png: cell outside sheet or invalid palette line";
    const struct {
        const char* name;
        std::function<void(art_pack::Cell&)> change;
        std::string expected;
    } cases[] = {
        {"last column", [](art_pack::Cell& c) { c.x = 16 - 8; }, ""},
        {"last row", [](art_pack::Cell& c) { c.y = 16 - 8; }, ""},
        {"line 3", [](art_pack::Cell& c) { c.line = 3; }, ""},
        {"one column past", [](art_pack::Cell& c) { c.x = 16 - 7; }, outside},
        {"one row past", [](art_pack::Cell& c) { c.y = 16 - 7; }, outside},
        {"line 4", [](art_pack::Cell& c) { c.line = 4; }, outside},
        {"x wraps", [](art_pack::Cell& c) { c.x = UINT64_MAX - 3; }, outside},
        {"y wraps", [](art_pack::Cell& c) { c.y = UINT64_MAX - 7; }, outside},
        {"tile text short", [](art_pack::Cell& c) { c.tile.pop_back(); },
         "tile must contain 64 hexadecimal characters"},
        {"tile text not hex", [](art_pack::Cell& c) { c.tile[10] = 'g'; }, "invalid tile hex"},
        {"baseline of 63", [](art_pack::Cell& c) { c.baseline = std::vector<Rgba>(63); },
         "cell baseline must contain 64 RGBA pixels"},
        {"baseline of 65", [](art_pack::Cell& c) { c.baseline = std::vector<Rgba>(65); },
         "cell baseline must contain 64 RGBA pixels"},
        {"empty baseline", [](art_pack::Cell& c) { c.baseline = std::vector<Rgba>(); },
         "cell baseline must contain 64 RGBA pixels"},
        // The tile text is read before the cell's place, the place before the baseline.
        {"bad tile and place", [](art_pack::Cell& c) { c.tile = "x"; c.line = 9; },
         "tile must contain 64 hexadecimal characters"},
        {"bad place and baseline", [](art_pack::Cell& c) { c.x = 99; c.baseline = std::vector<Rgba>(1); }, outside},
    };
    // A cell is 8 x 8 native, so in a 16-wide sheet x = 8 is the last column that fits (8 + 8 =
    // 16) and x = 9 runs one past. Values near UINT64_MAX would wrap back into range if x + 8 were
    // computed without a check, and the table expects them refused.
    for (const auto& c : cases) {
        PackBuilder builder;
        // 16 x 16 native: four cells, the last one free for the case.
        builder.add_sheet("tiles.png", {{support::pattern_tile(1)}, {support::pattern_tile(2)},
                                        {support::pattern_tile(3)}, {support::pattern_tile(4)}},
                          PALETTES, 2, 2);
        // cells[3] is the fourth cell, the one the sheet's comment leaves free, so the change
        // never disturbs the three cells that stay valid.
        c.change(builder.manifest().sheets[0].cells[3]);
        if (c.expected.empty()) {
            const auto pack = load(builder);
            EXPECT_TRUE(pack.has_value()) << c.name << ": " << pack.error();
        } else {
            EXPECT_EQ(load_error(builder), c.expected) << c.name;
        }
    }
}

TEST(ArtPackLoad, KeepsOnlyCellsThatDifferFromTheirTile) {
    const struct {
        const char* name;
        TileCell cell;
        std::function<void(PackBuilder&)> change;
        bool edited;
    } cases[] = {
        {"unchanged", {support::pattern_tile(0)}, [](PackBuilder&) {}, false},
        {"unchanged in line 2", {support::pattern_tile(0), 2}, [](PackBuilder&) {}, false},
        {"unchanged mirrored both ways", {support::pattern_tile(5), 1, {true, true}}, [](PackBuilder&) {}, false},
        // Tile pixel (1, 0) has index 1: opaque.
        {"opaque red + 1", {support::pattern_tile(0)}, [](PackBuilder& b) { b.texel(0, 0, 2, 0)[0] += 1; }, true},
        {"opaque alpha 254", {support::pattern_tile(0)}, [](PackBuilder& b) { b.texel(0, 0, 5, 7)[3] = 254; }, true},
        // Tile pixel (0, 0) has index 0: transparent.
        {"transparent colour, alpha 0", {support::pattern_tile(0)},
         [](PackBuilder& b) { b.texel(0, 0, 1, 1) = {9, 8, 7, 0}; }, false},
        {"transparent alpha 128", {support::pattern_tile(0)},
         [](PackBuilder& b) { b.texel(0, 0, 1, 1)[3] = 128; }, true},
        {"mirrored, last texel", {support::pattern_tile(3), 0, {true, false}},
         [](PackBuilder& b) { b.texel(0, 0, 15, 15)[1] ^= 1; }, true},
    };
    // Each case paints its one cell at scale 2, so texel (x, y) covers tile pixel (x / 2, y / 2).
    // Texel (2, 0) is pixel (1, 0), texel (1, 1) is pixel (0, 0) and texel (15, 15) is pixel (7,
    // 7).
    for (const auto& c : cases) {
        PackBuilder builder;
        builder.add_sheet("tiles.png", {c.cell}, PALETTES, 2);
        // Changes of a fully transparent texel count only through alpha: a new colour at alpha 0
        // is no edit, while alpha 128 is.
        c.change(builder);
        const ArtPack pack = loaded(builder);
        EXPECT_EQ(pack.replacement_count(), c.edited ? 1u : 0u) << c.name;
        EXPECT_EQ(pack.scale, 2u) << c.name;
        // Looked up by the cell's tile and line, whether or not it was mirrored on the sheet.
        const auto art = pack.replacement(c.cell.tile, c.cell.line);
        ASSERT_EQ(art != nullptr, c.edited) << c.name;
        if (!art) continue;
        // The whole cell, in the tile's own orientation, with the line's palette.
        EXPECT_EQ(art->pixels, picture(builder, 0, 0, 2)) << c.name;
        EXPECT_EQ(art->scale, 2u) << c.name;
        EXPECT_EQ(art->palette, PALETTES[c.cell.line]) << c.name;
    }
}

TEST(ArtPackLoad, StoresMirroredCellsUnmirrored) {
    PackBuilder builder;
    const render::Tile tile = support::pattern_tile(7);
    // At scale 3 each cell is 24 texels square and the two cells sit side by side, so the second
    // starts at sheet column 24.
    builder.add_sheet("tiles.png", {{tile, 0, {true, false}}, {tile, 1, {false, true}}}, PALETTES, 3);
    builder.texel(0, 0, 0, 0) = {1, 2, 3, 255};
    builder.texel(0, 1, 0, 0) = {4, 5, 6, 255};
    // On the sheet the first cell's texel (0, 0) lies at its top right, the
    // second's at its bottom left.
    EXPECT_EQ(builder.image("tiles.png").at(23, 0), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(builder.image("tiles.png").at(24, 23), (Rgba{4, 5, 6, 255}));
    const ArtPack pack = loaded(builder);
    ASSERT_EQ(pack.replacement_count(), 2u);
    EXPECT_EQ(pack.replacement(tile, 0)->pixels[0], (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(pack.replacement(tile, 1)->pixels[0], (Rgba{4, 5, 6, 255}));
    // Index 23 is the last texel of the top row. Unedited, it holds the tile's own palette colour,
    // which shows that the rest of the stored picture is unmirrored too.
    EXPECT_EQ(pack.replacement(tile, 0)->pixels[23], support::tile_color(tile, PALETTES[0], 7, 0));
}

TEST(ArtPackLoad, BaselineTakesThePalettePicturesPlace) {
    std::vector<Rgba> baseline(64);
    // Baseline entry i has red i, and alpha 0 wherever i is a multiple of 3, so entries 0, 3, 6
    // and so on are transparent.
    for (std::size_t i = 0; i < 64; ++i) baseline[i] = {static_cast<std::uint8_t>(i), 77, 99, i % 3 ? std::uint8_t{255} : std::uint8_t{0}};
    const struct {
        const char* name;
        bool repaint;
        std::function<void(PackBuilder&)> change;
        bool edited;
    } cases[] = {
        {"painted as the baseline", true, [](PackBuilder&) {}, false},
        {"painted as the palette", false, [](PackBuilder&) {}, true},
        // Baseline entry 0 is transparent: only alpha counts there.
        {"baseline's transparent colour changed", true, [](PackBuilder& b) { b.texel(0, 0, 3, 3)[0] = 200; }, false},
        // Entry 1 covers picture columns 4..7 of rows 0..3.
        {"baseline's opaque colour changed", true, [](PackBuilder& b) { b.texel(0, 0, 7, 3)[2] = 0; }, true},
    };
    // At scale 4, texel (3, 3) lies in tile pixel (0, 0) and texel (7, 3) in pixel (1, 0). The
    // cell is mirrored, so the baseline must be compared in the tile's orientation.
    for (const auto& c : cases) {
        PackBuilder builder;
        builder.add_sheet("tiles.png", {{support::pattern_tile(2), 3, {true, false}}}, PALETTES, 4);
        // With repaint set, the cell is painted as the baseline and not as the palette picture.
        // The loader compares against the baseline, so the palette-painted case counts as an edit.
        builder.add_baseline(0, 0, baseline, c.repaint);
        c.change(builder);
        const ArtPack pack = loaded(builder);
        EXPECT_EQ(pack.replacement_count(), c.edited ? 1u : 0u) << c.name;
        if (const auto art = pack.replacement(support::pattern_tile(2), 3)) {
            // The palette travels with the replacement even with a baseline.
            EXPECT_EQ(art->palette, PALETTES[3]) << c.name;
        }
    }
}

TEST(ArtPackLoad, EditsOfOneTileInOneLineMustAgree) {
    const render::Tile tile = support::pattern_tile(9);
    // The same tile text in upper case, to check that hexadecimal case neither splits one tile
    // into two nor hides a conflict.
    const std::string upper = [&] {
        std::string text = support::tile_text(tile);
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        return text;
    }();
    const auto conflict = [](const std::string& text, int line) {
        return "conflicting edits of shared tile " + text + " on line " + std::to_string(line) +
               "; edit one occurrence or keep copies identical";
    };
    // Two sheets, each with `tile` once in `line`; the first texel made red.
    const auto two_sheets = [&](std::uint32_t scale_a, std::uint32_t scale_b, std::uint8_t line_b) {
        PackBuilder builder;
        builder.add_sheet("a.png", {{tile, 1}}, PALETTES, scale_a);
        builder.add_sheet("b.png", {{tile, line_b}}, PALETTES, scale_b);
        for (std::size_t sheet : {0u, 1u}) {
            const std::uint32_t s = sheet == 0 ? scale_a : scale_b;
            for (std::size_t y = 0; y < s; ++y) {
                for (std::size_t x = 0; x < s; ++x) builder.texel(sheet, 0, x, y) = {255, 0, 0, 255};
            }
        }
        return builder;
    };
    const struct {
        const char* name;
        std::function<PackBuilder()> build;
        std::string expected;  // "" loads
        std::size_t replacements;
    } cases[] = {
        {"identical edits on two sheets", [&] { return two_sheets(2, 2, 1); }, "", 1},
        {"identical edits on one sheet",
         [&] {
             PackBuilder b;
             b.add_sheet("a.png", {{tile, 1}, {tile, 1, {true, false}}}, PALETTES, 1);
             b.texel(0, 0, 0, 0) = b.texel(0, 1, 0, 0) = {1, 1, 1, 255};
             return b;
         },
         "", 1},
        {"same tile in two lines", [&] { return two_sheets(2, 2, 2); }, "", 2},
        {"different scales", [&] { return two_sheets(1, 2, 1); }, conflict(support::tile_text(tile), 1), 0},
        {"different palettes",
         [&] {
             PackBuilder b = two_sheets(2, 2, 1);
             b.manifest().sheets[1].palettes[1][15].g ^= 1;
             return b;
         },
         conflict(support::tile_text(tile), 1), 0},
        {"different pixels, text quoted as written",
         [&] {
             // The conflict message quotes the tile text as the second sheet's cell spells it, in
             // upper case here.
             PackBuilder b = two_sheets(2, 2, 1);
             b.texel(1, 0, 15, 15) = {0, 0, 0, 255};
             b.manifest().sheets[1].cells[0].tile = upper;
             return b;
         },
         conflict(upper, 1), 0},
        {"upper and lower case agree",
         [&] {
             PackBuilder b = two_sheets(2, 2, 1);
             b.manifest().sheets[0].cells[0].tile = upper;
             return b;
         },
         "", 1},
        // An unchanged cell is never compared with the edited ones.
        {"unchanged copy beside an edit",
         [&] {
             PackBuilder b = two_sheets(2, 2, 1);
             b.add_sheet("c.png", {{tile, 1}}, PALETTES, 2);
             return b;
         },
         "", 1},
    };
    // Sharing a tile is allowed only when every edit of it in one line has the same scale, palette
    // and picture. Different lines are separate replacements, hence the count of 2.
    for (const auto& c : cases) {
        const PackBuilder builder = c.build();
        auto pack = load(builder);
        if (c.expected.empty()) {
            ASSERT_TRUE(pack.has_value()) << c.name << ": " << pack.error();
            EXPECT_EQ(pack->replacement_count(), c.replacements) << c.name;
        } else {
            ASSERT_FALSE(pack.has_value()) << c.name;
            EXPECT_EQ(pack.error(), c.expected) << c.name;
        }
    }
}

TEST(ArtPackLoad, RefusesPacksKeepingTooManyPictureBytes) {
    // Cells listing many tiles over one painted area keep a picture each.
    PackBuilder builder;
    std::vector<TileCell> cells;
    for (unsigned i = 0; i < 4; ++i) cells.push_back({support::pattern_tile(i)});
    builder.add_sheet("tiles.png", cells, PALETTES, 1);
    // An alpha of 1 on each cell's first texel is enough to mark all four cells as edited.
    for (std::size_t i = 0; i < 4; ++i) builder.texel(0, i, 0, 0)[3] = 1;
    support::TempDir dir;
    builder.write(dir / "pack");
    // An edited cell at scale 1 keeps 64 RGBA texels of 4 bytes each. Four cells keep 1024 bytes,
    // so a limit of 1024 loads and 1023 is refused.
    const std::uint64_t cell_bytes = 64 * 4;
    EXPECT_EQ(ArtPack::load(dir / "pack", 4 * cell_bytes)->replacement_count(), 4u);
    const auto refused = ArtPack::load(dir / "pack", 4 * cell_bytes - 1);
    ASSERT_FALSE(refused.has_value());
    // The message names the default limit even when a smaller one is passed.
    EXPECT_EQ(refused.error(), "art pack exceeds 1 GiB of edited tile pictures");
}

TEST(ArtPackLoad, DecodedBytesCountUpToOneGibInclusive) {
    const art_pack::DecodedPng image{2, 3, std::vector<Rgba>(6)};
    // A 2 x 3 image counts 6 x 4 = 24 bytes. Starting 24 below the limit reaches the limit
    // exactly, which is still accepted.
    std::uint64_t total = art_pack::DECODED_BYTE_LIMIT - 24;
    EXPECT_TRUE(art_pack::count_decoded(total, image).has_value());
    EXPECT_EQ(total, art_pack::DECODED_BYTE_LIMIT);
    // One more pixel would add 4 bytes past the limit. The refusal leaves the running total as it
    // was.
    const auto over = art_pack::count_decoded(total, art_pack::DecodedPng{1, 1, std::vector<Rgba>(1)});
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "art pack exceeds 1 GiB of decoded sheets");
    EXPECT_EQ(total, art_pack::DECODED_BYTE_LIMIT);
    std::uint64_t huge = UINT64_MAX - 3;
    // Adding 24 to UINT64_MAX - 3 would wrap around, and the sum is refused rather than allowed to
    // wrap.
    EXPECT_FALSE(art_pack::count_decoded(huge, image).has_value());
}

TEST(ArtPackLoad, BadFilesEndInAMessage) {
    const auto with = [](const std::function<void(PackBuilder&, const std::filesystem::path&)>& spoil) {
        PackBuilder builder;
        builder.add_sheet("tiles.png", {{support::pattern_tile(1)}}, PALETTES, 2);
        // Flipping the top bit of one red value edits the tile, so the intact pack describes 1
        // replaced tile.
        builder.texel(0, 0, 2, 2)[0] ^= 0x80;
        builder.add_player_sheet({"hero.png", 8, 8, 0, 0, {4}, {}}, 1);
        support::TempDir dir;
        builder.write(dir / "pack");
        spoil(builder, dir / "pack");
        return ArtPack::load(dir / "pack");
    };
    // Keeps only the first `keep` bytes. For a PNG, 33 bytes is the 8-byte signature plus the
    // 25-byte IHDR chunk, so the image data is gone.
    const auto truncate = [](const std::filesystem::path& file, std::size_t keep) {
        support::write_file(file, support::read_file(file).substr(0, keep));
    };
    const struct {
        const char* name;
        std::function<void(PackBuilder&, const std::filesystem::path&)> spoil;
        std::string expected;
    } cases[] = {
        {"intact", [](PackBuilder&, const std::filesystem::path&) {}, ""},
        {"sheet cut after its header", [&](PackBuilder&, const std::filesystem::path& p) { truncate(p / "tiles.png", 33); },
         "Read Error"},
        {"sheet empty", [&](PackBuilder&, const std::filesystem::path& p) { truncate(p / "tiles.png", 0); },
         "Read Error"},
        {"sheet not a PNG", [](PackBuilder&, const std::filesystem::path& p) { support::write_file(p / "tiles.png", "GIF89a....."); },
         "Not a PNG file"},
        {"player image cut", [&](PackBuilder&, const std::filesystem::path& p) { truncate(p / "hero.png", 20); },
         "Read Error"},
        {"sheet removed", [](PackBuilder&, const std::filesystem::path& p) { std::filesystem::remove(p / "tiles.png"); },
         "tiles.png: No such file or directory"},
        {"manifest cut", [&](PackBuilder&, const std::filesystem::path& p) { truncate(p / "pack.json", 40); },
         "manifest"},
        {"pack missing", [](PackBuilder&, const std::filesystem::path& p) { std::filesystem::remove_all(p); },
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string expected = c.expected;
        // `expected` is captured by reference, so the manifest case can replace its placeholder
        // while the pack folder still exists.
        const auto pack = with([&](PackBuilder& builder, const std::filesystem::path& folder) {
            c.spoil(builder, folder);
            // The manifest reader's own message, whatever it is, unchanged.
            if (expected == "manifest") expected = art_pack::source::Source::open(folder)->manifest().error();
        });
        if (expected.empty()) {
            ASSERT_TRUE(pack.has_value()) << c.name << ": " << pack.error();
            EXPECT_EQ(art_pack::describe(*pack), "Test (2x, 1 tiles, 1 player frames)");
        } else {
            ASSERT_FALSE(pack.has_value()) << c.name;
            EXPECT_EQ(pack.error(), expected) << c.name;
        }
    }
}

TEST(ArtPackLoad, ZipPacksLoadLikeFolders) {
    PackBuilder builder("Zipped");
    // The sheet sits in a subfolder of the archive. Only the second cell gets a changed texel,
    // hence "1 tiles" at scale 5.
    builder.add_sheet("art/tiles.png", {{support::pattern_tile(1), 2}, {support::pattern_tile(2), 3}}, PALETTES, 5);
    builder.texel(0, 1, 0, 0) = {1, 2, 3, 4};
    support::TempDir dir;
    builder.write_zip(dir / "pack.zip");
    const auto pack = ArtPack::load(dir / "pack.zip");
    ASSERT_TRUE(pack.has_value()) << pack.error();
    EXPECT_EQ(art_pack::describe(*pack), "Zipped (5x, 1 tiles, 0 player frames)");
    EXPECT_NE(pack->replacement(support::pattern_tile(2), 3), nullptr);
}

TEST(ArtPackLookup, FindsTilesByContentAndLineOnly) {
    PackBuilder builder;
    const render::Tile tile = support::pattern_tile(4);
    builder.add_sheet("tiles.png", {{tile, 2}}, PALETTES, 1);
    builder.texel(0, 0, 7, 7)[0] ^= 1;
    const ArtPack pack = loaded(builder);
    const auto art = pack.replacement(tile, 2);
    ASSERT_NE(art, nullptr);
    // The same shared replacement every time.
    EXPECT_EQ(pack.replacement(tile, 2), art);
    // Without a line no lookup finds anything, even for a tile that is replaced in some line.
    EXPECT_EQ(pack.replacement(tile, std::nullopt), nullptr);
    EXPECT_EQ(pack.replacement(tile, 1), nullptr);
    EXPECT_EQ(pack.replacement(support::pattern_tile(5), 2), nullptr);

    const ArtPack empty = loaded(PackBuilder());
    EXPECT_EQ(empty.replacement(tile, 2), nullptr);
    EXPECT_EQ(empty.replacement(tile, std::nullopt), nullptr);

    // Neither hits nor misses may allocate, so lookups stay cheap enough to run for every tile
    // drawn.
    const support::AllocationCount allocations;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pack.replacement(tile, 2), art);
        EXPECT_EQ(pack.replacement(tile, 0), nullptr);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
