/*
 * Tests PlayerAnimator, which each tick picks the player's pose and advances its frame counter
 * from the facts in an AnimContext. The tests call the rule steps directly, handle for per-pose
 * rules, buttons for attack, jump, guard and special presses, and settle for finished actions, and
 * they call tick, which applies these rules and then steps the counter and returns a FrameStep. A
 * counter counts 256 per frame, so counter / 256 indexes the pose's frame list in MovementTables.
 * Between steps the animator keeps pose, counter, finished, landing and air_entry. Every test but
 * the death test uses the fixture, which has the player tables loaded.
 */
#include "cart/assets/player_animation.hpp"
#include "movement/animation.hpp"
#include "support/cart/presets/movement.hpp"
#include "support/movement/movement_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

using movement::animation::AnimContext;
using movement::animation::PlayerAnimator;
using support::MovementTables;

namespace {

// The support fixture loads the movement tables that the animator and MovementTables read.
class Animator : public support::MovementTablesTest {};

// Builds an animator in a given state: its pose, its counter, and its finished and landing flags,
// which most rules read and many clear.
PlayerAnimator at(std::uint32_t pose, std::uint16_t counter, bool finished = false, bool landing = false) {
    PlayerAnimator a;
    a.pose = pose;
    a.counter = counter;
    a.finished = finished;
    a.landing = landing;
    return a;
}

// Only grounded0 is set; every other fact keeps its default.
AnimContext on_ground() {
    AnimContext c;
    c.grounded0 = true;
    return c;
}

}  // namespace

TEST_F(Animator, ForcedRollKeepsThePendingLandingOtherForcedPosesClearIt) {
    // Each forced pose is taken at counter 0 even when a dash is starting; only the roll, 28,
    // keeps the pending landing.
    for (const std::uint32_t forced : {28u, 40u, 44u, 47u, 17u}) {
        PlayerAnimator a = at(16, 300, false, true);
        AnimContext c = on_ground();
        c.forced = forced;
        c.dash_start = true;
        a.handle(c);
        EXPECT_EQ(a.landing, forced == 28) << forced;
        EXPECT_EQ(a.pose, forced) << forced;
        EXPECT_EQ(a.counter, 0) << forced;
    }
}

TEST_F(Animator, LandingFromAJump) {
    struct Row {
        const char* what;
        bool dash_start, down, powered;
        std::uint32_t pose;
        std::uint16_t counter_before_step;
    };
    for (const Row& r : std::vector<Row>{{"plain landing stands", false, false, false, 1, 0},
                                         {"powered landing shows the second stance frame", false, false, true, 1, 256},
                                         {"Down crouches", false, true, false, 8, 0},
                                         {"a dash turns the landing into a roll", true, false, false, 28, 0}}) {
        SCOPED_TRACE(r.what);
        // The jump pose is falling (vy0 900) with a soft landing. tick applies the landing rule
        // and then one frame step, so the counter is the landing pose's starting counter plus that
        // pose's speed; a powered stand starts at 256, its second frame.
        PlayerAnimator a = at(16, 700);
        AnimContext c;
        c.vy0 = 900;
        c.soft_landing = true;
        c.dash_start = r.dash_start;
        c.down_held = r.down;
        c.powered = r.powered;
        a.tick(c);
        EXPECT_EQ(a.pose, r.pose);
        EXPECT_EQ(a.counter, r.counter_before_step + MovementTables::speed(r.pose));
        EXPECT_EQ(a.landing, r.dash_start);
        EXPECT_EQ(a.air_entry, 0);
    }
}

TEST_F(Animator, HoldingAttackStandingStillRaisesTheGuardNextTick) {
    for (const bool powered : {false, true}) {
        // A powered stand sits at counter 256, so after the step the guard shows frame index 1
        // instead of 0.
        PlayerAnimator a = at(1, powered ? 256 : 0);
        AnimContext c = on_ground();
        c.attack_held = true;
        c.powered = powered;
        a.tick(c);
        EXPECT_EQ(a.pose, 3u);
        const std::uint16_t start = powered ? 256 : 0;
        EXPECT_EQ(a.counter, start + MovementTables::speed(3));
        EXPECT_EQ(a.frame, MovementTables::frames(3)[powered ? 1 : 0]);
    }
}

