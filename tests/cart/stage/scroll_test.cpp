/*
 * Checks stage::scroll::ScrollModel, which turns a scroll routine address and part number into
 * band lists for each plane's horizontal scroll, per-column vertical values and flags such as
 * fixed camera values, arena hold, split line and drift. One table-driven test fixes each listed
 * routine's model fields, first column values and sample offsets at frame 10. The remaining tests
 * pin down offset's rounding, band coverage and 64-bit counter products, the column modes and span
 * tables, and the final boss's sine-driven hscroll and VSRAM values, using a ramp table that makes
 * each looked-up entry visible.
 */
#include "cart/stage/scroll.hpp"

#include <numeric>

#include <gtest/gtest.h>

namespace {

using stage::scroll::Band;
using stage::scroll::ColumnInputs;
using stage::scroll::Columns;
using stage::scroll::ColumnMode;
using stage::scroll::ScrollModel;

// Inputs under which every column mode gives a distinct value: camera y 100,
// vertical offset 3, wobble 2.5, frame 10, accumulator 1.0.
constexpr ColumnInputs INPUTS{0x10000, 0x28000, 3, std::int64_t{100} << 16, 10, 100};

std::uint32_t rows(const std::vector<Band>& bands) {
    return std::accumulate(bands.begin(), bands.end(), 0u, [](std::uint32_t n, const Band& b) { return n + b.rows; });
}

// One offset check; an empty expected value means the routine leaves that line's scroll unwritten.
struct Sample {
    bool plane_b;
    std::uint32_t line;
    std::int64_t camera_x;
    std::optional<std::int64_t> expected;
};

// reported is the routine the model names itself by, which can differ from the one asked for
// ($1F52 part 0 reports $1F68); column_a0 and column_b0 are column 0 of each plane under INPUTS.
struct RoutineCase {
    std::uint16_t routine;
    std::uint8_t part;
    std::uint16_t reported;
    std::uint32_t rows_a, rows_b;
    std::optional<std::int32_t> fixed_x, fixed_y;
    bool arena_hold;
    std::optional<std::uint32_t> split_line;
    std::int32_t drift;
    std::int32_t column_a0, column_b0;  // under INPUTS
    const char* note;
    std::vector<Sample> samples;  // frame 10
};

constexpr auto none = std::nullopt;

// Entries without samples still check every model field and both column values.
const std::vector<RoutineCase> ROUTINES = {
    {0x1E16, 0, 0x1E16, 0, 0, none, none, false, none, 0, 0, 0, "rts: no scroll writes", {{false, 0, 100, none}, {true, 0, 100, none}}},
    {0x1E18, 0, 0x1E18, 28, 28, none, 288, false, none, 0, 288, -24, "all rows 3/4 once $FF0199 bit 0 is set",
     {{false, 0, 100, 100}, {true, 0, 100, 38}, {true, 72, 100, 25}, {true, 160, 100, 38}, {true, 216, 100, 75}}},
    {0x1E88, 0, 0x1E88, 28, 28, none, none, false, none, 0, 100, -24, "", {{true, 56, 100, 13}, {true, 223, 100, 75}}},
    {0x1ED4, 0, 0x1ED4, 28, 28, none, 0, true, none, 0, 0, 0, "horse: counter $FF01B8 += 6 px per frame, no camera X term",
     {{false, 0, 100, 4}, {false, 136, 100, 60}, {true, 0, 100, 1}, {true, 200, 100, 90}}},
    {0x1F52, 0, 0x1F68, 28, 28, none, none, false, none, 0, 105, 6, "", {{true, 0, 100, 12}, {true, 0, -3, -1}}},
    {0x1F52, 1, 0x1F52, 28, 28, 0, none, true, none, 0, 100, 75,
     "tower: plane B per-column vscroll 3/4..1/8..3/4 of bY", {{false, 0, 100, 0}, {true, 0, 100, 0}}},
    {0x1F68, 2, 0x1F68, 28, 28, none, none, false, none, 0, 105, 6, "", {{true, 100, 100, 12}}},
    {0x1F7E, 0, 0x1F7E, 28, 0, none, none, false, none, 0, 105, 0, "plane B scroll is not written by this routine",
     {{true, 0, 100, none}}},
    {0x1F84, 0, 0x1F84, 28, 28, 0, none, true, none, 0, 100, 75,
     "tower: plane B per-column vscroll 3/4..1/8..3/4 of bY", {{true, 0, 100, 0}}},
    {0x202C, 0, 0x202C, 28, 28, none, 288, false, none, 0, 288, -24, "", {{true, 56, 100, 25}, {true, 136, 100, 50}}},
    {0x202C, 1, 0x202C, 28, 28, none, none, false, none, 0, 100, -24, "", {{true, 56, 100, 25}}},
    {0x207C, 0, 0x207C, 28, 28, none, none, false, none, 0, 100, -24,
     "plane A rows add a +/-4 px sine wave ($FF3A00 phase, table $9748)", {{true, 80, 100, -13}, {true, 0, 100, 50}}},
    {0x2366, 0, 0x2366, 0, 0, 0, 280, true, none, 0, 280, 0, "boss arena: hscroll and plane B vscroll written elsewhere",
     {{false, 0, 100, none}, {true, 0, 100, none}}},
    {0x2386, 0, 0x2386, 28, 28, none, 0, true, 200, 0, 0, 32,
     "surf: counters +8 px and +0.5 px per frame; 4-1 installs an H-interrupt at line 200",
     {{false, 0, 100, 5}, {false, 112, 100, 80}, {false, 176, 100, 120}, {true, 112, 100, 5}, {true, 216, 100, 120}}},
    {0x23C0, 0, 0x23C0, 28, 28, none, 256, true, none, 0, 256, 32,
     "surf arena: plane B as 4-1; plane A rows 3..27 and VSRAM are Boss4's hull scroll",
     {{false, 0, 100, 5}, {false, 24, 100, none}, {true, 0, 100, 5}}},
    {0x24AE, 0, 0x24AE, 28, 28, none, none, false, none, 0, 100, 0, "", {{true, 0, 100, 5}, {true, 80, 100, 13}}},
    {0x254A, 2, 0x254A, 28, 28, none, none, false, none, 0, 105, 268, "", {{true, 0, 102, 25}}},
    {0x254A, 3, 0x254A, 28, 28, none, none, false, none, 0, 105, 118, "", {{true, 0, -1, -1}}},
    {0x261C, 0, 0x261C, 28, 28, 0, none, true, none, 0, 100, 70,
     "column parallax: plane B per-column fractions of a -8 px/frame counter", {{true, 0, 100, 0}}},
    {0x261C, 1, 0x261C, 28, 28, 0, 32, true, none, 0, 100, 70,
     "column parallax: plane B per-column fractions of a -8 px/frame counter", {{true, 0, 100, 0}}},
    {0x2710, 1, 0x2710, 28, 0, none, 288, false, none, 0, 105, 25,
     "per-line plane B: even lines +0.375, odd lines -0.5 px per frame (plane_b_line_offset)", {{true, 0, 100, none}}},
    {0x2710, 2, 0x2710, 28, 0, none, none, false, none, 0, 105, 25,
     "per-line plane B: even lines +0.375, odd lines -0.5 px per frame (plane_b_line_offset)", {{false, 0, 100, 100}}},
    {0x2710, 6, 0x2710, 28, 0, none, 288, false, none, 0, 105, 25,
     "per-line plane B: even lines +0.375, odd lines -0.5 px per frame (plane_b_line_offset)", {}},
    {0x2776, 0, 0x2776, 28, 28, 0, -24, true, none, 0, -24, 256, "", {{false, 0, 100, 0}}},
    {0x27AA, 0, 0x27AA, 28, 28, none, 288, false, none, 0, 105, -24, "counter +4 px per frame; $33C8 sine bob",
     {{true, 0, 100, 30}, {true, 168, 100, 0}}},
    {0x27AA, 1, 0x27AA, 28, 28, 0, none, true, none, 0, 105, -24, "counter +4 px per frame; $33C8 sine bob",
     {{false, 0, 100, 0}, {true, 0, 100, 30}, {true, 216, 100, 30}}},
    {0x27AA, 2, 0x27AA, 28, 28, none, 288, false, none, 0, 105, 0, "counter +4 px per frame; $33C8 sine bob",
     {{true, 0, 100, 0}, {true, 80, 100, 5}}},
    {0x291C, 0, 0x291C, 28, 28, none, none, false, none, -1, 105, 25, "plane B Y decreases by one each frame",
     {{true, 0, 100, 50}}},
    {0x291C, 3, 0x291C, 28, 28, 0, none, true, none, -1, 105, 25, "plane B Y decreases by one each frame", {}},
    {0x295E, 0, 0x295E, 28, 28, 0, 272, true, none, 0, 0, 0, "final boss: sine wobble only when $FF005F = 7",
     {{false, 0, 100, 0}}},
};

TEST(ScrollModel, EveryRoutine) {
    for (const RoutineCase& c : ROUTINES) {
        SCOPED_TRACE(fmt::format("routine ${:04x} part {}", c.routine, c.part));
        // An error here means the routine and part pair is unknown to the model.
        auto m = ScrollModel::for_routine(c.routine, c.part);
        ASSERT_TRUE(m.has_value()) << m.error();
        EXPECT_EQ(m->routine, c.reported);
        EXPECT_EQ(rows(m->plane_a_bands), c.rows_a);
        EXPECT_EQ(rows(m->plane_b_bands), c.rows_b);
        EXPECT_EQ(m->fixed_camera_x, c.fixed_x);
        EXPECT_EQ(m->fixed_camera_y, c.fixed_y);
        EXPECT_EQ(m->arena_hold, c.arena_hold);
        EXPECT_EQ(m->split_line, c.split_line);
        EXPECT_EQ(m->vertical_drift, c.drift);
        EXPECT_EQ(m->note, c.note);
        EXPECT_EQ(ScrollModel::columns(m->plane_a_columns, INPUTS)[0], c.column_a0);
        EXPECT_EQ(ScrollModel::columns(m->plane_b_columns, INPUTS)[0], c.column_b0);
        for (const Sample& s : c.samples) {
            const auto& bands = s.plane_b ? m->plane_b_bands : m->plane_a_bands;
            // Every sample is read at frame 10, the frame the table's expectations assume.
            EXPECT_EQ(ScrollModel::offset(bands, s.line, s.camera_x, 10), s.expected)
                << (s.plane_b ? "plane B" : "plane A") << " line " << s.line << " camera x " << s.camera_x;
        }
    }
}

// The message gives the routine as four lowercase hex digits, leading zeros included.
TEST(ScrollModel, UnknownRoutineIsRefused) {
    auto m = ScrollModel::for_routine(0x1E17, 0);
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), "unknown scroll routine $1e17");
    EXPECT_EQ(ScrollModel::for_routine(0x0042, 0).error(), "unknown scroll routine $0042");
}

