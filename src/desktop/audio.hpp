#pragma once

// The desktop's side of the audio path. Opening the SDL device and pushing
// ticks into the ring arrive with the desktop shell; the developer panel's
// track name needs only the cartridge's sound-test table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace desktop::audio {

// The music's name from the sound-test table, "None" without music, or the
// command alone when no row names it.
std::string track_name(std::span<const std::uint8_t> image, std::optional<std::uint8_t> music);

}  // namespace desktop::audio