TEST_F(Animator, AirPoseHoldsTheRisingFrameAndShowsTheLandingFrameOnTheGround) {
    struct Row {
        const char* what;
        std::uint16_t counter;
        std::int32_t vy0;
        bool grounded0;
        std::uint16_t after_handle;
    };
    // In pose 16 a negative vy0 caps the counter at 256; zero or positive vy0 caps it at 768;
    // grounded0 raises anything below 1024 to 1024. For example 288 while rising becomes 256, and
    // 300 on the ground becomes 1024.
    for (const Row& r : std::vector<Row>{
             {"rising below 256 goes on", 200, -500, false, 200},
             {"rising never passes 256", 288, -500, false, 256},
             {"rising holds far beyond", 900, -1, false, 256},
             {"falling runs up to the falling frame", 600, 0, false, 600},
             {"falling holds at 768", 800, 300, false, 768},
             {"on the ground it jumps to frame 4", 300, 0, true, 1024},
             {"on the ground later frames stay", 1200, 0, true, 1200},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(16, r.counter);
        AnimContext c;
        c.vy0 = r.vy0;
        c.grounded0 = r.grounded0;
        a.handle(c);
        EXPECT_EQ(a.pose, 16u);
        EXPECT_EQ(a.counter, r.after_handle);
    }
}

TEST_F(Animator, FrameStepWrapsTheSequenceAndTheCounter) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        std::uint16_t counter;
        std::uint16_t frame_index;
        std::uint16_t after;
        bool finished;
    };
    // With 8 frames, (8 − 1) × 256 + 240 = 2032 shows the last frame, and the step by 32 gives
    // 2064 = 8 × 256 + 16, past the end, so finished is set. The next step from 2064 restarts at
    // frame 0 and lands on 32.
    const std::size_t n2 = MovementTables::frames(2).size();  // 8 frames at 32
    for (const Row& r : std::vector<Row>{
             {"first frame", 2, 0, 0, 32, false},
             {"last frame finishes", 2, static_cast<std::uint16_t>((n2 - 1) * 256 + 240), static_cast<std::uint16_t>(n2 - 1),
              static_cast<std::uint16_t>(n2 * 256 + 16), true},
             {"past the end restarts at frame 0", 2, static_cast<std::uint16_t>(n2 * 256 + 16), 0, 32, false},
             {"a counter far past the sequence restarts it", 5, 65500, 0, 64, false},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(r.pose, r.counter);
        AnimContext c = on_ground();
        // Pose 2 needs a direction to keep walking; with dir 0 the ground rules would settle it to
        // standing before the step.
        c.dir = r.pose == 2 ? 1 : 0;
        const movement::animation::FrameStep step = a.tick(c);
        EXPECT_EQ(step.frame, MovementTables::frames(r.pose)[r.frame_index]);
        EXPECT_EQ(step.length, MovementTables::frames(r.pose).size());
        EXPECT_EQ(a.counter, r.after);
        EXPECT_EQ(a.finished, r.finished);
    }
}

TEST_F(Animator, LockedPosesOnlyStep) {
    // These poses ignore the forced pose, the special, the air action and the jump press, and only
    // advance by their own speed.
    for (const std::uint32_t pose : {30u, 41u, 42u, 43u, 46u, 54u, 62u}) {
        PlayerAnimator a = at(pose, 256);
        AnimContext c;
        c.forced = 44;
        c.special = 1;
        c.air_action = 0;
        c.jump_press = true;
        a.tick(c);
        EXPECT_EQ(a.pose, pose);
        EXPECT_EQ(a.counter, 256 + MovementTables::speed(pose));
    }
}

