// The screens the front end installs for play: each builder the mode stack and
// the game reach opens the screen it names, and a cleared stage, a lost last
// life and Start in play open theirs through a game's own tick.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "front/round_screens.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "game/modes/screens.hpp"
#include "game/practice/rules.hpp"
#include "support/front/options_fixture.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using modes::Mode;

front_end::Front game_front() { return support::options_screen::front(support::game_image()); }

std::unique_ptr<Mode> boxed_game() { return std::make_unique<game::Game>(support::fresh_game()); }

// The screen's name; the stage-clear screens, which go by the name of the
// game while they fade it out, with their type in front.
std::string describe(const Mode& mode) {
    const std::string name(mode.name());
    return dynamic_cast<const round_screens::StageClear*>(&mode) ? "StageClear:" + name : name;
}

TEST(InstallScreens, EveryBuilderOpensTheScreenItNames) {
    front_end::install_screens();
    struct Case {
        std::string name;
        std::function<std::unique_ptr<Mode>()> open;
    };
    const std::vector<Case> cases{
        {"TohlLogo", [] { return modes::screens::tohl_logo(game_front()); }},
        {"Title", [] { return modes::screens::title_menu(game_front()); }},
        {"Profile", [] { return modes::screens::profile(game_front(), {}, "", true); }},
        {"Practice",
         [] { return modes::screens::practice(game_front(), {}, practice::CHOICE, std::nullopt, ""); }},
        {"StageClear:Game", [] { return modes::screens::stage_clear(boxed_game()); }},
        {"GameOver", [] { return modes::screens::game_over(boxed_game()); }},
        {"Pause", [] { return modes::screens::pause(boxed_game()); }},
        {"StageClear:RoundCard", [] { return modes::screens::round_card(boxed_game()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mode = c.open();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(describe(*mode), c.name);
    }
}

// The screen a game's tick asks to be wrapped in, as the mode stack applies it.
std::string wrapped_by(game::Game& g, const input::Input& in) {
    auto change = g.tick(in);
    if (!change) return "none";
    auto* suspend = std::get_if<modes::change::Suspend>(&change->value);
    if (!suspend) return "other";
    return describe(*suspend->wrap(std::make_unique<game::Game>(g)));
}

TEST(InstallScreens, AGameTickOpensTheScreensOverItself) {
    front_end::install_screens();
    {
        auto g = support::fresh_game();
        g.flags |= game::STAGE_CLEAR;
        EXPECT_EQ(wrapped_by(g, {}), "StageClear:Game");
    }
    {
        auto g = support::fresh_game();
        g.combat.status.game_over = 1;
        EXPECT_EQ(wrapped_by(g, {}), "GameOver");
    }
    {
        auto g = support::fresh_game();
        const auto start = input::mask(input::Button::Start);
        EXPECT_EQ(wrapped_by(g, input::Input{start, start}), "Pause");
    }
}

}  // namespace
