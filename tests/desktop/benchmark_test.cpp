// The rendering benchmark: its procedural fixture and generated pack as
// units, its refusals, and the whole run of the executable in an X server of
// its own.

#include "desktop/benchmark.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "art_pack/png.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

namespace fs = std::filesystem;
using desktop::benchmark::fixture;

TEST(BenchmarkFixture, TilesFollowTheFormula) {
    // The second argument is the tick; tick 0 is the base state the other fixture tests compare
    // against.
    const auto batch = fixture(320, 0);
    // Tiles pack two pixels per byte, the first in the high nibble, four bytes per row; so byte 9
    // is row 2, pixels 2 and 3.
    ASSERT_EQ(batch.tiles.size(), 32U);
    ASSERT_EQ(batch.palettes.size(), 4U);
    // Tile 0, row 0: pixel 0 is transparent ((0 + 0 + 0) mod 7 = 0), pixel 1
    // is (3 + 0 + 0) mod 15 + 1 = 4.
    EXPECT_EQ(batch.tiles[0].bytes[0], 0x04);
    // Tile 5, byte 9 (row 2, pixels 2 and 3): (2+2+5) mod 7 = 2 -> (6+2+5) mod
    // 15 + 1 = 14; (3+2+5) mod 7 = 3 -> (9+2+5) mod 15 + 1 = 2.
    EXPECT_EQ(batch.tiles[5].bytes[9], 0xE2);
    // Palette 2 entry 5 and the backdrop are fixed colours at tick 0.
    EXPECT_EQ(batch.palettes[2][5], (render::Color{123, 161, 97}));
    EXPECT_EQ(batch.backdrop, (render::Color{17, 23, 31}));
}

TEST(BenchmarkFixture, CommandsCoverTheWidth) {
    struct Case {
        std::size_t width;
        std::size_t planes;
        std::int32_t first_x;
    };
    // Plane commands are 28 rows of width / 8 columns rounded up (40, 50, 67), and the first
    // column starts at -(width - 320) / 2 truncated: 398 gives -39, 535 gives -107.5 cut to -107.
    for (const Case c : {Case{320, 28 * 40, 0}, Case{398, 28 * 50, -39}, Case{535, 28 * 67, -107}}) {
        const auto batch = fixture(c.width, 0);
        // 160 sprite commands follow the plane commands.
        ASSERT_EQ(batch.commands.size(), c.planes + 160) << c.width;
        EXPECT_EQ(batch.commands[0].x, c.first_x);
        EXPECT_TRUE(batch.commands[0].flip.x && batch.commands[0].flip.y);
        // Sprite 0: rows masked, clipped at 200, hanging off the top-left.
        const auto& sprite = batch.commands[c.planes];
        EXPECT_EQ(sprite.rows, 0b10110101);
        EXPECT_EQ(sprite.end, 200U);
        EXPECT_EQ(sprite.x, c.first_x - 8);
        EXPECT_EQ(sprite.y, -8);
    }
    const auto batch = fixture(320, 0);
    ASSERT_EQ(batch.changes.size(), 1U);
    EXPECT_EQ(batch.changes[0].line, 113U);
    EXPECT_EQ(batch.changes[0].cram_line, 1);
    EXPECT_EQ(batch.changes[0].colors[0], batch.palettes[1][3]);
    EXPECT_EQ(batch.changes[0].colors[15], batch.palettes[1][2]);
}

TEST(BenchmarkFixture, TicksMoveOnlyRedsAndSpriteX) {
    const auto a = fixture(320, 0);
    const auto b = fixture(320, 19);
    EXPECT_EQ(a.tiles, b.tiles);
    for (std::size_t p = 0; p < 4; ++p) {
        for (std::size_t i = 0; i < 16; ++i) {
            // Reds rise by the tick, wrapping as 8-bit values; green and blue stay.
            EXPECT_EQ(b.palettes[p][i].r, static_cast<std::uint8_t>(a.palettes[p][i].r + 19));
            EXPECT_EQ(b.palettes[p][i].g, a.palettes[p][i].g);
            EXPECT_EQ(b.palettes[p][i].b, a.palettes[p][i].b);
        }
    }
    ASSERT_EQ(a.commands.size(), b.commands.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        // Copies each tick-19 command and restores its x, so every other field can be compared
        // with tick 0.
        auto moved_back = b.commands[i];
        moved += moved_back.x != a.commands[i].x;
        moved_back.x = a.commands[i].x;
        EXPECT_EQ(moved_back.tile, a.commands[i].tile);
        EXPECT_EQ(moved_back.palette, a.commands[i].palette);
        EXPECT_EQ(moved_back.y, a.commands[i].y);
        EXPECT_EQ(moved_back.flip, a.commands[i].flip);
        EXPECT_EQ(moved_back.rows, a.commands[i].rows);
        EXPECT_EQ(moved_back.end, a.commands[i].end);
        // The first 28 * 40 commands are the planes at width 320, and their x never changes.
        if (i < 28 * 40) {
            EXPECT_EQ(b.commands[i].x, a.commands[i].x);
        }
    }
    // Exactly 160 moved, the sprite count, while no plane moved: every sprite moves.
    EXPECT_EQ(moved, 160U);
}

