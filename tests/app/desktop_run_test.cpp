// The desktop loop run in-process in a private X server, with events pushed
// from an SDL timer while it runs.

#include <gtest/gtest.h>
#include <SDL.h>

#include <string>

#include "app/desktop_run.hpp"
#include "app/entry.hpp"
#include "game/scene.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"
#include "support/xvfb.hpp"

namespace {

Uint32 push_quit(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
}

Uint32 push_escape(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    return 0;
}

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
    }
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

TEST_F(DesktopRun, EscapeOutsideAGameEndsTheLoop) {
    support::ScopedEnv pacing{{{"TAVREL_VSYNC", std::string("0")}}};
    const SDL_TimerID timer = SDL_AddTimer(300, push_escape, nullptr);
    auto ticks = run_demo(Options{});
    SDL_RemoveTimer(timer);
    ASSERT_TRUE(ticks.has_value()) << ticks.error();
    EXPECT_GT(*ticks, 0u);
    EXPECT_LT(*ticks, 600u);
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

}  // namespace
