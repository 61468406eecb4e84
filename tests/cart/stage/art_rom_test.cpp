/*
 * Checks how StageData loads a part's tile art and colour lines from images built by the support
 * stage presets. part() picks the part's section from the section list; load_art then fills
 * uploads, tiles, loaded flags and the object and spawn records, and load_palettes sets
 * palette_set and cram. The tests always call load_art first, because the palette patches are
 * chosen by the object records it gathers. Failures come back as messages prefixed with the round,
 * substage and part, and most cases patch bytes of the default build or rebuild it with changed
 * stages.
 */
#include "cart/stage/data.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>

#include "cart/stage/sections.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using namespace stage::data;

using cs::build;
using cs::Built;

// The part's data as far as the art and palette loaders need it.
StageData part(const std::vector<std::uint8_t>& image, stage::id::StageId id) {
    // sections takes a zero-based round and substage, while StageId numbers them from 1; the part
    // index is already zero-based, and at throws if that part is missing.
    auto list = stage::sections::sections(image, id.round - 1u, id.substage - 1u);
    EXPECT_TRUE(list.has_value()) << list.error();
    StageData data;
    data.stage = id;
    data.parts = list->size();
    data.section = list->at(id.part);
    data.mode_flags = data.section.mode;
    return data;
}

// Concatenates the bytes of count consecutive tiles, starting at tile number first.
std::vector<std::uint8_t> tile_range(const StageData& data, std::size_t first, std::size_t count) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = first; i < first + count; ++i) out.insert(out.end(), data.tiles[i].bytes.begin(), data.tiles[i].bytes.end());
    return out;
}

TEST(StageArt, UploadsOfAPart) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    ASSERT_EQ(data.uploads.size(), 5u);
    struct Want {
        UploadKind kind;
        const char* name;
        std::size_t first, count;
        bool remap;
    };
    const Want want[] = {
        {UploadKind::Background, "background", 0x300, 8, false},
        {UploadKind::Foreground, "foreground", 0x001, 32, false},
        {UploadKind::Object, "object $00", 0x400, 8, false},
        {UploadKind::Object, "object $01", 0x408, 8, false},
        // The first record's list ends with (-1, 16): the next record's art moves 16 tiles on.
        {UploadKind::Object, "object $02", 0x410, 8, true},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const TileUpload& u = data.uploads[i];
        EXPECT_EQ(u.kind, want[i].kind) << i;
        EXPECT_EQ(u.name, want[i].name) << i;
        EXPECT_EQ(u.first, want[i].first) << i;
        EXPECT_EQ(u.count, want[i].count) << i;
        EXPECT_EQ(u.remap, want[i].remap) << i;
        EXPECT_EQ(u.missing, 0u) << i;
    }
    EXPECT_EQ(data.uploads[0].start, b.written.backgrounds.at({1, 1}));
    EXPECT_EQ(data.uploads[2].start, b.written.arts[0]);
    EXPECT_EQ(data.uploads[2].end, b.written.arts[0] + 2 + 9 * 32);
    EXPECT_EQ(tile_range(data, 0x300, 8), stages.rounds[0].substages[0].background.data);
    EXPECT_EQ(tile_range(data, 0x001, 32), stages.rounds[0].substages[0].foreground.data);
    EXPECT_EQ(tile_range(data, 0x408, 8), stages.arts[1].data);
    std::vector<std::uint8_t> remapped = stages.arts[2].data;
    remap_object_pixels(remapped);
    EXPECT_EQ(tile_range(data, 0x410, 8), remapped);
    // loaded marks only the uploaded tiles: tile 0 stays unset, and so does $418, one past the
    // last object upload at $410 + 8.
    EXPECT_FALSE(data.loaded[0]);
    EXPECT_TRUE(data.loaded[0x300]);
    EXPECT_FALSE(data.loaded[0x418]);

    // load_art also keeps each object record as four words, in list order.
    EXPECT_EQ(data.object_records, (std::vector<Record>{{0, 2, 0, 0x10}, {1, 3, 0, 0x14}}));
    EXPECT_EQ(data.spawn_records.size(), 2u);
}

