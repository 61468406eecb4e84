#include "app/rom_source.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "base/executable.hpp"
#include "base/file_io.hpp"
#include "base/utf8.hpp"
#include "cart/rom_regions.hpp"
#include "settings/settings.hpp"

#ifndef TAVREL_BUILD_ROM
#define TAVREL_BUILD_ROM ""
#endif

namespace rom_source {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 3> DEFAULT_NAMES{"sorvane3_us.bin", "sorvane3_eu.bin", "sorvane3_jp.bin"};
constexpr char REMEMBERED[] = "rom-path.txt";
// A remembered path longer than this is not a path.
constexpr std::size_t REMEMBERED_LIMIT = 1 << 16;

std::optional<fs::path> remembered_file() {
    auto config = settings::config_path();
    if (!config) return std::nullopt;
    return config->parent_path() / REMEMBERED;
}

// The path the picker remembered, taken unchanged (a trailing line break
// names another file). Only a regular file is read; one that cannot be read
// (a FIFO, a device, a folder, a long or garbled file) is named on standard
// error and passed over.
std::optional<fs::path> remembered_path() {
    const auto file = remembered_file();
    if (!file) return std::nullopt;
    auto text = file_io::read_regular_if_exists(*file, REMEMBERED_LIMIT, "too long");
    if (text && *text && !utf8::valid(**text)) text = fail(std::string("not valid UTF-8 text"));
    if (!text) {
        const std::string line =
            fmt::format("warning: could not read remembered ROM path: {}\n", file_io::named(*file, text.error()));
        std::fwrite(line.data(), 1, line.size(), stderr);
        return std::nullopt;
    }
    if (!*text) return std::nullopt;
    return fs::path(std::move(**text));
}

bool usable(const fs::path& candidate) {
    std::error_code ec;
    return !candidate.empty() && fs::is_regular_file(candidate, ec);
}

// The file's bytes, read straight into one buffer of the dump's size: fresh
// pages are touched once. A file that changed size since it was measured
// comes back shorter or longer and fails identification.
Result<std::vector<std::uint8_t>> read_dump(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(file_io::system_text(errno));
    std::vector<std::uint8_t> image(rom::regions::DUMP_SIZE + 1);
    std::size_t got = 0;
    int error = 0;
    while (got < image.size()) {
        const ssize_t n = ::read(fd, image.data() + got, image.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (error != 0) return fail(file_io::system_text(error));
    image.resize(got);
    return image;
}

}  // namespace

std::optional<fs::path> resolve(const std::optional<fs::path>& rom) {
    if (rom) return *rom;
    if (const char* env = std::getenv("TAVREL_ROM"); env && *env) return fs::path(env);

    std::vector<fs::path> candidates;
    if (auto exe = executable::path(); exe && exe->has_parent_path()) {
        const fs::path dir = exe->parent_path();
        for (const char* name : DEFAULT_NAMES) candidates.push_back(dir / name);
        // Inside an application bundle: .../X.app/Contents/MacOS/exe.
        if (dir.filename() == "MacOS") {
            const fs::path beside_bundle = dir.parent_path().parent_path().parent_path();
            for (const char* name : DEFAULT_NAMES) candidates.push_back(beside_bundle / name);
        }
    }
    for (const auto& candidate : candidates) {
        if (usable(candidate)) return candidate;
    }
    // The remembered file is read only when it is needed.
    if (auto remembered = remembered_path(); remembered && usable(*remembered)) return remembered;
    // The build tree keeps an image in "rom" beside the source folder.
    if (const fs::path built(TAVREL_BUILD_ROM); usable(built)) return built;
    return std::nullopt;
}

Result<std::vector<std::uint8_t>> read(const fs::path& path) {
    // Only a regular file's size is asked: a device or a FIFO is refused by
    // its type, as the user's other files are.
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0) {
        if (auto refused = file_io::refusal(st.st_mode)) return fail(file_io::named(path, *refused));
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail(fmt::format("{}: {}", path.string(), ec.message()));
    if (size != rom::regions::DUMP_SIZE) {
        return fail(fmt::format("{}: {} bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge "
                                "image (.bin).",
                                path.string(), size));
    }
    auto bytes = read_dump(path);
    if (!bytes) return fail(fmt::format("{}: {}", path.string(), bytes.error()));
    std::vector<std::uint8_t> image = std::move(*bytes);
    auto region = rom::regions::identify(image);
    if (!region) return fail(fmt::format("{}: {}", path.string(), region.error()));
    const std::string line = fmt::format("ROM: {} \u2014 native 60 Hz timing\n", rom::regions::display_name(*region));
    std::fwrite(line.data(), 1, line.size(), stderr);
    return rom::regions::prepare(std::move(image));
}

Result<void> remember(const fs::path& path) {
    auto target = remembered_file();
    if (!target) return {};
    std::error_code ec;
    const fs::path absolute = fs::canonical(path, ec);
    if (ec) return fail(file_io::named(path, ec.message()));
    const std::string text = absolute.string();
    if (!utf8::valid(text)) return fail("The ROM path cannot be saved as UTF-8.");
    // Saved as the settings are: a linked file stays linked, and a FIFO or a
    // device in its place is refused, not written into.
    auto saved = file_io::replace_whole(*target, text, file_io::appended_tmp);
    if (!saved) return fail(file_io::named(*target, saved.error()));
    return {};
}

}  // namespace rom_source
