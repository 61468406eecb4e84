/*
 * Calls the per-pose rules of a player tick directly, without a world. They give the horizontal
 * speed a pose yields, the pose class the physics decides by, and the attack kind a pose requests.
 * A helper copies a flat set of facts onto a fresh Player and TickState. Each table row then names
 * only the facts that matter for its case, and every other fact keeps its default.
 */
#include "game/movement/player/tick.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace mp = movement::player;

namespace {

// What the horizontal speed of a tick reads besides the pose.
struct Facts {
    // The held direction as the rows use it: 1 is right, -1 is left and 0 is none.
    std::int32_t dir = 0;
    // The walking or running speed of the tick.
    std::int32_t walk = 0;
    // When set this maps to facing 1 and a facing_sign of -1; when clear, to facing 0 and a sign
    // of 1.
    bool facing_left = false;
    // This is inverted into grounded, so the default case stands on the ground.
    bool airborne = false;
    // The animator counter gates several poses. Knocked down gives 768 against the facing below
    // 768 and 256 from 768 on; for example, 767 facing right gives -768.
    std::uint16_t counter = 0;
    // The animator's finished flag: a finished pose gives 0 in the rows unless hit is also set.
    bool finished = false;
    bool hit = false;
    bool crouch = false;
    bool pre_launch = false;
    // With pre_launch and no crouch, this lets the air pose walk while still grounded; when
    // crouched it holds at 0.
    bool jump_press = false;
    // Marks the launch tick: the air pose then keeps the walk speed even while grounded.
    bool launch = false;
    // Chooses vy -300 when set and 300 otherwise.
    bool rising = false;
    bool bounce = false;
    // Set, it zeroes the dive kick, as at a wall.
    bool stalled = false;
    // Defaults to 2, under which hand over hand moves. Per the rows, 1 keeps the hang step and 0
    // drops the speed to zero.
    std::uint8_t hang_action = 2;
    std::int32_t hang_speed = 0;
    // Marks a hurt that came out of a flip: the hurt pose then gives no knockback.
    bool flip_hit = false;
    // Copied into throw_flag. When set the thrown sequence pushes right; when clear it pushes
    // left.
    bool thrown_right = false;
    bool guard = false;
    // Set, it stops an airborne pose 16 at once.
    bool grab = false;
    // Dropping through the floor zeroes the speed before the pose is read.
    bool drop = false;
};

// Builds a player at (100, 100) with the facts applied and returns speed_by_pose. decision and
// phys are both set to the raw pose, so decision_pose is not applied here.
std::int32_t speed(std::uint32_t pose, const Facts& f) {
    mp::Player p(100, 100);
    p.animator.pose = pose;
    p.animator.counter = f.counter;
    p.animator.finished = f.finished;
    p.facing = f.facing_left ? 1 : 0;
    p.grounded = f.airborne ? 0 : 1;
    p.vy = f.rising ? -300 : 300;
    p.crouch = f.crouch;
    p.pre_launch = f.pre_launch;
    p.jump_press = f.jump_press;
    p.bounce = f.bounce;
    p.hang_action = f.hang_action;
    p.flip_hit = f.flip_hit;
    p.throw_flag = f.thrown_right;
    p.guard = f.guard;
    p.drop = f.drop;
    // Every TickState field not set below keeps its default.
    mp::update::TickState t;
    t.decision = pose;
    t.phys = pose;
    t.dir = f.dir;
    t.walk = f.walk;
    t.facing_sign = f.facing_left ? -1 : 1;
    // Lets a finished air throw or hurt pose keep its speed, as the finished-but-hit rows show.
    t.hit = f.hit;
    t.launch = f.launch;
    t.stalled = f.stalled;
    // Passed through as the hanging speed; the hang rows expect it back unless hang_action is 0.
    t.hang_speed = f.hang_speed;
    t.grab = f.grab;
    return mp::update::speed_by_pose(p, t);
}

}  // namespace