TEST_F(Animator, AttackStartsTheStancesThrowOrSlash) {
    struct Row {
        std::uint32_t pose;
        bool grounded0, down, powered;
        std::uint8_t result;
        std::uint32_t expected;
    };
    // For each pose, attack_result 0 or 1 selects between two follow-ups, such as stand to 5 or,
    // powered, to 6. A change of pose restarts the counter at 0; poses 17 and 5 keep their pose
    // and the counter 512.
    for (const Row& r : std::vector<Row>{
             {1, true, false, false, 0, 5},     {1, true, false, true, 0, 6},   {2, true, false, false, 1, 7},
             {26, true, false, true, 1, 7},     {9, true, true, false, 0, 12},  {15, true, true, true, 0, 13},
             {10, true, true, false, 1, 14},    {16, false, false, false, 0, 18}, {16, false, true, false, 1, 20},
             {16, true, true, false, 1, 22},    {22, false, false, false, 0, 18}, {22, true, false, false, 0, 22},
             {25, false, false, true, 0, 38},   {25, false, true, false, 0, 20}, {25, true, false, false, 1, 39},
             {28, true, false, false, 0, 29},   {32, false, false, false, 0, 34}, {32, false, false, false, 1, 36},
             {17, false, false, false, 0, 17},  {5, true, false, false, 0, 5},
         }) {
        SCOPED_TRACE(testing::Message() << "pose " << r.pose << " result " << int{r.result});
        PlayerAnimator a = at(r.pose, 512);
        AnimContext c;
        c.grounded0 = r.grounded0;
        c.down_held = r.down;
        c.powered = r.powered;
        c.attack_result = r.result;
        a.buttons(c);
        EXPECT_EQ(a.pose, r.expected);
        EXPECT_EQ(a.counter, r.expected == r.pose ? 512 : 0);
    }
}

TEST_F(Animator, ButtonsWithoutAnAttack) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        std::uint8_t hang_action;
        bool drop, jump_press, attack_held, any_pressed, powered;
        std::uint32_t expected_pose;
        std::uint16_t expected_counter;
    };
    // hang_action 0 drops from the ceiling into pose 16 at 768, 1 climbs at 256, and 2 takes no
    // hang action. Held Attack picks a guard by pose and power (3, 4, 27, 10 or 11), powered
    // standing and crouching at 256. A jump press leaves hit reaction 44 alone, and any other
    // press cancels the guard.
    for (const Row& r : std::vector<Row>{
             {"drop from the ceiling", 32, 0, false, false, false, false, false, 16, 768},
             {"climb from the ceiling", 32, 1, false, false, false, false, false, 16, 256},
             {"drop through the floor", 8, 2, true, false, false, false, false, 16, 768},
             {"jump press", 1, 2, false, true, false, false, false, 16, 0},
             {"no jump out of a hit reaction", 44, 2, false, true, false, false, false, 44, 512},
             {"guard from standing", 1, 2, false, false, true, false, false, 3, 0},
             {"powered guard from standing", 1, 2, false, false, true, false, true, 3, 256},
             {"guard from walking", 2, 2, false, false, true, false, false, 4, 0},
             {"powered guard from walking", 2, 2, false, false, true, false, true, 27, 0},
             {"guard from crouching", 8, 2, false, false, true, false, true, 10, 256},
             {"guard from crouch walking", 9, 2, false, false, true, false, false, 11, 0},
             {"guard from powered walking", 26, 2, false, false, true, false, false, 27, 0},
             {"a press while holding Attack is no guard", 1, 2, false, false, true, true, false, 1, 512},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(r.pose, 512);
        AnimContext c;
        c.hang_action = r.hang_action;
        c.drop = r.drop;
        c.jump_press = r.jump_press;
        c.attack_held = r.attack_held;
        c.any_pressed = r.any_pressed;
        c.powered = r.powered;
        a.buttons(c);
        EXPECT_EQ(a.pose, r.expected_pose);
        EXPECT_EQ(a.counter, r.expected_counter);
    }
}

TEST_F(Animator, SpecialCastsTheNinjutsuPose) {
    // A special cast beats the jump press pressed on the same tick.
    PlayerAnimator a = at(16, 512);
    AnimContext c;
    c.special = 2;
    c.jump_press = true;
    a.buttons(c);
    EXPECT_EQ(a.pose, 66u);
    EXPECT_EQ(a.counter, 0);
}

