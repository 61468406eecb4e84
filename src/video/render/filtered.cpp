// Filtered plane writes for smooth wave effects. Palette indices stay live
// inside blends, so CRAM changes and fades still act on filtered pixels.

#include "video/render.hpp"
#include "video/render/entry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

namespace {

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();

}  // namespace

// The pixel is refused past the line clip, or when drawing behind a pixel that already carries a
// priority mark.
void Frame::filtered_pixel(std::int32_t x, std::int32_t y, const std::array<std::optional<Sample>, 4>& samples,
                           const std::array<float, 4>& weights) {
    const auto at = pixel_at(x, y);
    if (!at) return;
    const std::size_t index = *at;
    if (index >= end_ || (behind_ && high_[index])) return;
    bool any = false;
    // At least one tap must be present and carry a positive weight; otherwise the pixel is left as
    // it is.
    for (std::size_t tap = 0; tap < 4; ++tap) any = any || (samples[tap] && weights[tap] > 0.0f);
    if (!any) return;
    PixelBlend blend{{}, weights};
    for (std::size_t tap = 0; tap < 4; ++tap) {
        // A transparent tap mixes in what lies below.
        blend.entries[tap] = samples[tap] ? entry::indexed(samples[tap]->slot, samples[tap]->index) : pixels_[index];
    }
    invalidate();
    put(index, add_blend(blend));
}

void Frame::filtered_horizontal_span(std::int32_t x, std::int32_t y, float offset, std::int32_t source_x,
                                     const std::array<std::optional<Sample>, 9>& samples, std::size_t run) {
    if (y < 0 || y >= static_cast<std::int32_t>(HEIGHT)) return;
    const std::int64_t c = column(x);
    const auto width = static_cast<std::int64_t>(width_);
    const auto length = static_cast<std::int64_t>(std::min<std::size_t>(run, static_cast<std::size_t>(I64_MAX)));
    // `line_end` counts this row's pixels that lie before the clip. With c = 50 and the clip 100
    // pixels into the row, at most 50 visible run items are drawn.
    const std::int64_t left = std::clamp<std::int64_t>(-c, 0, length);
    const std::int64_t row = std::int64_t{y} * width;
    const std::int64_t line_end = std::min(std::max<std::int64_t>(static_cast<std::int64_t>(end_) - row, 0), width);
    const std::int64_t right = std::min(length, std::max<std::int64_t>(line_end - std::max<std::int64_t>(c, 0), 0) + left);
    if (left >= right || c >= width) return;
    invalidate();
    // Samples outside the nine given count as absent rather than being read
    // past the array.
    const auto tap = [&](double i) -> std::optional<Sample> {
        const double rel = i - static_cast<double>(source_x);
        // A NaN position also fails this test and counts as absent.
        if (!(rel >= 0.0 && rel < 9.0)) return std::nullopt;
        return samples[static_cast<std::size_t>(rel)];
    };
    for (std::int64_t dx = left; dx < right; ++dx) {
        const auto index = static_cast<std::size_t>(row + c + dx);
        if (behind_ && high_[index]) continue;
        // Source position of this pixel. For x + dx = 10 and offset 0.25, i = 10 and f = 0.25: tap
        // 10 gets weight 0.75 and tap 11 gets 0.25.
        const float w = static_cast<float>(std::int64_t{x} + dx) + offset;
        const float i = std::floor(w);
        const float f = w - i;
        const std::optional<Sample> a = tap(i);
        // A whole-number position reads only one tap.
        const std::optional<Sample> b = f != 0.0f ? tap(static_cast<double>(i) + 1.0) : std::nullopt;
        if (!a && !b) continue;
        const std::uint32_t ea = a ? entry::indexed(a->slot, a->index) : pixels_[index];
        const std::uint32_t eb = b ? entry::indexed(b->slot, b->index) : pixels_[index];
        // No blend is allocated when a single entry suffices, which keeps the blend list from
        // growing for every pixel.
        if (f == 0.0f || ea == eb) {
            put_native(index, ea);
        } else {
            put_native(index, add_blend(PixelBlend{{ea, eb, 0, 0}, {1.0f - f, f, 0.0f, 0.0f}}));
        }
    }
}

}  // namespace render
