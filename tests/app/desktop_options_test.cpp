// The options screen's DISPLAY tab in the desktop loop: keys pressed in a
// private X server switch fullscreen, which the shell applies and writes to
// the settings file.

#include <gtest/gtest.h>
#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_run.hpp"
#include "app/entry.hpp"
#include "front/options_screen.hpp"
#include "game/scene.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

struct Key {
    Uint32 at_ms;
    SDL_Scancode code;
    bool down;
};

Uint32 push_key(Uint32, void* param) {
    const auto* key = static_cast<const Key*>(param);
    SDL_Event e{};
    e.type = key->down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = key->code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key->code);
    e.key.state = key->down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
    return 0;
}

// No window manager hands the window the focus: say it has it.
Uint32 push_focus(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    return 0;
}

Uint32 push_quit(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    return 0;
}

// One run of the options screen in the desktop loop: W is pressed every
// 400 ms for ten seconds (a press that comes while the window is still opening
// or the screen still fading in does nothing, and once the DISPLAY tab shows
// another changes nothing; the presses are far apart so that no two land on
// one tick), then Right switches FULLSCREEN. What the settings file holds
// after the run, and the mode the loop ended in.
struct OptionsRun {
    std::string saved;
    std::string mode;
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

    std::vector<Key> keys;
    Uint32 at = 1000;
    const auto tap = [&](SDL_Scancode code) {
        keys.push_back({at, code, true});
        keys.push_back({at + 100, code, false});
        at += 400;
    };
    for (int k = 0; k < 25; ++k) tap(SDL_SCANCODE_W);
    at += 200;
    tap(SDL_SCANCODE_RIGHT);
    std::vector<SDL_TimerID> timers{SDL_AddTimer(300, push_focus, nullptr)};
    for (const Key& key : keys) timers.push_back(SDL_AddTimer(key.at_ms, push_key, const_cast<Key*>(&key)));
    timers.push_back(SDL_AddTimer(at + 600, push_quit, nullptr));

    render::Frame frame;
    auto ticks = desktop::run(Options{}, *image, scene, frame, nullptr);
    for (const SDL_TimerID timer : timers) SDL_RemoveTimer(timer);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    EXPECT_TRUE(ticks.has_value()) << ticks.error();
    if (ticks) {
        EXPECT_GT(*ticks, 60u);
    }

    const auto* play = std::get_if<Scene::Play>(&scene.value);
    return {support::read_file(settings_path), play ? std::string(play->modes->name()) : "no play scene"};
}

TEST(DesktopOptions, FullscreenSwitchedOnTheDisplayTabIsApplied) {
    support::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const auto image = support::preset_image("front");
    // The keys go by the clock and the screen by its ticks: on a loaded
    // machine the screen may not have reached the tab before the last press.
    // A run whose settings came back without the switch is tried again.
    OptionsRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = run_options_screen(image);
        if (run.saved.find("fullscreen = true\n") != std::string::npos) break;
    }
    EXPECT_NE(run.saved.find("fullscreen = true\n"), std::string::npos) << run.saved;
    EXPECT_EQ(run.mode, "Options");
}

}  // namespace
