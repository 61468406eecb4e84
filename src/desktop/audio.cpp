#include "desktop/audio.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "sound/sound_events.hpp"

namespace desktop::audio {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t valid_sequence(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // bounds of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return 0;
    }
    return length;
}

// Decodes as UTF-8, replacing each invalid byte with U+FFFD.
std::string lossy_utf8(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        const std::size_t n = valid_sequence(s);
        if (n == 0) {
            out += REPLACEMENT;
            s.remove_prefix(1);
        } else {
            out += s.substr(0, n);
            s.remove_prefix(n);
        }
    }
    return out;
}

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
        return fmt::format("{} (${:02X})", trim(lossy_utf8(bytes)), *music);
    }
    return fmt::format("${:02X}", *music);
}

}  // namespace desktop::audio
