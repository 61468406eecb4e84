/*
 * Tests for settings::Settings, covering INI text both ways: to_ini writes it, and parse reads it
 * back into settings plus a list of warnings. Unknown entries are kept in preserved and written
 * back in their sections. Value helpers are checked too: parse_bool, parse_list, gain and
 * frame_width. The store functions (load, save, back_up and config_path) run against a real
 * temporary folder with FIFOs, symbolic links, permission bits, a size limit and environment
 * variables. Helpers from support build those folders, watch FIFOs and set variables for the
 * length of one case.
 */
#include "settings/settings.hpp"
#include "settings/text.hpp"

#include <gtest/gtest.h>

#include "support/common/fifo.hpp"
#include "support/common/links.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using settings::Entry;
using settings::Settings;
using support::ScopedEnv;

// The comment block to_ini writes before any entry. Tests compare output byte for byte, so a
// change to the written header must be made here as well.
const std::string HEADER =
    "# Tavrel native settings. Unknown entries are preserved.\n"
    "# Bindings are comma-separated SDL key names ([keyboard]) or SDL\n"
    "# controller button names ([gamepad]); \"none\" leaves a button unbound.\n"
    "# Pad A = ninjutsu, B = attack, C = jump.\n";

// The sections, keys and default values to_ini writes for default Settings, in writing order, each
// section opened by a blank line. Later tests find and splice substrings of this text, such as
// "scale = 3\n" and "\n[art]".
const std::string DEFAULT_BODY =
    "\n[display]\nscale = 3\nfullscreen = false\nwidescreen = true\naspect = 0\ninteger_scale = true\n"
    "smooth_wave_effects = true\nscanlines = 0\ncrt = false\ncrt_curvature = 25\n"
    "\n[art]\npack = \n"
    "\n[audio]\nvolume = 100\nmuted = false\n"
    "\n[input]\ncontroller = \n"
    "\n[game]\nlevel = 0\nshurikens = 0\ncontrol = 0\ninfinite = false\n"
    "\n[keyboard]\nup = Up\ndown = Down\nleft = Left\nright = Right\na = A, Z\nb = S, X\nc = D, C, Space\n"
    "start = Return\nx = Q\ny = W\nz = E\nmode = Tab\n"
    "\n[gamepad]\nup = dpup\ndown = dpdown\nleft = dpleft\nright = dpright\na = x\nb = a\nc = b\n"
    "start = start\nx = leftshoulder\ny = rightshoulder\nz = y\nmode = back\n";

TEST(SettingsFile, DefaultsWriteTheDocumentedFile) {
    EXPECT_EQ(Settings{}.to_ini(), HEADER + DEFAULT_BODY);
}

// Blank lines (including \r, \v and \f as white space) and lines starting with # or ;, even
// indented, change nothing and raise no warning.
TEST(SettingsFile, EmptyOrCommentOnlyTextGivesTheDefaults) {
    for (const char* text : {"", "\n\n", "# a comment\n; another\n   # indented\n", "\r\n  \t\n",
                             "\v\f # vertical tab and form feed are white space\f\n"}) {
        const auto loaded = Settings::parse(text);
        EXPECT_EQ(loaded.settings, Settings{}) << text;
        EXPECT_TRUE(loaded.warnings.empty()) << text;
    }
}

TEST(SettingsFile, ReadsEachKnownKey) {
    // Shows that booleans accept on/off/no/YES/1/0 in any case, and that a value is everything
    // after the first "=", so the art pack keeps "packs/hd = 4x". Keyboard "b" is the Attack
    // button. A binding list may name several keys.
    const auto loaded = Settings::parse(
        "[display]\nscale = 5\nfullscreen = on\nwidescreen = off\naspect = 2\ninteger_scale = no\n"
        "smooth_wave_effects = 0\nscanlines = 40\ncrt = YES\ncrt_curvature = 100\n"
        "[art]\npack = packs/hd = 4x\n[audio]\nvolume = 0\nmuted = True\n[input]\ncontroller = My Pad\n"
        "[game]\nlevel = 3\nshurikens = 8\ncontrol = 5\ninfinite = 1\n"
        "[keyboard]\nb = space\n[gamepad]\nmode = guide, back\n");
    EXPECT_TRUE(loaded.warnings.empty());
    Settings want;
    want.scale = 5;
    want.fullscreen = true;
    want.widescreen = false;
    want.aspect = 2;
    want.integer_scale = false;
    want.smooth_wave_effects = false;
    want.scanlines = 40;
    want.crt = true;
    want.crt_curvature = 100;
    want.art_pack = "packs/hd = 4x";
    want.volume = 0;
    want.muted = true;
    want.controller = "My Pad";
    want.game = {.infinite = true, .invincible = false, .level = 3, .shurikens = 8, .control = 5};
    want.keyboard.set(input::Button::Attack, {"space"});
    want.gamepad.set(input::Button::Mode, {"guide", "back"});
    EXPECT_EQ(loaded.settings, want);
}