TEST_F(Animator, HangingHandOverHandFollowsTheSuccessorFrames) {
    struct Row {
        const char* what;
        std::uint16_t counter;
        bool head_contact, blocked_ahead, near_floor;
        std::uint32_t pose;
        std::uint16_t counter_after;
    };
    // On a whole frame with the way ahead blocked, the counter moves to the successor frame
    // CEILING_FRAMES[frame] × 256. A counter of 1792 (frame 7) wraps to 256, and counters between
    // frames are left as they are. When head contact ends, the player stands near the floor and
    // otherwise falls at 768.
    for (const Row& r : std::vector<Row>{
             {"blocked ahead goes to the successor frame", 3 * 256, true, true, false, 32,
              static_cast<std::uint16_t>(MovementTables::CEILING_FRAMES[3] * 256)},
             {"only on whole frames", 3 * 256 + 32, true, true, false, 32, 3 * 256 + 32},
             {"free hanging wraps 1792 to 256", 1792, true, false, false, 32, 256},
             {"other counters go on", 1536, true, false, false, 32, 1536},
             {"losing the ceiling near the floor lands", 512, false, false, true, 1, 0},
             {"losing the ceiling in the air falls", 512, false, false, false, 16, 768},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(32, r.counter);
        AnimContext c;
        c.head_contact = r.head_contact;
        c.blocked_ahead = r.blocked_ahead;
        c.near_floor = r.near_floor;
        a.handle(c);
        EXPECT_EQ(a.pose, r.pose);
        EXPECT_EQ(a.counter, r.counter_after);
    }
}

TEST_F(Animator, AirActionsOverrideThePose) {
    // While rising, air actions 0, 1 and 2 replace pose 16 with 17, 25 and 32, each started at
    // counter 0.
    for (const auto& [action, pose] : std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, 17}, {1, 25}, {2, 32}}) {
        PlayerAnimator a = at(16, 512);
        AnimContext c;
        c.vy0 = -100;
        c.air_action = action;
        a.handle(c);
        EXPECT_EQ(a.pose, pose);
        EXPECT_EQ(a.counter, 0);
    }
}

TEST_F(Animator, GroundRules) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        bool grounded0, crouch, dash_start, direction_changed, powered, landing;
        std::int32_t dir;
        std::uint32_t expected_pose;
        std::uint16_t expected_counter;
        bool expected_landing;
    };
    // Each row starts at counter 700. Leaving the ground falls at 768. Walking, crouching and
    // rolling keep the counter while they go on and restart at 0 on a change; a fresh direction
    // restarts the walk, and powered it is pose 26. A dash sets landing, and a roll with landing
    // pending but no dash restarts and clears it.
    for (const Row& r : std::vector<Row>{
             {"walking off into the air falls", 2, false, false, false, false, false, false, 1, 16, 768, false},
             {"a fresh direction starts the walk", 1, true, false, false, true, false, false, 1, 2, 0, false},
             {"powered walk", 1, true, false, false, true, true, false, -1, 26, 0, false},
             {"walking on keeps the counter", 2, true, false, false, false, false, false, 1, 2, 700, false},
             {"a dash starts the roll", 2, true, false, true, false, false, false, 1, 28, 0, true},
             {"crouch", 2, true, true, false, false, false, false, 0, 8, 0, false},
             {"crouch walk", 8, true, true, false, true, false, false, 1, 9, 0, false},
             {"standing up from a crouch", 9, true, false, false, false, true, false, 0, 1, 256, false},
             {"a running roll goes on", 28, true, false, true, false, false, false, 1, 28, 700, true},
             {"a pending roll restarts", 28, true, false, false, false, false, true, 0, 28, 0, false},
             {"a roll ends standing", 28, true, false, false, false, false, false, 0, 1, 0, false},
             {"standing still settles", 2, true, false, false, false, false, false, 0, 1, 0, false},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(r.pose, 700, false, r.landing);
        AnimContext c;
        c.grounded0 = r.grounded0;
        c.crouch = r.crouch;
        c.dash_start = r.dash_start;
        c.direction_changed = r.direction_changed;
        c.powered = r.powered;
        c.dir = r.dir;
        a.handle(c);
        EXPECT_EQ(a.pose, r.expected_pose);
        EXPECT_EQ(a.counter, r.expected_counter);
        EXPECT_EQ(a.landing, r.expected_landing);
    }
}

// The other cases fill the process's tables; this one dies in a process of
// its own, started afresh, where nothing has.
TEST(AnimatorDeathTest, StopsWhenThePlayerTablesWereNeverLoaded) {
    // The threadsafe style re-runs the test binary for the child, so its tables start unloaded
    // even though other tests loaded them. The regex must match the whole message from its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            PlayerAnimator a;
            a.tick(AnimContext{});
        },
        "^load PlayerAssets before player tables\n");
}

