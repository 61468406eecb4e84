/*
 * Captures the process's standard error in a file and reads the timing lines back from it.
 * PresentLog points descriptor 2 at the file for its life and restores it afterwards. ticks and
 * wait_ticks reread the file and take the tick count of the last complete timing line.
 * without_timing_lines strips the header and the timing lines, so that the remaining output can be
 * compared.
 */
#include "support/desktop/present_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <thread>
#include <vector>

#include "support/common/process.hpp"

namespace support {

namespace {

// The tick count of one timing line (present_us,period_us,ticks,
// display|clock,underrun frames), or of the header line's none.
std::optional<std::uint64_t> line_ticks(std::string_view line) {
    // Splits on every comma and keeps empty fields, so "1,2,3,clock,0" gives five fields and
    // "a,,b" gives three.
    std::vector<std::string_view> fields;
    for (std::string_view rest = line;;) {
        const std::size_t comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // A line counts only with exactly five fields and display or clock in the fourth. The header
    // fails this check, since its fourth field is pacing.
    if (fields.size() != 5 || (fields[3] != "display" && fields[3] != "clock")) return std::nullopt;
    std::uint64_t ticks = 0;
    const auto [at, error] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), ticks);
    // The whole third field must be digits: "12x" and "" are rejected, and "12" gives 12.
    if (error != std::errc() || at != fields[2].data() + fields[2].size() || fields[2].empty()) return std::nullopt;
    return ticks;
}

constexpr std::string_view HEADER = "present_us,period_us,ticks,pacing,audio_underrun_frames";

}  // namespace

std::optional<std::uint64_t> last_reported_ticks(std::string_view text) {
    std::optional<std::uint64_t> last;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) break;  // a line still being written
        // Each later timing line replaces the count of an earlier one.
        if (const auto ticks = line_ticks(text.substr(0, end))) last = ticks;
        text.remove_prefix(end + 1);
    }
    return last;
}

std::string without_timing_lines(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A kept last line that has no newline is copied without one.
        if (line != HEADER && !line_ticks(line)) {
            kept += line;
            if (end != std::string_view::npos) kept += '\n';
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return kept;
}

PresentLog::PresentLog(std::filesystem::path file) : file_(std::move(file)) {
    // Pending stderr output is flushed before the switch, so it reaches the old destination.
    std::fflush(stderr);
    // Keeps a copy of the original descriptor so that it can be restored later.
    saved_ = ::dup(2);
    // O_APPEND keeps each write at the end of the file. dup2 clears close-on-exec on descriptor 2,
    // so spawned programs still inherit the file as their stderr.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    // If the file cannot be opened, stderr is left as it was.
    if (fd >= 0) {
        ::dup2(fd, 2);
        ::close(fd);
    }
}

PresentLog::~PresentLog() {
    // Flushes what was buffered into the file before the original descriptor comes back.
    std::fflush(stderr);
    if (saved_ >= 0) {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
}

std::optional<std::uint64_t> PresentLog::ticks() const { return last_reported_ticks(text()); }

bool PresentLog::wait_ticks(std::uint64_t count, std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A log with no timing line counts as zero ticks. The file is reread every 5 ms until the
    // deadline.
    while (ticks().value_or(0) < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string PresentLog::text() const {
    std::error_code ec;
    // A missing file reads as empty instead of failing.
    if (!std::filesystem::exists(file_, ec)) return {};
    return read_file(file_);
}

}  // namespace support
