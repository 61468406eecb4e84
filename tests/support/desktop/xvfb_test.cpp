// The window scripts' send helper: a send that fails stops the program the
// script started, names its step and ends the script with a failure, the
// closing key's sends included.

#include "support/desktop/xvfb.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/common/process.hpp"

namespace {

TEST(SendHelper, AFailedSendNamesItsStepAndStopsTheRun) {
    struct Case {
        const char* send;
        std::string out;
    };
    // No X server answers on this display, so every xdotool call fails.
    for (const Case& c : {Case{"send F12 key --window \"$wid\" F12", "xdotool F12 failed: exit 1\n"},
                          Case{"send_closing Escape", "xdotool the window's focus for Escape failed: exit 1\n"}}) {
        SCOPED_TRACE(c.send);
        // The started program's end is told by the script's last words.
        const std::string script = std::string(support::SEND_SH) +
                                   "sleep 60 & pid=$!\n"
                                   "wid=1\n"
                                   "trap 'wait \"$pid\"; echo \"program ended: $?\"' EXIT\n" +
                                   c.send + "\necho after the send\n";
        const auto run = support::run("/bin/sh", {"-c", script}, {{"DISPLAY", ":4095"}});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out + "program ended: 143\n");
    }
}

}  // namespace
