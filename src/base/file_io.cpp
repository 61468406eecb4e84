#include "base/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace file_io {

std::string system_text(int error) { return std::generic_category().message(error); }

Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long) {
    // O_NONBLOCK only for the open: a FIFO without a writer would otherwise
    // block it forever. Reads block as usual.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(system_text(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto result = read_stream_bounded(
        [fd](std::span<char> buffer) -> Result<std::size_t> {
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EINTR) return fail(system_text(errno));
            }
        },
        max_bytes, too_long);
    ::close(fd);
    return result;
}

}  // namespace file_io
