#pragma once

// The DAC channel's sampled sounds: 4-bit DPCM data in the image, decoded
// once when the player is created.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cart/addresses.hpp"
#include "base/result.hpp"
#include "cart/rom.hpp"
#include "sound/ym2612.hpp"

namespace sound::dac {

using SampleData = std::shared_ptr<const std::vector<std::int16_t>>;

struct Sample {
    SampleData data;
    std::uint8_t rate = 0;  // the driver's rate byte
};

inline constexpr std::uint8_t FIRST_ID = 0x81;
inline constexpr std::uint8_t LAST_ID = 0x9D;
// Descriptors of IDs $81..$86 sit in the sound processor's image, the rest
// after the sample data at $78D86.
inline constexpr std::uint32_t LOW_DESCRIPTORS = 0x6AEA9;
inline constexpr std::uint32_t LOW_BASE = rom::address::SOUND_PROGRAM;
inline constexpr std::uint32_t HIGH_DESCRIPTORS = rom::address::HIGH_SAMPLES;
inline constexpr std::uint32_t HIGH_BASE = rom::address::HIGH_SAMPLES;
inline constexpr std::uint32_t DESCRIPTOR_SIZE = 12;
// Rate bytes of the pitched drum: notes $88..$8F play ID $85 at eight rates.
inline constexpr std::uint32_t PITCHED_RATES = 0x698E8;

// Playback rate in Hz of a rate byte (0 counts as 256).
double playback_rate(std::uint8_t rate);

// Address of the descriptor of a sample ID (not $87).
std::uint32_t descriptor_address(std::uint8_t id);

// Two samples per byte, high nibble first.
std::vector<std::int16_t> decode_dpcm(std::span<const std::uint8_t> bytes);

struct Samples {
    std::array<std::optional<Sample>, LAST_ID - FIRST_ID + 1> table{};

    static Result<Samples> load(rom::Image image);
    // The sample of an ID, or none when the ID is outside the table or empty.
    const Sample* find(std::uint8_t id) const;
};

struct Loaded {
    SampleData data;
    double position = 0.0;
    double step = 0.0;  // Hz
};

struct Dac {
    static Result<Loaded> load(rom::Image image, const Samples& samples, std::uint8_t note);
};

// One chip sample of playback with linear interpolation; advances `position`.
inline double play(const std::vector<std::int16_t>& data, double& position, double step) {
    // The position only grows from 0, so truncation is the floor. Converted
    // through a signed integer: one instruction each way, where an unsigned
    // 64-bit conversion needs a test and a branch for values past 2^63.
    const auto whole = static_cast<std::int64_t>(position);
    const auto i = static_cast<std::size_t>(whole);
    const auto floor = static_cast<double>(whole);
    const double s0 = i < data.size() ? data[i] : 0.0;
    const double s1 = i + 1 < data.size() ? data[i + 1] : 0.0;
    const double value = (s0 + (position - floor) * (s1 - s0)) / 32768.0 * 0.45;
    position += step / ym2612::CHIP_RATE;
    return value;
}

}  // namespace sound::dac
