// The desktop's event rules, title and tick bookkeeping as functions of the
// loop state, with a stand-in mode stack and stand-in devices: no window.

#include <gtest/gtest.h>
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_events.hpp"
#include "app/entry.hpp"
#include "desktop/settings.hpp"
#include "settings/settings.hpp"
#include "support/common/process.hpp"

namespace {

using desktop::LoopState;
using input::Button;

class FakePlay final : public desktop::GamePlay {
public:
    // Returned by mode_name. Tests set "Pause" or "Title" to reach the menu flows. With "Game",
    // Escape sets escape_pause and sends no Back event.
    std::string mode = "Game";
    std::vector<menu::MenuEvent> events;
    int draws = 0;
    int checkpoints = 0;
    // Returned by options() and overwritten by set_options.
    // GameOptionsAreSavedWithoutInvincibility sets it to see which differences after_tick carries
    // into the saved settings.
    std::optional<options::GameOptions> game_options;
    // Answers has_tools. F5, F6 and F1's pause status only act while it is true.
    bool tools = false;
    // Answers tools_paused. While it is true, closing the panel leaves "PAUSED by dev tools (F1)"
    // in the title.
    bool paused = false;
    std::vector<std::uint64_t> saves;
    int loads = 0;

    std::string_view mode_name() const override { return mode; }
    void menu_event(const menu::MenuEvent& event) override { events.push_back(event); }
    // The interface declares draw const, so the counter is raised through const_cast.
    // MenuPointerInThePictureOnly expects one draw for each of its three menu events.
    void draw(render::Frame&) const override { ++const_cast<FakePlay*>(this)->draws; }
    void checkpoint() override { ++checkpoints; }
    std::optional<options::GameOptions> options() const override { return game_options; }
    void set_options(const options::GameOptions& o) override { game_options = o; }
    void display_context(const settings::display::DisplaySettings&, const std::optional<std::string>&) override {}
    std::optional<settings::display::DisplaySettings> take_display_settings() override { return std::nullopt; }
    bool has_tools() const override { return tools; }
    devtools::DevTools* dev_tools() override { return nullptr; }
    bool tools_paused() const override { return paused; }
    // Hands real ticks back unchanged, so the tests see unscaled tick counts.
    std::uint64_t scale_ticks(std::uint64_t real) override { return real; }
    void before_tick() override {}
    void after_tick() override {}
    // Keeps the tick it was given and returns fixed text. SaveAndLoadKeysNeedTheTools checks both
    // the tick (77) and that the text shows in the title after " | ".
    std::string save(std::uint64_t tick) override {
        saves.push_back(tick);
        return "saved slot 1 (1-1 part 0)";
    }
    // Counts calls and returns fixed text, which the title shows as the pass's status.
    std::string load() override {
        ++loads;
        return "load: slot 1 is empty";
    }
};

// A 1194 x 672 window whose output is the same size, the picture in its
// middle between two bars.
class FakeDevices final : public desktop::Devices {
public:
    // Type of each event forwarded to the GUI, in order. Tests count these to see what the panel
    // received instead of the game.
    std::vector<SDL_EventType> gui_events;
    // Answers gui_wants_keyboard. When it is true and the panel is shown, typed keys go to the GUI
    // and do not become held buttons.
    bool wants_keyboard = false;
    std::vector<bool> audio_pauses;
    // pointer_space dereferences this. make points it at the loop state's own settings, so pointer
    // mapping follows the current widescreen flag.
    settings::Settings* settings = nullptr;

