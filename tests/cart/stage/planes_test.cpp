/*
 * Checks the stage planes module without a ROM image: NameTable bounds on the two 64-column
 * planes, how PlaneMap::apply stamps its cells at each placement with flips, mirroring and
 * base-word addition, write_byte_map, and how BossRaster is built from each kind of BossPlanes and
 * changes under each signal tag. Raster tests pass an empty image, so these tags must work from
 * the signal and the raster's own state. Several cases check that a failing write keeps whatever
 * was written before it.
 */
#include "cart/stage/planes.hpp"

#include <gtest/gtest.h>

namespace {

using play::hits::Signal;
using namespace stage::planes;

// Row-major lookup with COLUMNS cells per row; an empty optional is a cell nothing wrote.
std::optional<std::uint16_t> at(const NameTable& t, std::size_t row, std::size_t col) { return t.cells[row * COLUMNS + col]; }

// Plane A spans $C000–$DFFF and plane B $E000–$FFFF at two bytes per cell, so the index is
// (address − base) / 2: $C082 gives 65, row 1 column 1. Odd addresses and anything outside the
// table fail, and a failed write leaves the count at zero.
TEST(NameTable, WritesInsideThePlaneOnly) {
    struct Case {
        std::uint32_t base;
        std::uint64_t vram;
        std::optional<std::size_t> cell;
        const char* message;
    };
    const Case cases[] = {
        {PLANE_A, 0xC000, 0, ""},
        {PLANE_A, 0xC082, 65, ""},
        {PLANE_A, 0xDFFE, 4095, ""},
        {PLANE_A, 0xE000, std::nullopt, "name-table write outside plane: $e000"},
        {PLANE_A, 0xC001, std::nullopt, "name-table write outside plane: $c001"},
        {PLANE_B, 0xC000, std::nullopt, "name-table write outside plane: $c000"},
        {PLANE_B, 0xFFFE, 4095, ""},
        {PLANE_B, 0x10000, std::nullopt, "name-table write outside plane: $10000"},
        {PLANE_A, 0x0100, std::nullopt, "name-table write outside plane: $0100"},
    };
    for (const Case& c : cases) {
        NameTable t(c.base);
        auto r = t.write(c.vram, 0x1234);
        if (c.cell) {
            ASSERT_TRUE(r.has_value()) << std::hex << c.vram;
            EXPECT_EQ(t.cells[*c.cell], 0x1234);
            EXPECT_EQ(t.written(), 1u);
        } else {
            ASSERT_FALSE(r.has_value()) << std::hex << c.vram;
            EXPECT_EQ(r.error(), c.message);
            EXPECT_EQ(t.written(), 0u);
        }
    }
}

// $40010000 decoding to $0001 is the odd-address form used at the end of this test.
TEST(PlaneMap, PlacementCommandAddressesVram) {
    EXPECT_EQ(vram_address(0x40000003), 0xC000u);
    EXPECT_EQ(vram_address(0x60000003), 0xE000u);
    EXPECT_EQ(vram_address(0x40860003), 0xC086u);
    EXPECT_EQ(vram_address(0x40010000), 0x0001u);

    PlaneMap map;
    map.width = 1;
    map.height = 1;
    map.cells = {7};
    map.placements = {{0x40000003, 0}};
    NameTable a(PLANE_A);
    // Plane A accepts the $C000 placement, while the same map applied to plane B fails with that
    // address in the message.
    ASSERT_TRUE(map.apply(a).has_value());
    EXPECT_EQ(at(a, 0, 0), 7);
    NameTable b(PLANE_B);
    auto r = map.apply(b);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "name-table write outside plane: $c000");
    // Bit 16 of the command asks for an odd address.
    map.placements = {{0x40010003, 0}};
    EXPECT_EQ(map.apply(a).error(), "name-table write outside plane: $c001");
}

