// The files a user keeps in the configuration folder, as the window meets
// them: the panel's layout file never holds up the program, and settings and
// layout kept through links stay linked.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/common/process.hpp"
#include "support/desktop/present_log.hpp"
#include "support/desktop/xvfb.hpp"

namespace {

namespace fs = std::filesystem;

// The demo with the panel open (so a GUI frame is drawn from the first
// present) for "$3" ticks. Once the run has reported its first tick, "$4"
// runs (a shell command, or nothing), then F1 and the keys in "$5" are
// pressed, and the program must end by itself when its ticks run out: it
// gets a minute, every step its own limit.
constexpr const char* SCRIPT = R"sh(
prog="$1"; dir="$2"; ticks="$3"; during="$4"; keys="$5"
timeout 60 "$prog" --demo --devtools --mute --frames "$ticks" >"$dir/out.txt" 2>"$dir/err.txt" &
pid=$!
wid=$(find_window --name '^Tavrel') || { kill "$pid"; echo "no window"; exit 1; }
send "the window's focus" windowfocus --sync "$wid"
wait_ticks "$dir/err.txt" 1 || { kill "$pid"; exit 1; }
[ -n "$during" ] && eval "$during"
for key in F1 $keys; do
  send "key $key" key --window "$wid" "$key" getwindowname "$wid"
done
wait "$pid"
echo "status $?"
)sh";

constexpr unsigned TICKS = 240;

class UserFilesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        fs::create_directories(config());
    }

    fs::path config() const { return dir_ / "config"; }

    // Runs the script; what it printed.
    std::string run(const std::string& during = "", const std::string& keys = "") {
        const auto result = support::run(
            "/bin/sh",
            {"-c", std::string(support::FIND_WINDOW_SH) + support::SEND_SH + support::TICKS_SH + SCRIPT, "sh",
             TAVREL_NATIVE_PATH, dir_.path().string(), std::to_string(TICKS), during, keys},
            {{"TAVREL_CONFIG", (config() / "settings.ini").string()},
             {"TAVREL_VSYNC", "0"},
             {"TAVREL_PRESENT_LOG", "1"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"TAVREL_ROM", "\x01unset"},
             {"TAVREL_ART_PACKS", (dir_ / "packs").string()}});
        return result.out;
    }

    // What the run printed on standard error besides its timing log.
    std::string err() const { return support::without_timing_lines(support::read_file(dir_ / "err.txt")); }

    support::Xvfb xvfb_;
    support::TempDir dir_;
};

// A FIFO where the layout file belongs, there from the start or put there
// while the program runs: the program ends when its ticks run out, the FIFO
// is left as it is, and standard error says why no layout was kept. Reading
// or writing the FIFO would wait forever for the other end.
TEST_F(UserFilesWindow, AFifoInPlaceOfTheLayoutFileNeverHoldsUpTheExit) {
    const fs::path layout = config() / "imgui.ini";
    struct Case {
        const char* name;
        bool before_start;
        std::string message;
    };
    const Case cases[] = {
        {"from the start", true,
         "gui: could not read " + layout.string() +
             ": not a regular file; the window layout is neither restored nor saved\n"},
        {"made while the program runs", false, "gui: could not save " + layout.string() + ": not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(layout);
        if (c.before_start) {
            ASSERT_EQ(::mkfifo(layout.c_str(), 0600), 0);
        }
        const std::string out = run(c.before_start ? "" : "mkfifo \"$dir/config/imgui.ini\"");
        EXPECT_EQ(out, "status 0\n") << err();
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        EXPECT_EQ(fs::symlink_status(layout).type(), fs::file_type::fifo);
        EXPECT_FALSE(fs::exists(config() / "imgui.ini.tmp"));
    }
}

// Settings and layout kept in a dotfiles folder through links: F7 saves the
// settings and the layout is saved at the end, each into the file its link
// names, and both links stay.
TEST_F(UserFilesWindow, LinkedSettingsAndLayoutStayLinked) {
    fs::create_directories(dir_ / "dotfiles");
    fs::create_symlink("../dotfiles/tavrel.ini", config() / "settings.ini");
    fs::create_symlink(dir_ / "dotfiles" / "tavrel-layout.ini", config() / "imgui.ini");
    support::write_file(dir_ / "dotfiles" / "tavrel.ini", "[display]\nscale = 3\n");
    const std::string out = run("", "F7");
    EXPECT_EQ(out, "status 0\n") << err();
    EXPECT_TRUE(fs::is_symlink(config() / "settings.ini"));
    EXPECT_EQ(fs::read_symlink(config() / "settings.ini"), "../dotfiles/tavrel.ini");
    EXPECT_TRUE(fs::is_symlink(config() / "imgui.ini"));
    EXPECT_EQ(fs::read_symlink(config() / "imgui.ini"), dir_ / "dotfiles" / "tavrel-layout.ini");
    EXPECT_NE(support::read_file(dir_ / "dotfiles" / "tavrel.ini").find("\nscale = 2\n"), std::string::npos)
        << err();
    EXPECT_NE(support::read_file(dir_ / "dotfiles" / "tavrel-layout.ini").find("[Window][Tavrel | F1]"),
              std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
