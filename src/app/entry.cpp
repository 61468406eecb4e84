/*
 * Turns the command line into an Options value, settles on exactly one mode, loads the cartridge
 * image when the mode reads one, builds a Scene, and hands it to the headless loop or the desktop
 * shell. Boolean switches are matched by flag_of, while options that take a value come from a
 * static table whose setters write into Options through member pointers. run applies its checks in
 * a fixed order: help, benchmark, mode, image, clashes between input and output files, isolated
 * cue, option combinations, scene, output folders, sound player, tape and trace, and then the run
 * itself. within_memory wraps run so that allocation failures come back as an error result instead
 * of an exception.
 */
#include "app/entry.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/file_io.hpp"
#include "app/desktop_run.hpp"
#include "app/headless.hpp"
#include "desktop/benchmark.hpp"
#include "base/number_text.hpp"
#include "video/render.hpp"
#include "app/rom_source.hpp"
#include "desktop/rom_picker.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "game/scene.hpp"

// Written to stdout as is when parse_options returns an empty optional; it is plain text, so it
// must be kept in step with value_options, flag_of and choose_mode by hand.
const std::string_view HELP_TEXT =
    "Tavrel: native Sorvane III port, engine demo and ROM asset viewer\n"
    "Usage: tavrel-native [--headless] [--frames N] [--scripted] [--mute] [--capture FILE.ppm] "
    "[--dump-frames DIR]\n"
    "With no mode flag, the desktop build boots the whole game (--boot); headless runs and "
    "--round/--substage/--part start play directly (--play).\n"
    "Full game: --boot [--rom FILE] (TOHL logo, story, title, options, attract demo, game, game "
    "over/continue, ending)\n"
    "Engine demo: --demo (synthetic test scene)\n"
    "Rendering benchmark: --render-benchmark DIR [--frames N] [--rom FILE] (desktop GPU required; "
    "procedural fixtures need no ROM)\n"
    "Direct play: --play [--round R --substage S [--part P]] [--rom FILE] [--asset-report FILE] "
    "[--scripted] (move, run, jump, attack, ninjutsu, pause)\n"
    "Play continues through substage and round transitions (1-1 -> 1-2 ...), with ROUND CLEAR and "
    "the round card between rounds.\n"
    "Start (Enter) or Escape pauses: Up/Down/Left/Right select the ninjutsu, Start resumes, B then "
    "C quits to the title menu (its QUIT ends the program).\n"
    "Replay: --headless --play --input-script FILE [--trace FILE] [--frames N]\n"
    "Display: desktop widescreen is on by default (Options > Display to turn off); --widescreen "
    "expands headless captures too.\n"
    "Sound demo: --sound [--scripted] [--headless --frames N --wav FILE] (X plays an effect)\n"
    "Isolated cue (sound-test comparison): --headless --sound --sound-cue HEX [--stem mix|fm|psg] "
    "[--frames N] --wav FILE\n"
    "Asset viewer: --assets [--rom FILE] "
    "[--view scene|foreground|background|objects|metatiles|palettes]\n"
    "Viewer options: --round 1..7 --substage 1..3 --part P (0-based), --page N (1-based), "
    "--palette 0..3, --camera X,Y, --asset-report FILE\n"
    "Effects: --disable-effect palette|parallax|priority|vegetation (repeatable)\n"
    "Viewer controls: arrows pan/page, D / C / Space next view, X palette/layer, Enter reset.\n"
    "Viewer scope: every substage's art, palettes, layout, plane maps, scenery sprites and "
    "recovered palette/tile-animation effects.\n"
    "Keyboard (play): arrows move, D / C / Space jump, S / X attack, A / Z ninjutsu, Enter or "
    "Escape pause.\n"
    "Dev tools (play): F1 panel (save states, pause/step/speed, cheats, skip and warp), F5 save, "
    "F6 load; --devtools opens it at start.\n"
    "Controller: D-pad / left stick move, east face jump, south attack, west ninjutsu, Start "
    "pause.\n"
    "Headless defaults: demo/play = 600 scripted ticks; --input-script = the tape's length; "
    "viewer = 1 tick.\n";

