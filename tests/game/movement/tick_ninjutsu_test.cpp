/*
 * Drives single player ticks through the movement fixture to check when a ninjutsu cast goes
 * through and what it spends. It also checks two camera rules and the data an attack hands to
 * combat. Each case builds a world, sets combat stock, status and pose, then ticks once with game
 * hooks. The cast, the magic flag and the stat counters are then read back from the hooks and the
 * combat state.
 */
#include "movement/player.hpp"
#include "support/movement/movement_fixture.hpp"
#include "support/movement/movement_world.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::player::HitReport;
using movement::player::event::PlayerEvent;
using support::MovementWorld;
using support::on_floor;
namespace mp = movement::player;

namespace {

class TickNinjutsu : public support::MovementTablesTest {};


}  // namespace

// Each row sets one refusing condition on a standing player that has stock. Only the rows that
// cast spend a stock. Kind 3 keeps its stock but still needs at least one, so for kind 3
// stock_after equals stock.
TEST_F(TickNinjutsu, CastingSpendsTheStockUnlessRefused) {
    struct Row {
        const char* what;
        std::uint8_t stock, kind, shield, dead, forbidden, high_jump;
        std::uint32_t pose;
        PlayerEvent action;
        bool casts;
        std::uint8_t stock_after;
    };
    const auto none = PlayerEvent::None;
    for (const Row& r : std::vector<Row>{
             {"standing, kind 1", 2, 1, 0, 0, 0, 0, 1, none, true, 1},
             {"the last cast", 1, 0, 0, 0, 0, 0, 1, none, true, 0},
             {"kind 3 costs nothing", 2, 3, 0, 0, 0, 0, 1, none, true, 2},
             {"no stock", 0, 1, 0, 0, 0, 0, 1, none, false, 0},
             {"kind 3 still needs stock", 0, 3, 0, 0, 0, 0, 1, none, false, 0},
             {"the shield is up", 2, 1, 3, 0, 0, 0, 1, none, false, 2},
             {"dead", 2, 1, 0, 1, 0, 0, 1, none, false, 2},
             {"the boss pad forbids it", 2, 1, 0, 0, 1, 0, 1, none, false, 2},
             {"high jump running", 2, 1, 0, 0, 0, 1, 1, none, false, 2},
             {"frozen by the game", 2, 1, 0, 0, 0, 0, 1, PlayerEvent::Hold, false, 2},
             {"mid-slash", 2, 1, 0, 0, 0, 0, 5, none, false, 2},
             {"hit reaction", 2, 1, 0, 0, 0, 0, 40, none, false, 2},
             {"already casting", 2, 1, 0, 0, 0, 0, 65, none, false, 2},
             {"crouching", 2, 2, 0, 0, 0, 0, 8, none, true, 1},
         }) {
        SCOPED_TRACE(r.what);
        // A fresh world for each row keeps stock, counters and pose from leaking between cases.
        MovementWorld w = on_floor(1);
        w.combat.weapons.ninjutsu = r.stock;
        w.combat.weapons.ninjutsu_kind = r.kind;
        w.combat.weapons.shield = r.shield;
        w.combat.status.player_dead = r.dead;
        w.player.high_jump = r.high_jump;
        w.player.animator.pose = r.pose;
        HitReport report;
        report.action = r.action;
        // The hooks are built over this world's combat state, so the stock and counters checked
        // below are the ones this tick changed.
        game::GameHooks hooks(w.combat);
        hooks.ninjutsu_forbidden = r.forbidden;
        w.player.tick_with(mp::NINJUTSU, mp::NINJUTSU, w.grid, report, hooks);
        EXPECT_EQ(hooks.cast.has_value(), r.casts);
        EXPECT_EQ(hooks.used_magic, r.casts);
        EXPECT_EQ(w.combat.weapons.ninjutsu, r.stock_after);
        EXPECT_EQ(w.combat.status.stat_counters.casts, r.casts ? 1u : 0u);
        // last_magic is expected to be 1 only after a kind 3 cast; every other outcome leaves it
        // at 0.
        EXPECT_EQ(w.combat.status.stat_counters.last_magic, r.casts && r.kind == 3 ? 1 : 0);
        if (r.casts) {
            EXPECT_EQ(*hooks.cast, r.kind);
            // A cast puts the player in pose 64 plus the kind. For example, kind 1 gives 65, the
            // pose the already casting row starts in.
            EXPECT_EQ(w.player.animator.pose, 64u + r.kind);
        }
    }
}

// The assert on pose 64 (kind 0, the default) proves the cast started, so the unchanged camera_x
// of 100 is measured while casting.
TEST_F(TickNinjutsu, TheCameraHoldsStillWhileCasting) {
    MovementWorld w = on_floor(1, 400);
    w.player.camera_x = 100;
    w.combat.weapons.ninjutsu = 1;
    game::GameHooks hooks(w.combat);
    w.player.tick_with(mp::NINJUTSU, mp::NINJUTSU, w.grid, {}, hooks);
    ASSERT_EQ(w.player.animator.pose, 64u);
    EXPECT_EQ(w.player.camera_x, 100);
}

// No floor is filled, so the player is in the air in pose 16. Combat must see the airborne flag
// and throw_lift 700, the vy from before this tick adds gravity.
TEST_F(TickNinjutsu, AnAttackTellsCombatTheAirborneFlagAndTheSpeedBeforeTheTick) {
    MovementWorld w(512, 512, 100, 100);
    w.player.animator.pose = 16;
    w.player.animator.counter = 768;
    w.player.vy = 700;
    // A throw with no shurikens left is refused.
    w.combat.weapons.mode = combat::weapons::MODE_THROW;
    w.combat.status.shurikens = 0;
    w.tick(mp::ATTACK, mp::ATTACK);
    EXPECT_TRUE(w.combat.weapons.airborne);
    EXPECT_EQ(w.combat.weapons.throw_lift, 700);
    // Nothing started: no throw flag.
    EXPECT_EQ(w.player.animator.pose, 16u);
}

// A camera outside the stage is pulled back on a plain tick: 400 clamps to 512 - 320 = 192, and
// -50 clamps to 0.
TEST_F(TickNinjutsu, TheCameraStaysInsideTheStage) {
    MovementWorld w = on_floor(1, 500);
    w.player.camera_x = 400;
    w.tick(0);
    EXPECT_EQ(w.player.camera_x, 512 - 320);
    MovementWorld near = on_floor(1, 20);
    near.player.camera_x = -50;
    near.tick(0);
    EXPECT_EQ(near.player.camera_x, 0);
}
