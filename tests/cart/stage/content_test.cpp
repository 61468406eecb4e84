/*
 * Tests stage_plan, which reads a stage's plane B sources, optional layout pattern and plane A
 * overlays out of 68000 setup code in the preset cartridge. It also tests lea, which returns the
 * long operand after a LEA opcode word. Each case patches a copy of the built image and compares
 * either the plan or its error text. The error cases fix which opcodes and registers are accepted.
 * They also show that the plane B routine is decoded before the pattern and overlays, and that a
 * truncated operand names the first word that is missing.
 */
#include "cart/stage/content.hpp"

#include <gtest/gtest.h>

#include "cart/compression.hpp"
#include "support/cart/presets/stage.hpp"

namespace {

namespace cs = support::stage;
using stage::content::PlaneBSource;
using stage::content::StagePlan;

using cs::Built;

using cs::long_at;
using support::put_word;

TEST(StagePlan, SourcesOfEveryPlaneBRoutine) {
    const Built& b = cs::default_build();
    const auto& lea = b.written.lea_maps;
    // The long at $3002 points at a per-stage table and the long at $32B4 at a per-part table. The
    // 4-2 case indexes the first with 16 bytes per round and 4 per substage, and the 4-1 part 2
    // case uses offset 8 into the second.
    const std::uint32_t by_stage = long_at(b.image, 0x3002);
    const std::uint32_t by_part = long_at(b.image, 0x32B4);
    struct Case {
        stage::id::StageId id;
        std::vector<PlaneBSource> sources;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        {{1, 1, 0}, {{long_at(b.image, by_stage), 0}}, std::nullopt},                    // $303C
        {{4, 2, 0}, {{long_at(b.image, by_stage + 16 * 3 + 4), 0}}, std::nullopt},     // $303C, row of 4-2
        {{1, 2, 2}, {{lea.at(0x30F4), 0}, {lea.at(0x3100), 0}}, std::nullopt},         // $30F4
        {{1, 3, 0}, {}, "boss code draws plane B"},                                     // $1AB2
        {{2, 1, 0}, {{lea.at(0x3114), 0}}, std::nullopt},                               // $310C, part 0
        {{2, 1, 1}, {{lea.at(0x3120), 0}}, std::nullopt},                               // $310C, later parts
        {{2, 2, 0}, {{lea.at(0x312C), 1}, {lea.at(0x3140), 0}}, std::nullopt},         // $312C
        {{2, 3, 1}, {{lea.at(0x3272), 0}, {lea.at(0x327E), 1}}, std::nullopt},         // $3272
        {{3, 1, 0}, {{lea.at(0x3292), 1}, {lea.at(0x32A6), 0}}, std::nullopt},         // $3292
        {{3, 2, 0}, {{lea.at(0x32E6), 0}}, std::nullopt},                               // $32E6
        {{3, 3, 0}, {}, "procedural boss backdrop"},                                    // $319A
        {{4, 1, 2}, {{long_at(b.image, by_part + 8), 2}}, std::nullopt},               // $32B2 by part
        {{6, 3, 0}, {}, "plane B cleared"},                                             // $326C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}", c.id));
        // Overlays get their own test. Rounds 2 and 4 get mode 0 so none are built, and the other
        // rounds get 0x10, which the empty-overlay check below shows they ignore.
        const std::uint16_t mode = c.id.round == 2 || c.id.round == 4 ? 0 : 0x10;  // no overlays here
        auto plan = stage::content::stage_plan(b.image, c.id, mode);
        ASSERT_TRUE(plan.has_value()) << plan.error();
        EXPECT_EQ(plan->plane_b_sources, c.sources);
        EXPECT_EQ(plan->plane_b_note, c.note);
        EXPECT_TRUE(plan->overlays.empty());
        // Rounds 2 and 4 can carry a layout pattern, so only the other rounds are required to have
        // none.
        if (c.id.round != 2 && c.id.round != 4) {
            EXPECT_FALSE(plan->layout_pattern);
        }
    }
}

TEST(StagePlan, LayoutPatterns) {
    const Built& b = cs::default_build();
    struct Case {
        stage::id::StageId id;
        std::uint32_t lea_at, length;
    };
    const Case cases[] = {{{2, 1, 0}, 0x2D3E, 16}, {{4, 1, 1}, 0x2D48, 16}, {{4, 3, 0}, 0x2D7A, 32}};
    for (const Case& c : cases) {
        auto plan = stage::content::stage_plan(b.image, c.id, 0);
        ASSERT_TRUE(plan.has_value()) << plan.error();
        ASSERT_TRUE(plan->layout_pattern);
        // The pattern's address is the long operand that follows the LEA opcode word at lea_at.
        EXPECT_EQ(plan->layout_pattern->address, long_at(b.image, c.lea_at + 2));
        EXPECT_EQ(plan->layout_pattern->length, c.length);
    }
    auto plan = stage::content::stage_plan(b.image, {2, 2, 0}, 0);
    ASSERT_TRUE(plan.has_value());
    EXPECT_FALSE(plan->layout_pattern);
}

TEST(StagePlan, Overlays) {
    const cs::Stages stages = cs::default_stages();
    const Built& b = cs::default_build();
    auto check = [&](const stage::content::Overlay& o, const cs::OverlayDef& want) {
        std::vector<std::uint32_t> vram;
        // Converts each VDP command long into a VRAM address: bits 0..1 become bits 14..15, and
        // bits 16..29 become the low 14 bits. So 0x40000003 gives 0xC000 and 0x60000003 gives
        // 0xE000.
        for (std::uint32_t c : want.commands) vram.push_back(((c & 3) << 14) | ((c >> 16) & 0x3FFF));
        EXPECT_EQ(o.destinations, vram);
        EXPECT_EQ(o.base, want.base);
        EXPECT_EQ(o.width, want.width);
        EXPECT_EQ(o.height, want.height);
        // Decodes with a limit of 65536 bytes and compares only the first want.cells.size() bytes
        // of the output.
        auto decoded = assets::corlith(b.image, o.data, 65536);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::vector<std::uint8_t>(decoded->bytes.begin(), decoded->bytes.begin() + static_cast<std::ptrdiff_t>(want.cells.size())),
                  want.cells);
    };
    auto round2 = stage::content::stage_plan(b.image, {2, 3, 0}, cs::MODE_OVERLAY);
    ASSERT_TRUE(round2.has_value()) << round2.error();
    ASSERT_EQ(round2->overlays.size(), 2u);
    check(round2->overlays[0], stages.overlays[0]);
    check(round2->overlays[1], stages.overlays[1]);
    EXPECT_EQ(round2->overlays[1].destinations, (std::vector<std::uint32_t>{0xC100, 0xC108, 0xC110, 0xC118}));

