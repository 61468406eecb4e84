#pragma once

// The desktop program's user preferences: presentation, art pack, audio, the
// controller filter, the game options and the bindings, kept in settings.ini
// and rewritten whole after every change.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "settings/game_options.hpp"
#include "settings/bindings.hpp"

namespace settings {

// The environment variable that names the settings file.
inline constexpr std::string_view CONFIG_ENV = "TAVREL_CONFIG";
inline constexpr std::uint32_t MIN_SCALE = 1;
inline constexpr std::uint32_t MAX_SCALE = 8;
inline constexpr std::uint8_t MAX_VOLUME = 100;
// The longest settings file read; the program writes a few kilobytes, so a
// longer one is something else (a device, a runaway log) and is unreadable.
inline constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 20;

// The settings file's path; its folder is the configuration folder. The value
// of TAVREL_CONFIG when set and not empty; otherwise "settings.ini" in the
// per-user configuration folder under "tavrel"; nothing when there is none.
std::optional<std::filesystem::path> config_path();

// A line of the file the parser did not recognise, kept so that a save
// writes it back: the section it stood in (empty before the first header).
struct Entry {
    std::string section;
    std::string key;
    std::string value;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// What reading the file gave: the settings and one text per problem line.
struct Loaded;

struct Settings {
    // [display]
    std::uint32_t scale = 3;
    bool fullscreen = false;
    bool widescreen = true;
    std::size_t aspect = 0;  // 0 square pixels, 1 a 4:3 picture, 2 fill
    bool integer_scale = true;
    bool smooth_wave_effects = true;
    std::uint8_t scanlines = 0;  // percent
    bool crt = false;
    std::uint8_t crt_curvature = 25;  // percent
    // [art] pack: empty for the cartridge's own art.
    std::string art_pack;
    // [audio]
    std::uint8_t volume = MAX_VOLUME;
    bool muted = false;
    // [input] controller: empty for every controller.
    std::string controller;
    // [game]; `invincible` is never read from nor written to the file.
    options::GameOptions game;
    Bindings keyboard = Bindings::default_keyboard();
    Bindings gamepad = Bindings::default_gamepad();
    std::vector<Entry> preserved;

    // The desktop frame's width: 398 in widescreen, else 320.
    std::size_t frame_width() const;
    // 0 when muted, else the volume as a fraction of 100.
    float gain() const;

    // The file at `path`; a missing file gives the defaults. A read error,
    // anything but a regular file (told without reading it), a file longer
    // than MAX_FILE_BYTES or text that is not UTF-8 is returned.
    static Result<Loaded> load(const std::filesystem::path& path);
    // Never fails: every bad line becomes a warning and is dropped.
    static Loaded parse(std::string_view text);
    // The whole file's text.
    std::string to_ini() const;
    // Writes the file through "<file>.tmp" and a rename, creating its folder;
    // a failed save removes its temporary file. A symbolic link stays a link:
    // the file it names is replaced (beside it the temporary file). A file
    // replaced keeps its permission bits (a read-only file stays read-only).
    Result<void> save(const std::filesystem::path& path) const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

struct Loaded {
    Settings settings;
    std::vector<std::string> warnings;
};

// Where a settings file that `load` could not read is kept before a save
// replaces it: the file `path` names with ".bak" appended beside it
// (settings.ini.bak; through symbolic links, the backup of the file at the
// end of their chain, beside that file). Fails with the system's text when
// the chain cannot be followed.
Result<std::filesystem::path> backup_path(const std::filesystem::path& path);
// Moves the file `path` names to its backup path, replacing an older backup;
// links at `path` stay as they are, for the save to write through. A missing
// file is no error, and anything there (through links) that is not a regular
// file holds nothing to keep: it is left as it is. A backup name taken by a
// folder, a FIFO, a device or a socket is refused, naming it.
Result<void> back_up(const std::filesystem::path& path);

// "1", "true", "yes", "on" and "0", "false", "no", "off", ASCII case ignored.
std::optional<bool> parse_bool(std::string_view text);
// The pieces between commas, trimmed, empty ones dropped.
std::vector<std::string> parse_list(std::string_view text);

}  // namespace settings
