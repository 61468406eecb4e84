// The desktop loop run in-process in a private X server, with events pushed
// while it runs, each once the loop has reported what it waits for.

#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_run.hpp"
#include "app/entry.hpp"
#include "game/scene.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"
#include "support/game/game_fixture.hpp"

namespace {

Uint32 push_quit(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
}

void push_escape() {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// Waiting first in the queue, before the window exists: the focus (no window
// manager hands it over), then a press of Jump (bound to D) and its release,
// so that the loop takes both before its first tick.
void push_focus_and_tap() {
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_D;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// A quit after a minute, for a run that never reaches its frame limit (ticks
// run only while the window has focus); `fired` tells the test.
Uint32 give_up(Uint32, void* param) {
    static_cast<std::atomic<bool>*>(param)->store(true);
    push_quit(0, nullptr);
    return 0;
}

void push_render_reset() {
    SDL_Event e{};
    e.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&e);
}

bool render_reset_queued() {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_RENDER_TARGETS_RESET, SDL_RENDER_TARGETS_RESET) > 0;
}

constexpr auto LIMIT = std::chrono::seconds(60);
// A pass runs at most 6 ticks (the clock's catch-up): once the loop reports
// 7 more than it had when something was pushed, a pass that began after the
// push has run its ticks and presented.
constexpr std::uint64_t A_LATER_PASS = 7;

// A thread that drives a desktop run in this process, each step waiting on
// what the loop reports (its timing log) or on the event queue: `steps`
// returns the name of the step that did not come within `LIMIT`, if one did
// not, and a quit then ends the run. `finish` tells it the run has returned.
class Driver {
public:
    using Steps = std::function<std::optional<std::string>(const Driver&)>;

    explicit Driver(Steps steps)
        : thread_([this, steps = std::move(steps)] {
              if (auto missed = steps(*this)) {
                  timed_out_ = std::move(*missed);
                  if (!ended_) push_quit(0, nullptr);
              }
          }) {}
    ~Driver() { finish(); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Waits until `done` holds; false when `LIMIT` passed first or the run
    // ended.
    bool wait(const std::function<bool()>& done) const {
        const auto deadline = std::chrono::steady_clock::now() + LIMIT;
        while (!done()) {
            if (ended_ || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool ended() const { return ended_; }

    // After the run: the step that did not come, or "".
    const std::string& finish() {
        ended_ = true;
        if (thread_.joinable()) thread_.join();
        return timed_out_;
    }

private:
    std::atomic<bool> ended_{false};
    std::string timed_out_;
    std::thread thread_;
};

class DesktopRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER); }

    Result<std::uint64_t> run_demo(const Options& options) {
        Scene scene{Scene::Demo{}};
        return desktop::run(options, {}, scene, frame_, nullptr);
    }

    support::Xvfb xvfb_;
    // A member, so that it outlives a timer callback still running when
    // the test removes its timer: TearDown stops the timer thread.
    std::atomic<bool> gave_up_{false};
    support::TempDir config_;
    support::ScopedEnv env_{{{"TAVREL_CONFIG", (config_ / "settings.ini").string()}, {"SDL_AUDIODRIVER", "dummy"}}};
    render::Frame frame_;
};

TEST_F(DesktopRun, QuitBeforeTheFirstTickEndsWithNoTicks) {
    for (const auto* vsync : {"0", "1"}) {
        SCOPED_TRACE(vsync);
        support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string(vsync)}}};
        // Pushed right away: the quit is waiting when the probe or the first
        // pass looks at the events.
        push_quit(0, nullptr);
        auto ticks = run_demo(Options{});
        ASSERT_TRUE(ticks.has_value()) << ticks.error();
        EXPECT_EQ(*ticks, 0u);
        EXPECT_TRUE(std::filesystem::is_empty(config_.path()));
    }
}