TEST(SettingsFile, NumbersAndBooleansOutsideTheirRulesWarnAndKeepTheValue) {
    struct Case {
        const char* value;
        std::optional<std::uint32_t> scale;  // none: refused
    };
    // Scale accepts only 1 to 8 as plain decimal. One leading plus, leading zeros and surrounding
    // spaces are allowed. Signs, decimals, hex, a doubled plus and a value too large to hold are
    // refused. The 25-character zero-padded 7 is still accepted.
    const Case cases[] = {
        {"9", std::nullopt}, {"+4", 4}, {"04", 4}, {"-1", std::nullopt}, {"", std::nullopt},
        {"0", std::nullopt}, {"8", 8}, {"1", 1}, {" 2", 2}, {"3.0", std::nullopt}, {"0x3", std::nullopt},
        {"++3", std::nullopt}, {"+", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"0000000000000000000000007", 7},
    };
    for (const auto& c : cases) {
        const auto loaded = Settings::parse(std::string("[display]\nscale = ") + c.value + "\n");
        // A refused scale leaves the default of 3.
        EXPECT_EQ(loaded.settings.scale, c.scale.value_or(3)) << c.value;
        if (c.scale) {
            EXPECT_TRUE(loaded.warnings.empty()) << c.value;
        } else {
            ASSERT_EQ(loaded.warnings.size(), 1u) << c.value;
            EXPECT_EQ(loaded.warnings[0], "settings line 2: invalid display.scale value \"" +
                                              std::string(settings::text::trim(c.value)) + "\"; using default");
        }
    }
}

TEST(SettingsFile, RangesOfTheOtherNumbers) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // Ranges as accepted here: volume 0–100, aspect 0–2, scanlines 0–100, crt_curvature up to 100,
    // level 0–3, shurikens 0–8, control 0–5. Booleans must be whole words, so "y" and an empty
    // value are refused.
    const Case cases[] = {
        {"[audio]\nvolume = 101", false},   {"[audio]\nvolume = 100", true},
        {"[audio]\nvolume = 256", false},   {"[display]\naspect = 3", false},
        {"[display]\nscanlines = 101", false}, {"[display]\ncrt_curvature = 100", true},
        {"[game]\nlevel = 4", false},       {"[game]\nshurikens = 9", false},
        {"[game]\ncontrol = 6", false},     {"[game]\ncontrol = 5", true},
        {"[audio]\nmuted = YES", true},     {"[audio]\nmuted = y", false},
        {"[audio]\nmuted =", false},        {"[display]\ncrt = off", true},
    };
    for (const auto& c : cases) {
        const auto loaded = Settings::parse(c.line);
        EXPECT_EQ(loaded.warnings.empty(), c.accepted) << c.line;
        // A refused value of a known key is only warned about; it is never moved into preserved.
        EXPECT_TRUE(loaded.settings.preserved.empty()) << c.line;
    }
    EXPECT_TRUE(Settings::parse("[audio]\nmuted = YES").settings.muted);
    // A refused volume keeps the default of 100, not a capped value.
    EXPECT_EQ(Settings::parse("[audio]\nvolume = 101").settings.volume, 100);
}

TEST(SettingsFile, ALaterLineReplacesAnEarlierOneAndABadOneKeepsIt) {
    const auto loaded = Settings::parse("[display]\nscale = 2\nscale = 5\nscale = 11\n");
    EXPECT_EQ(loaded.settings.scale, 5u);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0], "settings line 4: invalid display.scale value \"11\"; using default");
}

TEST(SettingsFile, WarningsQuoteTheValueWithEscapes) {
    const auto loaded = Settings::parse("[audio]\nmuted = say \"hi\"\\\t\x01\n");
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0], "settings line 2: invalid audio.muted value \"say \\\"hi\\\"\\\\\\t\\u{1}\"; "
                                  "using default");
}

