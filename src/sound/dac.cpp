/*
 * Samples::load decodes each descriptor's 4-bit DPCM data once into shared 16-bit buffers, failing
 * on a descriptor or data outside the image or on a looped one. Dac::load then maps a driver note
 * to one of those buffers and a playback rate in Hz, for play to step through.
 */
#include "sound/dac.hpp"

#include <fmt/format.h>

#include "base/try.hpp"

namespace sound::dac {

namespace {
// Indexed by a nibble: codes 0..8 add 0 or a rising power of two, and codes 9..15 subtract one.
constexpr std::array<int, 16> DPCM_DELTAS{0, 1, 2, 4, 8, 16, 32, 64, 128, -1, -2, -4, -8, -16, -32, -64};
constexpr std::uint8_t EMPTY_ID = 0x87;

Result<std::uint32_t> little_word(rom::Image image, std::uint32_t at) {
    auto lo = TRY(rom::byte(image, at));
    auto hi = TRY(rom::byte(image, at + 1));
    return static_cast<std::uint32_t>(lo | (hi << 8));
}
}  // namespace

double playback_rate(std::uint8_t rate) {
    const double r = rate == 0 ? 256.0 : static_cast<double>(rate);
    // Rate byte 128 gives 3579545 / 1863.5, about 1920.9 Hz; larger bytes play slower.
    return 3579545.0 / (13.0 * r + 199.5);
}

std::uint32_t descriptor_address(std::uint8_t id) {
    // $83 sits at LOW_DESCRIPTORS + 24; the high table starts with $88 as its entry 0.
    return id <= 0x86 ? LOW_DESCRIPTORS + DESCRIPTOR_SIZE * (id - FIRST_ID)
                      : HIGH_DESCRIPTORS + DESCRIPTOR_SIZE * (id - 0x88u);
}

std::vector<std::int16_t> decode_dpcm(std::span<const std::uint8_t> bytes) {
    std::vector<std::int16_t> out;
    out.reserve(bytes.size() * 2);
    // The accumulator starts at the midpoint and wraps modulo 256: byte $19 adds 1 (sample 256),
    // then −1 (sample 0).
    std::uint8_t acc = 0x80;
    for (const std::uint8_t b : bytes) {
        for (const unsigned nibble : {static_cast<unsigned>(b >> 4), static_cast<unsigned>(b & 15u)}) {
            acc = static_cast<std::uint8_t>(acc + static_cast<unsigned>(DPCM_DELTAS[nibble]));
            out.push_back(static_cast<std::int16_t>((static_cast<int>(acc) - 128) * 256));
        }
    }
    return out;
}

Result<Samples> Samples::load(rom::Image image) {
    Samples samples;
    for (unsigned id = FIRST_ID; id <= LAST_ID; ++id) {
        // $87 has no descriptor, so its entry stays empty and find returns null for it.
        if (id == EMPTY_ID) continue;
        const auto descriptor = descriptor_address(static_cast<std::uint8_t>(id));
        const std::uint32_t base = id <= 0x86 ? LOW_BASE : HIGH_BASE;
        auto offset = TRY(little_word(image, descriptor));
        auto length = TRY(little_word(image, descriptor + 2));
        auto loop = TRY(rom::byte(image, descriptor + 4));
        auto rate = TRY(rom::byte(image, descriptor + 11));
        if (loop != 0) return fail(fmt::format("looped DAC descriptor ${:06x} needs an explicit loop policy", descriptor));
        // The sum is taken in 64 bits, so base, offset and length cannot wrap past the check.
        const std::uint64_t start = std::uint64_t{base} + offset;
        if (start + length > image.size()) return fail("DAC sample outside ROM");
        auto data = std::make_shared<const std::vector<std::int16_t>>(decode_dpcm(image.subspan(start, length)));
        samples.table[id - FIRST_ID] = Sample{std::move(data), rate};
    }
    return samples;
}

const Sample* Samples::find(std::uint8_t id) const {
    if (id < FIRST_ID || id > LAST_ID) return nullptr;
    const auto& entry = table[id - FIRST_ID];
    return entry ? &*entry : nullptr;
}

Result<Loaded> Dac::load(rom::Image image, const Samples& samples, std::uint8_t note) {
    std::uint8_t id = note;
    std::optional<std::uint8_t> rate;
    // Bit 3 set picks the pitched drum: note $8A plays $85 at the third rate byte.
    if (note & 8) {
        id = 0x85;
        auto pitched = TRY(rom::byte(image, PITCHED_RATES + static_cast<std::uint8_t>(note - 0x88u)));
        rate = pitched;
    }
    const Sample* sample = samples.find(id);
    if (sample == nullptr) return fail(fmt::format("invalid DAC sample ID ${:02x}", id));
    // A pitched note's rate byte overrides the sample's own; playback starts at position 0.
    return Loaded{sample->data, 0.0, playback_rate(rate.value_or(sample->rate))};
}

}  // namespace sound::dac