// The press reaches the first tick although the key was up again before it:
// the jump starts there and lasts about 46 ticks, so after the 20 ticks of
// the frame limit the figure is in the air. A lost press leaves it on the
// ground.
TEST_F(DesktopRun, APressAndReleaseBetweenTicksStillReachesTheNextTick) {
    support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string("0")}}};
    Options options;
    options.frames = 20;
    push_focus_and_tap();
    const SDL_TimerID timer = SDL_AddTimer(60'000, give_up, &gave_up_);
    Scene scene{Scene::Demo{}};
    auto ticks = desktop::run(options, {}, scene, frame_, nullptr);
    SDL_RemoveTimer(timer);
    ASSERT_FALSE(gave_up_) << "20 ticks did not run in a minute: the window lost its focus";
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    EXPECT_EQ(*ticks, 20u);
    const demo::Demo& figure = std::get<Scene::Demo>(scene.value).demo;
    EXPECT_EQ(figure.ticks, 20u);
    EXPECT_FALSE(figure.grounded) << "the press never reached a tick";
}

TEST_F(DesktopRun, DiskAudioRecordsTheDemoBeepAt660Hz) {
    const auto raw = config_ / "audio.raw";
    support::ScopedEnv audio{{{"TAVREL_VSYNC", std::string("0")},
                              {"SDL_AUDIODRIVER", std::string("disk")},
                              {"SDL_DISKAUDIOFILE", raw.string()}}};
    Options options;
    options.scripted = true;  // Jump at tick 10: the beep
    options.frames = 60;
    auto ticks = run_demo(options);
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    const std::string bytes = support::read_file(raw);
    std::vector<float> left(bytes.size() / 8);
    for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + i * 8, sizeof(float));
    const auto start = std::find_if(left.begin(), left.end(), [](float v) { return std::abs(v) > 1e-6f; });
    ASSERT_NE(start, left.end()) << "no beep in " << left.size() << " frames";
    const auto first = static_cast<std::size_t>(start - left.begin());
    // The beep and the 30 ticks after it, before Attack beeps again at tick 50.
    const std::size_t span = 2448 + 30 * 800;
    ASSERT_GE(left.size(), first + span);
    // On a busy machine the device may run dry in the middle of the tone and
    // record silence there: the pitch comes from the spacing of the sign
    // changes inside the sound (half a period each, the median of them).
    std::vector<std::size_t> spacing;
    std::size_t last = 0;
    for (std::size_t i = first + 1; i < first + span; ++i) {
        if (left[i - 1] == 0.0f || left[i] == 0.0f || (left[i - 1] < 0) == (left[i] < 0)) continue;
        if (last != 0) spacing.push_back(i - last);
        last = i;
    }
    ASSERT_GE(spacing.size(), 20u);
    std::nth_element(spacing.begin(), spacing.begin() + static_cast<std::ptrdiff_t>(spacing.size() / 2), spacing.end());
    const double hz = 48000.0 / 2.0 / static_cast<double>(spacing[spacing.size() / 2]);
    EXPECT_NEAR(hz, 660.0, 15.0);
    // 50 ms of tone (2400 frames; the ring's drift correction may stretch it
    // by a few, a refused tick may cut it) and nothing else sounds.
    const auto sounding = std::count_if(left.begin() + static_cast<std::ptrdiff_t>(first),
                                        left.begin() + static_cast<std::ptrdiff_t>(first + span),
                                        [](float v) { return v != 0.0f; });
    EXPECT_GE(sounding, 1500);
    EXPECT_LE(sounding, 2500);
}

TEST_F(DesktopRun, FrameLimitRunsExactlyThatManyTicks) {
    support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string("0")}}};
    Options options;
    options.scripted = true;
    options.frames = 12;
    auto ticks = run_demo(options);
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    EXPECT_EQ(*ticks, 12u);
    EXPECT_EQ(frame_.width(), 398u);
}