TEST(SettingsFile, LinesWithoutEqualsWarnAndAreDropped) {
    const auto loaded = Settings::parse("[display\nscale = 4\n\njust words\n");
    ASSERT_EQ(loaded.warnings.size(), 2u);
    EXPECT_EQ(loaded.warnings[0], "settings line 1: expected key = value");
    EXPECT_EQ(loaded.warnings[1], "settings line 4: expected key = value");
    // "[display" is no header: scale stands before any section and is kept as such.
    EXPECT_EQ(loaded.settings.scale, 3u);
    // The scale entry stands before any section, so its section is "" and it is kept as an unknown
    // entry.
    EXPECT_EQ(loaded.settings.preserved, (std::vector<Entry>{{"", "scale", "4"}}));
}

TEST(SettingsFile, UnknownLinesArePreservedAndWrittenBack) {
    // Keys match case-sensitively: "Scale" and "Up" are unknown and kept in their sections.
    // Section names are trimmed, so "[  spaced  ]" becomes "spaced". Entries under "[]" join the
    // top-level entries. A repeated [extra] merges into one section.
    const auto loaded = Settings::parse(
        "top = first\n"
        "[display]\nScale = 9\nscale = 4\n"
        "[extra]\none = 1\n"
        "[keyboard]\nUp = W\n"
        "[extra]\ntwo = 2\n"
        "[  spaced  ]\nk = v = w\n"
        "[]\nnameless = yes\n");
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_EQ(loaded.settings.scale, 4u);
    EXPECT_EQ(loaded.settings.keyboard, settings::Bindings::default_keyboard());
    const std::string ini = loaded.settings.to_ini();
    std::string want = HEADER + "top = first\nnameless = yes\n" + DEFAULT_BODY;
    // 10 is the length of "scale = 3\n".
    want.replace(want.find("scale = 3\n"), 10, "scale = 4\n");
    // Unknown entries of a known section are written at that section's end, just before the blank
    // line that opens the next one. Unknown sections follow [gamepad], in the order they first
    // appeared.
    want.insert(want.find("\n[art]"), "Scale = 9\n");
    want.insert(want.find("\n[gamepad]"), "Up = W\n");
    want += "\n[extra]\none = 1\ntwo = 2\n\n[spaced]\nk = v = w\n";
    EXPECT_EQ(ini, want);
}

// What some editors write first is skipped: the first line is read as
// written, a section header included; a mark anywhere else is text.
TEST(SettingsFile, ALeadingByteOrderMarkIsSkipped) {
    // The three bytes of a UTF-8 byte order mark.
    const std::string bom = "\xEF\xBB\xBF";
    {
        // At the start of the text the mark is dropped, so the header on that line still opens
        // [display].
        const auto loaded = Settings::parse(bom + "[display]\nscale = 4\n");
        EXPECT_TRUE(loaded.warnings.empty());
        EXPECT_EQ(loaded.settings.scale, 4u);
        EXPECT_TRUE(loaded.settings.preserved.empty());
    }
    {
        const auto loaded = Settings::parse(bom + "scale = 4\n");
        EXPECT_TRUE(loaded.warnings.empty());
        EXPECT_EQ(loaded.settings.preserved, (std::vector<Entry>{{"", "scale", "4"}}));
    }
    {
        // Later in the text the mark stays part of the key, so the key is not "scale" and is kept
        // as an unknown entry.
        const auto loaded = Settings::parse("[display]\n" + bom + "scale = 4\n");
        EXPECT_EQ(loaded.settings.scale, 3u);
        EXPECT_EQ(loaded.settings.preserved, (std::vector<Entry>{{"display", bom + "scale", "4"}}));
    }
}

TEST(SettingsFile, BindingValues) {
    struct Case {
        const char* value;
        std::vector<std::string> names;
        const char* written;
    };
    // "none" in any case means unbound only when it is the whole value. Empty items are dropped,
    // and an empty list is written as "none". Items are written joined by ", ".
    const Case cases[] = {
        {"none", {}, "none"},
        {"NONE", {}, "none"},
        {"", {}, "none"},
        {" , ,", {}, "none"},
        {"W, , Up", {"W", "Up"}, "W, Up"},
        {"Keypad 8,Up", {"Keypad 8", "Up"}, "Keypad 8, Up"},
        {"none, W", {"none", "W"}, "none, W"},
    };
    for (const auto& c : cases) {
        const auto loaded = Settings::parse(std::string("[keyboard]\nup = ") + c.value + "\n");
        EXPECT_TRUE(loaded.warnings.empty()) << c.value;
        EXPECT_EQ(loaded.settings.keyboard.get(input::Button::Up), c.names) << c.value;
        EXPECT_NE(loaded.settings.to_ini().find(std::string("\nup = ") + c.written + "\n"), std::string::npos)
            << c.value;
    }
}

