#pragma once

// The small window that asks for a cartridge image when none was found: a
// folder browser over sub-folders and .bin files, a typed path, and the
// entry's own reader behind it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace desktop::gui {
class Ui;
}

namespace desktop::rom_picker {

using Image = std::vector<std::uint8_t>;
// Reads, checks and prepares an image; the entry's reader in the program.
using Reader = std::function<Result<Image>(const std::filesystem::path&)>;
// Stores an accepted path for the next start.
using Remember = std::function<Result<void>(const std::filesystem::path&)>;

struct Entry {
    std::filesystem::path path;
    bool folder = false;
    bool operator==(const Entry&) const = default;
};

// The folder's sub-folders (links followed), then its .bin files in any
// letter case, each group sorted by path as bytes; or why it cannot be listed.
Result<std::vector<Entry>> entries(const std::filesystem::path& folder);

// The user's home folder from the values of HOME and USERPROFILE (null when
// unset).
std::optional<std::filesystem::path> home_folder(const char* home, const char* userprofile);

// Where browsing starts: the given path's folder when it exists, else the
// home folder, else the working folder; canonical when it can be made so.
std::filesystem::path start_folder(const std::filesystem::path& given,
                                   const std::optional<std::filesystem::path>& home);

// What the widgets asked for during one frame.
struct Requests {
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> file;
    bool cancel = false;
};

// Everything the window shows, without the window.
struct Browser {
    std::optional<std::filesystem::path> home;
    std::filesystem::path folder;
    Result<std::vector<Entry>> listing;
    std::string folder_text;
    std::string file_text;
    std::string message;

    Browser(const std::filesystem::path& given, std::string error, std::optional<std::filesystem::path> home_path);

    // Shows `path` (canonical when it can be made so) and lists it again.
    void show(const std::filesystem::path& path);
    // The shown folder's parent; none at the root.
    std::optional<std::filesystem::path> parent() const;
};

struct Cancelled {};
using Outcome = std::variant<Cancelled, Image>;

// Acts on one frame's requests: cancelled, an accepted image (its path
// remembered), or none while the window stays.
std::optional<Outcome> handle(Browser& browser, const Requests& requests, const Reader& read,
                              const Remember& remember);

// The picker's widgets, filling `requests`.
void build(gui::Ui& ui, Browser& browser, Requests& requests);

// Opens the picker window for `path`, which failed to read with `error`
// (an empty path when none was found): the accepted image, none when the
// user cancels, or why the window could not be set up.
Result<std::optional<Image>> pick_rom(const std::filesystem::path& path, const std::string& error, const Reader& read,
                                      const Remember& remember);

}  // namespace desktop::rom_picker
