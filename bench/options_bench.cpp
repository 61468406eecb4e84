// The options screen: a tick moving through the sound test and a draw of
// each tab. The counters are the heap allocations of the measured calls.

#include "front/options_screen.hpp"
#include "input/input.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using input::Button;
using options::OptionsScreen;

std::unique_ptr<OptionsScreen> ready() {
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::preset_image("front"));
    auto front = front_end::Front::load(image);
    if (!front) return nullptr;
    auto s = std::make_unique<OptionsScreen>(OptionsScreen::create(*std::move(front)));
    for (int t = 0; t < 14; ++t) s->tick({});
    (void)s->take_audio();
    return s;
}

input::Input press(Button b) { return {input::mask(b), input::mask(b)}; }

// Ticks alternating between the MUSIC and S.E. rows, stepping each index.
void BM_OptionsTick(benchmark::State& state) {
    auto s = ready();
    if (!s) {
        state.SkipWithError("no front-end state");
        return;
    }
    for (int k = 0; k < 3; ++k) s->tick(press(Button::Down));
    const std::array<input::Input, 4> inputs{press(Button::Right), press(Button::Down), press(Button::Right),
                                             press(Button::Up)};
    std::size_t i = 0, allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        auto change = s->tick(inputs[i++ & 3]);
        allocations += count.count();
        benchmark::DoNotOptimize(change);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_OptionsTick)->Unit(benchmark::kMicrosecond);

// One draw of the GAME tab (0) or the DISPLAY tab (1) into a widescreen frame.
void BM_OptionsDraw(benchmark::State& state) {
    auto s = ready();
    if (!s) {
        state.SkipWithError("no front-end state");
        return;
    }
    if (state.range(0) == 1) {
        s->display_context({}, std::nullopt);
        s->tick(press(Button::Y));
    }
    render::Frame frame(398);
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        s->draw(frame);
        allocations += count.count();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_OptionsDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