TEST(SettingsFile, TextsHoldingLineBreaksAreNotWritten) {
    // When writing, a text holding \n or \r is dropped so it cannot start new lines. Controller
    // and pack are written empty, and bindings lose only the names that hold a break. Preserved
    // entries with a break in any field are left out.
    Settings s;
    s.controller = "Pad\n[display]\nscale = 8";
    s.art_pack = "packs/x\rinjected = 1";
    s.keyboard.set(input::Button::Up, {"W", "Evil\nmode = none", "Up"});
    s.gamepad.set(input::Button::Down, {"a\rb"});
    s.preserved = {{"display", "key", "a\nb = c"}, {"new\n[display]", "k", "v"}};
    const std::string ini = s.to_ini();
    EXPECT_NE(ini.find("\ncontroller = \n"), std::string::npos);
    EXPECT_NE(ini.find("\npack = \n"), std::string::npos);
    EXPECT_NE(ini.find("\n[keyboard]\nup = W, Up\n"), std::string::npos);
    // Down's only name held \r, so the list became empty and is written as none.
    EXPECT_NE(ini.find("\n[gamepad]\nup = dpup\ndown = none\n"), std::string::npos);
    EXPECT_EQ(ini.find('\r'), std::string::npos);
    // Reading the result back shows that no extra entry or section came from the dropped texts.
    const auto back = Settings::parse(ini);
    EXPECT_TRUE(back.warnings.empty());
    EXPECT_TRUE(back.settings.preserved.empty());
    EXPECT_EQ(back.settings.scale, 3u);
    EXPECT_EQ(back.settings.controller, "");
    EXPECT_EQ(back.settings.art_pack, "");
}

TEST(SettingsFile, AnySettingsSurviveAWriteAndAParse) {
    // Values taken whole round-trip even with commas, quotes and "=". An empty binding comes back
    // empty through "none". Preserved entries with an empty section or an empty value also come
    // back.
    Settings s;
    s.scale = 8;
    s.fullscreen = true;
    s.aspect = 1;
    s.scanlines = 100;
    s.crt = true;
    s.crt_curvature = 0;
    s.art_pack = "/packs/my pack.zip";
    s.volume = 55;
    s.controller = "Pad, \"Pro\" = 2";
    s.game = {.infinite = true, .invincible = false, .level = 2, .shurikens = 7, .control = 4};
    s.keyboard.set(input::Button::Jump, {});
    s.gamepad.assign(input::Button::X, "b");
    s.preserved = {{"", "note", "kept"}, {"display", "theme", "dark"}, {"zeta", "a", "1"}, {"alpha", "b", ""}};
    EXPECT_EQ(Settings::parse(s.to_ini()).settings, s);
    EXPECT_EQ(Settings::parse(Settings{}.to_ini()).settings, Settings{});
    // Preserved entries come back grouped by section in the writer's order.
    s.preserved = {{"zeta", "a", "1"}, {"display", "theme", "dark"}, {"zeta", "b", "2"}};
    EXPECT_EQ(Settings::parse(s.to_ini()).settings.preserved,
              (std::vector<Entry>{{"display", "theme", "dark"}, {"zeta", "a", "1"}, {"zeta", "b", "2"}}));
}

TEST(SettingsFile, InvincibleIsNeverStored) {
    // invincible is never written. When read, it is not a known key and is kept as an unknown
    // [game] entry.
    Settings s;
    s.game.invincible = true;
    EXPECT_EQ(s.to_ini(), Settings{}.to_ini());
    EXPECT_EQ(Settings::parse("[game]\ninvincible = true\n").settings.preserved,
              (std::vector<Entry>{{"game", "invincible", "true"}}));
}

