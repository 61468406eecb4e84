/*
 * Turns SDL events into changes on one shared LoopState and does the loop's work around ticks.
 * handle_event sends each event through a fixed order: renderer resets, physical key tracking, the
 * F2 and F12 keys, a pending binding capture, the settings panel, the menu's pointer, and then a
 * switch on the event type. Keys end up in two places: `physical_keys` records what is really
 * down, and `keys` plus the latch record what the game may see. prepare_ticks runs before the
 * ticks, after_tick after each one and finish at the end; window_title builds the text the window
 * shows.
 */
#include "app/desktop_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "desktop/settings.hpp"

namespace desktop {

namespace {

// Converts the curvature setting, given in percent, into the factor passed to menu_point; for
// example, 50 gives 50 × 0.0018 = 0.09.
constexpr double CURVATURE_PER_PERCENT = 0.0018;

// A key name the settings file can hold: not empty, no comma (commas
// separate names).
bool bindable_name(std::string_view name) { return !name.empty() && name.find(',') == std::string_view::npos; }

// SDL gives an empty name for a key it cannot name, and bindable_name rejects empty names, so such
// keys can never be bound.
std::string_view key_name(SDL_Scancode key) { return SDL_GetScancodeName(key); }

// A button with no name becomes an empty view, which callers treat as "nothing to bind".
std::string_view button_name(std::uint8_t button) {
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return name ? std::string_view(name) : std::string_view();
}

// A button counts only when its instance id belongs to an opened pad and no controller is chosen
// in the settings, or that pad's name matches the chosen one. An unknown id gives false.
bool accepted_pad(const LoopState& state, SDL_JoystickID id) {
    for (SDL_GameController* pad : state.pad_handles) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) continue;
        if (state.settings.controller.empty()) return true;
        const char* name = SDL_GameControllerName(pad);
        if (name && state.settings.controller == name) return true;
    }
    return false;
}

// `pad_handles` holds raw pointers taken from `pads`, so it is rebuilt after every change;
// otherwise it could still point at a closed controller.
void refresh_handles(LoopState& state) {
    state.pad_handles.clear();
    for (const auto& p : state.pads) state.pad_handles.push_back(p.get());
}

// The duplicate check skips a device that is already open, for example one opened by open_pads
// that then also arrives as a device-added event. If opening fails, nothing changes.
void add_pad(LoopState& state, int index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (SDL_GameController* pad : state.pad_handles) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
        state.pads.emplace_back(pad);
        refresh_handles(state);
    }
}

// Removal matches by joystick instance id, which is what SDL puts in a removed event.
void remove_pad(LoopState& state, SDL_JoystickID id) {
    std::erase_if(state.pads, [id](const Pad& p) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.get())) == id;
    });
    refresh_handles(state);
}

// Held controls stay held, and what was pressed so far is dropped.
void settle_latch(LoopState& state) {
    state.latch.set_held(state.mask());
    (void)state.latch.take_tick();
}

// Only the logical keys and the latch are dropped. `physical_keys` stays, so prepare_ticks can
// still tell when everything has been released.
void clear_input(LoopState& state) {
    state.keys.reset();
    state.latch.clear();
}

// The panel's single binding capture. True when the event is used up.
bool capture_event(LoopState& state, const SDL_Event& e) {
    if (!state.capture) return false;
    // The capture is copied because `state.capture` is reset further down while its device and
    // button are still needed.
    const BindingCapture capture = *state.capture;
    enum class Choice { None, Name, Clear };
    Choice choice = Choice::None;
    std::string name;
    // Repeats are ignored, and F1 is left alone so that it reaches shortcut, which toggles the
    // panel and cancels the capture.
    if (e.type == SDL_KEYDOWN && state.focused && e.key.repeat == 0 && e.key.keysym.scancode != SDL_SCANCODE_F1) {
        const SDL_Scancode key = e.key.keysym.scancode;
        // Escape cancels without changing any binding. `release_inputs` then keeps input cleared
        // until every mapped control is up.
        if (key == SDL_SCANCODE_ESCAPE) {
            state.capture.reset();
            state.release_inputs = true;
            return true;
        }
        if (key == SDL_SCANCODE_BACKSPACE) {
            choice = Choice::Clear;
        } else if (capture.device == settings::Device::Keyboard && !input::is_reserved(key) &&
                   bindable_name(key_name(key))) {
            choice = Choice::Name;
            name = key_name(key);
        }
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN && state.focused && capture.device == settings::Device::Gamepad &&
               accepted_pad(state, e.cbutton.which)) {
        const std::string_view b = button_name(e.cbutton.button);
        if (!b.empty()) {
            choice = Choice::Name;
            name = b;
        }
    }
    // Returning false lets the event go on to the panel, the menu pointer and the shortcuts.
    if (choice == Choice::None) return false;
    settings::Bindings& bindings =
        capture.device == settings::Device::Keyboard ? state.settings.keyboard : state.settings.gamepad;
    if (choice == Choice::Clear) {
        bindings.set(capture.button, {});
    } else {
        bindings.assign(capture.button, name);
    }
    state.capture.reset();
    state.release_inputs = true;
    // Input is cleared and the map rebuilt, so the key or button just bound does not also act in
    // the game and the new binding takes effect right away.
    clear_input(state);
    state.rebuild_map();
    state.settings_changed = true;
    return true;
}

