#include "settings/settings.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/file_io.hpp"
#include "base/utf8.hpp"
#include "settings/text.hpp"

namespace settings {
namespace {

// The variable's value when it is set and not empty.
std::optional<std::filesystem::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> config_path() {
    if (auto file = env_path(std::string(CONFIG_ENV).c_str())) return file;
#ifdef __APPLE__
    if (auto home = env_path("HOME")) return *home / "Library" / "Application Support" / "tavrel" / "settings.ini";
#else
    // The XDG base directory rules: $XDG_CONFIG_HOME, else ~/.config.
    if (auto xdg = env_path("XDG_CONFIG_HOME")) return *xdg / "tavrel" / "settings.ini";
    if (auto home = env_path("HOME")) return *home / ".config" / "tavrel" / "settings.ini";
#endif
    return std::nullopt;
}

std::size_t Settings::frame_width() const { return widescreen ? 398 : 320; }

float Settings::gain() const {
    if (muted) return 0.0f;
    return static_cast<float>(std::min<std::uint8_t>(volume, MAX_VOLUME)) / 100.0f;
}

std::optional<bool> parse_bool(std::string_view text) {
    for (std::string_view yes : {"1", "true", "yes", "on"}) {
        if (text::equal_ignoring_ascii_case(text, yes)) return true;
    }
    for (std::string_view no : {"0", "false", "no", "off"}) {
        if (text::equal_ignoring_ascii_case(text, no)) return false;
    }
    return std::nullopt;
}

std::vector<std::string> parse_list(std::string_view text) {
    std::vector<std::string> list;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = text::trim(text.substr(0, comma));
        if (!piece.empty()) list.emplace_back(piece);
        if (comma == std::string_view::npos) return list;
        text.remove_prefix(comma + 1);
    }
}

Result<Loaded> Settings::load(const std::filesystem::path& path) {
    auto bytes = file_io::read_regular_if_exists(path, MAX_FILE_BYTES, file_io::exceeds(MAX_FILE_BYTES));
    if (!bytes) return fail(std::move(bytes).error());
    if (!*bytes) return Loaded{};
    if (!utf8::valid(**bytes)) return fail("not valid UTF-8 text");
    return parse(**bytes);
}

Result<void> Settings::save(const std::filesystem::path& path) const {
    // A path naming a folder would leave "<folder>.tmp" behind the failed rename.
    if (path.filename().empty()) return fail(file_io::system_text(EISDIR));
    return file_io::replace_whole(path, to_ini(), file_io::appended_tmp);
}

namespace {

// The backup of `file`, the file at the end of the links at `path`: beside
// it, and through links named as the folder it is in (not "config/../x").
Result<std::filesystem::path> backup_of(const std::filesystem::path& path, const std::filesystem::path& file) {
    std::filesystem::path backup = file;
    if (file != path) {
        std::error_code ec;
        backup = std::filesystem::weakly_canonical(file, ec);
        if (ec) return fail(ec.message());
    }
    backup += ".bak";
    return backup;
}

}  // namespace

Result<std::filesystem::path> backup_path(const std::filesystem::path& path) {
    auto file = file_io::link_target(path);
    if (!file) return fail(std::move(file).error());
    return backup_of(path, *file);
}

Result<void> back_up(const std::filesystem::path& path) {
    // Through links, the file at the end of the chain is kept beside itself;
    // the links stay, and the save after this writes through them.
    auto file = file_io::link_target(path);
    if (!file) return fail(std::move(file).error());
    struct stat st {};
    if (::lstat(file->c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return fail(file_io::system_text(errno));
    }
    // Only a regular file holds settings to keep. Anything else there, or
    // where a link there leads, is left as it is (the save then refuses it).
    if (file_io::refusal(st.st_mode)) return {};
    auto backup = backup_of(path, *file);
    if (!backup) return fail(std::move(backup).error());
    // The rename would delete whatever else holds the backup's name; a link
    // there goes, never what it names.
    if (::lstat(backup->c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (auto refused = file_io::refusal(st.st_mode)) return fail(file_io::named(*backup, *refused));
    }
    if (std::rename(file->c_str(), backup->c_str()) != 0 && errno != ENOENT) {
        return fail(file_io::system_text(errno));
    }
    return {};
}

}  // namespace settings
