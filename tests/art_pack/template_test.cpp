/*
 * Tests art_pack::template_, which exports game art as an editable pack template. Template sheets
 * are created within a 64 MiB bound, painted cell by cell with scale and flips, and saved with
 * baselines for covered cells. stage_tiles merges animation tiles into a stage's tile set, and
 * export_art lays out player frame boxes and per-colour-line stage sheets. A failed export removes
 * the whole new folder. Exports from a ROM image load back as a pack that replaces nothing. The
 * ExportTest fixture holds an Art with only the blank tile and exports it as stage 2-3, part 1.
 */
#include "art_pack/template.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/manifest.hpp"
#include "art_pack/png.hpp"
#include "cart/assets/stage_assets.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;
using art_pack::Rgba;
using art_pack::template_::Art;
using art_pack::template_::export_art;
using art_pack::template_::export_template;
using art_pack::template_::Template;
using assets::player_assets::PlayerFrame;
using assets::player_assets::PlayerTile;

constexpr Rgba CLEAR{0, 0, 0, 0};
// The exact text used for any sheet whose RGBA bytes would pass 64 MiB.
const std::string TOO_BIG = "template sheet exceeds 64 MiB; choose a smaller export scale";

// What a sheet shows of a tile pixel: the colour, or nothing at all.
Rgba shown(const render::Tile& tile, const render::Palette& palette, unsigned x, unsigned y) {
    // Any pixel with alpha 0 counts as CLEAR, because saved sheets hold no colour under full
    // transparency.
    const Rgba color = support::tile_color(tile, palette, x, y);
    return color[3] == 0 ? CLEAR : color;
}

PlayerFrame frame_of(std::vector<PlayerTile> tiles) {
    PlayerFrame frame;
    frame.tiles = std::move(tiles);
    return frame;
}

// The seed picks a pattern tile, and x and y place it relative to the frame's origin.
PlayerTile tile_at(unsigned seed, std::int32_t x, std::int32_t y, std::uint8_t line = 0, bool hflip = false,
                   bool vflip = false) {
    return PlayerTile{support::pattern_tile(seed), line, x, y, hflip, vflip};
}

art_pack::DecodedPng png(const fs::path& path) {
    auto image = art_pack::read_png(path);
    if (!image) ADD_FAILURE() << path << ": " << image.error();
    return image.value_or(art_pack::DecodedPng{});
}

// Pixels are stored row-major, width pixels per row.
Rgba at(const art_pack::DecodedPng& image, std::size_t x, std::size_t y) { return image.pixels[y * image.width + x]; }

art_pack::Manifest manifest_in(const fs::path& folder) {
    auto manifest = art_pack::read_manifest(support::read_file(folder / "pack.json"));
    if (!manifest) ADD_FAILURE() << manifest.error();
    return manifest.value_or(art_pack::Manifest{});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    // Splits on '\n'. A trailing newline adds no empty last line, and text without a final newline
    // keeps its last piece.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted, because directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Template, CreateBoundsTheImageAt64MiB) {
    const auto palettes = support::test_palettes();
    // Width and height are given in tile pixels and multiplied by the scale: 2048 x 2 = 4096, and
    // 4096 x 4096 x 4 bytes is exactly 64 MiB, which is accepted. One more row is refused.
    const auto exact = Template::create("a.png", 2048, 2048, palettes, 2);  // 4096 x 4096 x 4 bytes
    ASSERT_TRUE(exact.has_value()) << exact.error();
    EXPECT_EQ(exact->pixels().size(), 4096u * 4096u);
    EXPECT_EQ(exact->pixels().front(), CLEAR);
    EXPECT_EQ(Template::create("a.png", 2048, 2049, palettes, 2).error(), TOO_BIG);
    // The byte count here overflows 64 bits, yet it still reports the size error.
    EXPECT_EQ(Template::create("a.png", std::uint64_t{1} << 62, 8, palettes, 1).error(), TOO_BIG);  // overflows
    // A new template's sheet has no cells.
    EXPECT_EQ(Template::create("a.png", 128, 8, palettes, 1)->sheet(),
              (art_pack::Sheet{"a.png", 128, 8, palettes, {}}));
}

