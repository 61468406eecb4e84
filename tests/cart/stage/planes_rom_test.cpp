/*
 * Exercises the ROM-backed loaders of the stage planes module against an image built by the
 * support presets, comparing what they decode with the preset definitions the image was built
 * from. PlaneMap::load is checked for each MapData kind and for short or cut-off input,
 * BossPlanes::load for which substages carry boss planes and what each draws, lz_word_map_call for
 * recognising its call pattern, and BossRaster::apply for signals that read maps out of the image.
 * Failure cases patch a private copy of the image and compare exact error strings, so any change
 * to a loader's wording must be mirrored here.
 */
#include "cart/stage/planes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using play::hits::Signal;
using namespace stage::planes;

// Cells are stored row-major with COLUMNS cells per row; an empty optional marks a cell nothing
// has written, which the tests use to prove a drawing stopped where it should.
std::optional<std::uint16_t> at(const NameTable& t, std::size_t row, std::size_t col) { return t.cells[row * COLUMNS + col]; }

using cs::Built;

using cs::long_at;
using support::put_long;
using support::put_word;

TEST(PlaneMapLoad, EachDataKind) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    struct Case {
        std::uint32_t address;
        MapData data;
        const cs::PlaneMapDef& want;
    };
    // The indirect case's map address is found by reading the long at $32B4 and then the long it
    // points to, so its header lies apart from its cell data.
    const Case cases[] = {
        {b.written.lea_maps.at(0x30F4), MapData::Compressed, stages.lea_maps.at(0x30F4)},
        {b.written.lea_maps.at(0x312C), MapData::Raw, stages.lea_maps.at(0x312C)},
        {long_at(b.image, long_at(b.image, 0x32B4)), MapData::Indirect, stages.part_maps[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.data)));
        auto map = PlaneMap::load(b.image, c.address, c.data);
        ASSERT_TRUE(map.has_value()) << map.error();
        EXPECT_EQ(map->address, c.address);
        EXPECT_EQ(map->data, c.data);
        EXPECT_EQ(map->width, c.want.width);
        EXPECT_EQ(map->height, c.want.height);
        EXPECT_EQ(map->base_word, c.want.base_word);
        EXPECT_EQ(map->cells, c.want.cells);
        ASSERT_EQ(map->placements.size(), c.want.placements.size());
        for (std::size_t k = 0; k < map->placements.size(); ++k) {
            EXPECT_EQ(map->placements[k].command, c.want.placements[k].first);
            EXPECT_EQ(map->placements[k].flags, c.want.placements[k].second);
        }
        // The cell data follows a 6-byte header and 6 bytes per placement; with two placements it
        // starts 18 bytes past the map address.
        const std::uint32_t data_start = c.address + 6 + 6 * static_cast<std::uint32_t>(c.want.placements.size());
        // For an indirect map the bytes at data_start are not cells but a long holding the
        // stream's real start.
        if (c.data == MapData::Indirect) {
            EXPECT_EQ(map->stream_start, long_at(b.image, data_start));
        } else {
            EXPECT_EQ(map->stream_start, data_start);
        }
        // Byte-cell maps store one byte per cell and word maps two, so a 16 × 4 byte map is 64
        // bytes of raw data.
        const std::size_t bytes = c.want.cells.size() * (c.want.byte_cells ? 1 : 2);
        if (c.data == MapData::Raw) {
            EXPECT_EQ(map->stream_end, data_start + bytes);
        } else {
            // Packed streams are expected to take a 2-byte lead plus 9 bytes for each started
            // group of 8 data bytes: 64 bytes give 2 + 9 × 8 = 74, while 65 would give 2 + 9 × 9 =
            // 83.
            EXPECT_EQ(map->stream_end, map->stream_start + 2 + 9 * ((bytes + 7) / 8));
        }
        NameTable table(PLANE_B);
        ASSERT_TRUE(map->apply(table).has_value());
        // Each placement stamps every cell once, so the written count is cells times placements;
        // every placement of these maps must fall inside plane B for apply to succeed.
        EXPECT_EQ(table.written(), c.want.cells.size() * c.want.placements.size());
    }
}