namespace {

using Setter = std::function<Result<void>(Options&, const std::string&)>;

// An option that takes the next argument as its value; set parses that text into Options and
// returns an error message when the text is bad.
struct ValueOption {
    std::string_view name;
    std::string_view missing;  // the message when no value follows
    Setter set;
};

// Builds a setter that stores the text as a path in the given optional member; it accepts any text
// and never fails.
Setter path_into(std::optional<std::filesystem::path> Options::*field) {
    return [field](Options& o, const std::string& v) -> Result<void> {
        o.*field = std::filesystem::path(v);
        return {};
    };
}

// T is the type the text is parsed into, and Field is a member pointer that receives it;
// unparsable text yields the given invalid message. Ranges narrower than T, such as rounds 1..7,
// are not checked here.
template <typename T, typename Field>
Setter unsigned_into(Field field, std::string_view invalid) {
    return [field, invalid](Options& o, const std::string& v) -> Result<void> {
        auto n = number_text::parse_unsigned<T>(v);
        if (!n) return fail(std::string(invalid));
        o.*field = *n;
        return {};
    };
}

// Kept apart from unsigned_into so that unparsable text and an explicit zero get different
// messages; "--frames 0" fails with the second one.
Result<void> set_frames(Options& o, const std::string& v) {
    auto n = number_text::parse_unsigned<std::uint64_t>(v);
    if (!n) return fail("--frames needs a positive tick count");
    if (*n == 0) return fail("--frames must be greater than zero");
    o.frames = *n;
    return {};
}

// Strips any number of leading "$", then any number of leading "0x", and parses the rest as a
// base-16 byte. For example, "$b0" and "0xb0" both become "b0" and store 0xb0.
Result<void> set_sound_cue(Options& o, const std::string& v) {
    std::string_view text = v;
    while (text.starts_with('$')) text.remove_prefix(1);
    while (text.starts_with("0x")) text.remove_prefix(2);
    auto n = number_text::parse_unsigned<std::uint8_t>(text, 16);
    if (!n) return fail("--sound-cue needs a hex command such as b0");
    o.sound_cue = *n;
    return {};
}

// Maps the names to 0, 1 and 2. run treats any stem other than 0 as a request for an isolated cue,
// so "--stem mix" on its own does not take that path.
Result<void> set_stem(Options& o, const std::string& v) {
    if (v == "mix") o.stem = 0;
    else if (v == "fm") o.stem = 1;
    else if (v == "psg") o.stem = 2;
    else return fail("--stem needs mix|fm|psg");
    return {};
}

// Forwards parse_view's own error message, so the list of valid views lives only in the viewer.
Result<void> set_view(Options& o, const std::string& v) {
    auto view = viewer::parse_view(v);
    if (!view) return fail(view.error());
    o.view = *view;
    return {};
}

// Splits at the first comma; "120,-8" gives x=120 and y=-8. Negative values pass here and are
// rejected later by asset_scene against the viewer's limits.
Result<void> set_camera(Options& o, const std::string& v) {
    auto comma = v.find(',');
    if (comma == std::string::npos) return fail("--camera needs X,Y");
    auto x = number_text::parse_signed<std::int32_t>(std::string_view(v).substr(0, comma));
    if (!x) return fail("invalid camera X");
    auto y = number_text::parse_signed<std::int32_t>(std::string_view(v).substr(comma + 1));
    if (!y) return fail("invalid camera Y");
    o.camera = std::pair{*x, *y};
    return {};
}

// Repeatable, and each name is stored unchecked; effect_switches rejects unknown names later, in
// check_combinations.
Result<void> add_disabled_effect(Options& o, const std::string& v) {
    o.disabled_effects.push_back(v);
    return {};
}

// Built once, on first use, as a function-local static; parse_options scans all of it for every
// argument that is not a flag.
const std::vector<ValueOption>& value_options() {
    static const std::vector<ValueOption> options{
        {"--frames", "--frames needs a positive tick count", set_frames},
        {"--capture", "--capture needs a PPM path", path_into(&Options::capture)},
        {"--dump-frames", "--dump-frames needs a directory", path_into(&Options::dump_frames)},
        {"--rom", "--rom needs a path", path_into(&Options::rom)},
        {"--render-benchmark", "--render-benchmark needs an output directory",
         path_into(&Options::render_benchmark)},
        {"--round", "--round needs 1..7", unsigned_into<std::uint8_t>(&Options::round, "invalid round")},
        {"--substage", "--substage needs 1..3",
         unsigned_into<std::uint8_t>(&Options::substage, "invalid substage")},
        {"--part", "--part needs a part index (0-based)",
         unsigned_into<std::uint64_t>(&Options::part, "invalid part")},
        {"--asset-report", "--asset-report needs a path", path_into(&Options::asset_report)},
        {"--input-script", "--input-script needs a file", path_into(&Options::input_script)},
        {"--trace", "--trace needs a file", path_into(&Options::trace)},
        {"--wav", "--wav needs a file", path_into(&Options::wav)},
        {"--sound-cue", "--sound-cue needs a hex command", set_sound_cue},
        {"--stem", "--stem needs mix|fm|psg", set_stem},
        {"--view", "--view needs a name", set_view},
        {"--page", "--page needs a number (1-based)",
         unsigned_into<std::uint64_t>(&Options::page, "invalid page")},
        {"--palette", "--palette needs 0..3",
         unsigned_into<std::uint64_t>(&Options::palette, "invalid palette")},
        {"--camera", "--camera needs X,Y", set_camera},
        {"--disable-effect", "--disable-effect needs palette|parallax|priority|vegetation",
         add_disabled_effect},
    };
    return options;
}

// Returns a pointer into o so the caller can set the flag; nullptr means the argument is not a
// switch. Giving a switch twice just sets it again.
bool* flag_of(Options& o, std::string_view arg) {
    if (arg == "--headless") return &o.headless;
    if (arg == "--scripted") return &o.scripted;
    if (arg == "--mute") return &o.mute;
    if (arg == "--widescreen") return &o.widescreen;
    if (arg == "--devtools") return &o.devtools;
    if (arg == "--boot") return &o.boot;
    if (arg == "--play") return &o.play;
    if (arg == "--assets") return &o.assets;
    if (arg == "--sound") return &o.sound;
    if (arg == "--demo") return &o.demo;
    return nullptr;
}

}  // namespace

