#pragma once

// The desktop's side of the audio path. Opening the SDL device and pushing
// ticks into the ring arrive with the desktop shell; the developer panel's
// track name needs only the cartridge's sound-test table.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "sound/audio_output.hpp"

namespace desktop::audio {

// The SDL callback's object: the ring's consumer end.
struct PullAudio {
    audio_output::AudioConsumer consumer;
    static void callback(void* self, Uint8* stream, int length);
};

// The playback device, closed (and its callback stopped) when it goes.
class Device {
public:
    Device() = default;
    Device(SDL_AudioDeviceID id, std::unique_ptr<PullAudio> pull) : id_(id), pull_(std::move(pull)) {}
    Device(Device&& other) noexcept : id_(std::exchange(other.id_, 0)), pull_(std::move(other.pull_)) {}
    Device& operator=(Device&& other) noexcept;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();
    // Pauses or resumes the pull callback (nothing without a device).
    void set_paused(bool paused) const;
    SDL_AudioDeviceID id() const { return id_; }

private:
    SDL_AudioDeviceID id_ = 0;
    std::unique_ptr<PullAudio> pull_;
};

// The open output: the device with its pull callback, the ring's producer end
// and the engine demo's beep.
struct AudioOutput {
    explicit AudioOutput(audio_output::AudioProducer producer_) : producer(std::move(producer_)) {}
    AudioOutput(audio_output::AudioProducer producer_, Device device_)
        : producer(std::move(producer_)), device(std::move(device_)) {}
    audio_output::AudioProducer producer;
    Device device;
    std::uint32_t demo_remaining = 0;  // frames of the demo beep still to sound
    // One tick of 16-bit samples (or silence when not rendered) with the
    // beep mixed in, scaled by `gain`; false when the ring dropped it.
    bool push_tick(std::span<const std::int16_t> samples, bool rendered, float gain, std::vector<float>& floats);
};

// Opens the default playback device (48000 Hz wanted, 32-bit float stereo,
// 512-frame buffer) with a ring at the rate it gives, playing.
Result<AudioOutput> open_audio();

// Frames of the engine demo's beep: a 660 Hz tone fading out over 50 ms.
inline constexpr std::uint32_t DEMO_BEEP_FRAMES = 2400;

// The music's name from the sound-test table, "None" without music, or the
// command alone when no row names it.
std::string track_name(std::span<const std::uint8_t> image, std::optional<std::uint8_t> music);

}  // namespace desktop::audio
