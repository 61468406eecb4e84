/*
 * Tests art_pack::source: the rule for paths inside a pack, reading a stream with a byte limit,
 * and Source opened on a pack folder or on its pack.json. The FolderPack fixture builds a folder
 * holding two tiny PNGs before each test. Tests then write a pack.json and open the pack anew, so
 * each check sees the current manifest. Image lookups are checked against symlinks leading out of
 * the pack, FIFOs, folders and missing files, and both the manifest and images are checked against
 * their size limits.
 */
#include "art_pack/source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/art_pack/pack_fixture.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;
using art_pack::source::Source;

// relative refuses absolute paths, colons, backslashes, empty components and any "." or ".."
// component, and returns a valid path unchanged. "a/..." passes because "..." is an ordinary name.
TEST(PathRule, AcceptsOnlyPlainRelativePaths) {
    const struct {
        std::string path;
        bool valid;
    } cases[] = {
        {"tiles.png", true},     {"a/b/tiles.png", true}, {".hidden.png", true}, {"a/...", true},
        {"with space.png", true}, {"", false},           {"/tiles.png", false}, {"C:tiles.png", false},
        {"a:b", false},          {"a\\b.png", false},     {"a//b", false},       {"a/", false},
        {"./a", false},          {"a/./b", false},        {"a/../b", false},     {"..", false},
        {".", false},            {"../x.png", false},     {"/", false},
    };
    for (const auto& c : cases) {
        const auto result = art_pack::source::relative(c.path);
        if (c.valid) {
            ASSERT_TRUE(result.has_value()) << c.path;
            EXPECT_EQ(*result, c.path);
        } else {
            ASSERT_FALSE(result.has_value()) << c.path;
            // Every refusal uses one message prefix followed by the path as given.
            EXPECT_EQ(result.error(), "pack files must use relative paths: " + c.path);
        }
    }
}

// A stream of `size` bytes handed out in pieces of at most `piece`.
struct Stream {
    std::size_t size;
    std::size_t piece;
    // Counts the bytes handed out so far, so a test can see how far read_bounded read.
    std::size_t given = 0;
    // Fills with 'x' and returns the count; once size bytes are given it returns 0.
    Result<std::size_t> operator()(std::span<char> buffer) {
        const std::size_t n = std::min({buffer.size(), piece, size - given});
        std::fill_n(buffer.data(), n, 'x');
        given += n;
        return n;
    }
};

TEST(ReadBounded, ReadsUpToTheLimitAndNoFurther) {
    // The 3 MiB limit is read in pieces of 1000 bytes, which do not divide it, and of 1 MiB, which
    // do.
    const std::size_t limit = 3u << 20;
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{1} << 20}) {
        Stream exact{limit, piece};
        const auto whole = art_pack::source::read_bounded(exact, limit);
        ASSERT_TRUE(whole.has_value()) << whole.error();
        EXPECT_EQ(whole->size(), limit);

        Stream over{limit + 1, piece};
        EXPECT_EQ(art_pack::source::read_bounded(over, limit).error(), "pack file exceeds 3 MiB");
        Stream endless{SIZE_MAX, piece};
        EXPECT_EQ(art_pack::source::read_bounded(endless, limit).error(), "pack file exceeds 3 MiB");
        // An endless stream is drawn on for exactly limit + 1 bytes, just enough to prove the
        // overflow.
        EXPECT_EQ(endless.given, limit + 1);
    }
    // The callable fails on its second call; read_bounded must return that error unchanged.
    std::size_t calls = 0;
    const auto broken = art_pack::source::read_bounded(
        [&](std::span<char>) -> Result<std::size_t> {
            if (++calls == 2) return fail("CRC error");
            return std::size_t{10};
        },
        100);
    EXPECT_EQ(broken.error(), "CRC error");
    // too_large states the limit in MiB.
    EXPECT_EQ(art_pack::source::too_large(art_pack::source::IMAGE_ENTRY_LIMIT), "pack file exceeds 129 MiB");
}

class FolderPack : public ::testing::Test {
protected:
    // Puts one image at the top of the pack and one in a subfolder, so both plain and nested paths
    // exist.
    void SetUp() override {
        fs::create_directories(pack / "art");
        support::write_file(pack / "tiles.png", support::tiny_png());
        support::write_file(pack / "art" / "player.png", support::tiny_png());
    }
    void manifest(const std::string& text) { support::write_file(pack / "pack.json", text); }
    // Opens the pack afresh on each call, so every manifest() sees the pack.json written last.
    Result<art_pack::Manifest> read() {
        auto source = Source::open(pack);
        if (!source) return fail(source.error());
        return source->manifest();
    }

    support::TempDir dir;
    // The pack folder's name contains a space.
    fs::path pack = dir / "My Pack";
};

TEST_F(FolderPack, OpensFromTheFolderOrItsManifest) {
    manifest(support::pack_json({"tiles.png"}, {"art/player.png"}));
    // The same pack must open both from its folder and from the path of its pack.json.
    for (const fs::path& path : {pack, pack / "pack.json"}) {
        auto source = Source::open(path);
        ASSERT_TRUE(source.has_value()) << source.error();
        const auto m = source->manifest();
        ASSERT_TRUE(m.has_value()) << m.error();
        EXPECT_EQ(m->name, "Test");
        // location returns the checked path relative to the pack.
        EXPECT_EQ(source->location("art/player.png").value(), "art/player.png");
        const auto image = source->image("tiles.png");
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(image->width, 2u);
        // The second pixel of tiny_png is {4, 5, 6, 0}; its colour survives even at alpha 0.
        EXPECT_EQ(image->pixels[1], (art_pack::Rgba{4, 5, 6, 0}));
    }
    // A folder whose name ends in .zip is a folder.
    fs::rename(pack, dir / "pack.zip");
    auto zip_named = Source::open(dir / "pack.zip");
    ASSERT_TRUE(zip_named.has_value()) << zip_named.error();
    EXPECT_TRUE(zip_named->manifest().has_value());
}

