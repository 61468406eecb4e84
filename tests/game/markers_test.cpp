#include "game/markers.hpp"

#include <gtest/gtest.h>

#include "game/game.hpp"
#include "support/cart/presets/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace tables = support::game_tables;
using game::markers::Marker;
using game::markers::Markers;

TEST(Markers, EachRoundAndSubstageReadsItsWord) {
    const auto& image = support::game_image();
    for (std::uint8_t r = 1; r <= 7; ++r) {
        for (std::uint8_t s = 1; s <= 3; ++s) {
            for (const std::uint8_t p : {std::uint8_t{0}, std::uint8_t{2}}) {
                const auto m = Markers::entry(image, {r, s, p}, false);
                ASSERT_TRUE(m);
                ASSERT_TRUE(*m);
                const unsigned block = tables::marker_block(r, s);
                EXPECT_EQ(**m, (Marker{tables::marker_x(block, p), tables::marker_y(block), tables::MARKER_MAPPING}));
            }
        }
    }
    // Substage 3 of round r and substage 1 of round r + 1 share a word.
    EXPECT_EQ(Markers::entry(image, {2, 3, 0}, false).value(), Markers::entry(image, {3, 1, 0}, false).value());
    // $FFFF: no marker; a boss part has none and reads nothing.
    EXPECT_EQ(Markers::entry(image, {1, 1, 1}, false).value(), std::nullopt);
    EXPECT_EQ(Markers::entry(std::vector<std::uint8_t>{}, {1, 1, 0}, true).value(), std::nullopt);
}

TEST(Markers, ReadsPastTheImageAreNamed) {
    const auto& image = support::game_image();
    const auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n)); };
    const auto pointer = Markers::entry(cut(tables::MARKER_POINTER + 2), {1, 1, 0}, false);
    ASSERT_FALSE(pointer);
    EXPECT_EQ(pointer.error(), "truncated ROM word at $0376fc");
    const auto offset = Markers::entry(cut(tables::MARKER_OFFSETS + 4 * 7 + 2 * 3), {7, 3, 0}, false);
    ASSERT_FALSE(offset);
    EXPECT_EQ(offset.error(), "truncated ROM word at $03771a");
}

TEST(Markers, AddedUpToThirtyTwo) {
    game::Game g = support::fresh_game();
    g.markers.clear();
    for (int i = 0; i < 40; ++i) g.add_part_marker();
    EXPECT_EQ(g.markers.size(), game::markers::MAX_MARKERS);
    game::Game part_1 = support::fresh_game({1, 1, 1});
    EXPECT_TRUE(part_1.markers.empty());
}

TEST(BossPad, ReversesLeftAndRightWhileTheFlagHolds) {
    constexpr std::uint16_t L = 1, R = 2, JUMP = 0x10;
    game::BossPad pad;
    using P = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(pad.read(L | JUMP, JUMP), (P{L | JUMP, JUMP}));  // no reversal: unchanged
    pad.reversed = true;
    EXPECT_EQ(pad.read(L, L), (P{R, R}));       // Left held reads as Right, newly
    EXPECT_EQ(pad.read(L, 0), (P{R, 0}));       // and held thereafter
    EXPECT_EQ(pad.read(L | R, 0), (P{0, 0}));      // both held: the exclusive-or leaves neither
    pad.reversed = false;
    // The tick after the flag ends reads the plain bits; a direction counts as
    // pressed when it was not held after the swap the tick before.
    EXPECT_EQ(pad.read(L, 0), (P{L, L}));
    EXPECT_EQ(pad.read(R, R), (P{R, R}));
}

}  // namespace
