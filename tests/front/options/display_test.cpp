// The DISPLAY tab's rows: which change, by how much, and what they show.

#include <gtest/gtest.h>

#include <functional>

#include "front/options/display.hpp"

namespace {

namespace disp = options::display;

// Each case applies one step to a single row and checks two things: the returned flag and the
// whole Settings afterwards. So a case that reports no change must also leave every field equal to
// its start.
TEST(DisplayTab, RowsChangeOnlyWhereAvailable) {
    // The two contexts differ only in their second flag. The "crt unavailable" case shows that
    // setting it locks the CRT_FILTER row. A default-built Context, as in "before the shell",
    // leaves even FULLSCREEN unchangeable.
    const disp::Context known{true, false}, broken{true, true};
    struct Case {
        const char* name;
        disp::Settings start;
        std::size_t row;
        std::int32_t delta;
        disp::Context context;
        // The expectation edits a copy of the start into the wanted result, so an empty lambda
        // means nothing may change.
        std::function<void(disp::Settings&)> expect;
        bool changed;
    };
    // Builds a Settings from its defaults and applies one tweak, so a case's start reads as "the
    // defaults plus this difference".
    const auto with = [](std::function<void(disp::Settings&)> f) {
        disp::Settings s;
        f(s);
        return s;
    };
    // The values below pin the ranges. Scale 8 cannot grow, and the default scale shrinks to 2.
    // Curvature steps by one from the default shown as "25%" to 26. Scanlines at the default "0%"
    // cannot go lower.
    const Case cases[] = {
        {"window grows", with([](auto& s) { s.scale = 8; }), disp::WINDOW, 1, known, [](auto&) {}, false},
        {"window shrinks", {}, disp::WINDOW, -1, known, [](auto& s) { s.scale = 2; }, true},
        {"window while fullscreen", with([](auto& s) { s.fullscreen = true; }), disp::WINDOW, -1, known, [](auto&) {},
         false},
        {"aspect in widescreen", {}, disp::ASPECT, 1, known, [](auto&) {}, false},
        {"aspect wraps", with([](auto& s) { s.widescreen = false; }), disp::ASPECT, -1, known,
         [](auto& s) { s.aspect = 2; }, true},
        {"crt toggles", {}, disp::CRT_FILTER, 1, known, [](auto& s) { s.crt = true; }, true},
        {"crt unavailable", {}, disp::CRT_FILTER, 1, broken, [](auto&) {}, false},
        {"curvature with crt off", {}, disp::CURVATURE, 1, known, [](auto&) {}, false},
        {"curvature", with([](auto& s) { s.crt = true; }), disp::CURVATURE, 1, known,
         [](auto& s) { s.crt_curvature = 26; }, true},
        {"scanlines floor", {}, disp::SCANLINES, -1, known, [](auto&) {}, false},
        {"waves", {}, disp::WAVES, -1, known, [](auto& s) { s.smooth_wave_effects = false; }, true},
        {"before the shell", {}, disp::FULLSCREEN, 1, {}, [](auto&) {}, false},
        {"back", {}, disp::BACK, 1, known, [](auto&) {}, false},
    };
    for (const auto& c : cases) {
        disp::Settings s = c.start;
        // The expected state starts as the same copy, so only the case's lambda can make the two
        // differ.
        disp::Settings expected = c.start;
        c.expect(expected);
        EXPECT_EQ(disp::step(s, c.row, c.delta, c.context), c.changed) << c.name;
        EXPECT_EQ(s, expected) << c.name;
    }
}

TEST(DisplayTab, ValuesAndHelpFollowTheSettings) {
    const disp::Context known{true, false}, broken{true, true};
    disp::Settings s;
    s.widescreen = false;
    struct Case {
        std::size_t row;
        std::string_view value;
    };
    // An aspect of 7 with widescreen off still gets a text, "FILL WINDOW".
    s.aspect = 7;
    for (const Case c : {Case{disp::FULLSCREEN, "OFF"}, Case{disp::WINDOW, "3X"}, Case{disp::VIEW, "ORIGINAL"},
                         Case{disp::ASPECT, "FILL WINDOW"}, Case{disp::PIXEL_SCALE, "INTEGER"},
                         Case{disp::WAVES, "SMOOTH"}, Case{disp::CRT_FILTER, "OFF"}, Case{disp::CURVATURE, "25%"},
                         Case{disp::SCANLINES, "0%"}})
        EXPECT_EQ(disp::value(c.row, s, known).view(), c.value) << c.row;
    // With the broken context the CRT_FILTER row shows UNAVAILABLE whatever the setting holds.
    EXPECT_EQ(disp::value(disp::CRT_FILTER, s, broken).view(), "UNAVAILABLE");
    s.widescreen = true;
    // Turning widescreen on replaces the stored aspect's text with AUTO, and the help explains
    // why.
    EXPECT_EQ(disp::value(disp::ASPECT, s, known).view(), "AUTO");
    EXPECT_EQ(disp::help(disp::ASPECT, s, known), "WIDESCREEN CHOOSES ASPECT RATIO");
    EXPECT_EQ(disp::help(disp::CURVATURE, s, known), "ENABLE CRT TO ADJUST THE CURVATURE");
    EXPECT_EQ(disp::help(disp::CURVATURE, s, broken), "CRT UNAVAILABLE / FLAT OUTPUT");
    EXPECT_EQ(disp::help(disp::BACK, s, known), "DISPLAY CHANGES APPLY IMMEDIATELY");
    // A default context changes BACK's help, matching the loop below where only BACK stays
    // available.
    EXPECT_EQ(disp::help(disp::BACK, s, {}), "DISPLAY SETTINGS REQUIRE DESKTOP");
    // Without the shell only BACK is available.
    for (std::size_t row = 0; row < disp::ROWS; ++row)
        EXPECT_EQ(disp::available(row, s, {}), row == disp::BACK) << row;
    // The bar scales a 0–100 percentage to at most 64 pixels, so 50 gives 32; the draw test also
    // expects 25 to give 16.
    EXPECT_EQ(disp::bar_width(0), 0);
    EXPECT_EQ(disp::bar_width(50), 32);
    EXPECT_EQ(disp::bar_width(100), 64);
}

}  // namespace
