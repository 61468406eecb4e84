#include "art_pack/zip_pack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include <cerrno>
#include <span>
#include <vector>

#include "art_pack/source.hpp"
#include "art_pack/zip_count.hpp"
#include "base/file_io.hpp"
#include "base/try.hpp"

namespace art_pack::source {
namespace {

// Unix file-type bits of a symbolic link, in the upper half of an entry's
// external attributes when the archive was made on Unix.
constexpr std::uint32_t SYMLINK_BITS = 0120000;

std::string reader_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

void ZipPack::Close::operator()(zip* archive) const { zip_discard(archive); }

Result<ZipPack> ZipPack::open(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return fail(file_io::system_text(errno));
    if (static_cast<std::uint64_t>(status.st_size) > ZIP_SIZE_LIMIT) return fail("ZIP exceeds 1 GiB");

    // Opening without waiting, and only regular files past this point: a FIFO
    // would block, a device never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(file_io::system_text(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail("ZIP: " + reader_text(ZIP_ER_NOZIP));
    }
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (size > ZIP_SIZE_LIMIT) {
        ::close(fd);
        return fail("ZIP exceeds 1 GiB");
    }
    if (exceeds_entry_count(fd, size, ZIP_ENTRY_LIMIT)) {
        ::close(fd);
        return fail("ZIP contains too many entries");
    }
    int code = 0;
    zip* archive = zip_fdopen(fd, 0, &code);
    if (!archive) {
        ::close(fd);  // left to the caller when opening fails
        return fail("ZIP: " + reader_text(code));
    }

    ZipPack pack;
    pack.archive_.reset(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > ZIP_ENTRY_LIMIT) {
        return fail("ZIP contains too many entries");
    }
    std::vector<std::string> manifests;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        // Every entry is opened, so one the reader cannot read (encrypted, an
        // unknown method) refuses the pack even when nothing names it.
        zip_file_t* entry = zip_fopen_index(archive, index, 0);
        if (!entry) return fail(fmt::format("ZIP: {}", zip_strerror(archive)));
        zip_fclose(entry);
        const char* stored = zip_get_name(archive, index, 0);
        if (!stored) return fail(fmt::format("ZIP: {}", zip_strerror(archive)));
        std::string name = stored;
        const bool folder = name.ends_with('/') || name.ends_with('\\');
        while (name.ends_with('/')) name.pop_back();
        TRY(relative(name));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & SYMLINK_BITS) == SYMLINK_BITS) {
            return fail("ZIP cannot contain symbolic links");
        }
        if (folder) continue;
        if (!pack.names_.emplace(name, index).second) return fail(fmt::format("duplicate ZIP entry: {}", name));
        if (name == "pack.json" || name.ends_with("/pack.json")) manifests.push_back(name);
    }
    if (manifests.size() != 1) {
        return fail("ZIP must contain exactly one pack.json, at its root or inside a pack folder");
    }
    pack.manifest_ = manifests.front();
    pack.prefix_ = pack.manifest_.substr(0, pack.manifest_.size() - std::string_view("pack.json").size());
    return pack;
}

std::optional<std::string> ZipPack::entry(std::string_view file) const {
    std::string name = prefix_ + std::string(file);
    if (!names_.contains(name)) return std::nullopt;
    return name;
}

Result<std::string> ZipPack::read(const std::string& name, std::size_t limit) {
    const auto found = names_.find(name);
    if (found == names_.end()) return fail(fmt::format("ZIP sheet is missing: {}", name));
    zip_file_t* file = zip_fopen_index(archive_.get(), found->second, 0);
    if (!file) return fail(fmt::format("ZIP: {}", zip_strerror(archive_.get())));
    // Entry read failures (a wrong checksum at the end, damaged data) are the
    // reader's text as it stands.
    auto bytes = read_bounded(
        [file](std::span<char> buffer) -> Result<std::size_t> {
            const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
            if (got < 0) return fail(zip_file_strerror(file));
            return static_cast<std::size_t>(got);
        },
        limit);
    zip_fclose(file);
    return bytes;
}

}  // namespace art_pack::source