TEST(StageArt, RunningTileBase) {
    cs::Stages stages = cs::default_stages();
    // A list holds (tile offset, art) pairs and ends with (−1, n), where n becomes the tile base
    // for the next record's list. Traced: art $03 goes to tile 0 + 0, the base then moves to 20,
    // and art $04 at offset 5 lands on tile 25.
    stages.object_art[0x30] = {{0, 3}, {-1, 20}};
    stages.object_art[0x34] = {{5, 4}, {-1, 0}};
    // Two records pointing at these lists replace the part's objects.
    stages.rounds[0].substages[0].parts[0].objects = {{0, 0, 0, 0x30}, {0, 0, 0, 0x34}};
    const Built b = build(stages);
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    ASSERT_EQ(data.uploads.size(), 4u);
    EXPECT_EQ(data.uploads[2].name, "object $03");
    EXPECT_EQ(data.uploads[2].first, 0u);
    EXPECT_EQ(data.uploads[3].name, "object $04");
    EXPECT_EQ(data.uploads[3].first, 25u);
}

TEST(StageArt, BossArena) {
    const Built& b = cs::default_build();
    // 1-3 part 0 is the boss arena: its boss art goes to tiles from $500 and is not remapped.
    StageData data = part(b.image, {1, 3, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    ASSERT_EQ(data.uploads.size(), 4u);
    EXPECT_EQ(data.uploads[2].kind, UploadKind::Boss);
    EXPECT_EQ(data.uploads[2].name, "boss $05");
    EXPECT_EQ(data.uploads[2].first, 0x500u);
    EXPECT_EQ(data.uploads[3].name, "boss $00");
    EXPECT_EQ(data.uploads[3].first, 0x508u);
    EXPECT_FALSE(data.uploads[3].remap);
    // The game loads another round's boss art later.
    ASSERT_TRUE(data.load_boss_art(b.image, 6).has_value());
    EXPECT_EQ(data.uploads.back().name, "boss $01");
}

TEST(StageArt, Records) {
    cs::Stages stages = cs::default_stages();
    auto& p = stages.rounds[0].substages[0].parts[0];
    // Four object records and 32 spawns, each spawn's first word being its index, so the test can
    // check both the counts and the order.
    p.objects = {{0, 0, 0, 0x20}, {0, 0, 0, 0x20}, {0, 0, 0, 0x20}, {0, 0, 0, 0x20}};
    p.spawns.clear();
    for (std::uint16_t i = 0; i < 32; ++i) p.spawns.push_back({i, 0, 0, 0x20});
    const Built b = build(stages);
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    EXPECT_EQ(data.object_records.size(), 4u);
    EXPECT_EQ(data.spawn_records.size(), 32u);
    EXPECT_EQ(data.spawn_records[31][0], 31);

    // The boss arena gathers no object or spawn records.
    StageData boss = part(b.image, {1, 3, 0});
    ASSERT_TRUE(boss.load_art(b.image).has_value());
    EXPECT_TRUE(boss.object_records.empty());
    EXPECT_TRUE(boss.spawn_records.empty());
}

TEST(StageArt, Failures) {
    // Patches of the default image, or longer lists in stages built for the case.
    struct Case {
        std::function<void(std::vector<std::uint8_t>&, const cs::Written&)> patch;
        std::function<void(cs::Stages&)> change;
        stage::id::StageId id;
        std::string message;  // "{}" stands for the list's address
        std::function<std::uint32_t(const cs::Written&)> address;
    };
    // The first case starts a list at tile $7FC, which is rejected as an invalid transfer for art
    // $00. Lists of 257 entries without the end marker fail as unterminated and name the list's
    // address, while 256 entries plus the marker pass in the next test.
    const Case cases[] = {
        {[](auto& image, const cs::Written& w) {  // object $10's list: (0x7FC, 0), then its end
             const std::uint32_t list = w.object_art_lists.at(0x10);
             support::put_long(image, list, 0x07FC0000);
             support::put_long(image, list + 4, 0xFFFF0000);
         },
         {}, {1, 1, 0}, "1-1 part 0: invalid tile transfer object $00", {}},
        {[](auto& image, const cs::Written& w) { support::put_word(image, w.foregrounds.at({1, 1}), 0x7F0); },  // its first tile
         {}, {1, 1, 0}, "1-1 part 0: invalid tile transfer foreground", {}},
        {{}, [](cs::Stages& s) { s.object_art[0x10] = std::vector<std::pair<std::int16_t, std::uint16_t>>(257, {0, 0}); },
         {1, 1, 0}, "1-1 part 0: unterminated object art list at ${:06x}", [](const cs::Written& w) { return w.object_art_lists.at(0x10); }},
        {{}, [](cs::Stages& s) { s.rounds[0].boss_art = std::vector<std::pair<std::uint16_t, std::uint16_t>>(257, {0, 0}); },
         {1, 3, 0}, "1-3 part 0: unterminated boss art list at ${:06x}", [](const cs::Written& w) { return w.boss_art_lists.at(0); }},
    };
    for (const Case& c : cases) {
        // Each case starts from the default build, rebuilds it when the stages change, and then
        // patches its bytes.
        Built b = cs::default_build();
        if (c.change) {
            cs::Stages stages = cs::default_stages();
            c.change(stages);
            b = build(stages);
        }
        if (c.patch) c.patch(b.image, b.written);
        StageData data = part(b.image, c.id);
        auto r = data.load_art(b.image);
        ASSERT_FALSE(r.has_value());
        // The message is a runtime format string, so fmt::runtime is needed; cases without an
        // address compare it as it is.
        EXPECT_EQ(r.error(), c.address ? fmt::format(fmt::runtime(c.message), c.address(b.written)) : c.message);
    }
}

TEST(StageArt, ListsOfExactlyTheBoundAreAccepted) {
    cs::Stages stages = cs::default_stages();
    // 256 entries followed by the (−1, 0) marker: the longest list shown to load.
    std::vector<std::pair<std::int16_t, std::uint16_t>> list(256, {0, 0});
    list.push_back({-1, 0});
    stages.object_art[0x10] = list;
    const Built b = build(stages);
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
}

TEST(StageArt, ShortArtIsPaddedWithZeros) {
    cs::Stages stages = cs::default_stages();
    // Four tiles take 4 × 32 = 128 bytes; only 100 are supplied, so 28 are counted missing and
    // must read as zero.
    stages.rounds[0].substages[0].background.count = 4;
    stages.rounds[0].substages[0].background.data.resize(100);
    const Built b = build(stages);
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    EXPECT_EQ(data.uploads[0].count, 4u);
    EXPECT_EQ(data.uploads[0].missing, 28u);
    const auto tiles = tile_range(data, 0x300, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(tiles.begin(), tiles.begin() + 100), stages.rounds[0].substages[0].background.data);
    EXPECT_EQ(std::vector<std::uint8_t>(tiles.begin() + 100, tiles.end()), std::vector<std::uint8_t>(28, 0));
}

TEST(StageArt, TruncatedBlockNamesTheMissingByte) {
    auto image = cs::default_build().image;
    // Background table of round 1 substage 1 → a block moved to the end, then cut inside its stream.
    const std::uint32_t table = static_cast<std::uint32_t>(image[0x80014] << 24 | image[0x80015] << 16 | image[0x80016] << 8 | image[0x80017]);
    // The block is given 4 + 400 bytes at moved; keeping only 104 of them makes moved + 104 the
    // first missing byte.
    const std::uint32_t moved = cs::move_to_end(image, table, 4 + 400);
    image.resize(moved + 4 + 100);
    StageData data = part(image, {1, 1, 0});
    auto r = data.load_art(image);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), fmt::format("truncated data at ${:06x}", moved + 4 + 100));
}

