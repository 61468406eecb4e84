// The options screen's DISPLAY tab in the desktop loop: keys pressed in a
// private X server switch fullscreen, which the shell applies to the window
// and writes to the settings file.

#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_run.hpp"
#include "app/entry.hpp"
#include "front/options_screen.hpp"
#include "game/scene.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

void push_key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void tap(SDL_Scancode code) {
    push_key(code, true);
    push_key(code, false);
}

// Waiting first in the queue: the window counts as focused from the first
// pass (no window manager hands it the focus).
void push_focus() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// The screen fades in over 14 ticks and takes no menu key before that.
constexpr std::uint64_t FADED_IN = 20;
// A pass runs at most 6 ticks (the clock's catch-up), so a key pushed before
// a count was reported has reached a tick once 7 more have run.
constexpr std::uint64_t KEY_TAKEN = 7;
constexpr auto LIMIT = std::chrono::seconds(60);

// One run of the options screen in the desktop loop, each step waiting on
// what the loop shows: once the screen has faded in, W (the Y button) shows
// the DISPLAY tab; once a tick has taken it, Right switches FULLSCREEN, which
// the loop applies to the window and saves; once the settings file holds the
// switch, the run is closed. (Without a window manager the X server keeps
// the window's size, so the file is what shows the switch.) What the settings
// file holds, the mode the loop ended in and the step that timed out, if one
// did.
struct OptionsRun {
    std::string saved;
    std::string mode;
    std::string timed_out;
};

OptionsRun run_options_screen(const std::vector<std::uint8_t>& image_bytes) {
    support::TempDir config;
    const auto settings_path = config / "settings.ini";
    support::ScopedEnv env{{{"TAVREL_CONFIG", settings_path.string()},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"TAVREL_VSYNC", "0"}}};
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();

    const auto image = std::make_shared<const std::vector<std::uint8_t>>(image_bytes);
    auto front = front_end::Front::load(image);
    EXPECT_TRUE(front) << front.error();
    if (!front) return {};
    Scene scene{Scene::Play{std::make_unique<modes::Modes>(
        std::make_unique<options::OptionsScreen>(options::OptionsScreen::create(*std::move(front))))}};

    OptionsRun result;
    render::Frame frame;
    Result<std::uint64_t> ticks = 0;
    {
        const support::PresentLog log(config / "stderr.txt");
        const auto until = [](const auto& done) {
            const auto deadline = std::chrono::steady_clock::now() + LIMIT;
            while (!done()) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        };
        std::thread driver([&] {
            const auto step = [&](bool done, const char* what) {
                if (!done) {
                    result.timed_out = std::string(what) + " (ticks reported: " +
                                       std::to_string(log.ticks().value_or(0)) + ")\n" +
                                       support::without_timing_lines(log.text());
                }
                return done;
            };
            if (!step(log.wait_ticks(FADED_IN, LIMIT), "the screen fading in")) return push_quit();
            tap(SDL_SCANCODE_W);
            const std::uint64_t pushed = log.ticks().value_or(0);
            if (!step(log.wait_ticks(pushed + KEY_TAKEN, LIMIT), "a tick after W")) return push_quit();
            tap(SDL_SCANCODE_RIGHT);
            const auto switched = [&] {
                return support::read_file(settings_path).find("fullscreen = true\n") != std::string::npos;
            };
            step(until(switched), "fullscreen in the settings file");
            push_quit();
        });
        push_focus();
        ticks = desktop::run(Options{}, *image, scene, frame, nullptr);
        driver.join();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    EXPECT_TRUE(ticks.has_value()) << ticks.error();
    if (ticks) {
        EXPECT_GT(*ticks, FADED_IN + KEY_TAKEN);
    }

    const auto* play = std::get_if<Scene::Play>(&scene.value);
    result.saved = support::read_file(settings_path);
    result.mode = play ? std::string(play->modes->name()) : "no play scene";
    return result;
}

TEST(DesktopOptions, FullscreenSwitchedOnTheDisplayTabIsApplied) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const OptionsRun run = run_options_screen(support::preset_image("front"));
    EXPECT_EQ(run.timed_out, "") << "no progress in a minute waiting for " << run.timed_out;
    EXPECT_NE(run.saved.find("fullscreen = true\n"), std::string::npos) << run.saved;
    EXPECT_EQ(run.mode, "Options");
}

}  // namespace
