// One chip sample of a track: FM voice, PSG tone or noise, or DAC sample.

#include <algorithm>
#include <type_traits>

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

namespace {


// What a PSG track's output depends on besides its running state; it holds
// for a whole run of chip samples.
struct PsgRun {
    double half = 1.0;  // PSG ticks between transitions
    double amplitude = 0.0;
    // The value of a sample without a transition, by the output bit.
    double high = 0.0;
    double low = 0.0;
    bool white = false;
    bool noise = false;
};

PsgRun psg_run(const Track& t) {
    PsgRun run;
    double half = 1.0;
    if (!t.noise) {
        if (t.psg_frequency > 0.0) half = PSG_CLOCK / (2.0 * t.psg_frequency);
    } else {
        switch (t.noise_mode & 3) {
        case 0: half = 32.0; break;
        case 1: half = 64.0; break;
        case 2: half = 128.0; break;
        default:
            if (t.psg_frequency > 0.0) half = PSG_CLOCK / t.psg_frequency;
            break;
        }
    }
    run.half = std::max(half, 1.0);
    run.amplitude = psg_amplitude()[std::min(15u, static_cast<unsigned>(t.psg_env_level) + t.attenuation)];
    run.high = run.amplitude * PSG_WINDOW / PSG_WINDOW;
    run.low = run.amplitude * -PSG_WINDOW / PSG_WINDOW;
    run.white = (t.noise_mode & 4) != 0;
    run.noise = t.noise;
    return run;
}

// The running state, held locally through a run of at least one sample.
struct PsgState {
    double time = 0.0;  // PSG ticks to the next transition
    std::uint16_t noise_register = 0;
    bool output = false;

    // A track that has not sounded yet (time 0) is a whole half-period from
    // its first transition. Every sample leaves a positive time, so the
    // samples themselves need not test for it: the test would lengthen the
    // chain each sample waits on.
    PsgState(const Track& t, const PsgRun& run)
        : time(t.psg_time > 0.0 ? t.psg_time : run.half), noise_register(t.noise_register), output(t.psg_output) {}
    void store(Track& t) const {
        t.psg_time = time;
        t.noise_register = noise_register;
        t.psg_output = output;
    }
};

// One chip sample: the square or noise wave integrated over the window.
// NOISE is run.noise, fixed per run so the samples do not test it.
template <bool NOISE>
[[gnu::always_inline]] inline double psg_sample(PsgState& s, const PsgRun& run) {
    const double half = run.half;
    auto bit = [&] { return NOISE ? (s.noise_register & 1u) != 0 : s.output; };
    auto transition = [&] {
        if constexpr (NOISE) {
            s.noise_register = shift_noise(s.noise_register, run.white);
        } else {
            s.output = !s.output;
        }
    };
    auto signed_span = [&](double span) { return bit() ? span : -span; };

    const double c = s.time;
    if (c > PSG_WINDOW) {
        s.time = c - PSG_WINDOW;
        return bit() ? run.high : run.low;
    }
    double acc = signed_span(c);
    transition();
    double rem = PSG_WINDOW - c;
    while (half <= rem) {
        acc += signed_span(half);
        rem -= half;
        transition();
    }
    acc += signed_span(rem);
    s.time = half - rem;
    return run.amplitude * acc / PSG_WINDOW;
}

// Adds next() × the gain to both sides for chip samples from..n-1, with one
// loop per kind of gain so the samples do not test it.
template <typename Next>
[[gnu::always_inline]] inline void add_to_both(Next next, std::size_t from, std::size_t n, Gain gain, double* left,
                                               double* right) {
    const auto add = [&](auto gain_at) {
        for (std::size_t i = from; i < n; ++i) {
            const double value = next() * gain_at(i);
            left[i] += value;
            right[i] += value;
        }
    };
    if (gain.per_sample != nullptr) {
        add([g = gain.per_sample](std::size_t i) { return g[i]; });
    } else {
        add([g = gain.constant](std::size_t) { return g; });
    }
}

template <bool NOISE>
void mix_psg(PsgState& state, const PsgRun& run, std::size_t from, std::size_t n, Gain gain, double* left,
             double* right) {
    for (std::size_t i = 0; i < from; ++i) psg_sample<NOISE>(state, run);
    add_to_both([&] { return psg_sample<NOISE>(state, run); }, from, n, gain, left, right);
}

}  // namespace

double Track::render_psg() {
    if (!keyed) return 0.0;
    const PsgRun run = psg_run(*this);
    PsgState state(*this, run);
    const double value = run.noise ? psg_sample<true>(state, run) : psg_sample<false>(state, run);
    state.store(*this);
    return value;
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

void Track::mix(std::span<const ym2612::ChipClocks> clocks, std::size_t heard_from, Gain mix_gain, double* left,
                double* right) {
    const std::size_t n = clocks.size();
    const std::size_t from = std::min(heard_from, n);
    switch (kind) {
    case FM: {
        voice.advance(clocks.first(from), block_frequency, attenuation);
        const bool to_left = (pan & 0x80) != 0;
        const bool to_right = (pan & 0x40) != 0;
        if (!to_left && !to_right) {
            voice.advance(clocks.subspan(from), block_frequency, attenuation);
            return;
        }
        std::array<std::int32_t, 256> sums;
        for (std::size_t at = from; at < n; at += sums.size()) {
            const std::size_t count = std::min(sums.size(), n - at);
            voice.render(clocks.subspan(at, count), block_frequency, attenuation, std::span(sums).first(count));
            // One plain loop per case, so each vectorises.
            const auto add = [&](auto gain_at, auto into_left, auto into_right) {
                for (std::size_t i = 0; i < count; ++i) {
                    const double value = sums[i] / 8192.0 * 0.22 * gain_at(at + i);
                    if constexpr (into_left) left[at + i] += value;
                    if constexpr (into_right) right[at + i] += value;
                }
            };
            const auto add_panned = [&](auto gain_at) {
                if (to_left && to_right) {
                    add(gain_at, std::true_type{}, std::true_type{});
                } else if (to_left) {
                    add(gain_at, std::true_type{}, std::false_type{});
                } else {
                    add(gain_at, std::false_type{}, std::true_type{});
                }
            };
            if (mix_gain.per_sample != nullptr) {
                add_panned([g = mix_gain.per_sample](std::size_t i) { return g[i]; });
            } else {
                add_panned([g = mix_gain.constant](std::size_t) { return g; });
            }
        }
        return;
    }
    case PSG: {
        // An unkeyed track gives 0 and its timing stands still.
        if (!keyed || n == 0) return;
        const PsgRun run = psg_run(*this);
        PsgState state(*this, run);
        if (run.noise) {
            mix_psg<true>(state, run, from, n, mix_gain, left, right);
        } else {
            mix_psg<false>(state, run, from, n, mix_gain, left, right);
        }
        state.store(*this);
        return;
    }
    default: {
        if (!sample) return;
        const std::vector<std::int16_t>& data = *sample;
        // Held locally, so the compiler sees the rate cannot change and
        // divides it once per run rather than once per sample.
        double at = play_position;
        const double rate = step;
        for (std::size_t i = 0; i < from; ++i) dac::play(data, at, rate);
        add_to_both([&] { return dac::play(data, at, rate); }, from, n, mix_gain, left, right);
        play_position = at;
        return;
    }
    }
}

}  // namespace sound::track
