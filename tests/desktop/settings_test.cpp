#include "desktop/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/common/fifo.hpp"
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

// What is not a regular file where the settings belong (a FIFO, or a link to
// one, the way a user stops a program keeping a file) holds no settings to
// keep: it is refused unread at start, and a save neither moves it to the
// backup nor replaces it, but says so, naming the file. Nor does the backup
// ever take the place of a FIFO that holds its name.
TEST(SaveSettings, WhatIsNotARegularFileIsNeitherBackedUpNorReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool linked;
    };
    for (const Case c : {Case{"a FIFO", false}, Case{"a link to a FIFO", true}}) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        const auto path = dir / "settings.ini";
        const auto fifo = c.linked ? dir / "elsewhere.fifo" : path;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (c.linked) fs::create_symlink("elsewhere.fifo", path);
        const support::FifoReader reader(fifo);
        const auto loaded = settings::Settings::load(path);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), "not a regular file");

        desktop::SettingsFile file{path, true};
        settings::Settings s;
        s.volume = 40;
        for (int save = 0; save < 2; ++save) {
            ::testing::internal::CaptureStderr();
            desktop::save_settings(file, s);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                      "settings: could not save " + path.string() + ": not a regular file\n");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "settings.ini.bak")));
        EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
        if (c.linked) {
            EXPECT_EQ(fs::read_symlink(path), "elsewhere.fifo");
        }
        EXPECT_FALSE(reader.written());
    }

    // An unreadable file is kept, but never over a FIFO in the backup's place.
    support::TempDir dir;
    const auto path = dir / "settings.ini";
    const auto backup = dir / "settings.ini.bak";
    const std::string mine = "# r\xe9glages\n";
    support::write_file(path, mine);
    ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0);
    const support::FifoReader reader(backup);
    desktop::SettingsFile file{path, true};
    ::testing::internal::CaptureStderr();
    desktop::save_settings(file, settings::Settings{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "settings: could not keep " + path.string() + " as " +
                                                            backup.string() + ": " + backup.string() +
                                                            ": not a regular file; settings not saved\n");
    EXPECT_EQ(fs::symlink_status(backup).type(), fs::file_type::fifo);
    EXPECT_EQ(support::read_file(path), mine);
    EXPECT_TRUE(file.unreadable);
}

}  // namespace