TEST(PlaneMap, FlipsAndMirrors) {
    struct Case {
        std::uint16_t flags;
        std::array<std::uint16_t, 4> expected;  // row 0 col 0, row 0 col 1, row 1 col 0, row 1 col 1
    };
    // Flag bits are ORed into every stamped cell besides changing the layout: $1000 reverses the
    // whole 2 × 2 order, $0800 reverses each row only, and with both set the order is the fully
    // reversed one.
    const Case cases[] = {
        {0x0000, {1, 2, 3, 4}},
        {0x1000, {0x1004, 0x1003, 0x1002, 0x1001}},  // turned 180°
        {0x0800, {0x0802, 0x0801, 0x0804, 0x0803}},  // rows mirrored
        {0x1800, {0x1804, 0x1803, 0x1802, 0x1801}},  // flip wins over mirror
        {0x0040, {1, 2, 3, 4}},                      // other flag bits are not OR-ed in
    };
    for (const Case& c : cases) {
        PlaneMap map;
        map.width = 2;
        map.height = 2;
        map.cells = {1, 2, 3, 4};
        map.placements = {{0x60000003, c.flags}};
        NameTable t(PLANE_B);
        ASSERT_TRUE(map.apply(t).has_value());
        EXPECT_EQ(at(t, 0, 0), c.expected[0]) << std::hex << c.flags;
        EXPECT_EQ(at(t, 0, 1), c.expected[1]) << std::hex << c.flags;
        EXPECT_EQ(at(t, 1, 0), c.expected[2]) << std::hex << c.flags;
        EXPECT_EQ(at(t, 1, 1), c.expected[3]) << std::hex << c.flags;
    }
}

// base_word is added with 16-bit wrap, so 0xFFFF + 1 gives 0 and 0xFFFF + 2 gives 1; the second
// placement at $E082 is row 1, column 1, so the map lands twice, four cells in all.
TEST(PlaneMap, BaseWordWrapsAndEveryPlacementIsStamped) {
    PlaneMap map;
    map.width = 1;
    map.height = 2;
    map.base_word = 0xFFFF;
    map.cells = {1, 2};
    map.placements = {{0x60000003, 0}, {0x60820003, 0}};
    NameTable t(PLANE_B);
    ASSERT_TRUE(map.apply(t).has_value());
    EXPECT_EQ(at(t, 0, 0), 0);
    EXPECT_EQ(at(t, 1, 0), 1);
    EXPECT_EQ(at(t, 1, 1), 0);
    EXPECT_EQ(at(t, 2, 1), 1);
    EXPECT_EQ(t.written(), 4u);

    // No placements: nothing written, no failure.
    map.placements.clear();
    NameTable empty(PLANE_B);
    ASSERT_TRUE(map.apply(empty).has_value());
    EXPECT_EQ(empty.written(), 0u);
}

// $FF00 − $E000 = $1F00 bytes, cell 3968, row 62; the third cell would be $10000, one past plane
// B, and the two cells already written stay.
TEST(PlaneMap, ACellPastTheTableFailsAndKeepsEarlierCells) {
    PlaneMap map;
    map.width = 1;
    map.height = 3;
    map.cells = {1, 2, 3};
    map.placements = {{0x7F000003, 0}};  // $FF00: row 62
    NameTable t(PLANE_B);
    auto r = map.apply(t);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "name-table write outside plane: $10000");
    EXPECT_EQ(at(t, 62, 0), 1);
    EXPECT_EQ(at(t, 63, 0), 2);
}

TEST(WriteByteMap, AddsTheBaseWordAndRefusesShortData) {
    NameTable t(PLANE_A);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    // $C100 is row 2; the bytes go row by row, three per row, each added to 0x8000.
    ASSERT_TRUE(write_byte_map(t, 0x41000003, 0x8000, 3, 2, bytes).has_value());  // $C100: row 2
    EXPECT_EQ(at(t, 2, 0), 0x8001);
    EXPECT_EQ(at(t, 2, 2), 0x8003);
    EXPECT_EQ(at(t, 3, 0), 0x8004);
    EXPECT_EQ(at(t, 3, 2), 0x8006);
    EXPECT_EQ(t.written(), 6u);
    // A 3 × 3 map needs 9 bytes and only 6 are given.
    EXPECT_FALSE(write_byte_map(t, 0x41000003, 0, 3, 3, bytes).has_value());
}

// Fixture with one marked cell on plane A, two Hydra cells on row 45 at columns 0 and 20 that
// differ in the 0x0800 bit, and the first and second values the raster starts from.
BossPlanes corridor_planes() {
    Corridor c;
    c.plane_a.cells[0] = 0x0101;
    c.hydra.cells[45 * COLUMNS] = 0x0202;  // row 45, column 0
    c.hydra.cells[45 * COLUMNS + 20] = 0x0A03;
    c.first = 100;
    c.second = -8;
    return BossPlanes{c};
}