// Pointer events for the menu screens.
Result<void> menu_pointer(LoopState& state, const SDL_Event& e) {
    // Pointer input reaches the menus only when the window has focus, a play session exists, and
    // no panel, wizard or capture is open.
    if (!state.focused || state.show_panel || state.rebinder || state.capture || !state.play) return {};
    if (e.type == SDL_MOUSEWHEEL) {
        // With a normal wheel, scrolling away from the user (y = 1) gives Scroll{-1}. A flipped
        // wheel keeps the sign SDL reports.
        const std::int32_t delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
        state.play->menu_event(menu::Scroll{delta});
        state.play->draw(state.frame);
        state.upload = true;
        return {};
    }
    double x = 0;
    double y = 0;
    bool click = false;
    bool alternate = false;
    if (e.type == SDL_MOUSEMOTION) {
        x = e.motion.x;
        y = e.motion.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN &&
               (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)) {
        x = e.button.x;
        y = e.button.y;
        click = true;
        alternate = e.button.button == SDL_BUTTON_RIGHT;
    } else {
        return {};
    }
    auto space = state.devices.pointer_space();
    // This is the only error handle_event passes on; every other path returns success.
    if (!space) return fail(space.error());
    const double curvature =
        state.settings.crt && space->crt_available ? state.settings.crt_curvature * CURVATURE_PER_PERCENT : 0.0;
    const auto point = presentation::menu_point(x, y, space->window_width, space->window_height, space->output_width,
                                                space->output_height, space->picture, state.frame.width(), curvature);
    // A point that falls outside the picture is ignored, and nothing is redrawn.
    if (!point) return {};
    if (click) {
        state.play->menu_event(menu::Click{point->first, point->second, alternate});
    } else {
        state.play->menu_event(menu::Hover{point->first, point->second});
    }
    state.play->draw(state.frame);
    state.upload = true;
    return {};
}

void shortcut(LoopState& state, SDL_Scancode key) {
    settings::Settings& s = state.settings;
    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            // Escape quits when there is no play option. In the game it asks for a pause, and on
            // other screens it sends Back to the menu and redraws.
            if (!state.options.play) {
                state.quit = true;
            } else if (state.play && state.play->mode_name() == "Game") {
                state.escape_pause = true;
            } else if (state.play) {
                state.play->menu_event(menu::Back{});
                state.play->draw(state.frame);
                state.upload = true;
            }
            break;
        case SDL_SCANCODE_F1: {
            state.show_panel = !state.show_panel;
            if (state.capture) {
                state.capture.reset();
                state.release_inputs = true;
            }
            clear_input(state);
            const bool paused = state.play && state.play->has_tools() && state.play->tools_paused();
            // The status is a pause notice only while the tools hold the game paused and the panel
            // is closed; otherwise it is cleared.
            state.status = paused && !state.show_panel ? "PAUSED by dev tools (F1)" : "";
            state.repaint = true;
            break;
        }
        case SDL_SCANCODE_F3:
            state.capture.reset();
            // The wizard starts from the current settings and drops any capture that was pending.
            state.rebinder.emplace(s);
            break;
        case SDL_SCANCODE_F5:
            if (state.play && state.play->has_tools()) state.status = state.play->save(state.total_ticks);
            break;
        case SDL_SCANCODE_F6:
            if (state.play && state.play->has_tools()) {
                state.status = state.play->load();
                state.play->draw(state.frame);
                state.upload = true;
            }
            break;
        case SDL_SCANCODE_F7:
        case SDL_SCANCODE_F8:
            // F7 never goes below MIN_SCALE: at MIN_SCALE, max gives MIN_SCALE + 1 and the
            // subtraction brings it back. F8 stops at MAX_SCALE. A window resize is flagged only
            // when not in fullscreen.
            s.scale = key == SDL_SCANCODE_F7 ? std::max(s.scale, settings::MIN_SCALE + 1) - 1
                                             : std::min(s.scale + 1, settings::MAX_SCALE);
            if (!s.fullscreen) state.window_settings_changed = true;
            state.status = fmt::format("scale {}x", s.scale);
            state.settings_changed = true;
            state.repaint = true;
            break;
        case SDL_SCANCODE_F9:
        case SDL_SCANCODE_F10:
            // Volume moves in steps of 10 within 0 and MAX_VOLUME. For example, 5 with F9 gives
            // max(5, 10) − 10 = 0.
            s.volume = key == SDL_SCANCODE_F9
                           ? static_cast<std::uint8_t>(std::max(s.volume, std::uint8_t{10}) - 10)
                           : static_cast<std::uint8_t>(std::min(s.volume + 10, int{settings::MAX_VOLUME}));
            state.status = fmt::format("volume {}%", s.volume);
            state.settings_changed = true;
            break;
        case SDL_SCANCODE_F11:
            s.fullscreen = !s.fullscreen;
            state.window_settings_changed = true;
            state.settings_changed = true;
            state.repaint = true;
            break;
        default:
            break;
    }
}