TEST_F(FolderPack, MissingPathsFailWithTheSystemsText) {
    // Opening a missing folder succeeds; the failure only appears when the manifest is read.
    auto no_manifest = Source::open(dir / "absent");
    ASSERT_TRUE(no_manifest.has_value()) << no_manifest.error();
    EXPECT_EQ(no_manifest->manifest().error(), "No such file or directory");
    EXPECT_EQ(Source::open(dir / "absent" / "pack.json").error(), "No such file or directory");
    // A missing path ending in .zip, in either case, fails at open.
    EXPECT_EQ(Source::open(dir / "absent.zip").error(), "No such file or directory");
    EXPECT_EQ(Source::open(dir / "absent.ZIP").error(), "No such file or directory");
}

TEST_F(FolderPack, ImagesMustBeRegularFilesInsideThePack) {
    support::write_file(dir / "outside.png", support::tiny_png());
    fs::create_symlink(dir / "outside.png", pack / "escape.png");
    fs::create_symlink(pack / "tiles.png", pack / "art" / "alias.png");
    // A FIFO counts as no regular file, so it is refused like a folder.
    ASSERT_EQ(::mkfifo((pack / "fifo.png").c_str(), 0600), 0);
    manifest(support::pack_json());
    auto source = Source::open(pack);
    ASSERT_TRUE(source.has_value()) << source.error();
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"escape.png", "sheet leaves pack directory or is not a file: escape.png"},
        {"art", "sheet leaves pack directory or is not a file: art"},
        {"fifo.png", "sheet leaves pack directory or is not a file: fifo.png"},
        {"missing.png", "missing.png: No such file or directory"},
        {"tiles.png/x.png", "tiles.png/x.png: Not a directory"},
        {"../outside.png", "pack files must use relative paths: ../outside.png"},
    };
    // location and image report the same text for each bad file.
    for (const auto& c : cases) {
        EXPECT_EQ(source->location(c.file).error(), c.message);
        EXPECT_EQ(source->image(c.file).error(), c.message);
    }
    // A link that stays inside the pack is as good as the file.
    EXPECT_EQ(source->location("art/alias.png").value(), "art/alias.png");
    EXPECT_TRUE(source->image("art/alias.png").has_value());
}

// The first entry that fails, in list order, is reported: a missing sheet file comes before a bad
// path in the second list.
TEST_F(FolderPack, ManifestLocatesEveryImageBeforeAnyIsRead) {
    manifest(support::pack_json({"tiles.png"}, {"art/player.png", "../p.png"}));
    EXPECT_EQ(read().error(), "pack files must use relative paths: ../p.png");
    manifest(support::pack_json({"tiles.png", "gone.png"}, {"../p.png"}));
    EXPECT_EQ(read().error(), "gone.png: No such file or directory");
    manifest(support::pack_json({}, {"art"}));
    EXPECT_EQ(read().error(), "sheet leaves pack directory or is not a file: art");
    // A sheet with a bad path but without width fails on the missing field, so parsing comes
    // before path checks.
    manifest(R"({"version":2,"name":"x","sheets":[{"file":"../p.png"}]})");
    // Only the prefix is compared, because the message ends with a position.
    EXPECT_EQ(read().error().substr(0, 36), "pack.json: missing field `width` at ");
    manifest(R"({"version":2,"name":"x"})");
    EXPECT_EQ(read().error(), "unsupported art pack version 2");
}

TEST_F(FolderPack, ManifestSizeLimitIsInclusive) {
    std::string text = support::pack_json();
    // Padding with spaces keeps the JSON valid while bringing it to exactly the limit, which is
    // still accepted; one more byte is refused.
    text.resize(art_pack::source::MANIFEST_BYTE_LIMIT, ' ');
    manifest(text);
    EXPECT_TRUE(read().has_value());
    manifest(text + " ");
    EXPECT_EQ(read().error(), "pack file exceeds 16 MiB");
}

TEST_F(FolderPack, FolderImagesHaveNoSizeLimitOfTheirOwn) {
    // One byte over the archive entry limit still reaches the decoder.
    const fs::path big = pack / "big.png";
    support::write_file(big, "");
    // Sizes the file as zeros; the decoder then rejects the signature, which shows the folder path
    // never applied the archive entry limit.
    fs::resize_file(big, art_pack::source::IMAGE_ENTRY_LIMIT + 1);
    manifest(support::pack_json({"big.png"}));
    auto source = Source::open(pack);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->image("big.png").error(), "Not a PNG file");
}

TEST_F(FolderPack, AManifestFifoDoesNotBlock) {
    // An unwritten FIFO reads as empty, giving a JSON syntax error instead of blocking.
    ASSERT_EQ(::mkfifo((pack / "pack.json").c_str(), 0600), 0);
    EXPECT_TRUE(read().error().starts_with("pack.json: syntax error")) << read().error();
}

}  // namespace
