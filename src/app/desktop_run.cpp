/*
 * Runs a scene in a desktop window until it quits, reaches the frame limit or fails, and returns
 * the ticks run. Loop::start reads the settings and prepares the frame and art before any window
 * exists. start_window brings up SDL, the window and the renderer, and picks the pacing by probing
 * whether presents lock to the display. finish_start creates the texture, GUI, panel, CRT pass,
 * tools, pads and audio. Each pass then takes events, ticks, redraws, uploads, presents and waits.
 * Loop implements Devices and PanelDevices, which is how the event rules and the panel code reach
 * the window.
 */
#include "app/desktop_run.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/desktop_events.hpp"
#include "app/desktop_panel.hpp"
#include "app/desktop_play.hpp"
#include "app/headless.hpp"
#include "art_pack/art_pack.hpp"
#include "art_pack/library.hpp"
#include "desktop/audio.hpp"
#include "desktop/capture.hpp"
#include "desktop/crt.hpp"
#include "desktop/gui.hpp"
#include "desktop/input.hpp"
#include "desktop/panel.hpp"
#include "desktop/performance.hpp"
#include "desktop/presentation.hpp"
#include "desktop/settings.hpp"
#include "desktop/timing.hpp"
#include "desktop/transfer.hpp"
#include "desktop/video_driver.hpp"
#include "settings/display.hpp"
#include "settings/settings.hpp"

namespace desktop {

namespace {

using std::chrono::duration_cast;

// With Display pacing the vsync wait in each present paces the loop, and ticks come from
// advance_display. With Clock pacing the fixed clock decides the ticks, and the pass sleeps on its
// own.
enum class Pacing { Display, Clock };

// How long a toast stays on screen after show_toast.
constexpr auto TOAST_TIME = std::chrono::seconds(5);

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Renderer = std::unique_ptr<SDL_Renderer, RendererDeleter>;

// SDL's video part for the life of the run.
struct SdlSession {
    // Copying is deleted so only one object can quit the subsystems.
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() {
        // The subsystems are quit only once `active` is set. run sets it after Loop::start and
        // before start_window initialises SDL. Because the Loop is declared after this object in
        // run, the Loop and everything it owns are destroyed first.
        if (active) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_AUDIO);
    }
    bool active = false;
};

// Milliseconds as a float, for the performance figures.
float ms(Steady::duration d) { return std::chrono::duration<float, std::milli>(d).count(); }

std::uint64_t micros(Steady::duration d) {
    const auto us = duration_cast<std::chrono::microseconds>(d).count();
    // Negative durations are clamped to 0 for the timing log.
    return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

// Streaming RGB24 texture, the format frame.rgb() and presentation_rgb() are uploaded in.
Result<SDL_Texture*> make_texture(SDL_Renderer* renderer, std::size_t width, std::size_t height) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                       static_cast<int>(width), static_cast<int>(height));
    if (!t) return fail(SDL_GetError());
    return t;
}

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Takes a pending quit request, if any; other events wait for the loop.
bool pending_quit() {
    // Events are pumped first, and then only SDL_QUIT events are taken off the queue. Every other
    // event stays queued for the loop.
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// The refresh probe: whether presentation locks to a 60 Hz display; none
// when the user closed the window meanwhile.
Result<std::optional<bool>> probe_refresh(SDL_Renderer* renderer, Scene& scene, render::Frame& frame,
                                          const settings::Settings& settings) {
    // The scene is drawn and uploaded once. The same picture is then presented again and again
    // while RefreshProbe watches two figures: the period between presents and the time each
    // present blocks. The probe ends as soon as it gives an answer. The outer error is an SDL
    // failure, and an empty inner value means the user quit.
    scene.draw(frame);
    auto made = make_texture(renderer, frame.width(), render::HEIGHT);
    if (!made) return fail(made.error());
    Texture texture(*made);
    const auto rgb = frame.rgb();
    // The pitch is the width times 3 bytes per RGB24 pixel; a 320-wide frame has a pitch of 960.
    if (SDL_UpdateTexture(texture.get(), nullptr, rgb.data(), static_cast<int>(frame.width() * 3)) != 0) {
        return fail(SDL_GetError());
    }
    timing::RefreshProbe probe;
    std::optional<Steady::time_point> previous;
    while (true) {
        if (pending_quit()) return std::optional<bool>{};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // The picture's rectangle is read on every present, so a resize during the probe is
        // followed.
        auto rect = presentation::game_rect(renderer, settings);
        if (!rect) return fail(rect.error());
        const SDL_Rect r = rect->sdl();
        if (SDL_RenderCopy(renderer, texture.get(), nullptr, &r) != 0) return fail(SDL_GetError());
        const auto before = Steady::now();
        SDL_RenderPresent(renderer);
        const auto after = Steady::now();
        // The first present only starts the measurement, because a period needs two presents.
        if (previous) {
            if (auto answer = probe.observe(after - *previous, after - before)) return std::optional<bool>{*answer};
        }
        previous = after;
    }
}

// The left stick of the first pad the controller choice accepts.
std::array<std::int16_t, 2> left_stick(std::span<SDL_GameController* const> pads, std::string_view filter) {
    for (SDL_GameController* pad : pads) {
        const char* name = SDL_GameControllerName(pad);
        // With an empty filter the first pad is used. Otherwise the pad's name must equal the
        // filter exactly, and pads whose name is null are skipped. When no pad matches, the result
        // is {0, 0}.
        if (!filter.empty() && (!name || filter != name)) continue;
        return {SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)};
    }
    return {0, 0};
}

