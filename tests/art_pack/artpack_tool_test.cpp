// tavrel-artpack on real files: stdout, stderr and exit status.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/art_pack/pack_builder.hpp"
#include "support/cart/cartridge.hpp"
#include "support/video/viewer_fixture.hpp"
#include "support/art_pack/pack_fixture.hpp"
#include "support/art_pack/png_writer.hpp"
#include "support/common/process.hpp"
#include "support/art_pack/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;

support::RunResult artpack(const std::vector<std::string>& args) { return support::run(TAVREL_ARTPACK_PATH, args); }

// The manifest command takes a pack folder or a zip archive and prints the pack name with its
// sheet and player-sheet counts from pack.json. Failures exit 1, print nothing on stdout and give
// one error line on stderr.
TEST(ArtpackTool, SummarisesManifestsOfFoldersAndArchives) {
    support::TempDir dir;
    fs::create_directory(dir / "pack");
    support::write_file(dir / "pack" / "pack.json", support::pack_json({"a.png", "b.png"}, {"p.png"}));
    for (const char* file : {"a.png", "b.png", "p.png"}) support::write_file(dir / "pack" / file, support::tiny_png());
    const auto folder = artpack({"manifest", (dir / "pack").string()});
    EXPECT_EQ(folder.status, 0);
    EXPECT_EQ(folder.out, "Test: 2 sheets, 1 player sheets\n");
    EXPECT_EQ(folder.err, "");

    // The archive keeps its files under a Pack folder, and p.png is empty, yet the summary still
    // succeeds. So manifest counts the entries in pack.json without decoding the images.
    support::write_zip(dir / "pack.zip", {{"Pack/pack.json", support::pack_json({}, {"p.png"})}, {"Pack/p.png", ""}});
    const auto zip = artpack({"manifest", (dir / "pack.zip").string()});
    EXPECT_EQ(zip.status, 0);
    EXPECT_EQ(zip.out, "Test: 0 sheets, 1 player sheets\n");

    // The version/name/comment manifest puts the key "comment" at columns 25 to 33, so column 33
    // is its closing quote. The refusal names the field, every allowed field and that position.
    support::write_file(dir / "pack" / "pack.json", R"({"version":1,"name":"x","comment":1})");
    const auto refused = artpack({"manifest", (dir / "pack").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "error: pack.json: unknown field `comment`, expected one of `version`, `name`, `sheets`, "
              "`player_frames` at line 1 column 33\n");

    // A missing path gives only the system's error text, with no path prefix, and status 1.
    const auto missing = artpack({"manifest", (dir / "none.zip").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "error: No such file or directory\n");
}

// The png command prints width x height, then a 64-bit FNV-1a hash of the decoded RGBA bytes as
// hex. The expected hash is computed here independently of the tool.
TEST(ArtpackTool, PrintsSizeAndPixelHashOfPngs) {
    support::TempDir dir;
    // Three pixels in one row, with alpha values of 255, 0 and 10. A decoder that dropped or
    // changed alpha would change the hash.
    const std::vector<art_pack::Rgba> pixels{{1, 2, 3, 255}, {4, 5, 6, 0}, {7, 8, 9, 10}};
    support::write_file(dir / "a.png", support::rgba_png(3, 1, pixels));
    // FNV-1a 64 over 1 2 3 255 4 5 6 0 7 8 9 10.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const auto& p : pixels) {
        for (const std::uint8_t b : p) hash = (hash ^ b) * 0x100000001b3u;
    }
    const auto ok = artpack({"png", (dir / "a.png").string()});
    EXPECT_EQ(ok.status, 0);
    // {:016x} pads to 16 hex digits, so a hash with leading zero nibbles still matches.
    EXPECT_EQ(ok.out, fmt::format("3x1 {:016x}\n", hash));
    EXPECT_EQ(ok.err, "");

    // 4096x4096x4 is exactly 64 MiB (67,108,864 bytes), and one more column gives 67,125,248. The
    // header alone is enough to refuse the file before any pixel data is needed.
    support::write_file(dir / "big.png", support::png_header_only(4097, 4096));
    const auto big = artpack({"png", (dir / "big.png").string()});
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.out, "");
    EXPECT_EQ(big.err, "error: PNG exceeds 64 MiB decoded RGBA size\n");

    // The explicit length 11 keeps the embedded NUL bytes. These bytes lack the PNG signature, so
    // the tool refuses them without looking further.
    support::write_file(dir / "photo.png", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    EXPECT_EQ(artpack({"png", (dir / "photo.png").string()}).err, "error: Not a PNG file\n");
}

// The load command reads a pack and prints its name, scale, tile count and player-frame count. The
// folder, its pack.json and the zip must all give the same line.
TEST(ArtpackTool, LoadsPacksAndPrintsTheirSummary) {
    support::TempDir dir;
    support::PackBuilder builder("Hero Pack");
    const render::Tile tile = support::pattern_tile(3);
    // Two different pattern tiles go on a sheet at scale 4. The printed 6x matches the scale given
    // to the player sheet below.
    builder.add_sheet("tiles.png", {{tile, 1}, {support::pattern_tile(4), 2}}, support::test_palettes(), 4);
    // XOR with 0x40 always changes the byte, whatever it held, so this texel is certain to differ
    // from the generated art.
    builder.texel(0, 0, 9, 9)[1] ^= 0x40;
    builder.add_player_sheet(support::player_sheet("hero.png", 16, 24, -8, -24, {0, 1, 2}), 6);
    builder.write(dir / "pack");
    builder.write_zip(dir / "pack.zip");
    // The path is streamed into each failure so a mismatch shows which of the three forms broke.
    for (const auto& path : {dir / "pack", dir / "pack" / "pack.json", dir / "pack.zip"}) {
        const auto ok = artpack({"load", path.string()});
        EXPECT_EQ(ok.status, 0) << path;
        EXPECT_EQ(ok.out, "Hero Pack (6x, 1 tiles, 3 player frames)\n") << path;
        EXPECT_EQ(ok.err, "") << path;
    }

    // The same tile edited differently in the same line: the whole pack is refused.
    builder.add_sheet("more.png", {{tile, 1}}, support::test_palettes(), 4);
    // Sheet 1 holds the same tile as sheet 0 but changes a different texel. The two copies now
    // disagree, and load fails as a whole.
    builder.texel(1, 0, 0, 0)[3] = 9;
    // The folder is written again so the refusal comes from the files on disk; the zip is not
    // rewritten and is not checked here.
    builder.write(dir / "pack");
    const auto refused = artpack({"load", (dir / "pack").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // The error names the tile through tile_text and tells how to resolve it; stdout stays empty.
    EXPECT_EQ(refused.err, "error: conflicting edits of shared tile " + support::tile_text(tile) +
                               " on line 1; edit one occurrence or keep copies identical\n");

    const auto missing = artpack({"load", (dir / "nowhere").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "error: No such file or directory\n");
}

// The library command lists each pack as "name (entry)". They are ordered by pack name, since
// sorting by entry would put Mine before tiles.zip.
TEST(ArtpackTool, ListsALibraryWithItsErrors) {
    support::TempDir dir;
    const fs::path packs = dir / "packs";
    fs::create_directories(packs / "Mine");
    support::write_file(packs / "Mine" / "pack.json", R"({"version":1,"name":"beta"})");
    support::write_zip(packs / "tiles.zip", {{"pack.json", R"({"version":1,"name":"Alpha"})"}});
    const auto listed = artpack({"library", packs.string()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Alpha (tiles.zip)\nbeta (Mine)\n");
    EXPECT_EQ(listed.err, "");

    // An empty file is not a zip. Its error is printed to stdout after the packs that did read,
    // and the status becomes 1.
    support::write_file(packs / "Broken.zip", "");
    const auto broken = artpack({"library", packs.string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "Alpha (tiles.zip)\nbeta (Mine)\nerror: Broken.zip: ZIP: Not a zip archive\n");

    // A file where the folder should be.
    const auto unlistable = artpack({"library", (packs / "Mine" / "pack.json").string()});
    // Here, unlike other commands, the library error goes to stdout with an empty listing.
    EXPECT_EQ(unlistable.status, 1);
    EXPECT_EQ(unlistable.out, "error: Could not read pack folder: Not a directory\n");
}

// The export command writes a template pack from a game image. Its arguments are the image, stage,
// part, scale and a new target folder. Loading the template back shows the export is a usable
// pack.
TEST(ArtpackTool, ExportsTemplatesThatLoadUnchanged) {
    support::TempDir dir;
    const auto& image = support::preset_image("game");
    support::write_file(dir / "game.bin", std::string(image.begin(), image.end()));
    const std::string out = (dir / "template").string();
    const auto exported = artpack({"export", (dir / "game.bin").string(), "1-1", "0", "2", out});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Template exported to " + out + "\n");
    EXPECT_EQ(exported.err, "");
    const auto loaded = artpack({"load", out});
    // The scale argument 2 reappears as 2x. A fresh template lists 5 sheets in its manifest yet
    // loads with 0 tiles and 0 player frames.
    EXPECT_EQ(loaded.out, "My art pack (2x, 0 tiles, 0 player frames)\n");
    EXPECT_EQ(artpack({"manifest", out}).out, "My art pack: 5 sheets, 0 player sheets\n");

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string game = (dir / "game.bin").string();
    // Scales 0 and 11 sit just outside 1..10. Reusing out hits an existing folder. A target under
    // the regular file game.bin is reported against game.bin itself.
    const Case cases[] = {
        {{"export", game, "1-1", "0", "0", (dir / "zero").string()}, "error: template scale must be 1..10\n"},
        {{"export", game, "1-1", "0", "11", (dir / "eleven").string()}, "error: template scale must be 1..10\n"},
        {{"export", game, "1-1", "0", "1", out}, "error: choose a new export folder: File exists\n"},
        {{"export", (dir / "none.bin").string(), "1-1", "0", "1", (dir / "x").string()},
         "error: " + (dir / "none.bin").string() + ": No such file or directory\n"},
        {{"export", game, "1-1", "0", "1", (dir / "game.bin" / "x").string()},
         "error: " + game + ": Not a directory\n"},
    };
    for (const auto& c : cases) {
        const auto result = artpack(c.args);
        // c.args[4] is the scale argument, used to label which case failed.
        EXPECT_EQ(result.status, 1) << c.args[4];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    // Rejected scales leave no folder behind, so the range check runs before anything is written.
    EXPECT_FALSE(fs::exists(dir / "zero"));
    EXPECT_FALSE(fs::exists(dir / "eleven"));

    // The folders above the new one are made.
    const std::string deep = (dir / "no" / "parent" / "pack").string();
    const auto made = artpack({"export", game, "1-1", "0", "1", deep});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "Template exported to " + deep + "\n");
    // Scale argument 1 shows up in load as 1x.
    EXPECT_EQ(artpack({"load", deep}).out, "My art pack (1x, 0 tiles, 0 player frames)\n");
}

// The render command draws a stage scene with the pack. It writes a binary PPM and prints the
// output size and a 16-hex-digit hash of the frame.
TEST(ArtpackTool, RendersAStagePartsSceneWithThePack) {
    support::TempDir dir;
    const auto& image = support::stage_image();
    support::write_file(dir / "stage.bin", std::string(image.begin(), image.end()));
    support::stage_pack(support::stage_viewer({1, 1, 0}), 3, true).write(dir / "pack");

    std::string native;
    for (const std::size_t scale : {1u, 2u, 3u}) {
        const fs::path out = dir / fmt::format("scene{}.ppm", scale);
        const auto ok = artpack({"render", (dir / "stage.bin").string(), "1-1", "0", (dir / "pack").string(),
                                 std::to_string(scale), out.string()});
        ASSERT_EQ(ok.status, 0) << ok.err;
        EXPECT_EQ(ok.err, "");
        // Output size is the native 320x224 times the scale, e.g. 960x672 at scale 3.
        const std::string size = fmt::format("{}x{}", 320 * scale, 224 * scale);
        ASSERT_TRUE(ok.out.starts_with(size + " frame=")) << ok.out;
        // The native picture is the same at every output scale.
        const std::string frame = ok.out.substr(size.size() + 7, 16);
        if (native.empty()) native = frame;
        EXPECT_EQ(frame, native);
        const std::string header = fmt::format("P6\n{} {}\n255\n", 320 * scale, 224 * scale);
        const std::string ppm = support::read_file(out);
        // P6 stores three bytes per pixel after the text header. At scale 2 the body is
        // 320*224*3*4 = 860,160 bytes.
        ASSERT_EQ(ppm.size(), header.size() + 320 * 224 * 3 * scale * scale);
        EXPECT_EQ(ppm.substr(0, header.size()), header);
        // The painted texel shows.
        EXPECT_NE(ppm.find("\xFF\x00\xFF", header.size()), std::string::npos);
    }

    struct Bad {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string stage = (dir / "stage.bin").string();
    const std::string pack = (dir / "pack").string();
    const std::string out = (dir / "x.ppm").string();
    // In order, the cases are a stage row outside 1..7, a part that is not a number, scale 0, a
    // missing image, a missing pack and an output inside a missing folder. Each exits 1 with its
    // message on stderr.
    const Bad bad[] = {
        {{stage, "8-1", "0", pack, "2", out}, "error: stage must be R-S with R 1..7 and S 1..3: 8-1\n"},
        {{stage, "1-1", "x", pack, "2", out}, "error: part must be 0..255: x\n"},
        {{stage, "1-1", "0", pack, "0", out}, "error: scale must be 1..10: 0\n"},
        {{(dir / "none.bin").string(), "1-1", "0", pack, "2", out},
         "error: " + (dir / "none.bin").string() + ": No such file or directory\n"},
        {{stage, "1-1", "0", (dir / "none").string(), "2", out},
         "error: " + (dir / "none").string() + ": No such file or directory\n"},
        {{stage, "1-1", "0", pack, "2", (dir / "no" / "x.ppm").string()},
         "error: " + (dir / "no" / "x.ppm").string() + ": No such file or directory\n"},
    };
    for (const Bad& b : bad) {
        // The case lists omit the command word, so it is prepended here.
        std::vector<std::string> args{"render"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        const auto result = artpack(args);
        EXPECT_EQ(result.status, 1) << b.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, b.err);
    }
}

TEST(ArtpackTool, UsageErrorsExitWithTwo) {
    // These cases exit 2 with usage text. They cover no arguments, an unknown command, wrong
    // argument counts, a stage without a dash or with a non-number, and a negative or oversized
    // scale. A well-formed scale outside 1..10 exits 1 instead.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"png"}, {"load"}, {"size", "x"}, {"png", "a", "b"}, {"library"},
             {"export", "a.bin", "1", "0", "1", "out"}, {"export", "a.bin", "1-x", "0", "1", "out"},
             {"export", "a.bin", "1-1", "0", "-1", "out"}, {"export", "a.bin", "1-1", "0", "99999999999", "out"},
             {"export", "a.bin", "1-1", "0", "1"}, {"render", "a", "1-1", "0", "p", "2"}}) {
        const auto result = artpack(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("usage: tavrel-artpack")) << result.err;
    }
}

}  // namespace