TEST(Template, CellsPaintScaledAndMirroredOverEarlierOnes) {
    const auto palettes = support::test_palettes();
    // A width of 24 tile pixels at scale 3 gives a 72 x 24 image.
    Template sheet = Template::create("s.png", 24, 8, palettes, 3).value();
    const render::Tile first = support::pattern_tile(1);
    const render::Tile second = support::pattern_tile(6);
    // The arguments after the tile are colour line, x, y, horizontal flip, vertical flip, as the
    // saved cells confirm.
    sheet.cell(first, 2, 0, 0, true, false);
    sheet.cell(second, 1, 4, 0, false, true);  // covers the first's right half where it has colour
    sheet.cell(first, 0, 16, 0, false, false);

    const auto& pixels = sheet.pixels();
    const std::size_t width = 24 * 3;
    for (unsigned y = 0; y < 24; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Each 3 x 3 block of sheet pixels shows one tile pixel.
            const unsigned nx = x / 3, ny = y / 3;
            Rgba expected = CLEAR;
            // The first tile is flipped horizontally, so sheet column nx shows tile column 7 - nx
            // in palette 2.
            if (nx < 8) expected = shown(first, palettes[2], 7 - nx, ny);
            // The second tile is flipped vertically and read from row 7 - ny; only its coloured
            // pixels replace what lies below.
            if (nx >= 4 && nx < 12 && shown(second, palettes[1], nx - 4, 7 - ny) != CLEAR) {
                expected = shown(second, palettes[1], nx - 4, 7 - ny);
            }
            // The third tile sits at x 16, clear of the others, and is unflipped.
            if (nx >= 16) expected = shown(first, palettes[0], nx - 16, ny);
            ASSERT_EQ(pixels[y * width + x], expected) << x << "," << y;
        }
    }

    support::TempDir dir;
    const art_pack::Sheet saved = sheet.save(dir.path()).value();
    ASSERT_EQ(saved.cells.size(), 3u);
    EXPECT_EQ(saved.cells[0].tile, support::tile_text(first));
    EXPECT_EQ(saved.cells[1].line, 1);
    EXPECT_EQ(saved.cells[1].x, 4u);
    EXPECT_TRUE(saved.cells[1].flip_y);
    EXPECT_FALSE(saved.cells[1].flip_x);
    // The covered cell gets a baseline, what it really shows in the tile's own
    // orientation; so does the covering one, where the first shows through
    // its transparent pixels. The third shows just its tile.
    ASSERT_TRUE(saved.cells[0].baseline.has_value());
    for (unsigned r = 0; r < 8; ++r) {
        for (unsigned c = 0; c < 8; ++c) {
            // The baseline is sampled at the top-left pixel of each 3 x 3 block. Because of the
            // flip, tile column c lies at sheet column 7 - c.
            EXPECT_EQ((*saved.cells[0].baseline)[r * 8 + c], pixels[(r * 3) * width + (7 - c) * 3]) << c << "," << r;
        }
    }
    ASSERT_TRUE(saved.cells[1].baseline.has_value());
    EXPECT_EQ((*saved.cells[1].baseline)[7 * 8 + 3], pixels[0 * width + (4 + 3) * 3]);  // tile pixel (3, 7): index 0
    // The third cell overlaps nothing, so it needs no baseline.
    EXPECT_FALSE(saved.cells[2].baseline.has_value());

    const auto written = png(dir / "s.png");
    EXPECT_EQ(written.width, 72u);
    EXPECT_EQ(written.height, 24u);
    EXPECT_EQ(written.pixels, pixels);

    // The cells load as unchanged: a baseline stands in for the covered picture.
    art_pack::Manifest manifest{1, "t", {saved}, {}};
    support::write_file(dir / "pack.json", art_pack::write_manifest(manifest));
    const auto pack = art_pack::ArtPack::load(dir.path());
    ASSERT_TRUE(pack.has_value()) << pack.error();
    // A pack built from the untouched template counts no replacements.
    EXPECT_EQ(pack->replacement_count(), 0u);

    EXPECT_EQ(sheet.save(dir / "none").error(), "No such file or directory");
}