// The loop: the window, the renderer and everything drawn with them, around
// the state the event rules share.
struct Loop final : Devices, PanelDevices {
    // modes_play is declared before state, so it is built first, and state can take its address.
    // LoopState starts with default settings, and start replaces them.
    Loop(const Options& options_, std::span<const std::uint8_t> rom_, Scene& scene_, render::Frame& frame_,
         sound::SoundPlayer* soundtrack_)
        : options(options_), rom(rom_), scene(scene_), frame(frame_), soundtrack(soundtrack_),
          modes_play(make_play(scene_)),
          state(options_, frame_, modes_play ? &*modes_play : nullptr, *this, settings::Settings{}) {}
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Only a Scene::Play gets a ModesPlay. For any other scene state.play stays null, and
    // game-only steps are skipped.
    static std::optional<ModesPlay> make_play(Scene& scene) {
        auto* play = std::get_if<Scene::Play>(&scene.value);
        if (!play) return std::nullopt;
        return std::optional<ModesPlay>(std::in_place, *play->modes);
    }

    const Options& options;
    std::span<const std::uint8_t> rom;
    Scene& scene;
    render::Frame& frame;
    sound::SoundPlayer* soundtrack;

    // The window and renderer outlive every texture, the CRT pass and the GUI.
    Window window;
    Renderer renderer;
    std::optional<ModesPlay> modes_play;
    LoopState state;
    std::optional<std::filesystem::path> folder;
    Pacing pacing = Pacing::Clock;
    std::optional<PanelHost> panel_host;
    // Moved into the panel host in finish_start.
    std::shared_ptr<const art_pack::ArtPack> loaded_pack;  // until the panel exists
    // The artwork load error from start, shown in the panel once it exists.
    std::string start_art_status;
    capture::Capture screenshots;
    std::filesystem::path screenshot_directory;
    std::optional<performance::Toast> toast;
    std::optional<audio::AudioOutput> audio;
    std::array<std::int16_t, TICK_SAMPLES> samples{};
    std::vector<float> floats;
    Texture texture;
    // The pass holds either a CRT pass or an error text. It starts as an error and holds one again
    // during a renderer reset; crt::Crt::create replaces it in finish_start.
    transfer::CrtPass crt = fail("Renderer reset");
    std::optional<std::string> crt_error;  // why the CRT pass is unavailable, for the options screen
    transfer::Buffers transfer_buffers;
    std::optional<gui::Gui> gui;
    // Empty until the first present, so present periods are measured from the second present on.
    std::optional<Steady::time_point> last_present;
    bool timing_log = false;
    Steady::time_point timing_start;

    // Devices.
    void gui_event(const SDL_Event& e) override {
        // Events that arrive before the GUI exists are not passed on.
        if (gui) gui->handle_event(e);
    }
    bool gui_wants_keyboard() const override { return gui && gui->wants_keyboard(); }
    // The output size is in renderer pixels and the window size is in points, so the two differ on
    // high-DPI displays; for example an output of 2560x1440 in a 1280x720 window. Values below 1
    // are raised to 1 so callers can divide by them.
    Result<PointerSpace> pointer_space() override {
        auto rect = presentation::game_rect(renderer.get(), state.settings);
        if (!rect) return fail(rect.error());
        int ow = 0;
        int oh = 0;
        if (SDL_GetRendererOutputSize(renderer.get(), &ow, &oh) != 0) return fail(SDL_GetError());
        int ww = 0;
        int wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        const auto positive = [](int v) { return static_cast<std::uint32_t>(std::max(v, 1)); };
        return PointerSpace{*rect, positive(ow), positive(oh), positive(ww), positive(wh), crt.has_value()};
    }
    void pause_audio(bool paused) override {
        if (audio) audio->device.set_paused(paused);
    }

