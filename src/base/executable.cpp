/*
 * Finds the running executable's absolute path using the platform's own query.
 */
#include "base/executable.hpp"

#include <cstdint>
#include <string>
#include <system_error>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace executable {

std::optional<std::filesystem::path> path() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    // The first call, given no buffer, only stores the size that is needed.
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
    return std::filesystem::path(buffer.c_str());
#else
    std::error_code ec;
    // On Linux the /proc/self/exe link names the executable.
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
#endif
}

}  // namespace executable
