/*
 * Measures rendering cost on SDL's OpenGL renderer and writes frames.csv, metadata.json and
 * comparisons.json into a directory. The scenes are a procedural tile fixture and, when a
 * cartridge image is given, three stages. run checks its inputs, starts video, generates a 10x
 * replacement art pack, opens the window and writes metadata. It then goes through each viewport,
 * view and art combination, flushing the CSV after each one. Every frame is timed in stages:
 * compose, transfer, clear and submit, GPU wait, then present. The first WARMUP samples of each
 * path are discarded. compare_pictures checks the GPU indexed batch against the CPU drawing byte
 * for byte.
 */
#include "desktop/benchmark.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#if defined(__APPLE__)
#include <crt_externs.h>
#endif

#include "art_pack/manifest.hpp"
#include "art_pack/png.hpp"
#include "base/file_io.hpp"
#include "base/try.hpp"
#include "cart/compression.hpp"
#include "desktop/benchmark_sources.hpp"
#include "desktop/crt.hpp"
#include "desktop/presentation.hpp"
#include "desktop/transfer.hpp"
#include "desktop/video_driver.hpp"
#include "game/game.hpp"
#include "settings/settings.hpp"

// Passed to posix_spawnp so git runs with this process's environment.
extern char** environ;

namespace desktop::benchmark {

namespace {

constexpr std::size_t FIXTURE_TILES = 32;
constexpr std::size_t FIXTURE_PALETTES = 4;
constexpr std::size_t SPRITES = 160;

// Fills 32 bytes, each holding two 4-bit pixels, so byte i covers row i / 4 and columns i % 4 * 2
// and the one after it. A pixel is 0 where (x + y + id) % 7 == 0 and 1..15 elsewhere. For id 0 and
// byte 0, pixel 0 is 0 and pixel 1 is (3 + 0 + 0) % 15 + 1 = 4, giving 0x04.
render::Tile fixture_tile(std::uint32_t id) {
    render::Tile tile;
    for (std::uint32_t i = 0; i < 32; ++i) {
        const std::uint32_t y = i / 4;
        const auto pixel = [&](std::uint32_t x) {
            if ((x + y + id) % 7 == 0) return 0U;
            return (3 * x + y + id) % 15 + 1;
        };
        const std::uint32_t x = i % 4 * 2;
        tile.bytes[i] = static_cast<std::uint8_t>(pixel(x) << 4 | pixel(x + 1));
    }
    return tile;
}

// Only red depends on tick, so successive samples change the colours and not the layout. Every
// channel wraps mod 256; palette 0, entry 1, tick 0 gives (17, 11, 7).
render::Palette fixture_palette(std::uint32_t p, std::uint32_t tick) {
    render::Palette palette;
    for (std::uint32_t i = 0; i < 16; ++i) {
        palette[i] = render::Color{static_cast<std::uint8_t>((17 * i + 19 * p + tick) % 256),
                                   static_cast<std::uint8_t>((11 * i + 53 * p) % 256),
                                   static_cast<std::uint8_t>((7 * i + 31 * p) % 256)};
    }
    return palette;
}

}  // namespace

// Builds a background grid of 8x8 tiles covering the whole frame width, 160 sprites moving with
// tick, and one palette change. The same batch feeds the CPU drawing, the GPU batch and the HD
// pack.
tile_batch::Batch fixture(std::size_t width, std::uint32_t tick) {
    tile_batch::Batch batch;
    batch.width = width;
    batch.backdrop = render::Color{17, 23, 31};
    for (std::uint32_t id = 0; id < FIXTURE_TILES; ++id) batch.tiles.push_back(fixture_tile(id));
    for (std::uint32_t p = 0; p < FIXTURE_PALETTES; ++p) batch.palettes.push_back(fixture_palette(p, tick));

    // This is the left margin of the native render::WIDTH inside the wider frame. Grid and sprite
    // x are shifted left by it; with width = render::WIDTH + 64 the first column starts at x -32.
    const auto origin = static_cast<std::int64_t>((width - render::WIDTH) / 2);
    // Rounded up so a partial last column is still drawn, for example width 427 gives 54 columns.
    const std::size_t columns = (width + 7) / 8;
    constexpr std::size_t ROWS = (render::HEIGHT + 7) / 8;
    batch.commands.reserve(ROWS * columns + SPRITES);
    for (std::size_t y = 0; y < ROWS; ++y) {
        for (std::size_t x = 0; x < columns; ++x) {
            tile_batch::Command c;
            c.tile = static_cast<std::uint32_t>((x + y) % FIXTURE_TILES);
            c.palette = static_cast<std::uint32_t>(y % FIXTURE_PALETTES);
            c.x = static_cast<std::int32_t>(static_cast<std::int64_t>(8 * x) - origin);
            c.y = static_cast<std::int32_t>(8 * y);
            c.flip = render::Flip{x % 2 == 0, y % 3 == 0};
            batch.commands.push_back(c);
        }
    }
    // Sprite x cycles through width + 16 positions and is then shifted by -origin - 8, so sprites
    // enter 8 pixels left of the frame and leave past its right edge as tick grows.
    const std::uint64_t span = width + 16;
    for (std::uint64_t i = 0; i < SPRITES; ++i) {
        tile_batch::Command c;
        c.tile = static_cast<std::uint32_t>(i % FIXTURE_TILES);
        c.palette = static_cast<std::uint32_t>(i % FIXTURE_PALETTES);
        c.x = static_cast<std::int32_t>(static_cast<std::int64_t>((29 * i + tick) % span) - origin - 8);
        // Rows come from 17 * i mod 240 minus 8, so some sprites start partly above the top.
        c.y = static_cast<std::int32_t>(static_cast<std::int64_t>(17 * i % 240) - 8);
        c.flip = render::Flip{i % 2 == 0, i % 3 == 0};
        // Every fifth sprite gets a partial row mask, and every seventh ends at 200 instead of
        // render::HEIGHT.
        c.rows = i % 5 == 0 ? std::uint8_t{0b10110101} : std::uint8_t{0xFF};
        c.end = i % 7 == 0 ? 200 : render::HEIGHT;
        batch.commands.push_back(c);
    }
    // Adds one CramChange whose colours are palette 1 rotated by three entries.
    render::CramChange change{113, 1, {}};
    for (std::size_t i = 0; i < 16; ++i) change.colors[i] = batch.palettes[1][(i + 3) % 16];
    batch.changes.push_back(change);
    return batch;
}


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Frames drawn before measuring on each path; they produce no CSV rows.
constexpr std::size_t WARMUP = 5;
constexpr std::size_t MAX_SAMPLES = 10000;
constexpr std::uint32_t HD_SCALE = 10;
constexpr std::string_view VERSION = "0.1.4";
// Its 17 columns match write_row's fields in order.
constexpr std::string_view CSV_HEADER =
    "scene,viewport_width,viewport_height,view,art,path,sample,compose_ms,resolve_ms,upload_ms,submit_ms,"
    "gpu_wait_ms,present_ms,frame_ms,upload_bytes,atlas_init_bytes,draw_calls\n";
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> VIEWPORTS{
    {{1920, 1080}, {2560, 1440}, {3840, 2160}, {3440, 1440}}};
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 2> STAGE_VIEWPORTS{{{1920, 1080}, {3840, 2160}}};
// Each stage is given as round, substage and part, as printed in the stage labels.
constexpr std::array<stage::id::StageId, 3> STAGES{{{1, 1, 0}, {3, 2, 0}, {4, 3, 0}}};
// Names the one viewport ("{width}x{height}") that replaces both lists above,
// so that the program's own tests run the whole benchmark in little time on
// a software renderer.
constexpr const char* VIEWPORT_VARIABLE = "TAVREL_BENCHMARK_VIEWPORT";

using Viewport = std::pair<std::uint32_t, std::uint32_t>;

struct Viewports {
    std::vector<Viewport> procedural{VIEWPORTS.begin(), VIEWPORTS.end()};
    std::vector<Viewport> stage{STAGE_VIEWPORTS.begin(), STAGE_VIEWPORTS.end()};
};

// The lists above, or the one viewport the variable names (each side
// 1..16384).
Result<Viewports> viewports() {
    // With the variable unset, the built-in lists are returned unchanged.
    Viewports out;
    const char* text = std::getenv(VIEWPORT_VARIABLE);
    if (text == nullptr) return out;
    const std::string_view value(text);
    const auto side = [](std::string_view digits) -> std::optional<std::uint32_t> {
        std::uint32_t v = 0;
        // from_chars must consume the whole side, so "640x360" yields 640 and 360. "640x" fails on
        // its empty side, and "0x10" fails because 0 is below 1.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec != std::errc{} || end != digits.data() + digits.size() || v < 1 || v > 16384) return std::nullopt;
        return v;
    };
    const std::size_t x = value.find('x');
    const auto w = x == std::string_view::npos ? std::nullopt : side(value.substr(0, x));
    const auto h = x == std::string_view::npos ? std::nullopt : side(value.substr(x + 1));
    if (!w || !h) return fail(fmt::format("{} must be WIDTHxHEIGHT, each 1..16384, not \"{}\"", VIEWPORT_VARIABLE, value));
    // A valid value replaces both lists with the single viewport.
    out.procedural = {{*w, *h}};
    out.stage = {{*w, *h}};
    return out;
}

// Fractional milliseconds on the steady clock.
double ms_since(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string path_error(const fs::path& path, std::string_view what) { return fmt::format("{}: {}", path.string(), what); }

// Truncates or creates the file. The stream is checked after opening and again after flushing, and
// errno's text is reported with the path.
Result<void> write_text(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(path_error(path, std::strerror(errno)));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) return fail(path_error(path, std::strerror(errno)));
    return {};
}

// --- What the metadata records.

constexpr std::string_view ARCH =
#if defined(__aarch64__)
    "aarch64";
#elif defined(__x86_64__)
    "x86_64";
#else
    "unknown";
#endif

constexpr std::string_view OS =
#if defined(__APPLE__)
    "macos";
#elif defined(__linux__)
    "linux";
#else
    "unknown";
#endif

// On macOS the arguments come from the process's argc and argv. Elsewhere /proc/self/cmdline is
// split at NUL bytes, which gives an empty list when it cannot be read.
std::vector<std::string> command_line() {
    std::vector<std::string> args;
#if defined(__APPLE__)
    const int count = *_NSGetArgc();
    char** argv = *_NSGetArgv();
    for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
#else
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
#endif
    return args;
}

// Returns the whole first line starting with "model name", label included. It returns JSON null
// when no such line exists or /proc/cpuinfo cannot be opened.
nlohmann::json cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.starts_with("model name")) return line;
    }
    return nullptr;
}

