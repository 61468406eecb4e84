/*
 * Checks the chip's per-sample clock state and register decoding into a voice.
 * `ClockState::advance` either yields one `ChipClocks` per call or fills a whole span. The batched
 * form must match the single-step form sample for sample in AM, PM, envelope tick and envelope
 * counter. `write_register` decodes an address and value into the voice's fields and ignores
 * frequency and key-on addresses.
 */
#include "sound/ym2612.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace sound::ym2612;

// This keeps the batched fast path honest. Any drift between the two forms in the LFO or envelope
// timing shows up as a mismatch at a specific index.
TEST(Ym2612Clocks, EachChipSampleSeesTheLfoAndEnvelopeClockAfterTheirStep) {
    // Period 5: the 20th chip sample moves the LFO to step 4, AM 8, PM 1.
    ClockState single;
    std::vector<ChipClocks> one_by_one;
    // one_by_one[i] holds the clocks of chip sample i + 1, so index 17 is the 18th sample.
    for (int i = 0; i < 20; ++i) one_by_one.push_back(single.advance(0x08 | 7));
    EXPECT_EQ(one_by_one.back().am, 8);
    EXPECT_EQ(one_by_one.back().pm, 1);
    // Every third chip sample, the 18th the sixth, is an envelope tick.
    EXPECT_TRUE(one_by_one[17].envelope_tick);
    EXPECT_EQ(one_by_one[17].envelope_counter, 6);
    EXPECT_FALSE(one_by_one.back().envelope_tick);
    EXPECT_EQ(one_by_one.back().envelope_counter, 6);
    ClockState batch;
    std::vector<ChipClocks> batched(20);
    // The batch form fills every element of the span from a fresh state, mirroring the 20 single
    // calls above.
    batch.advance(0x08 | 7, batched);
    for (std::size_t i = 0; i < batched.size(); ++i) {
        EXPECT_EQ(batched[i].am, one_by_one[i].am) << i;
        EXPECT_EQ(batched[i].pm, one_by_one[i].pm) << i;
        EXPECT_EQ(batched[i].envelope_tick, one_by_one[i].envelope_tick) << i;
        EXPECT_EQ(batched[i].envelope_counter, one_by_one[i].envelope_counter) << i;
    }
}

// The voice's registers and each operator's, in the order the chip lists them.
std::vector<std::uint8_t> register_bytes(const Voice& v) {
    // The order fixes the indices the cases below use. Voice fields come at 0 to 2, then seven
    // bytes per operator in the declared order.
    std::vector<std::uint8_t> bytes{v.algorithm, v.feedback, v.ams_fms};
    for (const Operator& op : v.operators) {
        bytes.insert(bytes.end(), {op.phase.dt_mul, op.tl, op.envelope.ks_ar, op.envelope.am_d1r, op.envelope.d2r,
                                   op.envelope.sl_rr, op.envelope.ssg_eg});
    }
    return bytes;
}

// Address bits 2 and 3 pick the slot. So 0x44 is slot 2 (operator 3, index 2), and 0x58 is slot 3
// (operator 2, index 1).
TEST(Ym2612Registers, EachWriteSetsItsFieldsOfTheSlotsOperator) {
    struct Case {
        const char* name;
        std::uint8_t reg, value;
        std::vector<std::pair<std::size_t, std::uint8_t>> stored;  // index into register_bytes, value
    };
    // Slots run operator 1, 3, 2, 4: operator k's fields start at 3 + 7k.
    const Case cases[] = {
        {"DT/MUL, slot 1", 0x30, 0x71, {{3, 0x71}}},
        {"TL, slot 2 is operator 3", 0x44, 0x22, {{3 + 7 * 2 + 1, 0x22}}},
        {"KS/AR, slot 3 is operator 2", 0x58, 0x9F, {{3 + 7 + 2, 0x9F}}},
        {"AM/D1R, slot 4", 0x6C, 0x85, {{3 + 7 * 3 + 3, 0x85}}},
        {"D2R", 0x70, 0x03, {{3 + 4, 0x03}}},
        {"SL/RR", 0x80, 0x2F, {{3 + 5, 0x2F}}},
        {"SSG-EG keeps its low four bits", 0x9C, 0xFB, {{3 + 7 * 3 + 6, 0x0B}}},
        {"algorithm and feedback", 0xB0, 0xDE, {{0, 0x06}, {1, 0x03}}},
        {"AMS/FMS without the pan bits", 0xB4, 0xFF, {{2, 0x37}}},
        {"frequency: not a voice register", 0xA0, 0x55, {}},
        {"key on: the driver's", 0x28, 0xF0, {}},
    };
    for (const Case& c : cases) {
        Voice v;
        std::vector<std::uint8_t> expected = register_bytes(v);
        // Only the listed bytes may change. Any other field touched by the write makes the
        // comparison fail.
        for (const auto& [field, value] : c.stored) expected[field] = value;
        // 0xDE splits into algorithm 6 (bits 0 to 2) and feedback 3 (bits 3 to 5). 0xFF at 0xB4
        // keeps only the AMS and FMS bits, giving 0x37.
        write_register(v, c.reg, c.value);
        EXPECT_EQ(register_bytes(v), expected) << c.name;
    }
}

}  // namespace