TEST(PlaneMapLoad, ShortAndTruncatedData) {
    const Built& b = cs::default_build();
    const std::uint32_t compressed = b.written.lea_maps.at(0x30F4);
    const std::uint32_t raw = b.written.lea_maps.at(0x312C);
    struct Case {
        std::uint32_t address;
        MapData data;
        std::uint32_t patch_at;
        std::uint8_t patch;
        std::string message;
    };
    const Case cases[] = {
        // Twice the height: the stream holds half of it.
        {compressed, MapData::Compressed, compressed + 3, 3, fmt::format("short plane map at ${:06x}", compressed)},
        // Read as words, the byte cells come up short.
        {compressed, MapData::Compressed, compressed + 4, 0, fmt::format("short plane map at ${:06x}", compressed)},
        // A raw map reaching past the image.
        {raw, MapData::Raw, raw + 2, 0xFF, "truncated raw plane map"},
    };
    for (const Case& c : cases) {
        // Each case patches its own copy, so one corrupted byte never leaks into the next case or
        // into the shared default build.
        auto image = b.image;
        image[c.patch_at] = c.patch;
        if (c.data == MapData::Raw) {
            // Put the map at the end so 256 × 2 cells run out of image.
            const std::uint32_t to = static_cast<std::uint32_t>(image.size() - 40);
            std::copy_n(image.begin() + c.address, 40, image.begin() + to);
            // The load reads the moved copy near the image end, not the original at c.address,
            // whose cells would still fit.
            auto r = PlaneMap::load(image, to, c.data);
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), c.message);
            continue;
        }
        auto r = PlaneMap::load(image, c.address, c.data);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.message);
    }
    // The header itself cut short.
    std::vector<std::uint8_t> cut(b.image.begin(), b.image.begin() + compressed + 5);
    // The cut keeps only five bytes of the 6-byte header, so the failure comes from the byte
    // reader and names compressed + 5 rather than reporting a short map.
    EXPECT_EQ(PlaneMap::load(cut, compressed, MapData::Compressed).error(), fmt::format("truncated ROM byte at ${:06x}", compressed + 5));
}

// Covers rounds 1–7 and substages 1–3, 21 pairs; the outer result must succeed for each, and only
// 3-3, 4-3 and 5-3 carry boss planes in the inner optional.
TEST(BossPlanesLoad, OnlyThirdSubstagesOfRounds3To5) {
    const Built& b = cs::default_build();
    for (unsigned r = 1; r <= 7; ++r)
        for (unsigned s = 1; s <= 3; ++s) {
            auto planes = BossPlanes::load(b.image, r, s);
            ASSERT_TRUE(planes.has_value()) << planes.error();
            EXPECT_EQ(planes->has_value(), s == 3 && r >= 3 && r <= 5) << r << "-" << s;
        }
}