TEST(StagePalettes, LinesAndObjectPatches) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    struct Case {
        stage::id::StageId id;
        std::uint32_t set;
    };
    // Substage 2 sets start 8 entries later; substage 3 shares substage 1's.
    const Case cases[] = {{{1, 1, 0}, 0x43042}, {{1, 1, 1}, 0x43046}, {{2, 2, 1}, 0x43042 + 4 * (16 + 8 + 1)}, {{2, 3, 0}, 0x43042 + 4 * 16}};
    for (const Case& c : cases) {
        StageData data = part(b.image, c.id);
        ASSERT_TRUE(data.load_art(b.image).has_value());
        ASSERT_TRUE(data.load_palettes(b.image).has_value());
        EXPECT_EQ(data.palette_set, c.set) << fmt::format("{}", c.id);
        const auto& ids = stages.rounds[c.id.round - 1].substages[c.id.substage - 1].parts[c.id.part].palette_ids;
        EXPECT_EQ(data.palette_ids, ids);
        EXPECT_EQ(data.cram[0], stages.colour_lines[ids[0]]);
        EXPECT_EQ(data.cram[3], stages.colour_lines[ids[3]]);
    }

    // 1-1 part 0: record (0, 2, ..) patches colours 1..8 from half 2, record (1, 3, ..) colours 9..15.
    StageData data = part(b.image, {1, 1, 0});
    ASSERT_TRUE(data.load_art(b.image).has_value());
    ASSERT_TRUE(data.load_palettes(b.image).has_value());
    const auto& ids = stages.rounds[0].substages[0].parts[0].palette_ids;
    EXPECT_EQ(data.cram[1][0], stages.colour_lines[ids[1]][0]);
    for (std::size_t c = 1; c <= 8; ++c) EXPECT_EQ(data.cram[1][c], stages.palette_halves[2][c - 1]) << c;
    // Colours 9..15 take half 3's entries 1..7, so that half's entry 0 is not used.
    for (std::size_t c = 9; c <= 15; ++c) EXPECT_EQ(data.cram[1][c], stages.palette_halves[3][c - 8]) << c;
}

