// The output stage: chip-rate mixing, the low-pass and resampling to the
// output rate.

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "sound/exact_trig.hpp"
#include "sound/sound.hpp"

namespace sound {

namespace {
// The music gain slews at most this much per chip sample: a full swing
// takes 80 ms.
constexpr double GAIN_SLEW = 12.5 / ym2612::CHIP_RATE;
constexpr double PCM_SCALE = 28000.0;
// Effects replace each other by channel, so at most one per channel id
// (the noise channel counting as $c0) plus the DAC cue.
constexpr std::size_t EFFECT_SLOTS = 257;

// For one value or for a vector of values interpolated alike.
template <typename T>
T interpolate(T p0, T p1, T p2, T p3, double t) {
    return p1 + 0.5 * t * (p2 - p0 + t * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + t * (3.0 * (p1 - p2) + p3 - p0)));
}
}  // namespace

Biquad Biquad::low_pass(double cutoff, double k) {
    const double w = 2.0 * std::numbers::pi * cutoff / ym2612::CHIP_RATE;
    const double alpha = exact_trig::sin(w) / k;
    const double cosw = exact_trig::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad q;
    q.b0 = (1.0 - cosw) / 2.0 / a0;
    q.b2 = q.b0;
    q.b1 = (1.0 - cosw) / a0;
    q.a1 = -2.0 * cosw / a0;
    q.a2 = (1.0 - alpha) / a0;
    return q;
}

double catmull_rom(double p0, double p1, double p2, double p3, double t) { return interpolate(p0, p1, p2, p3, t); }

std::int16_t to_pcm(double value) {
    // Rounds half away from zero like std::round, without the library call:
    // the scaled value is at most 28000 in magnitude, so the truncation and
    // the fraction left over are exact.
    const double scaled = std::clamp(value, -1.0, 1.0) * PCM_SCALE;
    const auto whole = static_cast<std::int32_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    // Without branches: which way a half rounds is a coin toss to the predictor.
    return static_cast<std::int16_t>(whole + static_cast<std::int32_t>(fraction >= 0.5) -
                                     static_cast<std::int32_t>(fraction <= -0.5));
}


std::size_t SoundPlayer::busy_for(const track::Track& effect, std::size_t n) const {
    if (effect.playing) return n;
    if (!effect.sample) return 0;
    // A sample played out after its sequence ended: busy until its position
    // passes the end, stepping as playback will.
    const auto end = static_cast<double>(effect.sample->size());
    double position = effect.play_position;
    std::size_t i = 0;
    for (; i < n && position < end; ++i) position += effect.step / ym2612::CHIP_RATE;
    return i;
}

void SoundPlayer::mix_chunk(std::size_t n, double* left, double* right) {
    std::array<ym2612::ChipClocks, CHUNK> clocks;
    const std::span<ym2612::ChipClocks> run(clocks.data(), n);
    clocks_.advance(lfo_copy_, run);

    std::array<double, CHUNK> gains;
    track::Gain music_gain{nullptr, gain_};
    if (gain_ != gain_target_) {
        for (std::size_t i = 0; i < n; ++i) {
            if (gain_ < gain_target_) {
                gain_ = std::min(gain_target_, gain_ + GAIN_SLEW);
            } else if (gain_ > gain_target_) {
                gain_ = std::max(gain_target_, gain_ - GAIN_SLEW);
            }
            gains[i] = gain_;
        }
        music_gain.per_sample = gains.data();
    }
    auto muted_by_stem = [this](const track::Track& t) {
        return (flags_.stem == STEM_FM && t.kind == track::PSG) || (flags_.stem == STEM_PSG && t.kind != track::PSG);
    };

    // How long each effect holds its channel, as things stand before anything
    // renders.
    std::array<std::size_t, EFFECT_SLOTS> held;
    const std::size_t effect_count = std::min(effects_.size(), held.size());
    for (std::size_t e = 0; e < effect_count; ++e) held[e] = busy_for(effects_[e], n);

    std::fill_n(left, n, 0.0);
    std::fill_n(right, n, 0.0);
    for (auto& t : music_) {
        // Masked tracks still run so they pick up where the effect leaves off.
        std::size_t heard_from = 0;
        if (flags_.music_paused || muted_by_stem(t)) {
            heard_from = n;
        } else {
            const std::uint8_t key = track::channel_key(t.channel);
            for (std::size_t e = 0; e < effect_count; ++e) {
                if (track::channel_key(effects_[e].channel) == key) heard_from = std::max(heard_from, held[e]);
            }
        }
        t.mix(run, heard_from, music_gain, left, right);
    }
    for (auto& t : effects_) t.mix(run, muted_by_stem(t) ? n : 0, track::Gain{nullptr, t.gain}, left, right);
}

namespace {

// Left and right side by side, each lane one channel's biquad in transposed
// direct form II.
using Pair = double __attribute__((vector_size(16)));

struct StereoBiquad {
    Pair b0, b1, b2, a1, a2, z1, z2;

    explicit StereoBiquad(const Biquad& q)
        : b0{q.b0, q.b0}, b1{q.b1, q.b1}, b2{q.b2, q.b2}, a1{q.a1, q.a1}, a2{q.a2, q.a2},
          z1{q.z1[0], q.z1[1]}, z2{q.z2[0], q.z2[1]} {}

