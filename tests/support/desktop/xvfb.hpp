#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"

namespace support {

// A private X server (Xvfb, one screen, 1920 x 1080 x 24 unless asked) for the life of the
// object, with DISPLAY pointing at it and the leak check off for programs
// started against it; stopped and both restored at the end. `display()` is empty when the server could not be started.
class Xvfb {
public:
    // `screen` as Xvfb's -screen takes it: width x height x depth.
    explicit Xvfb(const std::string& screen = "1920x1080x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::optional<ScopedEnv> env_;
};

// The X window id of an SDL window, in decimal as the X tools take it;
// empty when SDL cannot tell.
std::string x11_window_id(SDL_Window* window);

// Waits until the X server has carried out everything SDL asked of it so far
// (XSync on SDL's own connection), then lets SDL take the events that came
// back, such as a resize: an X tool run afterwards sees the window as SDL
// left it. False when the window is not on X11.
bool x11_sync(SDL_Window* window);

// A shell function for test scripts: `find_window [xdotool search options]
// PATTERN` prints the first matching mapped window's id, trying for up to a
// minute. Only mapped windows count: SDL may replace a window it has not yet
// shown (an OpenGL renderer does), and the id of the replaced one goes stale.
// It asks again rather than waiting inside one search: a window that goes
// away while xdotool walks the tree (SDL's short-lived helper windows) makes
// that search fail with an X error.
inline constexpr const char* FIND_WINDOW_SH = R"sh(
find_window() {
  fw_end=$(($(date +%s) + 60))
  while :; do
    fw_id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1)
    [ -n "$fw_id" ] && { echo "$fw_id"; return 0; }
    [ "$(date +%s)" -ge "$fw_end" ] && return 1
    sleep 0.1
  done
}
)sh";

// Shell functions for test scripts: `send STEP ARGS...` runs `xdotool
// ARGS...` with a ten-second limit and keeps what it printed (a window's
// name, say) in "$sent". A send that fails or runs out of time says
// "xdotool STEP failed: exit N", stops the program the script started
// ("$pid", when set) and ends the script, so the step is named where it
// failed rather than at a later wait for its effect.
//
// `send_closing KEY` presses a key that ends the program, such as Escape:
// it focuses the window "$wid", then sends the key to whichever window has
// the focus, each a step of `send`. A key sent to "$wid" by its id would be
// released to that window after the press, which may have closed it
// already; xdotool would then fail with BadWindow although the key did its
// work. Sent to the focus, neither the press nor the release names a window.
inline constexpr const char* SEND_SH = R"sh(
send() {
  sd_step=$1; shift
  sent=$(timeout 10 xdotool "$@") && return 0
  sd_status=$?
  echo "xdotool $sd_step failed: exit $sd_status"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}
send_closing() {
  send "the window's focus for $1" windowfocus --sync "$wid"
  send "$1" key "$1"
}
)sh";

// Runs an X tool (xdotool, xprop, ...) with a ten-second limit.
RunResult run_x_tool(const std::vector<std::string>& args);

}  // namespace support
