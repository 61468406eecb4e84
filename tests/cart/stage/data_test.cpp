/*
 * Tests StageData::load, which assembles a stage part from the preset cartridge. It also tests the
 * layout run-length decoder, the special-mode and runtime-flag derivation, the text report and
 * final_boss_arena. Most cases build the default cartridge, patch a copy, and compare either
 * load's fields or its error, which carries a stage-and-part prefix only for some failures. In the
 * layout stream a count byte c and a value give c + 1 copies, FF n introduces n literal bytes, and
 * FF FF ends the stream, with the output capped at 8192 bytes. Reports are compared as whole
 * strings or searched for single lines.
 */
#include "cart/stage/data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using stage::data::StageData;
using Image = std::vector<std::uint8_t>;

using cs::build;
using cs::Built;

using cs::long_at;
using support::put_long;
using support::put_word;

// Where the metatile table's start and end pointers of 1-1 are kept.
std::uint32_t metatile_pair(const Image& image) { return long_at(image, 0xFF23E); }

TEST(StageDataLoad, BadPartsEndInTheirMessage) {
    // 1-1 part 0's layout: runs of 28 zeros and 4 ones per column, the last run ending 4 bytes before the end.
    const auto layout_end = [](const cs::Written& w) {
        // This is the stream's start plus the length of its re-encoded layout, which lands just
        // past the FF FF end marker. So the last run's count byte lies 4 bytes before it.
        return w.layouts.at({1, 1, 0}) +
               static_cast<std::uint32_t>(cs::encode_layout_rle(cs::default_stages().rounds[0].substages[0].parts[0].layout).size());
    };
    struct Case {
        const char* what;
        stage::id::StageId stage;
        std::function<void(Image&, const cs::Written&)> patch;
        std::string message;
    };
    // Each patch breaks one thing. Raising the last run's count by one leaves a partial line. A
    // 2049-byte metatile table exceeds the 2048 bytes load accepts. Byte 16 at offset 1 is the
    // value of the first run, while the table holds only metatiles 0..15.
    const Case cases[] = {
        {"part past the last", {1, 1, 2}, {}, "1-1 part 2: substage has 2 parts"},
        {"stride 31", {1, 1, 0}, [](Image& b, const cs::Written&) { put_word(b, 0x1A0C + 12, 31); },  // camera row 0
         "1-1 part 0: unsupported layout stride 31"},
        {"pattern past the image", {2, 1, 0}, [](Image& b, const cs::Written&) { put_long(b, 0x2D40, 0xFFFF8); },
         "short layout pattern"},
        {"layout of 2049 bytes", {1, 1, 0}, [&](Image& b, const cs::Written& w) { ++b[layout_end(w) - 4]; },  // the last run one longer
         "1-1 part 0: incomplete layout line"},
        // A stream whose first pair is the end marker: no line at all, in a
        // horizontal part and a vertical one.
        {"layout of no lines", {1, 1, 0}, [](Image& b, const cs::Written& w) { put_word(b, w.layouts.at({1, 1, 0}), 0xFFFF); },
         "1-1 part 0: empty layout"},
        {"vertical layout of no lines", {1, 2, 0},
         [](Image& b, const cs::Written& w) { put_word(b, w.layouts.at({1, 2, 0}), 0xFFFF); }, "1-2 part 0: empty layout"},
        {"metatile end before start", {1, 1, 0},
         [](Image& b, const cs::Written& w) { put_long(b, metatile_pair(b) + 4, w.metatile_tables.at({1, 1}).first - 8); },
         "1-1 part 0: invalid metatile table"},
        {"metatile table of 2049 bytes", {1, 1, 0},
         [](Image& b, const cs::Written& w) { put_long(b, metatile_pair(b) + 4, w.metatile_tables.at({1, 1}).first + 2049); },
         "1-1 part 0: invalid metatile table"},
        {"layout byte 16 of 16 metatiles", {1, 1, 0}, [](Image& b, const cs::Written& w) { b[w.layouts.at({1, 1, 0}) + 1] = 16; },
         "1-1 part 0: layout references unknown metatile"},
        {"collision past the image", {1, 1, 0},
         [](Image& b, const cs::Written&) {
             // The 1920-byte metatile table passes the size check. But the collision table starts
             // at the metatile end and spans 256 bytes, so it runs past the image.
             put_long(b, metatile_pair(b), 0xFF800);
             put_long(b, metatile_pair(b) + 4, 0xFFF80);
         },
         "short collision table"},
        {"metatile pointers cut", {1, 1, 0}, [](Image& b, const cs::Written&) { b.resize(0xFF240); },
         "truncated ROM word at $0ff240"},
        {"overlay on plane B", {2, 1, 0}, [](Image& b, const cs::Written&) { put_long(b, 0x2EB4, 0x60000003); },  // its MOVE.L
         "name-table write outside plane: $e000"},
        {"overlay one row short", {2, 1, 0}, [](Image& b, const cs::Written&) { put_word(b, 0x2EC2, 2); },  // height - 1
         "short plane A overlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built b = cs::default_build();
        // A fresh build per case keeps one patch from leaking into the next. The first case has no
        // patch and fails only because part 2 does not exist.
        if (c.patch) c.patch(b.image, b.written);
        const auto d = StageData::load(b.image, c.stage);
        ASSERT_FALSE(d.has_value());
        EXPECT_EQ(d.error(), c.message);
    }
}

TEST(StageDataLoad, MetatileTablesUpTo256Metatiles) {
    Built b = cs::default_build();
    // 2048 bytes at 8 per metatile gives exactly 256 metatiles, the largest table load accepts.
    put_long(b.image, metatile_pair(b.image) + 4, b.written.metatile_tables.at({1, 1}).first + 2048);
    const auto d = StageData::load(b.image, {1, 1, 0});
    ASSERT_TRUE(d.has_value()) << d.error();
    EXPECT_EQ(d->metatiles.size(), 256u);
    EXPECT_EQ(d->collision_table.first, d->metatile_table.first + 2048);
}

TEST(StageDataLoad, ARaggedMetatileTableEndsInTheCollisionTable) {
    struct Case {
        std::uint32_t bytes;
        std::size_t metatiles;
    };
    // The metatile count rounds up to whole 8-byte entries: 12 and 9 bytes both give 2, and 2047
    // gives 256.
    for (const Case c : {Case{12, 2}, Case{9, 2}, Case{2047, 256}}) {
        SCOPED_TRACE(c.bytes);
        Built b = cs::default_build();
        const std::uint32_t start = b.written.metatile_tables.at({1, 1}).first;
        const std::uint32_t end = start + c.bytes;
        put_long(b.image, metatile_pair(b.image) + 4, end);
        const auto d = StageData::load(b.image, {1, 1, 0});
        ASSERT_TRUE(d.has_value()) << d.error();
        ASSERT_EQ(d->metatiles.size(), c.metatiles);
        // The collision table starts right at the stated end, even when that end is not a multiple
        // of 8.
        EXPECT_EQ(d->collision_table.first, end);
        // The last metatile's words run on past the table's end.
        const std::uint32_t last = start + 8 * static_cast<std::uint32_t>(c.metatiles - 1);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t at = last + 2 * k;
            EXPECT_EQ(d->metatiles.back()[k], b.image[at] << 8 | b.image[at + 1]) << k;
        }
    }
}

