// The output stage: chip-rate mixing, the low-pass and resampling to the
// output rate.

#include <algorithm>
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

double Biquad::run(std::size_t channel, double x) {
    const double y = b0 * x + z1[channel];
    z1[channel] = b1 * x - a1 * y + z2[channel];
    z2[channel] = b2 * x - a2 * y;
    return y;
}

double catmull_rom(double p0, double p1, double p2, double p3, double t) {
    return p1 + 0.5 * t * (p2 - p0 + t * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + t * (3.0 * (p1 - p2) + p3 - p0)));
}

std::int16_t to_pcm(double value) {
    // Rounds half away from zero like std::round, without the library call:
    // the scaled value is at most 28000 in magnitude, so the truncation and
    // the fraction left over are exact.
    const double scaled = std::clamp(value, -1.0, 1.0) * PCM_SCALE;
    auto whole = static_cast<std::int32_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (fraction >= 0.5) {
        ++whole;
    } else if (fraction <= -0.5) {
        --whole;
    }
    return static_cast<std::int16_t>(whole);
}


void SoundPlayer::chip_sample() {
    const ym2612::ChipClocks clocks = clocks_.advance(lfo_copy_);
    if (gain_ < gain_target_) {
        gain_ = std::min(gain_target_, gain_ + GAIN_SLEW);
    } else if (gain_ > gain_target_) {
        gain_ = std::max(gain_target_, gain_ - GAIN_SLEW);
    }
    auto muted_by_stem = [this](const track::Track& t) {
        return (flags_.stem == STEM_FM && t.kind == track::PSG) || (flags_.stem == STEM_PSG && t.kind != track::PSG);
    };

    // Channels held by busy effects, as they stand before anything renders.
    std::array<std::uint8_t, EFFECT_SLOTS> taken;  // the first taken_count are set
    std::size_t taken_count = 0;
    for (const auto& e : effects_) {
        if (e.busy() && taken_count < taken.size()) taken[taken_count++] = track::channel_key(e.channel);
    }
    auto channel_taken = [&](std::uint8_t channel) {
        const std::uint8_t key = track::channel_key(channel);
        return std::find(taken.begin(), taken.begin() + static_cast<long>(taken_count), key) !=
               taken.begin() + static_cast<long>(taken_count);
    };

    double left = 0.0;
    double right = 0.0;
    for (auto& t : music_) {
        // Masked tracks still run so they pick up where the effect leaves off.
        const bool masked = flags_.music_paused || channel_taken(t.channel);
        const auto [l, r] = t.render(clocks);
        if (masked || muted_by_stem(t)) continue;
        left += l * gain_;
        right += r * gain_;
    }
    for (auto& t : effects_) {
        const auto [l, r] = t.render(clocks);
        if (muted_by_stem(t)) continue;
        left += l * t.gain;
        right += r * t.gain;
    }
    const std::array<double, 2> mixed{left, right};
    std::array<double, 2> filtered{};
    for (std::size_t c = 0; c < 2; ++c) filtered[c] = filter_[1].run(c, filter_[0].run(c, mixed[c]));
    std::rotate(history_.begin(), history_.begin() + 1, history_.end());
    history_[3] = filtered;
}

void SoundPlayer::output_frame(std::int16_t& left, std::int16_t& right) {
    chip_phase_ += ym2612::CHIP_RATE / rate_;
    if (chip_phase_ >= 1.0) {
        lfo_copy_ = flags_.lfo_register;
        while (chip_phase_ >= 1.0) {
            chip_phase_ -= 1.0;
            chip_sample();
        }
    }
    const double t = chip_phase_;
    std::array<std::int16_t, 2> out{};
    for (std::size_t c = 0; c < 2; ++c) {
        out[c] = to_pcm(catmull_rom(history_[0][c], history_[1][c], history_[2][c], history_[3][c], t));
    }
    left = out[0];
    right = out[1];
}

}  // namespace sound