TEST(BossPlanesLoad, Corridor) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    auto planes = BossPlanes::load(b.image, 3, 3);
    ASSERT_TRUE(planes.has_value() && planes->has_value()) << planes.error();
    // std::get throws if 3-3 produced another variant, which fails the test instead of reading the
    // wrong fields.
    const auto& corridor = std::get<Corridor>((*planes)->kind);
    const cs::CorridorDef& c = stages.corridor;
    // The map at $C000: 16 × 4 cells of base $2000 + byte.
    EXPECT_EQ(at(corridor.plane_a, 0, 0), 0x2001);
    // Row 3, column 15 is the 64th and last cell of the 16 × 4 map.
    EXPECT_EQ(at(corridor.plane_a, 3, 15), 0x2000 + 64);
    // Strip i at $C400 + $80 i: bytes 4i..4i+3 of the same data.
    EXPECT_EQ(at(corridor.plane_a, 8, 0), 0x2101);
    // Row 15 is strip 7 ($C400 + $380 = $C780, and $780 / $80 = 15); its column 3 takes byte 31,
    // and the expected 32 fits data counting up from 1, as cell (0, 0) shows.
    EXPECT_EQ(at(corridor.plane_a, 15, 3), 0x2100 + 29 + 3);
    // Strips are four cells wide, so column 4 of a strip row stays unwritten.
    EXPECT_EQ(at(corridor.plane_a, 15, 4), std::nullopt);
    // The floor at $C800: first list S, S+P+Q twice, then S+P, S+P+Q+P twice; 8 × 2 cells.
    const std::uint32_t s = c.s, sp = c.s + c.p, spq = c.s + c.p + c.q, spqp = spq + c.p;
    // $C800 is row 16; each list long is written as four big-endian byte cells, so columns 0–3
    // hold S and columns 4–7 hold S+P+Q, whose low byte lands in column 7.
    EXPECT_EQ(at(corridor.plane_a, 16, 0), 0x2200 + (s >> 24));
    EXPECT_EQ(at(corridor.plane_a, 16, 4), 0x2200 + (spq >> 24));
    EXPECT_EQ(at(corridor.plane_a, 16, 7), 0x2200 + (spq & 0xFF));
    EXPECT_EQ(at(corridor.plane_a, 17, 0), 0x2200 + (s >> 24));  // the first list repeats
    (void)sp;
    (void)spqp;
    // The count adds the three parts: 64 map cells, 8 strips × 4 = 32, and the 8 × 2 floor = 16.
    EXPECT_EQ(corridor.plane_a.written(), 64u + 32u + 16u);
    // The Hydra head at $E800: 4 × 3 words.
    EXPECT_EQ(at(corridor.hydra, 16, 0), 0x0310);
    EXPECT_EQ(at(corridor.hydra, 18, 3), 0x0310 + 11);
    EXPECT_EQ(corridor.hydra.written(), 12u);
    EXPECT_EQ(corridor.first, 0x0040);
    EXPECT_EQ(corridor.second, -16);
}

TEST(BossPlanesLoad, GeneratedFloorListsInOrder) {
    // The operands of the corridor's floor: repeat 0, 16 x 1 cells (both lists
    // in one row), P = 1, Q = $10, S = $100.
    auto image = cs::default_build().image;
    image[0x31D3] = 0;
    // Sizes are stored one less than their value, which is why 0 at $3208 means a single row.
    put_word(image, 0x3204, 16 - 1);
    put_word(image, 0x3208, 1 - 1);
    put_long(image, 0x31D6, 0x00000001);
    put_long(image, 0x31DC, 0x00000010);
    put_long(image, 0x31E2, 0x00000100);
    auto planes = BossPlanes::load(image, 3, 3);
    ASSERT_TRUE(planes.has_value() && planes->has_value()) << planes.error();
    const auto& a = std::get<Corridor>((*planes)->kind).plane_a;
    // S = $100, S+P+Q = $111, S+P = $101, S+P+Q+P = $112, big-endian.
    const std::uint8_t want[16] = {0, 0, 1, 0, 0, 0, 1, 0x11, 0, 0, 1, 1, 0, 0, 1, 0x12};
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(at(a, 16, i), 0x2200 + want[i]) << i;
}

TEST(BossPlanesLoad, ShortCorridorData) {
    // The corridor routine's operands, patched.
    struct Case {
        std::function<void(std::vector<std::uint8_t>&)> patch;
        std::string message;
    };
    // Each patch changes one operand read by the corridor loader and expects its own message: the
    // first three enlarge a size past the data present, and the last moves the floor to $E000,
    // outside plane A.
    const Case cases[] = {
        {[](auto& image) { put_word(image, 0x31AA, 5 - 1); }, "short 3-3 corridor map"},        // map height
        {[](auto& image) { put_word(image, 0x316C, 9 - 1); }, "short 3-3 corridor strips"},     // strip length
        {[](auto& image) { put_word(image, 0x3208, 5 - 1); }, "short generated 3-3 floor"},     // floor height
        {[](auto& image) { put_long(image, 0x31FA, 0x60000003); }, "name-table write outside plane: $e000"},  // floor command
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps the patches from piling up.
        auto image = cs::default_build().image;
        c.patch(image);
        auto planes = BossPlanes::load(image, 3, 3);
        ASSERT_FALSE(planes.has_value());
        EXPECT_EQ(planes.error(), c.message);
    }
}

