#include "game/practice/rules.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PracticeTime, ShowsMinutesSecondsAndHundredthsOfTicks) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00:00.00"},       {1, "00:00.01"},       {2, "00:00.03"},      {59, "00:00.98"},
        {60, "00:01.00"},      {3600, "01:00.00"},    {216001, "60:00.01"}, {6000000, "1666:40.00"},
        {3599, "00:59.98"},
    };
    for (const auto& [ticks, text] : cases) EXPECT_EQ(practice::time(ticks), text) << ticks;
}

TEST(PracticeUnlocked, FollowsCompletedStagesOrTheRoundsClearAchievement) {
    profile::Data data;
    data.completed_stages = {"3-2"};
    data.unlocked = {{3, 0}, {7, 0}};
    struct Case {
        stage::id::StageId stage;
        bool unlocked;
    };
    const Case cases[] = {
        {{3, 2, 0}, true},
        {{3, 2, 4}, true},   // the part is not in the key
        {{3, 1, 0}, false},  // round 3's clear (achievement 2) is not unlocked
        {{4, 1, 0}, true},   // achievement 3: clear round 4
        {{4, 3, 0}, true},
        {{5, 1, 0}, false},
        {{0, 1, 0}, false},
        {{8, 1, 0}, false},  // achievement 7 is not a round clear
    };
    for (const Case& c : cases) EXPECT_EQ(practice::unlocked(data, c.stage), c.unlocked) << fmt::format("{}", c.stage);
}

}  // namespace
