// The options screen's picture on the front-end preset: where the panel,
// texts, arrows and sliders land, which colours they take, and the picture
// without art.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "front/options_screen.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"
#include "support/video/frame_probe.hpp"
#include "support/front/options_fixture.hpp"

namespace {

using input::Button;
using options::OptionsScreen;
using render::Color;
using Bytes = std::vector<std::uint8_t>;
namespace disp = options::display;

// The exact colours the options screen paints; every pixel check below compares against these.
// PANEL is the panel's ground, BOX sits behind the selected row and active tab, BRIGHT marks
// selected text, NORMAL plain text, DIM inactive text, and DIAGRAM the control diagram's ground.
constexpr Color PANEL{0x18, 0x0C, 0x08};
constexpr Color BOX{0x4C, 0x32, 0x28};
constexpr Color BRIGHT{0x64, 0xD2, 0xFF};
constexpr Color NORMAL{0xE8, 0xE0, 0xDC};
constexpr Color DIM{0xC4, 0xB0, 0xA4};
constexpr Color DIAGRAM{0x26, 0x16, 0x10};

// Turns a Button into its bit in an input mask.
constexpr std::uint16_t m(Button b) { return input::mask(b); }

using support::options_screen::ready;
using support::options_screen::tap;

// Renders the screen into a fresh frame; a width above 320 gives the wide frame in which the panel
// is centred.
render::Frame drawn(const OptionsScreen& s, std::size_t width = render::WIDTH) {
    render::Frame frame(width);
    s.draw(frame);
    return frame;
}

// Whether the font draws `text` at (x, y) in `ink` over `paper`: each
// character's glyph pixels in ink, its other pixels left as paper.
::testing::AssertionResult shows(const render::Frame& f, std::int32_t x, std::int32_t y, std::string_view text,
                                 Color ink, Color paper) {
    // Character i occupies the 8×8 cell that starts 8·i pixels right of x.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // Bytes of 128 and above map to tile 0, which the loop below treats as a blank cell of
        // paper.
        const unsigned tile = ch >= 128 ? 0 : support::video::char_tile(ch);
        for (unsigned r = 0; r < 8; ++r) {
            const std::uint8_t row = tile == 0 ? 0 : support::video::glyph_row(tile, r);
            for (unsigned c = 0; c < 8; ++c) {
                const auto px = static_cast<std::size_t>(x + 8 * static_cast<std::int32_t>(i) + static_cast<std::int32_t>(c));
                const auto py = static_cast<std::size_t>(y + static_cast<std::int32_t>(r));
                // Bit 7 of a glyph row is the leftmost pixel of the cell.
                const Color want = (row >> (7 - c)) & 1 ? ink : paper;
                // Stops at the first wrong pixel and names the character and its screen position.
                if (support::at(f, px, py) != want)
                    return ::testing::AssertionFailure() << "'" << text[i] << "' of \"" << text << "\" at (" << px
                                                         << ", " << py << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// ready() gives a faded-in screen on the GAME tab with LEVEL selected. Its rows are 16 lines apart
// from y 36, and their values start at x 144.
TEST(OptionsDraw, GameTabShowsTheCartridgesNamesAndValues) {
    const auto s = ready();
    const auto f = drawn(s);
    EXPECT_TRUE(shows(f, 24, 16, "OPTIONS", BRIGHT, PANEL));
    // The active tab's name sits on BOX, while the other tab's name is DIM on the panel.
    EXPECT_TRUE(shows(f, 128, 16, "GAME", BRIGHT, BOX));
    EXPECT_TRUE(shows(f, 212, 16, "DISPLAY", DIM, PANEL));
    // LEVEL is selected: its box, cursor bar and bright text.
    EXPECT_TRUE(shows(f, 32, 36, "LEVEL", BRIGHT, BOX));
    // The cursor bar starts at x 24 and has ended by x 26.
    EXPECT_EQ(support::at(f, 24, 34), BRIGHT);
    EXPECT_EQ(support::at(f, 26, 34), BOX);
    // The level name from the cartridge arrives padded; it must still start exactly at x 144.
    EXPECT_TRUE(shows(f, 144, 36, "NORMAL", BRIGHT, BOX));  // trimmed
    EXPECT_TRUE(shows(f, 144, 52, "20", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 144, 68, "CLASSIC 1", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 144, 136, "01 TRACK 1", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 144, 152, "01 SFX 1", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 144, 168, "01 VOICE 1", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 32, 184, "BACK", NORMAL, PANEL));
    // The control diagram of layout 0.
    EXPECT_TRUE(shows(f, 40, 84, "A:NINJUTSU", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 40, 96, "B:ATTACK", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 40, 108, "C:JUMP", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 168, 84, "START:PAUSE", DIM, DIAGRAM));
    // The diagram's ground reaches at least as far as (300, 126).
    EXPECT_EQ(support::at(f, 300, 126), DIAGRAM);
    // Arrows: columns of 8, 6, 4 and 2 pixels from x 133 leftwards and 290 rightwards.
    for (int i = 0; i < 4; ++i) {
        // For i from 0 to 3 each arrow column spans rows 52+i to 59−i, so heights run 8, 6, 4, 2.
        // For example, i = 2 checks x 131 and 292 on rows 54 to 57, with PANEL just outside.
        const auto top = static_cast<std::size_t>(52 + i), bottom = static_cast<std::size_t>(59 - i);
        for (std::size_t x : {static_cast<std::size_t>(133 - i), static_cast<std::size_t>(290 + i)}) {
            EXPECT_EQ(support::at(f, x, top), NORMAL) << x;
            EXPECT_EQ(support::at(f, x, bottom), NORMAL) << x;
            EXPECT_EQ(support::at(f, x, top - 1), PANEL) << x;
            EXPECT_EQ(support::at(f, x, bottom + 1), PANEL) << x;
        }
    }
    EXPECT_TRUE(shows(f, 24, 200, "L/R:CHANGE X/Y:TABS START:BACK", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 24, 212, "APPLIES TO YOUR NEXT NEW GAME", DIM, PANEL));
    EXPECT_EQ(support::at(f, 100, 196), BOX);  // the rule above the help
}

// Control layouts 4 and 1 each draw their own diagram text. Layout 1 swaps the A and C functions
// of layout 0.
TEST(OptionsDraw, OtherLayoutsAndTheSoundTestsStatus) {
    auto s = ready();
    auto o = s.options().value();
    o.control = 4;
    s.set_options(o);
    auto f = drawn(s);
    EXPECT_TRUE(shows(f, 40, 84, "A:GUARD", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 168, 96, "Y:THROW", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 40, 120, "MODE:CYCLE  START:PAUSE", DIM, DIAGRAM));
    o.control = 1;
    s.set_options(o);
    f = drawn(s);
    EXPECT_TRUE(shows(f, 40, 84, "A:JUMP", DIM, DIAGRAM));
    EXPECT_TRUE(shows(f, 40, 108, "C:NINJUTSU", DIM, DIAGRAM));

    // Three Downs reach the MUSIC row. Playing it swaps the help line for the sound-test keys and
    // shows the status.
    for (int k = 0; k < 3; ++k) tap(s, Button::Down);
    tap(s, Button::Attack);
    f = drawn(s);
    EXPECT_TRUE(shows(f, 24, 200, "L/R:SELECT B:PLAY C/RMB:STOP", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 24, 212, "LAST PLAYED: MUSIC 01", DIM, PANEL));
}

TEST(OptionsDraw, CartridgeTextsAreDecodedAndTrimmed) {
    auto image = support::preset_image("front");
    // Level 0's name: a stray byte, a tab and spaces around it.
    const std::string_view name = "\t\xC3(AB  ";
    // Overwrites level 0's name with a tab, a byte that is not valid UTF-8 on its own, and
    // trailing spaces.
    std::copy(name.begin(), name.end(), image.begin() + options::LEVEL_NAMES);
    // Pad A's name under layout 0 lies past the end of the image.
    image[options::FUNCTION_OFFSETS] = 0xFF;
    // Truncates the image right after the region the 0xFF offset points into.
    image.resize(options::FUNCTION_NAMES + 0xFF + 4);
    const auto f = drawn(ready(image));
    // The stray byte becomes U+FFFD, whose three bytes draw tile 0.
    EXPECT_TRUE(shows(f, 144, 36, "\xEF\xBF\xBD(AB", BRIGHT, BOX));
    EXPECT_TRUE(shows(f, 40, 84, "A:", DIM, DIAGRAM));
    // Nothing follows "A:" in the cell after it, yet B's name below still reads normally.
    EXPECT_EQ(support::at(f, 60, 88), DIAGRAM);
    EXPECT_TRUE(shows(f, 40, 96, "B:ATTACK", DIM, DIAGRAM));
}

// Up from LEVEL moves focus to the tab bar. No row keeps its box or bright text, and the active
// tab gains lines at y 12 and 27.
TEST(OptionsDraw, TabBarFocusHighlightsNoRow) {
    auto s = ready();
    tap(s, Button::Up);
    const auto f = drawn(s);
    EXPECT_TRUE(shows(f, 32, 36, "LEVEL", NORMAL, PANEL));
    EXPECT_EQ(support::at(f, 300, 33), PANEL);
    // Lines along the tab's top and bottom.
    EXPECT_EQ(support::at(f, 150, 12), BRIGHT);
    EXPECT_EQ(support::at(f, 150, 27), BRIGHT);
    EXPECT_EQ(support::at(f, 250, 27), PANEL);
    EXPECT_TRUE(shows(f, 24, 200, "LEFT/RIGHT:TABS DOWN:OPTIONS", NORMAL, PANEL));
}

TEST(OptionsDraw, DisplayTabSlidersAndThePercentSign) {
    auto s = ready();
    tap(s, Button::Y);
    struct Case {
        std::uint8_t scanlines;
        std::size_t bar;
    };
    for (const Case c : {Case{0, 0}, Case{50, 32}, Case{100, 64}, Case{25, 16}}) {
        disp::Settings d;
        d.scanlines = c.scanlines;
        // Supplying settings is what makes the tab live; without it, as in the headless test
        // below, the rows draw dim.
        s.display_context(d, std::nullopt);
        const auto f = drawn(s);
        for (std::size_t x = 216; x < 280; ++x)
            EXPECT_EQ(support::at(f, x, 177), x < 216 + c.bar ? NORMAL : BOX) << int{c.scanlines} << " " << x;
    }
    // "25%": two characters of the font, then the drawn sign in the text colour.
    const auto f = drawn(s);
    EXPECT_TRUE(shows(f, 144, 174, "25", NORMAL, PANEL));
    for (auto [x, y] : {std::pair{160, 174}, {161, 175}, {165, 179}, {166, 180}, {166, 174}, {163, 177}, {160, 180}})
        EXPECT_EQ(support::at(f, static_cast<std::size_t>(x), static_cast<std::size_t>(y)), NORMAL) << x << "," << y;
    for (auto [x, y] : {std::pair{162, 174}, {160, 176}, {167, 181}, {164, 175}})
        EXPECT_EQ(support::at(f, static_cast<std::size_t>(x), static_cast<std::size_t>(y)), PANEL) << x << "," << y;
    // CURVATURE with the filter off: dim, without arrows.
    EXPECT_TRUE(shows(f, 32, 162, "CURVATURE", DIM, PANEL));
    EXPECT_EQ(support::at(f, 133, 162), PANEL);
    EXPECT_TRUE(shows(f, 32, 46, "FULLSCREEN", BRIGHT, BOX));
    EXPECT_TRUE(shows(f, 144, 46, "OFF", BRIGHT, BOX));
    EXPECT_TRUE(shows(f, 24, 212, "DESKTOP FULLSCREEN / F11 TO TOGGLE", DIM, PANEL));
}

// No display_context call has been made, so even the selected FULLSCREEN row is dim. BACK alone
// keeps normal text.
TEST(OptionsDraw, HeadlessDisplayTabIsDim) {
    auto s = ready();
    tap(s, Button::Y);
    const auto f = drawn(s);
    EXPECT_TRUE(shows(f, 32, 46, "FULLSCREEN", DIM, BOX));
    EXPECT_TRUE(shows(f, 32, 186, "BACK", NORMAL, PANEL));
    EXPECT_TRUE(shows(f, 128, 186, "RESET DISPLAY", DIM, PANEL));
    EXPECT_TRUE(shows(f, 24, 212, "DISPLAY SETTINGS REQUIRE DESKTOP", DIM, PANEL));
}

// Outside the panel (local x 16–303, y 8–219) every pixel must equal the art rendered at fade
// level 14, on both frame widths.
TEST(OptionsDraw, AroundThePanelTheArtShowsAtFullBrightness) {
    const auto s = ready();
    ASSERT_TRUE(s.state().art);
    for (const std::size_t width : {std::size_t{320}, std::size_t{398}}) {
        render::Frame expected(width);
        s.state().art->vdp.render(expected, render::Fade::In(14));
        const auto f = drawn(s, width);
        // The panel is centred; for width 398 the origin is (398 − 320) / 2 = 39.
        const auto origin = static_cast<std::int32_t>((width - 320) / 2);
        std::size_t compared = 0;
        for (std::size_t y = 0; y < 224; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const auto lx = static_cast<std::int32_t>(x) - origin;
                if (lx >= 16 && lx < 304 && y >= 8 && y < 220) continue;
                ASSERT_EQ(support::at(f, x, y), support::at(expected, x, y)) << width << ": " << x << "," << y;
                ++compared;
            }
        }
        // Guards against a width for which the panel covers everything and nothing would be
        // compared.
        EXPECT_GT(compared, 0u);
    }
}

TEST(OptionsDraw, WideFramesCentreThePanelAndNoArtLeavesBlack) {
    const auto s = ready();
    const auto wide = drawn(s, 398);
    // At width 398 the panel's left edge, local x 16, lands at 16 + 39 = 55.
    EXPECT_EQ(support::at(wide, 55, 218), PANEL);
    EXPECT_NE(support::at(wide, 54, 218), PANEL);
    EXPECT_TRUE(shows(wide, 24 + 39, 16, "OPTIONS", BRIGHT, PANEL));

    auto image = support::preset_image("front");
    // Cutting the image drops the title picture, so the screen has no art and fills around the
    // panel with black.
    image.resize(0x40000);  // the title picture is beyond the end
    const auto bare = ready(image);
    ASSERT_FALSE(bare.state().art);
    const auto f = drawn(bare);
    EXPECT_EQ(support::at(f, 0, 0), Color{});
    EXPECT_EQ(support::at(f, 319, 223), Color{});
    EXPECT_EQ(support::at(f, 16, 8), PANEL);
    EXPECT_TRUE(shows(f, 24, 16, "OPTIONS", BRIGHT, PANEL));

    // Fading in from black.
    const auto fresh = OptionsScreen::create(support::options_screen::front());
    EXPECT_EQ(support::at(drawn(fresh), 16, 8), Color{});
}

}  // namespace
