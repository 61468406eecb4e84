// Per-line horizontal offsets and per-column vertical values of the two
// planes, as the cartridge's horizontal- and vertical-scroll tables hold them.

#include <cmath>

#include "video/viewer.hpp"
#include "video/viewer/scene.hpp"

namespace viewer {

namespace {

using stage::scroll::ScrollModel;
using scene::floor_div;

// The ripple routine also drives the smooth samples; the drift routine is the one with per-line
// constant speeds on plane B.
constexpr std::uint16_t RIPPLE_ROUTINE = rom::address::RIPPLE_SCROLL;
constexpr std::uint16_t DRIFT_ROUTINE = rom::address::LINE_SCROLL;

std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// Negates in unsigned arithmetic, so the most negative value maps to itself instead of
// overflowing.
std::int32_t neg(std::int32_t v) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)); }

// Wraps any index into the table's 1024 entries.
std::int16_t sine_at(const rom::Sine& sine, std::uint32_t index) { return sine.values[index % 1024]; }

// W: (sine × amplitude) >> 22, the product a signed 32-bit value.
std::int32_t wave(const rom::Sine& sine, std::uint32_t index, std::int16_t amplitude) {
    // The product of two 16-bit values fits easily in 64 bits. Floored division by 2^22 makes
    // small negative products give −1, not 0.
    const std::int64_t product = std::int64_t{sine_at(sine, index)} * amplitude;
    return static_cast<std::int32_t>(floor_div(product, std::int64_t{1} << 22));
}

}  // namespace

// Linear interpolation of the table at a continuous u, where two units of u step one entry, so a
// period is 2048 units. For example u = 5 gives rem 5, k 2 and t 0.5, halfway between entries 2
// and 3.
float scene::smooth_sine(const rom::Sine& sine, float u) {
    const float rem = u - 2048.0f * std::trunc(u * (1.0f / 2048.0f));
    // The 65535 cap keeps the float-to-unsigned cast in range.
    const float k = std::min(std::floor(rem / 2.0f), 65535.0f);
    const auto ki = static_cast<std::uint32_t>(std::max(k, 0.0f));
    const float s0 = sine.values[ki % 1024];
    const float s1 = sine.values[(ki + 1) % 1024];
    const float t = (rem - 2.0f * k) / 2.0f;
    return s0 + t * (s1 - s0);
}

namespace {

using scene::smooth_sine;

float smooth_wave(const rom::Sine& sine, float u, std::int16_t amplitude) {
    // The float counterpart of wave(): the same scaling by 2^22 (4194304), without rounding.
    return smooth_sine(sine, u) * static_cast<float>(amplitude) / 4194304.0f;
}

std::uint32_t line_index(std::uint16_t phase, std::int32_t line) {
    return static_cast<std::uint32_t>(phase) + 16u * static_cast<std::uint32_t>(line);
}

// The forest's plane B scrolls in bands the cartridge writes by hand.
std::int32_t forest_offset(std::int64_t position, std::int32_t line) {
    // The bands move these fractions of the position: lines below 72 move 3/8, 72–159 move 1/4,
    // 160–175 move 3/8, 176–191 move 1/2, 192–207 move 5/8 and the rest move 3/4.
    std::int64_t num = 3;
    std::int64_t den = 4;
    if (line < 72) num = 3, den = 8;
    else if (line < 160) num = 1, den = 4;
    else if (line < 176) num = 3, den = 8;
    else if (line < 192) num = 1, den = 2;
    else if (line < 208) num = 5, den = 8;
    const std::int64_t p = wrap32(position);
    return wrap32(-floor_div(-(p * num), den));
}

}  // namespace

stage::scroll::ColumnInputs Viewer::column_inputs() const {
    // Packs the state the column models read into one value.
    return stage::scroll::ColumnInputs{drift, sway, lift, camera_y_fixed, frame_count, camera.second};
}

std::int32_t Viewer::plane_a_offset_at(std::int32_t line, std::int32_t camera_x) const {
    const rom::Sine& sine = assets().effects.sine;
    if (boss_scroll) {
        if (boss_scroll->kind == 3) return neg(wave(sine, line_index(boss_scroll->phase, line), boss_scroll->amplitude));
        return neg(ScrollModel::final_boss_hscroll(line, final_boss_frame, sine).first);
    }
    std::int32_t base = camera_x;
    if (assets().data.scroll_routine == RIPPLE_ROUTINE && line <= 223) {
        const std::uint32_t index =
            (static_cast<std::uint32_t>(ripple_phase) + ((4u * static_cast<std::uint32_t>(line)) & 0x3E0u)) >> 1;
        // The sine value divided by 4096, floored, bends the camera x.
        base = wrap32(std::int64_t{camera_x} - floor_div(sine_at(sine, index), 4096));
    } else if (auto o = ScrollModel::offset(assets().data.scroll.plane_a_bands, static_cast<std::uint32_t>(line),
                                            camera_x, frame_count)) {
        // Lines that no band covers keep the camera x.
        base = wrap32(*o);
    }
    if (line_wave && line >= 12 && line <= 211) {
        base = wrap32(std::int64_t{base} - wave(sine, line_index(line_wave->phase, line) + 832u, line_wave->amplitude));
    }
    return base;
}