TEST(BenchmarkPack, AlphaIsZeroExactlyWhereTheIndexIsZero) {
    support::TempDir dir;
    // The pack is written under the given folder, in procedural-hd10.
    auto pack = desktop::benchmark::hd_pack(dir.path());
    ASSERT_TRUE(pack.has_value()) << pack.error();
    EXPECT_EQ((*pack)->scale, 10U);
    // 128 replacements: the 32 tiles under each of the 4 palettes.
    EXPECT_EQ((*pack)->replacement_count(), 128U);
    EXPECT_EQ((*pack)->name, "Procedural renderer benchmark");
    auto png = art_pack::read_png(dir / "procedural-hd10/tiles.png");
    ASSERT_TRUE(png.has_value()) << png.error();
    // At scale 10 each 8x8 tile becomes an 80-pixel cell, 16 cells across and 8 down.
    ASSERT_EQ(png->width, 1280U);
    ASSERT_EQ(png->height, 640U);
    const auto batch = fixture(320, 0);
    // Mismatches are counted rather than asserted per pixel, so a failure reports once instead of
    // up to 819200 times.
    std::size_t wrong = 0;
    for (std::size_t y = 0; y < 640; ++y) {
        for (std::size_t x = 0; x < 1280; ++x) {
            // Each 160-pixel band holds two rows of 16 tiles, and the band number picks the
            // palette: y 200 is in band 1, so palette 1.
            const std::size_t id = x / 80 + (y / 80 % 2) * 16;
            const std::size_t line = y / 160;
            // The source pixel is the position within the cell divided by 10.
            const std::uint8_t index = batch.tiles[id].index(static_cast<unsigned>(x / 10 % 8),
                                                             static_cast<unsigned>(y / 10 % 8));
            const auto& px = png->pixels[y * 1280 + x];
            wrong += (px[3] == 0) != (index == 0);
            if (index != 0) {
                const auto c = batch.palettes[line][index];
                // Red is raised by 1, 2 or 3 by column within the cell, capped at 255.
                const auto red = std::min<std::size_t>(c.r + 1U + x % 80 % 3, 255);
                wrong += px[0] != red || px[1] != c.g || px[2] != c.b;
                // Opaque pixels turn half transparent on diagonals where the in-cell x plus y is a
                // multiple of 11.
                wrong += px[3] != ((x % 80 + y % 80) % 11 == 0 ? 128 : 255);
            }
        }
    }
    EXPECT_EQ(wrong, 0U);
}

