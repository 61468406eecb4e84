#pragma once

// The display part of the settings, as the options screen edits it.

#include <cstddef>
#include <cstdint>

#include "settings/settings.hpp"

namespace settings::display {

struct DisplaySettings {
    std::uint32_t scale;
    bool fullscreen;
    bool widescreen;
    std::size_t aspect;
    bool integer_scale;
    bool smooth_wave_effects;
    std::uint8_t scanlines;
    bool crt;
    std::uint8_t crt_curvature;

    // The display part of `Settings{}`.
    DisplaySettings() : DisplaySettings(Settings{}) {}
    explicit DisplaySettings(const Settings& s);

    // Copies all nine fields into the settings.
    void apply(Settings& s) const;

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

}  // namespace settings::display
