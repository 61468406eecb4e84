#include "app/desktop_run.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/headless.hpp"
#include "art_pack/art_pack.hpp"
#include "art_pack/library.hpp"
#include "desktop/audio.hpp"
#include "desktop/capture.hpp"
#include "desktop/crt.hpp"
#include "desktop/gui.hpp"
#include "desktop/input.hpp"
#include "desktop/performance.hpp"
#include "desktop/presentation.hpp"
#include "desktop/settings.hpp"
#include "desktop/timing.hpp"
#include "desktop/transfer.hpp"
#include "settings/display.hpp"
#include "settings/settings.hpp"

namespace desktop {

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::duration_cast;

enum class Pacing { Display, Clock };

constexpr timing::Duration PRESENT_LEAD = std::chrono::milliseconds(5);
constexpr auto TOAST_TIME = std::chrono::seconds(5);
constexpr std::uint64_t CHECKPOINT_TICKS = 300;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct PadDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Renderer = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using Pad = std::unique_ptr<SDL_GameController, PadDeleter>;

// SDL's video part for the life of the run.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() {
        if (active) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_AUDIO);
    }
    bool active = false;
};

float ms(Steady::duration d) { return std::chrono::duration<float, std::milli>(d).count(); }

std::uint64_t micros(Steady::duration d) {
    const auto us = duration_cast<std::chrono::microseconds>(d).count();
    return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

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
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// The refresh probe: whether presentation locks to a 60 Hz display; none
// when the user closed the window meanwhile.
Result<std::optional<bool>> probe_refresh(SDL_Renderer* renderer, Scene& scene, render::Frame& frame,
                                          const settings::Settings& settings) {
    scene.draw(frame);
    auto made = make_texture(renderer, frame.width(), render::HEIGHT);
    if (!made) return fail(made.error());
    Texture texture(*made);
    const auto rgb = frame.rgb();
    if (SDL_UpdateTexture(texture.get(), nullptr, rgb.data(), static_cast<int>(frame.width() * 3)) != 0) {
        return fail(SDL_GetError());
    }
    timing::RefreshProbe probe;
    std::optional<Steady::time_point> previous;
    while (true) {
        if (pending_quit()) return std::optional<bool>{};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        auto rect = presentation::game_rect(renderer, settings);
        if (!rect) return fail(rect.error());
        const SDL_Rect r = rect->sdl();
        if (SDL_RenderCopy(renderer, texture.get(), nullptr, &r) != 0) return fail(SDL_GetError());
        const auto before = Steady::now();
        SDL_RenderPresent(renderer);
        const auto after = Steady::now();
        if (previous) {
            if (auto answer = probe.observe(after - *previous, after - before)) return std::optional<bool>{*answer};
        }
        previous = after;
    }
}

// The loop's own state: everything created at start-up and kept to exit.
struct Loop {
    Loop(const Options& options_, std::span<const std::uint8_t> rom_, Scene& scene_, render::Frame& frame_,
         sound::SoundPlayer* soundtrack_)
        : options(options_), rom(rom_), scene(scene_), frame(frame_), soundtrack(soundtrack_) {}
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    const Options& options;
    std::span<const std::uint8_t> rom;
    Scene& scene;
    render::Frame& frame;
    sound::SoundPlayer* soundtrack;

    // The window and renderer outlive every texture, the CRT pass and the GUI.
    Window window;
    Renderer renderer;
    settings::Settings settings;
    std::optional<std::filesystem::path> config_path;
    std::optional<std::filesystem::path> folder;
    std::optional<input::InputMap> map;
    timing::FixedClock clock;
    Steady::time_point previous;
    Pacing pacing = Pacing::Clock;
    std::uint64_t total_ticks = 0;
    bool focused = true;
    input::HeldKeys keys;
    input::HeldKeys physical_keys;
    ::input::InputLatch latch;
    bool release_inputs = false;
    bool escape_pause = false;
    performance::Performance performance;
    std::string art_status;
    capture::Capture screenshots;
    bool screenshot_requested = false;
    std::filesystem::path screenshot_directory;
    std::optional<performance::Toast> toast;
    std::vector<Pad> pads;
    std::vector<SDL_GameController*> pad_handles;
    std::optional<audio::AudioOutput> audio;
    std::array<std::int16_t, TICK_SAMPLES> samples{};
    std::vector<float> floats;
    Texture texture;
    transfer::CrtPass crt = fail("Renderer reset");
    transfer::Buffers transfer_buffers;
    std::optional<gui::Gui> gui;
    std::string base_title;
    std::string shown_title;
    std::optional<Steady::time_point> last_present;
    bool timing_log = false;
    Steady::time_point timing_start;
    bool upload = false;
    bool repaint = false;
    bool reset_renderer = false;
    // Per pass.
    std::optional<std::string> status;
    bool settings_changed = false;
    bool window_settings_changed = false;
    bool had_event = false;
    bool quit = false;

    modes::Modes* modes() {
        auto* play = std::get_if<Scene::Play>(&scene.value);
        return play ? play->modes.get() : nullptr;
    }

    void refresh_pads() {
        pad_handles.clear();
        for (const auto& p : pads) pad_handles.push_back(p.get());
    }

    std::uint16_t mask() const { return map->mask(keys, pad_handles, settings.controller); }

    void show_toast(std::string message) {
        fmt::print(stderr, "{}\n", message);
        toast = performance::Toast{std::move(message), Steady::now() + TOAST_TIME};
        repaint = true;
    }

    void set_focus(bool now_focused) {
        focused = now_focused;
        if (!focused) {
            keys.reset();
            physical_keys.reset();
            latch.clear();
            escape_pause = false;
            if (audio) audio->device.set_paused(true);
        } else {
            clock = timing::FixedClock{};
            clock.advance(PRESENT_LEAD);
            previous = Steady::now();
            if (audio) audio->device.set_paused(false);
        }
        upload = true;
    }

    void display_context() {
        if (auto* m = modes()) {
            std::optional<std::string> crt_error;
            if (!crt) crt_error = crt.error();
            m->display_context(settings::display::DisplaySettings(settings), crt_error);
        }
    }

    void shortcut(SDL_Scancode key) {
        switch (key) {
            case SDL_SCANCODE_ESCAPE:
                if (auto* m = modes()) {
                    if (m->name() == "Game") {
                        escape_pause = true;
                    } else {
                        m->menu_event(menu::Back{});
                        scene.draw(frame);
                        upload = true;
                    }
                } else {
                    quit = true;
                }
                break;
            case SDL_SCANCODE_F7:
            case SDL_SCANCODE_F8:
                settings.scale = key == SDL_SCANCODE_F7 ? std::max(settings.scale, settings::MIN_SCALE + 1) - 1
                                                        : std::min(settings.scale + 1, settings::MAX_SCALE);
                if (!settings.fullscreen) window_settings_changed = true;
                status = fmt::format("scale {}x", settings.scale);
                settings_changed = true;
                repaint = true;
                break;
            case SDL_SCANCODE_F9:
            case SDL_SCANCODE_F10:
                settings.volume = key == SDL_SCANCODE_F9
                                      ? static_cast<std::uint8_t>(std::max(settings.volume, std::uint8_t{10}) - 10)
                                      : static_cast<std::uint8_t>(std::min(settings.volume + 10, int{settings::MAX_VOLUME}));
                status = fmt::format("volume {}%", settings.volume);
                settings_changed = true;
                break;
            case SDL_SCANCODE_F11:
                settings.fullscreen = !settings.fullscreen;
                window_settings_changed = true;
                settings_changed = true;
                repaint = true;
                break;
            default:
                break;
        }
    }

    void handle(const SDL_Event& e) {
        had_event = true;
        if (e.type == SDL_QUIT) {
            quit = true;
            return;
        }
        if (e.type == SDL_KEYDOWN) physical_keys.set(static_cast<std::size_t>(e.key.keysym.scancode));
        if (e.type == SDL_KEYUP) physical_keys.reset(static_cast<std::size_t>(e.key.keysym.scancode));
        if (e.type == SDL_KEYDOWN && focused && e.key.repeat == 0) {
            if (e.key.keysym.scancode == SDL_SCANCODE_F2) {
                performance.visible = !performance.visible;
                repaint = true;
                return;
            }
            if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
                screenshot_requested = true;
                repaint = true;
                return;
            }
        }
        switch (e.type) {
            case SDL_KEYDOWN:
                if (!focused) break;
                keys.set(static_cast<std::size_t>(e.key.keysym.scancode));
                if (e.key.repeat == 0) shortcut(e.key.keysym.scancode);
                break;
            case SDL_KEYUP:
                keys.reset(static_cast<std::size_t>(e.key.keysym.scancode));
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) set_focus(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) set_focus(true);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) repaint = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                reset_renderer = true;
                break;
            default:
                break;
        }
        if (focused) latch.set_held(mask());
    }

    Result<void> start();
    Result<std::optional<bool>> start_window();
    Result<void> finish_start();
    Result<bool> pass();
    Result<void> tick_once(float gain);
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
        if (auto* m = modes()) m->checkpoint();
    }
};