TEST(ScrollModel, OffsetRounding) {
    const auto band = [](std::int32_t num, std::int32_t den, std::uint8_t round_up) {
        return std::vector<Band>{{Band::CAMERA, 0, num, den, round_up, 28}};
    };
    struct Case {
        std::int32_t num, den;
        std::uint8_t round_up;
        std::int64_t camera_x, expected;
    };
    // With round_up set, a negative rate gives the negated rounded-up result for the positive
    // rate: −1/8 of 3 is −ceil(3/8) = −1, while 1/8 of −3 is ceil(−3/8) = 0; with round_up clear
    // both floor.
    const Case cases[] = {
        {-1, 8, 1, 3, -1},   // floor(-3/8)
        {1, 8, 1, 3, 1},     // ceiling(3/8)
        {1, 8, 1, -3, 0},    // ceiling(-3/8)
        {0, 8, 1, 1000, 0},  // no rate, no offset
        {1, 8, 0, 3, 0},     // floor(3/8)
        {1, 8, 0, -3, -1},   // floor(-3/8), remainder kept non-negative
        {3, 2, 1, 5, 8},     // ceiling(7.5)
        {-3, 2, 1, 5, -8},   // floor(-7.5)
        {1, 1, 1, -7, -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollModel::offset(band(c.num, c.den, c.round_up), 0, c.camera_x, 0), c.expected)
            << c.num << "/" << c.den << " round_up " << int{c.round_up} << " camera " << c.camera_x;
}

TEST(ScrollModel, OffsetPastTheLastBandIsNone) {
    const std::vector<Band> bands{{Band::CAMERA, 0, 1, 1, 1, 27}, {Band::CAMERA, 0, 1, 2, 1, 1}};
    EXPECT_EQ(ScrollModel::offset(bands, 223, 10, 0), 5);
    EXPECT_EQ(ScrollModel::offset(bands, 224, 10, 0), std::nullopt);
    EXPECT_EQ(ScrollModel::offset({}, 0, 10, 0), std::nullopt);
    // Kinds past 4 are not written either.
    EXPECT_EQ(ScrollModel::offset({{7, 0, 1, 1, 1, 28}}, 0, 10, 0), std::nullopt);
    // Kind 0 follows the camera like kind 1.
    EXPECT_EQ(ScrollModel::offset({{Band::CAMERA0, 0, 1, 2, 1, 28}}, 0, 9, 0), 5);
}

TEST(ScrollModel, CounterBandsAtLargeFrames) {
    // 0.5 px per frame for 2^40 frames: the product exceeds 32 bits.
    const std::vector<Band> bands{{Band::COUNTER, 0x8000, 7, 8, 1, 28}};
    const std::uint64_t frame = std::uint64_t{1} << 40;
    EXPECT_EQ(ScrollModel::offset(bands, 0, 0, frame), (std::int64_t{1} << 39) / 8 * 7);
}

TEST(ScrollModel, TowerColumns) {
    auto m = ScrollModel::for_routine(0x1F84, 0);
    ASSERT_TRUE(m.has_value());
    ColumnInputs in{};
    // Only camera y is set, to 64 in both forms; the columns run from 3/4 of it (48) at the edges
    // down to 1/8 (8) in the middle and back.
    in.camera_y_fixed = std::int64_t{64} << 16;
    in.camera_y = 64;
    const Columns expected{48, 48, 48, 40, 32, 32, 24, 16, 8, 8, 8, 8, 16, 24, 32, 32, 40, 48, 48, 48};
    EXPECT_EQ(ScrollModel::columns(m->plane_b_columns, in), expected);
}

TEST(ScrollModel, ParallaxColumns) {
    auto m = ScrollModel::for_routine(0x261C, 0);
    ASSERT_TRUE(m.has_value());
    // Frame 10: each weight step is 10 px; the middle pair follows the accumulator (1.0 × 8 >> 3).
    const Columns expected{70, 70, 60, 60, 50, 40, 30, 20, 10, 1, 1, 10, 20, 30, 40, 50, 60, 60, 70, 70};
    EXPECT_EQ(ScrollModel::columns(m->plane_b_columns, INPUTS), expected);
}

TEST(ScrollModel, ColumnModes) {
    using namespace stage::scroll;
    struct Case {
        ColumnMode mode;
        std::int32_t expected;
    };
    ColumnInputs negative = INPUTS;
    negative.camera_y = -9;
    negative.wobble = -0x8000;  // -0.5: its integer part is -1
    // CameraYOffset adds the offset and the wobble's integer part; Shifted shifts arithmetically,
    // rounding toward minus infinity, then adds its constant: −9 >> 2 = −3 and (−9 >> 3) + 256 =
    // 254. Each mode gives the same value in all 20 columns.
    const Case cases[] = {
        {CameraY{}, -9},           {CameraYOffset{}, -9 + 3 - 1}, {Constant{-24}, -24}, {Shifted{2, 0}, -3},
        {Shifted{3, 256}, 254},    {Blank{}, 0},
    };
    for (const Case& c : cases) {
        const Columns cols = ScrollModel::columns(c.mode, negative);
        for (std::int32_t v : cols) EXPECT_EQ(v, c.expected) << "mode " << c.mode.index();
    }
    // A span table that runs out fills the rest with zeros; a span of count 0 fills nothing.
    const Table short_table{{{0, 0, 8, 0}, {0, 0, 8, 3}}};
    const Columns cols = ScrollModel::columns(short_table, INPUTS);
    EXPECT_EQ(cols[0], 100 * 8 / 8);
    EXPECT_EQ(cols[2], 100);
    EXPECT_EQ(cols[3], 0);
    EXPECT_EQ(cols[19], 0);
}

rom::Sine ramp_sine() {
    rom::Sine sine;
    // Entry i holds (i − 512) × 64, −32768 at index 0 and rising by 64, so each expected value
    // traces back to one table index.
    for (int i = 0; i < 1024; ++i) sine.values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i - 512) * 64);
    return sine;
}

