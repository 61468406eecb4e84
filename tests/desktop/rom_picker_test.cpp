/*
 * Tests the ROM picker's parts one at a time: the folder listing, the choice of start folder, the
 * Browser state, the routing of Requests through `handle`, and the first frame as Dear ImGui logs
 * it. The fixture wraps `handle` around the real `rom_source` reader and rememberer, recording
 * every path each one receives. It points TAVREL_CONFIG into a temporary folder, so a remembered
 * path lands there as rom-path.txt. That lets each test check what was read, what was remembered
 * and what reached the disk.
 */
#include "desktop/rom_picker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/rom_source.hpp"
#include "desktop/gui.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"
#include "support/desktop/fake_canvas.hpp"
#include "support/desktop/gui_text.hpp"
#include "support/desktop/software_target.hpp"

namespace {

namespace fs = std::filesystem;
using desktop::rom_picker::Browser;
using desktop::rom_picker::Cancelled;
using desktop::rom_picker::Entry;
using desktop::rom_picker::Image;
using desktop::rom_picker::Outcome;
using desktop::rom_picker::Requests;

// Only `folder` is set; every other request field keeps its default, so `handle` sees a pure
// folder request.
Requests open_folder(fs::path p) {
    Requests r;
    r.folder = std::move(p);
    return r;
}
// Only `file` is set, which makes `handle` try to read it unless `cancel` is also set.
Requests open_file(fs::path p) {
    Requests r;
    r.file = std::move(p);
    return r;
}

// The reader's message for a file of the wrong size.
std::string wrong_size(const fs::path& path, std::size_t size) {
    // Must match the picker's message character for character; for a 512 KiB file the number shown
    // is 524288.
    return path.string() + ": " + std::to_string(size) +
           " bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin).";
}

// Goes through std::string so that zero bytes are written as data and not taken as an end of text.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Folders come first, then the .bin files, each group in byte order: "Zed" sorts before "docs"
// because 'Z' (0x5A) is below 'd' (0x64). The extension matches in any case, a link to a folder
// counts as a folder, and notes.txt is left out.
TEST(RomPickerEntries, FoldersFirstThenBinFilesByteOrder) {
    support::TempDir dir;
    support::write_file(dir / "b.bin", "");
    support::write_file(dir / "A.BIN", "");
    support::write_file(dir / "notes.txt", "");
    support::write_file(dir / "c.Bin", "");
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "Zed");
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    // A link whose target does not exist must not make the whole listing fail.
    fs::create_symlink(dir / "gone", dir / "dangling.txt");

    const auto list = desktop::rom_picker::entries(dir.path());
    ASSERT_TRUE(list.has_value()) << list.error();
    const std::vector<Entry> expected{{dir / "Zed", true},   {dir / "docs", true}, {dir / "link", true},
                                      {dir / "real", true},  {dir / "A.BIN", false}, {dir / "b.bin", false},
                                      {dir / "c.Bin", false}};
    EXPECT_EQ(*list, expected);
}

// The error is the bare system text, with no path in front of it.
TEST(RomPickerEntries, AnUnlistableFolderGivesTheSystemText) {
    support::TempDir dir;
    EXPECT_EQ(desktop::rom_picker::entries(dir / "missing").error(), "No such file or directory");
    support::write_file(dir / "file.bin", "");
    EXPECT_EQ(desktop::rom_picker::entries(dir / "file.bin").error(), "Not a directory");
}

// The first value wins unless it is null or empty; with both values null there is no home.
TEST(RomPickerStart, HomeFolderFromTheEnvironment) {
    EXPECT_EQ(desktop::rom_picker::home_folder("/h", "/u"), fs::path("/h"));
    EXPECT_EQ(desktop::rom_picker::home_folder(nullptr, "/u"), fs::path("/u"));
    EXPECT_EQ(desktop::rom_picker::home_folder("", "/u"), fs::path("/u"));
    EXPECT_EQ(desktop::rom_picker::home_folder(nullptr, nullptr), std::nullopt);
}