TEST(StageDataLoad, PartFieldsFromTheSection) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    struct Case {
        stage::id::StageId stage;
        stage::data::Orientation orientation;
        stage::flags::SpecialMode mode;
        bool plane_a, boss_planes;
        std::size_t plane_b_maps;
    };
    using O = stage::data::Orientation;
    using M = stage::flags::SpecialMode;
    const Case cases[] = {
        {{1, 1, 0}, O::Horizontal, M::Normal, false, false, 1},
        {{1, 2, 0}, O::Vertical, M::Normal, false, false, 2},
        {{1, 3, 0}, O::Horizontal, M::BossArena, false, false, 0},
        {{2, 1, 0}, O::Horizontal, M::Horse, true, false, 1},   // overlays stamped on plane A
        {{2, 1, 1}, O::Horizontal, M::Horse, false, false, 1},  // no overlay bit
        {{3, 3, 0}, O::Horizontal, M::BossArena, false, true, 0},
        {{4, 1, 0}, O::Horizontal, M::Surf, true, false, 1},
        {{4, 1, 2}, O::Horizontal, M::Surf, false, false, 1},  // round 4 stamps no overlay in part 2
        {{6, 3, 0}, O::Vertical, M::BossArena, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}", c.stage));
        const auto d = StageData::load(b.image, c.stage);
        ASSERT_TRUE(d.has_value()) << d.error();
        // Round and substage in StageId count from 1, while the part counts from 0.
        const auto& part = stages.rounds[c.stage.round - 1u].substages[c.stage.substage - 1u].parts[c.stage.part];
        EXPECT_EQ(d->stage, c.stage);
        EXPECT_EQ(d->section.words, part.words);
        // Word 7 becomes the mode flags and word 13 the autoscroll. The palette effect checked
        // below is the low three bits of word 7.
        EXPECT_EQ(d->mode_flags, part.words[7]);
        EXPECT_EQ(d->autoscroll, part.words[13]);
        EXPECT_EQ(d->orientation, c.orientation);
        EXPECT_EQ(d->special_mode, c.mode);
        EXPECT_EQ(d->plane_a.has_value(), c.plane_a);
        EXPECT_EQ(d->boss_planes.has_value(), c.boss_planes);
        EXPECT_EQ(d->plane_b.maps.size(), c.plane_b_maps);
        EXPECT_EQ(d->bounds.stride, 32);
        // The default preset gives a stride of 32 and 0x85 at collision index 3, and both are
        // expected for every part in this list.
        EXPECT_EQ(d->collision[3], 0x85);
        EXPECT_EQ(d->palette_effect(), part.words[7] & 7);
    }
}

