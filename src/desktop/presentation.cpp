/*
 * Works out where the 224-line picture lands in the renderer's output, how wide the frame is and
 * at what output scale it is drawn, and maps pointer positions back through that placement. It
 * also sets the SDL window's mode, size, icon and title. picture_size and presentation_rect hold
 * the placement rules that game_rect, fit_frame_to_output and menu_point build on, so for the same
 * settings the picture, the frame's scale and pointer hits agree. Functions that take a renderer
 * first read its output size or window, and pass any SDL failure up as a Result.
 */
#include "desktop/presentation.hpp"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/try.hpp"
#include "desktop/icon.hpp"

namespace desktop::presentation {
namespace {

// A 4:3 picture 224 lines high.
constexpr double FOUR_THREE_WIDTH = 298.6666666666667;

// Aspect 2 without widescreen stretches the picture over the whole output, whatever its
// proportions.
bool fills(const settings::Settings& s) { return s.aspect == 2 && !s.widescreen; }

// The picture's size before it is centred.
std::pair<std::uint32_t, std::uint32_t> picture_size(std::uint32_t w, std::uint32_t h,
                                                     const settings::Settings& s) {
    if (fills(s)) return {std::max<std::uint32_t>(w, 1), std::max<std::uint32_t>(h, 1)};
    const double base = s.widescreen ? static_cast<double>(widescreen_width(w, h, s))
                        : s.aspect == 1 ? FOUR_THREE_WIDTH
                                        : static_cast<double>(render::WIDTH);
    const double height = static_cast<double>(render::HEIGHT);
    // Uses the largest scale that fits both sides. A 4:3 picture in 1280 x 720 gets min(4.29,
    // 3.21) = 3.21; integer scaling floors that to 3, giving 896 x 672.
    double scale = std::min(static_cast<double>(w) / base, static_cast<double>(h) / height);
    // Below 1 the picture shrinks smoothly even with integer scaling.
    if (s.integer_scale && scale >= 1.0) scale = std::floor(scale);
    // Each side is rounded and kept at least 1, so a zero-sized output still gives a 1 x 1
    // picture.
    const auto size = [](double v) { return static_cast<std::uint32_t>(std::max(std::round(v), 1.0)); };
    return {size(base * scale), size(height * scale)};
}

Result<std::pair<std::uint32_t, std::uint32_t>> output_size(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return fail(SDL_GetError());
    return std::pair{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

// Xlib converts a title to the UTF8_STRING window managers read only when
// the character type is UTF-8; a program starts in the "C" locale, whose
// ASCII would drop the title. Nothing else here depends on the locale.
void use_utf8_ctype() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::string_view(codeset) == "UTF-8") return;
    // Only the character type changes. If neither locale exists, it stays as it was.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

Result<SDL_Window*> window_of(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (window == nullptr) return fail(SDL_GetError());
    return window;
}

}  // namespace

std::size_t widescreen_width(std::uint32_t w, std::uint32_t h, const settings::Settings& settings) {
    if (w == 0 || h == 0) return render::WIDTH;
    std::uint64_t n = 0;
    if (settings.integer_scale && h >= render::HEIGHT) {
        // With integer scaling, the width follows the whole-number scale: 1920 x 1080 fits 1080 /
        // 224 = 4 times, so the width is 1920 / 4 = 480.
        n = w / (h / render::HEIGHT);
    } else {
        // Otherwise the width keeps the output's aspect at the frame's height, rounded to nearest:
        // (1920 × 224 + 540) / 1080 = 398. The 64-bit product cannot overflow.
        n = (std::uint64_t{w} * render::HEIGHT + h / 2) / h;
    }
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(n, render::WIDTH, MAX_FRAME_WIDTH));
}

Rect presentation_rect(std::uint32_t w, std::uint32_t h, const settings::Settings& settings) {
    const auto [width, height] = picture_size(w, h, settings);
    if (fills(settings)) return Rect{0, 0, width, height};
    // The subtraction is signed, so a picture larger than the output (such as the 1 x 1 minimum on
    // a zero output) gets an offset of zero or less instead of a wrapped one.
    return Rect{static_cast<std::int32_t>((std::int64_t{w} - std::int64_t{width}) / 2),
                static_cast<std::int32_t>((std::int64_t{h} - std::int64_t{height}) / 2), width, height};
}

Result<Rect> game_rect(SDL_Renderer* renderer, const settings::Settings& settings) {
    const auto [w, h] = TRY(output_size(renderer));
    return presentation_rect(w, h, settings);
}

std::size_t picture_output_scale(const Rect& picture, std::size_t frame_width) {
    // Rounds up so the scaled frame covers the picture. A 1280 x 960 picture over a 320-wide frame
    // needs max(4, 5) = 5.
    const auto ceil_div = [](std::size_t a, std::size_t b) { return (a + b - 1) / b; };
    return std::max({ceil_div(picture.width, std::max<std::size_t>(frame_width, 1)),
                     ceil_div(picture.height, render::HEIGHT), std::size_t{1}});
}

bool fit_frame_to_output(render::Frame& frame, std::uint32_t w, std::uint32_t h, const settings::Settings& settings) {
    const std::size_t target = settings.widescreen && w != 0 && h != 0 ? widescreen_width(w, h, settings)
                                                                       : render::WIDTH;
    bool rebuilt = false;
    if (frame.width() != target) {
        // The art pack is taken out before the frame is replaced and handed to the new frame,
        // which starts without one.
        auto pack = frame.art_pack();
        frame = render::Frame(target);
        if (pack) frame.set_art_pack(std::move(pack));
        rebuilt = true;
    }
    frame.smooth_wave_effects = settings.smooth_wave_effects;
    // The scale is measured against the target width, which equals the frame's own width after a
    // rebuild.
    const bool rescaled = frame.set_output_scale(picture_output_scale(presentation_rect(w, h, settings), target));
    return rebuilt || rescaled;
}

Result<bool> fit_frame_to_window(render::Frame& frame, SDL_Renderer* renderer, const settings::Settings& settings) {
    const auto [w, h] = TRY(output_size(renderer));
    return fit_frame_to_output(frame, w, h, settings);
}

std::optional<std::pair<std::int32_t, std::int32_t>> menu_point(double x, double y, std::uint32_t window_width,
                                                                 std::uint32_t window_height,
                                                                 std::uint32_t output_width,
                                                                 std::uint32_t output_height, const Rect& picture,
                                                                 std::size_t frame_width, double curvature) {
    if (window_width == 0 || window_height == 0 || picture.width == 0 || picture.height == 0) return std::nullopt;
    // Window points become output pixels first. On a window whose output is twice its size, a
    // point at x 100 lands on pixel 200.
    const double px = x * output_width / window_width;
    const double py = y * output_height / window_height;
    const double u = (px - picture.x) / picture.width * 2.0 - 1.0;
    const double v = (py - picture.y) / picture.height * 2.0 - 1.0;
    // The CRT pass's barrel bend, so the pointer meets what the eye sees.
    const double tx = (u * (1.0 + curvature * (v * v)) + 1.0) / 2.0;
    const double ty = (v * (1.0 + curvature * (u * u)) + 1.0) / 2.0;
    // The negated test also rejects NaN. The right and bottom edges are excluded so the floored
    // row and column stay inside the frame.
    if (!(tx >= 0.0 && tx < 1.0 && ty >= 0.0 && ty < 1.0)) return std::nullopt;
    const std::size_t width = std::max(frame_width, render::WIDTH);
    const auto column = static_cast<std::int64_t>(std::floor(tx * static_cast<double>(width)));
    // Columns count from the frame's left edge, so the side margin is subtracted. In a 398-wide
    // frame around a 320-wide area the margin is 39, and the frame's left edge gives x -39.
    const auto margin = static_cast<std::int64_t>((width - render::WIDTH) / 2);
    return std::pair{static_cast<std::int32_t>(column - margin),
                     static_cast<std::int32_t>(std::floor(ty * static_cast<double>(render::HEIGHT)))};
}

Result<void> apply_window_settings(SDL_Renderer* renderer, const settings::Settings& settings) {
    SDL_Window* window = TRY(window_of(renderer));
    const Uint32 mode = settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    // The fullscreen mode is changed only when the window's fullscreen bits differ from the wanted
    // mode.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != mode) {
        if (SDL_SetWindowFullscreen(window, mode) != 0) return fail(SDL_GetError());
    }
    if (!settings.fullscreen) {
        const auto scale = static_cast<int>(std::clamp(settings.scale, settings::MIN_SCALE, settings::MAX_SCALE));
        const int width = scale * static_cast<int>(settings.frame_width());
        const int height = scale * static_cast<int>(render::HEIGHT);
        int current_width = 0, current_height = 0;
        SDL_GetWindowSize(window, &current_width, &current_height);
        // SDL_SetWindowSize fails only for an invalid window or size, and
        // both were checked.
        if (current_width != width || current_height != height) SDL_SetWindowSize(window, width, height);
    }
    // Null clears the clip and resets the viewport to the whole target after the window may have
    // changed.
    if (SDL_RenderSetClipRect(renderer, nullptr) != 0) return fail(SDL_GetError());
    if (SDL_RenderSetViewport(renderer, nullptr) != 0) return fail(SDL_GetError());
    return {};
}

Result<void> set_icon(SDL_Window* window) {
    const auto bytes = icon::bmp();
    // The final 1 makes SDL close the memory stream itself, whether or not the bitmap loads.
    SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (surface == nullptr) return fail(SDL_GetError());
    Result<void> result;
    // Black becomes the transparent colour key. The surface is freed on both branches, and the
    // result carries any colour-key error.
    if (SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
        result = fail(SDL_GetError());
    } else {
        SDL_SetWindowIcon(window, surface);
    }
    SDL_FreeSurface(surface);
    return result;
}

Result<void> set_title(SDL_Renderer* renderer, std::string_view title) {
    // A NUL would cut the title short once it is passed as a C string, so such a title is refused
    // with the NUL's position.
    if (const std::size_t nul = title.find('\0'); nul != std::string_view::npos) {
        return fail(fmt::format("window title holds a NUL byte at position {}", nul));
    }
    SDL_Window* window = TRY(window_of(renderer));
    use_utf8_ctype();
    // The copy adds the terminating NUL that a string_view need not have.
    SDL_SetWindowTitle(window, std::string(title).c_str());
    return {};
}

}  // namespace desktop::presentation