// A corridor gives both planes and three colour lines; plane B's x starts at first (100), and each
// plane keeps a pristine copy of its cells for later restores.
TEST(BossRaster, FromBossPlanes) {
    const BossRaster corridor(corridor_planes());
    ASSERT_TRUE(corridor.plane_a && corridor.plane_b);
    EXPECT_EQ(corridor.colour_lines, 3);
    EXPECT_EQ(corridor.plane_b->x, 100);
    EXPECT_EQ(corridor.plane_b->y, 264);
    EXPECT_EQ(corridor.plane_a->pristine, corridor.plane_a->cells);

    // The mech raster has only plane B and the hull only plane A; signals that need the missing
    // plane fail.
    const BossRaster mech(BossPlanes{MechBody{}});
    EXPECT_FALSE(mech.plane_a);
    EXPECT_TRUE(mech.plane_b);
    EXPECT_EQ(mech.colour_lines, 4);

    const BossRaster hull(BossPlanes{GunboatHull{}});
    EXPECT_TRUE(hull.plane_a);
    EXPECT_FALSE(hull.plane_b);
    EXPECT_EQ(hull.colour_lines, 0);
}

// The hull owns plane A only, so any address from $C000 through $DFFF resolves and $E000 is
// refused.
TEST(BossRaster, TableByAddress) {
    BossRaster hull(BossPlanes{GunboatHull{}});
    EXPECT_TRUE(hull.table(0xC000).has_value());
    EXPECT_TRUE(hull.table(0xDFFF).has_value());
    auto r = hull.table(0xE000);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "no boss-drawn plane at $e000");
}

TEST(BossRaster, LineValues) {
    struct Case {
        Signal signal;
        bool plane_b;
        std::size_t first, last;  // lines changed, last exclusive
    };
    const Case cases[] = {
        {Signal::with_tag(8).set_byte(1, 220).set_byte(2, 10).set_word(4, 0xFF00), false, 220, 224},
        {Signal::with_tag(8).set_byte(1, 10).set_byte(2, 5).set_byte(3, 1).set_word(4, 0xFF00), true, 10, 15},
        {Signal::with_tag(8).set_byte(1, 10).set_byte(2, 0).set_word(4, 0xFF00), false, 10, 10},
        {Signal::with_tag(14).set_word(4, 0xFF00), false, 124, 224},
    };
    for (const Case& c : cases) {
        BossRaster raster(corridor_planes());
        // {} is an empty image; these tags never read it.
        ASSERT_TRUE(raster.apply({}, c.signal).has_value());
        const BossPlane& changed = c.plane_b ? *raster.plane_b : *raster.plane_a;
        const BossPlane& other = c.plane_b ? *raster.plane_a : *raster.plane_b;
        for (std::size_t line = 0; line < BossPlane::LINES; ++line)
            EXPECT_EQ(changed.lines[line], line >= c.first && line < c.last ? -256 : 0) << "line " << line;
        // The plane the signal does not name must stay all zero.
        EXPECT_EQ(other.lines, (std::array<std::int16_t, BossPlane::LINES>{}));
    }
}

TEST(BossRaster, FillAndRestore) {
    // Tag 5 fills a rectangle of byte-1 columns by byte-2 rows from the address in word 4 with the
    // word at 6; tag 6 restores such a rectangle from the pristine cells.
    BossRaster raster(corridor_planes());
    // Fill 2 × 2 cells at $C000 with $1111, then restore one column of them.
    ASSERT_TRUE(raster.apply({}, Signal::with_tag(5).set_byte(1, 2).set_byte(2, 2).set_word(4, 0xC000).set_word(6, 0x1111))
                    .has_value());
    const NameTable& a = raster.plane_a->cells;
    EXPECT_EQ(at(a, 0, 0), 0x1111);
    EXPECT_EQ(at(a, 1, 1), 0x1111);
    EXPECT_EQ(a.written(), 4u);
    ASSERT_TRUE(raster.apply({}, Signal::with_tag(6).set_byte(1, 1).set_byte(2, 2).set_word(4, 0xC000)).has_value());
    EXPECT_EQ(at(a, 0, 0), 0x0101);  // as loaded
    EXPECT_EQ(at(a, 1, 0), 0);       // unwritten when loaded: restored as 0
    EXPECT_EQ(at(a, 0, 1), 0x1111);
    // An empty rectangle changes nothing; a rectangle past the plane fails.
    ASSERT_TRUE(raster.apply({}, Signal::with_tag(5).set_byte(1, 0).set_byte(2, 9).set_word(4, 0xC000).set_word(6, 1))
                    .has_value());
    // $DF80 is row 63 of plane A, so the rectangle's second row falls at $E000 and fails, after
    // the zero-width fill above succeeded without writing.
    auto r = raster.apply({}, Signal::with_tag(5).set_byte(1, 1).set_byte(2, 2).set_word(4, 0xDF80).set_word(6, 1));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "name-table write outside plane: $e000");
    // Plane B by address.
    ASSERT_TRUE(raster.apply({}, Signal::with_tag(5).set_byte(1, 1).set_byte(2, 1).set_word(4, 0xE002).set_word(6, 7))
                    .has_value());
    // $E002 lies in plane B, so the fill picks its plane by address: row 0, column 1.
    EXPECT_EQ(at(raster.plane_b->cells, 0, 1), 7);
}