namespace {

// What a step of `handle` left: the pose, the counter and the flags it writes.
struct Outcome {
    // Pose after the step.
    std::uint32_t pose;
    std::uint16_t counter;
    bool finished;
    bool landing;
    // Written as 1 when a rule falls into pose 16 at 768 and as 0 when it settles to stand, crouch
    // or hang; other rows expect 2.
    std::uint8_t air_entry;
};

void expect_outcome(const PlayerAnimator& a, const Outcome& expected) {
    EXPECT_EQ(a.pose, expected.pose);
    EXPECT_EQ(a.counter, expected.counter);
    EXPECT_EQ(a.finished, expected.finished);
    EXPECT_EQ(a.landing, expected.landing);
    EXPECT_EQ(a.air_entry, expected.air_entry);
}

// The facts the guard, crouch-guard and wall steps read.
struct Facts {
    // Defaults describe a player standing on the ground with no input; each row sets only the
    // facts it needs.
    bool grounded0 = true;
    bool near_floor = false;
    bool attack_held = false;
    bool guard = false;
    bool down = false;
    bool head_blocked = false;
    std::int32_t dir = 0;
    bool direction_changed = false;
    bool powered = false;
    bool hanging = false;
    bool crouch = false;
    bool blocked = false;
    std::int32_t vy0 = 0;
};

// Copies each Fact into its AnimContext field, with down going to down_held.
AnimContext context(const Facts& f) {
    AnimContext c;
    c.grounded0 = f.grounded0;
    c.near_floor = f.near_floor;
    c.attack_held = f.attack_held;
    c.guard = f.guard;
    c.down_held = f.down;
    c.head_blocked = f.head_blocked;
    c.dir = f.dir;
    c.direction_changed = f.direction_changed;
    c.powered = f.powered;
    c.hanging = f.hanging;
    c.crouch = f.crouch;
    c.blocked = f.blocked;
    c.vy0 = f.vy0;
    return c;
}

// One `handle` from a pose at counter 700 with a finished sequence and a
// pending landing, so that what each rule clears shows.
struct HandleCase {
    const char* what;
    std::uint32_t pose;
    Facts facts;
    Outcome expected;
};

// Starting with finished and landing set at counter 700 shows which rules clear both flags and
// restart the counter, and which keep all three.
void expect_handle(const std::vector<HandleCase>& cases) {
    for (const HandleCase& r : cases) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(r.pose, 700, true, true);
        a.handle(context(r.facts));
        expect_outcome(a, r.expected);
    }
}

}  // namespace

// Air entry 2 is the marker's "none": the step left it alone.
TEST_F(Animator, GuardStance) {
    // Guard 3 is standing, 4 walking or pushed back, 27 powered; lowering goes to 10. Falling
    // writes air_entry 1 and a rising exit keeps 256, while letting go of Attack settles by crouch
    // or hang with air_entry 0. Only continued walking keeps counter 700 and both flags.
    expect_handle({
        {"in the air it falls", 3, {.grounded0 = false, .attack_held = true}, {16, 768, false, false, 1}},
        {"rising out of it keeps the rising frame", 4, {.grounded0 = false, .attack_held = true, .vy0 = -300},
         {16, 256, false, false, 2}},
        {"near the floor it stays up", 3, {.grounded0 = false, .near_floor = true, .attack_held = true},
         {3, 0, false, false, 2}},
        {"letting go of Attack stands", 3, {}, {1, 0, false, false, 0}},
        {"letting go of Attack while crouched crouches", 4, {.crouch = true}, {8, 0, false, false, 0}},
        {"letting go of Attack while hanging hangs", 27, {.hanging = true}, {32, 0, false, false, 0}},
        {"a blocked hit pushes the guard back", 3, {.attack_held = true, .guard = true},
         {4, 0, false, false, 2}},
        {"powered, a blocked hit", 3, {.attack_held = true, .guard = true, .powered = true},
         {27, 0, false, false, 2}},
        {"Down lowers the guard", 4, {.attack_held = true, .down = true}, {10, 0, false, false, 2}},
        {"powered, Down lowers it at the second frame", 27, {.attack_held = true, .down = true, .powered = true},
         {10, 256, false, false, 2}},
        {"walking on keeps the frame and the flags", 4, {.attack_held = true, .dir = 1},
         {4, 700, true, true, 2}},
        {"a new direction restarts the walk", 3, {.attack_held = true, .dir = -1, .direction_changed = true},
         {4, 0, true, true, 2}},
        {"powered walk", 3, {.attack_held = true, .dir = 1, .powered = true}, {27, 700, true, true, 2}},
        {"standing still", 4, {.attack_held = true}, {3, 0, false, false, 2}},
        {"powered, standing still at the second frame", 27, {.attack_held = true, .powered = true},
         {3, 256, false, false, 2}},
    });
}

