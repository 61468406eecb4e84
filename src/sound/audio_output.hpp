#pragma once

// The lock-free ring between the main thread, which renders one tick of
// 48000 Hz stereo audio at a time, and the audio device's callback thread,
// which pulls at its own pace and resamples slightly to hold the backlog.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace audio_output {

inline constexpr std::uint64_t CAPACITY = 11200;       // stereo frames
inline constexpr std::uint64_t TARGET_BACKLOG = 5600;  // also the silence queued at the start
inline constexpr std::uint64_t REFUSE_BACKLOG = 8000;  // a tick is dropped whole from here
inline constexpr double SOURCE_RATE = 48000.0;

struct Shared {
    std::vector<float> buffer = std::vector<float>(2 * CAPACITY, 0.0f);
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> write{TARGET_BACKLOG};
    std::atomic<std::uint64_t> underruns{0};
};

class AudioProducer {
public:
    explicit AudioProducer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    // Interleaved stereo at 48000 Hz; false when the tick was dropped.
    bool push(std::span<const float> samples);
    std::uint64_t queued_frames() const;
    std::uint64_t underrun_frames() const;

private:
    std::shared_ptr<Shared> shared_;
};

class AudioConsumer {
public:
    AudioConsumer(std::shared_ptr<Shared> shared, double device_rate)
        : shared_(std::move(shared)), device_rate_(device_rate) {}
    // Fills an interleaved stereo buffer; silence and underrun counting when
    // the ring runs dry.
    void render(std::span<float> output);

    double fraction() const { return fraction_; }

private:
    std::shared_ptr<Shared> shared_;
    double fraction_ = 0.0;
    double integral_ = 0.0;
    double device_rate_;
};

std::pair<AudioProducer, AudioConsumer> audio_ring(std::uint32_t output_rate);

}  // namespace audio_output
