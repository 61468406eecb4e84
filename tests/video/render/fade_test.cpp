/*
 * Checks the path from CRAM words to 8-bit channels and how fades act on it. orrisk_color maps
 * each nibble's top three bits to a level from 0 to 7 and scales it by 255/7. fade_step and
 * fade_level_step move a word toward a target. Fade turns a step count into a per-channel mapping,
 * and Frame::fade applies that mapping to direct, fixed-palette and CRAM-line pixels. The frame
 * tests show three things: a fade adds faded copies of interned slots, the picture is baked once
 * those copies no longer fit, and CRAM changes land unfaded whether recorded before or after the
 * fade.
 */
#include "video/render.hpp"
#include "support/video/frame_probe.hpp"

#include <gtest/gtest.h>

namespace {

using render::Color;
using render::CramChange;
using render::Fade;
using render::Frame;
using render::Palette;
using render::PaletteRef;

using support::at;

// The level is nibble >> 1 and the channel is level * 255 / 7, truncated. For 0x0642 the low
// nibble 2 is red (level 1, 36), the middle nibble 4 is green (level 2, 510 / 7 = 72.9 -> 72) and
// the third nibble 6 is blue (level 3, 109).
TEST(OrriskColor, ConvertsEachLevelAt255Over7) {
    const struct {
        std::uint16_t word;
        Color color;
    } cases[] = {
        {0x0EEE, {255, 255, 255}}, {0x000E, {255, 0, 0}}, {0x00E0, {0, 255, 0}}, {0x0E00, {0, 0, 255}},
        {0x0222, {36, 36, 36}},    {0x0000, {0, 0, 0}},   {0x0642, {36, 72, 109}},
        // Bit 0 of each nibble and the top nibble are ignored.
        {0xF111, {0, 0, 0}},       {0x0A8C, {218, 145, 182}},
    };
    for (const auto& c : cases) EXPECT_EQ(render::orrisk_color(c.word), c.color) << std::hex << c.word;
}

// cram_palettes converts each of the four 16-word lines into a palette, so untouched words stay
// black. cram_lines tags palette n with CRAM line n.
TEST(OrriskColor, CramPalettesAndLines) {
    std::array<std::array<std::uint16_t, 16>, 4> words{};
    words[0][1] = 0x000E;
    words[3][15] = 0x0E00;
    const auto palettes = render::cram_palettes(words);
    EXPECT_EQ(palettes[0][1], (Color{255, 0, 0}));
    EXPECT_EQ(palettes[3][15], (Color{0, 0, 255}));
    EXPECT_EQ(palettes[1][1], (Color{0, 0, 0}));
    const render::Lines lines = render::cram_lines(palettes);
    for (std::uint8_t n = 0; n < 4; ++n) {
        EXPECT_EQ(lines[n].cram_line(), std::optional<std::uint8_t>(n));
        EXPECT_EQ(lines[n].colors(), palettes[n]);
    }
}

// Each nibble moves by exactly one unit. For 0x0246 toward 0x0642, blue goes 2 -> 3, green stays 4
// and red goes 6 -> 5, which gives 0x0345.
TEST(FadeStep, MovesEachNibbleOneUnitTowardTheTarget) {
    const struct {
        std::uint16_t current, target, result;
    } cases[] = {
        {0x0000, 0x0EEE, 0x0111}, {0x0E4E, 0x0000, 0x0D3D}, {0x0642, 0x0642, 0x0642},
        {0x0246, 0x0642, 0x0345}, {0xF123, 0x0123, 0x0123},  // only the three colour nibbles are kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render::fade_step(c.current, c.target), c.result) << std::hex << c.current << " -> " << c.target;
    }
}

// A level is two nibble units, so each step moves a nibble by 2. The widest distance, 0 to 14,
// therefore takes seven steps. A nibble one unit from its target lands on it instead of passing
// it.
TEST(FadeLevelStep, MovesEachNibbleOneLevelAndSevenStepsReachAnyTarget) {
    const struct {
        std::uint16_t current, target, result;
    } cases[] = {
        {0x0000, 0x0EEE, 0x0222}, {0x0E4E, 0x0000, 0x0C2C}, {0x0642, 0x0642, 0x0642},
        {0x0345, 0x0642, 0x0543}, {0x0001, 0x0000, 0x0000},  // the rest of the way when one unit away
        {0xF123, 0x0123, 0x0123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render::fade_level_step(c.current, c.target), c.result) << std::hex << c.current << " -> " << c.target;
    }
    // From white to black, from black to white and for a mixed word, seven steps each end exactly
    // on the target.
    for (const auto& [from, to] : {std::pair<std::uint16_t, std::uint16_t>{0x0000, 0x0EEE}, {0x0EEE, 0x0000}, {0x0E02, 0x020E}}) {
        std::uint16_t w = from;
        for (int i = 0; i < 7; ++i) w = render::fade_level_step(w, to);
        EXPECT_EQ(w, to) << std::hex << from << " -> " << to;
    }
}

// The input channel is first snapped to its nearest even nibble (255 -> 14, 100 -> 6). Out(k)
// takes k units off, floored at 0; In(k) rises from 0, capped at the colour's own nibble. The
// result goes back through level * 255 / 7: Out(1) gives nibble 13, level 6, 218, and In(2) gives
// nibble 2, level 1, 36. Steps past 14 act like 14.
TEST(Fade, ChannelFollowsTheCramNibble) {
    const struct {
        Fade fade;
        std::uint8_t in, out;
    } cases[] = {
        {Fade::Out(0), 255, 255}, {Fade::Out(1), 255, 218}, {Fade::Out(2), 255, 218}, {Fade::Out(3), 255, 182},
        {Fade::Out(14), 255, 0},  {Fade::Out(200), 255, 0}, {Fade::In(0), 255, 0},     {Fade::In(1), 255, 0},
        {Fade::In(2), 255, 36},   {Fade::In(14), 255, 255}, {Fade::In(200), 255, 255},
        // 100 is nearest level 3 (nibble 6).
        {Fade::Out(0), 100, 109}, {Fade::Out(5), 100, 0},   {Fade::In(4), 100, 72},    {Fade::In(9), 100, 109},
        {Fade::Out(1), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fade.channel(c.in), c.out)
            << (c.fade.kind == Fade::Kind::Out ? "Out " : "In ") << int{c.fade.step} << " of " << int{c.in};
    }
}

// advance raises the step up to 14 and then saturates. finished holds only at 14, and equality
// compares both the kind and the step.
TEST(Fade, AdvanceStopsAtFourteen) {
    Fade f = Fade::Out(0);
    for (int i = 0; i < 13; ++i) EXPECT_FALSE(f.advance().finished());
    EXPECT_TRUE(f.advance().finished());
    EXPECT_EQ(f, Fade::Out(14));
    f.advance();
    EXPECT_EQ(f, Fade::Out(14));
    EXPECT_TRUE(f.finished());
    EXPECT_EQ(Fade::In(3).advance(), Fade::In(4));
    EXPECT_NE(Fade::In(4), Fade::Out(4));
}

// A frame showing a direct pixel, a fixed pixel and a CRAM-line-2 pixel.
struct Picture {
    Frame f;
    Picture() {
        f.pixel(0, 0, Color{255, 255, 255});
        f.index_pixel(1, 0, f.slot(PaletteRef::Fixed(Palette{{{0, 0, 0}, {255, 109, 36}}})), 1);
        f.index_pixel(2, 0, f.slot(PaletteRef::Cram(2, Palette{{{0, 0, 0}, {145, 255, 0}}})), 1);
        f.index_pixel(2, 150, f.slot(PaletteRef::Cram(2, Palette{{{0, 0, 0}, {145, 255, 0}}})), 1);
    }
};

// Out(14) takes every nibble down to 0 and In(0) starts every nibble at 0, so all three kinds of
// pixel end black.
TEST(FrameFade, FullFadesAreBlack) {
    for (const Fade fade : {Fade::Out(14), Fade::In(0)}) {
        Picture p;
        p.f.fade(fade);
        for (std::size_t col = 0; col < 3; ++col) EXPECT_EQ(at(p.f, col, 0), (Color{0, 0, 0})) << col;
    }
}

// Out(0) and In(14) map every nibble to itself, so the checksum is unchanged and no faded slots
// are added.
TEST(FrameFade, NeutralFadesLeaveTheFrameAlone) {
    for (const Fade fade : {Fade::Out(0), Fade::In(14)}) {
        Picture p;
        const auto before = p.f.checksum();
        p.f.fade(fade);
        EXPECT_EQ(p.f.slot_count(), 2u);
        EXPECT_EQ(p.f.checksum(), before);
    }
}

TEST(FrameFade, PartialFadeMapsEveryKindOfPixel) {
    Picture p;
    // Out(3) takes three units off each snapped nibble, e.g. 255 is nibble 14 -> 11, level 5, 182.
    p.f.fade(Fade::Out(3));
    // 255 -> 182, 109 (nibble 6) -> 36, 36 (nibble 2) -> 0, 145 (nibble 8) -> 72.
    EXPECT_EQ(at(p.f, 0, 0), (Color{182, 182, 182}));
    EXPECT_EQ(at(p.f, 1, 0), (Color{182, 36, 0}));
    EXPECT_EQ(at(p.f, 2, 0), (Color{72, 182, 0}));
    // The fade added two slots to the two already interned. Pixels drawn afterwards still show the
    // palette's colours unfaded.
    EXPECT_EQ(p.f.slot_count(), 4u);
    // Drawn after the fade: unfaded.
    p.f.pixel(3, 0, Color{255, 255, 255});
    p.f.index_pixel(4, 0, p.f.slot(PaletteRef::Cram(2, Palette{{{0, 0, 0}, {145, 255, 0}}})), 1);
    EXPECT_EQ(at(p.f, 3, 0), (Color{255, 255, 255}));
    EXPECT_EQ(at(p.f, 4, 0), (Color{145, 255, 0}));
}

// The one weighted tap is mixed with the cleared backdrop through the absent tap, and both halves
// come out faded. 145 * 0.5 = 72.5 rounds up to 73.
TEST(FrameFade, FilteredPixelsFollowTheFade) {
    Frame f;
    f.clear(Color{0, 0, 200});
    const render::Slot s = f.slot(PaletteRef::Cram(0, Palette{{{0, 0, 0}, {255, 0, 0}}}));
    f.filtered_pixel(0, 0, {render::Sample{s, 1}, std::nullopt, std::nullopt, std::nullopt}, {0.5f, 0.5f, 0.0f, 0.0f});
    f.fade(Fade::Out(2));
    // Red 255 -> 218 and blue 200 (nibble 10) -> 145 (nibble 8), each halved.
    EXPECT_EQ(at(f, 0, 0), (Color{109, 0, 73}));
}

// With 128 slots, the fade doubles the table to 256. With 129, the table ends empty, showing the
// colours were baked into plain pixels instead.
TEST(FrameFade, ASlotCountAbove128Bakes) {
    for (const std::size_t count : {128u, 129u}) {
        Frame f;
        for (std::size_t i = 0; i < count; ++i) {
            const Palette p{{{0, 0, 0}, {255, static_cast<std::uint8_t>(i), 0}}};
            f.index_pixel(static_cast<std::int32_t>(i), 0, f.slot(PaletteRef::Cram(1, p)), 1);
        }
        f.fade(Fade::Out(1));
        EXPECT_EQ(f.slot_count(), count == 128 ? 256u : 0u);
        // 255 -> 218 either way.
        EXPECT_EQ(at(f, 0, 0).r, 218);
        EXPECT_EQ(at(f, count - 1, 0).r, 218);
        // Baked pixels no longer follow CRAM writes; faded copies do.
        f.change_cram_line(CramChange{0, 1, Palette{{{0, 0, 0}, {0, 0, 255}}}});
        // Pixel 5 used colour (255, 5, 0); faded, 5 snaps to nibble 0, giving (218, 0, 0). In the
        // 128 case the pixel follows the write and shows (0, 0, 255) unfaded.
        EXPECT_EQ(at(f, 5, 0), count == 128 ? (Color{0, 0, 255}) : (Color{218, 0, 0}));
    }
}

// With Out(7), 145 goes nibble 8 -> 1 -> 0 and 255 goes 14 -> 7, level 3, 109. Row 0 keeps the
// faded green, while row 150 shows the written blue unfaded.
TEST(FrameFade, CramChangeAfterAFadeShowsUnfadedColours) {
    Picture p;
    p.f.fade(Fade::Out(7));
    p.f.change_cram_line(CramChange{100, 2, Palette{{{0, 0, 0}, {0, 0, 255}}}});
    EXPECT_EQ(at(p.f, 2, 0), (Color{0, 109, 0}));
    EXPECT_EQ(at(p.f, 2, 150), (Color{0, 0, 255}));
    // The fixed pixel stays faded everywhere.
    EXPECT_EQ(at(p.f, 1, 0), (Color{109, 0, 0}));
}

// The order of the change and the fade does not matter: rows above the change are faded and rows
// from 100 down show the change unfaded.
TEST(FrameFade, CramChangeBeforeAFadeAlsoWinsBelowItsLine) {
    Picture p;
    p.f.change_cram_line(CramChange{100, 2, Palette{{{0, 0, 0}, {0, 0, 255}}}});
    p.f.fade(Fade::Out(7));
    EXPECT_EQ(at(p.f, 2, 0), (Color{0, 109, 0}));
    EXPECT_EQ(at(p.f, 2, 150), (Color{0, 0, 255}));
}

}  // namespace
