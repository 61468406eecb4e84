/*
 * A single-producer, single-consumer ring of stereo frames addressed by two ever-growing 64-bit
 * counters, reduced modulo CAPACITY only to pick a slot. Push drops whole ticks at a high backlog;
 * render resamples by linear interpolation at a step nudged by a proportional-integral controller
 * toward TARGET_BACKLOG. Each side publishes its counter with a release store and reads the
 * other's with an acquire load.
 */
#include "sound/audio_output.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"

namespace audio_output {

namespace {
// Drift correction: proportional 1 %, integral 0.05 % per second, both held
// within ±0.5 %.
constexpr double PROPORTIONAL = 0.01;
constexpr double INTEGRAL_GAIN = 0.0005;
constexpr double LIMIT = 0.005;
}  // namespace

std::pair<AudioProducer, AudioConsumer> audio_ring(std::uint32_t output_rate) {
    // A zero rate would make the consumer's step divide by zero.
    if (output_rate == 0) fatal("assertion failed: output_rate > 0");
    auto shared = std::make_shared<Shared>();
    return {AudioProducer(shared), AudioConsumer(shared, static_cast<double>(output_rate))};
}

bool AudioProducer::push(std::span<const float> samples) {
    if (samples.size() % 2 != 0) fatal("assertion failed: samples.len().is_multiple_of(2)");
    const std::uint64_t frames = samples.size() / 2;
    const std::uint64_t write = shared_->write.load(std::memory_order_relaxed);
    const std::uint64_t queued = write - shared_->read.load(std::memory_order_acquire);
    // For example, with 7999 frames queued and an 800-frame tick, 3201 slots are free, so the tick
    // is taken and the backlog reaches 8799; the next tick is then dropped.
    if (queued >= REFUSE_BACKLOG || CAPACITY - queued < frames) return false;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const std::uint64_t slot = (write + i) % CAPACITY;
        shared_->buffer[2 * slot] = samples[2 * i];
        shared_->buffer[2 * slot + 1] = samples[2 * i + 1];
    }
    shared_->write.store(write + frames, std::memory_order_release);
    return true;
}

std::uint64_t AudioProducer::queued_frames() const {
    return shared_->write.load(std::memory_order_relaxed) - shared_->read.load(std::memory_order_acquire);
}

std::uint64_t AudioProducer::underrun_frames() const { return shared_->underruns.load(std::memory_order_relaxed); }

void AudioConsumer::render(std::span<float> output) {
    if (output.size() % 2 != 0) fatal("assertion failed: output.len().is_multiple_of(2)");
    std::uint64_t r = shared_->read.load(std::memory_order_relaxed);
    const std::uint64_t w = shared_->write.load(std::memory_order_acquire);
    const std::size_t frames = output.size() / 2;
    // This is the relative backlog error: 6160 frames queued gives e = 0.1, so the proportional
    // part alone adds 0.001 and the step becomes 1.001 source frames per device frame at equal
    // rates, draining the excess.
    const double e = (static_cast<double>(w - r) - static_cast<double>(TARGET_BACKLOG)) / static_cast<double>(TARGET_BACKLOG);
    integral_ = std::clamp(integral_ + e * static_cast<double>(frames) / device_rate_ * INTEGRAL_GAIN, -LIMIT, LIMIT);
    const double adjust = std::clamp(PROPORTIONAL * e + integral_, -LIMIT, LIMIT);
    const double step = SOURCE_RATE / device_rate_ * (1.0 + adjust);

    const float* buffer = shared_->buffer.data();
    std::uint64_t underruns = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const double g = fraction_ + step;
        const double m = std::floor(g);
        const auto whole = static_cast<std::uint64_t>(m);
        // Frames r and r+1 must be queued, as must every frame the step moves past; otherwise the
        // frame is silent, and r and fraction_ stay put so playback resumes where it stopped.
        if (w - r < std::max<std::uint64_t>(2, whole + 1)) {
            output[2 * f] = 0.0f;
            output[2 * f + 1] = 0.0f;
            ++underruns;
            continue;
        }
        const std::uint64_t s0 = r % CAPACITY;
        const std::uint64_t s1 = (r + 1) % CAPACITY;
        const auto t = static_cast<float>(fraction_);
        for (std::size_t c = 0; c < 2; ++c) {
            const float a = buffer[2 * s0 + c];
            const float b = buffer[2 * s1 + c];
            output[2 * f + c] = a + (b - a) * t;
        }
        // With fraction_ at 0.7 and a step of 1.001, g is 1.701: r advances one frame and 0.701
        // carries over.
        fraction_ = g - m;
        r += whole;
    }
    shared_->read.store(r, std::memory_order_release);
    if (underruns != 0) shared_->underruns.fetch_add(underruns, std::memory_order_relaxed);
}

}  // namespace audio_output
