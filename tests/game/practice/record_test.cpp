/*
 * Checks, by case tables, the field limits that keep one ghost sample in range, the frame count
 * and tick cap that make a whole practice record valid, and the sample's 16-byte size.
 */
#include "game/practice/record.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using practice::GhostFrame;
using practice::Record;

// Builds a record of `ticks` with `frames` default samples. The first GhostFrame case shows a
// default sample is in range, so here only the counts decide validity.
Record record(std::uint64_t ticks, std::size_t frames) {
    return Record{ticks, std::vector<GhostFrame>(frames)};
}

TEST(GhostFrame, IsInRangeUpToItsLimits) {
    struct Case {
        GhostFrame frame;
        bool in_range;
    };
    const Case cases[] = {
        {{}, true},
        {{.overlay = 255, .x = 65536, .y = -65536, .frame = 255, .mirror = true, .part = 31}, true},
        {{.overlay = {}, .part = 32}, false},
        {{.overlay = {}, .x = 65537}, false},
        {{.overlay = {}, .x = -65537}, false},
        {{.overlay = {}, .x = 0, .y = 65537}, false},
        {{.overlay = {}, .x = 0, .y = -65537}, false},
        {{.overlay = {}, .frame = 256}, false},
        {{.overlay = 256}, false},
        {{.overlay = 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame.in_range(), c.in_range) << c.frame.part << " " << c.frame.x;
}

TEST(Record, IsValidWithOneSamplePerTickPlusTheFirst) {
    struct Case {
        Record record;
        bool valid;
    };
    // Zero ticks fails even with one frame, so at least one tick is needed. 216000 ticks with
    // 216001 frames is the largest valid record.
    const Case cases[] = {
        {record(3, 4), true},
        {record(3, 3), false},
        {record(3, 5), false},
        {record(0, 1), false},
        {record(0, 0), false},
        {record(216000, 216001), true},
        {record(216001, 216002), false},
        // The tick count plus one wraps round to the empty frame list.
        {record(std::numeric_limits<std::uint64_t>::max(), 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.record.valid(), c.valid) << c.record.ticks << " ticks, " << c.record.frames.size() << " frames";
}

TEST(Record, IsInvalidWhenAnySampleIsOutOfRange) {
    Record r = record(2, 3);
    // Part 40 is past 31, the highest part accepted, so this one sample invalidates the record.
    r.frames[2].part = 40;
    EXPECT_FALSE(r.valid());
    r.frames[2].part = 31;
    r.frames[2].mirror = true;  // not checked
    EXPECT_TRUE(r.valid());
}

TEST(GhostFrame, TakesSixteenBytes) { EXPECT_EQ(sizeof(GhostFrame), 16u); }

}  // namespace