Result<void> Loop::start() {
    // 1. Settings.
    config_path = settings::config_path();
    if (config_path) {
        folder = config_path->parent_path();
        auto loaded = settings::Settings::load(*config_path);
        if (loaded) {
            for (const auto& w : loaded->warnings) fmt::print(stderr, "{}: {}\n", config_path->string(), w);
            settings = std::move(loaded->settings);
        } else {
            fmt::print(stderr, "settings: could not read {}: {}; using defaults\n", config_path->string(),
                       loaded.error());
        }
    } else {
        fmt::print(stderr, "settings: no config directory; set {} to persist\n", "TAVREL_CONFIG");
    }
    // 2 to 7.
    if (options.widescreen) settings.widescreen = true;
    if (auto* m = modes()) m->set_options(settings.game);
    map.emplace(settings);
    frame = render::Frame(settings.widescreen ? render::WIDE_WIDTH : render::WIDTH);
    if (!settings.art_pack.empty()) {
        auto pack = art_pack::ArtPack::load(
            art_pack::library::resolve_selection(art_pack::library::library_directory(), settings.art_pack));
        if (pack) {
            frame.set_art_pack(std::make_shared<const art_pack::ArtPack>(std::move(*pack)));
        } else {
            art_status = fmt::format("Could not load artwork: {}", pack.error());
        }
    }
    frame.smooth_wave_effects = settings.smooth_wave_effects;
    screenshot_directory = folder ? *folder / "screenshots" : std::filesystem::path("screenshots");
    return {};
}

