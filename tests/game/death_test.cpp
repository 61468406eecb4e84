/*
 * Tests death::Death::update. Each call advances a 16-bit counter by 32 and returns a Step: the
 * sound events to play, whether play is held, and whether the death is finished. The Step depends
 * on the pose, the counter value before the call, the lives left and the button. A table pins
 * single counter values, and a full run checks the whole sequence and the counter's wraparound.
 */
#include "game/death.hpp"

#include <gtest/gtest.h>

namespace {

using death::Death;

// The step at counter value c.
death::Step at(std::uint64_t pose, std::uint16_t c, std::uint8_t lives, bool button) {
    Death d{pose, c};
    const auto step = d.update(lives, button);
    // Every update advances the counter by exactly 32, whatever the Step.
    EXPECT_EQ(d.counter, static_cast<std::uint16_t>(c + 32));
    return step;
}

TEST(Death, CounterSoundsHoldsAndEnds) {
    struct Case {
        const char* name;
        std::uint64_t pose;
        std::uint16_t counter;
        std::uint8_t lives;
        bool button;
        death::Step step;
    };
    // Each expected Step is {events, hold, finished}. Pose 43 never holds, and with no lives the
    // button does not end the death before $2B00.
    const Case cases[] = {
        {"jingle", 41, 0x0800, 2, false, {{25}, false, false}},
        {"last life's jingle", 41, 0x0800, 0, false, {{24}, false, false}},
        {"fade out", 41, 0x0020, 2, false, {{26}, false, false}},
        {"held", 41, 0x0000, 2, true, {{}, true, false}},
        {"held to $4e0", 41, 0x04E0, 2, false, {{}, true, false}},
        {"a fall never holds", 43, 0x0040, 2, false, {{}, false, false}},
        {"waits", 41, 0x0500, 2, false, {{}, false, false}},
        {"button ends it", 41, 0x0500, 2, true, {{26}, false, true}},
        {"no lives: the button waits", 41, 0x1000, 0, true, {{}, false, false}},
        {"always ends at $2b00", 41, 0x2B00, 0, false, {{26}, false, true}},
        {"and within $2bxx", 41, 0x2BE0, 0, false, {{26}, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.pose, c.counter, c.lives, c.button), c.step) << c.name;
}

TEST(Death, ARunWithoutAButtonEndsAfter344Steps) {
    Death d{41, 0};
    int steps = 0;
    int held = 0;
    std::vector<std::uint8_t> events;
    for (;;) {
        const auto s = d.update(3, false);
        ++steps;
        held += s.hold;
        events.insert(events.end(), s.events.begin(), s.events.end());
        if (s.finished) break;
    }
    // The counter visits 0, 32, …, 0x2B00, which is 344 + 1 = 345 calls; the last one finishes.
    EXPECT_EQ(steps, 0x2B00 / 32 + 1);
    // The counter values 0 through $4E0 are 40 steps. Leaving out the fade-out step at $20 gives
    // 39.
    EXPECT_EQ(held, 0x500 / 32 - 1);  // every step below $500 but $20
    // The sounds in order: 26 at $20, 25 at $800, and 26 at the end.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{26, 25, 26}));
    // The counter wraps at 16 bits.
    Death w{41, 0xFFE0};
    w.update(1, false);
    EXPECT_EQ(w.counter, 0);
}

}  // namespace
