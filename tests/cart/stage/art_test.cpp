/*
 * Exercises two routines of stage::data: remap_object_pixels, which rewrites the 4-bit pixels of
 * each whole 4-byte group in place, and StageData::install, which copies a tile upload's bytes
 * into the tile array. The remap cases keep pixel values 0 and 1 and raise the others by 7. The
 * install cases cover zero padding of short data, the missing-byte count, and the refusal of
 * ranges that run past the last tile.
 */
#include "cart/stage/data.hpp"

#include <gtest/gtest.h>

namespace {

using namespace stage::data;

// Takes the group by value, so each case's input stays intact for the comparison.
std::array<std::uint8_t, 4> remapped(std::array<std::uint8_t, 4> group) {
    remap_object_pixels(group);
    return group;
}

TEST(RemapObjectPixels, MovesPixelsUpWithCarry) {
    struct Case {
        std::array<std::uint8_t, 4> in, out;
    };
    const Case cases[] = {
        {{0x01, 0x23, 0x45, 0x67}, {0x01, 0x9A, 0xBC, 0xDE}},
        {{0x00, 0x00, 0x00, 0x09}, {0x00, 0x00, 0x00, 0x10}},  // 16: carry into the pixel before
        {{0x90, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01}},  // from the first pixel the carry wraps to the last
        {{0x88, 0x88, 0x88, 0x88}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{0x00, 0x00, 0x00, 0x29}, {0x00, 0x00, 0x00, 0xA0}},  // carry turns 2 into 3, then 3 moves to 10
        {{0x11, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x11}},
    };
    for (const Case& c : cases) EXPECT_EQ(remapped(c.in), c.out);
}

TEST(RemapObjectPixels, LeavesATrailingRemainderAlone) {
    std::vector<std::uint8_t> bytes{0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    remap_object_pixels(bytes);
    // Each pixel 2 becomes 9. The two bytes after the first whole group of four are left as they
    // are.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x99, 0x99, 0x99, 0x99, 0x22, 0x22}));
}

TEST(Install, PadsShortDataAndRefusesTransfersPastTheTileSet) {
    struct Case {
        std::size_t first, count, bytes;
        bool ok;
        std::size_t missing;
    };
    const Case cases[] = {
        {0, 4, 100, true, 28},
        {2044, 4, 128, true, 0},
        {2044, 5, 160, false, 0},
        {10, 1, 64, true, 0},  // extra data is ignored
        {2047, 1, 0, true, 32},
    };
    for (const Case& c : cases) {
        StageData data;
        data.stage = {2, 1, 3};
        std::vector<std::uint8_t> bytes(c.bytes, 0xAB);
        TileUpload upload{UploadKind::Object, "object $07", 0x1000, 0x1100, c.first, c.count, 0, false};
        auto r = data.install(upload, bytes);
        if (!c.ok) {
            ASSERT_FALSE(r.has_value());
            // The prefix "2-1 part 3" comes from data.stage {2, 1, 3}, and the name comes from the
            // upload.
            EXPECT_EQ(r.error(), "2-1 part 3: invalid tile transfer object $07");
            EXPECT_TRUE(data.uploads.empty());
            continue;
        }
        ASSERT_TRUE(r.has_value()) << r.error();
        ASSERT_EQ(data.uploads.size(), 1u);
        EXPECT_EQ(data.uploads[0].missing, c.missing);
        for (std::size_t i = 0; i < TILE_COUNT; ++i) EXPECT_EQ(data.loaded[i], i >= c.first && i < c.first + c.count);
        const render::Tile& last = data.tiles[c.first + c.count - 1];
        // This is the number of bytes that reach the last tile. For first 0, count 4 and 100
        // bytes, 100 − 96 = 4 bytes are 0xAB and 28 are zero. With no data the guard gives 0
        // rather than wrapping below zero.
        const std::size_t last_bytes = std::min<std::size_t>(32, c.bytes > 32 * (c.count - 1) ? c.bytes - 32 * (c.count - 1) : 0);
        for (std::size_t b = 0; b < 32; ++b) EXPECT_EQ(last.bytes[b], b < last_bytes ? 0xAB : 0) << b;
    }
}

}  // namespace