// Steps 8 to 17: SDL, window, renderer and the pacing; none when the user
// quit during the refresh probe.
Result<std::optional<bool>> Loop::start_window() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return fail(SDL_GetError());
    base_title = options.assets ? "Tavrel \u2014 Assets" : (options.boot || options.play) ? "Tavrel" : "Tavrel \u2014 Demo";
    const std::uint32_t width = settings.widescreen ? 398 : 320;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.reset(SDL_CreateWindow(base_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(width * settings.scale), static_cast<int>(224 * settings.scale),
                                  flags));
    if (!window) return fail(SDL_GetError());
    if (auto icon = presentation::set_icon(window.get()); !icon) return fail(icon.error());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (!SDL_getenv("SDL_RENDER_DRIVER")) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const char* vsync_env = SDL_getenv("TAVREL_VSYNC");
    const bool vsync = !(vsync_env && std::string_view(vsync_env) == "0");
    renderer.reset(SDL_CreateRenderer(window.get(), -1,
                                      vsync ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_ACCELERATED));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : Uint32{0}));
    if (!renderer) return fail(SDL_GetError());
    if (auto fit = presentation::fit_frame_to_window(frame, renderer.get(), settings); !fit) return fail(fit.error());
    if (!vsync) {
        pacing = Pacing::Clock;
        return std::optional<bool>{false};
    }
    auto locked = probe_refresh(renderer.get(), scene, frame, settings);
    if (!locked) return fail(locked.error());
    if (!*locked) return std::optional<bool>{};
    if (**locked) {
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

// Steps 18 to 30.
Result<void> Loop::finish_start() {
    timing_log = SDL_getenv("TAVREL_PRESENT_LOG") != nullptr;
    if (timing_log) fmt::print(stderr, "present_us,period_us,ticks,pacing,audio_underrun_frames\n");
    timing_start = Steady::now();
    if (auto made = recreate_texture(); !made) return made;
    std::optional<std::filesystem::path> ini;
    if (folder) ini = *folder / "imgui.ini";
    auto created = gui::Gui::create(renderer.get(), ini);
    if (!created) return fail(created.error());
    gui.emplace(std::move(*created));
    crt = crt::Crt::create(renderer.get());
    performance.visible = false;
    if (auto* m = modes()) {
        std::optional<std::filesystem::path> continue_file;
        if (folder) continue_file = *folder / "continue.kqs";
        m->enable_progress(continue_file, rom);
    }
    const int joysticks = SDL_NumJoysticks();
    for (int i = 0; i < joysticks; ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads.emplace_back(c);
    }
    refresh_pads();
    if (!options.mute && !options.assets) {
        auto opened = audio::open_audio();
        if (opened) {
            audio.emplace(std::move(*opened));
        } else {
            fmt::print(stderr, "Audio unavailable; running muted: {}\n", opened.error());
        }
    }
    floats.reserve(TICK_SAMPLES);
    clock = timing::FixedClock{};
    clock.advance(PRESENT_LEAD);
    previous = Steady::now();
    total_ticks = 0;
    focused = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (!focused && audio) audio->device.set_paused(true);
    shown_title = base_title;
    scene.draw(frame);
    upload = true;
    repaint = true;
    return {};
}

Result<void> Loop::tick_once(float gain) {
    ::input::Input in;
    if (options.scripted) {
        in = options.sound ? sound_demo_input(total_ticks) : scene.scripted_input(total_ticks);
    } else {
        in = latch.take_tick();
    }
    if (escape_pause) {
        escape_pause = false;
        in.pressed = static_cast<std::uint16_t>(in.pressed | ::input::mask(::input::Button::Start));
    }
    if (scene.tick(in, frame.width()) && audio) audio->demo_remaining = audio::DEMO_BEEP_FRAMES;
    auto rendered = render_sound_tick(soundtrack, scene, in, options.sound, samples);
    if (!rendered) return fail(rendered.error());
    if (audio) audio->push_tick(samples, *rendered, gain, floats);
    ++total_ticks;
    if (auto* m = modes()) {
        if (total_ticks % CHECKPOINT_TICKS == 0) m->checkpoint();
        if (auto game_options = m->options()) {
            game_options->invincible = false;
            if (*game_options != settings.game) {
                settings.game = *game_options;
                save_settings(config_path, settings);
            }
        }
    }
    return {};
}

Result<void> Loop::present(Steady::time_point now, bool ticked) {
    SDL_Renderer* r = renderer.get();
    const auto cleared = Steady::now();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    auto rect = presentation::game_rect(r, settings);
    if (!rect) return fail(rect.error());
    auto fallback = transfer::draw(r, texture.get(), crt, frame, settings, focused, transfer_buffers);
    if (!fallback) return fail(fallback.error());
    if (*fallback) {
        performance.resolve_ms += (*fallback)->resolve_ms;
        performance.upload_ms += (*fallback)->upload_ms;
        performance.upload_bytes += (*fallback)->bytes;
    }
    performance.submit_ms = ms(Steady::now() - cleared);
    if (screenshot_requested) {
        screenshot_requested = false;
        if (auto requested = screenshots.request(r, *rect, screenshot_directory); !requested) {
            show_toast(fmt::format("Screenshot failed: {}", requested.error()));
        }
    }
    const performance::Size source{static_cast<std::uint32_t>(frame.output_width()),
                                   static_cast<std::uint32_t>(frame.output_height())};
    const performance::Size viewport{rect->width, rect->height};
    SDL_RendererInfo info{};
    const char* renderer_name = SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "";
    if (performance.visible || toast) {
        auto drawn = gui->draw(r, [&](gui::Ui& ui) {
            performance.show(ui, source, viewport, frame.slot_count(), renderer_name);
            performance::feedback(ui, toast);
        });
        if (!drawn) return fail(drawn.error());
    }
    if (pacing == Pacing::Clock && ticked) {
        const auto deadline = now + PRESENT_LEAD - clock.since_tick();
        std::this_thread::sleep_until(deadline);
    }
    const auto before = Steady::now();
    SDL_RenderPresent(r);
    const auto after = Steady::now();
    performance.present_ms = ms(after - before);
    if (last_present) {
        const auto period = after - *last_present;
        performance.observe(duration_cast<std::chrono::nanoseconds>(period));
        if (timing_log) {
            fmt::print(stderr, "{},{},{},{},{}\n", micros(after - timing_start), micros(period), total_ticks,
                       pacing == Pacing::Display ? "display" : "clock",
                       audio ? audio->producer.underrun_frames() : 0);
        }
    }
    last_present = after;
    if (window_settings_changed) {
        if (auto applied = presentation::apply_window_settings(r, settings); !applied) return fail(applied.error());
        upload = true;
        repaint = true;
    }
    return {};
}

// One pass; false when the loop ends.
Result<bool> Loop::pass() {
    status.reset();
    settings_changed = false;
    window_settings_changed = false;
    had_event = false;
    if (auto message = screenshots.poll()) show_toast(std::move(*message));
    if (toast && !performance::showing(toast, Steady::now())) {
        toast.reset();
        repaint = true;
    }
    display_context();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        handle(e);
        if (quit) return false;
    }
    if (settings_changed) {
        save_settings(config_path, settings);
        display_context();
    }
    // No status this pass keeps the title; an empty one restores the base.
    const std::string title =
        !status ? shown_title : status->empty() ? base_title : fmt::format("{} | {}", base_title, *status);
    if (title != shown_title) {
        if (auto set = presentation::set_title(renderer.get(), title); !set) return fail(set.error());
        shown_title = title;
    }
    const auto now = Steady::now();
    const auto elapsed = duration_cast<timing::Duration>(now - previous);
    const std::uint64_t real_ticks =
        pacing == Pacing::Display ? clock.advance_display(elapsed) : clock.advance(elapsed);
    previous = now;
    const std::uint64_t ticks = focused ? real_ticks : 0;
    bool ticked = false;
    performance.ticks = static_cast<std::uint32_t>(ticks);
    performance.raster_ms = 0;
    performance.upload_ms = 0;
    performance.upload_bytes = 0;
    if (release_inputs && map->mask(physical_keys, pad_handles, settings.controller) == 0) release_inputs = false;
    if (!focused) {
        (void)latch.take_tick();
    } else {
        if (release_inputs) {
            keys.reset();
            latch.clear();
        }
        latch.set_held(mask());
        const float gain = settings.gain();
        for (std::uint64_t t = 0; t < ticks; ++t) {
            if (auto ran = tick_once(gain); !ran) return fail(ran.error());
            ticked = true;
            if ((options.frames && total_ticks >= *options.frames) || scene.quit_requested()) break;
        }
    }
    if (scene.quit_requested()) return false;
    if (auto* m = modes()) {
        if (auto display = m->take_display_settings()) {
            const settings::Settings before = settings;
            display->apply(settings);
            window_settings_changed = settings.fullscreen != before.fullscreen ||
                                      (!settings.fullscreen && (settings.scale != before.scale ||
                                                                settings.widescreen != before.widescreen));
            frame.smooth_wave_effects = settings.smooth_wave_effects;
            save_settings(config_path, settings);
            scene.draw(frame);
            upload = true;
            repaint = true;
        }
    }
    if (reset_renderer) {
        crt = fail("Renderer reset");
        if (auto made = recreate_texture(); !made) return fail(made.error());
        if (auto reset = gui->reset_textures(renderer.get()); !reset) return fail(reset.error());
        crt = crt::Crt::create(renderer.get());
        reset_renderer = false;
        upload = true;
        repaint = true;
    }
    auto fit = presentation::fit_frame_to_window(frame, renderer.get(), settings);
    if (!fit) return fail(fit.error());
    if (*fit) {
        if (auto made = recreate_texture(); !made) return fail(made.error());
        scene.draw(frame);
        upload = true;
    }
    if (ticked) {
        const auto start = Steady::now();
        scene.draw(frame);
        performance.raster_ms = ms(Steady::now() - start);
        upload = true;
    }
    if (upload) {
        upload = false;
        auto sent = transfer_buffers.upload(renderer.get(), texture.get(), crt, frame, settings, focused);
        if (!sent) return fail(sent.error());
        performance.resolve_ms = sent->resolve_ms;
        performance.upload_ms = sent->upload_ms;
        performance.upload_bytes = sent->bytes;
        repaint = true;
    }
    if ((performance.visible || toast) && (real_ticks > 0 || had_event)) repaint = true;
    if (repaint || pacing == Pacing::Display) {
        repaint = false;
        if (auto shown = present(now, ticked); !shown) return fail(shown.error());
    }
    if (options.frames && total_ticks >= *options.frames) return false;
    if (pacing == Pacing::Clock) {
        const auto wait = clock.until_tick() - duration_cast<timing::Duration>(Steady::now() - previous);
        if (wait > timing::Duration::zero()) std::this_thread::sleep_for(wait);
    }
    return true;
}

}  // namespace

Result<std::uint64_t> run(const Options& options, std::span<const std::uint8_t> rom, Scene& scene,
                          render::Frame& frame, sound::SoundPlayer* soundtrack) {
    SdlSession sdl;
    std::unique_ptr<Loop> loop(new Loop(options, rom, scene, frame, soundtrack));
    if (auto started = loop->start(); !started) return fail(started.error());
    sdl.active = true;
    auto window = loop->start_window();
    if (!window) return fail(window.error());
    if (!*window) return std::uint64_t{0};  // closed during the refresh probe
    if (auto started = loop->finish_start(); !started) return fail(started.error());
    while (true) {
        auto going = loop->pass();
        if (!going) return fail(going.error());
        if (!*going) break;
    }
    loop->exit();
    return loop->total_ticks;
}

}  // namespace desktop
