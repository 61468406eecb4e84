#pragma once

#include <sys/types.h>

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

// The message for a file the program keeps that is not a regular file.
inline constexpr std::string_view NOT_REGULAR = "not a regular file";

// Why a file of this type (`st_mode`) is not read, replaced or deleted: the
// system's "Is a directory" for a folder, NOT_REGULAR for anything else that
// is not a regular file; none for a regular file.
std::optional<std::string> refusal(mode_t mode);

// Reads a file the program keeps for the user (settings, profile, saves, the
// window layout) whole, as read_bounded does, but only a regular file,
// symbolic links followed. A file that does not exist (a link to nothing
// included) is no error but an empty result. A folder fails with the
// system's "Is a directory" and anything else (a FIFO, a device, a socket)
// with NOT_REGULAR, told by its type before it is opened: nothing is read
// from it and nothing waits on it.
Result<std::optional<std::string>> read_regular_if_exists(const std::filesystem::path& path, std::size_t max_bytes,
                                                          const std::string& too_long);

// "file exceeds N MiB", the message of a limit of N MiB.
std::string exceeds(std::size_t max_bytes);

// Creates or truncates the file and writes `bytes` to disk (flushed with
// fsync). A new file gets 0666 less the process's mask.
Result<void> write_whole(const std::filesystem::path& path, std::string_view bytes);

// The file that saving to `path` replaces: `path` itself, or, when it is a
// symbolic link, the file at the end of its chain of links, each relative
// link read against the folder that holds it. A link to nothing names the
// file a save creates there. Fails with the system's text when the chain
// cannot be followed (a loop, a folder that cannot be read).
Result<std::filesystem::path> link_target(const std::filesystem::path& path);

// Deletes the regular file at `path`; through a symbolic link, the file at
// the end of its chain goes and the link stays, for the next save to write
// through. A file that is not there is no error. Anything else there (a
// folder, a FIFO, a device, a socket) holds nothing the program saved: it is
// left exactly as it is, links and all, and the result says why ("Is a
// directory", NOT_REGULAR); the result is empty when nothing is left.
// Fails with the system's text when the file cannot be deleted.
Result<std::optional<std::string>> remove_through_link(const std::filesystem::path& path);

// Makes `folder` and its missing parents, as every save and output folder
// is made, for a caller whose message names `folder`. Fails with the
// system's text ("Not a directory"), except for a symbolic link on the way
// to a folder that does not exist: "<link>: the folder it links to is
// missing (<target>)", and when that link is `folder` itself, which the
// caller names, "the folder it links to is missing (<target>)".
Result<void> make_folders(const std::filesystem::path& folder);

// "<path>: <why>", the message of a failure of the file at `path`.
std::string named(const std::filesystem::path& path, std::string_view why);

// The temporary file a save writes before renaming it over `target`.
using TemporaryName = std::filesystem::path (*)(const std::filesystem::path& target);

// The temporary name most saves use: the target with ".tmp" appended.
std::filesystem::path appended_tmp(const std::filesystem::path& target);

// Replaces the file at `path` whole, so that no reader ever sees a part of
// it: the missing folders of `path` are made (as make_folders does, a link
// among them to a folder that does not exist named even when it is the
// file's own folder), `bytes` written to the temporary file
// `temporary(target)` beside the file link_target names, flushed to disk and
// renamed over that file. A symbolic link at `path` stays a link, and the
// file it names gets the new bytes. The permission bits of the file replaced
// are kept. A target or temporary name taken by a folder ("Is a directory")
// or by anything else that is not a regular file (NOT_REGULAR) is refused
// and left alone; nothing is opened that could wait on a reader. A failed
// save leaves no temporary file behind.
Result<void> replace_whole(const std::filesystem::path& path, std::string_view bytes, TemporaryName temporary);

}  // namespace file_io
