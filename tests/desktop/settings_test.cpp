#include "desktop/settings.hpp"

#include <gtest/gtest.h>

#include "support/process.hpp"

namespace {

TEST(SaveSettings, WritesOrReportsAndGoesOn) {
    support::TempDir dir;
    settings::Settings s;
    s.volume = 70;

    ::testing::internal::CaptureStderr();
    desktop::save_settings(dir / "settings.ini", s);
    desktop::save_settings(std::nullopt, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(support::read_file(dir / "settings.ini"), s.to_ini());

    support::write_file(dir / "file", "x");
    const auto blocked = dir.path() / "file" / "settings.ini";
    ::testing::internal::CaptureStderr();
    desktop::save_settings(blocked, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "settings: could not save " + blocked.string() + ": Not a directory\n");
}

}  // namespace
