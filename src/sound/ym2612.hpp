#pragma once

// The YM2612 FM channel as the player synthesises it: integer phase and
// envelope generators per operator, floating-point sine and level tables for
// the operator output.

#include <array>
#include <cstdint>
#include <span>

#include "sound/ym2612/lfo.hpp"
#include "sound/ym2612/phase.hpp"

namespace sound::ym2612 {

// The chip's 7670454 Hz master clock divided by 144.
inline constexpr double CHIP_RATE = 53267.041666666664;

enum EnvelopePhase : std::uint8_t { ATTACK = 1, DECAY = 2, SUSTAIN = 3, RELEASE = 4 };

// Built once on first use and shared read-only.
struct Tables {
    std::array<double, 1024> sine{};         // sin((i + 0.5) · 2π / 1024)
    std::array<double, 1024> attenuation{};  // 2^(−i / 64)
    std::array<std::array<double, 15>, 8> phase_modulation{};  // [FMS][PM + 7]
};
const Tables& tables();

// Rows 0..3 serve rates below 48 by their low two bits, rows 4..16 rates
// 48..60, row 17 is never selected and row 18 serves rates 0 and 1.
inline constexpr std::array<std::array<std::uint8_t, 8>, 19> ENVELOPE_INCREMENTS{{
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8}, {16, 16, 16, 16, 16, 16, 16, 16}, {0, 0, 0, 0, 0, 0, 0, 0},
}};

// What every channel sees of the chip's shared clocks in one chip sample.
struct ChipClocks {
    bool envelope_tick = false;
    std::uint16_t envelope_counter = 0;  // 1..4095 once running
    std::uint8_t am = 0;                 // 0..126
    std::int8_t pm = 0;                  // −7..7
};

// The LFO and envelope counters, advanced once per chip sample.
struct ClockState {
    Lfo lfo;
    std::uint16_t envelope_counter = 0;
    std::uint8_t envelope_sub = 0;

    ChipClocks advance(std::uint8_t lfo_register);
    // One chip sample's clocks per entry of out.
    void advance(std::uint8_t lfo_register, std::span<ChipClocks> out);
};

// Effective 6-bit rate for a 5-bit base rate.
std::uint8_t effective_rate(std::uint8_t base, std::uint8_t kc, std::uint8_t ks_ar);
// Increment of an envelope step at `counter` for effective rate r, or 0 when
// no step is due.
std::uint8_t envelope_increment(std::uint8_t r, std::uint16_t counter);
// Bit k set: operator k + 1 is a carrier of the algorithm.
constexpr std::uint8_t carrier_mask(std::uint8_t algorithm) {
    constexpr std::array<std::uint8_t, 8> masks{0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};
    return masks[algorithm & 7];
}

struct Operator {
    Phase phase;
    std::uint16_t attenuation = 0x3FF;  // 10 bits, 0 loudest
    std::uint8_t envelope = RELEASE;
    std::uint8_t ks_ar = 0;
    std::uint8_t am_d1r = 0;
    std::uint8_t d2r = 0;
    std::uint8_t sl_rr = 0;
    std::uint8_t tl = 0;
    std::uint8_t ssg_eg = 0;  // low 4 bits
    bool inverted = false;

    // Leaves attack (or an instant attack) for sustain or decay.
    void end_attack();
    void key_on(std::uint16_t w);
    void key_off();
    // The 5-bit base rate of an envelope phase.
    std::uint8_t base_rate(std::uint8_t envelope_phase) const;
    void envelope_step(const ChipClocks& clocks, std::uint8_t kc);
    // The envelope step of an envelope tick, given the effective rate of the
    // current phase.
    void advance_envelope(std::uint8_t rate, std::uint16_t counter);
    // Decay ends on reaching the sustain level.
    void check_sustain();
    void ssg_eg_step(std::uint8_t kc);
    // The envelope level the output sees, with SSG-EG inversion.
    std::uint16_t level() const;
};

struct Voice {
    std::array<Operator, 4> operators{};  // operators 1, 2, 3, 4
    std::int32_t feedback_latest = 0;     // operator 1's two latest outputs
    std::int32_t feedback_previous = 0;
    std::array<std::uint16_t, 4> fm3_offsets{};  // offsets 1..4
    std::uint8_t algorithm = 0;
    std::uint8_t feedback = 0;
    std::uint8_t ams_fms = 0;

    // Operator k's frequency word: the channel's plus its FM3 offset
    // (operator 1 takes offset 1, operator 2 offset 3, operator 3 offset 2,
    // operator 4 offset 4).
    std::uint16_t operator_word(std::size_t k, std::uint16_t block_frequency) const;
    void key_on(std::uint16_t block_frequency);
    void key_off();
    // Every operator released and at the silent level.
    bool silent() const;
    // One chip sample: the carriers' sum clamped to −8192..8191.
    std::int32_t render(const ChipClocks& clocks, std::uint16_t block_frequency, std::uint8_t attenuation);
    // One chip sample per entry of `clocks`, each sum into `out` (as long).
    void render(std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation,
                std::span<std::int32_t> out);
    // The same chip samples unheard: phases, envelopes and operator 1's
    // feedback move on exactly as when rendered; nothing else is computed.
    void advance(std::span<const ChipClocks> clocks, std::uint16_t block_frequency, std::uint8_t attenuation);
};

// Whether operator k (0-based) is a carrier of the algorithm.
inline bool is_carrier(std::uint8_t algorithm, std::size_t k) { return (static_cast<unsigned>(carrier_mask(algorithm)) >> k) & 1u; }

}  // namespace sound::ym2612
