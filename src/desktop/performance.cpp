/*
 * Keeps a ring of the last PERIODS presentation periods in milliseconds and draws two passive
 * ImGui windows over the game. observe writes one period at `next` and advances it. summary reads
 * the ring for the latest, mean and peak periods and for the plot's top. show, only when visible,
 * turns that summary and the latest pass's timings into fixed-size Lines and a plot each frame.
 * feedback draws the toast in the bottom-left corner until showing() finds it expired.
 */
#include "desktop/performance.hpp"

#include <cfloat>

#include <imgui.h>

namespace desktop::performance {
namespace {

// Drawn over the game: no decoration, no input, never saved or focused.
constexpr ImGuiWindowFlags PASSIVE = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;

// Two presents in the same instant count as 0.001 ms apart.
constexpr double SHORTEST_MS = 0.001;

void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

}  // namespace

void Performance::observe(std::chrono::nanoseconds period) {
    // Whole seconds and the nanosecond remainder are converted separately and then summed;
    // 16,666,667 ns gives 0 s plus 0.016666667 s, stored as about 16.667 ms.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period);
    const auto nanos = period - seconds;
    periods[next] =
        static_cast<float>((static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0);
    // Wraps back to slot 0 after the last slot. count stops at PERIODS, so once the ring is full
    // each new period overwrites the oldest.
    next = (next + 1) % PERIODS;
    count = std::min(count + 1, PERIODS);
}

std::optional<Summary> Performance::summary() const {
    if (count == 0) return std::nullopt;
    Summary s;
    // PERIODS is added before subtracting so the unsigned index cannot wrap; with next at 0 after
    // a full lap, this reads the last slot, which holds the newest period.
    s.latest = periods[(next + PERIODS - 1) % PERIODS];
    double sum = 0;
    s.peak = periods[0];
    // Writing starts at slot 0, so until the ring fills the stored periods occupy slots
    // 0..count-1, and summing the first count slots covers exactly them.
    for (std::size_t i = 0; i < count; ++i) {
        sum += periods[i];
        s.peak = std::max(s.peak, periods[i]);
    }
    s.mean = sum / static_cast<double>(count);
    // The 33.34 ms floor keeps the plot's scale steady: a 17 ms peak leaves the top at 33.34, and
    // a 50 ms peak raises it to 50.
    s.upper = std::max(s.peak, 33.34f);
    return s;
}

Line fps_line(const Summary& summary) {
    // The SHORTEST_MS floor keeps a zero period from dividing by zero; a latest period of 16.67 ms
    // reads as 60.0 FPS.
    return Line("FPS {:.1f} | avg {:.1f} | {:.2f} ms", 1000.0 / std::max(double{summary.latest}, SHORTEST_MS),
                1000.0 / std::max(summary.mean, SHORTEST_MS), summary.latest);
}

Line range_line(const Summary& summary, std::size_t count) {
    return Line("Frame ms: 0..{:.1f} | peak {:.1f} ({} frames)", summary.upper, summary.peak, count);
}

std::array<Line, 6> pass_lines(const Performance& p, Size source, Size viewport, std::size_t sprites,
                               std::string_view renderer) {
    return {
        Line("CPU raster {:.2f} | RGB {:.2f} ms", p.raster_ms, p.resolve_ms),
        Line("CPU upload {:.2f} | submit {:.2f} ms", p.upload_ms, p.submit_ms),
        Line("Present/wait {:.2f} ms", p.present_ms),
        Line("Source {}x{} | view {}x{} px", source.first, source.second, viewport.first, viewport.second),
        Line("Sprites {} | upload {:.1f} KiB | ticks {}", sprites, static_cast<double>(p.upload_bytes) / 1024.0,
             p.ticks),
        Line("Renderer: {}", renderer),
    };
}

float font_scale(float width, float height) {
    // Takes the smaller ratio to a 420 x 260 reference, held between 0.45 and 1: 840 x 520 gives
    // 1, 210 x 130 gives 0.5, and 100 x 100 gives 0.45.
    return std::clamp(std::min(width / 420.0f, height / 260.0f), 0.45f, 1.0f);
}

void Performance::show(gui::Ui& ui, Size source, Size viewport, std::size_t sprites, std::string_view renderer) const {
    if (!visible) return;
    const ImVec2 display = ui.display_size();
    const float scale = font_scale(display.x, display.y);
    // The pivot (1, 0) anchors the window's top-right corner 8 points in from the display's; a
    // height of 0 leaves the height to auto-resize.
    ImGui::SetNextWindowPos(ImVec2(display.x - 8, 8), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(std::min(display.x - 16, 410.0f), 0), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.9f);
    if (ImGui::Begin("Performance | F2", nullptr, PASSIVE)) {
        ImGui::SetWindowFontScale(scale);
        text("PERFORMANCE | F2");
        if (const auto s = summary()) {
            text(fps_line(*s).view());
            // Oldest first: once the ring is full the oldest sits at `next`.
            const int offset = count == PERIODS ? static_cast<int>(next) : 0;
            ImGui::PlotLines("##frame periods", periods.data(), static_cast<int>(count), offset, nullptr, 0.0f,
                             s->upper, ImVec2(-FLT_MIN, 65 * scale));
            text(range_line(*s, count).view());
        }
        for (const Line& line : pass_lines(*this, source, viewport, sprites, renderer)) text(line.view());
    }
    ImGui::End();
}

bool showing(const std::optional<Toast>& toast, std::chrono::steady_clock::time_point now) {
    return toast && now < toast->expiry;
}

void feedback(gui::Ui& ui, const std::optional<Toast>& toast) {
    if (!showing(toast, std::chrono::steady_clock::now())) return;
    const ImVec2 display = ui.display_size();
    // The pivot (0, 1) anchors the bottom-left corner 8 points in; a wrap position of 0 wraps the
    // message at the window's right edge.
    ImGui::SetNextWindowPos(ImVec2(8, display.y - 8), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowSize(ImVec2(std::min(display.x - 16, 650.0f), 0), ImGuiCond_Always);
    if (ImGui::Begin("Capture feedback", nullptr, PASSIVE)) {
        ImGui::PushTextWrapPos(0.0f);
        text(toast->message);
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
}

}  // namespace desktop::performance
