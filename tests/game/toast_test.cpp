// The achievement toast of the mode stack over a new game: unlocked by play,
// shown in turn for 240 ticks each, held while a menu screen is up, and drawn
// over the game's picture.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/game/game_fixture.hpp"

namespace {

constexpr std::uint16_t START = 0x40;

// A screen that asks once for what it is given, then stands still.
struct Asker final : modes::Mode {
    std::string label;
    std::optional<modes::ModeChange> next;

    std::optional<modes::ModeChange> tick(const input::Input&) override { return std::exchange(next, std::nullopt); }
    std::string_view name() const override { return label; }
};

front_end::Front front() {
    auto f = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    if (!f) throw std::runtime_error(f.error());
    return *f;
}

game::Game& running(modes::Modes& m) { return *const_cast<game::Game*>(m.game()); }

bool has_colour(const render::Frame& frame, render::Color c, int x0, int y0, int x1, int y1) {
    const auto rgb = frame.rgb();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * frame.width() + static_cast<std::size_t>(x)) * 3;
            if (rgb[i] == c.r && rgb[i + 1] == c.g && rgb[i + 2] == c.b) return true;
        }
    return false;
}

TEST(AchievementToast, TwoUnlockedTogetherShowInTurnOverTheGame) {
    auto title = std::make_unique<Asker>();
    title->label = "Title";
    title->next = modes::ModeChange{modes::change::NewGame{front()}};
    modes::Modes m(std::move(title));
    m.tick({});
    ASSERT_EQ(m.name(), "RoundCard");
    m.tick({START, START});
    for (int t = 0; t < 100 && m.name() != "Game"; ++t) m.tick({});
    ASSERT_EQ(m.name(), "Game");
    ASSERT_FALSE(m.profile().toast());

    // Play that carries 200 stars above the starting stock earns two at once:
    // "Shuriken Collector" (21) and "Shuriken Prepper" (22).
    running(m).combat.status.shurikens = static_cast<std::uint16_t>(running(m).run.initial_ammo + 200);
    m.tick({});
    ASSERT_EQ(m.profile().toast(), 21u);

    render::Frame frame(render::WIDTH);
    m.draw(frame);
    EXPECT_TRUE(has_colour(frame, {0x08, 0x0C, 0x18}, 16, 184, 24, 188)) << "the toast's box";
    EXPECT_TRUE(has_colour(frame, {0xFF, 0xD2, 0x64}, 24, 188, 232, 196)) << "LOCAL ACHIEVEMENT UNLOCKED";
    EXPECT_TRUE(has_colour(frame, {0xDC, 0xE0, 0xE8}, 24, 202, 176, 210)) << "SHURIKEN COLLECTOR";

    // The next tick starts its 240; the one after them shows the second.
    for (int t = 0; t < 240; ++t) m.tick({});
    EXPECT_EQ(m.profile().toast(), 21u);
    m.tick({});
    EXPECT_EQ(m.profile().toast(), 22u);

    // A menu screen holds it where it is.
    auto held_game = std::make_unique<game::Game>(running(m));
    auto options = std::make_unique<Asker>();
    options->label = "Options";
    m.replace(std::move(options));
    for (int t = 0; t < 500; ++t) m.tick({});
    EXPECT_EQ(m.profile().toast(), 22u);
    m.replace(std::move(held_game));

    for (int t = 0; t < 239; ++t) m.tick({});
    EXPECT_EQ(m.profile().toast(), 22u);
    m.tick({});
    EXPECT_FALSE(m.profile().toast());
    render::Frame after(render::WIDTH);
    m.draw(after);
    EXPECT_FALSE(has_colour(after, {0xFF, 0xD2, 0x64}, 24, 188, 232, 196));
    EXPECT_EQ(m.profile().data().unlocked.size(), 2u);
}

}  // namespace