TEST(BossPlanesLoad, GunboatAndMech) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    auto gunboat = BossPlanes::load(b.image, 4, 3);
    ASSERT_TRUE(gunboat.has_value() && gunboat->has_value()) << gunboat.error();
    // The hull is a 6 × 2 block of words counting up from 0x4030 on plane A, so (1, 5) is its
    // twelfth and last cell.
    const auto& hull = std::get<GunboatHull>((*gunboat)->kind).plane_a;
    EXPECT_EQ(at(hull, 0, 0), 0x4030);
    EXPECT_EQ(at(hull, 1, 5), 0x4030 + 11);
    EXPECT_EQ(hull.written(), 12u);

    auto mech = BossPlanes::load(b.image, 5, 3);
    ASSERT_TRUE(mech.has_value() && mech->has_value()) << mech.error();
    const auto& body = std::get<MechBody>((*mech)->kind);
    // The mech body sits on plane B from row 45; base + 62 at (47, 20) makes it 3 rows of 21
    // words.
    EXPECT_EQ(at(body.plane_b, 45, 0), 0x2420);
    EXPECT_EQ(at(body.plane_b, 47, 20), 0x2420 + 62);
    EXPECT_EQ(body.palettes[0], stages.colour_lines[59]);
    EXPECT_EQ(body.palettes[1], stages.colour_lines[67]);
}

TEST(LzWordMap, RecognisesTheCallOnly) {
    const Built& b = cs::default_build();
    // The decoded call gives the stream address, the command, base word 0x4000, width 6 and height
    // 2.
    auto call = lz_word_map_call(b.image, 0x2DC18);
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(*call, (LzWordMapCall{b.written.gunboat_stream, 0x40000003, 0x4000, 6, 2}));
    // Flipping the low bit at any of these offsets inside the call pattern must make it
    // unrecognisable, and every such failure shares one message naming the call's address.
    for (std::uint32_t offset : {0u, 6u, 12u, 16u, 18u, 20u, 24u}) {
        auto image = b.image;
        image[0x2DC18 + offset] ^= 0x01;
        auto r = lz_word_map_call(image, 0x2DC18);
        ASSERT_FALSE(r.has_value()) << offset;
        EXPECT_EQ(r.error(), "no Func_00429A call at $02dc18");
    }
    // Too short a stream: 6 × 2 words need 24 bytes.
    auto image = b.image;
    image[0x2DC29] = 7;  // width 8
    NameTable t(PLANE_A);
    // 8 × 2 words need 32 bytes, more than the 24-byte stream holds, so the error names the
    // stream's address rather than the call's.
    EXPECT_EQ(apply_lz_word_map(t, image, 0x2DC18).error(), fmt::format("short LZ word map at ${:06x}", b.written.gunboat_stream));
    // An image ending 8 bytes into the call is reported as no call at all, not as a truncated
    // read.
    std::vector<std::uint8_t> cut(b.image.begin(), b.image.begin() + 0x2DC20);
    EXPECT_EQ(lz_word_map_call(cut, 0x2DC18).error(), "no Func_00429A call at $02dc18");
}