TEST(ScrollModel, FinalBossWobble) {
    const rom::Sine sine = ramp_sine();
    // Lines before 24 and from 224 on get no wobble.
    EXPECT_EQ(ScrollModel::final_boss_hscroll(23, 1, sine), std::make_pair(0, 0));
    EXPECT_EQ(ScrollModel::final_boss_hscroll(224, 1, sine), std::make_pair(0, 0));
    // Line 24, frame 1: entries 32, 17 and 2 of the table.
    EXPECT_EQ(ScrollModel::final_boss_hscroll(24, 1, sine), std::make_pair(-4, -126));
    // Line 223 (L = 199), frame 3: entries (64·8 + 96) & $3E0 = 608, (105 + 6368) >> 1 & $3FF = 164,
    // (3781 + 12) >> 1 = 1896 & $3FF = 872.
    EXPECT_EQ(ScrollModel::final_boss_hscroll(223, 3, sine), std::make_pair(5, -44 + 45));

    // final_boss_vsram gives plane A and plane B columns; at frame 1 plane B is all zero and plane
    // A repeats every 16 columns.
    const auto [a, b] = ScrollModel::final_boss_vsram(1, sine);
    EXPECT_EQ(a[0], -4);
    EXPECT_EQ(a[1], -3);
    EXPECT_EQ(a[17], a[1]);  // columns repeat every 16
    EXPECT_EQ(b, Columns{});
}

}  // namespace
