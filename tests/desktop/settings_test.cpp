#include "desktop/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/common/fifo.hpp"
#include "support/common/links.hpp"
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

// A file that could not be read is kept as its backup (settings.ini.bak) by
// the first save, which then writes the settings in force; later saves only
// write. Through links (a dotfiles folder), the file they name is kept beside
// itself, by the same rename and refusals, and the links stay for the save
// to write through.
TEST(SaveSettings, AnUnreadableFileIsKeptBeforeTheFirstSave) {
    namespace fs = std::filesystem;
    const std::string mine = "# r\xe9glages\n[display]\nscale = 5\n";
    std::vector<std::pair<std::string, const support::LinkLayout*>> places{{"a file of its own", nullptr}};
    for (const auto& layout : support::link_layouts()) {
        if (layout.file_exists) places.emplace_back(layout.name, &layout);
    }
    for (const auto& [name, layout] : places) {
        SCOPED_TRACE(name);
        support::TempDir dir;
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "dotfiles");
        const auto path = dir / "config" / "settings.ini";
        const auto file = layout ? dir / "dotfiles" / "tavrel.ini" : path;
        // Through links, the backup is named as the folder it is in.
        const fs::path backup =
            layout ? fs::canonical(dir / "dotfiles") / "tavrel.ini.bak" : dir / "config" / "settings.ini.bak";
        if (layout) support::make_links(*layout, path, file, mine);
        else support::write_file(path, mine);
        const auto links_kept = [&] { return layout ? support::links_kept(*layout, path, file) : std::nullopt; };
        EXPECT_EQ(settings::backup_path(path), backup);

        desktop::SettingsFile unread{path, true};
        settings::Settings s;
        s.volume = 40;
        ::testing::internal::CaptureStderr();
        desktop::save_settings(unread, s);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(unread.unreadable);
        EXPECT_EQ(support::read_file(backup), mine);
        EXPECT_EQ(support::read_file(file), s.to_ini());
        EXPECT_EQ(links_kept(), std::nullopt);

        s.volume = 50;
        desktop::save_settings(unread, s);
        EXPECT_EQ(support::read_file(backup), mine);
        EXPECT_EQ(support::read_file(file), s.to_ini());
        EXPECT_EQ(links_kept(), std::nullopt);
        if (layout) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "config" / "settings.ini.bak")));
        }

        // When the file cannot be kept, it is not replaced either.
        support::write_file(file, mine);
        fs::remove(backup);
        fs::create_directories(backup / "x");
        desktop::SettingsFile stuck{path, true};
        ::testing::internal::CaptureStderr();
        desktop::save_settings(stuck, s);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with("settings: could not keep " + path.string() + " as " + backup.string() + ": "))
            << err;
        EXPECT_TRUE(err.ends_with("; settings not saved\n")) << err;
        EXPECT_TRUE(stuck.unreadable);
        EXPECT_EQ(support::read_file(file), mine);
        EXPECT_EQ(links_kept(), std::nullopt);
    }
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
