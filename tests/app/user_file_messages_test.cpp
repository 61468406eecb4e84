// Every file the program keeps for the user, met with a FIFO in its place:
// whatever it says names the file, so that a user can tell which file of the
// configuration folder is meant. Nothing opens the FIFO (a reader is held on
// each, so that a wrong open fails the case instead of hanging it).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/rom_source.hpp"
#include "desktop/gui.hpp"
#include "desktop/settings.hpp"
#include "game/devtools/devtools.hpp"
#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/profile/store.hpp"
#include "game/progress.hpp"
#include "support/common/fifo.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/software_target.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

void make_fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// What a function printed on standard error.
std::string printed(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    return ::testing::internal::GetCapturedStderr();
}

modes::Modes logged_game() {
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.start_log({true, true, true, true});
    return m;
}

devtools::DevTools tools() {
    return devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
}

TEST(UserFileMessages, AFifoInPlaceOfEachFileIsNamedByItsPath) {
    struct Case {
        const char* name;
        const char* file;  // in the configuration folder
        // Whether the FIFO is there before `message` runs; otherwise
        // `message` makes it once the file's owner has read what there was.
        bool there_from_the_start;
        std::function<std::string(const fs::path& path)> message;
    };
    const Case cases[] = {
        {"settings saved", "settings.ini", true,
         [](const fs::path& path) {
             desktop::SettingsFile file{path, false};
             return printed([&] { desktop::save_settings(file, settings::Settings{}); });
         }},
        {"settings saved after a failed read, which keeps a regular file only", "settings.ini", true,
         [](const fs::path& path) {
             desktop::SettingsFile file{path, true};
             return printed([&] { desktop::save_settings(file, settings::Settings{}); });
         }},
        {"window layout read", "imgui.ini", true,
         [](const fs::path& path) {
             const support::SoftwareTarget target(64, 64);
             return printed([&] { (void)desktop::gui::Gui::create(target.renderer, path); });
         }},
        {"profile read", "profile.json", true,
         [](const fs::path& path) { return profile::Profile::load(path).status(); }},
        {"profile saved", "profile.json", false,
         [](const fs::path& path) {
             profile::Profile store = profile::Profile::load(path);
             make_fifo(path);
             profile::Run run;
             run.id = 1;
             run.stats.ticks = 100;
             store.observe(run);
             store.flush();
             return store.status();
         }},
        {"continue file read", "continue.kqs", true,
         [](const fs::path& path) { return progress::Progress::load(path, support::game_image()).status; }},
        {"continue file saved", "continue.kqs", false,
         [](const fs::path& path) {
             auto p = progress::Progress::load(path, support::game_image());
             make_fifo(path);
             const modes::Modes m = logged_game();
             p.save(*devtools::SaveState::capture(m, 0, "Continue"), devtools::rom_key(support::game_image()));
             return p.status;
         }},
        {"save slot read", "saves/slot-1.kqs", true,
         [](const fs::path& path) {
             auto t = tools();
             modes::Modes m = logged_game();
             t.enable_disk_saves(m, {true, true, true, true}, path.parent_path());
             return t.status;
         }},
        {"save slot saved", "saves/slot-1.kqs", false,
         [](const fs::path& path) {
             auto t = tools();
             modes::Modes m = logged_game();
             t.enable_disk_saves(m, {true, true, true, true}, path.parent_path());
             make_fifo(path);
             t.save(m, 1);
             return t.status;
         }},
        {"remembered ROM path read", "rom-path.txt", true,
         [](const fs::path&) { return printed([] { (void)rom_source::resolve(std::nullopt); }); }},
        {"remembered ROM path saved", "rom-path.txt", true,
         [](const fs::path& path) {
             const fs::path image = path.parent_path().parent_path() / "image.bin";
             support::write_file(image, "an image");
             return rom_source::remember(image).error();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const support::TempDir dir;
        const fs::path config = dir / "config";
        const fs::path path = config / c.file;
        fs::create_directories(path.parent_path());
        const support::ScopedEnv env({{"TAVREL_CONFIG", (config / "settings.ini").string()},
                                      {"TAVREL_ROM", std::nullopt},
                                      {"XDG_CONFIG_HOME", std::nullopt},
                                      {"HOME", dir.path().string()}});
        std::unique_ptr<support::FifoReader> reader;
        if (c.there_from_the_start) {
            make_fifo(path);
            reader = std::make_unique<support::FifoReader>(path);
        }
        const std::string message = c.message(path);
        EXPECT_NE(message.find(path.string() + ": not a regular file"), std::string::npos) << message;
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::fifo);
    }
}

// A configuration folder that is a link to a folder not made yet: a save
// says that the folder the link names is missing, not that a file exists.
TEST(UserFileMessages, ALinkedConfigurationFolderThatIsMissingIsNamed) {
    const support::TempDir dir;
    const fs::path config = dir / "config";
    const fs::path missing = dir / "dotfiles" / "tavrel";
    fs::create_symlink(missing, config);
    const fs::path path = config / "settings.ini";
    desktop::SettingsFile file{path, false};
    EXPECT_EQ(printed([&] { desktop::save_settings(file, settings::Settings{}); }),
              "settings: could not save " + path.string() + ": " + config.string() +
                  ": the folder it links to is missing (" + missing.string() + ")\n");
    // A folder further down is reached through the same link.
    auto t = tools();
    modes::Modes m = logged_game();
    t.enable_disk_saves(m, {true, true, true, true}, config / "saves");
    t.save(m, 1);
    EXPECT_EQ(t.status, "saved in memory; disk write failed: " + (config / "saves" / "slot-1.kqs").string() + ": " +
                            config.string() + ": the folder it links to is missing (" + missing.string() + ")");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_symlink(config));
}

}  // namespace