TEST(BossRasterRom, KabukiDoors) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    // A default Corridor gives the raster both planes, so every door has a plane A to draw on.
    BossRaster raster(BossPlanes{Corridor{}});
    struct Case {
        std::uint8_t door, frame;
        std::size_t row, col, rows;
        std::size_t skip;
    };
    // Per case: door, frame, expected top row and left column, row count, and source bytes skipped
    // before the first drawn row.
    const Case cases[] = {{0, 2, 1, 3, 10, 20}, {2, 5, 1, 27, 10, 20}, {3, 6, 12, 3, 11, 0}, {5, 1, 12, 27, 11, 0}};
    for (const Case& c : cases) {
        // Tag 0 draws a door: byte 1 picks the door and byte 2 the frame, whose value modulo 6
        // picks the source.
        ASSERT_TRUE(raster.apply(b.image, Signal::with_tag(0).set_byte(1, c.door).set_byte(2, c.frame)).has_value());
        const auto& source = stages.kabuki_sources[c.frame % 6];
        const auto word = [&](std::size_t r, std::size_t k) {
            // Each source row is 20 bytes, ten big-endian words, and 0x6080 is added to every
            // word; here doors 0 and 2 skip the first source row and draw 10, while doors 3 and 5
            // draw 11 from the start.
            const std::size_t i = c.skip + 20 * r + 2 * k;
            return static_cast<std::uint16_t>((source[i] << 8 | source[i + 1]) + 0x6080);
        };
        EXPECT_EQ(at(raster.plane_a->cells, c.row, c.col), word(0, 0)) << int{c.door};
        EXPECT_EQ(at(raster.plane_a->cells, c.row + c.rows - 1, c.col + 9), word(c.rows - 1, 9)) << int{c.door};
        // The row just under the door must stay unwritten.
        EXPECT_EQ(at(raster.plane_a->cells, c.row + c.rows, c.col), std::nullopt) << int{c.door};
    }
    // A door needs plane A.
    BossRaster mech(BossPlanes{MechBody{}});
    // Door 0 at row 1, column 3 is $C000 + $80 + 6 = $C086, which the mech's raster cannot reach
    // because it has no plane A.
    EXPECT_EQ(mech.apply(b.image, Signal::with_tag(0)).error(), "no boss-drawn plane at $c086");
}

TEST(BossRasterRom, MapsFromSignals) {
    const cs::Stages stages = cs::default_stages();
    Built b = cs::default_build();
    // A byte map at the end of the image: command $C000, base $0100, 2 × 1, bytes 7, 8.
    const std::uint32_t byte_map = static_cast<std::uint32_t>(b.image.size() - 12);
    const std::uint8_t bytes[12] = {0x40, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 7, 8};
    std::copy(std::begin(bytes), std::end(bytes), b.image.begin() + byte_map);

    BossRaster raster(BossPlanes{Corridor{}});
    ASSERT_TRUE(raster.apply(b.image, Signal::with_tag(2).set_long(4, 0x2D2EE)).has_value());  // the Hydra map, on plane B
    EXPECT_EQ(at(raster.plane_b->cells, 16, 0), 0x0310);
    ASSERT_TRUE(raster.apply(b.image, Signal::with_tag(4).set_long(4, 0x2DC18)).has_value());  // the hull, on plane A
    EXPECT_EQ(at(raster.plane_a->cells, 1, 5), 0x4030 + 11);
    // Tag 3 reads a byte map: each byte plus the base word becomes one cell, so 7 and 8 become
    // 0x0107 and 0x0108.
    ASSERT_TRUE(raster.apply(b.image, Signal::with_tag(3).set_long(4, byte_map)).has_value());
    EXPECT_EQ(at(raster.plane_a->cells, 0, 0), 0x0107);
    EXPECT_EQ(at(raster.plane_a->cells, 0, 1), 0x0108);

    // Offset 9 is the low byte of height − 1, so 3 rows of 2 need 6 bytes where only 2 follow.
    b.image[byte_map + 9] = 2;  // three rows: past the image
    EXPECT_EQ(raster.apply(b.image, Signal::with_tag(3).set_long(4, byte_map)).error(), "truncated byte map");
    // Tag 4 expects a Func_00429A call at its address, and the Hydra map at $2D2EE is not one.
    EXPECT_EQ(raster.apply(b.image, Signal::with_tag(4).set_long(4, 0x2D2EE)).error(), "no Func_00429A call at $02d2ee");
    BossRaster hull(BossPlanes{GunboatHull{}});
    // The hull's raster has no plane B, so the Hydra map's first cell at $E800 has nowhere to go.
    EXPECT_EQ(hull.apply(b.image, Signal::with_tag(2).set_long(4, 0x2D2EE)).error(), "no boss-drawn plane at $e800");
    // The word at $FFFFE is read, and the next one at $100000 lies past the image.
    EXPECT_EQ(hull.apply(b.image, Signal::with_tag(2).set_long(4, 0xFFFFE)).error(), "truncated ROM word at $100000");
}

}  // namespace