    Pair run(Pair x) {
        const Pair y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void store(Biquad& q) const {
        q.z1 = {z1[0], z1[1]};
        q.z2 = {z2[0], z2[1]};
    }
};

// The filter's running state, compared bit for bit.
using FilterState = std::array<std::uint64_t, 8>;

FilterState state_of(const StereoBiquad& first, const StereoBiquad& second) {
    FilterState s{};
    std::size_t at = 0;
    for (const Pair& p : {first.z1, first.z2, second.z1, second.z2}) {
        s[at++] = std::bit_cast<std::uint64_t>(p[0]);
        s[at++] = std::bit_cast<std::uint64_t>(p[1]);
    }
    return s;
}

void restore(StereoBiquad& first, StereoBiquad& second, const FilterState& s) {
    std::size_t at = 0;
    for (Pair* p : {&first.z1, &first.z2, &second.z1, &second.z2}) {
        (*p)[0] = std::bit_cast<double>(s[at++]);
        (*p)[1] = std::bit_cast<double>(s[at++]);
    }
}

// Runs the two filter stages over n mixed chip samples into out.
void filter_chunk(std::array<Biquad, 2>& filter, std::size_t n, const double* left, const double* right, Pair* out) {
    StereoBiquad first(filter[0]);
    StereoBiquad second(filter[1]);
    const auto zero = [](double x) { return x == 0.0; };
    if (!std::all_of(left, left + n, zero) || !std::all_of(right, right + n, zero)) {
        for (std::size_t i = 0; i < n; ++i) out[i] = second.run(first.run(Pair{left[i], right[i]}));
    } else {
        // Without input the filter decays into a cycle of a few subnormal
        // states that never reaches zero, and subnormal arithmetic runs about
        // a hundred times slower: once the state repeats, so does the rest.
        constexpr std::size_t WATCHED = 8;
        std::array<FilterState, WATCHED> seen;
        for (std::size_t i = 0; i < n; ++i) {
            if (i < WATCHED) seen[i] = state_of(first, second);
            out[i] = second.run(first.run(Pair{}));
            if (i >= WATCHED) continue;
            const FilterState now = state_of(first, second);
            const auto match = std::find(seen.begin(), seen.begin() + static_cast<long>(i + 1), now);
            if (match == seen.begin() + static_cast<long>(i + 1)) continue;
            const auto j = static_cast<std::size_t>(match - seen.begin());
            const std::size_t period = i + 1 - j;
            for (std::size_t m = i + 1; m < n; ++m) out[m] = out[m - period];
            restore(first, second, seen[j + (n - j) % period]);
            break;
        }
    }
    first.store(filter[0]);
    second.store(filter[1]);
}

}  // namespace

void SoundPlayer::output_frames(std::span<std::int16_t> out) {
    const double step = ym2612::CHIP_RATE / rate_;
    const std::size_t frames = out.size() / 2;
    for (std::size_t frame = 0; frame < frames;) {
        // The frames whose chip samples fit in one chunk, with each frame's
        // chip phase and chip samples made by then.
        std::array<double, CHUNK> phases;
        std::array<std::uint16_t, CHUNK> made_by;
        double phase = chip_phase_;
        std::size_t count = 0;
        std::size_t end = frame;
        for (; end < frames && end - frame < CHUNK; ++end) {
            double next = phase + step;
            std::size_t made = 0;
            for (; next >= 1.0; ++made) next -= 1.0;
            if (count + made > CHUNK) break;
            count += made;
            phase = next;
            phases[end - frame] = phase;
            made_by[end - frame] = static_cast<std::uint16_t>(count);
        }
        chip_phase_ = phase;

        // The history, then the chunk's filtered chip samples.
        std::array<Pair, CHUNK + 4> h;
        for (std::size_t k = 0; k < 4; ++k) h[k] = Pair{history_[k][0], history_[k][1]};
        if (count != 0) {
            lfo_copy_ = flags_.lfo_register;
            std::array<double, CHUNK> left;
            std::array<double, CHUNK> right;
            mix_chunk(count, left.data(), right.data());
            filter_chunk(filter_, count, left.data(), right.data(), h.data() + 4);
        }
        for (std::size_t k = 0; k < 4; ++k) history_[k] = {h[count + k][0], h[count + k][1]};

        // Values this small interpolate to less than half a PCM step.
        const auto faint = [](const Pair& p) { return std::abs(p[0]) < 1e-300 && std::abs(p[1]) < 1e-300; };
        if (std::all_of(h.begin(), h.begin() + static_cast<long>(count + 4), faint)) {
            std::fill(out.begin() + static_cast<long>(2 * frame), out.begin() + static_cast<long>(2 * end), std::int16_t{0});
            frame = end;
            continue;
        }
        for (std::size_t f = 0; frame < end; ++frame, ++f) {
            const Pair* p = h.data() + made_by[f];
            const Pair v = interpolate(p[0], p[1], p[2], p[3], phases[f]);
            out[2 * frame] = to_pcm(v[0]);
            out[2 * frame + 1] = to_pcm(v[1]);
        }
    }
}

}  // namespace sound
