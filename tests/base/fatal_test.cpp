/*
 * Checks that fatal writes exactly its message and a newline to standard error before aborting,
 * and that fail yields an error Result.
 */
#include "base/fatal.hpp"
#include "base/result.hpp"

#include <gtest/gtest.h>

TEST(FatalDeathTest, WritesTheMessageAndAborts) {
    EXPECT_DEATH(fatal("validated door metatiles"), "^validated door metatiles\n$");
}

TEST(Result, FailCarriesTheMessage) {
    Result<int> r = fail("short music header");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "short music header");
}