TEST(StagePalettes, WholeLinesStopThePatching) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    // 1-1 part 1: an object $B4 record before one with w0 = 7, which is never looked at.
    StageData b4 = part(b.image, {1, 1, 1});
    ASSERT_TRUE(b4.load_art(b.image).has_value());
    ASSERT_TRUE(b4.load_palettes(b.image).has_value());
    EXPECT_EQ(b4.cram[1], stages.line_b4);
    // 1-2 part 1 does the same with line_f8.
    StageData f8 = part(b.image, {1, 2, 1});
    ASSERT_TRUE(f8.load_art(b.image).has_value());
    ASSERT_TRUE(f8.load_palettes(b.image).has_value());
    EXPECT_EQ(f8.cram[1], stages.line_f8);
}

TEST(StagePalettes, BossArenaAndUnsupportedRemaps) {
    const cs::Stages stages = cs::default_stages();
    Built b = cs::default_build();
    // 2-1 part 0's objects: (2, 0, 0, $10) alone.
    const std::array<std::uint16_t, 8> records{2, 0, 0, 0x10, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::uint32_t objects = b.written.object_lists.at({2, 1, 0});
    // Writes over 2-1 part 0's object list in the built image; the arena below is loaded from this
    // same patched image.
    for (std::uint32_t k = 0; k < 8; ++k) support::put_word(b.image, objects + 2 * k, records[k]);
    StageData arena = part(b.image, {1, 3, 0});
    ASSERT_TRUE(arena.load_art(b.image).has_value());
    ASSERT_TRUE(arena.load_palettes(b.image).has_value());
    EXPECT_EQ(arena.palette_set, 0x43202u);
    EXPECT_EQ(arena.cram[2], stages.colour_lines[59]);

    // A record whose first word is 2 asks for a remap that load_palettes refuses; the records in
    // 1-1 use 0 and 1.
    StageData bad = part(b.image, {2, 1, 0});
    ASSERT_TRUE(bad.load_art(b.image).has_value());
    auto r = bad.load_palettes(b.image);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "2-1 part 0: unsupported palette remap 2");
}

}  // namespace
