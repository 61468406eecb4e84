#pragma once

// The read-only overlay F2 toggles in the window's top-right corner
// (presentation rate over the last 240 presents, their plot, the latest
// pass's timings and sizes), and the transient toast in the bottom-left
// corner that reports screenshots and the like. Both take no input and are
// never saved, so they never take focus from the game or the panel.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "desktop/gui.hpp"

namespace desktop::performance {

// One line of text formatted in place, so that drawing it never touches the
// heap; anything past its capacity is cut off.
class Line {
public:
    template <class... Args>
    explicit Line(fmt::format_string<Args...> format, Args&&... args) {
        const auto result = fmt::format_to_n(chars_.data(), chars_.size(), format, std::forward<Args>(args)...);
        size_ = std::min(result.size, chars_.size());
    }
    std::string_view view() const { return {chars_.data(), size_}; }

private:
    std::array<char, 160> chars_;
    std::size_t size_ = 0;
};

// The stored periods at a glance, in milliseconds.
struct Summary {
    float latest = 0;
    double mean = 0;
    float peak = 0;
    float upper = 0;  // the plot's top: the peak, at least 33.34 (two 60 Hz frames)
};

// (width, height) in pixels.
using Size = std::pair<std::uint32_t, std::uint32_t>;

struct Performance {
    static constexpr std::size_t PERIODS = 240;

    std::array<float, PERIODS> periods{};  // ms, a ring
    std::size_t next = 0;                  // where the next period goes
    std::size_t count = 0;                 // periods stored
    bool visible = false;

    // The latest pass, in ms, as the main loop measured it.
    float raster_ms = 0;
    float resolve_ms = 0;
    float upload_ms = 0;
    float submit_ms = 0;
    float present_ms = 0;
    std::uint64_t upload_bytes = 0;
    std::uint32_t ticks = 0;

    // One presentation period.
    void observe(std::chrono::nanoseconds period);

    // None before the first period.
    std::optional<Summary> summary() const;

    // The overlay window, when `visible`.
    void show(gui::Ui& ui, Size source, Size viewport, std::size_t sprites, std::string_view renderer) const;
};

// The overlay's lines.
Line fps_line(const Summary& summary);
Line range_line(const Summary& summary, std::size_t count);
std::array<Line, 6> pass_lines(const Performance& performance, Size source, Size viewport, std::size_t sprites,
                               std::string_view renderer);
// The overlay's text scale in a window of `width` x `height` points.
float font_scale(float width, float height);

struct Toast {
    std::string message;
    std::chrono::steady_clock::time_point expiry;
};

// Whether the toast shows at `now`: it exists and has not expired.
bool showing(const std::optional<Toast>& toast, std::chrono::steady_clock::time_point now);

// The toast window while the toast shows.
void feedback(gui::Ui& ui, const std::optional<Toast>& toast);

}  // namespace desktop::performance