// An empty optional means help was asked for. Help stops parsing at once, so "--help --bogus"
// prints help, but "--bogus --help" fails on the unknown argument first. A value option takes the
// next argument whatever it looks like, so "--rom --help" sets the ROM path to "--help".
Result<std::optional<Options>> parse_options(std::span<const std::string> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") return std::optional<Options>{};
        if (bool* flag = flag_of(o, arg)) {
            *flag = true;
            continue;
        }
        const ValueOption* option = nullptr;
        for (const auto& candidate : value_options()) {
            // Keeps the last matching entry; the names in the table are distinct, so at most one
            // entry matches.
            if (candidate.name == arg) option = &candidate;
        }
        if (!option) return fail(fmt::format("unknown argument: {}", arg));
        // The option is the last argument, so there is no value to read; the option's own missing
        // message is returned.
        if (i + 1 == args.size()) return fail(std::string(option->missing));
        // ++i consumes the value, so the loop resumes at the argument after it.
        if (auto set = option->set(o, args[++i]); !set) return fail(set.error());
    }
    return std::optional<Options>{std::move(o)};
}

// Starts from EffectSwitches' defaults and turns off each named effect; repeated names are
// harmless, and any unknown name fails the whole list.
Result<EffectSwitches> effect_switches(const std::vector<std::string>& disabled) {
    EffectSwitches switches;
    for (const auto& name : disabled) {
        if (name == "palette") switches.palette = false;
        else if (name == "parallax") switches.parallax = false;
        else if (name == "priority") switches.priority = false;
        else if (name == "vegetation") switches.vegetation = false;
        else return fail("unknown effect");
    }
    return switches;
}