TEST(SettingsFile, AnyBytesParseWithoutACrash) {
    // A fixed seed makes the random inputs the same on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    // Long lines, embedded NUL bytes (hence the explicit length 22), lone \r, lone brackets, stray
    // high bytes and half a file.
    std::vector<std::string> inputs = {
        std::string(1 << 20, 'x'),
        "[display]\nscale = " + std::string(1 << 20, '9') + "\n",
        std::string("[display]\0\nscale\0= 4\n\0", 22),
        "[display]\rscale = 4\rcrt = on\r",
        "\r\r\r=\r[\r]",
        "[",
        "]",
        "=",
        "[keyboard]\nup = ,,,,",
        "\xff\xfe[display]\nscale = \xc3\x28\n",
        DEFAULT_BODY.substr(0, DEFAULT_BODY.size() / 2),
    };
    for (int i = 0; i < 200; ++i) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        inputs.push_back(bytes);
        // Truncations of a whole file.
        const std::string full = HEADER + DEFAULT_BODY;
        inputs.push_back(full.substr(0, random() % full.size()));
    }
    for (const std::string& text : inputs) {
        // Whatever came in, what is written reads back to the same file.
        const std::string once = Settings::parse(text).settings.to_ini();
        // One parse and write must reach a fixed point: writing what was read from the written
        // text gives the same text again.
        EXPECT_EQ(Settings::parse(once).settings.to_ini(), once);
    }
    // \r alone does not end a line here: scale stays 3 and no warning is given.
    const auto lone_cr = Settings::parse("[display]\rscale = 4\rcrt = on\r");
    EXPECT_EQ(lone_cr.warnings, std::vector<std::string>{});
    EXPECT_EQ(lone_cr.settings.scale, 3u);
}

TEST(SettingsValues, ParseBoolAndList) {
    // parse_bool takes only whole words in any case, with no trimming, so " true" is refused.
    for (const char* yes : {"1", "true", "TRUE", "Yes", "on", "oN"}) EXPECT_EQ(settings::parse_bool(yes), true) << yes;
    for (const char* no : {"0", "false", "No", "OFF"}) EXPECT_EQ(settings::parse_bool(no), false) << no;
    for (const char* bad : {"", "y", "2", "truee", " true", "enabled"}) {
        EXPECT_EQ(settings::parse_bool(bad), std::nullopt) << bad;
    }

    // parse_list trims each item and drops empty items, including those left by leading or
    // trailing commas.
    EXPECT_EQ(settings::parse_list(""), std::vector<std::string>{});
    EXPECT_EQ(settings::parse_list("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(settings::parse_list(" a , b ,,c "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(settings::parse_list(",x,"), std::vector<std::string>{"x"});
}

TEST(SettingsValues, GainAndFrameWidth) {
    // gain is volume / 100, capped at 1.0, and is 0 when muted. frame_width is 398 with widescreen
    // and 320 without.
    Settings s;
    s.volume = 50;
    EXPECT_EQ(s.gain(), 0.5f);
    s.muted = true;
    EXPECT_EQ(s.gain(), 0.0f);
    s.muted = false;
    s.volume = 100;
    EXPECT_EQ(s.gain(), 1.0f);
    s.volume = 200;  // out of range in memory: capped
    EXPECT_EQ(s.gain(), 1.0f);
    EXPECT_EQ(s.frame_width(), 398u);
    s.widescreen = false;
    EXPECT_EQ(s.frame_width(), 320u);
}

TEST(SettingsStore, LoadsMissingFilesAsDefaultsAndRefusesOtherFailures) {
    // load returns either the parsed settings with warnings or an error text. A missing file gives
    // the defaults with no warnings.
    support::TempDir dir;
    const auto missing = Settings::load(dir / "none.ini");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->settings, Settings{});
    EXPECT_TRUE(missing->warnings.empty());

    // Bytes that are not UTF-8 make the whole load fail rather than warn.
    support::write_file(dir / "bad.ini", "[display]\nscale = \xff\n");
    const auto bad = Settings::load(dir / "bad.ini");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), "not valid UTF-8 text");

    // Anything but a regular file is told by its type, never opened or read:
    // a FIFO without a writer would wait forever, a device never ends.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    // Links are followed when deciding the type: a link to a device, to a FIFO or to a folder is
    // refused just like the thing it names.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.ini");
    std::filesystem::create_symlink(dir / "fifo.ini", dir / "to_fifo.ini");
    std::filesystem::create_symlink(dir.path(), dir / "to_folder.ini");
    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    const Case refused[] = {
        {dir.path(), "Is a directory"},       {dir / "to_folder.ini", "Is a directory"},
        {dir / "fifo.ini", "not a regular file"}, {dir / "to_fifo.ini", "not a regular file"},
        {dir / "zero.ini", "not a regular file"}, {"/dev/null", "not a regular file"},
    };
    for (const Case& c : refused) {
        const auto loaded = Settings::load(c.path);
        ASSERT_FALSE(loaded.has_value()) << c.path;
        EXPECT_EQ(loaded.error(), c.error) << c.path;
    }
    // A link to a file not yet made reads as a missing file.
    std::filesystem::create_symlink(dir / "later.ini", dir / "dangling.ini");
    // A dangling link counts as missing, so it loads the defaults.
    const auto dangling = Settings::load(dir / "dangling.ini");
    ASSERT_TRUE(dangling.has_value()) << dangling.error();
    EXPECT_EQ(dangling->settings, Settings{});

    support::write_file(dir / "ok.ini", "[display]\nscale = 9\n");
    const auto ok = Settings::load(dir / "ok.ini");
    ASSERT_TRUE(ok.has_value());
    // Value warnings pass through a successful load unchanged.
    EXPECT_EQ(ok->warnings,
              std::vector<std::string>{"settings line 2: invalid display.scale value \"9\"; using default"});
}

