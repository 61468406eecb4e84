// The player walks on the part's layout as it runs: a cell the game rewrites
// (a burned floor, an exploded door, a boss's or a signal's cell) holds or
// stops the player from the next tick on, as it holds or stops everything
// else. The cells are rewritten the way enemies ask for it, by cell signals
// the object tick applies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "game/game.hpp"
#include "play/hits.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using namespace play::hits;
using movement::player::fixed;

constexpr std::uint16_t RIGHT = 0x02;
// The default stage's metatiles: 0 is empty, 1 a full block.
constexpr std::uint8_t EMPTY = 0;
constexpr std::uint8_t BLOCK = 1;

// 1-1 part 0 with no enemy: a floor of blocks from y 448 down.
game::Game quiet_game() {
    static const std::vector<std::uint8_t> image = support::without_enemies(support::game_image(), {{1, 1, 0}});
    auto g = game::Game::load_stage(image, {1, 1, 0});
    if (!g) throw std::runtime_error(g.error());
    return std::move(*g);
}

// Asks for every 16-pixel cell from (x0, y0) to (x1, y1) to hold `metatile`.
void rewrite(game::Game& g, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
             std::uint8_t metatile) {
    std::vector<Signal> list;
    for (std::int32_t x = x0; x <= x1; x += 16)
        for (std::int32_t y = y0; y <= y1; y += 16) list.push_back(build(signals::CellChange{x, y, metatile}));
    g.apply_signals(list);
}

TEST(RunningLayout, ARewrittenCellHoldsOrStopsThePlayer) {
    game::Game start = quiet_game();
    for (int t = 0; t < 30; ++t) start.tick(0, 0);
    ASSERT_NE(start.player.grounded, 0);
    ASSERT_EQ(start.player.y, fixed(448));
    const std::int32_t px = start.player.position().first;
    // A column whose left edge is 25 to 40 pixels right of the player.
    const std::int32_t wall = (px + 40) & ~15;

    struct Case {
        const char* name;
        std::int32_t x0, x1, y0, y1;
        std::uint8_t metatile;
        std::uint16_t held;
        std::function<void(const game::Game& rewritten, const game::Game& as_loaded)> check;
    };
    const std::vector<Case> cases{
        {"the floor under the player burned away", px - 24, px + 24, 448, 511, EMPTY, 0,
         [](const game::Game& g, const game::Game& plain) {
             EXPECT_NE(plain.player.grounded, 0);
             EXPECT_EQ(plain.player.y, fixed(448));
             EXPECT_EQ(g.player.grounded, 0);
             EXPECT_GT(g.player.y, fixed(448 + 16));
         }},
        {"a wall put up beside the player", wall, wall, 384, 447, BLOCK, RIGHT,
         [wall, px](const game::Game& g, const game::Game& plain) {
             EXPECT_GT(plain.player.position().first, wall + 16) << "without the wall the walk goes on";
             // The player's right side (x + 7) stays left of the wall.
             EXPECT_LT(g.player.position().first + 7, wall);
             EXPECT_GT(g.player.position().first, px) << "the player walked up to the wall";
             EXPECT_NE(g.player.grounded, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = start;
        game::Game plain = start;
        rewrite(g, c.x0, c.x1, c.y0, c.y1, c.metatile);
        // The object tick at the end of this tick writes the cells.
        g.tick(0, 0);
        plain.tick(0, 0);
        ASSERT_EQ(g.viewer.state.terrain().metatile_at(c.x0, c.y0), c.metatile);
        ASSERT_NE(plain.viewer.state.terrain().metatile_at(c.x0, c.y0), c.metatile);
        for (int t = 0; t < 90; ++t) {
            g.tick(c.held, 0);
            plain.tick(c.held, 0);
        }
        c.check(g, plain);
    }
}

// The rider thrown off the board as the player dies, or none.
const play::objects::Effect* thrown_rider(const game::Game& g) {
    for (const auto& e : g.combat.lists.effects)
        if (e.kind == 26) return &e;
    return nullptr;
}

// 4-1's board rides over open water: its layout holds no floor.
TEST(RunningLayout, TheRiderThrownOffTheBoardLandsOnTheLayoutAsItRuns) {
    static const std::vector<std::uint8_t> image = support::without_enemies(support::game_image(), {{4, 1, 0}});
    auto loaded = game::Game::load_stage(image, {4, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game start = std::move(*loaded);
    ASSERT_TRUE(start.special && start.special->thrown_rider);
    for (int t = 0; t < 10; ++t) start.tick(0, 0);
    const std::int32_t px = start.player.position().first;
    ASSERT_EQ(start.viewer.state.terrain().material_at(px, 448), 0);

    // Dies on the next tick: an enemy's touch takes all its health. With
    // `floor`, a floor of blocks from y 448 is put in that tick where the
    // rider flies, left of the player.
    const auto die = [&](bool floor) {
        game::Game g = start;
        if (floor) rewrite(g, std::max(px - 200, 0), px + 16, 448, 463, BLOCK);
        g.combat.pending.contact_result = HIT_NORMAL;
        g.combat.pending.contact_damage = static_cast<std::uint8_t>(g.combat.status.health);
        g.tick(0, 0);
        return g;
    };
    game::Game floored = die(true);
    game::Game open = die(false);
    ASSERT_TRUE(floored.death);
    ASSERT_NE(thrown_rider(floored), nullptr);
    for (int t = 0; t < 600 && thrown_rider(floored) && thrown_rider(floored)->stage != 1; ++t) {
        floored.tick(0, 0);
        open.tick(0, 0);
    }
    const auto* landed = thrown_rider(floored);
    const auto* falling = thrown_rider(open);
    ASSERT_NE(landed, nullptr);
    ASSERT_NE(falling, nullptr);
    EXPECT_EQ(landed->stage, 1) << "the rider lands on the floor put under it";
    EXPECT_GE(landed->y, 448);
    EXPECT_LT(landed->y, 464);
    EXPECT_EQ(landed->mapping, 0);
    EXPECT_NE(falling->stage, 1) << "over open water the rider falls on";
    EXPECT_EQ(falling->y, landed->y) << "the two fall alike up to the floor";
}

}  // namespace