// A key press while the rebinding wizard runs.
void wizard_key(LoopState& state, const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    // The key is recorded even on a repeat, so later ticks see it held. Only first presses cancel,
    // skip or bind.
    state.keys.set(static_cast<std::size_t>(code));
    if (key.repeat != 0) return;
    if (code == SDL_SCANCODE_ESCAPE) {
        state.rebinder.reset();
        // After a cancel, controls still held stay held, but presses made during the wizard never
        // reach a tick.
        settle_latch(state);
        state.status = "";
    } else if (code == SDL_SCANCODE_BACKSPACE) {
        state.rebinder->skip();
    } else if (!input::is_reserved(code) && bindable_name(key_name(code))) {
        state.rebinder->assign(settings::Device::Keyboard, key_name(code));
    }
}

}  // namespace

// Kept whole: the keys every flow takes come first, then a capture, the panel
// and the menu's pointer, then one short case per kind of event; that order
// decides who takes a key.
Result<void> handle_event(LoopState& state, const SDL_Event& e) {
    // `had_event` is set for every event, including those returned early below.
    state.had_event = true;
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        state.reset_renderer = true;
        return {};
    }
    // Keys physically down, whatever else happens to the event.
    if (e.type == SDL_KEYDOWN) state.physical_keys.set(static_cast<std::size_t>(e.key.keysym.scancode));
    if (e.type == SDL_KEYUP) state.physical_keys.reset(static_cast<std::size_t>(e.key.keysym.scancode));
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.physical_keys.reset();
    // The overlay and screenshot keys work in every flow.
    if (e.type == SDL_KEYDOWN && state.focused && e.key.repeat == 0) {
        if (e.key.keysym.scancode == SDL_SCANCODE_F2) {
            state.performance.visible = !state.performance.visible;
            state.repaint = true;
            return {};
        }
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
            state.screenshot_requested = true;
            state.repaint = true;
            return {};
        }
    }
    if (capture_event(state, e)) return {};
    // Typed text goes to the panel, never to the game or the shortcuts.
    if (state.show_panel) {
        state.devices.gui_event(e);
        // While the panel's text field wants the keyboard, it takes typed keys, Escape and
        // Backspace. Other reserved keys still go on to the shortcuts.
        if (!state.capture && !state.rebinder && state.devices.gui_wants_keyboard() && e.type == SDL_KEYDOWN) {
            const SDL_Scancode key = e.key.keysym.scancode;
            if (!input::is_reserved(key) || key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_BACKSPACE) return {};
        }
    }
    if (auto pointed = menu_pointer(state, e); !pointed) return pointed;
    switch (e.type) {
        case SDL_QUIT:
            state.quit = true;
            return {};
        case SDL_CONTROLLERBUTTONDOWN:
            if (state.focused && state.rebinder) {
                const std::string_view name = button_name(e.cbutton.button);
                if (!name.empty()) state.rebinder->assign(settings::Device::Gamepad, name);
            }
            break;
        case SDL_KEYDOWN:
            if (!state.focused) break;
            if (state.rebinder) {
                wizard_key(state, e.key);
                break;
            }
            state.keys.set(static_cast<std::size_t>(e.key.keysym.scancode));
            // Shortcuts run only on the first press, never on auto-repeat.
            if (e.key.repeat == 0) shortcut(state, e.key.keysym.scancode);
            break;
        case SDL_KEYUP:
            state.keys.reset(static_cast<std::size_t>(e.key.keysym.scancode));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            add_pad(state, e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove_pad(state, e.cdevice.which);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                state.focused = false;
                clear_input(state);
                // Losing focus cancels a pending escape pause, pauses the audio and drops input,
                // so no key stays stuck.
                state.escape_pause = false;
                state.devices.pause_audio(true);
                state.upload = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                state.focused = true;
                // The clock starts over from now on regaining focus, so the time spent away is not
                // run as a backlog of ticks.
                state.reset_clock(Steady::now());
                state.devices.pause_audio(false);
                state.upload = true;
            } else {
                state.repaint = true;
            }
            break;
        default:
            break;
    }
    // After a quit no more state is touched.
    if (state.quit) return {};
    // A finished wizard writes its bindings to the settings, rebuilds the map and settles the
    // latch, so keys pressed while binding do not act.
    if (state.rebinder && state.rebinder->is_done()) {
        state.rebinder->apply(state.settings);
        state.rebinder.reset();
        state.rebuild_map();
        settle_latch(state);
        state.status = "controls saved";
        state.settings_changed = true;
    }
    // A press reaches the next tick even when released before it.
    if (state.focused && !state.rebinder) state.latch.set_held(state.mask());
    return {};
}

