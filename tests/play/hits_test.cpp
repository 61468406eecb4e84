/*
 * Tests the conversion between typed payloads and the fixed-size Signal that the game's receivers
 * read, plus the small hit and reaction rules around it. Most cases go through round_trip, which
 * builds a payload, reads it back, rebuilds it and then runs a per-payload check on the raw fields
 * through accessors such as b(), w(), v(), u() and column(). Other tests pin the palette operation
 * numbering, building without heap use, whole-signal search in a list, the initial state of
 * CombatEvents, how HitRecord packs its kind and killed flag, and the answer-and-code table behind
 * reaction().
 */
#include "play/hits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/common/alloc_count.hpp"

namespace {

using play::hits::PaletteOp;
using play::hits::Signal;
namespace signals = play::hits::signals;

// Builds the payload's signal, reads it back, and lets `check` look at the
// bytes where the game's receivers find each field.
template <class P>
void round_trip(const P& payload, const std::function<void(const Signal&)>& check = {}) {
    // Every payload type must expose a static TAG, compare with ==, and be accepted by both build
    // and read<P>.
    const Signal s = play::hits::build(payload);
    // The trace is attached to every expectation below, so a failure inside this shared helper
    // names the payload's tag.
    SCOPED_TRACE(testing::Message() << "tag " << int{P::TAG});
    EXPECT_EQ(s.tag(), P::TAG);
    const std::optional<P> back = play::hits::read<P>(s);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, payload);
    // Rebuilding the read-back payload must give an identical signal, so no field may be dropped
    // or normalised on reading. After this, the signal is offered to another tag's reader:
    // NextSubstage's reader for every payload except NextSubstage itself, which is offered to
    // RidingStop's reader instead.
    EXPECT_EQ(play::hits::build(*back), s);
    // Another tag's reader refuses it.
    if constexpr (P::TAG == signals::NextSubstage::TAG) EXPECT_FALSE(play::hits::read<signals::RidingStop>(s));
    else EXPECT_FALSE(play::hits::read<signals::NextSubstage>(s));
    // check is optional and runs last, so it only sees signals that have already survived the
    // round trip.
    if (check) check(s);
}

// Each check pins a field to the accessor that reads its slot, so moving a field within Signal
// breaks these tests even when the round trip still passes.
TEST(Signals, BossPlaneCommandsRoundTrip) {
    round_trip(signals::PlaneDoor{4, 3}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 4);
        EXPECT_EQ(s.byte2(), 3);
    });
    // A negative v checks that this slot keeps its sign.
    round_trip(signals::PlanePosition{1, -84, 0x1234}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 1);
        EXPECT_EQ(s.v(), -84);
        EXPECT_EQ(s.u(), 0x1234);
    });
    // The three map addresses sit in the same 32-bit slot, long4, and read back unsigned.
    round_trip(signals::PlaneWordMap{0x2D2EE}, [](const Signal& s) { EXPECT_EQ(s.long4(), 0x2D2EEu); });
    round_trip(signals::PlaneByteMap{0x3A000}, [](const Signal& s) { EXPECT_EQ(s.long4(), 0x3A000u); });
    round_trip(signals::PlaneLzMap{0x2DC18}, [](const Signal& s) { EXPECT_EQ(s.long4(), 0x2DC18u); });
    round_trip(signals::PlaneFill{10, 11, 0xC104, 0x8123}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 10);
        EXPECT_EQ(s.byte2(), 11);
        EXPECT_EQ(s.w(), 0xC104);
        EXPECT_EQ(s.word6(), 0x8123);
    });
    round_trip(signals::PlaneRestore{3, 2, 0xE080}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 3);
        EXPECT_EQ(s.byte2(), 2);
        EXPECT_EQ(s.w(), 0xE080);
    });
    signals::PlaneRaster raster{1, {}};
    // Each byte is i * 3 + 1, so every position holds a distinct value: byte 0 is 1, byte 1 is 4,
    // and byte 95 is 286 truncated to 30.
    for (std::size_t i = 0; i < raster.block.size(); ++i) raster.block[i] = static_cast<std::uint8_t>(i * 3 + 1);
    round_trip(raster, [](const Signal& s) {
        EXPECT_EQ(s.b(), 1);
        // Bytes 1 and 4 read as the word 0x0104, so the first block byte is the high half of the
        // word at offset 2.
        EXPECT_EQ(s.word_at(2), 0x0104);  // the block from +2
        // Offset 97 is block index 95 (97 minus the 2-byte start), which shows that the block
        // reaches at least byte 97 of the signal.
        EXPECT_EQ(s.bytes[97], static_cast<std::uint8_t>(95 * 3 + 1));
    });
    round_trip(signals::PlaneLines{220, 10, 1, 0xFFF8}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 220);
        EXPECT_EQ(s.byte2(), 10);
        EXPECT_EQ(s.byte3(), 1);
        EXPECT_EQ(s.w(), 0xFFF8);
    });
    // The second word is the low half of the value v.
    round_trip(signals::PlaneOffset{0x0010, 0x0200}, [](const Signal& s) {
        EXPECT_EQ(s.w(), 0x0010);
        // Only the low 16 bits are compared, so this holds however v's upper half is filled.
        EXPECT_EQ(s.v() & 0xFFFF, 0x0200);
    });
    // A payload with no fields still needs a tag that every other reader refuses.
    round_trip(signals::PlaneOffsetOff{});
    round_trip(signals::BossArt{7}, [](const Signal& s) { EXPECT_EQ(s.b(), 7); });
    round_trip(signals::PlaneWindow{7, 0x0020, 0x8001}, [](const Signal& s) {
        EXPECT_EQ(s.b(), 7);
        EXPECT_EQ(s.w(), 0x0020);
        EXPECT_EQ(s.v() & 0xFFFF, 0x8001);
    });
}

