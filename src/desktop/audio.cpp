#include "desktop/audio.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "base/utf8.hpp"
#include "sound/sound_events.hpp"

namespace desktop::audio {

namespace {

std::string_view trim(std::string_view s) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

bool AudioOutput::push_tick(std::span<const std::int16_t> samples, bool rendered, float gain,
                            std::vector<float>& floats) {
    floats.clear();
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        float beep = 0.0f;
        if (demo_remaining > 0) {
            const double c = demo_remaining;
            beep = static_cast<float>(std::sin((DEMO_BEEP_FRAMES - c) * 660.0 * 2.0 * std::numbers::pi / 48000.0) * c /
                                      DEMO_BEEP_FRAMES * 0.08);
            --demo_remaining;
        }
        if (rendered) {
            floats.push_back(gain * (beep + static_cast<float>(samples[2 * f]) / 32768.0f));
            floats.push_back(gain * (beep + static_cast<float>(samples[2 * f + 1]) / 32768.0f));
        } else {
            floats.push_back(gain * beep);
            floats.push_back(gain * beep);
        }
    }
    return producer.push(floats);
}

std::string track_name(std::span<const std::uint8_t> image, std::optional<std::uint8_t> music) {
    if (!music) return "None";
    for (std::size_t k = 0; k < sound_events::MUSIC_ROW_COUNT; ++k) {
        const std::size_t row = sound_events::MUSIC_ROWS + sound_events::ROW_SIZE * k;
        if (row + sound_events::ROW_SIZE > image.size()) continue;
        if (image[row] != *music) continue;
        const std::string_view bytes(reinterpret_cast<const char*>(image.data() + row + 2), sound_events::ROW_SIZE - 2);
        return fmt::format("{} (${:02X})", trim(utf8::lossy(bytes)), *music);
    }
    return fmt::format("${:02X}", *music);
}

}  // namespace desktop::audio