TEST(StageTiles, AppendsEachNewAnimationTileOnce) {
    const std::vector<render::Tile> tiles{render::Tile{}, support::pattern_tile(1), support::pattern_tile(2)};
    // Without an animation the tile set comes back unchanged.
    EXPECT_EQ(art_pack::template_::stage_tiles(tiles, std::nullopt), tiles);

    stage::tile_anim::TileAnimation animation;
    stage::tile_anim::TileChannel a, b, second;
    a.frames = {{1, {support::pattern_tile(2), support::pattern_tile(3)}}, {1, {support::pattern_tile(4)}}};
    b.frames = {{2, {support::pattern_tile(3), support::pattern_tile(5)}}};
    second.frames = {{2, {support::pattern_tile(6), support::pattern_tile(1)}}};
    animation.channels = {a, b};
    animation.second_channels = {second};
    const std::vector<render::Tile> expected{render::Tile{},           support::pattern_tile(1), support::pattern_tile(2),
                                             support::pattern_tile(3), support::pattern_tile(4), support::pattern_tile(5),
                                             support::pattern_tile(6)};
    // New tiles are appended from channels and then second_channels, in frame order, skipping any
    // already present. Here 3, 4, 5 and 6 are added, and the repeated 2, 3 and 1 are not.
    EXPECT_EQ(art_pack::template_::stage_tiles(tiles, animation), expected);
}

struct ExportTest : ::testing::Test {
    support::TempDir dir;
    std::vector<PlayerFrame> frames;
    // A tile set starts with the blank tile 0.
    Art art{support::test_palettes(), {render::Tile{}}, {}};

    Result<void> run(std::uint32_t scale, const std::string& name = "out") {
        art.frames = frames;
        // The stage is {2, 3, 1}, which the README reports as "Stage 2-3, part 1".
        return export_art(art, {2, 3, 1}, dir / name, scale);
    }
};

