/*
 * Checks that art_pack's PNG code turns every stored PNG form into RGBA pixels, and that it writes
 * RGBA files that read back unchanged. Test images are built in memory with the support encoder,
 * passed to decode_png, and compared pixel by pixel. Further tests check the size limits applied
 * before any pixel data, the reader's memory bound, and the reader's own messages for damaged
 * input. File-level read and write errors are checked against the system's text. The helpers
 * decoded and decode_error wrap decode_png so that a test gets either the pixels or the error
 * string.
 */
#include "art_pack/png.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/art_pack/png_writer.hpp"
#include "support/common/process.hpp"

namespace {

using art_pack::Rgba;
using support::PngImage;

// Views the string's bytes as unsigned bytes without copying, so the span is only valid while the
// string lives; every caller passes it straight into decode_png.
std::span<const std::uint8_t> bytes_of(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// A failed decode records a non-fatal failure carrying the reader's message and yields a default
// DecodedPng, so the comparisons that follow also fail instead of touching an empty result.
art_pack::DecodedPng decoded(const std::string& png) {
    auto result = art_pack::decode_png(bytes_of(png));
    if (!result) ADD_FAILURE() << result.error();
    return result.value_or(art_pack::DecodedPng{});
}

// Returns "(decoded)" on success, so an EXPECT_EQ against an expected message shows plainly that
// the decode succeeded when it should not have.
std::string decode_error(const std::string& png) {
    const auto result = art_pack::decode_png(bytes_of(png));
    if (result) return "(decoded)";
    return result.error();
}

// Builds a one-row image whose rows hold packed sample bytes; a caller needing more rows sets
// height afterwards, as the 4096-row test does.
PngImage image(std::uint32_t width, int color_type, int bit_depth, std::vector<std::uint8_t> rows) {
    PngImage i;
    i.width = width;
    i.height = 1;
    i.color_type = color_type;
    i.bit_depth = bit_depth;
    i.rows = std::move(rows);
    return i;
}

TEST(DecodePng, EveryStoredFormArrivesAsRgba) {
    // The 2-bit byte 0b00011011 packs indices 0, 1, 2, 3 from the high bits down, so the four
    // pixels pick the four palette entries in order.
    PngImage palette = image(4, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011});
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    PngImage palette_alpha = palette;
    palette_alpha.palette_alpha = {0, 128};  // entries beyond the list stay opaque
    PngImage grey_key = image(3, PNG_COLOR_TYPE_GRAY, 8, {5, 6, 5});
    // An 8-bit grey key of level 5: both pixels of level 5 decode with alpha 0, and the 6 stays
    // opaque.
    grey_key.transparent = std::array<std::uint16_t, 3>{5, 0, 0};
    PngImage rgb_key = image(2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4});
    rgb_key.transparent = std::array<std::uint16_t, 3>{1, 2, 3};
    // The 16-bit samples decode to their high bytes 0x12, 0x34, 0x56, but the key must match all
    // 16 bits, so this pixel becomes transparent.
    PngImage rgb16_key = image(1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x01});
    rgb16_key.transparent = std::array<std::uint16_t, 3>{0x12FF, 0x3400, 0x5601};
    // The expected pixels show how samples are scaled. At 2 bits, level 1 becomes 85 (255/3); at 4
    // bits, 0x1 becomes 17 (255/15). Samples of 16 bits keep only their high byte, so 0x12FF gives
    // 0x12 and 0x0001 gives 0x00.
    const struct {
        const char* name;
        PngImage png;
        std::vector<Rgba> pixels;
    } cases[] = {
        {"1-bit grey", image(4, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}},
        {"2-bit grey", image(4, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}),
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"4-bit grey", image(2, PNG_COLOR_TYPE_GRAY, 4, {0x1F}), {{17, 17, 17, 255}, {255, 255, 255, 255}}},
        {"8-bit grey", image(1, PNG_COLOR_TYPE_GRAY, 8, {77}), {{77, 77, 77, 255}}},
        {"16-bit grey", image(1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0xFF}), {{0x12, 0x12, 0x12, 255}}},
        {"grey with a transparent level", grey_key, {{5, 5, 5, 0}, {6, 6, 6, 255}, {5, 5, 5, 0}}},
        {"grey with alpha", image(1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 60}), {{200, 200, 200, 60}}},
        {"16-bit grey with alpha", image(1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xAB, 0xCD, 0x7F, 0x80}),
         {{0xAB, 0xAB, 0xAB, 0x7F}}},
        {"RGB", image(1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), {{1, 2, 3, 255}}},
        {"RGB with a transparent colour", rgb_key, {{1, 2, 3, 0}, {1, 2, 4, 255}}},
        {"16-bit RGB with a transparent colour", rgb16_key, {{0x12, 0x34, 0x56, 0}}},
        {"RGBA", image(1, PNG_COLOR_TYPE_RGBA, 8, {9, 8, 7, 6}), {{9, 8, 7, 6}}},
        {"16-bit RGBA", image(1, PNG_COLOR_TYPE_RGBA, 16, {0x12, 0xFF, 0x00, 0x01, 0xFF, 0x00, 0x80, 0x7F}),
         {{0x12, 0x00, 0xFF, 0x80}}},
        {"2-bit palette", palette, {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {100, 110, 120, 255}}},
        {"2-bit palette with alphas", palette_alpha,
         {{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}, {100, 110, 120, 255}}},
    };
    // Each case is encoded by the support writer and decoded again; the case name goes with every
    // expectation, so a failure names its format.
    for (const auto& c : cases) {
        const auto png = decoded(support::encode_png(c.png));
        EXPECT_EQ(png.width, c.png.width) << c.name;
        EXPECT_EQ(png.height, 1u) << c.name;
        EXPECT_EQ(png.pixels, c.pixels) << c.name;
    }
}