    // PanelDevices.
    Result<void> set_image(std::size_t id, std::span<const std::uint8_t> rgb, std::uint32_t width,
                           std::uint32_t height) override {
        // Needs the GUI, which exists from finish_start on. Image 1 is the gallery, and slot
        // thumbnails start at image 2.
        return gui->set_image(renderer.get(), id, rgb, width, height);
    }
    Result<void> refit() override {
        // The texture is remade even when the fit reports no change.
        if (auto fit = presentation::fit_frame_to_window(frame, renderer.get(), state.settings); !fit) {
            return fail(fit.error());
        }
        return recreate_texture();
    }

    void show_toast(std::string message) {
        // The message also goes to stderr. Setting repaint shows the toast even on a pass with no
        // tick.
        fmt::print(stderr, "{}\n", message);
        toast = performance::Toast{std::move(message), Steady::now() + TOAST_TIME};
        state.repaint = true;
    }

    void display_context() {
        // Without a game scene there is no options screen to inform.
        if (!modes_play) return;
        // Kept between passes: the text is copied only when it changes.
        if (crt) {
            crt_error.reset();
        } else if (!crt_error || *crt_error != crt.error()) {
            crt_error = crt.error();
        }
        modes_play->display_context(settings::display::DisplaySettings(state.settings), crt_error);
    }

    Result<void> start();
    Result<std::optional<bool>> start_window();
    Result<void> finish_start();
    Result<bool> pass();
    Result<void> tick_once(float gain);
    Result<void> draw_gui();
    Result<void> draw_panel(const performance::Size& viewport, const char* renderer_name);
    panel::PanelInfo panel_info() const;
    Result<void> present(Steady::time_point now, bool ticked);
    Result<void> recreate_texture() {
        texture.reset();
        auto made = make_texture(renderer.get(), frame.output_width(), frame.output_height());
        if (!made) return fail(made.error());
        texture.reset(*made);
        return {};
    }
    void exit() {
        screenshots.finish();
        finish(state);
    }
};

Result<void> Loop::start() {
    // The settings file, read before anything it configures.
    settings::Settings& settings = state.settings;
    // The settings file is read first because its folder also holds the saves, the continue file,
    // imgui.ini and the screenshots.
    state.settings_file.path = settings::config_path();
    if (state.settings_file.path) {
        const auto& path = *state.settings_file.path;
        folder = path.parent_path();
        auto loaded = settings::Settings::load(path);
        std::error_code ec;
        // There are three outcomes. A loaded file prints its warnings and is used. An unreadable
        // file that exists as a regular file, with a backup path available, sets `unreadable` and
        // falls back to defaults. Anything else also falls back to defaults.
        if (loaded) {
            for (const auto& w : loaded->warnings) fmt::print(stderr, "{}: {}\n", path.string(), w);
            settings = std::move(loaded->settings);
        } else if (const auto backup = settings::backup_path(path);
                   backup && std::filesystem::is_regular_file(path, ec)) {
            state.settings_file.unreadable = true;
            fmt::print(stderr, "settings: could not read {}: {}; using defaults (saving keeps the file as {})\n",
                       path.string(), loaded.error(), backup->string());
        } else {
            // Anything else there holds no settings, and no save replaces it.
            fmt::print(stderr, "settings: could not read {}: {}; using defaults (nothing is saved over it)\n",
                       path.string(), loaded.error());
        }
    } else {
        fmt::print(stderr, "settings: no config directory; set {} to persist\n", "TAVREL_CONFIG");
    }
    // What the settings and the command line decide before a window exists:
    // the frame width, the game options, the key map, the art pack.
    if (options.widescreen) settings.widescreen = true;
    // The game gets the saved game options before the tools and the first tick.
    if (auto* play = std::get_if<Scene::Play>(&scene.value)) play->modes->set_options(settings.game);
    state.rebuild_map();
    // The frame width is fixed here from widescreen, before a window exists.
    frame = render::Frame(settings.widescreen ? render::WIDE_WIDTH : render::WIDTH);
    // A failed pack load leaves the game's own art, and the error waits in start_art_status for
    // the panel.
    if (!settings.art_pack.empty()) {
        auto pack = art_pack::ArtPack::load(
            art_pack::library::resolve_selection(art_pack::library::library_directory(), settings.art_pack));
        if (pack) {
            loaded_pack = std::make_shared<const art_pack::ArtPack>(std::move(*pack));
            frame.set_art_pack(loaded_pack);
        } else {
            start_art_status = fmt::format("Could not load artwork: {}", pack.error());
        }
    }
    frame.smooth_wave_effects = settings.smooth_wave_effects;
    // Without a configuration folder, screenshots go to a relative "screenshots" folder.
    screenshot_directory = folder ? *folder / "screenshots" : std::filesystem::path("screenshots");
    return {};
}