TEST_F(ExportTest, ScaleIsCheckedBeforeAnythingIsRead) {
    // 0 and 11 lie just outside the allowed 1..10.
    for (const std::uint32_t scale : {0u, 11u}) {
        EXPECT_EQ(run(scale).error(), "template scale must be 1..10");
        // An image the loaders would refuse: nothing of it is read.
        EXPECT_EQ(export_template(rom::Image{}, {1, 1, 0}, dir / "out", scale).error(), "template scale must be 1..10");
        // A refused scale creates no folder.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

TEST_F(ExportTest, AnExistingFolderIsRefusedAndLeftAlone) {
    fs::create_directory(dir / "out");
    support::write_file(dir / "out" / "keep.txt", "mine");
    // The folder must be new; the system's text follows the prefix.
    EXPECT_EQ(run(1).error(), "choose a new export folder: File exists");
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"keep.txt"}));
    EXPECT_EQ(run(1, "missing/out").error(), "choose a new export folder: No such file or directory");
    // A link to a folder is no new folder either, and what it leads to stays.
    fs::create_directory_symlink(dir / "out", dir / "link");
    // A symlink to an existing folder is refused the same way.
    EXPECT_EQ(run(1, "link").error(), "choose a new export folder: File exists");
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(ExportTest, FramesSitInEqualBoxesWithTheirOrigins) {
    // Frame 0 is the widest: x from -12 to 12. Frame 1 is the tallest; frame 2 has no tiles.
    frames = {frame_of({tile_at(1, -12, -8), tile_at(2, 4, -8, 1)}), frame_of({tile_at(3, 0, -32), tile_at(4, 0, 0)}),
              frame_of({})};
    ASSERT_TRUE(run(1).has_value());
    // One player sheet, one sheet per colour line of the four test palettes, and three text files.
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"README.txt", "frames.txt", "pack.json", "player.png",
                                                               "stage-line-0.png", "stage-line-1.png",
                                                               "stage-line-2.png", "stage-line-3.png"}));
    // Boxes are 24 + 8 wide and 40 + 8 high.
    EXPECT_EQ(support::read_file(dir / "out" / "frames.txt"),
              "Player frame positions (original pixel coordinates):\n"
              "Frame 0: file=player.png, x=4, y=4, width=24, height=8, origin=(16, 12)\n"
              "Frame 1: file=player.png, x=36, y=4, width=8, height=40, origin=(36, 36)\n"
              "Frame 2: file=player.png, x=68, y=4, width=8, height=8, origin=(68, 4)\n");
    const auto sheet = png(dir / "out" / "player.png");
    // The boxes are 32 wide, eight to a row, so the sheet is 256 x 48.
    ASSERT_EQ(sheet.width, 8u * 32u);
    ASSERT_EQ(sheet.height, 48u);
    // The widest frame keeps 4 pixels free on both sides of its box.
    std::size_t leftmost = sheet.width, rightmost = 0;
    for (std::size_t y = 0; y < sheet.height; ++y) {
        for (std::size_t x = 0; x < 32; ++x) {
            if (at(sheet, x, y)[3] == 0) continue;
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_EQ(leftmost, 4u);
    EXPECT_EQ(31 - rightmost, 4u);
    const auto palettes = support::test_palettes();
    EXPECT_EQ(at(sheet, 16 + 4 + 1, 12 - 8 + 1), shown(support::pattern_tile(2), palettes[1], 1, 1));

    const auto manifest = manifest_in(dir / "out");
    EXPECT_EQ(manifest.name, "My art pack");
    ASSERT_EQ(manifest.sheets.size(), 5u);
    const auto& cells = manifest.sheets[0].cells;
    ASSERT_EQ(cells.size(), 4u);
    // Cell positions are sheet pixels. Frame 1's tile at y -32 lands at (36, 4), and its tile at y
    // 0 at (36, 36).
    EXPECT_EQ(std::pair(cells[1].x, cells[1].y), std::pair(std::uint64_t{20}, std::uint64_t{4}));
    EXPECT_EQ(std::pair(cells[2].x, cells[2].y), std::pair(std::uint64_t{36}, std::uint64_t{4}));
    EXPECT_EQ(std::pair(cells[3].x, cells[3].y), std::pair(std::uint64_t{36}, std::uint64_t{36}));
    EXPECT_EQ(manifest.sheets[0].palettes, palettes);
}

TEST_F(ExportTest, StageTilesFillSheetsPerColourLine) {
    art.tiles.clear();
    // Thirty-seven tiles, with tile 5 blank, which gets no cell.
    for (unsigned t = 0; t < 37; ++t) art.tiles.push_back(t == 5 ? render::Tile{} : support::pattern_tile(t + 1));
    ASSERT_TRUE(run(2).has_value());
    const auto manifest = manifest_in(dir / "out");
    ASSERT_EQ(manifest.sheets.size(), 4u);  // no frames: no player sheet
    const auto palettes = support::test_palettes();
    for (std::uint8_t line = 0; line < 4; ++line) {
        const auto& sheet = manifest.sheets[line];
        EXPECT_EQ(sheet.file, "stage-line-" + std::to_string(line) + ".png");
        // At 16 tiles per row, 37 tiles take three rows: 128 x 24 tile pixels, or 256 x 48 at
        // scale 2.
        EXPECT_EQ(std::pair(sheet.width, sheet.height), std::pair(std::uint64_t{128}, std::uint64_t{24}));
        ASSERT_EQ(sheet.cells.size(), 36u);
        EXPECT_EQ(sheet.cells[15].tile, support::tile_text(art.tiles[16]));  // tile 5 has no cell
        // Tile 16 starts the second row, at (0, 8) in tile pixels.
        EXPECT_EQ(std::pair(sheet.cells[15].x, sheet.cells[15].y), std::pair(std::uint64_t{0}, std::uint64_t{8}));
        EXPECT_EQ(sheet.cells[15].line, line);
        const auto image = png(dir / "out" / sheet.file);
        ASSERT_EQ(std::pair(image.width, image.height), std::pair(256u, 48u));
        // Each tile in this line's colours; tile 5's square stays empty.
        for (unsigned t = 0; t < 37; ++t) {
            for (unsigned y = 0; y < 16; ++y) {
                for (unsigned x = 0; x < 16; ++x) {
                    const Rgba expected = shown(art.tiles[t], palettes[line], x / 2, y / 2);
                    ASSERT_EQ(at(image, 16 * (t % 16) + x, 16 * (t / 16) + y), expected) << t;
                }
            }
        }
    }
}

TEST_F(ExportTest, FramesSpreadOverSheetsThatStayUnder64MiB) {
    // A 1024 x 1024 frame: one row of eight boxes (1032 x 1032 each) takes
    // about 32.5 MiB, so a sheet holds one row.
    frames.push_back(frame_of({tile_at(1, 0, 0), tile_at(2, 1016, 1016)}));
    // Eight one-tile frames follow, so the ninth frame must overflow onto a second sheet.
    for (unsigned f = 1; f < 9; ++f) frames.push_back(frame_of({tile_at(f, 0, 0)}));
    ASSERT_TRUE(run(1).has_value());
    const auto manifest = manifest_in(dir / "out");
    // Two player sheets and four colour-line sheets.
    ASSERT_EQ(manifest.sheets.size(), 6u);
    EXPECT_EQ(manifest.sheets[0].file, "player.png");
    EXPECT_EQ(manifest.sheets[1].file, "player-2.png");
    EXPECT_EQ(manifest.sheets[1].cells.size(), 1u);
    EXPECT_EQ(std::pair(manifest.sheets[1].width, manifest.sheets[1].height),
              std::pair(std::uint64_t{8 * 1032}, std::uint64_t{1032}));
    const auto lines = lines_of(support::read_file(dir / "out" / "frames.txt"));
    ASSERT_EQ(lines.size(), 10u);
    // Frame 7's box starts at 7 x 1032 = 7224, and its frame sits 4 further in, at 7228.
    EXPECT_EQ(lines[8], "Frame 7: file=player.png, x=7228, y=4, width=8, height=8, origin=(7228, 4)");
    EXPECT_EQ(lines[9], "Frame 8: file=player-2.png, x=4, y=4, width=8, height=8, origin=(4, 4)");

    // At 10x a single row is already too large: the folder goes again.
    frames = {frame_of({tile_at(1, 0, 0), tile_at(2, 192, 192)})};
    EXPECT_EQ(run(10, "big").error(), TOO_BIG);
    // The partly written folder is removed.
    EXPECT_FALSE(fs::exists(dir / "big"));
}

TEST_F(ExportTest, OverlappingTilesGetBaselinesAndLoadAsUnchanged) {
    // Frame 0's second tile, at (4, 2) and flipped, overlaps the first. Its third tile, at x 20,
    // overlaps nothing, and frame 1 has a single vertically flipped tile.
    frames = {frame_of({tile_at(1, 0, 0), tile_at(2, 4, 2, 1, true, false), tile_at(3, 20, 0)}),
              frame_of({tile_at(1, 0, 0, 0, false, true)})};
    art.tiles.push_back(support::pattern_tile(7));
    ASSERT_TRUE(run(3).has_value());
    const auto manifest = manifest_in(dir / "out");
    const auto& cells = manifest.sheets[0].cells;
    ASSERT_EQ(cells.size(), 4u);
    // Only the covered first cell gets a baseline here.
    EXPECT_TRUE(cells[0].baseline.has_value());  // painted over by the second tile
    EXPECT_FALSE(cells[1].baseline.has_value());
    EXPECT_FALSE(cells[2].baseline.has_value());
    EXPECT_FALSE(cells[3].baseline.has_value());

    const auto pack = art_pack::ArtPack::load(dir / "out");
    ASSERT_TRUE(pack.has_value()) << pack.error();
    // The loaded template replaces no tiles or player frames.
    EXPECT_EQ(art_pack::describe(*pack), "My art pack (3x, 0 tiles, 0 player frames)");
    EXPECT_EQ(lines_of(support::read_file(dir / "out" / "README.txt"))[2], "Stage 2-3, part 1. PNGs exported at 3x.");
}

// Writes past `limit` bytes fail with "File too large" while it is in force.
class FileSizeLimit {
public:
    // Saves the current limit and ignores SIGXFSZ, so going past the limit makes write fail with
    // EFBIG instead of ending the process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the saved limit and the previous SIGXFSZ handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

TEST_F(ExportTest, AFailedWriteRemovesTheWholeFolder) {
    // Forty two-tile frames and forty tiles make pack.json the largest file, which the assertion
    // below checks.
    for (unsigned f = 0; f < 40; ++f) frames.push_back(frame_of({tile_at(f, 0, 0), tile_at(f + 1, 8, 0)}));
    for (unsigned t = 0; t < 40; ++t) art.tiles.push_back(support::pattern_tile(t));
    // An unrestricted export measures the file sizes for the limits below.
    ASSERT_TRUE(run(1, "sizes").has_value());
    std::uintmax_t others = 0;
    for (const auto& entry : fs::directory_iterator(dir / "sizes")) {
        if (entry.path().filename() != "pack.json") others = std::max(others, entry.file_size());
    }
    const std::uintmax_t manifest = fs::file_size(dir / "sizes" / "pack.json");
    ASSERT_LT(others, manifest);

    {
        // Every sheet and text is written, then pack.json fails.
        const FileSizeLimit limit(others);
        // The limit is the size of the largest other file, so everything but pack.json fits.
        EXPECT_EQ(run(1).error(), "File too large");
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
    {
        const FileSizeLimit limit(64);  // the first sheet fails
        EXPECT_EQ(run(1).error(), "File too large");
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
    // The earlier export in "sizes" is left untouched.
    EXPECT_TRUE(fs::exists(dir / "sizes" / "pack.json"));
}

const std::vector<std::uint8_t>& game_image() { return support::preset_image("game"); }

TEST(ExportTemplate, BuilderStageRoundTripsUnchanged) {
    support::TempDir dir;
    // Stage 1-1, part 0 at 2x. The same stage's assets are then loaded directly to compute the
    // expected values.
    ASSERT_TRUE(export_template(game_image(), {1, 1, 0}, dir / "t", 2).has_value());
    const auto stage = assets::StageAssets::load_stage(game_image(), {1, 1, 0}).value();
    const auto player = assets::player_assets::PlayerAssets::load(game_image()).value();
    const auto tiles = art_pack::template_::stage_tiles(stage.tiles, stage.effects.tile_animation);
    ASSERT_TRUE(stage.effects.tile_animation.has_value());
    EXPECT_GT(tiles.size(), stage.tiles.size());  // animation frames not in the tile set

    const auto manifest = manifest_in(dir / "t");
    ASSERT_EQ(manifest.sheets.size(), 5u);
    std::size_t player_cells = 0;
    for (const auto& frame : player.frames) player_cells += frame.tiles.size();
    EXPECT_EQ(manifest.sheets[0].cells.size(), player_cells);
    // Sheet heights are in tile pixels: 8 per row of 16 tiles, rounded up.
    EXPECT_EQ(manifest.sheets[1].height, 8 * ((tiles.size() + 15) / 16));
    for (const auto& sheet : manifest.sheets) EXPECT_EQ(sheet.palettes, stage.palettes) << sheet.file;
    EXPECT_EQ(lines_of(support::read_file(dir / "t" / "frames.txt")).size(), 203u);

    const std::string readme = support::read_file(dir / "t" / "README.txt");
    const auto lines = lines_of(readme);
    ASSERT_EQ(lines.size(), 29u);
    // The README ends with a newline, and pack.json ends right after its closing brace.
    EXPECT_EQ(readme.back(), '\n');
    EXPECT_EQ(lines[0], "Tavrel art pack template v1");
    EXPECT_EQ(lines[2], "Stage 1-1, part 0. PNGs exported at 2x.");
    EXPECT_EQ(lines[28], "into art-packs/ and select it from Artwork; extraction is not needed.");
    EXPECT_EQ(support::read_file(dir / "t" / "pack.json").back(), '}');

    const auto pack = art_pack::ArtPack::load(dir / "t");
    ASSERT_TRUE(pack.has_value()) << pack.error();
    // An untouched template loads as a pack that replaces nothing and keeps the export scale of 2.
    EXPECT_EQ(pack->replacement_count(), 0u);
    EXPECT_EQ(pack->player_frame_count(), 0u);
    EXPECT_EQ(pack->scale, 2u);
}

TEST(ExportTemplate, AssetMessagesComeUnchangedAndNoFolderIsMade) {
    support::TempDir dir;
    // The error from loading the stage is passed through word for word.
    const auto missing_part = export_template(game_image(), {2, 1, 9}, dir / "t", 1);
    EXPECT_EQ(missing_part.error(), assets::StageAssets::load_stage(game_image(), {2, 1, 9}).error());
    // A stage image without the player's frames.
    const auto& stage_only = support::preset_image("stage");
    EXPECT_EQ(export_template(stage_only, {1, 1, 0}, dir / "t", 1).error(),
              assets::player_assets::PlayerAssets::load(stage_only).error());
    // No folder is created when an asset loader fails.
    EXPECT_FALSE(fs::exists(dir / "t"));
}

}  // namespace