// A settings file is a few kilobytes: anything longer than the limit (a
// runaway file) is refused as unreadable before more than the limit is read.
TEST(SettingsStore, AFileLongerThanTheLimitIsUnreadable) {
    support::TempDir dir;
    const std::string settings_text = "[display]\nscale = 5\n";
    // Built from 65-byte comment lines, then cut to MAX_FILE_BYTES - 1 and ended with "\n", so the
    // file is exactly the limit with a whole last line. over.ini is one byte more.
    std::string at_limit = settings_text;
    while (at_limit.size() < settings::MAX_FILE_BYTES) at_limit += "#" + std::string(63, '-') + "\n";
    at_limit.resize(settings::MAX_FILE_BYTES - 1);
    at_limit += "\n";
    support::write_file(dir / "at_limit.ini", at_limit);
    support::write_file(dir / "over.ini", at_limit + "#");
    {
        std::ofstream sparse(dir / "sparse.ini");
    }
    // 64 << 30 bytes is 64 GiB set by size alone with no data written. Its refusal must come from
    // the size, not from reading it all.
    std::filesystem::resize_file(dir / "sparse.ini", std::uintmax_t{64} << 30);

    const auto ok = Settings::load(dir / "at_limit.ini");
    ASSERT_TRUE(ok.has_value()) << ok.error();
    EXPECT_EQ(ok->settings.scale, 5u);
    for (const char* name : {"over.ini", "sparse.ini"}) {
        SCOPED_TRACE(name);
        const auto refused = Settings::load(dir / name);
        ASSERT_FALSE(refused.has_value());
        // The expected text names 1 MiB, so this test expects MAX_FILE_BYTES to agree with that
        // wording.
        EXPECT_EQ(refused.error(), "file exceeds 1 MiB");
    }
}

// Saving replaces the file, which keeps the permission bits the user gave
// it: a read-only file stays read-only. A new file gets 0666 less the mask.
TEST(SettingsStore, SavingOverAFileKeepsItsPermissionBits) {
    using std::filesystem::perms;
    support::TempDir dir;
    // umask 022 fixes the new-file case below to 0666 & ~022 = 0644. The old mask is put back at
    // the end.
    const mode_t mask = ::umask(022);
    Settings s;
    s.scale = 4;
    const auto path = dir / "settings.ini";
    // The save succeeds even for the read-only modes 0444 and 0400, and the replacing file ends
    // with the old file's bits and the new text.
    for (const perms mode : {perms(0444), perms(0400), perms(0600), perms(0640), perms(0664)}) {
        SCOPED_TRACE(static_cast<unsigned>(mode));
        std::filesystem::remove(path);
        support::write_file(path, "[display]\nscale = 2\n");
        std::filesystem::permissions(path, mode);
        ASSERT_TRUE(s.save(path).has_value());
        EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
        EXPECT_EQ(support::read_file(path), s.to_ini());
    }
    // Through a link, the bits of the file it names.
    std::filesystem::remove(path);
    support::write_file(dir / "target.ini", "");
    std::filesystem::permissions(dir / "target.ini", perms(0440));
    std::filesystem::create_symlink(dir / "target.ini", path);
    // Through a link, the bits of the target (0440) are kept, read here through the link by
    // status.
    ASSERT_TRUE(s.save(path).has_value());
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms(0440));

    std::filesystem::remove(path);
    // With no file present, the new file gets 0644 under the mask set above.
    ASSERT_TRUE(s.save(path).has_value());
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms(0644));
    ::umask(mask);
}

