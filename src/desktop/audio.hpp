#pragma once

// The desktop's side of the audio path. Opening the SDL device and pushing
// ticks into the ring arrive with the desktop shell; the developer panel's
// track name needs only the cartridge's sound-test table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/audio_output.hpp"

namespace desktop::audio {

// The open output: the ring's producer end and the engine demo's beep. The
// SDL device and its pull callback join it when the desktop shell opens one.
struct AudioOutput {
    explicit AudioOutput(audio_output::AudioProducer producer_) : producer(std::move(producer_)) {}

    audio_output::AudioProducer producer;
    std::uint32_t demo_remaining = 0;  // frames of the demo beep still to sound

    // One tick of 16-bit samples (or silence when not rendered) with the
    // beep mixed in, scaled by `gain`; false when the ring dropped it.
    bool push_tick(std::span<const std::int16_t> samples, bool rendered, float gain, std::vector<float>& floats);
};

// Frames of the engine demo's beep: a 660 Hz tone fading out over 50 ms.
inline constexpr std::uint32_t DEMO_BEEP_FRAMES = 2400;

// The music's name from the sound-test table, "None" without music, or the
// command alone when no row names it.
std::string track_name(std::span<const std::uint8_t> image, std::optional<std::uint8_t> music);

}  // namespace desktop::audio
