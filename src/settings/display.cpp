/*
 * Moves the nine display fields from Settings into DisplaySettings and back, field by field, so
 * the options screen can edit a copy and write it back with apply.
 */
#include "settings/display.hpp"

namespace settings::display {

DisplaySettings::DisplaySettings(const Settings& s)
    : scale(s.scale),
      fullscreen(s.fullscreen),
      widescreen(s.widescreen),
      aspect(s.aspect),
      integer_scale(s.integer_scale),
      smooth_wave_effects(s.smooth_wave_effects),
      scanlines(s.scanlines),
      crt(s.crt),
      crt_curvature(s.crt_curvature) {}

void DisplaySettings::apply(Settings& s) const {
    s.scale = scale;
    s.fullscreen = fullscreen;
    s.widescreen = widescreen;
    s.aspect = aspect;
    s.integer_scale = integer_scale;
    s.smooth_wave_effects = smooth_wave_effects;
    s.scanlines = scanlines;
    s.crt = crt;
    s.crt_curvature = crt_curvature;
}

}  // namespace settings::display