// The given file's parent is used when it exists, made canonical; otherwise home, made canonical;
// otherwise the working folder. A home that cannot be made canonical is returned as given. A bare
// name like "x.bin" has an empty parent, so it falls to home.
TEST(RomPickerStart, GivenFolderElseHomeElseWorkingFolder) {
    support::TempDir dir;
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "home");
    const fs::path here = fs::current_path();
    const fs::path root = fs::canonical(dir.path());
    struct Case {
        const char* name;
        fs::path given;
        std::optional<fs::path> home;
        fs::path expected;
    };
    const std::vector<Case> cases{
        {"existing folder", dir / "roms" / "missing.bin", dir / "home", root / "roms"},
        {"made canonical", dir / "roms" / ".." / "roms" / "x.bin", std::nullopt, root / "roms"},
        {"missing folder", dir / "gone" / "x.bin", dir / "home", root / "home"},
        {"bare name", "x.bin", dir / "home", root / "home"},
        {"no home", dir / "gone" / "x.bin", std::nullopt, here},
        {"home cannot be made canonical", dir / "gone" / "x.bin", dir / "nowhere", dir / "nowhere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::rom_picker::start_folder(c.given, c.home), c.expected) << c.name;
    }
}

class RomPickerRequests : public ::testing::Test {
protected:
    support::TempDir dir;
    // XDG_CONFIG_HOME is given no value, so only TAVREL_CONFIG decides where rom-path.txt goes.
    support::ScopedEnv env{{{"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                            {"XDG_CONFIG_HOME", std::nullopt}}};
    std::vector<fs::path> reads;
    std::vector<fs::path> remembered;

    void SetUp() override {
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "roms" / "sub");
    }
    // Starts from a file that does not exist inside roms, so the picker opens in roms and shows
    // the read error.
    Browser browser() { return Browser(dir / "roms" / "missing.bin", "missing.bin: No such file", dir.path()); }
    // The entry's own reader and memory, watched.
    std::optional<Outcome> handle(Browser& b, const Requests& r) {
        return desktop::rom_picker::handle(
            b, r,
            [&](const fs::path& p) {
                reads.push_back(p);
                return rom_source::read(p);
            },
            [&](const fs::path& p) {
                remembered.push_back(p);
                return rom_source::remember(p);
            });
    }
};

// roms holds no .bin file yet, so the listing has only the folder sub.
TEST_F(RomPickerRequests, StartsInTheGivenFolderWithTheMessage) {
    Browser b = browser();
    const fs::path roms = fs::canonical(dir / "roms");
    EXPECT_EQ(b.folder, roms);
    EXPECT_EQ(b.folder_text, roms.string());
    EXPECT_EQ(b.file_text, "");
    EXPECT_EQ(b.message, "missing.bin: No such file");
    ASSERT_TRUE(b.listing.has_value());
    EXPECT_EQ(*b.listing, (std::vector<Entry>{{roms / "sub", true}}));
}

// ".." is resolved when the folder exists. A missing folder is kept as typed, with the listing
// error stored in its place, and its parent is still worked out from the path.
TEST_F(RomPickerRequests, OpeningFoldersAndParents) {
    Browser b = browser();
    EXPECT_FALSE(handle(b, open_folder(dir / "roms" / "sub" / "..")));
    EXPECT_EQ(b.folder, fs::canonical(dir / "roms"));

    EXPECT_FALSE(handle(b, open_folder(dir / "nowhere")));
    EXPECT_EQ(b.folder, dir / "nowhere");
    EXPECT_EQ(b.folder_text, (dir / "nowhere").string());
    EXPECT_EQ(b.listing.error(), "No such file or directory");
    EXPECT_EQ(b.parent(), dir.path());

    // Text that is not UTF-8 is only a folder that cannot be listed.
    EXPECT_FALSE(handle(b, open_folder(fs::path("/tmp/\xff\xfe"))));
    EXPECT_FALSE(b.listing.has_value());
    // Each byte that is not valid UTF-8 is shown as the three-byte replacement character EF BF BD.
    EXPECT_EQ(b.folder_text, "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD");

    // The root has no parent, so the way up is closed there.
    b.show("/");
    EXPECT_EQ(b.parent(), std::nullopt);
    // Folder requests never call the reader.
    EXPECT_TRUE(reads.empty());
}

// `cancel` wins over a file set in the same request, so nothing is read.
TEST_F(RomPickerRequests, CancelReadsNothing) {
    Browser b = browser();
    const auto outcome = handle(b, [] {
        Requests r = open_file("x.bin");
        r.cancel = true;
        return r;
    }());
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(std::holds_alternative<Cancelled>(*outcome));
    EXPECT_TRUE(reads.empty());
}

TEST_F(RomPickerRequests, BadFilesLeaveTheMessageAndStay) {
    Browser b = browser();
    write_bytes(dir / "roms" / "half.bin", std::vector<std::uint8_t>(512 * 1024));
    // A FIFO with a .bin name; the picker has to answer it with a message and go on.
    ASSERT_EQ(::mkfifo((dir / "roms" / "pipe.bin").c_str(), 0600), 0);
    struct Case {
        fs::path file;
        std::string message;
    };
    const std::vector<Case> cases{
        {"half.bin", wrong_size(fs::canonical(dir / "roms") / "half.bin", 512 * 1024)},
        {"pipe.bin", ""},
        {"sub", ""},
        {"missing.bin", ""},
        {"/dev/zero", ""},
    };
    for (const Case& c : cases) {
        // Cleared first, so each case proves that its own failure set a message.
        b.message.clear();
        EXPECT_FALSE(handle(b, open_file(c.file))) << c.file;
        EXPECT_FALSE(b.message.empty()) << c.file;
        if (!c.message.empty()) {
            EXPECT_EQ(b.message, c.message);
        }
    }
    // A bare name is read inside the shown folder.
    EXPECT_EQ(reads.front(), fs::canonical(dir / "roms") / "half.bin");
    EXPECT_EQ(reads.back(), fs::path("/dev/zero"));
    EXPECT_TRUE(remembered.empty());
    // A failed read leaves nothing on disk and calls no rememberer.
    EXPECT_FALSE(fs::exists(dir / "config" / "rom-path.txt"));
}

// The image returned equals a direct read, and rom-path.txt holds the canonical path.
TEST_F(RomPickerRequests, AGoodImageIsRememberedAndReturned) {
    Browser b = browser();
    const auto bytes = support::Cartridge().image();
    write_bytes(dir / "roms" / "us.bin", bytes);
    const auto outcome = handle(b, open_file("us.bin"));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(std::holds_alternative<Image>(*outcome)) << b.message;
    EXPECT_EQ(std::get<Image>(*outcome), rom_source::read(dir / "roms" / "us.bin").value());
    EXPECT_EQ(support::read_file(dir / "config" / "rom-path.txt"), fs::canonical(dir / "roms" / "us.bin").string());
}

// The lambdas record nothing. A failing rememberer only prints a warning, and the image it read is
// still returned.
TEST_F(RomPickerRequests, AFailureToRememberOnlyWarns) {
    Browser b = browser();
    const auto outcome = [&] {
        testing::internal::CaptureStderr();
        auto o = desktop::rom_picker::handle(
            b, open_file("/any.bin"), [](const fs::path&) { return Result<Image>(Image{1, 2}); },
            [](const fs::path&) -> Result<void> { return fail("Permission denied"); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: could not remember ROM path: Permission denied\n");
        return o;
    }();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(std::get<Image>(*outcome), (Image{1, 2}));
}

// The picker's frame as drawn, read back through Dear ImGui's log: when the
// entry found no image at all, it starts at home with the entry's message,
// and its texts offer only the releases the program takes.
TEST(RomPickerFrame, NoImageFoundStartsAtHomeAndNamesTheReleasesTaken) {
    support::TempDir dir;
    fs::create_directories(dir / "home");
    // An empty given path has no parent folder, so the picker starts at the canonical home folder.
    Browser browser(fs::path(), rom_source::NOT_FOUND, dir / "home");
    EXPECT_EQ(browser.folder, fs::canonical(dir / "home"));

    support::SoftwareTarget target(760, 560);
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    auto gui = desktop::gui::Gui::create(target.renderer, std::nullopt);
    ASSERT_TRUE(gui.has_value()) << gui.error();
    std::string logged;
    // Two frames are drawn, and the window's text from both goes into `logged`.
    for (int pass = 0; pass < 2; ++pass) {
        support::FakeCanvas canvas;
        canvas.window = canvas.drawable = {760, 560};
        Requests requests;
        const auto drawn = gui->draw(canvas, [&](desktop::gui::Ui& ui) {
            support::log_window_into(logged);
            desktop::rom_picker::build(ui, browser, requests);
        });
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
    }
    EXPECT_NE(logged.find("A user-supplied ROM is required"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Select your own plain US or EU retail cartridge dump"), std::string::npos) << logged;
    EXPECT_NE(logged.find("No cartridge image found."), std::string::npos) << logged;
    // No "JP" text appears anywhere in the frame.
    EXPECT_EQ(logged.find("JP"), std::string::npos) << logged;
}

}  // namespace
