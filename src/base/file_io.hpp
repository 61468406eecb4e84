#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

// Whole-file reads for user-named files, with the system's own error text
// ("No such file or directory") as the message; callers add the path.
namespace file_io {

// The system's text for an errno value.
std::string system_text(int error);

// Reads a stream to its end, but never more than max_bytes + 1 bytes of it, so
// a stream that never ends (a device, a pipe, a decompression bomb) cannot
// exhaust memory. `read(buffer)` fills the front of the buffer and gives the
// number of bytes it put there (0 at the end) or a message. A stream longer
// than max_bytes fails with too_long. `expected`, when known, is reserved.
template <class Read>
Result<std::string> read_stream_bounded(Read&& read, std::size_t max_bytes, const std::string& too_long,
                                        std::size_t expected = 0) {
    std::string data;
    data.reserve(expected);
    char buffer[65536];
    for (;;) {
        const std::size_t room = max_bytes - data.size();
        const std::size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
        Result<std::size_t> got = read(std::span<char>(buffer, want));
        if (!got) return fail(std::move(got).error());
        if (*got == 0) return data;
        if (*got > room) return fail(too_long);
        data.append(buffer, *got);
    }
}

// Reads the file whole. A file longer than max_bytes fails with too_long:
// a regular file at once by its size, anything else (a device, a pipe)
// before more than max_bytes + 1 bytes are read. Opening does not wait for a
// writer when the path names a FIFO.
Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long);

// Reads the file whole as read_bounded does; a file that does not exist is no
// error but an empty result.
Result<std::optional<std::string>> read_bounded_if_exists(const std::filesystem::path& path, std::size_t max_bytes,
                                                          const std::string& too_long);

// "file exceeds N MiB", the message of a limit of N MiB.
std::string exceeds(std::size_t max_bytes);

// Creates or truncates the file and writes `bytes` to disk (flushed with
// fsync, so a rename over an older file never exposes a partial one). With
// `mode`, the file gets exactly those permission bits, whatever the
// process's mask; without, a new file gets 0666 less the mask.
Result<void> write_whole(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<std::filesystem::perms> mode = std::nullopt);

}  // namespace file_io
