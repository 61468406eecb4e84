/*
 * Implements the DISPLAY tab's rules as free functions over a settings value and the shell's
 * context, with no state of its own. available() decides which rows can change, and draw_display
 * dims the rest. step() and set_slider() edit the settings and report whether anything changed;
 * the screen marks its copy dirty for the shell only on true. value() and help() turn the same
 * settings into the row and help texts. step() refuses everything until the context is known, but
 * set_slider() makes no such check, so its caller has to.
 */
#include "front/options/display.hpp"

#include <algorithm>

namespace options::display {

namespace {

// `value + delta` held within [low, high]; true when that changed `value`.
template <class T>
bool clamp_step(T& value, std::int32_t delta, std::int64_t low, std::int64_t high) {
    // Widens to 64 bits before adding, so a negative delta on an unsigned field cannot wrap. For
    // example, scale 1 with delta -1 gives 0, which is clamped back to 1 and reports no change.
    const auto next = static_cast<T>(std::clamp(static_cast<std::int64_t>(value) + delta, low, high));
    const bool changed = next != value;
    value = next;
    return changed;
}

// Always reports a change, since flipping a bool always alters it. The delta's sign and size are
// ignored, so Left and Right both flip.
bool toggle(bool& value) {
    value = !value;
    return true;
}

}  // namespace

bool on_off(std::size_t row) {
    return row == FULLSCREEN || row == VIEW || row == PIXEL_SCALE || row == WAVES || row == CRT_FILTER;
}

// BACK stays usable before the shell has spoken, and every other row waits for the context. WINDOW
// is locked while fullscreen, and ASPECT is locked while widescreen picks the ratio. The CRT rows
// follow the CRT pass's error, and CURVATURE also needs the filter on.
bool available(std::size_t row, const Settings& s, Context context) {
    if (row == BACK) return true;
    if (!context.known) return false;
    switch (row) {
        case WINDOW: return !s.fullscreen;
        case ASPECT: return !s.widescreen;
        case CRT_FILTER: return !context.crt_error;
        case CURVATURE: return s.crt && !context.crt_error;
        default: return true;
    }
}

bool step(Settings& s, std::size_t row, std::int32_t delta, Context context) {
    if (delta == 0 || !context.known) return false;
    switch (row) {
        case FULLSCREEN: return toggle(s.fullscreen);
        case WINDOW: return !s.fullscreen && clamp_step(s.scale, delta, 1, 8);
        case VIEW: return toggle(s.widescreen);
        case ASPECT: {
            if (s.widescreen) return false;
            // Reduces the stored value mod 3 first, then wraps both ways. For example, aspect 0
            // with delta -1 gives ((0 - 1) % 3 + 3) % 3 = 2, FILL WINDOW.
            const std::int64_t wrapped = ((static_cast<std::int64_t>(s.aspect % 3) + delta) % 3 + 3) % 3;
            const auto next = static_cast<std::size_t>(wrapped);
            const bool changed = next != s.aspect;
            s.aspect = next;
            return changed;
        }
        case PIXEL_SCALE: return toggle(s.integer_scale);
        case WAVES: return toggle(s.smooth_wave_effects);
        // The && short-circuits, so the toggle does not run while the CRT pass has an error.
        case CRT_FILTER: return !context.crt_error && toggle(s.crt);
        case CURVATURE: return s.crt && !context.crt_error && clamp_step(s.crt_curvature, delta, 0, 100);
        case SCANLINES: return clamp_step(s.scanlines, delta, 0, 100);
        default: return false;
    }
}

// Maps the 63 pixels after SLIDER_X onto 0..100: x 216 gives 0, x 247 gives 31 * 100 / 63 = 49,
// and x 279 gives 100. Clicks further out are clamped. Any row other than CURVATURE writes
// scanlines.
bool set_slider(Settings& s, std::size_t row, std::int32_t x) {
    const auto value = static_cast<std::uint8_t>(std::clamp((x - SLIDER_X) * 100 / 63, 0, 100));
    std::uint8_t& target = row == CURVATURE ? s.crt_curvature : s.scanlines;
    const bool changed = target != value;
    target = value;
    return changed;
}

// Scales 0..100 to 0..64 in fixed point: 100 * 335552 >> 19 = 64, and 50 gives 32.
std::int32_t bar_width(std::uint8_t value) { return static_cast<std::int32_t>((std::uint32_t{value} * 335552u) >> 19); }

FixedText<16> value(std::size_t row, const Settings& s, Context context) {
    const auto on = [](bool b) { return FixedText<16>(b ? "ON" : "OFF"); };
    switch (row) {
        case FULLSCREEN: return on(s.fullscreen);
        case WINDOW: return FixedText<16>::formatted("{}X", s.scale);
        case VIEW: return s.widescreen ? "WIDESCREEN" : "ORIGINAL";
        case ASPECT:
            if (s.widescreen) return "AUTO";
            return s.aspect == 0 ? "10:7 PIXELS" : s.aspect == 1 ? "4:3 DISPLAY" : "FILL WINDOW";
        case PIXEL_SCALE: return s.integer_scale ? "INTEGER" : "FIT";
        case WAVES: return s.smooth_wave_effects ? "SMOOTH" : "STEPPED";
        case CRT_FILTER: return context.crt_error ? FixedText<16>("UNAVAILABLE") : on(s.crt);
        case CURVATURE: return FixedText<16>::formatted("{}%", s.crt_curvature);
        case SCANLINES: return FixedText<16>::formatted("{}%", s.scanlines);
        default: return {};
    }
}

// Before the first context every row shows the same line. The CRT rows report the CRT failure
// ahead of their own hint.
std::string_view help(std::size_t row, const Settings& s, Context context) {
    if (!context.known) return "DISPLAY SETTINGS REQUIRE DESKTOP";
    constexpr std::string_view CRT_MISSING = "CRT UNAVAILABLE / FLAT OUTPUT";
    switch (row) {
        case FULLSCREEN: return "DESKTOP FULLSCREEN / F11 TO TOGGLE";
        case WINDOW: return s.fullscreen ? "LEAVE FULLSCREEN TO RESIZE WINDOW" : "WINDOW SIZE IN WHOLE PIXEL STEPS";
        case VIEW: return "WIDESCREEN FITS WINDOW OR MONITOR";
        case ASPECT: return s.widescreen ? "WIDESCREEN CHOOSES ASPECT RATIO" : "NATIVE PIXELS / 4:3 / FILL WINDOW";
        case PIXEL_SCALE: return "INTEGER: SHARP / FIT: LARGER VIEW";
        case WAVES: return "SMOOTH OR ORIGINAL SCENERY WAVES";
        case CRT_FILTER: return context.crt_error ? CRT_MISSING : "PHOSPHOR BEAMS / GRILLE / GLOW";
        case CURVATURE:
            if (context.crt_error) return CRT_MISSING;
            return s.crt ? "0: FLAT GLASS / 25: SUBTLE CURVE" : "ENABLE CRT TO ADJUST THE CURVATURE";
        case SCANLINES: return "0: OFF / 100: DARKEST SCANLINES";
        case RESET: return "B OR CLICK: RESET DISPLAY ONLY";
        default: return "DISPLAY CHANGES APPLY IMMEDIATELY";
    }
}

}  // namespace options::display