TEST(StageDataLoad, LayoutFromPatternOrStream) {
    cs::Stages stages = cs::default_stages();
    // 300 rows: the stream is cut at 256.
    stages.rounds[0].substages[0].parts[1].layout = cs::horizontal_layout(300, 28, 1);
    const Built b = build(stages);

    const auto pattern = StageData::load(b.image, {4, 1, 0});
    ASSERT_TRUE(pattern.has_value()) << pattern.error();
    const std::uint32_t at = long_at(b.image, 0x2D4A);
    EXPECT_EQ(pattern->layout_source, stage::data::LayoutSource(stage::data::Pattern{at, 16}));
    // The 16-byte pattern fills the first 16 bytes of each of the 256 rows of 32 bytes, and the
    // rest stay zero, as rows 0 and 255 show.
    ASSERT_EQ(pattern->layout.size(), 8192u);
    for (std::size_t row : {0u, 255u}) {
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(pattern->layout[32 * row + i], stages.layout_patterns[1][i]);
        for (std::size_t i = 16; i < 32; ++i) EXPECT_EQ(pattern->layout[32 * row + i], 0);
    }

    const auto whole = StageData::load(b.image, {1, 1, 0});
    ASSERT_TRUE(whole.has_value()) << whole.error();
    const std::uint32_t start = b.written.layouts.at({1, 1, 0});
    const auto encoded = cs::encode_layout_rle(stages.rounds[0].substages[0].parts[0].layout);
    EXPECT_EQ(whole->layout_source,
              stage::data::LayoutSource(stage::data::Rle{start, start + static_cast<std::uint32_t>(encoded.size()), false}));
    EXPECT_EQ(whole->layout, stages.rounds[0].substages[0].parts[0].layout);

    const auto cut = StageData::load(b.image, {1, 1, 1});
    ASSERT_TRUE(cut.has_value()) << cut.error();
    EXPECT_EQ(cut->layout.size(), 8192u);
    ASSERT_TRUE(std::holds_alternative<stage::data::Rle>(cut->layout_source));
    EXPECT_TRUE(std::get<stage::data::Rle>(cut->layout_source).truncated);
}