// The reset comes while the loop runs, with the panel shown so that its
// rebuilt textures are drawn: the loop takes it off the queue, and a pass
// after the one that took it runs its ticks and presents.
TEST_F(DesktopRun, RendererResetRebuildsTheTexturesAndPlayGoesOn) {
    support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string("0")}}};
    Options options;
    options.scripted = true;
    options.devtools = true;
    std::uint64_t after_reset = 0;
    Result<std::uint64_t> ticks = 0;
    std::string timed_out;
    {
        const support::PresentLog log(config_ / "stderr.txt");
        const auto reported = [&] { return log.ticks().value_or(0); };
        Driver driver([&](const Driver& d) -> std::optional<std::string> {
            if (!d.wait([&] { return reported() >= 1; })) return "the first tick";
            push_render_reset();
            if (!d.wait([] { return !render_reset_queued(); })) return "the loop taking the reset";
            after_reset = reported() + A_LATER_PASS;
            if (!d.wait([&] { return reported() >= after_reset; })) return "ticks after the reset";
            push_quit(0, nullptr);
            return std::nullopt;
        });
        ticks = run_demo(options);
        timed_out = driver.finish();
    }
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    ASSERT_EQ(timed_out, "") << "no progress in a minute waiting for " << timed_out;
    EXPECT_GE(*ticks, after_reset);
}

TEST_F(DesktopRun, EscapeOutsideAGameEndsTheLoop) {
    support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string("0")}}};
    std::uint64_t pressed_at = 0;
    Result<std::uint64_t> ticks = 0;
    std::string timed_out;
    {
        const support::PresentLog log(config_ / "stderr.txt");
        Driver driver([&](const Driver& d) -> std::optional<std::string> {
            // The loop takes keys only while it knows itself focused, as when
            // it ticks; no frame limit is set, so only the Escape ends it.
            if (!d.wait([&] { return log.ticks().value_or(0) >= 1; })) return "the first tick";
            push_escape();
            pressed_at = log.ticks().value_or(0);
            if (!d.wait([&] { return d.ended(); })) return "the loop ending on Escape";
            return std::nullopt;
        });
        ticks = run_demo(Options{});
        timed_out = driver.finish();
    }
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    ASSERT_EQ(timed_out, "") << "no progress in a minute waiting for " << timed_out;
    // The pass under way when the key came may finish its ticks (at most 6);
    // the next takes the key before it runs any.
    EXPECT_LE(*ticks, pressed_at + 6);
}

TEST(DesktopCommand, ScriptedDemoMatchesTheHeadlessRun) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    const auto shown = support::run_native(
        {"--demo", "--scripted", "--frames", "120", "--capture", (dir / "window.ppm").string()},
        {{"TAVREL_VSYNC", "0"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", xvfb.display()}});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const auto headless = support::run_native(
        {"--demo", "--headless", "--widescreen", "--frames", "120", "--capture", (dir / "headless.ppm").string()});
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(shown.out, headless.out);
    EXPECT_EQ(support::read_file(dir / "window.ppm"), support::read_file(dir / "headless.ppm"));
}

TEST(DesktopCommand, ScriptedPlayMatchesTheHeadlessRun) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    support::TempDir dir;
    const auto& image = support::game_image();
    const std::string rom = (dir / "game.bin").string();
    support::write_file(rom, std::string(image.begin(), image.end()));
    std::filesystem::create_directories(dir / "config");
    const std::string config = (dir / "config" / "settings.ini").string();
    const auto shown = support::run_native({"--play", "--scripted", "--rom", rom, "--frames", "200"},
                                           {{"TAVREL_VSYNC", "0"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"DISPLAY", xvfb.display()},
                                            {"TAVREL_CONFIG", config}});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const auto headless =
        support::run_native({"--play", "--headless", "--widescreen", "--scripted", "--rom", rom, "--frames", "200"});
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(shown.out, headless.out);
    EXPECT_EQ(shown.out.rfind("Game: round=1-1 part=0 ticks=200 ", 0), 0u) << shown.out;
    // The profile is kept beside the settings file; nothing changed the settings.
    EXPECT_TRUE(std::filesystem::exists(dir / "config" / "profile.json"));
    EXPECT_FALSE(std::filesystem::exists(config));
}

}  // namespace