void LoopState::open_pads() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Only devices SDL recognises as game controllers are opened; add_pad ignores any that are
        // already open.
        if (SDL_IsGameController(i)) add_pad(*this, i);
    }
}

void LoopState::reset_clock(Steady::time_point now) {
    // A fresh clock is started and advanced by PRESENT_LEAD, and `previous` is set to `now`.
    clock = timing::FixedClock{};
    clock.advance(PRESENT_LEAD);
    previous = now;
}

std::string base_title(const Options& options) {
    if (options.assets) return "Tavrel \u2014 Assets";
    if (options.boot || options.play) return "Tavrel";
    return "Tavrel \u2014 Demo";
}

// Gives nullopt when there is no text to show: a wizard without a current prompt, or no status
// set. An empty status gives the plain base title.
std::optional<std::string> window_title(const LoopState& state) {
    if (state.rebinder) {
        const auto prompt = state.rebinder->prompt();
        if (!prompt) return std::nullopt;
        return fmt::format("Tavrel \u2014 Bind {} ({}/{}): press key/button | Backspace: keep | Esc: cancel",
                           prompt->label, prompt->step, prompt->total);
    }
    if (!state.status) return std::nullopt;
    if (state.status->empty()) return state.base_title;
    return fmt::format("{} | {}", state.base_title, *state.status);
}

bool prepare_ticks(LoopState& state) {
    // `release_inputs` ends only when the mapped mask of the physical keys and pads is zero,
    // meaning every bound control is released.
    if (state.release_inputs &&
        state.map.mask(state.physical_keys, state.pad_handles, state.settings.controller) == 0) {
        state.release_inputs = false;
    }
    // With no focus, or while the wizard runs, the pending tick's presses are thrown away and
    // false tells the caller not to run ticks.
    if (!state.focused || state.rebinder) {
        (void)state.latch.take_tick();
        return false;
    }
    if (state.capture || state.release_inputs) {
        clear_input(state);
    } else if (state.show_panel && state.devices.gui_wants_keyboard()) {
        // While the panel takes typing, only the keys are dropped; the latch keeps what was
        // already latched.
        state.keys.reset();
    }
    state.latch.set_held(state.mask());
    return true;
}

void after_tick(LoopState& state) {
    if (!state.play) return;
    // A checkpoint is taken every CHECKPOINT_TICKS ticks, including when `total_ticks` is 0.
    if (state.total_ticks % CHECKPOINT_TICKS == 0) state.play->checkpoint();
    auto game_options = state.play->options();
    if (!game_options) return;
    // Invincibility belongs to the run, never to the saved defaults.
    game_options->invincible = false;
    // Settings are saved only when the game's options, with invincibility cleared, differ from the
    // stored ones, so an unchanged tick writes nothing.
    if (*game_options != state.settings.game) {
        state.settings.game = *game_options;
        save_settings(state.settings_file, state.settings);
    }
}

void finish(LoopState& state) {
    // A last checkpoint is taken when the loop ends, if there is a play session.
    if (state.play) state.play->checkpoint();
}

void show_performance(gui::Ui& ui, const LoopState& state, performance::Size viewport, std::string_view renderer) {
    // The source size is the frame's output size, which may differ from its logical width.
    const performance::Size source{static_cast<std::uint32_t>(state.frame.output_width()),
                                   static_cast<std::uint32_t>(state.frame.output_height())};
    state.performance.show(ui, source, viewport, state.frame.sprite_count(), renderer);
}

void overlay_frame(gui::Ui& ui, const LoopState& state, performance::Size viewport, std::string_view renderer,
                   const std::optional<performance::Toast>& toast) {
    show_performance(ui, state, viewport, renderer);
    performance::feedback(ui, toast);
}

}  // namespace desktop
