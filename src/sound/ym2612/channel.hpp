#pragma once

// An FM channel: four operators routed by one of eight algorithms, operator 1
// fed back into itself, the carriers' outputs summed.

#include <array>
#include <cstdint>
#include <span>

#include "sound/ym2612/operator.hpp"

namespace sound::ym2612 {

// Bit k set: operator k + 1 is a carrier of the algorithm.
constexpr std::uint8_t carrier_mask(std::uint8_t algorithm) {
    constexpr std::array<std::uint8_t, 8> masks{0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};
    return masks[algorithm & 7];
}

// The channel's state.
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

}  // namespace sound::ym2612