// SDL, window, renderer and the pacing; none when the user quit during the
// refresh probe.
Result<std::optional<bool>> Loop::start_window() {
    const settings::Settings& settings = state.settings;
    // The video and controller subsystems start here, after `active` was set, so SdlSession quits
    // them even if a later step fails.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return fail(SDL_GetError());
    if (auto shown = video_driver::require_display(video_driver::WINDOW_WAY_OUT); !shown) return fail(shown.error());
    state.base_title = base_title(options);
    // The window is 398 or 320 by 224, times the scale. For example, widescreen at scale 3 is
    // 1194x672.
    const std::uint32_t width = settings.widescreen ? 398 : 320;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.reset(SDL_CreateWindow(state.base_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(width * settings.scale), static_cast<int>(224 * settings.scale),
                                  flags));
    if (!window) return fail(SDL_GetError());
    if (auto icon = presentation::set_icon(window.get()); !icon) return fail(icon.error());
    // A hint value of "0" means nearest-pixel scaling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // OpenGL is requested unless the SDL_RENDER_DRIVER environment variable already names a
    // driver.
    if (!SDL_getenv("SDL_RENDER_DRIVER")) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const char* vsync_env = SDL_getenv("TAVREL_VSYNC");
    // Vsync stays on unless the environment variable is exactly "0".
    const bool vsync = !(vsync_env && std::string_view(vsync_env) == "0");
    renderer.reset(SDL_CreateRenderer(window.get(), -1,
                                      vsync ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_ACCELERATED));
    // A second attempt drops the accelerated flag and keeps the vsync choice.
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : Uint32{0}));
    if (!renderer) return fail(SDL_GetError());
    // Shown only now: an OpenGL renderer replaces the X window it was given,
    // and a window shown before that would flash up and vanish.
    SDL_ShowWindow(window.get());
    if (auto fit = presentation::fit_frame_to_window(frame, renderer.get(), settings); !fit) return fail(fit.error());
    // Without vsync there is nothing to probe, so pacing is Clock and the result is false.
    if (!vsync) {
        pacing = Pacing::Clock;
        return std::optional<bool>{false};
    }
    auto locked = probe_refresh(renderer.get(), scene, frame, settings);
    if (!locked) return fail(locked.error());
    // An empty optional means the window was closed during the probe, and run then returns 0
    // ticks.
    if (!*locked) return std::optional<bool>{};
    if (**locked) {
        // The display is locked, so the vsync renderer is kept and presents pace the loop.
        pacing = Pacing::Display;
    } else {
        // The same window again, with a renderer that does not wait for the
        // display; the probe's texture went with the probe.
        renderer.reset();
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
        if (!renderer) return fail(SDL_GetError());
        pacing = Pacing::Clock;
    }
    return std::optional<bool>{**locked};
}