// Reads at most TAPE_BYTE_LIMIT bytes; the message states the limit in MiB by shifting right by
// 20. Read and parse errors are both prefixed with the path.
Result<input::Tape> read_tape(const std::filesystem::path& path) {
    auto text = file_io::read_bounded(path, TAPE_BYTE_LIMIT,
                                      fmt::format("input tape exceeds {} MiB", TAPE_BYTE_LIMIT >> 20));
    if (!text) return fail(fmt::format("{}: {}", path.string(), text.error()));
    auto tape = input::parse_tape(*text);
    if (!tape) return fail(fmt::format("{}: {}", path.string(), tape.error()));
    return tape;
}

namespace {

using Image = std::shared_ptr<const std::vector<std::uint8_t>>;


// Exactly one mode. Without a flag, options that only make sense in
// play select play, and everything else boots the full game.
Result<void> choose_mode(Options& o) {
    // Counts the mode switches by turning each bool into 0 or 1.
    const int modes = int{o.assets} + int{o.play} + int{o.sound} + int{o.demo} + int{o.boot};
    if (modes >= 2) return fail("--assets, --play, --boot, --sound and --demo are separate modes");
    if (modes == 0) {
        // Defaulting happens first, so a direct stage given with no mode switch has already become
        // play; the check below therefore fails only for an explicit --boot.
        if (o.headless || o.scripted || o.input_script || o.direct_stage()) o.play = true;
        else o.boot = true;
    }
    if (o.boot && o.direct_stage()) {
        return fail("--boot starts at the TOHL logo; use --play with --round/--substage/--part");
    }
    // A boot run is play whose first screen is the boot logo.
    if (o.boot) o.play = true;
    return {};
}

// Combinations that need nothing but the options.
Result<EffectSwitches> check_combinations(const Options& o) {
    // Viewer settings are accepted only with --assets; a sound demo also builds an asset scene,
    // but it still rejects them here.
    if ((o.view || o.page || o.palette || o.camera) && !o.assets) return fail("asset options require --assets");
    if (o.asset_report && !(o.assets || o.play || o.sound)) {
        return fail("--asset-report requires --assets, --play or --sound");
    }
    if (o.assets && o.scripted) return fail("--scripted applies only to the engine demo or gameplay");
    auto effects = effect_switches(o.disabled_effects);
    if (!effects) return effects;
    if (o.direct_stage() && !(o.assets || o.play)) {
        return fail("--part, --round and --substage require --assets or --play");
    }
    // part is held as 64 bits but cast to a byte when the stage id is built, so --part 300 is
    // rejected here instead of becoming part 44.
    if (o.part >= 256) return fail("invalid part");
    return effects;
}

// An output that is the same file as an input (by any of its names) would
// be overwritten while the run reads it.
Result<void> check_outputs_apart(const Options& o, const std::optional<std::filesystem::path>& image) {
    // image_path is set only when the ROM was read from a resolved path; an image chosen in the
    // picker has no path here and is not compared.
    const std::pair<const std::optional<std::filesystem::path>*, std::string_view> inputs[] = {
        {&o.input_script, "input tape"},
        {&image, "ROM image"},
    };
    const std::pair<const std::optional<std::filesystem::path>*, std::string_view> outputs[] = {
        {&o.trace, "trace"},
        {&o.capture, "capture"},
        {&o.wav, "WAV"},
        {&o.asset_report, "asset report"},
    };
    for (const auto& [output, output_name] : outputs) {
        if (!*output) continue;
        for (const auto& [input, input_name] : inputs) {
            // ec is ignored on purpose: equivalent returns false when either file does not exist,
            // so an output that has not been created yet never counts as a match.
            std::error_code ec;
            if (*input && std::filesystem::equivalent(**output, **input, ec)) {
                return fail(fmt::format("{} file is the {}: {}", output_name, input_name, (*output)->string()));
            }
        }
    }
    return {};
}

}  // namespace