TEST(BossRaster, RasterBlock) {
    BossRaster raster(corridor_planes());
    Signal s = Signal::with_tag(7).set_byte(1, 1);
    // 48 words follow byte 1: the first 28 fill raster_rows and the next 20 raster_columns, so row
    // 27 is −16 + 27 = 11, column 0 is word 28 = 12 and column 19 is word 47 = 31.
    for (std::size_t k = 0; k < 48; ++k) s.set_word(2 + 2 * k, static_cast<std::uint16_t>(0xFFF0 + k));
    ASSERT_TRUE(raster.apply({}, s).has_value());
    const BossPlane& b = *raster.plane_b;
    EXPECT_TRUE(b.raster_active);
    EXPECT_EQ(b.raster_rows[0], -16);
    EXPECT_EQ(b.raster_rows[27], 11);
    EXPECT_EQ(b.raster_columns[0], 12);
    EXPECT_EQ(b.raster_columns[19], 31);
    EXPECT_FALSE(raster.plane_a->raster_active);

    BossRaster mech(BossPlanes{MechBody{}});
    // With byte 1 left at 0 the block targets plane A, which the mech lacks, so the error names
    // $C000.
    auto r = mech.apply({}, Signal::with_tag(7));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "no boss-drawn plane at $c000");
}

TEST(BossRaster, MechBodyMoves) {
    for (bool mirror : {false, true}) {
        BossRaster raster(corridor_planes());
        raster.plane_b->raster_active = true;
        // This overwrite must vanish, since the move redraws plane B from its pristine cells.
        raster.plane_b->cells.cells[45 * COLUMNS] = 0x7777;  // drawn over since loading
        // Tag 1 with byte 1 set mirrors; the longs at 4 and 8 move the plane, taking x from 100 to
        // 116 and y from 264 to 300 in this fixture.
        Signal s = Signal::with_tag(1).set_byte(1, mirror ? 1 : 0).set_long(4, 200).set_long(8, static_cast<std::uint32_t>(-4));
        ASSERT_TRUE(raster.apply({}, s).has_value());
        const BossPlane& b = *raster.plane_b;
        EXPECT_EQ(b.x, 116);
        EXPECT_EQ(b.y, 300);
        EXPECT_FALSE(b.raster_active);
        if (mirror) {
            // Mirroring swaps columns 0 and 20 and toggles 0x0800 in each cell, so 0x0202 becomes
            // 0x0A02 and 0x0A03 becomes 0x0203, and a cell empty before comes out as 0x0800.
            EXPECT_EQ(at(b.cells, 45, 20), 0x0A02);  // column 0, mirrored
            EXPECT_EQ(at(b.cells, 45, 0), 0x0203);   // column 20: horizontal flip cleared
            EXPECT_EQ(at(b.cells, 46, 5), 0x0800);   // unwritten
        } else {
            EXPECT_EQ(at(b.cells, 45, 0), 0x0202);
            EXPECT_EQ(at(b.cells, 45, 20), 0x0A03);
            EXPECT_EQ(at(b.cells, 46, 5), std::nullopt);
        }
    }
    BossRaster hull(BossPlanes{GunboatHull{}});
    // The hull has no plane B, so the move names $E000.
    EXPECT_EQ(hull.apply({}, Signal::with_tag(1)).error(), "no boss-drawn plane at $e000");
}

TEST(BossRaster, KabukiDoorOutOfRangeAndIgnoredTags) {
    BossRaster raster(corridor_planes());
    // Doors run 0–5, so door 6 is refused.
    auto r = raster.apply({}, Signal::with_tag(0).set_byte(1, 6));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "invalid kabuki door");
    const BossRaster before = raster;
    // These tags are ignored: each succeeds and the raster still equals the copy taken before.
    for (std::uint8_t tag : std::initializer_list<std::uint8_t>{9, 10, 11, 12, 13, 15, 17, 33})
        EXPECT_TRUE(raster.apply({}, Signal::with_tag(tag).set_byte(1, 1).set_word(4, 0xC000)).has_value());
    EXPECT_EQ(raster, before);
}

}  // namespace