TEST_F(Animator, CrouchGuard) {
    // Low guard 10 holds still, 11 walks and 15 is the powered walk. A blocked head keeps the
    // guard low as Down would; with neither, the guard stands up into 3, at 256 when powered.
    expect_handle({
        {"in the air it falls", 10, {.grounded0 = false, .attack_held = true}, {16, 768, false, false, 1}},
        {"letting go of Attack crouches", 11, {.down = true}, {8, 0, false, false, 2}},
        {"a blocked hit keeps the low guard", 11, {.attack_held = true, .guard = true, .dir = 1},
         {10, 0, false, false, 2}},
        {"powered, a blocked hit", 15, {.attack_held = true, .guard = true, .powered = true},
         {10, 256, false, false, 2}},
        {"Down and a direction walk on", 10, {.attack_held = true, .down = true, .dir = 1},
         {11, 700, true, true, 2}},
        {"a new direction restarts the walk", 11,
         {.attack_held = true, .down = true, .dir = -1, .direction_changed = true}, {11, 0, true, true, 2}},
        {"powered walk", 10, {.attack_held = true, .down = true, .dir = 1, .powered = true},
         {15, 700, true, true, 2}},
        {"Down alone holds still", 11, {.attack_held = true, .down = true}, {10, 0, false, false, 2}},
        {"a low ceiling keeps it down without Down", 10, {.attack_held = true, .head_blocked = true},
         {10, 0, false, false, 2}},
        {"a low ceiling and a direction walk", 10, {.attack_held = true, .head_blocked = true, .dir = 1},
         {11, 700, true, true, 2}},
        {"room overhead stands up into the guard", 10, {.attack_held = true}, {3, 0, false, false, 2}},
        {"powered, standing up at the second frame", 15, {.attack_held = true, .powered = true},
         {3, 256, false, false, 2}},
    });
}

