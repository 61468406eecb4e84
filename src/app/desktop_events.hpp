#pragma once

// The desktop loop's state that outlives a pass, and the rules that turn
// each SDL event into game input, shortcuts, the two binding flows, menu
// pointer events, controller hot-plug and focus changes; the window title
// computed from them once per pass; and the bookkeeping around each tick.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop_play.hpp"
#include "app/entry.hpp"
#include "base/result.hpp"
#include "desktop/input.hpp"
#include "desktop/performance.hpp"
#include "desktop/presentation.hpp"
#include "desktop/settings.hpp"
#include "desktop/timing.hpp"
#include "input/input.hpp"
#include "settings/rebinder.hpp"
#include "settings/settings.hpp"
#include "video/render.hpp"

namespace desktop {

using Steady = std::chrono::steady_clock;

// Clock-paced ticks fall due this much before the frame they make is shown.
inline constexpr timing::Duration PRESENT_LEAD = std::chrono::milliseconds(5);
// Ticks between two checkpoints of the profile and the continue file.
inline constexpr std::uint64_t CHECKPOINT_TICKS = 300;

struct PadDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using Pad = std::unique_ptr<SDL_GameController, PadDeleter>;

// A single binding started from the panel: the button and the device.
struct BindingCapture {
    ::input::Button button = ::input::Button::Left;
    settings::Device device = settings::Device::Keyboard;
};

// Where a pointer lands: the picture's rectangle and the sizes that turn
// window points into output pixels.
struct PointerSpace {
    presentation::Rect picture;
    std::uint32_t output_width = 1;
    std::uint32_t output_height = 1;
    std::uint32_t window_width = 1;
    std::uint32_t window_height = 1;
    bool crt_available = false;  // the CRT pass exists (the setting may still be off)
};

// What the event rules need of the window, the renderer, the GUI and the
// audio device.
class Devices {
public:
    virtual ~Devices() = default;
    virtual void gui_event(const SDL_Event& event) = 0;
    virtual bool gui_wants_keyboard() const = 0;
    virtual Result<PointerSpace> pointer_space() = 0;
    virtual void pause_audio(bool paused) = 0;
};

struct LoopState {
    LoopState(const Options& options_, render::Frame& frame_, GamePlay* play_, Devices& devices_,
              settings::Settings settings_)
        : options(options_), frame(frame_), play(play_), devices(devices_), settings(std::move(settings_)),
          map(settings) {}
    LoopState(const LoopState&) = delete;
    LoopState& operator=(const LoopState&) = delete;

    const Options& options;
    render::Frame& frame;
    GamePlay* play;  // none unless the scene is the mode stack
    Devices& devices;

    settings::Settings settings;
    desktop::SettingsFile settings_file;
    input::InputMap map;
    timing::FixedClock clock;
    Steady::time_point previous;
    std::uint64_t total_ticks = 0;
    bool focused = true;
    input::HeldKeys keys;           // what the game sees as held
    input::HeldKeys physical_keys;  // what is physically down
    ::input::InputLatch latch;
    std::optional<settings::Rebinder> rebinder;
    std::optional<BindingCapture> capture;
    bool release_inputs = false;
    bool escape_pause = false;
    bool show_panel = false;
    performance::Performance performance;
    bool screenshot_requested = false;
    std::vector<Pad> pads;
    std::vector<SDL_GameController*> pad_handles;  // the pads' handles, for the input map
    std::string base_title;
    std::string shown_title;
    bool upload = false;
    bool repaint = false;
    bool reset_renderer = false;
    bool quit = false;
    // Per pass.
    std::optional<std::string> status;
    bool settings_changed = false;
    bool window_settings_changed = false;
    bool had_event = false;

    // The held mask of `keys` and the pads.
    std::uint16_t mask() const { return map.mask(keys, pad_handles, settings.controller); }
    void rebuild_map() { map = input::InputMap(settings); }
    // Opens every controller SDL knows that is not open yet.
    void open_pads();
    void reset_clock(Steady::time_point now);
};

// The window title of "Tavrel — Demo" and the like for each run.
std::string base_title(const Options& options);

// Handles one event; may set `quit`. An error (the
// pointer's geometry could not be read) ends the run.
Result<void> handle_event(LoopState& state, const SDL_Event& event);

// The title for this pass: the wizard's prompt while it runs, else from the
// pass's status; none when the shown title stays (no status this pass, or a
// wizard without a prompt), so that an idle pass builds no text.
std::optional<std::string> window_title(const LoopState& state);

// Before this pass's ticks: the input they see. False when no tick may run
// (unfocused, or the wizard is running): the pending presses are dropped.
bool prepare_ticks(LoopState& state);

// After each tick: the checkpoint every 300 ticks and the game options
// written back to the settings (never `invincible`).
void after_tick(LoopState& state);

// At the end of the run (game scene): the last checkpoint.
void finish(LoopState& state);

// The performance overlay in this pass's GUI frame, while it is visible:
// the frame's output size and sprite count, the picture's size on screen
// (`viewport`) and the renderer's name.
void show_performance(gui::Ui& ui, const LoopState& state, performance::Size viewport, std::string_view renderer);

// The widgets of the loop's GUI frame without the panel: the overlay (while
// visible) and the toast (while it shows).
void overlay_frame(gui::Ui& ui, const LoopState& state, performance::Size viewport, std::string_view renderer,
                   const std::optional<performance::Toast>& toast);

}  // namespace desktop