// What needs the window, before the first tick: the frame texture, the
// panel and its tools, the pads, the audio device, and the first picture.
Result<void> Loop::finish_start() {
    // When the environment variable is set, every present after the first writes one CSV row under
    // this header.
    timing_log = SDL_getenv("TAVREL_PRESENT_LOG") != nullptr;
    if (timing_log) fmt::print(stderr, "present_us,period_us,ticks,pacing,audio_underrun_frames\n");
    timing_start = Steady::now();
    // The texture is made at the frame's output size, which the fit in start_window decided.
    if (auto made = recreate_texture(); !made) return made;
    std::optional<std::filesystem::path> ini;
    if (folder) ini = *folder / "imgui.ini";
    auto created = gui::Gui::create(renderer.get(), ini);
    if (!created) return fail(created.error());
    gui.emplace(std::move(*created));
    // The panel host exists even when the panel is hidden. options.devtools only decides whether
    // it is shown at first.
    panel_host.emplace(panel::Panel());
    panel_host->pack = std::move(loaded_pack);
    panel_host->art_status = std::move(start_art_status);
    panel_host->panel.set_art_selection(state.settings.art_pack);
    panel_host->panel.gallery.set_art_pack(panel_host->pack);
    // The CRT pass may fail to create. crt then holds the error, and display_context passes it to
    // the options screen.
    crt = crt::Crt::create(renderer.get());
    state.show_panel = options.devtools;
    state.performance.visible = false;
    if (modes_play) {
        const auto& off = options.disabled_effects;
        // An effect is on unless its name is in disabled_effects. The array's order is palette,
        // parallax, priority, vegetation.
        const auto on = [&](std::string_view name) { return std::find(off.begin(), off.end(), name) == off.end(); };
        modes_play->enable_tools(rom, {on("palette"), on("parallax"), on("priority"), on("vegetation")}, folder);
    }
    state.open_pads();
    // Audio is skipped when the run is muted or uses the assets option. An open failure is not
    // fatal: the run goes on muted.
    if (!options.mute && !options.assets) {
        auto opened = audio::open_audio();
        if (opened) {
            audio.emplace(std::move(*opened));
        } else {
            fmt::print(stderr, "Audio unavailable; running muted: {}\n", opened.error());
        }
    }
    floats.reserve(TICK_SAMPLES);
    // The clock is reset just before the first pass, so startup time does not turn into a burst of
    // ticks.
    state.reset_clock(Steady::now());
    state.total_ticks = 0;
    // A window that starts without focus also starts with its audio paused.
    state.focused = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (!state.focused) pause_audio(true);
    state.shown_title = state.base_title;
    // The first picture is drawn and flagged for upload and present, so something shows before any
    // tick runs.
    scene.draw(frame);
    state.upload = true;
    state.repaint = true;
    return {};
}

Result<void> Loop::tick_once(float gain) {
    ::input::Input in;
    // A scripted run takes its input by tick number, from the sound demo or from the scene's
    // script. Any other run takes the presses latched since the last tick.
    if (options.scripted) {
        in = options.sound ? sound_demo_input(state.total_ticks) : scene.scripted_input(state.total_ticks);
    } else {
        in = state.latch.take_tick();
    }
    // A pause requested by Escape reaches the game as a Start press on exactly one tick.
    if (state.escape_pause) {
        state.escape_pause = false;
        in.pressed = static_cast<std::uint16_t>(in.pressed | ::input::mask(::input::Button::Start));
    }
    if (modes_play) modes_play->before_tick();
    // When the scene's tick returns true and audio exists, the demo beep frames are set.
    if (scene.tick(in, frame.width()) && audio) audio->demo_remaining = audio::DEMO_BEEP_FRAMES;
    if (modes_play) modes_play->after_tick();
    // Sound is rendered for every tick, and it is queued only when an audio device is open.
    auto rendered = render_sound_tick(soundtrack, scene, in, options.sound, samples);
    if (!rendered) return fail(rendered.error());
    if (audio) audio->push_tick(samples, *rendered, gain, floats);
    // total_ticks is incremented before after_tick, so the checkpoint count sees this tick.
    ++state.total_ticks;
    after_tick(state);
    return {};
}

// The GUI frame over the picture: the overlay, the panel when shown, and the
// toast.
Result<void> Loop::draw_gui() {
    SDL_Renderer* r = renderer.get();
    // The rectangle and the renderer name are read before the early return, so a geometry error
    // fails the pass even when no GUI is drawn.
    auto rect = presentation::game_rect(r, state.settings);
    if (!rect) return fail(rect.error());
    const performance::Size viewport{rect->width, rect->height};
    SDL_RendererInfo info{};
    // The renderer name is empty when SDL cannot report it.
    const char* renderer_name = SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "";
    if (!state.show_panel && !state.performance.visible && !toast) return {};
    // The panel frame draws the overlay and the toast itself.
    if (state.show_panel) return draw_panel(viewport, renderer_name);
    return gui->draw(r, [&](gui::Ui& ui) { overlay_frame(ui, state, viewport, renderer_name, toast); });
}

panel::PanelInfo Loop::panel_info() const {
    panel::PanelInfo info;
    info.art_name = art_name(panel_host->pack.get());
    info.art_status = panel_host->art_status;
    info.ticks = state.total_ticks;
    for (SDL_GameController* pad : state.pad_handles) {
        const char* name = SDL_GameControllerName(pad);
        info.controllers.emplace_back(name ? name : "");
    }
    if (state.capture) info.capture = panel::Capture{state.capture->button, state.capture->device};
    // `held` comes from physical_keys, not keys, so the panel shows what is physically down even
    // while the game's input is released.
    info.held = state.map.mask(state.physical_keys, state.pad_handles, state.settings.controller);
    info.axes = left_stick(state.pad_handles, state.settings.controller);
    // The current track is named from the soundtrack when one exists; otherwise it is named with
    // no music.
    info.track = audio::track_name(rom, soundtrack ? soundtrack->current_music() : std::nullopt);
    info.audio_available = audio.has_value();
    info.queued_audio = audio ? static_cast<std::size_t>(audio->producer.queued_frames()) : 0;
    info.underruns = audio ? static_cast<std::size_t>(audio->producer.underrun_frames()) : 0;
    return info;
}

