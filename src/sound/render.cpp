// One chip sample of a track: FM voice, PSG tone or noise, or DAC sample.

#include <algorithm>

#include "sound/table_data.hpp"
#include "sound/track.hpp"

namespace sound::track {

namespace {
// PSG ticks in one chip sample.
constexpr double PSG_WINDOW = PSG_CLOCK / ym2612::CHIP_RATE;

// The noise generator's 16-bit shift register.
std::uint16_t shift_noise(std::uint16_t reg, bool white) {
    if (white) return static_cast<std::uint16_t>((reg >> 1) | (((reg ^ (reg >> 3)) & 1u) << 15));
    return static_cast<std::uint16_t>((reg >> 1) | ((reg & 1u) << 15));
}
}  // namespace

const std::array<double, 16>& psg_amplitude() { return table_data::PSG_LEVELS; }

double Track::render_psg() {
    if (!keyed) return 0.0;
    double half = 1.0;
    if (!noise) {
        if (psg_frequency > 0.0) half = PSG_CLOCK / (2.0 * psg_frequency);
    } else {
        switch (noise_mode & 3) {
        case 0: half = 32.0; break;
        case 1: half = 64.0; break;
        case 2: half = 128.0; break;
        default:
            if (psg_frequency > 0.0) half = PSG_CLOCK / psg_frequency;
            break;
        }
    }
    half = std::max(half, 1.0);
    const double amplitude = psg_amplitude()[std::min(15u, static_cast<unsigned>(psg_env_level) + attenuation)];
    const bool white = (noise_mode & 4) != 0;

    auto bit = [&] { return noise ? (noise_register & 1u) != 0 : psg_output; };
    auto transition = [&] {
        if (noise) {
            noise_register = shift_noise(noise_register, white);
        } else {
            psg_output = !psg_output;
        }
    };
    auto signed_span = [&](double span) { return bit() ? span : -span; };

    const double c = psg_time > 0.0 ? psg_time : half;
    double acc = 0.0;
    if (c <= PSG_WINDOW) {
        acc = signed_span(c);
        transition();
        double rem = PSG_WINDOW - c;
        while (half <= rem) {
            acc += signed_span(half);
            rem -= half;
            transition();
        }
        acc += signed_span(rem);
        psg_time = half - rem;
    } else {
        acc = signed_span(PSG_WINDOW);
        psg_time = c - PSG_WINDOW;
    }
    return amplitude * acc / PSG_WINDOW;
}

std::pair<double, double> Track::render(const ym2612::ChipClocks& clocks) {
    switch (kind) {
    case FM: {
        const double value = voice.render(clocks, block_frequency, attenuation) / 8192.0 * 0.22;
        return {(pan & 0x80) ? value : 0.0, (pan & 0x40) ? value : 0.0};
    }
    case PSG: {
        const double value = render_psg();
        return {value, value};
    }
    default: {
        if (!sample) return {0.0, 0.0};
        const double value = dac::play(*sample, play_position, step);
        return {value, value};
    }
    }
}

}  // namespace sound::track
