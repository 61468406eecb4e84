#include "base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

namespace file_io {

namespace {

// Reads the whole file, never more than max_bytes + 1 bytes of it; a missing
// file gives an empty optional.
Result<std::optional<std::string>> read_whole(const std::filesystem::path& path, std::size_t max_bytes,
                                              const std::string& too_long) {
    // O_NONBLOCK only for the open: a FIFO without a writer would otherwise
    // block it forever. Reads block as usual.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(system_text(errno));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A regular file's size refuses a long file before anything is read, and
    // saves the growing copies of a large read.
    std::size_t expected = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
            ::close(fd);
            return fail(too_long);
        }
        expected = static_cast<std::size_t>(st.st_size) + 1;
    }
    auto data = read_stream_bounded(
        [fd](std::span<char> buffer) -> Result<std::size_t> {
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EINTR) return fail(system_text(errno));
            }
        },
        max_bytes, too_long, expected);
    ::close(fd);
    if (!data) return fail(std::move(data).error());
    return std::optional<std::string>(std::move(*data));
}

}  // namespace

std::string system_text(int error) { return std::generic_category().message(error); }

Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long) {
    auto data = read_whole(path, max_bytes, too_long);
    if (!data) return fail(std::move(data).error());
    if (!*data) return fail(system_text(ENOENT));
    return std::move(**data);
}

Result<std::optional<std::string>> read_bounded_if_exists(const std::filesystem::path& path, std::size_t max_bytes,
                                                          const std::string& too_long) {
    return read_whole(path, max_bytes, too_long);
}

std::string exceeds(std::size_t max_bytes) { return fmt::format("file exceeds {} MiB", max_bytes >> 20); }

Result<void> write_whole(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<std::filesystem::perms> mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_text(errno));
    Result<void> result;
    // Set on the open file: bits that forbid writing do not stop this write.
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode & std::filesystem::perms::mask)) != 0)
        result = fail(system_text(errno));
    std::size_t done = 0;
    while (result && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n >= 0) done += static_cast<std::size_t>(n);
        else if (errno != EINTR) result = fail(system_text(errno));
    }
    if (result && ::fsync(fd) != 0) result = fail(system_text(errno));
    if (::close(fd) != 0 && result) result = fail(system_text(errno));
    return result;
}

}  // namespace file_io