// A GPU picture one channel off the CPU frame is written out beside it for a
// person to look at, and the run fails with the count.
TEST(BenchmarkCompare, AMismatchWritesBothPictures) {
    support::TempDir dir;
    constexpr std::uint32_t W = 320, H = 224;
    std::vector<std::uint8_t> cpu(std::size_t{W} * H * 3);
    // Only the width is passed; the 224 rows of the written pictures follow from the buffer size.
    for (std::size_t i = 0; i < cpu.size(); ++i) cpu[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const auto same = desktop::benchmark::compare_pictures(cpu, cpu, W, dir.path());
    ASSERT_TRUE(same.has_value()) << same.error();
    // Equal pictures give the counts alone and write no picture.
    EXPECT_EQ(*same, (nlohmann::json{{"channels", W * H * 3}, {"different_channels", 0}, {"width", W}}));
    EXPECT_FALSE(fs::exists(dir / "gpu-mismatch.png"));

    auto gpu = cpu;
    const std::size_t x = 17, y = 113;
    // Flipping bit 0x40 of the green channel at (17, 113) makes exactly one channel differ.
    gpu[(y * W + x) * 3 + 1] ^= 0x40;
    const auto differs = desktop::benchmark::compare_pictures(gpu, cpu, W, dir.path());
    ASSERT_FALSE(differs.has_value());
    // Any difference is an error naming the width and the count.
    EXPECT_EQ(differs.error(), "GPU batch differs from CPU at width 320: 1 channels");
    for (const auto& [name, picture] : {std::pair{"gpu-mismatch.png", &gpu}, std::pair{"cpu-mismatch.png", &cpu}}) {
        SCOPED_TRACE(name);
        const auto png = art_pack::read_png(dir / name);
        ASSERT_TRUE(png.has_value()) << png.error();
        ASSERT_EQ(png->width, W);
        ASSERT_EQ(png->height, H);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
            const auto& px = png->pixels[i];
            for (std::size_t c = 0; c < 3; ++c) wrong += px[c] != (*picture)[3 * i + c];
            // Both pictures are written fully opaque with their RGB bytes unchanged.
            wrong += px[3] != 255;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(BenchmarkRun, RefusesSampleCountsBeforeCreatingAnything) {
    support::TempDir dir;
    // 0 and 10001 lie just outside 1..10000.
    for (const std::size_t samples : {std::size_t{0}, std::size_t{10001}}) {
        auto ran = desktop::benchmark::run(dir / "out", samples, std::nullopt, {});
        ASSERT_FALSE(ran.has_value());
        EXPECT_EQ(ran.error(), "Rendering benchmark requires 1..10000 samples");
        // The refusal comes before the output folder is made.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// --- The executable.

support::RunResult benchmark(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                             int seconds = 60) {
    // timeout ends the executable after the given seconds, 60 unless a test asks for more.
    std::vector<std::string> timed{std::to_string(seconds), TAVREL_NATIVE_PATH, "--render-benchmark"};
    timed.insert(timed.end(), args.begin(), args.end());
    // emplace leaves a TAVREL_ROM passed by the caller in place.
    env.emplace("TAVREL_ROM", "\x01unset");
    return support::run("/usr/bin/timeout", timed, env);
}

// Places are looked at once the display is known (the dummy driver, chosen,
// is taken as one; the run then stops before its window).
TEST(BenchmarkCli, BadPlacesAndMissingDisplaysEndWithTheirText) {
    support::TempDir dir;
    support::write_file(dir / "file", "x");
    const fs::path gone = dir / "dotfiles" / "bench";
    // A dangling link: creating the output through it would have to make the dotfiles folder.
    fs::create_symlink(gone, dir / "link");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string error;
    };
    const std::map<std::string, std::string> dummy{{"SDL_VIDEODRIVER", "dummy"}};
    // The tail both link cases expect, naming the missing target.
    const std::string missing = "the folder it links to is missing (" + gone.string() + ")\n";
    // Cases a, b, f and g set no display and fail on their arguments or viewport; the rest name
    // one, the dummy driver or an X display at :31999 that the test does not start. Frames 0 is
    // refused by the command line with its own text, 10001 by the run's range check.
    const std::vector<Case> cases{
        {{(dir / "file").string(), "--frames", "1"}, dummy, "file: Not a directory\n"},
        {{(dir / "file" / "out").string(), "--frames", "1"}, dummy, "Not a directory"},
        {{(dir / "link").string(), "--frames", "1"},
         dummy,
         "error: " + (dir / "link").string() + ": " + missing},
        {{(dir / "link" / "out").string(), "--frames", "1"},
         dummy,
         "error: " + (dir / "link" / "out").string() + ": " + (dir / "link").string() + ": " + missing},
        {{(dir / "a").string(), "--frames", "10001"}, {}, "error: Rendering benchmark requires 1..10000 samples\n"},
        {{(dir / "b").string(), "--frames", "0"}, {}, "error: --frames must be greater than zero\n"},
        {{(dir / "c").string(), "--frames", "1", "--rom", (dir / "missing.bin").string()}, dummy, "missing.bin"},
        {{(dir / "d").string(), "--frames", "1"}, {{"SDL_VIDEODRIVER", "dummy"}}, "error: "},
        {{(dir / "e").string(), "--frames", "1"}, {{"DISPLAY", ":31999"}, {"SDL_VIDEODRIVER", "x11"}}, "error: "},
        {{(dir / "f").string(), "--frames", "1"},
         {{"TAVREL_BENCHMARK_VIEWPORT", "640"}},
         "error: TAVREL_BENCHMARK_VIEWPORT must be WIDTHxHEIGHT, each 1..16384, not \"640\"\n"},
        {{(dir / "g").string(), "--frames", "1"},
         {{"TAVREL_BENCHMARK_VIEWPORT", "0x360"}},
         "error: TAVREL_BENCHMARK_VIEWPORT must be WIDTHxHEIGHT, each 1..16384, not \"0x360\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.error);
        const auto r = benchmark(c.args, c.env);
        // Every refusal exits with status 1, prints on stderr and writes nothing on stdout.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // No folder is made for argument or viewport refusals, no metadata for the missing ROM, and
    // nothing at the link's target.
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "b"));
    EXPECT_FALSE(fs::exists(dir / "c" / "metadata.json"));
    EXPECT_FALSE(fs::exists(dir / "dotfiles"));
    EXPECT_FALSE(fs::exists(dir / "f"));
    EXPECT_FALSE(fs::exists(dir / "g"));
}

// Splits on newlines and commas with no quoting; getline drops a trailing empty field, so "a,"
// gives one field, and an empty line gives an empty row.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

// The one small viewport the whole runs below measure in place of the four
// and two large ones: the same rows, combinations and checks per viewport,
// in a fraction of the time on llvmpipe. Its widened frame is 398 wide.
constexpr std::string_view SMALL_VIEWPORT = "640x360";

// The whole run with one sample and a builder image, on a screen as large as
// its window: the procedural rows, then the stage rows.
TEST(BenchmarkCli, WholeRunWithOneSampleWritesEveryFile) {
    // A screen large enough for the window; the display must come up for the run to measure
    // anything.
    support::Xvfb xvfb("3840x2160x24");
    ASSERT_FALSE(xvfb.display().empty());
    support::TempDir dir;
    const auto out = dir / "out";
    const auto rom = dir / "game.bin";
    const auto& image = support::preset_image("game");
    // The preset's image becomes the ROM file.
    support::write_file(rom, std::string(image.begin(), image.end()));
    const auto started = std::chrono::steady_clock::now();
    // 1500 s are allowed for the whole run, against the default 60.
    const auto r = benchmark({out.string(), "--frames", "1", "--rom", rom.string()},
                             {{"SDL_VIDEODRIVER", "x11"}, {"TAVREL_BENCHMARK_VIEWPORT", std::string(SMALL_VIEWPORT)}},
                             1500);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Wall time goes to the test log for whoever reads it.
    std::printf("whole benchmark run: %.1f s\n", seconds);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Rendering benchmark written to " + out.string() + "\n");
    // Two of the combinations logged on stderr, with the viewport the environment chose.
    EXPECT_NE(r.err.find("Rendering benchmark: 640x360, wide=false, HD=false\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Rendering benchmark: 640x360, wide=true, HD=true\n"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "gpu-mismatch.png"));

    const auto meta = nlohmann::json::parse(support::read_file(out / "metadata.json"));
    EXPECT_EQ(meta["renderer"], "opengl");
    EXPECT_EQ(meta["version"], "0.1.4");
    EXPECT_EQ(meta["warmup"], 5);
    EXPECT_EQ(meta["samples"], 1);
    EXPECT_EQ(meta["vsync_requested"], false);
    EXPECT_EQ(meta["os"], "linux");
    // The preset image carries the US release CRC.
    EXPECT_EQ(meta["rom_crc32"], fmt::format("{:08x}", support::release_crc(support::Release::us)));
    EXPECT_EQ(meta["command"][1], "--render-benchmark");
    EXPECT_EQ(meta["source_crc32"].get<std::string>().size(), 8U);
    // Under Xvfb the GL renderer is llvmpipe.
    EXPECT_NE(meta["gpu"].get<std::string>().find("llvmpipe"), std::string::npos);
    SDL_version linked{};
    SDL_GetVersion(&linked);
    EXPECT_EQ(meta["sdl"], fmt::format("{}.{}.{}", linked.major, linked.minor, linked.patch));
    // Pretty, two spaces, keys sorted.
    EXPECT_EQ(support::read_file(out / "metadata.json").substr(0, 12), "{\n  \"arch\": ");

    const auto comparisons = nlohmann::json::parse(support::read_file(out / "comparisons.json"));
    // One comparison per width: 320 and the small viewport's widened 398.
    const std::vector<std::size_t> widths{320, 398};
    ASSERT_EQ(comparisons.size(), widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        EXPECT_EQ(comparisons[i]["width"], widths[i]);
        EXPECT_EQ(comparisons[i]["different_channels"], 0);
        // channels is width * 224 * 3, 215040 at width 320.
        EXPECT_EQ(comparisons[i]["channels"], widths[i] * 224 * 3);
    }

    const auto rows = csv_rows(support::read_file(out / "frames.csv"));
    // Seven procedural rows for each view of the viewport; then three
    // stages, one viewport, three paths.
    ASSERT_EQ(rows.size(), 1U + 14 + 9);
    // The header and every row have 17 fields.
    EXPECT_EQ(rows[0].size(), 17U);
    for (std::size_t i = 0; i < 9; ++i) {
        // Stage rows follow the 14 procedural ones: i / 3 picks the stage, i % 3 the path.
        const auto& row = rows[15 + i];
        ASSERT_EQ(row.size(), 17U);
        const char* const stages[] = {"stage-1-1 part 0", "stage-3-2 part 0", "stage-4-3 part 0"};
        const char* const paths[] = {"flat", "legacy-crt", "single-crt"};
        EXPECT_EQ(row[0], stages[i / 3]) << i;
        EXPECT_EQ(row[1] + "x" + row[2], SMALL_VIEWPORT) << i;
        EXPECT_EQ(row[3], "wide");
        EXPECT_EQ(row[4], "native");
        EXPECT_EQ(row[5], paths[i % 3]) << i;
        EXPECT_EQ(row[6], "0");
    }
    for (std::size_t i = 1; i < 15; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 17U);
        EXPECT_EQ(row[0], "procedural");
        EXPECT_EQ(row[1] + "x" + row[2], SMALL_VIEWPORT) << i;
        EXPECT_EQ(row[6], "0");
        // Size minus the position of '.' being 7 means exactly six digits after the decimal point.
        EXPECT_EQ(row[7].size() - row[7].find('.'), 7U) << row[7];
        EXPECT_EQ(row[16], "1");
        // The first seven procedural rows are at width 320, the next seven at 398.
        const std::size_t width = widths[(i - 1) / 7];
        if (row[4] == "native") {
            const std::size_t frame = width * 224 * 3;
            if (row[5] == "indexed-batch") {
                EXPECT_EQ(row[14], "43008");
                EXPECT_EQ(row[15], "2048");
            } else {
                // Other native rows carry one frame of bytes, two for legacy-crt: 430080 at width
                // 320.
                EXPECT_EQ(row[14], std::to_string(row[5] == "legacy-crt" ? 2 * frame : frame)) << row[5];
                EXPECT_EQ(row[15], "0");
            }
        } else {
            // The indexed batch appears only on native rows.
            EXPECT_NE(row[5], "indexed-batch");
        }
    }
    // The generated HD pack is written inside the output folder.
    EXPECT_TRUE(fs::exists(out / "procedural-hd10/pack.json"));
}

// A cartridge that passes the image checks but holds no stage: the run
// writes every procedural row, then ends with the stage's own loading error,
// leaving the files written so far.
TEST(BenchmarkCli, AStageThatFailsToLoadEndsTheRunAfterTheProceduralRows) {
    support::Xvfb xvfb("3840x2160x24");
    ASSERT_FALSE(xvfb.display().empty());
    support::TempDir dir;
    const auto out = dir / "out";
    const auto rom = dir / "empty.bin";
    // A default Cartridge image, which the stage loader refuses for stage 1-1 part 0.
    const auto image = support::Cartridge().image();
    support::write_file(rom, std::string(image.begin(), image.end()));
    const auto loaded = game::Game::load_stage(image, {1, 1, 0});
    ASSERT_FALSE(loaded.has_value());

    const auto r = benchmark({out.string(), "--frames", "1", "--rom", rom.string()},
                             {{"SDL_VIDEODRIVER", "x11"}, {"TAVREL_BENCHMARK_VIEWPORT", std::string(SMALL_VIEWPORT)}},
                             1500);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    // The run's last stderr line is exactly the loader's error.
    EXPECT_TRUE(r.err.ends_with("error: " + loaded.error() + "\n")) << r.err;
    // The wide HD combination was still reached before the stage failed.
    EXPECT_NE(r.err.find("Rendering benchmark: 640x360, wide=true, HD=true\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("written to"), std::string::npos) << r.err;

    const auto meta = nlohmann::json::parse(support::read_file(out / "metadata.json"));
    // Metadata is still written, and reports the US release CRC for this image too.
    EXPECT_EQ(meta["rom_crc32"], fmt::format("{:08x}", support::release_crc(support::Release::us)));
    // The procedural rows stay whole; no stage row and no comparisons file.
    const auto rows = csv_rows(support::read_file(out / "frames.csv"));
    // The header and the 14 procedural rows, with no stage row after them.
    ASSERT_EQ(rows.size(), 1U + 14);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], "procedural") << i;
    // No comparisons file is left by the failed run.
    EXPECT_FALSE(fs::exists(out / "comparisons.json"));
    EXPECT_TRUE(fs::exists(out / "procedural-hd10/pack.json"));
}

}  // namespace
