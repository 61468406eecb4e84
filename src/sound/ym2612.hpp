#pragma once

// The YM2612 FM channel as the player synthesises it: integer phase and
// envelope generators per operator, floating-point sine and level tables for
// the operator output.

#include <array>
#include <cstdint>
#include <span>

#include "sound/ym2612/envelope.hpp"
#include "sound/ym2612/lfo.hpp"
#include "sound/ym2612/phase.hpp"

namespace sound::ym2612 {

// The chip's 7670454 Hz master clock divided by 144.
inline constexpr double CHIP_RATE = 53267.041666666664;

// Built once on first use and shared read-only.
struct Tables {
    std::array<double, 1024> sine{};         // sin((i + 0.5) · 2π / 1024)
    std::array<double, 1024> attenuation{};  // 2^(−i / 64)
    std::array<std::array<double, 15>, 8> phase_modulation{};  // [FMS][PM + 7]
};
const Tables& tables();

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
    EnvelopeClock envelope;

    ChipClocks advance(std::uint8_t lfo_register);
    // One chip sample's clocks per entry of out.
    void advance(std::uint8_t lfo_register, std::span<ChipClocks> out);
};

// Bit k set: operator k + 1 is a carrier of the algorithm.
constexpr std::uint8_t carrier_mask(std::uint8_t algorithm) {
    constexpr std::array<std::uint8_t, 8> masks{0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};
    return masks[algorithm & 7];
}

// One operator: its phase and envelope generators and its total level.
struct Operator {
    Phase phase;
    Envelope envelope;
    std::uint8_t tl = 0;

    // Word w is the operator's frequency word.
    void key_on(std::uint16_t w);
    void key_off() { envelope.key_off(); }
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