// The horizontal speed each pose gives (24.8 per tick), facing right unless
// the row says otherwise.
TEST(TickRules, SpeedByPose) {
    // The wall rows trace the counter gate. At 255 the speed is 0. From 256 the base is 512 toward
    // the facing, plus 256 when the direction pushes on and minus 256 when it pushes back, e.g.
    // 512 + 256 = 768.
    struct Row {
        const char* what;
        std::uint32_t pose;
        Facts facts;
        // The expected vx. The thrown rows index a table by counter / 64: 256 gives index 4 and
        // 2048, 320 gives index 5 and 1792 negated for a left throw, 1792 gives index 28 and 512,
        // and 2816 gives index 44 and 0.
        std::int32_t speed;
    };
    // In 24.8 units, 448 is 1.75 pixels a tick, 768 is 3 and 192 is 0.75. The guard creep and the
    // crouched creep give 192 whatever walk says, e.g. crouch guard with walk 0.
    for (const Row& r : std::vector<Row>{
             // Before the pose is asked.
             {"a blocked hit pushes the guard back", 3, {.dir = 1, .guard = true}, -256},
             {"facing left it pushes to the right", 10, {.facing_left = true, .guard = true}, 256},
             {"a locked pose stands", 30, {.dir = 1, .walk = 448}, 0},
             {"a ceiling grab stops", 16, {.dir = 1, .walk = 448, .airborne = true, .grab = true}, 0},
             {"dropping through the floor stops", 8, {.dir = 1, .walk = 448, .drop = true}, 0},
             // The guard stances creep.
             {"guard", 3, {.dir = 1, .walk = 448}, 192},
             {"guard walk", 4, {.dir = -1, .walk = -448}, -192},
             {"crouch guard", 10, {.dir = 1}, 192},
             {"crouch guard walk", 11, {.dir = -1}, -192},
             // Attacks on the ground and on the ceiling stand still.
             {"slash", 5, {.dir = 1, .walk = 448}, 0},
             {"throw", 7, {.dir = 1, .walk = 448}, 0},
             {"crouching slash", 12, {.dir = 1, .walk = 448}, 0},
             {"crouching throw", 14, {.dir = 1, .walk = 448}, 0},
             {"follow-up slash", 24, {.dir = 1, .walk = 448}, 0},
             {"hanging slash", 34, {.dir = 1, .walk = 448}, 0},
             {"hanging throw", 36, {.dir = 1, .walk = 448}, 0},
             // The air pose.
             {"in the air it steers", 16, {.dir = 1, .walk = 448, .airborne = true}, 448},
             {"in the air crouched it creeps", 16, {.dir = -1, .walk = -448, .airborne = true, .crouch = true}, -192},
             {"pre-launch in the air holds", 16, {.dir = 1, .walk = 448, .airborne = true, .pre_launch = true}, 0},
             {"the launch tick runs on", 16, {.dir = 1, .walk = 768, .launch = true}, 768},
             {"the jump-press tick walks", 16, {.dir = 1, .walk = 448, .pre_launch = true, .jump_press = true}, 448},
             {"the jump-press tick crouched holds", 16, {.dir = 1, .walk = 448, .crouch = true, .jump_press = true}, 0},
             {"landed without a jump holds", 16, {.dir = 1, .walk = 448}, 0},
             // Flip and air attacks steer until they finish.
             {"flip", 17, {.dir = -1, .walk = -448, .airborne = true}, -448},
             {"air slash finished", 18, {.dir = 1, .walk = 448, .airborne = true, .finished = true}, 0},
             {"air throw finished but hit", 22,
              {.dir = 1, .walk = 448, .airborne = true, .finished = true, .hit = true}, 448},
             // The dive kick.
             {"dive kick falling forward", 20, {.airborne = true}, 768},
             {"dive kick falling forward facing left", 20, {.facing_left = true, .airborne = true}, -768},
             {"dive kick rising drifts back", 20, {.airborne = true, .rising = true}, -256},
             {"dive kick rising facing left", 20, {.facing_left = true, .airborne = true, .rising = true}, 256},
             {"dive kick bouncing goes forward", 20, {.airborne = true, .rising = true, .bounce = true}, 768},
             {"dive kick on the ground", 20, {}, 0},
             {"dive kick stalled at a wall", 20, {.airborne = true, .stalled = true}, 0},
             {"dive kick finished", 20, {.airborne = true, .finished = true}, 0},
             // Off a wall: 2 units, 1 pushing back toward the wall, 3 pushing away.
             {"wall jump", 25, {.airborne = true, .counter = 256}, 512},
             {"wall jump pushing on", 25, {.dir = 1, .airborne = true, .counter = 256}, 768},
             {"wall jump pushing back", 25, {.dir = -1, .airborne = true, .counter = 256}, 256},
             {"wall jump facing left", 25, {.facing_left = true, .airborne = true, .counter = 300}, -512},
             {"wall jump clinging", 25, {.dir = 1, .airborne = true, .counter = 255}, 0},
             {"wall jump on the ground", 25, {.dir = 1, .counter = 300}, 0},
             {"wall slash", 37, {.dir = 1, .airborne = true, .counter = 300}, 768},
             {"wall throw", 39, {.airborne = true, .counter = 300}, 512},
             {"wall slash on the ground", 37, {.dir = 1, .counter = 300}, 0},
             {"wall throw finished", 39, {.airborne = true, .counter = 300, .finished = true}, 0},
             // The roll attack.
             {"roll attack in the air", 29, {.airborne = true}, 768},
             {"roll attack on the ground facing left", 29, {.facing_left = true}, -512},
             {"roll attack finished", 29, {.finished = true}, 0},
             // Hanging.
             {"hand over hand", 32, {.dir = 1, .hang_speed = 2048}, 2048},
             {"climbing keeps the hang step", 32, {.dir = -1, .hang_action = 1, .hang_speed = -2048}, -2048},
             {"dropping off the ceiling", 32, {.dir = 1, .hang_action = 0, .hang_speed = 2048}, 0},
             // Hit reactions knock the player back.
             {"hurt", 40, {.dir = 1}, -256},
             {"shocked facing left", 47, {.facing_left = true}, 256},
             {"hurt out of a flip", 40, {.flip_hit = true}, 0},
             {"hurt finished", 47, {.finished = true}, 0},
             {"hurt finished by a new hit", 40, {.finished = true, .hit = true}, -256},
             {"knocked down", 44, {.counter = 767}, -768},
             {"knocked down, sliding out", 44, {.facing_left = true, .counter = 768}, 256},
             {"knocked down finished", 44, {.counter = 900, .finished = true}, 0},
             // The thrown sequence's table by counter / 64, toward the throw.
             {"thrown, before the flight", 45, {.counter = 255, .thrown_right = true}, 0},
             {"thrown, the first push", 45, {.counter = 256, .thrown_right = true}, 2048},
             {"thrown to the left", 45, {.counter = 320}, -1792},
             {"thrown, gliding", 45, {.counter = 1792, .thrown_right = true}, 512},
             {"thrown, at rest", 45, {.counter = 2816, .thrown_right = true}, 0},
             // Every other pose walks or runs; casting stands.
             {"stand", 1, {.dir = 1, .walk = 448}, 448},
             {"run", 2, {.dir = -1, .walk = -768}, -768},
             {"crouch", 8, {.dir = 1, .walk = 448, .crouch = true}, 192},
             {"roll in pre-launch", 28, {.dir = 1, .walk = 768, .pre_launch = true}, 0},
             {"casting", 65, {.dir = 1, .walk = 448}, 0},
         }) {
        // The label names the failing row, since many rows share a pose.
        SCOPED_TRACE(r.what);
        // The guard push happens before the pose is read, so a guarded row ignores dir and walk:
        // pose 3 with dir 1 gives -256, not the 192 creep.
        EXPECT_EQ(speed(r.pose, r.facts), r.speed);
    }
}