// One GUI frame with the panel, and what it asked for.
Result<void> Loop::draw_panel(const performance::Size& viewport, const char* renderer_name) {
    SDL_Renderer* r = renderer.get();
    PanelHost& host = *panel_host;
    devtools::DevTools* tools = modes_play ? modes_play->dev_tools() : nullptr;
    // The gallery and the thumbnails exist only with developer tools. The gallery becomes image 1
    // only when prepare reports it changed.
    if (tools) {
        gallery::Gallery& g = host.panel.gallery;
        if (g.prepare(rom, tools->stages)) {
            auto set = set_image(1, g.frame.presentation_rgb(), static_cast<std::uint32_t>(g.frame.output_width()),
                                 static_cast<std::uint32_t>(g.frame.output_height()));
            if (!set) return set;
        }
        if (auto uploaded = upload_thumbnails(host, *tools, *this); !uploaded) return uploaded;
    }
    // The settings are copied before the frame so apply_settings_change can compare them with the
    // panel's edits.
    const settings::Settings before = state.settings;
    const panel::PanelInfo info = panel_info();
    panel::Actions actions;
    auto drawn = gui->draw(r, [&](gui::Ui& ui) {
        actions = panel_frame(ui, state, host, scene, tools, info, viewport, renderer_name, toast);
    });
    if (!drawn) return drawn;
    bool redraw = actions.scene_changed;
    if (actions.art) {
        auto applied = apply_art_action(host, state, *actions.art, rom, art_pack::library::library_directory(), *this);
        if (!applied) return fail(applied.error());
        redraw |= *applied;
    }
    if (actions.capture) start_capture(state, *actions.capture);
    // SDL text input is started or stopped only when the GUI's wish changes. host.text_input
    // remembers the last state set.
    if (const bool wants = gui->wants_text(); wants != host.text_input) {
        if (wants) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
        host.text_input = wants;
    }
    // Settings edits are applied after the art action and the capture.
    if (apply_settings_change(state, before)) redraw = true;
    // However many reasons there are, the scene is drawn and uploaded only once.
    if (redraw) {
        scene.draw(frame);
        state.upload = true;
    }
    return {};
}

Result<void> Loop::present(Steady::time_point now, bool ticked) {
    SDL_Renderer* r = renderer.get();
    performance::Performance& perf = state.performance;
    // The submit time covers the clear, the picture transfer and the fallback work, up to the
    // screenshot.
    const auto cleared = Steady::now();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    auto rect = presentation::game_rect(r, state.settings);
    if (!rect) return fail(rect.error());
    // transfer::draw may do a fallback resolve and upload while drawing. Its figures are added to
    // those from this pass's upload, which pass reset first.
    auto fallback = transfer::draw(r, texture.get(), crt, frame, state.settings, state.focused, transfer_buffers);
    if (!fallback) return fail(fallback.error());
    if (*fallback) {
        perf.resolve_ms += (*fallback)->resolve_ms;
        perf.upload_ms += (*fallback)->upload_ms;
        perf.upload_bytes += (*fallback)->bytes;
    }
    perf.submit_ms = ms(Steady::now() - cleared);
    // The screenshot is requested after the game picture is drawn and before the GUI goes over it.
    // Its result arrives later, through screenshots.poll in pass.
    if (state.screenshot_requested) {
        state.screenshot_requested = false;
        if (auto requested = screenshots.request(r, *rect, screenshot_directory); !requested) {
            show_toast(fmt::format("Screenshot failed: {}", requested.error()));
        }
    }
    if (auto drawn = draw_gui(); !drawn) return fail(drawn.error());
    // Under clock pacing, on a pass that ticked, the present waits until the pass start plus
    // PRESENT_LEAD minus clock.since_tick(). With since_tick at 2 ms, it waits until 3 ms after
    // the pass began. A deadline already past does not wait.
    if (pacing == Pacing::Clock && ticked) {
        const auto deadline = now + PRESENT_LEAD - state.clock.since_tick();
        std::this_thread::sleep_until(deadline);
    }
    const auto before = Steady::now();
    SDL_RenderPresent(r);
    const auto after = Steady::now();
    perf.present_ms = ms(after - before);
    // The period is the time between two consecutive presents. It feeds the performance figures,
    // the panel's graph and, when enabled, one log row.
    if (last_present) {
        const auto period = after - *last_present;
        perf.observe(duration_cast<std::chrono::nanoseconds>(period));
        panel_host->panel.observe_present(ms(period));
        if (timing_log) {
            fmt::print(stderr, "{},{},{},{},{}\n", micros(after - timing_start), micros(period), state.total_ticks,
                       pacing == Pacing::Display ? "display" : "clock",
                       audio ? audio->producer.underrun_frames() : 0);
        }
    }
    last_present = after;
    // Window changes are applied after the present. The upload and repaint they flag take effect
    // on the next pass.
    if (state.window_settings_changed) {
        if (auto applied = presentation::apply_window_settings(r, state.settings); !applied) {
            return fail(applied.error());
        }
        state.upload = true;
        state.repaint = true;
    }
    return {};
}

