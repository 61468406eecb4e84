#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "input/input.hpp"
#include "video/viewer.hpp"

struct Scene;

// The parsed command line. Absent options keep these defaults.
struct Options {
    std::optional<std::uint64_t> frames;  // never 0
    bool headless = false;
    bool scripted = false;
    bool mute = false;
    bool widescreen = false;
    bool devtools = false;
    // The mode flags.
    bool boot = false;
    bool play = false;
    bool assets = false;
    bool sound = false;
    bool demo = false;
    std::optional<std::filesystem::path> capture;
    std::optional<std::filesystem::path> dump_frames;
    std::optional<std::filesystem::path> rom;
    std::optional<std::filesystem::path> asset_report;
    std::optional<std::filesystem::path> input_script;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> wav;
    std::optional<std::filesystem::path> render_benchmark;
    std::optional<std::uint8_t> round;     // 1 when absent
    std::optional<std::uint8_t> substage;  // 1 when absent
    std::uint64_t part = 0;
    std::optional<viewer::View> view;     // the scene view when absent
    std::optional<std::uint64_t> page;     // 1-based
    std::optional<std::uint64_t> palette;
    std::optional<std::pair<std::int32_t, std::int32_t>> camera;
    std::optional<std::uint8_t> sound_cue;
    std::uint8_t stem = 0;  // 0 mix, 1 FM only, 2 PSG only
    std::vector<std::string> disabled_effects;

    // --round, --substage, or a --part other than 0.
    bool direct_stage() const { return round || substage || part != 0; }
};

// The four display effects, each on unless --disable-effect names it.
struct EffectSwitches {
    bool palette = true;
    bool parallax = true;
    bool priority = true;
    bool vegetation = true;
};

// The 22 lines that -h and --help print.
extern const std::string_view HELP_TEXT;

// Tapes larger than this are refused before they are parsed.
inline constexpr std::size_t TAPE_BYTE_LIMIT = 16u << 20;

// Parses the arguments that follow the program's path. An empty optional
// means help was asked for.
Result<std::optional<Options>> parse_options(std::span<const std::string> args);

// The effect switches for the names given to --disable-effect.
Result<EffectSwitches> effect_switches(const std::vector<std::string>& disabled);

// Reads and parses an input tape; messages carry the path.
Result<input::Tape> read_tape(const std::filesystem::path& path);

// The scene of --assets and --sound: the stage part's viewer with the options
// applied, and the asset report written when asked for.
Result<Scene> asset_scene(const Options& options, const EffectSwitches& effects, std::span<const std::uint8_t> image);

// Writes an asset report, replacing any file at path ("{path}: {system text}"
// on failure).
Result<void> write_report(const std::filesystem::path& path, std::string_view text);

// The scene of --play (and --boot with --asset-report): the game of the chosen
// stage part as the mode stack's first mode, and the game's report followed by
// the sound assets' written when asked for.
Result<Scene> play_scene(const Options& options, const EffectSwitches& effects, std::span<const std::uint8_t> image);

// The whole program after the process has started: options, checks, scene,
// and the headless loop or the desktop shell.
Result<void> run(std::span<const std::string> args);

// `run`, with an allocation failure anywhere in it (a long headless run
// collecting its WAV, say) ending in the message "out of memory" instead of an
// abort.
Result<void> run_within_memory(std::span<const std::string> args);
Result<void> within_memory(const std::function<Result<void>()>& body);
