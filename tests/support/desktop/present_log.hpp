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
// `presented FILE` prints how many pictures the loop has presented since its
// first (one timing line each), and `wait_presents FILE N` waits until N more
// than when it was called have been presented, saying so and failing after a
// minute. The loop reads its events at the start of a pass and writes the
// line after that pass's present, so of two lines written after a call, the
// second comes from a pass that saw every event sent before the call: a key
// or a click sent, then `wait_presents FILE 2`, has been drawn with. (Dear
// ImGui shows a window that sizes itself one frame after it first asks:
// wait for 3 before looking at one just opened.)
inline constexpr const char* TICKS_SH = R"sh(
reported_ticks() {
  rt_t=$(grep -E '^[0-9]+,[0-9]+,[0-9]+,(display|clock),[0-9]+$' "$1" 2>/dev/null | tail -n 1 | cut -d, -f3)
  echo "${rt_t:-0}"
}
wait_ticks() {
  wt_end=$(($(date +%s) + 60))
  while [ "$(reported_ticks "$1")" -lt "$2" ]; do
    [ "$(date +%s)" -ge "$wt_end" ] && { echo "tick $2 not reached in a minute: $(reported_ticks "$1")"; return 1; }
    sleep 0.05
  done
}
presented() {
  pr_n=$(grep -cE '^[0-9]+,[0-9]+,[0-9]+,(display|clock),[0-9]+$' "$1" 2>/dev/null)
  echo "${pr_n:-0}"
}
wait_presents() {
  wp_want=$(($(presented "$1") + $2))
  wp_end=$(($(date +%s) + 60))
  while [ "$(presented "$1")" -lt "$wp_want" ]; do
    [ "$(date +%s)" -ge "$wp_end" ] && { echo "$2 more pictures not presented in a minute"; return 1; }
    sleep 0.05
  done
}
)sh";

}  // namespace support