TEST(SettingsStore, SavesThroughATemporaryFileAndCreatesTheFolder) {
    support::TempDir dir;
    Settings s;
    s.scale = 6;
    const auto path = dir.path() / "a" / "b" / "settings.ini";
    // The missing folders a and b are created. No .tmp file is left beside the result.
    ASSERT_TRUE(s.save(path).has_value());
    EXPECT_EQ(support::read_file(path), s.to_ini());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a" / "b" / "settings.ini.tmp"));
    const auto loaded = Settings::load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->settings, s);

    // Saving again replaces the file whole.
    s.scale = 2;
    ASSERT_TRUE(s.save(path).has_value());
    EXPECT_EQ(support::read_file(path), s.to_ini());
}

// Settings kept in a linked dotfiles folder stay there: the save replaces
// the file the link names and the link stays.
TEST(SettingsStore, SavingThroughALinkKeepsTheLinkAndWritesItsFile) {
    Settings s;
    s.scale = 4;
    s.volume = 30;
    // For each link arrangement the support helpers provide, the save must leave the links intact
    // (links_kept gives nullopt), write the named file and leave no temporary file.
    for (const auto& layout : support::link_layouts()) {
        SCOPED_TRACE(layout.name);
        support::TempDir dir;
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "dotfiles");
        const auto link = dir / "config" / "settings.ini";
        const auto file = dir / "dotfiles" / "tavrel.ini";
        support::make_links(layout, link, file, "[display]\nscale = 2\n");
        ASSERT_TRUE(s.save(link).has_value());
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        EXPECT_EQ(support::read_file(file), s.to_ini());
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});
        const auto back = Settings::load(link);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(back->settings, s);
    }
}

// A link that cannot be saved through fails with the system's text and is
// left as it is; so is anything but a regular file where the file or its
// temporary file belongs, which is refused without being opened (a FIFO
// would wait forever for a reader).
TEST(SettingsStore, ASaveRefusesWhatIsNotARegularFile) {
    support::TempDir dir;
    const auto path = dir / "settings.ini";
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& root, const std::filesystem::path& file);
        const char* error;
    };
    // Each case places a broken link, a loop, a FIFO, or a link to a FIFO or folder at the file's
    // or temporary file's name. The save must fail with the system's text or "not a regular file".
    const Case cases[] = {
        {"a link into a folder that does not exist",
         [](const std::filesystem::path& root, const std::filesystem::path& file) {
             std::filesystem::create_symlink(root / "gone" / "settings.ini", file);
         },
         "No such file or directory"},
        {"a loop of links",
         [](const std::filesystem::path& root, const std::filesystem::path& file) {
             std::filesystem::create_symlink(root / "other.ini", file);
             std::filesystem::create_symlink(file, root / "other.ini");
         },
         "Too many levels of symbolic links"},
        // Never a link to a system device: a save that wrongly went through
        // would replace the device for everyone when the tests run as root.
        {"a link to a FIFO",
         [](const std::filesystem::path& root, const std::filesystem::path& file) {
             ::mkfifo((root / "fifo").c_str(), 0600);
             std::filesystem::create_symlink(root / "fifo", file);
         },
         "not a regular file"},
        {"a FIFO",
         [](const std::filesystem::path&, const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); },
         "not a regular file"},
        {"a FIFO at the temporary file's name",
         [](const std::filesystem::path& root, const std::filesystem::path&) {
             ::mkfifo((root / "settings.ini.tmp").c_str(), 0600);
         },
         "not a regular file"},
        {"a link to a folder",
         [](const std::filesystem::path& root, const std::filesystem::path& file) {
             std::filesystem::create_directories(root / "folder");
             std::filesystem::create_symlink(root / "folder", file);
         },
         "Is a directory"},
    };
    // The folder's names and what each is, in name order.
    const auto listing = [&dir] {
        std::vector<std::pair<std::string, std::filesystem::file_type>> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.emplace_back(entry.path().filename().string(), entry.symlink_status().type());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases. remove_all on a link removes the link, not what it
        // names.
        for (const auto& [name, type] : listing()) std::filesystem::remove_all(dir / name);
        c.make(dir.path(), path);
        const auto before = listing();
        // A reader is attached to every FIFO before the save, so the test can check afterwards
        // that nothing was written into any of them.
        std::vector<std::unique_ptr<support::FifoReader>> readers;
        for (const auto& [name, type] : before) {
            if (type == std::filesystem::file_type::fifo)
                readers.push_back(std::make_unique<support::FifoReader>(dir / name));
        }
        const auto saved = Settings{}.save(path);
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error(), c.error);
        // The folder must look the same after the refusal: no entry added, removed or changed in
        // type.
        EXPECT_EQ(listing(), before);
        for (const auto& reader : readers) EXPECT_FALSE(reader->written());
    }
}