// Round and substage default to 1. --page is 1-based and stored 0-based: if pages() is 5, "--page
// 5" sets page 4, while 0 or 6 fail. The camera's Y is also stored scaled by 65536, so Y=40
// becomes 2621440.
Result<Scene> asset_scene(const Options& o, const EffectSwitches& effects, std::span<const std::uint8_t> image) {
    const stage::id::StageId id{o.round.value_or(1), o.substage.value_or(1), static_cast<std::uint8_t>(o.part)};
    auto loaded = assets::StageAssets::load_stage(image, id);
    if (!loaded) return fail(loaded.error());
    auto v = std::make_unique<viewer::Viewer>(std::make_shared<const assets::StageAssets>(std::move(*loaded)),
                                              o.view.value_or(viewer::View::Scene));
    v->effects = viewer::Effects{effects.palette, effects.parallax, effects.priority, effects.vegetation};
    if (o.page) {
        if (*o.page == 0 || *o.page > v->pages()) {
            return fail(fmt::format("page must be 1..{} for this view", v->pages()));
        }
        v->page = static_cast<std::size_t>(*o.page - 1);
    }
    if (o.palette) {
        if (*o.palette > 3) return fail("palette must be 0..3");
        v->palette_line = static_cast<std::uint8_t>(*o.palette);
    }
    if (o.camera) {
        const auto [max_x, max_y] = v->camera_limits();
        const auto [x, y] = *o.camera;
        if (x < 0 || y < 0 || x > max_x || y > max_y) {
            return fail(fmt::format("camera must be X=0..{}, Y=0..{}", max_x, max_y));
        }
        v->camera = *o.camera;
        v->camera_y_fixed = std::int64_t{y} * 65536;
    }
    // The report is written only after every viewer setting has passed, so a bad page, palette or
    // camera leaves no report file behind.
    if (o.asset_report) {
        if (auto written = write_report(*o.asset_report, v->assets().report()); !written) return fail(written.error());
    }
    return Scene{Scene::Assets{std::move(v)}};
}

// errno is cleared first so that a stale value is not reported; EIO stands in when the stream
// failed without setting errno. An existing file is truncated.
Result<void> write_report(const std::filesystem::path& path, std::string_view text) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out || !out.flush()) {
        const int error = errno != 0 ? errno : EIO;
        return fail(fmt::format("{}: {}", path.string(), file_io::system_text(error)));
    }
    return {};
}

namespace {

// The full game: the front-end state with the chosen effects, opening at the
// boot logo.
Result<Scene> boot_scene(const EffectSwitches& effects, std::span<const std::uint8_t> image) {
    // Copies the image span into a new shared vector that the front end keeps.
    auto front = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(image.begin(), image.end()));
    if (!front) return fail(front.error());
    front->effects = {effects.palette, effects.parallax, effects.priority, effects.vegetation};
    // The loaded front end is moved into the boot logo screen, which becomes the first mode.
    return Scene{Scene::Play{std::make_unique<modes::Modes>(front_end::TohlLogo::create(*std::move(front)))}};
}

}  // namespace

