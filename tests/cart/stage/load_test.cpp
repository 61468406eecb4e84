/*
 * Checks that cs::extract rebuilds each stage part of the preset from the built cartridge image.
 * It compares section words, uploads, scroll routine, camera bounds, plane B cell counts and boss
 * uploads against the preset definitions in cs::default_stages(). The raster tests pass the
 * extracted data to BossRaster::for_stage, with with_layout filling in the layout and metatiles
 * first where the arena is built from them. The last test corrupts and truncates copies of the
 * image to check that extraction either succeeds or returns a non-empty message.
 */
#include <algorithm>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cart/stage/id.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/cart/stage_extract.hpp"

namespace {

namespace cs = support::stage;
using stage::id::StageId;
using stage::scroll::CameraBounds;

// Lists the parts in round, substage, part order. Round and substage are numbered from 1 and part
// from 0, which is why the tests index stages.rounds[id.round - 1].substages[id.substage -
// 1].parts[id.part].
std::vector<StageId> every_part(const cs::Stages& stages) {
    std::vector<StageId> out;
    for (std::size_t r = 0; r < stages.rounds.size(); ++r)
        for (std::size_t s = 0; s < stages.rounds[r].substages.size(); ++s)
            for (std::size_t p = 0; p < stages.rounds[r].substages[s].parts.size(); ++p)
                out.push_back({static_cast<std::uint8_t>(r + 1), static_cast<std::uint8_t>(s + 1), static_cast<std::uint8_t>(p)});
    return out;
}

// The layout and metatiles as the stage loader reads them.
void with_layout(stage::data::StageData& data, const cs::SubstageDef& sub) {
    // Uses data.stage.part, so extract must already have set data.stage. The metatiles are the
    // whole substage's set, shared by all of its parts.
    data.layout = sub.parts[data.stage.part].layout;
    data.metatiles.assign(sub.metatiles.begin(), sub.metatiles.end());
}

TEST(StageExtraction, EveryPartOfThePreset) {
    const cs::Stages stages = cs::default_stages();
    const auto& image = cs::default_build().image;
    const auto parts = every_part(stages);
    // The preset's shape is fixed at 35 parts, so adding or removing a part fails here before any
    // per-part check.
    EXPECT_EQ(parts.size(), 35u);
    for (const StageId& id : parts) {
        auto part = cs::extract(image, id);
        // ASSERT ends the test at the first part that fails to extract, printing its id and the
        // error text.
        ASSERT_TRUE(part.has_value()) << fmt::format("{}", id) << ": " << part.error();
        EXPECT_EQ(part->data.section.words, stages.rounds[id.round - 1].substages[id.substage - 1].parts[id.part].words);
        EXPECT_FALSE(part->data.uploads.empty());
        const std::uint16_t routine = stages.rounds[id.round - 1].substages[id.substage - 1].scroll_routine;
        // Part 3-1-0 is expected to report scroll routine 0x1F68 rather than its substage's
        // routine; every other part matches its definition.
        EXPECT_EQ(part->scroll.routine, (id == StageId{3, 1, 0} ? 0x1F68 : routine));
    }
}

TEST(StageExtraction, EachKindOfPart) {
    const cs::Stages stages = cs::default_stages();
    const auto& image = cs::default_build().image;
    struct Case {
        StageId id;
        const char* kind;
        CameraBounds bounds;
        std::size_t plane_b_cells;
        std::size_t boss_uploads;
    };
    // Each row gives the part, a label for the trace, the expected camera bounds, the plane B
    // cells written and the number of Boss uploads. Only the boss arena expects boss uploads and
    // no plane B cells.
    const Case cases[] = {
        {{1, 1, 0}, "horizontal", {{0, 0x300}, {0, 288}, 32}, 32, 0},
        {{1, 1, 1}, "seamless hand-off", {{0, 0x300}, {0, 288}, 32}, 32, 0},
        {{1, 2, 0}, "vertical", {{0, 0xC0}, {0, 0x300}, 32}, 16, 0},
        {{1, 2, 1}, "door", {{0, 0x300}, {0, 288}, 32}, 16, 0},
        {{1, 2, 2}, "reload", {{16, 0x280}, {8, 288}, 32}, 16, 0},
        {{1, 3, 0}, "boss arena", {{0, 0x300}, {256, 256}, 32}, 0, 2},
        {{2, 1, 0}, "riding, overlays", {{0, 0x300}, {0, 288}, 32}, 8, 0},
        {{4, 1, 0}, "surf, indirect map", {{0, 0x300}, {0, 288}, 32}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto part = cs::extract(image, c.id);
        ASSERT_TRUE(part.has_value()) << part.error();
        EXPECT_EQ(part->bounds, c.bounds);
        EXPECT_EQ(part->data.plane_b.table.written(), c.plane_b_cells);
        std::size_t boss = 0;
        // Adding the bool counts one for each upload of Boss kind.
        for (const auto& u : part->data.uploads) boss += u.kind == stage::data::UploadKind::Boss;
        EXPECT_EQ(boss, c.boss_uploads);
    }
    // The hand-off origin of 1-1 part 1 carries the hero to x 0x400 + pixel.
    auto handoff = cs::extract(image, {1, 1, 1});
    ASSERT_TRUE(handoff.has_value());
    // Positions are fixed 8.8: a pixel x of 100 is passed as 25600, and the expected x is (1024 +
    // 100) × 256 = 287744.
    EXPECT_EQ(handoff->data.section.handoff_player_fixed8(100 * 256, 0).first, (0x400 + 100) * 256);
    // The door part's exit, the vertical part's orientation.
    auto door = cs::extract(image, {1, 2, 1});
    ASSERT_TRUE(door.has_value());
    // Masking keeps only the two door bits, so other flags in the section do not affect the
    // comparison.
    EXPECT_EQ(door->data.section.flags & (cs::DOOR_ENTRANCE | cs::DOOR_EXIT), cs::DOOR_ENTRANCE | cs::DOOR_EXIT);
    EXPECT_EQ(cs::extract(image, {1, 2, 0})->data.orientation, stage::data::Orientation::Vertical);
    // Overlays of 2-1 part 0, none in part 1.
    EXPECT_EQ(cs::extract(image, {2, 1, 0})->plan.overlays.size(), 2u);
    EXPECT_TRUE(cs::extract(image, {2, 1, 1})->plan.overlays.empty());
}

TEST(StageExtraction, BossRastersOfTheArenas) {
    const cs::Stages stages = cs::default_stages();
    const auto& image = cs::default_build().image;
    struct Case {
        StageId id;
        bool plane_a, plane_b;
        std::uint8_t colour_lines;
    };
    // Arena 1-3-0 expects neither plane, so no raster at all.
    const Case cases[] = {
        {{3, 3, 0}, true, true, 3}, {{4, 3, 0}, true, false, 0}, {{5, 3, 0}, false, true, 4},
        {{6, 3, 0}, true, false, 4}, {{1, 3, 0}, false, false, 0},
    };
    for (const Case& c : cases) {
        auto part = cs::extract(image, c.id);
        ASSERT_TRUE(part.has_value()) << part.error();
        auto raster = stage::planes::BossRaster::for_stage(part->data);
        SCOPED_TRACE(fmt::format("{}", c.id));
        // for_stage returns a raster only when at least one plane is expected; the continue skips
        // the per-plane checks otherwise.
        ASSERT_EQ(raster.has_value(), c.plane_a || c.plane_b);
        if (!raster) continue;
        EXPECT_EQ(raster->plane_a.has_value(), c.plane_a);
        EXPECT_EQ(raster->plane_b.has_value(), c.plane_b);
        EXPECT_EQ(raster->colour_lines, c.colour_lines);
    }
}

TEST(StageExtraction, Round6ArenaFromTheLayout) {
    const cs::Stages stages = cs::default_stages();
    const auto& image = cs::default_build().image;
    auto part = cs::extract(image, {6, 3, 0});
    ASSERT_TRUE(part.has_value()) << part.error();
    // Supplies the layout and metatiles from the preset before the raster is built from the
    // layout. Indices 5 and 2 are the zero-based round 6 and substage 3.
    with_layout(part->data, stages.rounds[5].substages[2]);
    auto raster = stage::planes::BossRaster::for_stage(part->data);
    ASSERT_TRUE(raster && raster->plane_a);
    const auto& cells = raster->plane_a->cells.cells;
    const auto& layout = stages.rounds[5].substages[2].parts[0].layout;  // vertical: 32 metatiles a row
    const auto& metatiles = stages.rounds[5].substages[2].metatiles;
    // 4096 is a full 64 × 64 cell plane.
    EXPECT_EQ(raster->plane_a->cells.written(), 4096u);
    for (std::size_t row : {0u, 1u, 17u, 63u})
        for (std::size_t col : {0u, 1u, 30u, 63u}) {
            // Each metatile covers 2 × 2 cells. For row 17 and col 30, the layout entry is 8 × 32
            // + 15 = 271 and the word within the metatile is 0 + 2 × 1 = 2.
            const std::uint8_t m = layout[(row / 2) * 32 + col / 2];
            // A metatile number past the substage's table is expected to yield cell 0.
            const std::uint16_t want = m < metatiles.size() ? metatiles[m][(col & 1) + 2 * (row & 1)] : 0;
            EXPECT_EQ(cells[row * 64 + col], want) << row << "," << col;
        }
}

TEST(StageExtraction, HorizontalArenaLayoutIsReadByColumns) {
    cs::Stages stages = cs::default_stages();
    auto& p = stages.rounds[5].substages[2].parts[0];
    // Two 32-byte rows, all metatile 0 except the one set below.
    p.layout.assign(2 * 32, 0);
    p.layout[32 + 3] = 5;  // metatile column 1, row 3
    auto [image, written] = cs::default_build();
    // Clears section word 4 of part 6-3-0 in the image. Per the line's comment, this makes the
    // layout read horizontally, one column per 32-byte row.
    support::put_word(image, cs::section_word(written, 6, 3, 0, 4), 0);  // horizontal: each 32-byte layout row is one column
    const cs::Bytes stream = cs::encode_layout_rle(p.layout);  // shorter than the one it replaces
    // The new RLE stream overwrites the old one at its written address; the old stream's bytes
    // past its end stay in the image.
    std::copy(stream.begin(), stream.end(), image.begin() + written.layouts.at({6, 3, 0}));
    auto part = cs::extract(image, {6, 3, 0});
    ASSERT_TRUE(part.has_value()) << part.error();
    with_layout(part->data, stages.rounds[5].substages[2]);
    auto raster = stage::planes::BossRaster::for_stage(part->data);
    ASSERT_TRUE(raster && raster->plane_a);
    const auto& cells = raster->plane_a->cells.cells;
    const auto& m5 = stages.rounds[5].substages[2].metatiles[5];
    // Layout row 1 is metatile column 1, so cells in columns 2–3. Position 3 is metatile row 3, so
    // cells in rows 6–7. Cell (6, 2) takes word 0 and cell (7, 3) takes word 1 + 2 × 1 = 3.
    EXPECT_EQ(cells[6 * 64 + 2], m5[0]);
    EXPECT_EQ(cells[7 * 64 + 3], m5[3]);
    EXPECT_EQ(cells[0], stages.rounds[5].substages[2].metatiles[0][0]);
    // Cell column 4 is metatile column 2, past the two layout rows, so it is expected to read 0.
    EXPECT_EQ(cells[0 * 64 + 4], 0);  // past the layout's two columns
}

// Corrupted and truncated images end in a message or load; nothing reads outside the image.
TEST(StageExtraction, CorruptedImagesNeverCrash) {
    const cs::Stages stages = cs::default_stages();
    const auto& [image, written] = cs::default_build();
    const auto parts = every_part(stages);
    // The fixed seed makes every run corrupt the same bytes.
    std::mt19937 random(4);
    std::vector<std::uint32_t> hot;  // addresses the loaders read
    for (const auto& [k, v] : written.object_lists) hot.push_back(v);
    for (const auto& [k, v] : written.lea_maps) hot.push_back(v);
    for (std::uint32_t a : written.arts) hot.push_back(a);
    for (std::uint32_t a : written.boss_art_lists) hot.push_back(a);
    // Further fixed addresses that are corrupted along with the recorded ones.
    for (std::uint32_t a : {0x688Au, 0x688Cu, 0x80004u, 0x80008u, 0x8000Cu, 0x80010u, 0x80014u, 0x2EA0u, 0x319Cu, 0x2DC18u, 0x35A28u, 0x2D2EEu})
        hot.push_back(a);
    std::size_t failures = 0;
    for (int round = 0; round < 60; ++round) {
        auto copy = image;
        for (int k = 0; k < 6; ++k) {
            // Each random write lands within 24 bytes after a chosen hot address.
            const auto at = static_cast<std::uint32_t>(hot[random() % hot.size()] + random() % 24);
            copy[at] = static_cast<std::uint8_t>(random());
        }
        // Every third round also cuts the image to between 0x40000 and 0xFFFFF bytes, after the
        // writes.
        if (round % 3 == 0) copy.resize(0x40000 + random() % 0xC0000);
        const StageId id = parts[random() % parts.size()];
        auto part = cs::extract(copy, id);
        // A failed load must carry a message; successful loads are accepted as they are.
        if (!part) {
            ++failures;
            EXPECT_FALSE(part.error().empty());
        }
    }
    // At least one of the 60 rounds must fail, which shows that the corruption reaches what the
    // loaders read.
    EXPECT_GT(failures, 0u);
}

}  // namespace