TEST(SettingsStore, AFailedSaveReportsAndLeavesTheOldFile) {
    support::TempDir dir;
    support::write_file(dir / "blocker", "old");
    // A regular file used as a folder makes the save fail with "Not a directory", and the file is
    // left untouched.
    const auto into_file = Settings{}.save(dir.path() / "blocker" / "settings.ini");
    ASSERT_FALSE(into_file.has_value());
    EXPECT_EQ(into_file.error(), "Not a directory");
    EXPECT_EQ(support::read_file(dir / "blocker"), "old");

    // The temporary file's name is taken by a folder: the old settings stay.
    support::write_file(dir / "settings.ini", "old settings");
    std::filesystem::create_directory(dir / "settings.ini.tmp");
    const auto blocked = Settings{}.save(dir / "settings.ini");
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error(), "Is a directory");
    EXPECT_EQ(support::read_file(dir / "settings.ini"), "old settings");

    // The empty last component gives a path ending in a separator, which names a folder.
    const auto folder = Settings{}.save(dir.path() / "sub" / "");
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), "Is a directory");

    // A rename that fails takes its temporary file away with it.
    std::filesystem::create_directories(dir / "taken.ini" / "inside");
    const auto renamed = Settings{}.save(dir / "taken.ini");
    ASSERT_FALSE(renamed.has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.ini.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.ini" / "inside"));
}

TEST(SettingsStore, BackingUpMovesTheFileOverAnOlderBackup) {
    support::TempDir dir;
    const auto path = dir / "settings.ini";
    // The backup name is the path with ".bak" appended. With no file, back_up succeeds and creates
    // nothing.
    EXPECT_EQ(settings::backup_path(path), dir / "settings.ini.bak");
    ASSERT_TRUE(settings::back_up(path).has_value()) << "no file: nothing to keep";
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.ini.bak"));

    support::write_file(path, "# caf\xe9\n[display]\nscale = 5\n");
    support::write_file(dir / "settings.ini.bak", "older");
    // The file moves over an existing backup: the original disappears and the backup holds its
    // bytes exactly, whatever their encoding.
    ASSERT_TRUE(settings::back_up(path).has_value());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(support::read_file(dir / "settings.ini.bak"), "# caf\xe9\n[display]\nscale = 5\n");

    // A backup name taken by a folder with something in it: the file stays.
    support::write_file(path, "mine");
    std::filesystem::remove(dir / "settings.ini.bak");
    std::filesystem::create_directories(dir / "settings.ini.bak" / "x");
    // A non-empty folder at the backup name makes back_up fail, and the file stays where it was.
    EXPECT_FALSE(settings::back_up(path).has_value());
    EXPECT_EQ(support::read_file(path), "mine");
}

TEST(ConfigPath, FollowsTheVariablesInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> config, xdg, home;
        std::optional<std::string> expected;
    };
#ifdef __APPLE__
    const std::string home_rule = "/h/Library/Application Support/tavrel/settings.ini";
    const std::string xdg_rule = home_rule;
#else
    const std::string home_rule = "/h/.config/tavrel/settings.ini";
    const std::string xdg_rule = "/x/tavrel/settings.ini";
#endif
    // Order: a non-empty TAVREL_CONFIG is used as given, even if relative. Next comes
    // XDG_CONFIG_HOME/tavrel/settings.ini when non-empty (on Apple the home rule applies instead).
    // Then the path under HOME. An empty or unset HOME gives no path.
    const Case cases[] = {
        {"the file named by TAVREL_CONFIG", "/c/my.ini", "/x", "/h", "/c/my.ini"},
        {"a relative TAVREL_CONFIG as given", "conf/s.ini", std::nullopt, "/h", "conf/s.ini"},
        {"empty TAVREL_CONFIG", "", std::nullopt, "/h", home_rule},
        {"XDG folder", std::nullopt, "/x", "/h", xdg_rule},
        {"empty XDG folder", std::nullopt, "", "/h", home_rule},
        {"empty HOME", std::nullopt, std::nullopt, "", std::nullopt},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A nullopt entry stands for a variable that is not set. ScopedEnv holds these values only
        // for this case.
        ScopedEnv env({{"TAVREL_CONFIG", c.config}, {"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}});
        const auto path = settings::config_path();
        ASSERT_EQ(path.has_value(), c.expected.has_value()) << c.name;
        if (path) {
            EXPECT_EQ(path->string(), *c.expected) << c.name;
        }
    }
}

}  // namespace
