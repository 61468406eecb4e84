#include "desktop/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/common/process.hpp"

namespace {

TEST(SaveSettings, WritesOrReportsAndGoesOn) {
    support::TempDir dir;
    settings::Settings s;
    s.volume = 70;

    desktop::SettingsFile file{dir / "settings.ini"};
    desktop::SettingsFile none;
    ::testing::internal::CaptureStderr();
    desktop::save_settings(file, s);
    desktop::save_settings(none, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(support::read_file(dir / "settings.ini"), s.to_ini());

    support::write_file(dir / "file", "x");
    const auto blocked = dir.path() / "file" / "settings.ini";
    desktop::SettingsFile into_file{blocked};
    ::testing::internal::CaptureStderr();
    desktop::save_settings(into_file, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "settings: could not save " + blocked.string() + ": Not a directory\n");
}

// A file that could not be read is kept as settings.ini.bak by the first
// save, which then writes the settings in force; later saves only write.
TEST(SaveSettings, AnUnreadableFileIsKeptBeforeTheFirstSave) {
    support::TempDir dir;
    const auto path = dir / "settings.ini";
    const std::string mine = "# r\xe9glages\n[display]\nscale = 5\n";
    support::write_file(path, mine);
    desktop::SettingsFile file{path, true};
    settings::Settings s;
    s.volume = 40;
    ::testing::internal::CaptureStderr();
    desktop::save_settings(file, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(file.unreadable);
    EXPECT_EQ(support::read_file(dir / "settings.ini.bak"), mine);
    EXPECT_EQ(support::read_file(path), s.to_ini());

    s.volume = 50;
    desktop::save_settings(file, s);
    EXPECT_EQ(support::read_file(dir / "settings.ini.bak"), mine);
    EXPECT_EQ(support::read_file(path), s.to_ini());

    // When the file cannot be kept, it is not replaced either.
    support::write_file(path, mine);
    std::filesystem::remove(dir / "settings.ini.bak");
    std::filesystem::create_directories(dir / "settings.ini.bak" / "x");
    desktop::SettingsFile stuck{path, true};
    ::testing::internal::CaptureStderr();
    desktop::save_settings(stuck, s);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("settings: could not keep " + path.string() + " as " + path.string() + ".bak: "))
        << err;
    EXPECT_TRUE(err.ends_with("; settings not saved\n")) << err;
    EXPECT_TRUE(stuck.unreadable);
    EXPECT_EQ(support::read_file(path), mine);
}

// A FIFO where the settings belong is refused unread at start, and the first
// save keeps it as the backup before writing the settings in force.
TEST(SaveSettings, AFifoInPlaceOfTheFileIsKeptAsTheBackup) {
    support::TempDir dir;
    const auto path = dir / "settings.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const auto loaded = settings::Settings::load(path);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), "not a regular file");

    desktop::SettingsFile file{path, true};
    settings::Settings s;
    s.volume = 40;
    ::testing::internal::CaptureStderr();
    desktop::save_settings(file, s);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::filesystem::symlink_status(dir / "settings.ini.bak").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(support::read_file(path), s.to_ini());
}

}  // namespace