// One pass; false when the loop ends. Kept whole: the order of its parts
// (events, settings, ticks, the screen's display changes, a renderer reset,
// the fit, the upload, the present, the wait) is the order the desktop
// relies on, and each part is a few lines or a named helper.
Result<bool> Loop::pass() {
    LoopState& st = state;
    performance::Performance& perf = st.performance;
    // The per-pass fields start empty. Events and the settings steps below fill them in.
    st.status.reset();
    st.settings_changed = false;
    st.window_settings_changed = false;
    st.had_event = false;
    // A finished or failed screenshot comes back as a message and is shown as a toast.
    if (auto message = screenshots.poll()) show_toast(std::move(*message));
    // An expired toast forces a repaint so that it disappears.
    if (toast && !performance::showing(toast, Steady::now())) {
        toast.reset();
        st.repaint = true;
    }
    // The options screen gets the current display settings before events run. It gets them again
    // if an event changed the settings.
    display_context();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (auto handled = handle_event(st, e); !handled) return fail(handled.error());
        // On quit the pass ends at once, and any remaining events stay in the queue.
        if (st.quit) return false;
    }
    if (st.settings_changed) {
        save_settings(st.settings_file, st.settings);
        display_context();
    }
    // Text input started for the panel is stopped once the panel is hidden.
    if (!st.show_panel && panel_host->text_input) {
        SDL_StopTextInput();
        panel_host->text_input = false;
    }
    // The window title changes only when window_title gives text that differs from the title
    // shown.
    if (auto title = window_title(st); title && *title != st.shown_title) {
        if (auto set = presentation::set_title(renderer.get(), *title); !set) return fail(set.error());
        st.shown_title = std::move(*title);
    }
    const auto now = Steady::now();
    // The time since the last pass goes to the clock, which returns the number of ticks that fell
    // due. Display pacing uses advance_display.
    const auto elapsed = duration_cast<timing::Duration>(now - st.previous);
    const std::uint64_t real_ticks =
        pacing == Pacing::Display ? st.clock.advance_display(elapsed) : st.clock.advance(elapsed);
    st.previous = now;
    std::uint64_t ticks = 0;
    // Without focus the clock still advances, but the pass runs no ticks, so unfocused time is
    // dropped instead of made up later. The developer tools may change the count.
    if (st.focused) ticks = modes_play ? modes_play->scale_ticks(real_ticks) : real_ticks;
    bool ticked = false;
    // The tick count is clamped to fit the overlay's 32-bit field.
    perf.ticks = static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, UINT32_MAX));
    perf.raster_ms = 0;
    perf.upload_ms = 0;
    perf.upload_bytes = 0;
    // When prepare_ticks returns false, no tick runs this pass, whatever the count.
    if (prepare_ticks(st)) {
        const float gain = st.settings.gain();
        for (std::uint64_t t = 0; t < ticks; ++t) {
            if (auto ran = tick_once(gain); !ran) return fail(ran.error());
            ticked = true;
            // Ticking stops early at the frame limit or when the scene asks to quit, and the rest
            // of this pass's ticks are dropped.
            if ((options.frames && st.total_ticks >= *options.frames) || scene.quit_requested()) break;
        }
    }
    if (scene.quit_requested()) return false;
    if (modes_play) {
        // Display settings chosen on the game's options screen are applied to the settings and
        // saved. The window change uses the same rule as apply_settings_change. The frame is then
        // redrawn and presented.
        if (auto display = modes_play->take_display_settings()) {
            const settings::Settings before = st.settings;
            display->apply(st.settings);
            const settings::Settings& s = st.settings;
            st.window_settings_changed =
                s.fullscreen != before.fullscreen ||
                (!s.fullscreen && (s.scale != before.scale || s.widescreen != before.widescreen));
            frame.smooth_wave_effects = s.smooth_wave_effects;
            save_settings(st.settings_file, s);
            scene.draw(frame);
            st.upload = true;
            st.repaint = true;
        }
    }
    // On a renderer reset, crt is replaced by an error first, which releases the old pass before
    // the texture and GUI textures are made again. The cleared thumbnail versions make every
    // thumbnail upload again. The gallery gets its pack again.
    if (st.reset_renderer) {
        crt = fail("Renderer reset");
        if (auto made = recreate_texture(); !made) return fail(made.error());
        if (auto reset = gui->reset_textures(renderer.get()); !reset) return fail(reset.error());
        panel_host->thumbnail_versions = {};
        panel_host->panel.gallery.set_art_pack(panel_host->pack);
        crt = crt::Crt::create(renderer.get());
        st.reset_renderer = false;
        st.upload = true;
        st.repaint = true;
    }
    // When the fit reports a change, the texture is remade at the new output size and the scene is
    // redrawn.
    auto fit = presentation::fit_frame_to_window(frame, renderer.get(), st.settings);
    if (!fit) return fail(fit.error());
    if (*fit) {
        if (auto made = recreate_texture(); !made) return fail(made.error());
        scene.draw(frame);
        st.upload = true;
    }
    // The scene is drawn once per pass, however many ticks ran, and only that draw is timed as
    // raster.
    if (ticked) {
        const auto start = Steady::now();
        scene.draw(frame);
        perf.raster_ms = ms(Steady::now() - start);
        st.upload = true;
    }
    // The upload flag is used up here. Each upload also forces a present.
    if (st.upload) {
        st.upload = false;
        auto sent = transfer_buffers.upload(renderer.get(), texture.get(), crt, frame, st.settings, st.focused);
        if (!sent) return fail(sent.error());
        perf.resolve_ms = sent->resolve_ms;
        perf.upload_ms = sent->upload_ms;
        perf.upload_bytes = sent->bytes;
        st.repaint = true;
    }
    // While the panel, the overlay or a toast is visible, any pass where time moved on by a tick
    // or an event arrived is presented, so those widgets update even when no tick ran.
    if ((st.show_panel || perf.visible || toast) && (real_ticks > 0 || st.had_event)) st.repaint = true;
    // Under display pacing every pass presents, because the vsync wait is what paces the loop.
    if (st.repaint || pacing == Pacing::Display) {
        st.repaint = false;
        if (auto shown = present(now, ticked); !shown) return fail(shown.error());
    }
    // The frame limit is checked after the present, so the last frame is shown.
    if (options.frames && st.total_ticks >= *options.frames) return false;
    if (pacing == Pacing::Clock) {
        // The wait is the time until the next tick minus the time spent since `previous`. With 10
        // ms until the tick and 4 ms spent, the pass sleeps 6 ms; a negative wait does not sleep.
        const auto wait = st.clock.until_tick() - duration_cast<timing::Duration>(Steady::now() - st.previous);
        if (wait > timing::Duration::zero()) std::this_thread::sleep_for(wait);
    }
    return true;
}

}  // namespace

Result<std::uint64_t> run(const Options& options, std::span<const std::uint8_t> rom, Scene& scene,
                          render::Frame& frame, sound::SoundPlayer* soundtrack) {
    SdlSession sdl;
    // The Loop is declared after the session, so it is destroyed before the SDL subsystems are
    // quit.
    std::unique_ptr<Loop> loop(new Loop(options, rom, scene, frame, soundtrack));
    if (auto started = loop->start(); !started) return fail(started.error());
    // `active` is set before start_window initialises anything, so a failure there still quits the
    // subsystems.
    sdl.active = true;
    auto window = loop->start_window();
    if (!window) return fail(window.error());
    // A window closed during the refresh probe ends the run with 0 ticks.
    if (!*window) return std::uint64_t{0};  // closed during the refresh probe
    if (auto started = loop->finish_start(); !started) return fail(started.error());
    while (true) {
        auto going = loop->pass();
        if (!going) return fail(going.error());
        if (!*going) break;
    }
    // exit runs only after a normal end. An error returns without the final screenshot finish or
    // the checkpoint.
    loop->exit();
    // The result is the number of ticks run, including those cut short by a quit or by the frame
    // limit.
    return loop->state.total_ticks;
}

}  // namespace desktop