// `git rev-parse HEAD` in the current directory, no shell, its errors
// discarded; null unless it exits 0.
nlohmann::json revision() {
    std::array<int, 2> pipe_fds{};
    // Without a pipe there is no output to read, so the revision is null.
    if (::pipe(pipe_fds.data()) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end, and both original pipe descriptors are
    // closed.
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawnp takes non-const argv strings, so the words are kept in writable arrays.
    std::array<char, 4> git{"git"};
    std::array<char, 10> rev_parse{"rev-parse"};
    std::array<char, 5> head{"HEAD"};
    std::array<char*, 4> argv{git.data(), rev_parse.data(), head.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string out;
    if (spawned == 0) {
        std::array<char, 256> buffer{};
        for (;;) {
            const ssize_t n = ::read(pipe_fds[0], buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Stored output stops growing near 4096 bytes, but reading goes on so the child never
            // blocks on a full pipe.
            if (out.size() < 4096) out.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    ::close(pipe_fds[0]);
    // The read end is closed before this return, so a failed spawn leaks neither descriptor.
    if (spawned != 0) return nullptr;
    int status = 0;
    // waitpid is retried on EINTR, then an abnormal or non-zero exit gives null.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    const auto first = out.find_first_not_of(" \t\r\n");
    // Output that is only whitespace gives an empty string rather than null.
    if (first == std::string::npos) return "";
    const auto last = out.find_last_not_of(" \t\r\n");
    return out.substr(first, last - first + 1);
}

// CRC32 of every entry in sources::ALL concatenated in order, as eight lowercase hex digits.
std::string source_crc32() {
    std::string all;
    for (const std::string_view source : sources::ALL) all.append(source);
    return fmt::format("{:08x}", assets::crc32(std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size())));
}

// --- SDL for the run's life.

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* canvas = nullptr;
    bool video = false;

    Sdl() = default;
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;
    // The renderer is destroyed before its window, and the video subsystem is quit only if its
    // init succeeded.
    ~Sdl() {
        if (canvas != nullptr) SDL_DestroyRenderer(canvas);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// SDL's video, on a display that shows the window; before anything is made.
Result<void> start_video(Sdl& sdl) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    // Set before the display check, so the destructor balances the init even when that check
    // fails.
    sdl.video = true;
    return video_driver::require_display("the rendering benchmark needs a display");
}

// The window and its OpenGL renderer, once the video has started.
Result<void> open_canvas(Sdl& sdl) {
    // Looks for the index of the render driver named "opengl" and fails when there is none. The
    // window is 3840x2160 at 0,0, which covers every built-in viewport.
    int driver = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr && std::strcmp(info.name, "opengl") == 0) {
            driver = i;
            break;
        }
    }
    if (driver < 0) return fail("Benchmark requires SDL's OpenGL renderer");
    sdl.window = SDL_CreateWindow("Tavrel rendering benchmark", 0, 0, 3840, 2160, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (sdl.window == nullptr) return fail(SDL_GetError());
    // No vsync flag is passed, which matches the metadata's vsync_requested false.
    sdl.canvas = SDL_CreateRenderer(sdl.window, driver, SDL_RENDERER_ACCELERATED);
    if (sdl.canvas == nullptr) return fail(SDL_GetError());
    return {};
}

Result<void> cancelled() {
    // Events are pumped so that closing the window is seen between samples.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT) == SDL_TRUE) return fail("Rendering benchmark cancelled");
    return {};
}

Result<void> clear(SDL_Renderer* canvas, render::Color color) {
    if (SDL_SetRenderDrawColor(canvas, color.r, color.g, color.b, 255) != 0 || SDL_RenderClear(canvas) != 0) {
        return fail(SDL_GetError());
    }
    return {};
}

struct Texture {
    SDL_Texture* texture = nullptr;
    explicit Texture(SDL_Texture* t) : texture(t) {}
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
};

Result<SDL_Texture*> frame_texture(SDL_Renderer* canvas, const render::Frame& frame) {
    // SDL takes int sizes, so larger frames are rejected before the cast.
    if (frame.output_width() > INT_MAX || frame.output_height() > INT_MAX) return fail("Frame too large for a texture");
    SDL_Texture* t = SDL_CreateTexture(canvas, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                       static_cast<int>(frame.output_width()), static_cast<int>(frame.output_height()));
    if (t == nullptr) return fail(SDL_GetError());
    return t;
}

// --- One measured frame.

struct Row {
    // Times are milliseconds. For legacy rows, resolve, upload and bytes hold the sum of both
    // uploads.
    double compose_ms = 0;
    double resolve_ms = 0;
    double upload_ms = 0;
    double submit_ms = 0;
    double gpu_wait_ms = 0;
    double present_ms = 0;
    double frame_ms = 0;
    std::size_t upload_bytes = 0;
    std::size_t atlas_init_bytes = 0;
};

// The three views point at string literals, so labels never dangle.
struct Labels {
    std::string scene;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string_view view;
    std::string_view art;
    std::string_view path;
};

void write_row(std::string& csv, const Labels& l, std::size_t sample, const Row& r) {
    // Times are printed with six decimals, and the draw_calls column is always 1.
    fmt::format_to(std::back_inserter(csv), "{},{},{},{},{},{},{},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{:.6f},{},{},1\n",
                   l.scene, l.width, l.height, l.view, l.art, l.path, sample, r.compose_ms, r.resolve_ms, r.upload_ms,
                   r.submit_ms, r.gpu_wait_ms, r.present_ms, r.frame_ms, r.upload_bytes, r.atlas_init_bytes);
}

// The frame's upload by the chosen path: the older path's extra resolve and
// upload, then the ordinary transfer.
Result<void> transfer_frame(SDL_Renderer* canvas, SDL_Texture* texture, transfer::CrtPass& crt,
                            transfer::Buffers& buffers, const render::Frame& frame, const settings::Settings& settings,
                            bool legacy, Row& row) {
    // The legacy path first converts the frame to RGB on the CPU and uploads it with
    // SDL_UpdateTexture. It then also does the ordinary upload, so its rows cost both.
    if (legacy) {
        auto started = Clock::now();
        const auto rgb = frame.presentation_rgb();
        row.resolve_ms += ms_since(started);
        started = Clock::now();
        // Three bytes per pixel in the row pitch, clamped to int.
        const auto pitch = static_cast<int>(std::min<std::size_t>(frame.output_width() * 3, INT_MAX));
        if (SDL_UpdateTexture(texture, nullptr, rgb.data(), pitch) != 0) return fail(SDL_GetError());
        row.upload_ms += ms_since(started);
        row.upload_bytes += rgb.size();
    }
    // A path that asks for CRT fails outright rather than silently measuring the flat path.
    if (settings.crt && !crt) return fail("Benchmark CRT unavailable: " + crt.error());
    const transfer::Transfer t = TRY(buffers.upload(canvas, texture, crt, frame, settings, true));
    row.resolve_ms += t.resolve_ms;
    row.upload_ms += t.upload_ms;
    row.upload_bytes += t.bytes;
    return {};
}

Result<void> submit_frame(SDL_Renderer* canvas, SDL_Texture* texture, transfer::CrtPass& crt,
                          const render::Frame& frame, const settings::Settings& settings,
                          const presentation::Rect& rect) {
    // With CRT on, the CRT pass draws into the rect; otherwise the frame texture is copied and
    // scaled into it.
    if (settings.crt) {
        if (!crt) return fail("Benchmark CRT unavailable: " + crt.error());
        return crt->draw(canvas, rect, frame.width(), settings.crt_curvature, settings.scanlines);
    }
    const SDL_Rect to = rect.sdl();
    if (SDL_RenderCopy(canvas, texture, nullptr, &to) != 0) return fail(SDL_GetError());
    return {};
}

// GPU completion goes through the CRT pass's finish, so every path, flat included, needs a working
// CRT pass.
Result<void> finish_frame(SDL_Renderer* canvas, transfer::CrtPass& crt) {
    if (!crt) return fail(crt.error());
    return crt->finish(canvas);
}

Result<void> present(SDL_Renderer* canvas) {
    SDL_RenderPresent(canvas);
    return {};
}

// GPU completion and the present, then the whole frame's time.
Result<void> wait_and_present(SDL_Renderer* canvas, transfer::CrtPass& crt, Clock::time_point started, Row& row) {
    auto at = Clock::now();
    TRY(finish_frame(canvas, crt));
    row.gpu_wait_ms = ms_since(at);
    at = Clock::now();
    TRY(present(canvas));
    row.present_ms = ms_since(at);
    row.frame_ms = ms_since(started);
    return {};
}

// The GPU picture of the fixture against the CPU frame, byte for byte.
Result<nlohmann::json> compare(SDL_Renderer* canvas, tile_batch::GpuBatch& gpu, render::Frame& frame,
                               const fs::path& directory) {
    // The CPU side draws the tick-0 fixture into the frame, and the GPU side draws it at 1:1 in
    // the top-left width by render::HEIGHT area. That area is then read back as tightly packed
    // RGB24.
    const tile_batch::Batch batch = fixture(frame.width(), 0);
    batch.cpu_draw(frame);
    TRY(clear(canvas, batch.backdrop));
    TRY(gpu.upload_palettes(canvas, batch));
    const auto width = static_cast<std::uint32_t>(frame.width());
    TRY(gpu.draw(canvas, presentation::Rect{0, 0, width, render::HEIGHT}, batch));
    std::vector<std::uint8_t> read(frame.width() * render::HEIGHT * 3);
    const SDL_Rect rect{0, 0, static_cast<int>(width), static_cast<int>(render::HEIGHT)};
    if (SDL_RenderReadPixels(canvas, &rect, SDL_PIXELFORMAT_RGB24, read.data(), static_cast<int>(width * 3)) != 0) {
        return fail(SDL_GetError());
    }
    return compare_pictures(read, frame.rgb(), width, directory);
}

// Holds references to run's locals, so it lives only inside run.
struct Run {
    Sdl& sdl;
    const fs::path& directory;
    std::size_t samples;
    std::string& csv;
    nlohmann::json& comparisons;
};

// Measures one viewport, view and art combination. For native art it first creates a GPU batch and
// records one CPU and GPU comparison. Each path then runs samples + WARMUP frames with a fresh
// fixture whose tick is the sample number. With 3 samples that is 8 frames, written as rows 0..2.
Result<void> procedural(Run& run, std::pair<std::uint32_t, std::uint32_t> viewport, bool wide, bool hd,
                        const std::shared_ptr<const art_pack::ArtPack>& pack) {
    SDL_Renderer* canvas = run.sdl.canvas;
    const auto [vw, vh] = viewport;
    settings::Settings settings;
    settings.widescreen = wide;
    settings.integer_scale = false;
    render::Frame frame;
    if (hd) frame.set_art_pack(pack);
    presentation::fit_frame_to_output(frame, vw, vh, settings);
    const presentation::Rect rect = presentation::presentation_rect(vw, vh, settings);
    const std::size_t width = frame.width();
    const Texture texture(TRY(frame_texture(canvas, frame)));
    transfer::CrtPass crt = crt::Crt::create(canvas);
    transfer::Buffers buffers;
    std::optional<tile_batch::GpuBatch> gpu;
    if (!hd) {
        gpu.emplace(TRY(tile_batch::GpuBatch::create(canvas, fixture(width, 0))));
        run.comparisons.push_back(TRY(compare(canvas, *gpu, frame, run.directory)));
    }
    for (const std::string_view path : {"flat", "legacy-crt", "single-crt", "indexed-batch"}) {
        const bool indexed = path == "indexed-batch";
        // The indexed path draws native tiles on the GPU, so it is skipped for the HD pack.
        if (indexed && hd) continue;
        // The CRT is on for "legacy-crt" and "single-crt".
        settings.crt = path.find("crt") != std::string_view::npos;
        const Labels labels{"procedural", vw, vh, wide ? "wide" : "original", hd ? "hd10" : "native", path};
        for (std::size_t sample = 0; sample < run.samples + WARMUP; ++sample) {
            TRY(cancelled());
            const tile_batch::Batch batch = fixture(width, static_cast<std::uint32_t>(sample));
            Row row;
            const auto started = Clock::now();
            auto at = Clock::now();
            // The indexed path composes nothing on the CPU, so its compose time is near zero.
            if (!indexed) batch.cpu_draw(frame);
            row.compose_ms = ms_since(at);
            if (indexed) {
                // Only palettes are uploaded per frame; atlas_init_bytes reports the atlas the
                // batch uploaded when it was created.
                const transfer::Transfer t = TRY(gpu->upload_palettes(canvas, batch));
                row.resolve_ms = t.resolve_ms;
                row.upload_ms = t.upload_ms;
                row.upload_bytes = t.bytes;
                row.atlas_init_bytes = gpu->atlas_upload_bytes();
            } else {
                TRY(transfer_frame(canvas, texture.texture, crt, buffers, frame, settings, path == "legacy-crt", row));
            }
            // Cleared to the fixture's backdrop colour.
            TRY(clear(canvas, render::Color{17, 23, 31}));
            at = Clock::now();
            if (indexed) {
                TRY(gpu->draw(canvas, rect, batch));
            } else {
                TRY(submit_frame(canvas, texture.texture, crt, frame, settings, rect));
            }
            row.submit_ms = ms_since(at);
            TRY(wait_and_present(canvas, crt, started, row));
            if (sample >= WARMUP) write_row(run.csv, labels, sample - WARMUP, row);
        }
    }
    // Printed to stderr once all paths of the combination are done.
    std::fprintf(stderr, "Rendering benchmark: %ux%u, wide=%s, HD=%s\n", vw, vh, wide ? "true" : "false",
                 hd ? "true" : "false");
    return {};
}

Result<void> stage_rows(Run& run, std::span<const std::uint8_t> image, stage::id::StageId id,
                        std::pair<std::uint32_t, std::uint32_t> viewport) {
    SDL_Renderer* canvas = run.sdl.canvas;
    const auto [vw, vh] = viewport;
    for (const std::string_view path : {"flat", "legacy-crt", "single-crt"}) {
        // The stage is reloaded for each path, so every path measures the same tick sequence from
        // the stage's start with no input.
        game::Game game = TRY(game::Game::load_stage(image, id));
        settings::Settings settings;
        settings.widescreen = true;
        settings.integer_scale = false;
        settings.crt = path != "flat";
        render::Frame frame;
        presentation::fit_frame_to_output(frame, vw, vh, settings);
        const presentation::Rect rect = presentation::presentation_rect(vw, vh, settings);
        const Texture texture(TRY(frame_texture(canvas, frame)));
        transfer::CrtPass crt = crt::Crt::create(canvas);
        transfer::Buffers buffers;
        // For stage {1, 1, 0} this gives "stage-1-1 part 0".
        const Labels labels{fmt::format("stage-{}-{} part {}", id.round, id.substage, id.part), vw, vh, "wide",
                            "native", path};
        for (std::size_t sample = 0; sample < run.samples + WARMUP; ++sample) {
            TRY(cancelled());
            game.tick(input::Input{});
            Row row;
            const auto started = Clock::now();
            auto at = Clock::now();
            game.draw(frame);
            row.compose_ms = ms_since(at);
            TRY(transfer_frame(canvas, texture.texture, crt, buffers, frame, settings, path == "legacy-crt", row));
            TRY(clear(canvas, render::Color{}));
            at = Clock::now();
            TRY(submit_frame(canvas, texture.texture, crt, frame, settings, rect));
            row.submit_ms = ms_since(at);
            TRY(wait_and_present(canvas, crt, started, row));
            if (sample >= WARMUP) write_row(run.csv, labels, sample - WARMUP, row);
        }
    }
    return {};
}

}  // namespace

Result<nlohmann::json> compare_pictures(std::span<const std::uint8_t> gpu, std::span<const std::uint8_t> cpu,
                                        std::uint32_t width, const fs::path& directory) {
    // Sizes must match before bytes are compared.
    if (gpu.size() != cpu.size()) {
        return fail(fmt::format("GPU picture has {} bytes, the CPU frame {}", gpu.size(), cpu.size()));
    }
    std::size_t different = 0;
    // Counts differing bytes, that is colour channels, not pixels.
    for (std::size_t i = 0; i < gpu.size(); ++i) different += gpu[i] != cpu[i];
    if (different != 0) {
        const auto to_rgba = [&](std::span<const std::uint8_t> rgb) {
            std::vector<art_pack::Rgba> out(rgb.size() / 3);
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255};
            return out;
        };
        // Height is derived from the byte count, with a width of 0 treated as 1. Both pictures are
        // saved as opaque PNGs before failing.
        const auto height = static_cast<std::uint32_t>(gpu.size() / 3 / std::max<std::uint32_t>(width, 1));
        TRY(art_pack::write_png(directory / "gpu-mismatch.png", width, height, to_rgba(gpu)));
        TRY(art_pack::write_png(directory / "cpu-mismatch.png", width, height, to_rgba(cpu)));
        return fail(fmt::format("GPU batch differs from CPU at width {}: {} channels", width, different));
    }
    // Reached only when nothing differs, so different_channels is always 0 here.
    return nlohmann::json{{"channels", gpu.size()}, {"different_channels", different}, {"width", width}};
}

Result<std::shared_ptr<const art_pack::ArtPack>> hd_pack(const fs::path& directory) {
    const fs::path folder = directory / "procedural-hd10";
    if (auto made = file_io::make_folders(folder); !made) return fail(path_error(folder, made.error()));
    const tile_batch::Batch batch = fixture(render::WIDTH, 0);
    constexpr std::uint32_t SHEET_W = 128, SHEET_H = 64;
    // The PNG itself is 1280x640, ten times the sheet in each direction.
    std::vector<art_pack::Rgba> pixels(std::size_t{SHEET_W} * HD_SCALE * SHEET_H * HD_SCALE);
    art_pack::Sheet sheet;
    sheet.file = "tiles.png";
    sheet.width = SHEET_W;
    sheet.height = SHEET_H;
    for (std::size_t line = 0; line < 4; ++line) sheet.palettes[line] = batch.palettes[line];
    for (std::uint8_t line = 0; line < 4; ++line) {
        for (std::size_t id = 0; id < batch.tiles.size(); ++id) {
            const render::Tile& tile = batch.tiles[id];
            art_pack::Cell cell;
            // Each cell is keyed by its tile's 32 bytes as 64 hex digits.
            for (const std::uint8_t byte : tile.bytes) cell.tile += fmt::format("{:02x}", byte);
            cell.line = line;
            cell.x = id % 16 * 8;
            cell.y = (2 * std::size_t{line} + id / 16) * 8;
            for (std::uint32_t py = 0; py < 8 * HD_SCALE; ++py) {
                for (std::uint32_t px = 0; px < 8 * HD_SCALE; ++px) {
                    const std::uint8_t index = tile.index(px / HD_SCALE, py / HD_SCALE);
                    const render::Color c = batch.palettes[line][index];
                    // Pixels are scaled nearest-neighbour. Red is raised by 1..3 (capped at 255)
                    // and alpha drops to 128 where (px + py) % 11 == 0, so HD output differs from
                    // native. Index 0 stays fully transparent.
                    const auto r = static_cast<std::uint8_t>(std::min<unsigned>(c.r + 1U + px % 3, 255));
                    const std::uint8_t alpha = index == 0 ? 0 : (px + py) % 11 == 0 ? 128 : 255;
                    const std::size_t x = cell.x * HD_SCALE + px;
                    const std::size_t y = cell.y * HD_SCALE + py;
                    pixels[y * SHEET_W * HD_SCALE + x] = {r, c.g, c.b, alpha};
                }
            }
            sheet.cells.push_back(std::move(cell));
        }
    }
    TRY(art_pack::write_png(folder / "tiles.png", SHEET_W * HD_SCALE, SHEET_H * HD_SCALE, pixels));
    art_pack::Manifest manifest;
    manifest.version = art_pack::MANIFEST_VERSION;
    manifest.name = "Procedural renderer benchmark";
    manifest.sheets.push_back(std::move(sheet));
    TRY(write_text(folder / "pack.json", art_pack::write_manifest(manifest)));
    auto pack = TRY(art_pack::ArtPack::load(folder));
    return std::make_shared<const art_pack::ArtPack>(std::move(pack));
}

Result<void> run(const fs::path& directory, std::size_t samples, const std::optional<fs::path>& cartridge,
                 const ImageReader& read_image) {
    // Inputs and the viewport variable are checked before SDL starts. The display check runs
    // before any file is written, and the window opens only after the pack is generated and the
    // image is read.
    if (samples < 1 || samples > MAX_SAMPLES) return fail("Rendering benchmark requires 1..10000 samples");
    const Viewports sizes = TRY(viewports());
    const auto started_unix = std::time(nullptr);
    Sdl sdl;
    TRY(start_video(sdl));
    if (auto made = file_io::make_folders(directory); !made) return fail(path_error(directory, made.error()));
    if (std::error_code ec; !fs::is_directory(directory, ec)) return fail(path_error(directory, "Not a directory"));
    const auto pack = TRY(hd_pack(directory));
    std::optional<std::vector<std::uint8_t>> image;
    if (cartridge) image = TRY(read_image(*cartridge));
    TRY(open_canvas(sdl));

    {
        // The GPU batch exists only to describe the GPU for the metadata and is destroyed at the
        // end of this block.
        const auto gpu = TRY(tile_batch::GpuBatch::create(sdl.canvas, fixture(render::WIDTH, 0)));
        SDL_version linked{};
        SDL_GetVersion(&linked);
        nlohmann::json meta;
        meta["arch"] = ARCH;
        meta["artwork"] = "procedural indexed tiles and a generated 10x RGBA replacement pack; no original assets";
        meta["command"] = command_line();
        meta["cpu"] = cpu_model();
        meta["gpu"] = gpu.description();
        meta["gpu_completion"] = "glFinish after submission; separate gpu_wait_ms";
        meta["os"] = OS;
        meta["prototype_scope"] =
            "native indexed atlas only; CPU remains authoritative for gameplay, HD tint/alpha and raster waves";
        meta["renderer"] = "opengl";
        meta["revision"] = revision();
        // Null when no cartridge was given.
        meta["rom_crc32"] = image ? nlohmann::json(fmt::format("{:08x}", assets::crc32(*image))) : nlohmann::json(nullptr);
        meta["samples"] = samples;
        meta["sdl"] = fmt::format("{}.{}.{}", linked.major, linked.minor, linked.patch);
        meta["source_crc32"] = source_crc32();
        meta["started_unix_seconds"] = static_cast<std::int64_t>(started_unix);
        meta["version"] = VERSION;
        meta["vsync_requested"] = false;
        meta["warmup"] = WARMUP;
        TRY(write_text(directory / "metadata.json", meta.dump(2)));
    }

    const fs::path csv_path = directory / "frames.csv";
    // The CSV is truncated now, so a failed run leaves only the rows flushed before the failure.
    std::ofstream csv_file(csv_path, std::ios::binary | std::ios::trunc);
    if (!csv_file) return fail(path_error(csv_path, std::strerror(errno)));
    std::string csv(CSV_HEADER);
    nlohmann::json comparisons = nlohmann::json::array();
    Run state{sdl, directory, samples, csv, comparisons};
    // Rows are kept in memory and written once a combination is done, so the
    // file stays whole up to the last finished combination.
    const auto flush = [&]() -> Result<void> {
        csv_file.write(csv.data(), static_cast<std::streamsize>(csv.size()));
        csv_file.flush();
        csv.clear();
        if (!csv_file) return fail(path_error(csv_path, std::strerror(errno)));
        return {};
    };
    for (const auto& viewport : sizes.procedural) {
        for (const bool wide : {false, true}) {
            for (const bool hd : {false, true}) {
                // The flush runs before the combination's result is checked, so rows written
                // before a failure or cancellation still reach the file.
                auto done = procedural(state, viewport, wide, hd, pack);
                TRY(flush());
                TRY(std::move(done));
            }
        }
    }
    // Stage rows are measured only when a cartridge image was read.
    if (image) {
        for (const auto& id : STAGES) {
            for (const auto& viewport : sizes.stage) {
                auto done = stage_rows(state, *image, id, viewport);
                TRY(flush());
                TRY(std::move(done));
            }
        }
    }
    TRY(flush());
    // One comparison per native procedural combination, that is two per procedural viewport.
    TRY(write_text(directory / "comparisons.json", comparisons.dump(2)));
    const std::string done = fmt::format("Rendering benchmark written to {}\n", directory.string());
    // The completion message goes to stdout and is flushed at once.
    std::fwrite(done.data(), 1, done.size(), stdout);
    std::fflush(stdout);
    return {};
}

}  // namespace desktop::benchmark