TEST_F(Animator, WallJumpFrames) {
    struct Row {
        const char* what;
        std::uint16_t counter;
        bool finished;
        Facts facts;
        Outcome expected;
    };
    // For wall jump pose 25 a finished sequence lands, falls or hangs. On the ground counters
    // below 768 rise to 768; in the air rising caps at 256 and falling at 512. A wall in the way
    // switches to pose 16 with its own caps of 256 and 768.
    for (const Row& r : std::vector<Row>{
             {"finished on the ground it lands", 900, true, {}, {1, 0, false, false, 0}},
             {"finished in the air it falls", 900, true, {.grounded0 = false}, {16, 768, false, false, 1}},
             {"finished under a ceiling it hangs", 900, true, {.grounded0 = false, .hanging = true},
              {32, 0, false, false, 0}},
             {"on the ground it shows the landing frame", 300, false, {}, {25, 768, false, false, 2}},
             {"on the ground later frames stay", 1000, false, {}, {25, 1000, false, false, 2}},
             {"clinging frames go on", 256, false, {.grounded0 = false}, {25, 256, false, false, 2}},
             {"rising holds the launch frame", 600, false, {.grounded0 = false, .vy0 = -800},
              {25, 256, false, false, 2}},
             {"falling holds the falling frame", 900, false, {.grounded0 = false, .vy0 = 100},
              {25, 512, false, false, 2}},
             {"a wall in the way while rising flies on in the air pose", 600, false,
              {.grounded0 = false, .blocked = true, .vy0 = -800}, {16, 256, false, false, 2}},
             {"a wall in the way while falling", 600, false, {.grounded0 = false, .blocked = true, .vy0 = 0},
              {16, 768, false, false, 2}},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(25, r.counter, r.finished);
        a.handle(context(r.facts));
        expect_outcome(a, r.expected);
    }
}

// Every pose whose action ends with its sequence, finished and not: where it
// goes, on the ground and in the air.
TEST_F(Animator, FinishedActionsSettle) {
    struct Row {
        std::uint32_t pose;
        bool finished;
        bool grounded0;
        std::uint32_t expected_pose;
        std::uint16_t expected_counter;
    };
    // Finished actions settle: standing on the ground (pose 1), falling in the
    // air (pose 16 at 768); the crouching ones, and the flip, roll attack and
    // hit reactions on the ground, crouch; the hanging ones hang on.
    for (const Row& r : std::vector<Row>{
             {5, true, true, 1, 0},     {5, true, false, 16, 768},  {5, false, true, 5, 700},
             {24, true, true, 1, 0},    {24, false, true, 24, 700}, {6, true, true, 1, 0},
             {7, true, false, 16, 768}, {18, true, true, 1, 0},     {19, true, false, 16, 768},
             {22, true, true, 1, 0},    {18, false, true, 5, 700},  {19, false, true, 6, 700},
             {22, false, true, 7, 700}, {18, false, false, 18, 700}, {7, false, true, 7, 700},
             {12, true, true, 8, 0},    {13, true, false, 8, 0},    {14, true, true, 8, 0},
             {14, false, true, 14, 700}, {17, true, true, 8, 0},     {17, true, false, 16, 768},
             {29, true, true, 8, 0},    {29, true, false, 16, 768}, {40, true, true, 8, 0},
             {44, true, false, 16, 768}, {47, true, true, 8, 0},     {47, false, false, 47, 700},
             {34, true, false, 32, 0},  {35, true, false, 32, 0},   {36, true, false, 32, 0},
             {36, false, false, 36, 700}, {37, true, false, 16, 768}, {38, true, true, 1, 0},
             {39, true, false, 16, 768}, {39, false, false, 39, 700}, {45, true, true, 1, 0},
             {45, false, true, 45, 700}, {64, true, true, 1, 0},     {67, true, false, 16, 768},
             {66, false, true, 66, 700},
         }) {
        SCOPED_TRACE(testing::Message() << "pose " << r.pose << (r.finished ? " finished" : "")
                                        << (r.grounded0 ? " on the ground" : " in the air"));
        PlayerAnimator a = at(r.pose, 700, r.finished);
        AnimContext c;
        c.grounded0 = r.grounded0;
        a.handle(c);
        EXPECT_EQ(a.pose, r.expected_pose);
        EXPECT_EQ(a.counter, r.expected_counter);
        // finished survives only when the pose stays the same; any settle clears it.
        EXPECT_EQ(a.finished, r.finished && a.pose == r.pose);
    }
}

TEST_F(Animator, SettleHangsLandsNearTheFloorAndRollsOn) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        bool landing;
        Facts facts;
        Outcome expected;
    };
    for (const Row& r : std::vector<Row>{
             {"hanging wins over the ground", 5, false, {.hanging = true}, {32, 0, false, false, 0}},
             {"near the floor counts as the ground", 37, false, {.grounded0 = false, .near_floor = true},
              {1, 0, false, false, 0}},
             {"landing crouched", 24, false, {.crouch = true}, {8, 0, false, false, 0}},
             {"powered landing at the second frame", 6, false, {.powered = true}, {1, 256, false, false, 0}},
             {"a finished roll with a landing pending rolls on", 28, true, {.dir = 1}, {28, 0, false, false, 0}},
             {"rising out of a finished action keeps the rising frame", 18, false, {.grounded0 = false, .vy0 = -10},
              {16, 256, false, false, 0}},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(r.pose, 700, true, r.landing);
        const AnimContext c = context(r.facts);
        // The roll row runs the shared settle step alone, while the other rows go through handle.
        if (r.pose == 28) {
            a.settle(c);
        } else {
            a.handle(c);
        }
        expect_outcome(a, r.expected);
    }
}