    auto round4 = stage::content::stage_plan(b.image, {4, 1, 1}, cs::MODE_OVERLAY);
    ASSERT_TRUE(round4.has_value()) << round4.error();
    ASSERT_EQ(round4->overlays.size(), 1u);
    check(round4->overlays[0], stages.overlays[2]);
    // Part 2 of round 4 has none, nor does a part without mode bit 4, nor another round.
    EXPECT_TRUE(stage::content::stage_plan(b.image, {4, 1, 2}, cs::MODE_OVERLAY)->overlays.empty());
    EXPECT_TRUE(stage::content::stage_plan(b.image, {4, 1, 1}, 0)->overlays.empty());
    EXPECT_TRUE(stage::content::stage_plan(b.image, {5, 1, 0}, cs::MODE_OVERLAY)->overlays.empty());
}

TEST(StagePlan, CommandOfPlaneB) {
    auto image = cs::default_build().image;
    // stage_plan records the plane B address 0xE000 without complaint, while StageData::load
    // rejects the same patch with a name-table error.
    support::put_long(image, 0x2EB4, 0x60000003);  // the first overlay's MOVE.L
    auto plan = stage::content::stage_plan(image, {2, 1, 0}, cs::MODE_OVERLAY);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->overlays[0].destinations, std::vector<std::uint32_t>{0xE000});
}

