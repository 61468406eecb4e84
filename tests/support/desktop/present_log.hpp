#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/common/scoped_env.hpp"

namespace support {

// The tick count of the last whole line of the desktop loop's presentation
// timing log (TAVREL_PRESENT_LOG) in `text`; none before the first.
std::optional<std::uint64_t> last_reported_ticks(std::string_view text);

// `text` without the timing log's lines: what else a run printed.
std::string without_timing_lines(std::string_view text);

// The timing log of a desktop loop run in this process: for the object's
// life TAVREL_PRESENT_LOG is set and standard error goes to a file, where the
// loop writes a line with the ticks run so far after every present. A test
// waits on that count, not on the clock.
class PresentLog {
public:
    explicit PresentLog(std::filesystem::path file);
    ~PresentLog();
    PresentLog(const PresentLog&) = delete;
    PresentLog& operator=(const PresentLog&) = delete;

    // The ticks the loop last reported; none before its first present.
    std::optional<std::uint64_t> ticks() const;
    // Waits until the loop reports at least `count` ticks; false when
    // `limit` passed first.
    bool wait_ticks(std::uint64_t count, std::chrono::seconds limit) const;
    // Everything written to standard error so far.
    std::string text() const;

private:
    std::filesystem::path file_;
    ScopedEnv env_{{{"TAVREL_PRESENT_LOG", "1"}}};
    int saved_ = -1;
};

// Shell functions for test scripts that read a run's timing log (standard
// error with TAVREL_PRESENT_LOG set): `reported_ticks FILE` prints the tick
// count of FILE's last whole timing line (0 before the first), `wait_ticks
// FILE N` waits until it reaches N, saying so and failing after a minute.
inline constexpr const char* TICKS_SH = R"sh(
reported_ticks() {
  rt_t=$(grep -E '^[0-9]+,[0-9]+,[0-9]+,(display|clock),[0-9]+$' "$1" 2>/dev/null | tail -n 1 | cut -d, -f3)
  echo "${rt_t:-0}"
}
wait_ticks() {
  wt_i=0
  while [ "$(reported_ticks "$1")" -lt "$2" ]; do
    wt_i=$((wt_i + 1))
    [ $wt_i -gt 1200 ] && { echo "tick $2 not reached in a minute: $(reported_ticks "$1")"; return 1; }
    sleep 0.05
  done
}
)sh";

}  // namespace support