// The physics decides by a class of the pose: the powered and follow-up
// variants act as the plain pose.
TEST(TickRules, DecisionPose) {
    // Each pair maps a pose to its decision pose, and variants fold onto the plain pose, e.g. 26
    // to 2 and 27 to 4. The second line lists poses that map to themselves, including 0 and 64.
    for (const auto& [pose, decision] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {6, 5}, {13, 12}, {15, 11}, {19, 18}, {26, 2}, {27, 4}, {35, 34}, {38, 37}, {55, 52}, {63, 61},
             {1, 1}, {5, 5}, {11, 11}, {16, 16}, {25, 25}, {28, 28}, {45, 45}, {64, 64}, {0, 0}}) {
        // Streaming the pose names the failing pair.
        EXPECT_EQ(mp::update::decision_pose(pose), decision) << pose;
    }
}

// The attack a pose asks combat for: 0 standing, 1 crouching, 2 in the air,
// 3 off a wall, 4 the dive kick (in the air with Down), 5 the roll attack,
// 6 out of the flip, 7 hanging.
TEST(TickRules, AttackKindByPose) {
    // A row gives the pose, whether the player was grounded, whether Down is held, and the kind
    // expected, which is empty when no attack is asked.
    struct Row {
        std::uint32_t pose;
        // Grounding changes poses 16 and 25. In the air with Down both give the dive kick 4, but
        // on the ground with Down pose 16 stays 2 and pose 25 stays 3.
        bool grounded0;
        bool down;
        // Empty for poses that ask nothing, such as 5, 20, 40 and 64, and for pose 22 once
        // grounded.
        std::optional<std::uint8_t> kind;
    };
    for (const Row& r : std::vector<Row>{
             {0, true, false, 0},   {1, true, true, 0},    {2, true, false, 0},   {3, true, false, 0},
             {4, true, false, 0},   {26, true, false, 0},  {27, true, false, 0},  {8, true, true, 1},
             {9, true, true, 1},    {10, true, true, 1},   {11, true, true, 1},   {15, true, true, 1},
             {16, false, false, 2}, {16, true, true, 2},   {16, false, true, 4},  {17, false, true, 6},
             {22, false, false, 2}, {22, true, false, {}}, {25, false, false, 3}, {25, true, true, 3},
             {25, false, true, 4},  {28, true, false, 5},  {32, false, true, 7},  {5, true, false, {}},
             {20, false, true, {}}, {40, true, false, {}}, {64, true, false, {}},
         }) {
        SCOPED_TRACE(testing::Message() << "pose " << r.pose << (r.grounded0 ? " on the ground" : " in the air")
                                        << (r.down ? " with Down" : ""));
        // attack_kind returns an optional, so an empty expected kind checks that no attack is
        // asked at all.
        EXPECT_EQ(mp::update::attack_kind(r.pose, r.grounded0, r.down), r.kind);
    }
}
