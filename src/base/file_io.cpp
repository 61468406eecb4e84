#include "base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

namespace file_io {

namespace {

// Reads the whole file; a missing file gives an empty optional.
Result<std::optional<std::string>> read_whole(const std::filesystem::path& path, std::size_t max_bytes,
                                              const std::string& too_long) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(system_text(errno));
    }
    std::string data;
    // A regular file's size saves the growing copies of a large read.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= max_bytes)
        data.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buffer[65536];
    Result<std::optional<std::string>> result;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = fail(system_text(errno));
            break;
        }
        if (n == 0) {
            result = std::optional<std::string>(std::move(data));
            break;
        }
        if (static_cast<std::size_t>(n) > max_bytes - data.size()) {
            result = fail(too_long);
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string system_text(int error) { return std::generic_category().message(error); }

Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long) {
    auto data = read_whole(path, max_bytes, too_long);
    if (!data) return fail(std::move(data.error()));
    if (!*data) return fail(system_text(ENOENT));
    return std::move(**data);
}

Result<std::optional<std::string>> read_if_exists(const std::filesystem::path& path) {
    return read_whole(path, std::numeric_limits<std::size_t>::max(), {});
}

}  // namespace file_io
