#include "base/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace file_io {

std::string system_text(int error) { return std::generic_category().message(error); }

Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(system_text(errno));
    std::string data;
    char buffer[65536];
    Result<std::string> result;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = fail(system_text(errno));
            break;
        }
        if (n == 0) {
            result = std::move(data);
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

}  // namespace file_io