    void gui_event(const SDL_Event& e) override { gui_events.push_back(static_cast<SDL_EventType>(e.type)); }
    bool gui_wants_keyboard() const override { return wants_keyboard; }
    // The picture comes from the same presentation_rect the tests call, and the output matches the
    // window size. A test can therefore compute where the picture and its bars lie in window
    // pixels.
    Result<desktop::PointerSpace> pointer_space() override {
        desktop::PointerSpace space;
        space.picture = desktop::presentation::presentation_rect(1194, 672, *settings);
        space.output_width = space.window_width = 1194;
        space.output_height = space.window_height = 672;
        return space;
    }
    // One entry per pause_audio call. A focus loss followed by a gain gives {true, false}.
    void pause_audio(bool paused) override { audio_pauses.push_back(paused); }
};

// Builds a keyboard event whose state follows its type. repeat marks an autorepeat, which
// RepeatsAndUnfocusedPressesAreNoShortcuts expects to act as no shortcut.
SDL_Event key(SDL_EventType type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event press(SDL_Scancode code) { return key(SDL_KEYDOWN, code); }
SDL_Event release(SDL_Scancode code) { return key(SDL_KEYUP, code); }

// Only the window event id is set; every other field stays zero.
SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// A button-down event at window coordinates. The handler maps these into the picture through
// pointer_space.
SDL_Event mouse_button(int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    return e;
}

// WheelScrollsWhereverThePointerIs expects y = 2 to become a Scroll delta of -2 with normal
// direction and +2 when flipped.
SDL_Event wheel(int y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Builds loop states around a shared FakePlay and FakeDevices. Recorded events and counters
// therefore accumulate across several make calls within one test.
class DesktopEvents : public ::testing::Test {
protected:
    // A loop state for a game (`play`) or the engine demo, focused, with
    // the title as a pass would have shown it.
    LoopState& make(bool game) {
        // play picks the game flow. base_title then gives "Tavrel" rather than the demo title.
        options_.play = game;
        // emplace replaces any earlier state, so each make starts fresh. The demo gets no
        // GamePlay. Default Settings start at scale 3, which several tests rely on.
        state_.emplace(options_, frame_, game ? &play_ : nullptr, devices_, settings::Settings{});
        // Must follow the emplace, since the settings it points at live inside the new state.
        devices_.settings = &state_->settings;
        state_->base_title = desktop::base_title(options_);
        // With the shown title equal to the base, window_title reports no change until a status
        // appears.
        state_->shown_title = state_->base_title;
        // Keeps settings writes inside the temporary directory. The checkpoint tests check whether
        // that file exists.
        state_->settings_file.path = config_ / "settings.ini";
        return *state_;
    }

    // Handles the events as one pass would, and the title after them.
    std::string pass(std::initializer_list<SDL_Event> events) {
        // Clears the per-pass status and change flags, so every check after a pass sees only that
        // pass's events.
        LoopState& s = *state_;
        s.status.reset();
        s.settings_changed = false;
        s.window_settings_changed = false;
        for (const SDL_Event& e : events) {
            auto handled = desktop::handle_event(s, e);
            EXPECT_TRUE(handled.has_value()) << handled.error();
        }
        // window_title gives nullopt when nothing should change the title. The previous shown
        // title is then kept, as TitleKeepsWithoutStatusAndReturnsToBaseOnEmpty checks.
        if (auto title = desktop::window_title(s)) s.shown_title = *title;
        return s.shown_title;
    }

    Options options_;
    render::Frame frame_{render::WIDTH};
    FakePlay play_;
    FakeDevices devices_;
    support::TempDir config_;
    // Optional so that make can rebuild the state in place; LoopState takes references to the
    // fields above.
    std::optional<LoopState> state_;
};

TEST_F(DesktopEvents, ScaleVolumeAndFullscreenShortcuts) {
    struct Case {
        SDL_Scancode key;
        std::uint32_t scale;
        std::uint8_t volume;
        bool fullscreen;
        std::uint32_t want_scale;
        std::uint8_t want_volume;
        bool want_fullscreen;
        bool window_change;
        std::string title;
    };
    const std::string demo = "Tavrel \u2014 Demo";
    // F7 lowers the scale by one down to 1 and F8 raises it up to 8. F9 and F10 step the volume by
    // 10 within 0 to 100: 55 gives 45, and 95 gives 100. F11 flips fullscreen. Only scale changes
    // outside fullscreen and F11 count as window changes.
    const std::vector<Case> cases{
        {SDL_SCANCODE_F7, 1, 50, false, 1, 50, false, true, demo + " | scale 1x"},
        {SDL_SCANCODE_F7, 3, 50, false, 2, 50, false, true, demo + " | scale 2x"},
        {SDL_SCANCODE_F8, 8, 50, false, 8, 50, false, true, demo + " | scale 8x"},
        {SDL_SCANCODE_F8, 3, 50, false, 4, 50, false, true, demo + " | scale 4x"},
        // In fullscreen only the saved scale changes.
        {SDL_SCANCODE_F7, 3, 50, true, 2, 50, true, false, demo + " | scale 2x"},
        {SDL_SCANCODE_F8, 3, 50, true, 4, 50, true, false, demo + " | scale 4x"},
        {SDL_SCANCODE_F9, 3, 0, false, 3, 0, false, false, demo + " | volume 0%"},
        {SDL_SCANCODE_F9, 3, 55, false, 3, 45, false, false, demo + " | volume 45%"},
        {SDL_SCANCODE_F10, 3, 95, false, 3, 100, false, false, demo + " | volume 100%"},
        {SDL_SCANCODE_F10, 3, 100, false, 3, 100, false, false, demo + " | volume 100%"},
        {SDL_SCANCODE_F11, 3, 50, false, 3, 50, true, true, demo},
        {SDL_SCANCODE_F11, 3, 50, true, 3, 50, false, true, demo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << SDL_GetScancodeName(c.key) << " scale " << c.scale << " volume "
                                          << int{c.volume} << " fullscreen " << c.fullscreen);
        LoopState& s = make(false);
        s.settings.scale = c.scale;
        s.settings.volume = c.volume;
        s.settings.fullscreen = c.fullscreen;
        // The shortcut acts on the press; the release in the same pass has no further effect.
        EXPECT_EQ(pass({press(c.key), release(c.key)}), c.title);
        EXPECT_EQ(s.settings.scale, c.want_scale);
        EXPECT_EQ(s.settings.volume, c.want_volume);
        EXPECT_EQ(s.settings.fullscreen, c.want_fullscreen);
        EXPECT_EQ(s.window_settings_changed, c.window_change);
        EXPECT_TRUE(s.settings_changed);
        EXPECT_FALSE(s.quit);
    }
}

TEST_F(DesktopEvents, RepeatsAndUnfocusedPressesAreNoShortcuts) {
    LoopState& s = make(false);
    // An autorepeated F8 leaves the scale at 3 and the title at its base.
    EXPECT_EQ(pass({key(SDL_KEYDOWN, SDL_SCANCODE_F8, true)}), "Tavrel \u2014 Demo");
    EXPECT_EQ(s.settings.scale, 3u);
    // After the focus loss, F8 and Escape do nothing. In the demo, Escape would otherwise quit.
    pass({window_event(SDL_WINDOWEVENT_FOCUS_LOST), press(SDL_SCANCODE_F8), press(SDL_SCANCODE_ESCAPE)});
    EXPECT_EQ(s.settings.scale, 3u);
    EXPECT_FALSE(s.quit);
    EXPECT_FALSE(s.settings_changed);
}

TEST_F(DesktopEvents, TitleKeepsWithoutStatusAndReturnsToBaseOnEmpty) {
    LoopState& s = make(true);
    // Default volume 100 less one F9 step of 10.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F9)}), "Tavrel | volume 90%");
    // Left is no shortcut, so no status is set and the earlier title stays.
    EXPECT_EQ(pass({press(SDL_SCANCODE_LEFT)}), "Tavrel | volume 90%");
    EXPECT_EQ(desktop::window_title(s), std::nullopt);
    // An empty status, unlike none, brings the title back to the base.
    s.status = "";
    EXPECT_EQ(desktop::window_title(s), "Tavrel");
}

TEST_F(DesktopEvents, BaseTitles) {
    Options o;
    EXPECT_EQ(desktop::base_title(o), "Tavrel \u2014 Demo");
    o.assets = true;
    EXPECT_EQ(desktop::base_title(o), "Tavrel \u2014 Assets");
    o = Options{};
    o.boot = true;
    // Booting the game shows the plain name, the same base that play gives.
    EXPECT_EQ(desktop::base_title(o), "Tavrel");
}

TEST_F(DesktopEvents, EscapePausesTheGameBacksOutOfMenusAndQuitsOutsideAGame) {
    LoopState& game = make(true);
    // In Game mode Escape only owes a pause; no menu event reaches the game.
    pass({press(SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(game.escape_pause);
    EXPECT_TRUE(play_.events.empty());
    EXPECT_FALSE(game.quit);
    // A focus loss drops the owed pause.
    pass({window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(game.escape_pause);

    // A fresh state, but play_.events is shared, so it is still empty here.
    LoopState& menu = make(true);
    play_.mode = "Pause";
    pass({press(SDL_SCANCODE_ESCAPE)});
    EXPECT_FALSE(menu.escape_pause);
    ASSERT_EQ(play_.events.size(), 1u);
    EXPECT_EQ(play_.events[0], menu::MenuEvent{menu::Back{}});
    EXPECT_FALSE(menu.quit);

    // Outside a game, Escape quits.
    LoopState& demo = make(false);
    pass({press(SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(demo.quit);
}

TEST_F(DesktopEvents, QuitRequestEndsTheLoop) {
    LoopState& s = make(true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pass({quit});
    EXPECT_TRUE(s.quit);
}

// The press and release land between ticks, yet the first tick still sees the press.
TEST_F(DesktopEvents, APressReleasedBetweenTicksReachesTheNextTick) {
    LoopState& s = make(false);
    pass({press(SDL_SCANCODE_RIGHT), release(SDL_SCANCODE_RIGHT)});
    // prepare_ticks reports whether ticks may run this pass.
    ASSERT_TRUE(desktop::prepare_ticks(s));
    const input::Input first = s.latch.take_tick();
    EXPECT_EQ(first.pressed, input::mask(Button::Right));
    EXPECT_EQ(first.held, 0);
    // The press is consumed by the first tick.
    EXPECT_EQ(s.latch.take_tick().pressed, 0);
}

TEST_F(DesktopEvents, FocusGatesTicksAndTheAudioDevice) {
    LoopState& s = make(false);
    // Losing focus clears both key sets, asks for an upload and pauses the audio.
    pass({press(SDL_SCANCODE_RIGHT), window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(s.focused);
    EXPECT_TRUE(s.keys.none());
    EXPECT_TRUE(s.physical_keys.none());
    EXPECT_TRUE(s.upload);
    EXPECT_FALSE(desktop::prepare_ticks(s));
    // These 90 ms pass while unfocused, and regaining focus discards them.
    s.clock.advance(std::chrono::milliseconds(90));
    pass({window_event(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(s.focused);
    EXPECT_EQ(devices_.audio_pauses, (std::vector<bool>{true, false}));
    // Time away is not caught up: a fresh clock 5 ms ahead.
    EXPECT_EQ(s.clock.advance(std::chrono::milliseconds(11)), 0u);
    ASSERT_TRUE(desktop::prepare_ticks(s));
    // Right was held when focus went, and its state was cleared, so no press appears.
    EXPECT_EQ(s.latch.take_tick().pressed, 0);
    // Other window events ask for a repaint.
    s.repaint = false;
    pass({window_event(SDL_WINDOWEVENT_EXPOSED)});
    EXPECT_TRUE(s.repaint);
}

// F2 (performance overlay) and F12 (screenshot) act even with the panel wanting the keyboard, a
// capture pending and the wizard open.
TEST_F(DesktopEvents, OverlayAndScreenshotKeysWorkInEveryFlow) {
    LoopState& s = make(true);
    s.show_panel = true;
    devices_.wants_keyboard = true;
    s.rebinder.emplace(s.settings);
    s.capture = desktop::BindingCapture{Button::Jump, settings::Device::Keyboard};
    pass({press(SDL_SCANCODE_F2), press(SDL_SCANCODE_F12)});
    EXPECT_TRUE(s.performance.visible);
    EXPECT_TRUE(s.screenshot_requested);
    EXPECT_TRUE(s.capture.has_value());
    // Neither key advances the wizard nor ends the capture.
    EXPECT_EQ(s.rebinder->step(), 0u);
    // Neither reached the GUI.
    EXPECT_TRUE(devices_.gui_events.empty());
}

TEST_F(DesktopEvents, MenuPointerInThePictureOnly) {
    LoopState& s = make(true);
    // With widescreen off, the picture is narrower than the window, so clicks at x = 5 and just
    // past the picture's right edge fall in the bars.
    s.settings.widescreen = false;  // a 960-pixel picture between two bars
    play_.mode = "Title";
    const auto picture = desktop::presentation::presentation_rect(1194, 672, s.settings);
    ASSERT_GT(picture.x, 20);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = picture.x + static_cast<int>(picture.width / 2);
    motion.motion.y = picture.y + 10;
    // Clicks in the bars and a middle click inside the picture are all ignored, so nothing is
    // drawn and no upload is requested.
    pass({mouse_button(5, 300, SDL_BUTTON_LEFT),                                // left bar
          mouse_button(picture.x + static_cast<int>(picture.width) + 5, 300, SDL_BUTTON_LEFT),  // right bar
          mouse_button(picture.x + 3, 336, SDL_BUTTON_MIDDLE)});
    EXPECT_TRUE(play_.events.empty());
    EXPECT_FALSE(s.upload);
    // A left click gives a plain Click, a right click an alternate one, and motion a Hover.
    pass({mouse_button(picture.x + 3, 336, SDL_BUTTON_LEFT), mouse_button(picture.x + 3, 336, SDL_BUTTON_RIGHT),
          motion});
    ASSERT_EQ(play_.events.size(), 3u);
    const auto* click = std::get_if<menu::Click>(&play_.events[0]);
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(click->alternate);
    // Window row 336 maps to row 112 and 10 rows into the picture to row 3. Both are consistent
    // with three window pixels to one picture pixel.
    EXPECT_EQ(click->y, 112);
    EXPECT_LT(click->x, 2);
    EXPECT_TRUE(std::get<menu::Click>(play_.events[1]).alternate);
    const auto hover = std::get<menu::Hover>(play_.events[2]);
    EXPECT_EQ(hover.y, 3);
    // Each of the three menu events is followed by a draw.
    EXPECT_EQ(play_.draws, 3);
    EXPECT_TRUE(s.upload);
}

TEST_F(DesktopEvents, WheelScrollsWhereverThePointerIs) {
    make(true);
    // Neither wheel event carries a position, so both reach the menu regardless of the pointer.
    pass({wheel(2, false), wheel(2, true)});
    ASSERT_EQ(play_.events.size(), 2u);
    EXPECT_EQ(std::get<menu::Scroll>(play_.events[0]).delta, -2);
    EXPECT_EQ(std::get<menu::Scroll>(play_.events[1]).delta, 2);
}

TEST_F(DesktopEvents, NoMenuPointerWithThePanelTheWizardOrOutsideAGame) {
    {
        LoopState& s = make(true);
        s.show_panel = true;
        // With the panel shown, the click and the wheel both go to the GUI.
        pass({mouse_button(597, 336, SDL_BUTTON_LEFT), wheel(1, false)});
        EXPECT_EQ(devices_.gui_events.size(), 2u);
    }
    {
        LoopState& s = make(true);
        s.rebinder.emplace(s.settings);
        pass({mouse_button(597, 336, SDL_BUTTON_LEFT), wheel(1, false)});
    }
    {
        make(false);
        pass({mouse_button(597, 336, SDL_BUTTON_LEFT), wheel(1, false)});
    }
    // None of the three flows (panel, wizard, demo) sent a menu event to the game.
    EXPECT_TRUE(play_.events.empty());
}

TEST_F(DesktopEvents, PanelTakesTypedKeysWhileItWantsTheKeyboard) {
    LoopState& s = make(true);
    s.show_panel = true;
    devices_.wants_keyboard = true;
    // All three keys go to the GUI. Escape pauses nothing and Backspace binds nothing.
    pass({press(SDL_SCANCODE_A), press(SDL_SCANCODE_ESCAPE), press(SDL_SCANCODE_BACKSPACE)});
    EXPECT_TRUE(s.keys.none());
    EXPECT_FALSE(s.escape_pause);
    // Shortcuts other than Escape and Backspace still act.
    pass({press(SDL_SCANCODE_F8)});
    EXPECT_EQ(s.settings.scale, 4u);
    // F8 was forwarded to the GUI too, giving four events in all.
    EXPECT_EQ(devices_.gui_events.size(), 4u);
    // And no held key reaches the game while the GUI has the keyboard.
    devices_.wants_keyboard = false;
    // Right is pressed while the GUI does not want keys, then the GUI takes the keyboard again
    // before the tick.
    pass({press(SDL_SCANCODE_RIGHT)});
    devices_.wants_keyboard = true;
    ASSERT_TRUE(desktop::prepare_ticks(s));
    EXPECT_EQ(s.latch.take_tick().held, 0);
}

TEST_F(DesktopEvents, F1TogglesThePanelAndCancelsACapture) {
    LoopState& s = make(true);
    play_.tools = true;
    play_.paused = true;
    // A pending capture, which opening the panel must cancel.
    s.capture = desktop::BindingCapture{Button::Jump, settings::Device::Keyboard};
    pass({press(SDL_SCANCODE_RIGHT)});
    // Opening the panel cancels the capture and drops the held Right. release_inputs asks that
    // keys be let go before they act again.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F1)}), "Tavrel");
    EXPECT_TRUE(s.show_panel);
    EXPECT_FALSE(s.capture.has_value());
    EXPECT_TRUE(s.release_inputs);
    EXPECT_TRUE(s.keys.none());
    // Closing the panel while the tools pause the game leaves a pause notice in the title.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F1)}), "Tavrel | PAUSED by dev tools (F1)");
    EXPECT_FALSE(s.show_panel);
    play_.paused = false;
    pass({press(SDL_SCANCODE_F1)});
    // With the pause lifted, reopening and closing the panel restores the plain title.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F1)}), "Tavrel");
}

TEST_F(DesktopEvents, SaveAndLoadKeysNeedTheTools) {
    LoopState& s = make(true);
    s.total_ticks = 77;
    // Without tools, F5 and F6 change nothing.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F5), press(SDL_SCANCODE_F6)}), "Tavrel");
    EXPECT_TRUE(play_.saves.empty());
    EXPECT_EQ(play_.loads, 0);
    play_.tools = true;
    // The save receives the loop's total tick count.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F5)}), "Tavrel | saved slot 1 (1-1 part 0)");
    EXPECT_EQ(play_.saves, (std::vector<std::uint64_t>{77}));
    EXPECT_EQ(pass({press(SDL_SCANCODE_F6)}), "Tavrel | load: slot 1 is empty");
    EXPECT_EQ(play_.draws, 1);
    EXPECT_TRUE(s.upload);
}

TEST_F(DesktopEvents, WizardBindsEveryButtonAndSavesTheKeyboardLines) {
    LoopState& s = make(false);
    // F3 opens a twelve-step wizard at Up, and its prompt replaces the title.
    EXPECT_EQ(pass({press(SDL_SCANCODE_F3)}),
              "Tavrel \u2014 Bind Up (1/12): press key/button | Backspace: keep | Esc: cancel");
    // Ticks stop while the wizard runs.
    EXPECT_FALSE(desktop::prepare_ticks(s));
    // Up: I; Down: K; Left kept; Right: L; then reserved and unnamed keys
    // are ignored and the step stays.
    pass({press(SDL_SCANCODE_I), press(SDL_SCANCODE_K), press(SDL_SCANCODE_BACKSPACE), press(SDL_SCANCODE_L)});
    EXPECT_EQ(pass({press(SDL_SCANCODE_F7), press(SDL_SCANCODE_F1), press(SDL_SCANCODE_UNKNOWN)}),
              "Tavrel \u2014 Bind A (ninjutsu) (5/12): press key/button | Backspace: keep | Esc: cancel");
    // F7 and F1 were swallowed, not run as shortcuts.
    EXPECT_EQ(s.settings.scale, 3u);
    EXPECT_FALSE(s.show_panel);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    pass({pad});  // A (ninjutsu) on the pad: "y"
    // Pad Y took step 5, so J, H and G bind b, c and start, three Backspaces keep x, y and z, and
    // M binds mode. Finishing closes the wizard with a saved status.
    EXPECT_EQ(pass({press(SDL_SCANCODE_J), press(SDL_SCANCODE_H), press(SDL_SCANCODE_G), press(SDL_SCANCODE_BACKSPACE),
                    press(SDL_SCANCODE_BACKSPACE), press(SDL_SCANCODE_BACKSPACE), press(SDL_SCANCODE_M)}),
              "Tavrel \u2014 Demo | controls saved");
    EXPECT_TRUE(s.settings_changed);
    EXPECT_FALSE(s.rebinder.has_value());
    EXPECT_TRUE(desktop::prepare_ticks(s));
    // Keys still held from the wizard do not act as presses.
    EXPECT_EQ(s.latch.take_tick().pressed, 0);
    EXPECT_EQ(s.settings.gamepad.get(Button::Ninjutsu), (std::vector<std::string>{"y"}));
    desktop::save_settings(s.settings_file, s.settings);
    const std::string file = support::read_file(*s.settings_file.path);
    const auto from = file.find("[keyboard]\n");
    ASSERT_NE(from, std::string::npos) << file;
    const auto to = file.find("\n\n", from);
    // Lines whose steps were kept (left, a, x, y, z) retain their defaults; the rest show the
    // wizard's keys.
    EXPECT_EQ(file.substr(from, to - from),
              "[keyboard]\n"
              "up = I\n"
              "down = K\n"
              "left = Left\n"
              "right = L\n"
              "a = A, Z\n"
              "b = J\n"
              "c = H\n"
              "start = G\n"
              "x = Q\n"
              "y = W\n"
              "z = E\n"
              "mode = M");
}

TEST_F(DesktopEvents, EscapeCancelsTheWizardAndRestoresTheTitle) {
    LoopState& s = make(true);
    const settings::Bindings before = s.settings.keyboard;
    pass({press(SDL_SCANCODE_F3), press(SDL_SCANCODE_I)});
    pass({press(SDL_SCANCODE_RIGHT)});
    EXPECT_EQ(pass({press(SDL_SCANCODE_ESCAPE)}), "Tavrel");
    EXPECT_FALSE(s.rebinder.has_value());
    // The Escape that cancels does not also pause the game.
    EXPECT_FALSE(s.escape_pause);
    EXPECT_EQ(s.settings.keyboard, before);
    ASSERT_TRUE(desktop::prepare_ticks(s));
    // Right, pressed while the wizard ran, is held but no press.
    const input::Input in = s.latch.take_tick();
    EXPECT_EQ(in.held, input::mask(Button::Right));
    EXPECT_EQ(in.pressed, 0);
}

TEST_F(DesktopEvents, PanelCaptureBindsClearsOrCancels) {
    struct Case {
        const char* name;
        SDL_Scancode key;
        bool ends;
        std::vector<std::string> bound;
    };
    // Jump starts bound to D, C and Space. A key replaces them, Backspace clears them and Escape
    // leaves them. A reserved key like F5 is ignored and the capture waits.
    const std::vector<Case> cases{
        {"a key", SDL_SCANCODE_J, true, {"J"}},
        {"Backspace clears", SDL_SCANCODE_BACKSPACE, true, {}},
        {"Escape cancels", SDL_SCANCODE_ESCAPE, true, {"D", "C", "Space"}},
        {"a reserved key", SDL_SCANCODE_F5, false, {"D", "C", "Space"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopState& s = make(true);
        s.capture = desktop::BindingCapture{Button::Jump, settings::Device::Keyboard};
        pass({press(c.key)});
        EXPECT_EQ(s.capture.has_value(), !c.ends);
        EXPECT_EQ(s.release_inputs, c.ends);
        EXPECT_EQ(s.settings.keyboard.get(Button::Jump), c.bound);
        // Cancelling ends the capture without a settings change.
        EXPECT_EQ(s.settings_changed, c.ends && c.key != SDL_SCANCODE_ESCAPE);
    }
}

TEST_F(DesktopEvents, ANewlyBoundKeyActsOnlyAfterItWasReleased) {
    LoopState& s = make(true);
    s.capture = desktop::BindingCapture{Button::Jump, settings::Device::Keyboard};
    pass({press(SDL_SCANCODE_J)});
    ASSERT_EQ(s.settings.keyboard.get(Button::Jump), (std::vector<std::string>{"J"}));
    // An autorepeat of the just-bound J stays unheld while release_inputs is set.
    pass({key(SDL_KEYDOWN, SDL_SCANCODE_J, true)});
    ASSERT_TRUE(desktop::prepare_ticks(s));
    EXPECT_EQ(s.latch.take_tick().held, 0);
    EXPECT_TRUE(s.release_inputs);
    // Releasing J clears release_inputs at the next prepare_ticks, after which a new press counts.
    pass({release(SDL_SCANCODE_J)});
    ASSERT_TRUE(desktop::prepare_ticks(s));
    EXPECT_FALSE(s.release_inputs);
    pass({press(SDL_SCANCODE_J)});
    ASSERT_TRUE(desktop::prepare_ticks(s));
    EXPECT_EQ(s.latch.take_tick().pressed, input::mask(Button::Jump));
}

TEST_F(DesktopEvents, GamepadCaptureIgnoresKeysAndPadsNotOpen) {
    LoopState& s = make(true);
    s.capture = desktop::BindingCapture{Button::Jump, settings::Device::Gamepad};
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.which = 42;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    // The keyboard J is ignored by a gamepad capture, and pad instance 42 is not among the open
    // pads.
    pass({press(SDL_SCANCODE_J), pad});
    EXPECT_TRUE(s.capture.has_value());
    EXPECT_FALSE(s.settings_changed);
}

TEST_F(DesktopEvents, CheckpointsEvery300TicksAndAtExit) {
    LoopState& s = make(true);
    // 700 ticks cross 300 and 600, giving two checkpoints.
    for (int t = 0; t < 700; ++t) {
        ++s.total_ticks;
        desktop::after_tick(s);
    }
    EXPECT_EQ(play_.checkpoints, 2);
    // finish adds one more checkpoint. Nothing changed the settings, so no file is written.
    desktop::finish(s);
    EXPECT_EQ(play_.checkpoints, 3);
    EXPECT_FALSE(std::filesystem::exists(*s.settings_file.path));
}

TEST_F(DesktopEvents, GameOptionsAreSavedWithoutInvincibility) {
    LoopState& s = make(true);
    options::GameOptions o = s.settings.game;
    o.invincible = true;
    play_.game_options = o;
    ++s.total_ticks;
    // Invincibility is left out of the saved options, so this difference writes nothing.
    desktop::after_tick(s);
    // Only invincibility differs: nothing to save.
    EXPECT_FALSE(std::filesystem::exists(*s.settings_file.path));
    o.infinite = !o.infinite;
    play_.game_options = o;
    // A real difference is copied into the settings and written to the file, with invincibility
    // still false.
    desktop::after_tick(s);
    EXPECT_EQ(s.settings.game.infinite, o.infinite);
    EXPECT_FALSE(s.settings.game.invincible);
    // Reading the file back shows the same values on disk.
    auto loaded = settings::Settings::load(*s.settings_file.path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->settings.game.infinite, o.infinite);
    EXPECT_FALSE(loaded->settings.game.invincible);
}

// Uses a virtual joystick of the real SDL game controller subsystem, with no window.
TEST(DesktopPads, AControllerAddedTwiceIsOnePad) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A virtual controller with 6 axes, 15 buttons and 1 hat.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    {
        Options options;
        render::Frame frame{render::WIDTH};
        FakeDevices devices;
        LoopState s(options, frame, nullptr, devices, settings::Settings{});
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        // SDL tags a device-added event with the device index; the removed event below uses the
        // joystick instance id.
        added.cdevice.which = index;
        ASSERT_TRUE(desktop::handle_event(s, added).has_value());
        // The second add of the same device must not open a second pad.
        ASSERT_TRUE(desktop::handle_event(s, added).has_value());
        ASSERT_EQ(s.pads.size(), 1u);
        EXPECT_EQ(s.pad_handles.size(), 1u);
        // Opening the pads again also adds no duplicate.
        s.open_pads();
        EXPECT_EQ(s.pads.size(), 1u);
        SDL_Event removed{};
        removed.type = SDL_CONTROLLERDEVICEREMOVED;
        removed.cdevice.which = SDL_JoystickGetDeviceInstanceID(index);
        ASSERT_TRUE(desktop::handle_event(s, removed).has_value());
        EXPECT_TRUE(s.pads.empty());
        EXPECT_TRUE(s.pad_handles.empty());
    }
    // The inner scope ends the LoopState before the virtual device is detached and the subsystem
    // quit.
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