TEST(DecodePng, InterlacedDecodesLikePlain) {
    std::vector<Rgba> pixels;
    // A size of 13 x 11 is not a multiple of 8, so the Adam7 passes cover partial blocks. The
    // channel formulas wrap modulo 256 to vary every byte.
    for (std::uint32_t i = 0; i < 13 * 11; ++i) {
        pixels.push_back(Rgba{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                              static_cast<std::uint8_t>(i >> 1), static_cast<std::uint8_t>(255 - i)});
    }
    const auto plain = decoded(support::rgba_png(13, 11, pixels));
    const auto interlaced = decoded(support::rgba_png(13, 11, pixels, true));
    EXPECT_EQ(plain.pixels, pixels);
    // Compares the whole DecodedPng, dimensions included, so the interlaced image must match the
    // plain one in every field.
    EXPECT_EQ(interlaced, plain);
}

TEST(DecodePng, PixelLimitComesBeforeThePixelData) {
    // The limit is 64 MiB of RGBA, which is 16 Mi pixels or 4096 x 4096. One more row or column is
    // refused, and so is a product that would overflow 32 bits.
    const std::string too_large = "PNG exceeds 64 MiB decoded RGBA size";
    EXPECT_EQ(decode_error(support::png_header_only(4097, 4096)), too_large);
    EXPECT_EQ(decode_error(support::png_header_only(4096, 4097)), too_large);
    EXPECT_EQ(decode_error(support::png_header_only(0x7FFFFFFF, 0x7FFFFFFF)), too_large);
    // Past the pixel check, a header without image data fails in the reader.
    EXPECT_NE(decode_error(support::png_header_only(4096, 4096)), too_large);
    // libpng's own limit of a million pixels a side is not the rule.
    EXPECT_NE(decode_error(support::png_header_only(2'000'000, 1)), too_large);
    // The 2,000,000 x 1 header, about 8 MB as RGBA, stays under the limit, and its error must not
    // be libpng's width-limit text.
    EXPECT_EQ(decode_error(support::png_header_only(2'000'000, 1)).find("exceeds user limit"), std::string::npos);

    // A 1-bit grey image of exactly 4096 x 4096 takes 512 bytes per row. Each 0xF0 byte gives four
    // white pixels then four black ones, so pixel 0 is white and pixels 4 and the last are black.
    PngImage largest = image(4096, PNG_COLOR_TYPE_GRAY, 1, std::vector<std::uint8_t>(512 * 4096, 0xF0));
    largest.height = 4096;
    const auto png = decoded(support::encode_png(largest));
    ASSERT_EQ(png.pixels.size(), 4096u * 4096u);
    EXPECT_EQ(png.pixels[0], (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(png.pixels[4], (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(png.pixels.back(), (Rgba{0, 0, 0, 255}));
}

TEST(DecodePng, ReaderMemoryIsBounded) {
    // 16 Mi pixels of 16-bit RGBA pass the pixel limit, but a row of them
    // would take the reader 128 MiB.
    const std::string message = decode_error(support::png_header_only(16'777'216, 1, PNG_COLOR_TYPE_RGBA, 16));
    // The text comes from the reader, not from the decoder's own pixel-limit check.
    EXPECT_EQ(message, "Out of memory");
}

TEST(DecodePng, DamagedDataEndsInTheReadersMessage) {
    const std::string good = support::rgba_png(4, 4, std::vector<Rgba>(16, Rgba{1, 2, 3, 4}));
    const auto idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string bad_crc = good;
    // Reads only the low byte of the big-endian length that precedes the chunk type; that byte
    // holds the whole length for this small, uniform image.
    const std::size_t idat_length = static_cast<std::size_t>(static_cast<unsigned char>(good[idat - 1]));
    // Skipping the 4 type bytes and then the data length lands on the first byte of the IDAT
    // checksum.
    bad_crc[idat + 4 + idat_length] ^= 0x55;
    std::string bad_data = good;
    bad_data[idat + 6] ^= 0x7F;  // inside the zlib stream
    // The length is given explicitly because the literal contains NUL bytes.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "Read Error"},
        {"JPEG data", jpeg, "Not a PNG file"},
        {"signature only", good.substr(0, 8), "Read Error"},
        {"header cut short", good.substr(0, 20), "Read Error"},
        {"image data cut short", good.substr(0, idat + 10), "Read Error"},
        {"bad chunk checksum", bad_crc, "IDAT: CRC error"},
    };
    // Each message is matched exactly, so changing the reader's wording fails these cases.
    for (const auto& c : cases) EXPECT_EQ(decode_error(c.bytes), c.message) << c.name;
    // The inflater trips over the damage before the chunk's checksum is read.
    EXPECT_TRUE(decode_error(bad_data).starts_with("IDAT: ")) << decode_error(bad_data);

    // Every prefix of a valid PNG fails with a message, never more.
    for (std::size_t cut = 0; cut < good.size() - 12; ++cut) {
        // The final 12 bytes are the empty IEND chunk (length, type, checksum), so each cut ends
        // before IEND and must fail.
        const auto result = art_pack::decode_png(bytes_of(good.substr(0, cut)));
        EXPECT_FALSE(result.has_value()) << cut;
    }
}

// read_png reports a file that cannot be opened or read with the system's error text, and reports
// bad content with the decoder's text.
TEST(ReadPng, DecodesFilesAndNamesWhatStoodInTheWay) {
    support::TempDir dir;
    const std::vector<Rgba> pixels{{1, 2, 3, 4}, {5, 6, 7, 8}};
    support::write_file(dir / "two.png", support::rgba_png(2, 1, pixels));
    const auto png = art_pack::read_png(dir / "two.png");
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_EQ(png->pixels, pixels);

    EXPECT_EQ(art_pack::read_png(dir / "missing.png").error(), "No such file or directory");
    EXPECT_EQ(art_pack::read_png(dir.path()).error(), "Is a directory");
    // The first 40 bytes of a valid file stop partway through its chunks.
    support::write_file(dir / "short.png", support::rgba_png(2, 1, pixels).substr(0, 40));
    EXPECT_EQ(art_pack::read_png(dir / "short.png").error(), "Read Error");
    // A FIFO nobody writes to reads as empty rather than blocking.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_EQ(art_pack::read_png(dir / "fifo.png").error(), "Read Error");
}

TEST(WritePng, WritesRgbaThatReadsBackUnchanged) {
    support::TempDir dir;
    std::vector<Rgba> pixels;
    // Twelve pixels fill 4 x 3, and alpha varies as i * 23, so the writer must keep every channel
    // as given.
    for (std::uint8_t i = 0; i < 12; ++i) pixels.push_back({i, static_cast<std::uint8_t>(i * 20), 7, static_cast<std::uint8_t>(i * 23)});
    ASSERT_TRUE(art_pack::write_png(dir / "a.png", 4, 3, pixels).has_value());
    const auto png = art_pack::read_png(dir / "a.png");
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_EQ(png->width, 4u);
    EXPECT_EQ(png->height, 3u);
    EXPECT_EQ(png->pixels, pixels);

    // An existing file is emptied first.
    support::write_file(dir / "b.png", std::string(100000, 'x'));
    // Reading back a clean 1 x 1 image over 100000 bytes of 'x' shows that nothing of the old
    // content remains after the PNG.
    ASSERT_TRUE(art_pack::write_png(dir / "b.png", 1, 1, std::vector<Rgba>{{9, 8, 7, 6}}).has_value());
    EXPECT_EQ(art_pack::read_png(dir / "b.png")->pixels, (std::vector<Rgba>{{9, 8, 7, 6}}));
}

TEST(WritePng, FailuresCarryTheSystemsOrTheWritersText) {
    support::TempDir dir;
    const std::vector<Rgba> one{{1, 2, 3, 255}};
    // The parent folder "none" does not exist, so the open fails with the system's text.
    EXPECT_EQ(art_pack::write_png(dir / "none" / "a.png", 1, 1, one).error(), "No such file or directory");
    EXPECT_EQ(art_pack::write_png(dir.path(), 1, 1, one).error(), "Is a directory");
    // Two pixels are declared, but only one is supplied.
    EXPECT_EQ(art_pack::write_png(dir / "a.png", 2, 1, one).error(), "PNG pixels do not match the image size");
    // A zero-sized image is refused by the PNG writer's header check, and its message is passed
    // through unchanged.
    EXPECT_EQ(art_pack::write_png(dir / "zero.png", 0, 0, {}).error(), "Invalid IHDR data");
    // A device that takes no bytes: the failure shows when the buffer is written out.
    std::vector<Rgba> noise(256 * 256);
    // The pseudo-random pixels compress poorly, so the output is large enough to reach the device;
    // writes to /dev/full fail with ENOSPC.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = {static_cast<std::uint8_t>(i * 7919 >> 3), static_cast<std::uint8_t>(i * 31), static_cast<std::uint8_t>(i), 255};
    EXPECT_EQ(art_pack::write_png("/dev/full", 256, 256, noise).error(), "No space left on device");
}

}  // namespace
