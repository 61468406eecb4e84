/*
 * Opens ZIP archives through Source::open and checks what it accepts and how it words each
 * refusal. Open checks the whole archive first: the entry paths, links, duplicates, the single
 * pack.json, the total size and the entry count. Reading comes later: manifest(), location() and
 * image() resolve sheet paths against the manifest's folder and read entries with byte limits.
 * Archives are built with write_zip for well-formed cases and with write_raw_zip when a header
 * field has to be set by hand.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "art_pack/source.hpp"
#include "support/art_pack/pack_fixture.hpp"
#include "support/art_pack/zip_writer.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;
using art_pack::source::Source;
using support::RawEntry;

// Shared expected text for every archive holding no pack.json or more than one.
const std::string EXACTLY_ONE = "ZIP must contain exactly one pack.json, at its root or inside a pack folder";

// Folds success into the string "(opened)", so accepted and refused archives can be compared in
// one EXPECT_EQ.
std::string open_error(const fs::path& path) {
    const auto source = Source::open(path);
    return source ? std::string("(opened)") : source.error();
}

RawEntry raw(const std::string& name, const std::string& data = "") {
    RawEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

// Pads the raw archive by size bytes; SizeLimitIsInclusive uses this to reach an exact file size.
support::RawZipOptions gap(std::uint64_t size) {
    support::RawZipOptions options;
    options.gap = size;
    return options;
}

support::RawZipOptions zip64() {
    support::RawZipOptions options;
    options.zip64 = true;
    return options;
}

// Keeps only the low 16 bits of the count, as a wrapped 16-bit field would; for example, 100,001
// entries are claimed as 34,465.
support::RawZipOptions wrapped_count(std::size_t count) {
    support::RawZipOptions options;
    options.count = static_cast<std::uint16_t>(count % 65536);
    return options;
}

class ZipPack : public ::testing::Test {
protected:
    support::TempDir dir;
    fs::path zip = dir / "pack.zip";
};

// Nested folders such as a/b are accepted as well. A folder entry named pack.json/ does not count
// as a second manifest, and a folder tiles/ does not clash with a file named tiles.
TEST_F(ZipPack, FindsItsManifestAtTheRootOrInOneFolder) {
    const std::string png = support::tiny_png();
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string tiles;  // the entry the manifest's tiles.png resolves to
    } cases[] = {
        {"root", {{"pack.json", support::pack_json({"tiles.png"})}, {"tiles.png", png}}, "tiles.png"},
        {"pack folder", {{"MyPack/", ""}, {"MyPack/pack.json", support::pack_json({"tiles.png"})}, {"MyPack/tiles.png", png}},
         "MyPack/tiles.png"},
        {"nested folder", {{"a/b/pack.json", support::pack_json({"tiles.png"})}, {"a/b/tiles.png", png}}, "a/b/tiles.png"},
        {"folder entry named pack.json",
         {{"pack.json/", ""}, {"pack.json", support::pack_json({"tiles.png"})}, {"tiles.png", png}},
         "tiles.png"},
        {"folder beside a file of its name",
         {{"tiles/", ""}, {"tiles", "x"}, {"pack.json", support::pack_json({"tiles.png"})}, {"tiles.png", png}},
         "tiles.png"},
    };
    for (const auto& c : cases) {
        support::write_zip(zip, c.files);
        auto source = Source::open(zip);
        ASSERT_TRUE(source.has_value()) << c.name << ": " << source.error();
        const auto manifest = source->manifest();
        ASSERT_TRUE(manifest.has_value()) << c.name << ": " << manifest.error();
        EXPECT_EQ(manifest->sheets.size(), 1u) << c.name;
        // location maps the manifest's relative sheet path to the full entry name under the
        // manifest's folder.
        EXPECT_EQ(source->location("tiles.png").value(), c.tiles) << c.name;
        const auto image = source->image("tiles.png");
        ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error();
        EXPECT_EQ(image->pixels[0], (art_pack::Rgba{1, 2, 3, 255})) << c.name;
    }
}

// Only the extension's case differs from the other tests, so the check for ZIP files must ignore
// case.
TEST_F(ZipPack, AnyCaseOfTheExtensionOpensAnArchive) {
    const fs::path upper = dir / "Pack.ZIP";
    support::write_zip(upper, {{"pack.json", support::pack_json()}});
    auto source = Source::open(upper);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_EQ(source->manifest().value().name, "Test");
}

// Names are resolved under the manifest's folder and compared with exact case. Because of that,
// passing the full entry name MyPack/tiles.png looks under MyPack twice and finds nothing.
TEST_F(ZipPack, ImagePathsMatchEntryNamesExactly) {
    support::write_zip(zip, {{"MyPack/pack.json", support::pack_json()}, {"MyPack/tiles.png", support::tiny_png()}});
    auto source = Source::open(zip);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_EQ(source->location("Tiles.png").error(), "ZIP sheet is missing: Tiles.png");
    EXPECT_EQ(source->image("missing.png").error(), "ZIP sheet is missing: missing.png");
    EXPECT_EQ(source->location("MyPack/tiles.png").error(), "ZIP sheet is missing: MyPack/tiles.png");
    // The path rules run before the lookup, so a "./" prefix gets the relative-path message and
    // not the missing-sheet message.
    EXPECT_EQ(source->location("./tiles.png").error(), "pack files must use relative paths: ./tiles.png");

    // manifest() fails on the missing player.png while the empty tiles.png raises no error, so at
    // this stage only the presence of each sheet is checked.
    support::write_zip(zip, {{"pack.json", support::pack_json({"tiles.png"}, {"player.png"})}, {"tiles.png", ""}});
    auto missing_player = Source::open(zip);
    ASSERT_TRUE(missing_player.has_value());
    EXPECT_EQ(missing_player->manifest().error(), "ZIP sheet is missing: player.png");
}

TEST_F(ZipPack, RefusesHostileArchives) {
    const std::string manifest = support::pack_json();
    RawEntry link = raw("link.png", "/etc/passwd");
    // The Unix symbolic-link file type with rwx bits, placed in the high 16 bits of the external
    // attributes.
    link.attributes = 0120777u << 16;
    RawEntry encrypted = raw("secret.png", "xxxxxxxxxxxxxxxx");
    // Bit 0 of the general-purpose flags marks the entry as encrypted.
    encrypted.flags = 1;
    const struct {
        const char* name;
        std::vector<RawEntry> entries;
        std::string message;
    } cases[] = {
        {"parent folder", {raw("pack.json", manifest), raw("../x.png")}, "pack files must use relative paths: ../x.png"},
        {"absolute", {raw("pack.json", manifest), raw("/x.png")}, "pack files must use relative paths: /x.png"},
        {"drive letter", {raw("pack.json", manifest), raw("C:x.png")}, "pack files must use relative paths: C:x.png"},
        {"backslash", {raw("pack.json", manifest), raw("a\\b.png")}, "pack files must use relative paths: a\\b.png"},
        {"backslash folder", {raw("pack.json", manifest), raw("a\\")}, "pack files must use relative paths: a\\"},
        {"empty piece", {raw("pack.json", manifest), raw("a//b.png")}, "pack files must use relative paths: a//b.png"},
        {"only slashes", {raw("pack.json", manifest), raw("//")}, "pack files must use relative paths: "},
        {"symbolic link", {raw("pack.json", manifest), link}, "ZIP cannot contain symbolic links"},
        {"duplicate", {raw("pack.json", manifest), raw("tiles.png"), raw("tiles.png")}, "duplicate ZIP entry: tiles.png"},
        {"duplicate manifest", {raw("pack.json", manifest), raw("pack.json", manifest)}, "duplicate ZIP entry: pack.json"},
        {"no manifest", {raw("tiles.png")}, EXACTLY_ONE},
        {"not quite a manifest", {raw("mypack.json", manifest)}, EXACTLY_ONE},
        {"manifest folder only", {raw("pack.json/")}, EXACTLY_ONE},
        {"root and folder", {raw("pack.json", manifest), raw("extra/pack.json", manifest)}, EXACTLY_ONE},
        {"two folders", {raw("a/pack.json", manifest), raw("b/pack.json", manifest)}, EXACTLY_ONE},
        {"empty archive", {}, EXACTLY_ONE},
        {"encrypted", {raw("pack.json", manifest), encrypted}, "ZIP: No password provided"},
    };
    // Every case passes a pack.json check or fails before any entry is read; the expected message
    // alone tells which rule fired.
    for (const auto& c : cases) {
        support::write_raw_zip(zip, c.entries);
        EXPECT_EQ(open_error(zip), c.message) << c.name;
    }
}

// An entry counts as a link only when it has Unix link mode bits on an entry whose system is not
// 0. The DOS-system entry with link bits, an entry with zero attributes and a socket mode are all
// accepted.
TEST_F(ZipPack, OnlyUnixLinkModesAreLinks) {
    RawEntry dos = raw("tiles.png");
    dos.system = 0;
    dos.attributes = 0120777u << 16;
    RawEntry no_mode = raw("other.png");
    no_mode.attributes = 0;
    RawEntry socket = raw("socket.png");
    socket.attributes = 0140777u << 16;
    support::write_raw_zip(zip, {raw("pack.json", support::pack_json()), dos, no_mode, socket});
    EXPECT_EQ(open_error(zip), "(opened)");
}

// A wrong CRC passes open, because entries are not read there. It surfaces from manifest() as the
// reader's own text, without the "ZIP: " prefix.
TEST_F(ZipPack, ReadFailuresOfEntriesCarryTheReadersText) {
    RawEntry bad = raw("pack.json", support::pack_json());
    bad.crc = 0x12345678;
    support::write_raw_zip(zip, {bad});
    auto source = Source::open(zip);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_EQ(source->manifest().error(), "CRC error");
}

// A bare local header gets whatever message the reader gives, under the "ZIP: " prefix, and a PNG
// file is simply not an archive.
TEST_F(ZipPack, FilesThatAreNoArchivesFailInTheReader) {
    support::write_file(zip, "PK\x03\x04 but nothing more of an archive");
    EXPECT_TRUE(open_error(zip).starts_with("ZIP: ")) << open_error(zip);
    support::write_file(zip, support::tiny_png());
    EXPECT_EQ(open_error(zip), "ZIP: Not a zip archive");
    fs::remove(zip);
    // A named pipe must be refused with the same message; the test finishes only if open does not
    // wait for a writer.
    ASSERT_EQ(::mkfifo(zip.c_str(), 0600), 0);
    EXPECT_EQ(open_error(zip), "ZIP: Not a zip archive");
}

TEST_F(ZipPack, TruncatedOrCorruptedArchivesEndInAMessage) {
    support::write_zip(zip, {{"Pack/pack.json", support::pack_json({"tiles.png"})}, {"Pack/tiles.png", support::tiny_png()}});
    const std::string archive = support::read_file(zip);
    // Drives open, manifest and image in turn and stops at the first failure. Its results are
    // ignored, so a corrupted archive only has to end without a crash or a hang.
    const auto exercise = [&](const std::string& bytes) {
        support::write_file(zip, bytes);
        auto source = Source::open(zip);
        if (!source) return;
        if (auto manifest = source->manifest(); !manifest) return;
        (void)source->image("tiles.png");
    };
    // Every proper prefix of the archive, from empty up to one byte short, must fail to open or
    // fail to yield a manifest.
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        support::write_file(zip, archive.substr(0, cut));
        auto source = Source::open(zip);
        EXPECT_FALSE(source && source->manifest()) << cut;
    }
    for (std::size_t at = 0; at < archive.size(); ++at) {
        std::string corrupted = archive;
        // Flips every bit of one byte at a time, covering headers, the directory and the entry
        // data in turn.
        corrupted[at] = static_cast<char>(~corrupted[at]);
        exercise(corrupted);
    }
}

TEST_F(ZipPack, SizeLimitIsInclusive) {
    const std::vector<RawEntry> entries{raw("pack.json", support::pack_json())};
    const std::uint64_t size = support::raw_zip_size(entries);
    // The gap brings the file to exactly ZIP_SIZE_LIMIT bytes, which must still open; one more
    // byte gives the "1 GiB" message.
    support::write_raw_zip(zip, entries, gap(art_pack::source::ZIP_SIZE_LIMIT - size));
    ASSERT_EQ(fs::file_size(zip), art_pack::source::ZIP_SIZE_LIMIT);
    auto source = Source::open(zip);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_TRUE(source->manifest().has_value());

    support::write_raw_zip(zip, entries, gap(art_pack::source::ZIP_SIZE_LIMIT - size + 1));
    EXPECT_EQ(open_error(zip), "ZIP exceeds 1 GiB");
}

// Returns pack.json plus count - 1 empty entries f1, f2 and so on, so the archive holds count
// entries in total.
std::vector<RawEntry> many_entries(std::size_t count) {
    std::vector<RawEntry> entries{raw("pack.json", support::pack_json())};
    entries.reserve(count);
    for (std::size_t i = 1; i < count; ++i) entries.push_back(raw("f" + std::to_string(i)));
    return entries;
}

// ZIP64 is used so that the stored count can hold values above 65,535. Exactly 100,000 entries
// open and 100,001 do not.
TEST_F(ZipPack, EntryCountLimitIsInclusive) {
    support::write_raw_zip(zip, many_entries(100'000), zip64());
    EXPECT_EQ(open_error(zip), "(opened)");
    support::write_raw_zip(zip, many_entries(100'001), zip64());
    EXPECT_EQ(open_error(zip), "ZIP contains too many entries");
    // A 16-bit count that wrapped does not hide the entries behind it.
    support::write_raw_zip(zip, many_entries(100'001), wrapped_count(100'001));
    // The stored count claims only 34,465 entries here, so the refusal shows that the entries in
    // the directory are counted, not the header's claim.
    EXPECT_EQ(open_error(zip), "ZIP contains too many entries");
}

TEST_F(ZipPack, ReadsAreBoundedBeforeTheEntryEnds) {
    std::string text = support::pack_json();
    // Padding with spaces keeps the JSON valid while making the manifest exactly
    // MANIFEST_BYTE_LIMIT bytes; one more space must fail with the "16 MiB" message.
    text.resize(art_pack::source::MANIFEST_BYTE_LIMIT, ' ');
    support::write_zip(zip, {{"pack.json", text}});
    auto exact = Source::open(zip);
    ASSERT_TRUE(exact.has_value()) << exact.error();
    EXPECT_TRUE(exact->manifest().has_value());

    support::write_zip(zip, {{"pack.json", text + " "}});
    auto over = Source::open(zip);
    ASSERT_TRUE(over.has_value()) << over.error();
    EXPECT_EQ(over->manifest().error(), "pack file exceeds 16 MiB");

    RawEntry big = raw("big.png");
    // The entry's data is IMAGE_ENTRY_LIMIT + 1 zero bytes, one past the image limit.
    big.zeros = art_pack::source::IMAGE_ENTRY_LIMIT + 1;
    big.crc = 0;  // never reached: reading stops one byte past the limit
    support::write_raw_zip(zip, {raw("pack.json", support::pack_json({"big.png"})), big});
    auto image = Source::open(zip);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_TRUE(image->manifest().has_value());
    EXPECT_EQ(image->image("big.png").error(), "pack file exceeds 129 MiB");
}

}  // namespace