// For a boot run with a report, the stage (with round and substage defaulting to 1) is loaded only
// so that the game and sound reports can be written; the run then boots exactly as it would
// without a report.
Result<Scene> play_scene(const Options& o, const EffectSwitches& effects, std::span<const std::uint8_t> image) {
    // A boot run loads a game only for its report.
    if (o.boot && !o.asset_report) return boot_scene(effects, image);
    const stage::id::StageId id{o.round.value_or(1), o.substage.value_or(1), static_cast<std::uint8_t>(o.part)};
    auto loaded = game::Game::load_stage(image, id);
    if (!loaded) return fail(loaded.error());
    if (o.asset_report) {
        auto sound = assets::player_assets::SoundAssets::load(image);
        if (!sound) return fail(sound.error());
        if (auto written = write_report(*o.asset_report, loaded->report() + sound->report()); !written) {
            return fail(written.error());
        }
    }
    if (o.boot) return boot_scene(effects, image);
    auto game = std::make_unique<game::Game>(std::move(*loaded));
    game->viewer.effects = viewer::Effects{effects.palette, effects.parallax, effects.priority, effects.vegetation};
    return Scene{Scene::Play{std::make_unique<modes::Modes>(std::move(game))}};
}

// Kept whole: its checks run in the order that decides which message a user
// sees first when several options are wrong, and each stage is a named helper
// or a few lines beside the comment that names it.
Result<void> run(std::span<const std::string> args) {
    auto parsed = parse_options(args);
    if (!parsed) return fail(parsed.error());
    // An empty optional means help: it is printed and the run succeeds without any other check.
    if (!parsed->has_value()) {
        std::fwrite(HELP_TEXT.data(), 1, HELP_TEXT.size(), stdout);
        std::fflush(stdout);
        return {};
    }
    Options o = std::move(**parsed);
    front_end::install_screens();

    // The rendering benchmark ignores the mode flags.
    if (o.render_benchmark) {
        if (o.headless) return fail("Rendering benchmarks require a desktop display; omit --headless");
        // The benchmark gets the ROM path and the reader and loads any image itself; frames
        // defaults to 30.
        return desktop::benchmark::run(*o.render_benchmark, o.frames.value_or(30), o.rom, rom_source::read);
    }

    // The mode, and an image only for modes that read one.
    if (auto mode = choose_mode(o); !mode) return mode;
    // Checked after choose_mode: "--rom FILE" on its own defaults to boot, which sets play and
    // passes, so in practice only --demo with --rom fails here.
    if (o.rom && !(o.assets || o.play || o.sound)) return fail("--rom requires --assets, --play or --sound");

    // The cartridge image, for every mode but the engine demo, which works
    // with none.
    Image image;
    std::optional<std::filesystem::path> image_path;
    if (o.assets || o.play || o.sound) {
        const auto path = rom_source::resolve(o.rom);
        // If no path can be resolved, this is treated as a failed read with the NOT_FOUND message.
        auto read = path ? rom_source::read(*path) : Result<std::vector<std::uint8_t>>(fail(rom_source::NOT_FOUND));
        if (read) image_path = path;
        // A headless run cannot show the picker, so it fails with instructions for supplying an
        // image.
        if (!read && o.headless) return fail(fmt::format("{}\n{}", read.error(), rom_source::HOW_TO_SUPPLY));
        if (!read) {
            // On the desktop the user is asked for an image; closing the picker ends the run.
            auto picked = desktop::rom_picker::pick_rom(path.value_or(std::filesystem::path()), read.error(),
                                                        rom_source::read, rom_source::remember);
            if (!picked) return fail(picked.error());
            // An empty result means the picker was closed: the run ends with success and nothing
            // more is done.
            if (!*picked) return {};
            read = std::move(**picked);
        }
        image = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
    }
    if (auto apart = check_outputs_apart(o, image_path); !apart) return apart;

    // An isolated cue builds no scene.
    if (o.sound_cue || o.stem != 0) {
        // An isolated cue needs all four of --wav, --sound-cue, --headless and --sound; a stem
        // alone is not enough.
        if (!(o.wav && o.sound_cue && o.headless && o.sound)) {
            return fail("--sound-cue/--stem require --headless --sound --sound-cue HEX --wav FILE");
        }
        // Frames default to 180 here and must fit in 32 bits before being passed to render_cue.
        if (o.frames.value_or(180) > 0xFFFF'FFFFu) return fail("--frames too large");
        auto samples = sound::render_cue(*image, *o.sound_cue, o.frames.value_or(180), OUTPUT_RATE, o.stem);
        if (!samples) return fail(samples.error());
        // Writes the WAV and returns at once; no scene, player or window is created.
        return write_wav(*o.wav, *samples);
    }

    // What the options alone rule out, before anything is built.
    auto effects = check_combinations(o);
    if (!effects) return fail(effects.error());

    // The scene.
    Scene scene{Scene::Demo{}};
    // A sound demo without play uses an asset scene. If neither branch runs, as with --demo, the
    // scene stays the engine demo.
    if (o.assets || (o.sound && !o.play)) {
        auto built = asset_scene(o, *effects, *image);
        if (!built) return fail(built.error());
        scene = std::move(*built);
    } else if (o.play) {
        auto built = play_scene(o, *effects, *image);
        if (!built) return fail(built.error());
        scene = std::move(*built);
    }

    // Output folders and files that need a headless run.
    if (o.dump_frames) {
        if (!o.headless) return fail("--dump-frames requires --headless");
        if (auto made = file_io::make_folders(*o.dump_frames); !made) {
            return fail(file_io::named(*o.dump_frames, made.error()));
        }
    }
    if (o.wav && (!o.headless || !(o.sound || o.play))) {
        return fail("--wav requires --headless with --sound or --play");
    }

    // Play and the sound demo get a sound player; the engine demo has none.
    std::optional<sound::SoundPlayer> soundtrack;
    // image is null only in the engine demo, which therefore gets no sound player.
    if ((o.play || o.sound) && image) {
        auto created = sound::SoundPlayer::create(*image, OUTPUT_RATE);
        if (!created) return fail(created.error());
        soundtrack.emplace(std::move(*created));
        // The sound demo starts DEMO_MUSIC straight away; in play, the music is left to the scene.
        if (o.sound && !o.play) {
            if (auto started = soundtrack->play_music(DEMO_MUSIC); !started) return fail(started.error());
        }
    }

    // The tape and the trace.
    std::optional<input::Tape> tape;
    std::optional<TraceWriter> trace;
    // The tape and the trace are both tied to headless play; each is opened or parsed before the
    // run begins, so a bad file fails early.
    if (o.input_script || o.trace) {
        if (!(o.headless && o.play)) return fail("--input-script and --trace require --headless --play");
        if (o.input_script) {
            auto read = read_tape(*o.input_script);
            if (!read) return fail(read.error());
            tape = std::move(*read);
        }
        if (o.trace) {
            auto created = TraceWriter::create(*o.trace);
            if (!created) return fail(created.error());
            trace.emplace(std::move(*created));
        }
    }

    // The run itself: the headless loop, or the desktop shell and what is
    // written after it.
    render::Frame frame(o.widescreen ? render::WIDE_WIDTH : render::WIDTH);
    // Absent optionals are passed down as null pointers.
    if (o.headless) {
        return run_headless(o, scene, frame, soundtrack ? &*soundtrack : nullptr, tape ? &*tape : nullptr,
                            trace ? &*trace : nullptr);
    }
    // The engine demo has no image and gets an empty span.
    auto ticks = desktop::run(o, image ? std::span<const std::uint8_t>(*image) : std::span<const std::uint8_t>{}, scene,
                              frame, soundtrack ? &*soundtrack : nullptr);
    if (!ticks) return fail(ticks.error());
    // finish_run receives the tick count that the desktop loop reports.
    return finish_run(o, scene, frame, *ticks);
}

// Turns bad_alloc and length_error into the same "out of memory" error; any other exception still
// propagates.
Result<void> within_memory(const std::function<Result<void>()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::length_error&) {  // a container asked for more than it can hold
        return fail("out of memory");
    }
}

// The entry point to use: it runs the whole of run inside within_memory.
Result<void> run_within_memory(std::span<const std::string> args) {
    return within_memory([&] { return run(args); });
}