// The run-length stream at $2000 of a cartridge holding `bytes` there.
Result<stage::data::RleLayout> rle(const std::vector<std::uint8_t>& bytes, std::size_t cut = 0) {
    support::Cartridge cart;
    cart.bytes(0x2000, bytes);
    Image image = cart.image();
    // A cut of 0 keeps the whole image. Any other value shortens it, so reads at or past that
    // address fail.
    if (cut != 0) image.resize(cut);
    return stage::data::layout_rle(image, 0x2000);
}

TEST(LayoutRle, RunsLiteralsAndTheLimit) {
    // Gives n pairs of count c and value v, each pair decoding to c + 1 bytes.
    const auto runs = [](std::size_t n, std::uint8_t c, std::uint8_t v) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), {c, v});
        return out;
    };
    const auto cat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // FF 00 followed by the 256 bytes 0..255.
    std::vector<std::uint8_t> literals{0xFF, 0x00};
    for (int i = 0; i < 256; ++i) literals.push_back(static_cast<std::uint8_t>(i));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
        std::size_t length;
        std::uint32_t end;  // from $2000
        bool truncated;
        std::size_t probe;
        std::uint8_t probe_value;
    };
    // A run with count 127 gives 128 bytes, so 64 runs make exactly 8192 bytes. Past the cap, the
    // end lies just after the last byte read, and the overflowing run's pair counts as read. After
    // 63 runs (8064 bytes) only 128 of the 256 literals are read, which gives an end of 126 + 2 +
    // 128.
    const Case cases[] = {
        {"one run", {31, 7, 0xFF, 0xFF}, 32, 4, false, 31, 7},
        {"FF 00 copies 256", cat(literals, {0xFF, 0xFF}), 256, 260, false, 255, 255},
        {"FF 01 copies one", {0xFF, 0x01, 0xAB, 0x00, 0x05, 0xFF, 0xFF}, 2, 7, false, 1, 5},
        {"exactly 8192, then the end", cat(runs(64, 127, 3), {0xFF, 0xFF}), 8192, 130, false, 8191, 3},
        {"a run past 8192", cat(runs(64, 127, 3), {0x00, 0x05, 0xFF, 0xFF}), 8192, 130, true, 8191, 3},
        {"literals past 8192", cat(runs(63, 127, 3), cat(literals, {0xFF, 0xFF})), 8192, 126 + 2 + 128, true, 8191, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = rle(c.stream);
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(r->bytes.size(), c.length);
        EXPECT_EQ(r->end, 0x2000 + c.end);
        EXPECT_EQ(r->truncated, c.truncated);
        EXPECT_EQ(r->bytes[c.probe], c.probe_value);
    }
}

