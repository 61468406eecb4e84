#pragma once

// The fourteen screen codes a front-end screen names its successor by; the
// router turns each into the screen that follows.

#include <cstdint>

namespace front_end {

enum class ScreenCode : std::uint8_t {
    Intro = 0,         // the title-logo sequence, which hands over to the story
    IntroScenes = 1,   // the scene sequence (the story hands over with it)
    TohlLogo = 2,
    IntroScenes3 = 3,  // the scene sequence, as code 1
    Story = 4,
    Title = 5,
    Options = 6,
    Achievements = 7,
    Statistics = 8,
    Practice = 9,
    NewGame = 10,
    Continue = 11,
    Demo = 12,  // the attract demo, or the boot logo when none can be built
    Quit = 13,
};

}  // namespace front_end