// Boss scrolls override plane B as they do plane A. In the forest, line bands apply only with
// parallax on. Parallax off puts every line in band 72, which moves 1/4; from event count 2, band
// 208 makes every line move 3/4.
std::int32_t Viewer::plane_b_offset_at(std::int32_t line, std::int32_t camera_x) const {
    const rom::Sine& sine = assets().effects.sine;
    if (boss_scroll) {
        if (boss_scroll->kind == 3) return neg(wave(sine, line_index(boss_scroll->phase, line), boss_scroll->amplitude));
        return neg(ScrollModel::final_boss_hscroll(line, final_boss_frame, sine).second);
    }
    const auto& id = assets().data.stage;
    if (id.round == 1 && id.substage == 1) {
        const bool event = forest_event && *forest_event >= 2;
        const std::int32_t band = !effects.parallax ? 72 : (event ? 208 : line);
        return forest_offset(std::int64_t{camera_x} + 2048 * std::int64_t{id.part}, band);
    }
    const std::int32_t band = effects.parallax ? line : 72;
    if (assets().data.scroll_routine == DRIFT_ROUTINE) {
        const std::int32_t column = plane_b_columns()[0];
        // The drift routine picks a speed from the parity of plane B's first column value plus the
        // band. Neighbouring lines therefore move in opposite directions, unless parallax is off
        // and every line shares band 72.
        const bool even = ((static_cast<std::uint32_t>(column) + static_cast<std::uint32_t>(band)) & 1u) == 0;
        const std::int64_t speed = even ? 0x6000 : -0x8000;
        // speed × frame_count in 64 bits, wrapping like the cartridge's counter.
        const auto product = static_cast<std::int64_t>(static_cast<std::uint64_t>(speed) * frame_count);
        // For example an even line on frame 3 gives 0x12000 / 65536 = 1, negated to −1.
        return wrap32(-floor_div(product, 65536));
    }
    if (auto o = ScrollModel::offset(assets().data.scroll.plane_b_bands, static_cast<std::uint32_t>(band),
                                     std::int64_t{camera_x} + plane_b_shift, frame_count)) {
        return wrap32(*o);
    }
    // A line outside every band gets offset 0.
    return 0;
}

// boss_scroll must be set, since it is dereferenced without a check. The non-smooth path matches
// the offset functions exactly. In the smooth path 32 units per line equal 16 entries per line, as
// in line_index. For the final boss, lines outside 24–223 give 0.
float Viewer::boss_scroll_sample(std::int32_t line, Plane plane, bool smooth) const {
    const rom::Sine& sine = assets().effects.sine;
    if (!smooth) {
        if (boss_scroll->kind == 3) {
            return static_cast<float>(neg(wave(sine, line_index(boss_scroll->phase, line), boss_scroll->amplitude)));
        }
        const auto h = ScrollModel::final_boss_hscroll(line, final_boss_frame, sine);
        return static_cast<float>(neg(plane == Plane::A ? h.first : h.second));
    }
    if (boss_scroll->kind == 3) {
        const float u = 32.0f * static_cast<float>(line) + 2.0f * static_cast<float>(boss_scroll->phase % 32768u);
        return -smooth_wave(sine, u, boss_scroll->amplitude);
    }
    if (line < 24 || line > 223) return 0.0f;
    const auto n = static_cast<float>(line - 24);
    const std::uint32_t f = final_boss_frame;
    if (plane == Plane::A) {
        return -(smooth_sine(sine, 16.0f * n + 64.0f * static_cast<float>(f % 1024u)) / 4096.0f + 4.0f);
    }
    return -(smooth_sine(sine, 19.0f * n + 4.0f * static_cast<float>(f % 16384u)) / 512.0f +
             smooth_sine(sine, 32.0f * n + static_cast<float>((35u * f) % 65536u)) / 512.0f);
}

// A final-boss sample wins. The non-smooth path is plane_a_offset_at. The smooth ripple uses 4 ×
// line + phase unmasked, so it changes every line instead of every 8.
float Viewer::plane_a_sample(std::int32_t line, std::int32_t camera_x, bool smooth) const {
    if (auto f = final_boss_sample(line, Plane::A, smooth)) return *f;
    if (!smooth) return static_cast<float>(plane_a_offset_at(line, camera_x));
    const rom::Sine& sine = assets().effects.sine;
    float base = static_cast<float>(camera_x);
    if (assets().data.scroll_routine == RIPPLE_ROUTINE && line < 224) {
        base = static_cast<float>(camera_x) -
               smooth_sine(sine, 4.0f * static_cast<float>(line) + static_cast<float>(ripple_phase)) / 4096.0f;
    } else if (auto o = ScrollModel::offset(assets().data.scroll.plane_a_bands, static_cast<std::uint32_t>(line),
                                            camera_x, frame_count)) {
        base = static_cast<float>(wrap32(*o));
    }
    if (line_wave && line >= 12 && line <= 211) {
        const float u = 32.0f * static_cast<float>(line - 12) + 2.0f * static_cast<float>(line_wave->phase % 32768u);
        base -= smooth_wave(sine, u, line_wave->amplitude);
    }
    return base;
}

// The final boss's two-plane column table comes first, then column_override, then the stage's
// column model. Plane B takes no override.
Columns Viewer::plane_a_columns() const {
    if (boss_scroll && boss_scroll->kind == 7) {
        return ScrollModel::final_boss_vsram(final_boss_frame, assets().effects.sine).first;
    }
    if (column_override) return *column_override;
    return ScrollModel::columns(assets().data.scroll.plane_a_columns, column_inputs());
}

Columns Viewer::plane_b_columns() const {
    if (boss_scroll && boss_scroll->kind == 7) {
        return ScrollModel::final_boss_vsram(final_boss_frame, assets().effects.sine).second;
    }
    return ScrollModel::columns(assets().data.scroll.plane_b_columns, column_inputs());
}

}  // namespace viewer