TEST(StagePlan, InstructionsAreChecked) {
    const Built& b = cs::default_build();
    struct Case {
        std::uint32_t at;
        std::uint16_t op;
        stage::id::StageId id;
        std::uint16_t mode;
        std::string message;  // empty: accepted
    };
    // Each case patches one opcode word in a fresh copy. MOVE.W immediates into D3 or D7 are
    // accepted, and so is LEA into A1, A2 or A6, while LEA into A3 or A7 is refused. A changed
    // word at $2FC8 is read as the plane B routine number and reported when it is unknown.
    const Case cases[] = {
        {0x2EB8, 0x363C, {2, 1, 0}, 0x10, ""},  // MOVE.W into D3
        {0x2EBC, 0x3E3C, {2, 1, 0}, 0x10, ""},  // into D7
        {0x2EBC, 0x303D, {2, 1, 0}, 0x10, "unexpected setup instruction at $002ebc"},
        {0x2EA0, 0x47F9, {2, 1, 0}, 0x10, "unexpected setup instruction at $002ea0"},  // LEA into A3
        {0x2EA0, 0x43F9, {2, 1, 0}, 0x10, ""},                                          // into A1
        {0x2EA0, 0x45F9, {2, 1, 0}, 0x10, ""},                                          // into A2
        {0x2EA0, 0x4DF9, {2, 1, 0}, 0x10, ""},                                          // into A6
        {0x2EA0, 0x4FF9, {2, 1, 0}, 0x10, "unexpected setup instruction at $002ea0"},  // into A7
        {0x2EEC, 0x223C, {2, 1, 0}, 0x10, "unexpected overlay instruction at $002eec"},  // MOVE.L into D1
        {0x2F4C, 0x203D, {4, 1, 0}, 0x10, "unexpected overlay instruction at $002f4c"},
        {0x30F4, 0x41F8, {1, 2, 0}, 0, "unexpected setup instruction at $0030f4"},
        {0x3000, 0x0000, {1, 1, 0}, 0, "unexpected setup instruction at $003000"},
        {0x2D7A, 0x4E75, {4, 3, 0}, 0, "unexpected setup instruction at $002d7a"},
        {0x2FC8, 0x1234, {1, 1, 0}, 0, "unknown plane B routine $1234"},
        {0x2FC8, 0x303E, {1, 1, 0}, 0, "unknown plane B routine $303e"},
    };
    for (const Case& c : cases) {
        auto image = b.image;
        // Only the opcode word is overwritten, so the stored operands still follow it.
        put_word(image, c.at, c.op);
        auto plan = stage::content::stage_plan(image, c.id, c.mode);
        if (c.message.empty()) {
            EXPECT_TRUE(plan.has_value()) << std::hex << c.at << " " << c.op << ": " << plan.error();
        } else {
            ASSERT_FALSE(plan.has_value()) << std::hex << c.at << " " << c.op;
            EXPECT_EQ(plan.error(), c.message);
        }
    }
}

TEST(StagePlan, FirstFailureWins) {
    // The plane B routine's LEA is read before the pattern and the overlays.
    const Built& b = cs::default_build();
    auto image = b.image;
    // With all three opcode words zeroed, the error names $3114, which shows the plane B LEA is
    // checked first.
    put_word(image, 0x3114, 0);   // 2-1's plane B source
    put_word(image, 0x2D3E, 0);   // its layout pattern
    put_word(image, 0x2EA0, 0);   // its first overlay
    EXPECT_EQ(stage::content::stage_plan(image, {2, 1, 0}, 0x10).error(), "unexpected setup instruction at $003114");
    // Restoring that LEA opcode moves the failure to the pattern at $2D3E, so the overlay at $2EA0
    // is never reached.
    put_word(image, 0x3114, 0x41F9);
    EXPECT_EQ(stage::content::stage_plan(image, {2, 1, 0}, 0x10).error(), "unexpected setup instruction at $002d3e");
}

TEST(StagePlan, TruncatedOperands) {
    const Built& b = cs::default_build();
    // Cuts the image just after 2-1's LEA opcode at $3114, so the opcode is read but its long
    // operand at $3116 is not.
    std::vector<std::uint8_t> cut(b.image.begin(), b.image.begin() + 0x3116);
    EXPECT_EQ(stage::content::stage_plan(cut, {2, 1, 0}, 0).error(), "truncated ROM word at $003116");
    // At $3115 even the opcode word needs the missing byte at $3116.
    EXPECT_EQ(stage::content::lea(cut, 0x3115).error(), "truncated ROM word at $003115");
    // lea returns the long stored two bytes after the opcode.
    EXPECT_EQ(stage::content::lea(b.image, 0x3114), long_at(b.image, 0x3116));
}

}  // namespace