TEST(LayoutRle, StreamsRunningOffTheImage) {
    struct Case {
        std::vector<std::uint8_t> stream;
        std::size_t cut;
        std::string message;
    };
    // Each cut removes the next byte the decoder needs: the FF FF marker at $2002, a run's value
    // at $2001, the third literal at $2004, or the literal count at $2001.
    const Case cases[] = {
        {{3, 7, 0xFF, 0xFF}, 0x2002, "truncated ROM byte at $002002"},
        {{3, 7, 0xFF, 0xFF}, 0x2001, "truncated ROM byte at $002001"},
        {{0xFF, 0x03, 1, 2, 3}, 0x2004, "truncated ROM byte at $002004"},
        {{0xFF, 0x03, 1, 2, 3}, 0x2001, "truncated ROM byte at $002001"},
    };
    for (const Case& c : cases) {
        const auto r = rle(c.stream, c.cut);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(SpecialMode, FromTheModeFlags) {
    using M = stage::flags::SpecialMode;
    // Bit 12 ($1000) gives BossArena whatever else is set. Bit 7 gives Horse, or Surf when bit 8
    // is set too, and bit 8 alone changes nothing.
    const std::pair<std::uint16_t, M> cases[] = {
        {0x0000, M::Normal}, {0x0100, M::Normal}, {0x0080, M::Horse},
        {0x0180, M::Surf},   {0x1080, M::BossArena}, {0x1180, M::BossArena},
    };
    for (const auto& [flags, mode] : cases) EXPECT_EQ(stage::flags::special_mode(flags), mode) << flags;
    EXPECT_EQ(stage::flags::name(M::BossArena), "BossArena");
}

// The third report line of a part with these flags.
std::string flags_line(bool vertical, std::uint16_t mode, std::uint16_t runtime, std::uint16_t autoscroll) {
    StageData d;
    d.parts = 2;
    d.mode_flags = mode;
    d.special_mode = stage::flags::special_mode(mode);
    d.orientation = vertical ? stage::data::Orientation::Vertical : stage::data::Orientation::Horizontal;
    d.runtime_flags = runtime;
    d.autoscroll = autoscroll;
    const std::string report = d.report();
    // Skips the first two lines of the report and returns the third without its newline.
    const std::size_t first = report.find('\n') + 1;
    const std::size_t second = report.find('\n', first) + 1;
    return report.substr(second, report.find('\n', second) - second);
}

TEST(StageDataReport, FlagsAndAutoScrollVelocity) {
    struct Case {
        bool vertical;
        std::uint16_t mode, runtime, autoscroll;
        std::string line;
    };
    // The velocity is the high byte times 4096 on each enabled axis, so $0305 gives 3 × 4096 =
    // 12288 on x. In the low byte, bit 0 enables, bit 2 selects x, bit 3 selects y, bit 4 negates
    // x and bit 5 negates y. So $0229 gives (0, −8192), and $FF0D gives 255 × 4096 = 1044480 on
    // both axes.
    const Case cases[] = {
        {false, 0x0000, 0x0000, 0x0000,
         "Parts: 2; special mode Normal; mode flags $0000; runtime flags $0000 (Horizontal, VDP $0B=00); autoscroll $0000 "
         "velocity (0, 0)"},
        {true, 0x0112, 0x2731, 0x0305,
         "Parts: 2; special mode Normal; mode flags $0112; runtime flags $2731 (Vertical, VDP $0B=07); autoscroll $0305 "
         "velocity (12288, 0)"},
        {false, 0x0180, 0x0010, 0x0315,
         "Parts: 2; special mode Surf; mode flags $0180; runtime flags $0010 (Horizontal, VDP $0B=00); autoscroll $0315 "
         "velocity (-12288, 0)"},
        {false, 0x1000, 0x0000, 0x0229,
         "Parts: 2; special mode BossArena; mode flags $1000; runtime flags $0000 (Horizontal, VDP $0B=00); autoscroll $0229 "
         "velocity (0, -8192)"},
        {false, 0x0000, 0x0000, 0xFF0D,
         "Parts: 2; special mode Normal; mode flags $0000; runtime flags $0000 (Horizontal, VDP $0B=00); autoscroll $ff0d "
         "velocity (1044480, 1044480)"},
        {false, 0x0000, 0x0000, 0xFF0C,  // bit 0 clear: no auto-scroll
         "Parts: 2; special mode Normal; mode flags $0000; runtime flags $0000 (Horizontal, VDP $0B=00); autoscroll $ff0c "
         "velocity (0, 0)"},
        {false, 0x0000, 0x0000, 0xFF31,  // enabled but no axis
         "Parts: 2; special mode Normal; mode flags $0000; runtime flags $0000 (Horizontal, VDP $0B=00); autoscroll $ff31 "
         "velocity (0, 0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(flags_line(c.vertical, c.mode, c.runtime, c.autoscroll), c.line);
}

TEST(StageDataLoad, RuntimeFlagsFromSectionWords) {
    struct Case {
        std::uint16_t word4, mode, runtime;
    };
    // Mode 0x0007 moves to 0x7000, and word 4's 0x0700 is kept, giving 0x7700. Mode 0x0110 adds
    // 0x0020 and 0x0010 to word 4's kept 0x8000, giving 0x8030.
    const Case cases[] = {
        {0x0000, 0x0000, 0x0000},
        {0x0700, 0x0007, 0x7700},  // mode bits 0..2 to bits 12..14
        {0x7030, 0x0000, 0x0000},  // word 4 bits 4, 5 and 12..14 dropped
        {0x8000, 0x0110, 0x8030},  // mode bit 4 to bit 5, bit 8 to bit 4
        {0x0C40, 0x0000, 0x0C40},
    };
    for (const Case& c : cases) {
        // auto copies the build, so each case patches its own image.
        auto [image, written] = cs::default_build();
        put_word(image, cs::section_word(written, 1, 1, 0, 4), c.word4);
        put_word(image, cs::section_word(written, 1, 1, 0, 7), c.mode);
        const auto d = StageData::load(image, {1, 1, 0});
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_EQ(d->runtime_flags, c.runtime) << std::hex << c.word4 << " " << c.mode;
    }
}

TEST(StageDataReport, WholeReportOfAPart) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    const auto d = StageData::load(b.image, {1, 2, 0});
    ASSERT_TRUE(d.has_value()) << d.error();

    const auto& sub = stages.rounds[0].substages[1];
    // The record address shown in the report is two bytes past the written substage record.
    const std::uint32_t record = b.written.substage_records.at({1, 2}) + 2;
    const std::uint32_t layout = b.written.layouts.at({1, 2, 0});
    const auto layout_end = layout + static_cast<std::uint32_t>(cs::encode_layout_rle(sub.parts[0].layout).size());
    const auto [ms, me] = b.written.metatile_tables.at({1, 2});
    const std::uint32_t bg = b.written.backgrounds.at({1, 2});
    const std::uint32_t fg = b.written.foregrounds.at({1, 2});
    // A compressed art block ends at its start plus 4 plus the length of its Kosinski encoding.
    const auto kos_end = [](std::uint32_t block, const cs::Bytes& data) {
        return block + 4 + static_cast<std::uint32_t>(support::encode_kosinski(data).size());
    };
    const auto art_end = [&](std::size_t k) {
        return b.written.arts[k] + static_cast<std::uint32_t>(support::encode_corlith(stages.arts[k].data).size());
    };
    std::string maps;
    for (std::uint32_t lea : {0x30F4u, 0x3100u}) {
        const std::uint32_t map = b.written.lea_maps.at(lea);
        cs::Bytes cells;
        for (std::uint16_t c : stages.lea_maps.at(lea).cells) cells.push_back(static_cast<std::uint8_t>(c));
        // Each plane B map has a 12-byte header before its compressed cell stream, laid out as
        // plane_map below builds it.
        maps += fmt::format("Plane B map ${:06x} Compressed: 4x2 stream ${:06x}..${:06x}, 1 placements\n", map, map + 12,
                            map + 12 + support::encode_corlith(cells).size());
    }
    // The report is compared whole, so any change to field order, spacing or hex width fails here.
    // The collision range is the 256 bytes after the metatile end.
    const std::string expected =
        "Native ROM view - round 1-2 part 0\n" +
        fmt::format("Part record ${:06x}: [0000, 0300, 0040, 03e0, 0001, 00c8, 0010, 0000, 0300, 0000, 0000, 0000, "
                    "0000, 0000, 0000, 0000]\n",
                    record) +
        "Parts: 3; special mode Normal; mode flags $0000; runtime flags $0001 (Vertical, VDP $0B=00); autoscroll $0000 "
        "velocity (0, 0)\n"
        "Camera start (0, 768), player start (64, 992), exit (200, 16), bounds CameraBounds { x: (0, 192), y: (0, 768), "
        "stride: 32 }\n" +
        fmt::format("Layout Rle {{ start: {}, end: {}, truncated: false }}: 512x1024 pixels; metatiles ${:06x}..${:06x} "
                    "(16); collision ${:06x}..${:06x}\n",
                    layout, layout_end, ms, me, me, me + 256) +
        "Routines: scroll $1e88, plane B $30f4, palette $1012, animation $000000, scenery $000000\n"
        "Palettes $043062: IDs [03, 04, 05, 06]\n" +
        fmt::format("Background background: ROM ${:06x}..${:06x}, tiles $300..$308 (8), remap=false, missing bytes=0\n", bg,
                    kos_end(bg, sub.background.data)) +
        fmt::format("Foreground foreground: ROM ${:06x}..${:06x}, tiles $001..$021 (32), remap=false, missing bytes=0\n", fg,
                    kos_end(fg, sub.foreground.data)) +
        fmt::format("Object object $00: ROM ${:06x}..${:06x}, tiles $400..$408 (8), remap=false, missing bytes=0\n",
                    b.written.arts[0], art_end(0)) +
        fmt::format("Object object $01: ROM ${:06x}..${:06x}, tiles $408..$410 (8), remap=false, missing bytes=0\n",
                    b.written.arts[1], art_end(1)) +
        maps + "Object records [[0000, 0004, 0000, 0010]]; 2 spawn records\n";
    EXPECT_EQ(d->report(), expected);
}

TEST(StageDataReport, PlaneDescriptionsAndBossPlanes) {
    const Built& b = cs::default_build();
    struct Case {
        stage::id::StageId stage;
        std::string line;
    };
    // Each case is a substring of the report. The 3-3 boss line stops mid-line, so only its start
    // is fixed.
    const Case cases[] = {
        {{1, 3, 0}, "Plane B: boss code draws plane B\n"},
        {{3, 3, 0}, "Plane B: procedural boss backdrop\nBoss planes: 3-3 corridor "},
        {{5, 3, 0}, "Boss planes: 5-3 mech body 63 cells, post-fade palettes\n"},
        {{4, 3, 0}, "Boss planes: 4-3 gunboat hull 12 cells on a cleared plane A\n"},
        {{1, 1, 0}, "Object records [[0000, 0002, 0000, 0010], [0001, 0003, 0000, 0014]]; 2 spawn records\n"},
        {{1, 3, 0}, "Object records []; 0 spawn records\n"},
    };
    for (const Case& c : cases) {
        const auto d = StageData::load(b.image, c.stage);
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_NE(d->report().find(c.line), std::string::npos) << d->report();
    }
}

// A compressed plane map at `at` with byte cells, one placement, and `stream` as its data.
void plane_map(support::Cartridge& cart, std::uint32_t at, std::uint8_t width, std::uint8_t height,
               std::uint32_t command, const std::vector<std::uint8_t>& stream) {
    // The header is the word $0010, which is the base added to each cell, then width − 1, height −
    // 1, a placement count of 1, the VDP command long high byte first, and two zero bytes. That
    // makes 12 bytes before the stream.
    std::vector<std::uint8_t> bytes{0x00, 0x10, static_cast<std::uint8_t>(width - 1), static_cast<std::uint8_t>(height - 1),
                                    1, 0};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(command >> (24 - 8 * i)));
    bytes.insert(bytes.end(), {0, 0});
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    cart.bytes(at, bytes);
}

// A corlith stream of `rows` rows of 20 bytes, row e being $80 + e and then
// nineteen bytes e, small enough for the 134 bytes before the next map: each
// row is a literal, a literal, a back-reference of 17 and a literal.
std::vector<std::uint8_t> arena_rows(std::size_t rows) {
    // Each row is four items: literal $80 + e, literal e, a back-reference whose byte is $0F, and
    // literal e. That gives 1 + 1 + 17 + 1 = 20 bytes.
    std::vector<std::uint8_t> items;  // pairs of (is back-reference, byte)
    for (std::size_t e = 0; e < rows; ++e) {
        const auto v = static_cast<std::uint8_t>(e);
        items.insert(items.end(), {0, static_cast<std::uint8_t>(0x80 + e), 0, v, 1, 0x0F, 0, v});
    }
    while (items.size() % 16 != 0) items.insert(items.end(), {0, 0xEE});
    const std::size_t groups = items.size() / 16;
    // The stream starts with a zero byte and the group count minus one. Each group is a flag byte,
    // with bit 7 marking the first item as a back-reference, followed by its eight item bytes.
    std::vector<std::uint8_t> out{0x00, static_cast<std::uint8_t>(groups - 1)};
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint8_t flags = 0;
        for (std::size_t j = 0; j < 8; ++j)
            if (items[16 * g + 2 * j] != 0) flags |= static_cast<std::uint8_t>(0x80u >> j);
        out.push_back(flags);
        for (std::size_t j = 0; j < 8; ++j) out.push_back(items[16 * g + 2 * j + 1]);
    }
    return out;
}

TEST(FinalBossArena, RedrawsBothPlanesAndColourLine) {
    struct Case {
        std::uint8_t height;
        std::string message;  // empty: draws
    };
    // A 20 × 13 map has 260 cells, short of the 280 that 14 rows need, so height 13 fails while 14
    // and 16 are enough.
    const Case cases[] = {{14, ""}, {16, ""}, {13, "final boss map at $0406fa has 260 cells, fewer than 280"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.height});
        support::Cartridge cart;
        // Places the 20-column arena map with command 0x40000003, and a 2 × 1 map of cells 7 and 9
        // with 0x60000003.
        plane_map(cart, 0x406FA, 20, c.height, 0x40000003, arena_rows(c.height));  // stamped at $C000
        plane_map(cart, 0x40780, 2, 1, 0x60000003, support::encode_corlith(std::vector<std::uint8_t>{7, 9}));  // at $E000
        for (std::uint16_t k = 0; k < 16; ++k) cart.word(0x34F6u + 2u * k, static_cast<std::uint16_t>(0x0E00 + k));
        const Image image = cart.image();

        StageData d;
        d.plane_b.table.cells[5] = 0x1234;
        d.cram[2][0] = 0x0EEE;
        const auto r = d.final_boss_arena(image);
        if (!c.message.empty()) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), c.message);
            EXPECT_FALSE(d.plane_a.has_value());
            EXPECT_EQ(d.plane_b.table.cells[5], 0x1234);
            EXPECT_EQ(d.cram[2][0], 0x0EEE);
            continue;
        }
        ASSERT_TRUE(r.has_value()) << r.error();
        ASSERT_TRUE(d.plane_a.has_value());
        // The map is stored bottom row first: its row e lands on table row 13 − e.
        EXPECT_EQ(d.plane_a->cells[13 * 64 + 0], 0x5200 + 0x80);
        EXPECT_EQ(d.plane_a->cells[13 * 64 + 19], 0x5200 + 0);
        // Map row 13, the last redrawn row, lands on table row 0. Each redrawn cell is $5200 plus
        // its byte, with 64 cells per table row.
        EXPECT_EQ(d.plane_a->cells[0 * 64 + 0], 0x5200 + 0x80 + 13);
        EXPECT_EQ(d.plane_a->cells[0 * 64 + 5], 0x5200 + 13);
        EXPECT_EQ(d.plane_a->cells[12 * 64 + 5], 0x5200 + 1);
        EXPECT_EQ(d.plane_a->cells[20], std::nullopt);  // column 20 is neither stamped nor redrawn
        if (c.height > 14) {
            // At height 16 the stamp puts map row e on table row e with base $0010. The redraw
            // covers only 14 rows, so row 15 keeps the stamped value.
            EXPECT_EQ(d.plane_a->cells[15 * 64 + 1], 0x0010 + 15);  // stamped, not redrawn
        }
        EXPECT_EQ(d.plane_b.table.cells[0], 0x0010 + 7);
        EXPECT_EQ(d.plane_b.table.cells[1], 0x0010 + 9);
        // final_boss_arena builds a new plane B table, so the planted cell 5 is gone.
        EXPECT_EQ(d.plane_b.table.cells[5], std::nullopt);  // a fresh table
        EXPECT_EQ(d.cram[2][15], 0x0E0F);
    }
}

}  // namespace
