#include "base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

namespace file_io {

std::optional<std::string> refusal(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return system_text(EISDIR);
    return std::string(NOT_REGULAR);
}

namespace {

// Links followed in one chain before it counts as a loop, as the kernel does.
constexpr int MAX_LINKS = 40;

// Reads the whole file, never more than max_bytes + 1 bytes of it; a missing
// file gives an empty optional. With `regular_only`, anything but a regular
// file is refused by its type before it is opened, and again on the opened
// descriptor (the name may have changed hands in between).
Result<std::optional<std::string>> read_whole(const std::filesystem::path& path, std::size_t max_bytes,
                                              const std::string& too_long, bool regular_only) {
    if (regular_only) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return std::optional<std::string>();
            return fail(system_text(errno));
        }
        if (auto refused = refusal(st.st_mode)) return fail(std::move(*refused));
    }
    // O_NONBLOCK only for the open: a FIFO without a writer would otherwise
    // block it forever. Reads block as usual.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(system_text(error));
    }
    if (regular_only) {
        if (auto refused = refusal(st.st_mode)) {
            ::close(fd);
            return fail(std::move(*refused));
        }
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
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

// Writes all of `bytes` to the descriptor and flushes them to disk, then
// closes it; the first failure is returned.
Result<void> write_and_close(int fd, std::string_view bytes, Result<void> result = {}) {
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

// Opens the temporary file of a save for writing, created or emptied. A
// symbolic link left at its name is removed rather than written through; a
// folder or any other file that is not a regular one is refused.
Result<int> open_temporary(const std::filesystem::path& tmp) {
    struct stat st {};
    if (::lstat(tmp.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return fail(system_text(errno));
        } else if (auto refused = refusal(st.st_mode)) {
            return fail(std::move(*refused));
        }
    }
    // No link followed, and no wait for a reader should a FIFO have taken
    // the name since.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                          0666);
    if (fd < 0) return fail(system_text(errno));
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(system_text(error));
    }
    if (auto refused = refusal(st.st_mode)) {
        ::close(fd);
        return fail(std::move(*refused));
    }
    return fd;
}

}  // namespace

std::string system_text(int error) { return std::generic_category().message(error); }

Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long) {
    auto data = read_whole(path, max_bytes, too_long, false);
    if (!data) return fail(std::move(data).error());
    if (!*data) return fail(system_text(ENOENT));
    return std::move(**data);
}

Result<std::optional<std::string>> read_regular_if_exists(const std::filesystem::path& path, std::size_t max_bytes,
                                                          const std::string& too_long) {
    return read_whole(path, max_bytes, too_long, true);
}

std::string exceeds(std::size_t max_bytes) { return fmt::format("file exceeds {} MiB", max_bytes >> 20); }

Result<void> write_whole(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_text(errno));
    return write_and_close(fd, bytes);
}

Result<std::filesystem::path> link_target(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;
            return fail(system_text(errno));
        }
        if (!S_ISLNK(st.st_mode)) return at;
        if (links == MAX_LINKS) return fail(system_text(ELOOP));
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec) return fail(ec.message());
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
}

Result<std::optional<std::string>> remove_through_link(const std::filesystem::path& path) {
    auto target = link_target(path);
    if (!target) return fail(std::move(target).error());
    struct stat st {};
    if (::lstat(target->c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(system_text(errno));
    }
    if (auto refused = refusal(st.st_mode)) return refused;
    if (::unlink(target->c_str()) != 0 && errno != ENOENT) return fail(system_text(errno));
    return std::optional<std::string>();
}

std::filesystem::path appended_tmp(const std::filesystem::path& target) {
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    return tmp;
}

namespace {

// Makes `folder` and its missing parents. A link on the way to a folder that
// does not exist is named with the folder it links to; the link that is
// `folder` itself only when the caller's message does not name `folder`.
Result<void> make_folders(const std::filesystem::path& folder, bool caller_names_folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return {};
    // A link to a folder not made yet is taken for a file in the way ("File
    // exists"). Below such a link nothing can be looked up, so the first
    // link found going up from the folder is the one.
    if (ec == std::errc::file_exists) {
        for (std::filesystem::path at = folder; at.has_relative_path(); at = at.parent_path()) {
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
            if (::stat(at.c_str(), &st) == 0 || errno != ENOENT) break;
            auto target = link_target(at);
            if (!target) break;
            const std::string missing = fmt::format("the folder it links to is missing ({})", target->string());
            return fail(caller_names_folder && at == folder ? missing : named(at, missing));
        }
    }
    return fail(ec.message());
}

}  // namespace

Result<void> make_folders(const std::filesystem::path& folder) { return make_folders(folder, true); }

std::string named(const std::filesystem::path& path, std::string_view why) {
    return fmt::format("{}: {}", path.string(), why);
}

Result<void> replace_whole(const std::filesystem::path& path, std::string_view bytes, TemporaryName temporary) {
    if (const auto parent = path.parent_path(); !parent.empty()) {
        if (auto made = make_folders(parent, false); !made) return made;
    }
    auto target = link_target(path);
    if (!target) return fail(std::move(target).error());
    // The bits of the file the user sees (through a link, the link's file).
    std::optional<mode_t> mode;
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0) {
        if (auto refused = refusal(st.st_mode)) return fail(std::move(*refused));
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        return fail(system_text(errno));
    }
    const std::filesystem::path tmp = temporary(*target);
    auto fd = open_temporary(tmp);
    if (!fd) return fail(std::move(fd).error());
    Result<void> set;
    // Set on the open file: bits that forbid writing do not stop this write.
    if (mode && ::fchmod(*fd, *mode) != 0) set = fail(system_text(errno));
    Result<void> written = write_and_close(*fd, bytes, std::move(set));
    if (written && ::rename(tmp.c_str(), target->c_str()) != 0) written = fail(system_text(errno));
    if (!written) ::unlink(tmp.c_str());
    return written;
}

}  // namespace file_io