TEST(Signals, GameSignalsRoundTrip) {
    // Each of these builds must equal a bare tagged signal with every other byte zero.
    for (const Signal& s : {play::hits::build(signals::NextSubstage{}), play::hits::build(signals::RidingStop{}),
                            play::hits::build(signals::FrontLayer{}), play::hits::build(signals::HoldPlayer{}),
                            play::hits::build(signals::Flag32{}), play::hits::build(signals::Toggle33{}),
                            play::hits::build(signals::Flag34{})}) {
        // Tags without a payload: every other byte 0.
        EXPECT_EQ(s, Signal::with_tag(s.tag()));
    }
    round_trip(signals::NextSubstage{});
    round_trip(signals::RidingStop{});
    round_trip(signals::FrontLayer{});
    round_trip(signals::GameFlags{0x8001}, [](const Signal& s) { EXPECT_EQ(s.w(), 0x8001); });
    signals::StageEvent event;
    // The values run 7, -993, -1993 and so on. v takes values[0], u takes values[1], and column(k)
    // takes values[k + 2], so column(17) is values[19] = -19000 + 7 = -18993.
    for (std::size_t i = 0; i < event.values.size(); ++i) event.values[i] = static_cast<std::int32_t>(i) * -1000 + 7;
    round_trip(event, [](const Signal& s) {
        EXPECT_EQ(s.v(), 7);
        EXPECT_EQ(s.u(), -993);
        EXPECT_EQ(s.column(0), -1993);
        EXPECT_EQ(s.column(17), -18993);
    });
    // After v, u and column(0), the last two fields land in single bytes 16 and 17.
    round_trip(signals::Pickup{0x1234, -20, 0x00018000, 5, 2}, [](const Signal& s) {
        EXPECT_EQ(s.v(), 0x1234);
        EXPECT_EQ(s.u(), -20);
        EXPECT_EQ(s.column(0), 0x18000);
        EXPECT_EQ(s.bytes[16], 5);
        EXPECT_EQ(s.bytes[17], 2);
    });
    round_trip(signals::HoldPlayer{});
    round_trip(signals::LimitPlayerX{0x0A40}, [](const Signal& s) { EXPECT_EQ(s.v(), 0x0A40); });
    round_trip(signals::SectionLimit{-1}, [](const Signal& s) { EXPECT_EQ(s.v(), -1); });
    round_trip(signals::GameValue{-16}, [](const Signal& s) { EXPECT_EQ(s.v(), -16); });
    // at() sets the presence byte b() to 1 and stores the four positions in v, u, column(0) and
    // column(1).
    round_trip(signals::MechHands::at({100, 200, 300, 400}), [](const Signal& s) {
        EXPECT_EQ(s.b(), 1);
        EXPECT_EQ(s.v(), 100);
        EXPECT_EQ(s.u(), 200);
        EXPECT_EQ(s.column(0), 300);
        EXPECT_EQ(s.column(1), 400);
    });
    // none() carries no positions and no presence byte, so its signal is exactly tag 25 with
    // nothing else set.
    round_trip(signals::MechHands::none(), [](const Signal& s) { EXPECT_EQ(s, Signal::with_tag(25)); });
    // positions() answers nullopt for none() and the four stored values for at(), so readers can
    // tell the two apart after a round trip.
    EXPECT_EQ(play::hits::read<signals::MechHands>(play::hits::build(signals::MechHands::none()))->positions(),
              std::nullopt);
    EXPECT_EQ(play::hits::read<signals::MechHands>(play::hits::build(signals::MechHands::at({1, 2, 3, 4})))->positions(),
              (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // The third field is a single byte at offset 12, not a full column.
    round_trip(signals::CellChange{0x130, 0x48, 0x2F}, [](const Signal& s) {
        EXPECT_EQ(s.v(), 0x130);
        EXPECT_EQ(s.u(), 0x48);
        EXPECT_EQ(s.bytes[12], 0x2F);
    });
    // The mark's second word is the low half of v.
    round_trip(signals::Mark{0x3123, 0x0456}, [](const Signal& s) {
        EXPECT_EQ(s.w(), 0x3123);
        EXPECT_EQ(s.v() & 0xFFFF, 0x0456);
    });
    round_trip(signals::ShovePlayer{-3}, [](const Signal& s) { EXPECT_EQ(s.v(), -3); });
    round_trip(signals::PlacePlayer{0x200, 0x1A0}, [](const Signal& s) {
        EXPECT_EQ(s.v(), 0x200);
        EXPECT_EQ(s.u(), 0x1A0);
    });
    round_trip(signals::PushBox{10, 20, 30, -40}, [](const Signal& s) {
        EXPECT_EQ(s.v(), 10);
        EXPECT_EQ(s.u(), 20);
        EXPECT_EQ(s.column(0), 30);
        EXPECT_EQ(s.column(1), -40);
    });
    // -0x20000 does not fit in 16 bits, so v must hold at least 32 bits.
    round_trip(signals::Push{-0x20000}, [](const Signal& s) { EXPECT_EQ(s.v(), -0x20000); });
    round_trip(signals::Flag32{});
    round_trip(signals::Toggle33{});
    round_trip(signals::Flag34{});
}

TEST(Signals, PaletteOperationsRoundTrip) {
    PaletteOp::Colours colours{};
    // Colours cycle through 0, 0x222, 0x444 and so on up to 0xEEE every 8 entries, which gives
    // distinct non-zero values to compare.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint16_t>(0x0222 * (i % 8));
    const std::array<std::uint16_t, 8> eight{0x0E, 0xE0, 0xE00, 0xEEE, 0x2, 0x20, 0x200, 0x222};
    // The factories are listed in the order of the numbers they assign.
    const PaletteOp ops[] = {
        PaletteOp::split_off(),
        PaletteOp::split_on(colours, 160, 1),
        PaletteOp::whiten(2),
        PaletteOp::step_line(colours, 3),
        PaletteOp::step_first(colours, 0, 9),
        PaletteOp::step_colour(0x0ACE, 1, 15),
        PaletteOp::fill_line(0x0EEE, 2),
        PaletteOp::fill_first(0x0246, 3, 20),
        PaletteOp::step_to_stage(1),
        PaletteOp::restore_stage(4),
        PaletteOp::set_line(colours, 0),
        PaletteOp::set_eight(eight, 2, 8),
        PaletteOp::set_colour(0x0864, 3, 12),
        PaletteOp::rotate(1, 14, 2),
        PaletteOp::backdrop(0x3F),
    };
    std::uint16_t number = 0;
    for (const PaletteOp& op : ops) {
        // Numbers must run 0 to 13 and then jump to 15: the fifteenth factory, backdrop, has
        // number 15, and nothing uses 14.
        EXPECT_EQ(op.number, number == 14 ? 15 : number);
        // The next expected number comes from the actual one, so a single wrong number fails once
        // and does not shift every later check.
        number = static_cast<std::uint16_t>(op.number + 1);
        round_trip(signals::Palette{op});
    }
    // set_eight copies its eight colours to the start of the array and leaves the entries from
    // index 8 on at zero, whatever its other two arguments are.
    EXPECT_EQ(PaletteOp::set_eight(eight, 2, 8).colours[7], 0x222);
    EXPECT_EQ(PaletteOp::set_eight(eight, 2, 8).colours[8], 0);

    // Same operation, another line: another signal.
    EXPECT_NE(play::hits::build(signals::Palette{PaletteOp::whiten(1)}),
              play::hits::build(signals::Palette{PaletteOp::whiten(2)}));
    // Number 14 is no operation of the game's, nor is 16.
    for (std::uint16_t n : std::initializer_list<std::uint16_t>{14, 16, 0xFFFF}) {
        // A default PaletteOp with only its number changed still builds, but reading it must fail
        // for numbers 14, 16 and 0xFFFF.
        PaletteOp op;
        op.number = n;
        EXPECT_FALSE(play::hits::read<signals::Palette>(play::hits::build(signals::Palette{op}))) << n;
    }
}

// The three builds happen while the counter is alive, and the test requires zero allocations. This
// covers the largest payload, StageEvent, a palette operation and a mixed-field payload.
TEST(Signals, BuildersAllocateNothing) {
    const support::AllocationCount count;
    signals::StageEvent event;
    event.values.fill(-1);
    const Signal a = play::hits::build(event);
    const Signal b = play::hits::build(signals::Palette{PaletteOp::split_on({}, 10, 1)});
    const Signal c = play::hits::build(signals::Pickup{1, 2, 3, 4, 5});
    EXPECT_EQ(count.count(), 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
}

// contains compares whole signals, so a matching tag alone is not enough.
TEST(Signals, SearchingAList) {
    const std::vector<Signal> list{
        play::hits::build(signals::Palette{PaletteOp::whiten(1)}),
        play::hits::build(signals::RidingStop{}),
        play::hits::build(signals::Palette{PaletteOp::fill_line(0x0EEE, 0)}),
    };
    EXPECT_TRUE(play::hits::contains(list, play::hits::build(signals::RidingStop{})));
    EXPECT_TRUE(play::hits::contains(list, play::hits::build(signals::Palette{PaletteOp::whiten(1)})));
    // whiten(3) differs from whiten(1) only in its line, and that alone makes it a different
    // signal.
    EXPECT_FALSE(play::hits::contains(list, play::hits::build(signals::Palette{PaletteOp::whiten(3)})));
    // A tag-14 signal with anything else set is another signal.
    EXPECT_FALSE(play::hits::contains(list, Signal::with_tag(14).set_byte(1, 1)));
    // An empty list contains nothing.
    EXPECT_FALSE(play::hits::contains({}, play::hits::build(signals::RidingStop{})));
}

TEST(CombatEvents, FreshValuesAndHitRecords) {
    play::hits::CombatEvents events;
    // A fresh CombatEvents starts with hit_kind at HIT_NONE, and writing marker must leave
    // hit_kind at 2.
    EXPECT_EQ(events.hit_kind, play::hits::HIT_NONE);
    events.marker = 11;
    EXPECT_EQ(events.hit_kind, 2);
    EXPECT_TRUE(events.hits.empty() && events.sounds.empty() && events.signals.empty());
    EXPECT_EQ(events.hit_value, 0u);

    using play::hits::HitRecord;
    // The second word packs the kind in its low byte and the killed flag as 0x0100: SWORD_3 killed
    // gives 0x0102, and NINJUTSU not killed gives 4.
    const HitRecord killed = HitRecord::make(0x24, HitRecord::SWORD_3, true);
    EXPECT_EQ(killed, (HitRecord{0x24, 0x0102}));
    EXPECT_EQ(killed.kind(), HitRecord::SWORD_3);
    EXPECT_TRUE(killed.killed());
    const HitRecord hurt = HitRecord::make(0xFC, HitRecord::NINJUTSU, false);
    EXPECT_EQ(hurt, (HitRecord{0xFC, 4}));
    EXPECT_FALSE(hurt.killed());
}

TEST(Reactions, HitByAnswersByCode) {
    using play::hits::Reaction;
    struct Case {
        std::uint8_t answer;
        std::uint16_t code;
        Reaction reaction;
    };
    // Answers 0, 1, 5, 7 and 8 give no reaction. Answer 2 and any answer of 9 or above deflect, 4
    // hurts, 6 hurts without a spark, and 3 looks the code up in the built-in table. Codes 0x8C
    // and 0x90 give no reaction under any answer.
    const Case cases[] = {
        {0, 0x24, Reaction::None},         {1, 0x24, Reaction::None},
        {5, 0x24, Reaction::None},         {7, 0x24, Reaction::None},
        {8, 0x24, Reaction::None},         {2, 0x24, Reaction::Deflect},
        {9, 0x24, Reaction::Deflect},      {255, 0x24, Reaction::Deflect},
        {4, 0x24, Reaction::Hurt},         {6, 0x24, Reaction::HurtWithoutSpark},
        // Answer 3: the built-in table.
        {3, 0x24, Reaction::Hurt},         {3, 0x0C, Reaction::Hurt},
        {3, 0xF0, Reaction::Hurt},         {3, 0x94, Reaction::HurtWithoutSpark},
        {3, 0xEC, Reaction::HurtWithoutSpark}, {3, 0x55, Reaction::Hurt},
        // The spikes take nothing, whatever they answer.
        {3, 0x8C, Reaction::None},         {4, 0x8C, Reaction::None},
        {6, 0x90, Reaction::None},         {2, 0x90, Reaction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play::hits::reaction(c.answer, c.code), c.reaction) << int{c.answer} << " " << c.code;
}

}  // namespace
