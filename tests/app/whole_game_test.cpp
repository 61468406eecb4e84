// The whole game in one run, from the boot logo to the ending and back: the
// mode stack of --boot driven in-process on a builder image that holds every
// round and boss, the title's NEW GAME, every part of every substage loaded
// through the developer tools' warp, each substage left through their skip,
// the round screens between the rounds and the ending after the last. It
// catches the hand-overs no test of a single screen sees; the continue file
// of a configuration folder is written at the checkpoints and deleted when the
// ending starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "cart/stage/id.hpp"
#include "game/devtools/devtools.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/scene.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

using stage::id::StageId;

constexpr std::uint16_t JUMP = 0x10, START = 0x40;

const std::vector<std::uint8_t>& whole_game_image() {
    static const std::vector<std::uint8_t> image = [] {
        support::Cartridge c;
        c.preset("front").preset("game-screens").preset("ending");
        return c.image();
    }();
    return image;
}

struct WholeGame {
    support::TempDir dir;
    std::filesystem::path continue_file = dir / "continue.kqs";
    std::shared_ptr<const std::vector<std::uint8_t>> image =
        std::make_shared<const std::vector<std::uint8_t>>(whole_game_image());
    Scene scene;
    modes::Modes* modes = nullptr;
    devtools::DevTools dev = devtools::DevTools::create(image);
    std::uint64_t ticks = 0;
    // Each mode name once per run of ticks it held.
    std::vector<std::string> names;

    WholeGame() : scene(boot()) {
        modes = std::get<Scene::Play>(scene.value).modes.get();
        // As the desktop connects them: the slots, then the continue file.
        dev.enable_disk_saves(*modes, {true, true, true, true}, dir / "saves");
        modes->enable_progress(continue_file, *image);
        note();
    }

    Scene boot() const {
        Options o;
        o.boot = true;
        o.play = true;
        auto s = play_scene(o, EffectSwitches{}, *image);
        if (!s) throw std::runtime_error(s.error());
        return std::move(*s);
    }

    std::string name() const { return std::string(modes->name()); }
    const game::Game* game() const { return modes->game(); }

    void note() {
        if (names.empty() || names.back() != name()) names.push_back(name());
    }
    void tick(input::Input in = {}) {
        scene.tick(in, render::WIDTH);
        ++ticks;
        note();
    }
    // Ticks until the mode has `wanted`'s name, pressing `skip` on every other
    // tick; false when that takes more than `limit` ticks.
    bool until(std::string_view wanted, std::uint16_t skip, int limit) {
        for (int t = 0; t < limit; ++t) {
            if (name() == wanted) return true;
            tick(t % 2 == 0 ? input::Input{skip, skip} : input::Input{});
        }
        return name() == wanted;
    }
    // The stage of the continue file on disk, if there is one.
    std::optional<StageId> saved_stage() const {
        if (!std::filesystem::exists(continue_file)) return std::nullopt;
        const std::string bytes = support::read_file(continue_file.string());
        const auto state = devtools::SaveState::decode(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), devtools::rom_key(*image));
        if (!state) throw std::runtime_error(state.error());
        return state->stage;
    }
};

TEST(WholeGame, FromTheBootLogoThroughEveryPartToTheEndingAndBack) {
    WholeGame run;
    ASSERT_EQ(run.name(), "TohlLogo");
    ASSERT_TRUE(run.until("Title", 0, 600));
    // The title's menu opens on Start; its first row is NEW GAME.
    for (int t = 0; t < 100; ++t) run.tick();
    run.tick({START, START});
    for (int t = 0; t < 10; ++t) run.tick();
    run.tick({START, START});
    ASSERT_TRUE(run.until("Game", JUMP, 800)) << run.name();

    std::vector<StageId> loaded;
    for (std::size_t k = 0; k < run.dev.stages.size(); ++k) {
        const devtools::Substage& sub = run.dev.stages[k];
        SCOPED_TRACE(fmt::format("{} after {} ticks", sub.stage, run.ticks));
        // The hand-over brought the substage's first part and wrote the
        // continue point.
        ASSERT_TRUE(run.until("Game", JUMP, 2000)) << run.name();
        ASSERT_NE(run.game(), nullptr);
        ASSERT_EQ(run.game()->stage, sub.stage);
        EXPECT_EQ(run.saved_stage(), sub.stage);
        loaded.push_back(run.game()->stage);
        for (int t = 0; t < 5; ++t) run.tick();
        // The substage's other parts, each loaded by a warp.
        for (std::uint8_t p = 1; p < sub.parts; ++p) {
            const StageId part{sub.stage.round, sub.stage.substage, p};
            run.dev.warp(*run.modes, part);
            EXPECT_EQ(run.dev.status, fmt::format("warped to {}", part));
            ASSERT_EQ(run.game()->stage, part);
            loaded.push_back(part);
            for (int t = 0; t < 5; ++t) run.tick();
        }
        run.dev.skip_substage(*run.modes);
        // The stage clear hands the game to the round screens; a checkpoint
        // keeps the part being left.
        run.tick();
        EXPECT_EQ(run.saved_stage(), (StageId{sub.stage.round, sub.stage.substage, static_cast<std::uint8_t>(sub.parts - 1)}));
        // Through the round screens to the next substage's game, or the ending.
        const bool last = k + 1 == run.dev.stages.size();
        for (int t = 0; t < 3000; ++t) {
            if (run.name() == "Ending") break;
            const game::Game* g = run.game();
            if (run.name() == "Game" && g != nullptr && g->stage != loaded.back()) break;
            run.tick(t % 2 == 0 && run.name() != "Game" ? input::Input{JUMP, JUMP} : input::Input{});
        }
        if (last) {
            ASSERT_EQ(run.name(), "Ending");
        }
    }

    // Entering the ending gave up the saved run.
    EXPECT_FALSE(std::filesystem::exists(run.continue_file));
    EXPECT_FALSE(run.modes->progress().saved);
    // Start cuts its last wait short; then the boot logo.
    ASSERT_TRUE(run.until("TohlLogo", START, 30000)) << run.name();

    std::vector<StageId> every_part;
    for (const auto& sub : run.dev.stages)
        for (std::uint8_t p = 0; p < sub.parts; ++p) every_part.push_back({sub.stage.round, sub.stage.substage, p});
    EXPECT_EQ(run.dev.stages.size(), 21u);
    EXPECT_EQ(loaded, every_part);

    std::vector<std::string> expected{"TohlLogo", "Intro", "Story", "Title", "RoundCard", "Game"};
    for (int round = 2; round <= 7; ++round) expected.insert(expected.end(), {"RoundClear", "RoundCard", "Game"});
    expected.insert(expected.end(), {"Ending", "TohlLogo"});
    EXPECT_EQ(run.names, expected);
}

}  // namespace