TEST_F(Animator, DiveKick) {
    struct Row {
        const char* what;
        std::uint16_t counter;
        bool finished;
        bool grounded0, blocked, head_contact;
        std::int32_t vy0;
        std::uint32_t expected_pose;
        std::uint16_t expected_counter;
    };
    // Dive kick pose 20 ends on the ground, and in the air when finished or blocked without head
    // contact. Under a ceiling it goes on below 256 and ends from 256. Falling caps the counter at
    // 512, while rising passes it.
    for (const Row& r : std::vector<Row>{
             {"on the ground it ends", 300, false, true, false, false, 100, 1, 0},
             {"finished in the open air it ends", 300, true, false, false, false, 100, 16, 768},
             {"against a wall without a ceiling it ends", 100, false, false, true, false, 100, 16, 768},
             {"against a wall under a ceiling it goes on early", 100, false, false, true, true, 100, 20, 100},
             {"against a wall under a ceiling it ends from 256", 256, false, false, true, true, 100, 16, 768},
             {"falling holds the third frame", 700, false, false, false, false, 100, 20, 512},
             {"falling from the first frames goes on", 300, false, false, false, false, 100, 20, 300},
             {"rising passes the third frame", 700, false, false, false, false, -100, 20, 700},
         }) {
        SCOPED_TRACE(r.what);
        PlayerAnimator a = at(20, r.counter, r.finished);
        AnimContext c;
        c.grounded0 = r.grounded0;
        c.blocked = r.blocked;
        c.head_contact = r.head_contact;
        c.vy0 = r.vy0;
        a.handle(c);
        EXPECT_EQ(a.pose, r.expected_pose);
        EXPECT_EQ(a.counter, r.expected_counter);
    }
}

TEST_F(Animator, HangingWinsOverLandingAndStandingUp) {
    struct Row {
        const char* what;
        std::uint32_t pose;
        bool head_contact;
        bool near_floor;
        std::uint32_t expected_pose;
    };
    for (const Row& r : std::vector<Row>{
             {"standing up from a crouch", 8, false, false, 32},
             {"a roll ends", 28, false, false, 32},
             {"losing the ceiling near the floor", 32, false, true, 32},
         }) {
        SCOPED_TRACE(r.what);
        // With hanging set, standing up, the end of a roll and a near-floor landing all give way
        // to pose 32 at counter 0 with air_entry 0.
        PlayerAnimator a = at(r.pose, 700);
        AnimContext c = on_ground();
        c.hanging = true;
        c.head_contact = r.head_contact;
        c.near_floor = r.near_floor;
        a.handle(c);
        EXPECT_EQ(a.pose, r.expected_pose);
        EXPECT_EQ(a.counter, 0);
        EXPECT_EQ(a.air_entry, 0);
    }
}

TEST_F(Animator, AttackPressedDuringTheSlashFollowsUp) {
    for (const std::uint32_t pose : {5u, 24u}) {
        // An Attack press during either slash moves to 24 without restarting the counter.
        PlayerAnimator a = at(pose, 700);
        AnimContext c = on_ground();
        c.attack_pressed = true;
        a.handle(c);
        EXPECT_EQ(a.pose, 24u) << pose;
        EXPECT_EQ(a.counter, 700) << pose;
    }
}

TEST_F(Animator, AFinishedAirPoseSettles) {
    for (const auto& [grounded0, pose] : std::vector<std::pair<bool, std::uint32_t>>{{true, 1}, {false, 16}}) {
        // A finished air pose at 1200 stands at 0 on the ground and falls at 768 in the air, and
        // finished is cleared.
        PlayerAnimator a = at(16, 1200, true);
        AnimContext c;
        c.grounded0 = grounded0;
        a.handle(c);
        EXPECT_EQ(a.pose, pose) << grounded0;
        EXPECT_EQ(a.counter, grounded0 ? 0 : 768) << grounded0;
        EXPECT_FALSE(a.finished) << grounded0;
    }
}

TEST_F(Animator, ARollLandingAgainstAWallWalks) {
    // A roll that lands against a wall with a direction held turns into a walk at counter 0, and
    // the step in tick takes it to speed(2), showing the walk's first frame.
    PlayerAnimator a = at(28, 700, false, true);
    AnimContext c = on_ground();
    c.dash_start = true;
    c.dir = 1;
    c.landed_against_wall = true;
    a.tick(c);
    EXPECT_EQ(a.pose, 2u);
    EXPECT_FALSE(a.landing);
    EXPECT_EQ(a.counter, MovementTables::speed(2));
    EXPECT_EQ(a.frame, MovementTables::frames(2)[0]);
}
