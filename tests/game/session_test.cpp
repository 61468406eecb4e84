// A practice attempt's ghost: raced only when every frame of it can be drawn,
// otherwise dropped whole.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using practice::GhostFrame;

// Wraps frames and a last-frame index in a shared const Ghost. The third field is fixed at 100 for
// every case.
std::shared_ptr<const practice::Ghost> ghost(std::vector<GhostFrame> frames, std::size_t last) {
    return std::make_shared<const practice::Ghost>(practice::Ghost{std::move(frames), last, 100});
}

// n identical frames at (10, 20), with every other field left at its default. This is the baseline
// that the with() cases change one field of.
std::vector<GhostFrame> frames(std::size_t n) {
    GhostFrame f;
    f.x = 10;
    f.y = 20;
    return std::vector<GhostFrame>(n, f);
}

// Three frames, the middle one changed.
std::vector<GhostFrame> with(void (*change)(GhostFrame&)) {
    // Only the middle frame is changed, so the check must reject a ghost for any one bad frame,
    // not just its first or last.
    auto out = frames(3);
    change(out[1]);
    return out;
}

// A ghost is raceable only if all of the following hold. It has at most MAX_GHOST_FRAMES frames.
// Its last index is exactly size - 1. Every frame has x and y within -65536..65536, frame and
// overlay at most 255, and part at most 31. Each "outside" case steps exactly one past one of
// these limits, and "on the limits" hits them all at once.
TEST(PracticeStart, ARaceableGhostIsKeptAndAnyOtherDroppedWhole) {
    struct Case {
        std::string name;
        std::shared_ptr<const practice::Ghost> ghost;
        bool kept;
    };
    const std::vector<Case> cases{
        {"three frames", ghost(frames(3), 2), true},
        {"an hour and its first sample", ghost(frames(practice::MAX_GHOST_FRAMES), practice::MAX_GHOST_FRAMES - 1), true},
        {"one frame more", ghost(frames(practice::MAX_GHOST_FRAMES + 1), practice::MAX_GHOST_FRAMES), false},
        {"last index short", ghost(frames(3), 1), false},
        {"last index past the end", ghost(frames(3), 3), false},
        {"x outside", ghost(with([](GhostFrame& f) { f.x = 65537; }), 2), false},
        {"y outside", ghost(with([](GhostFrame& f) { f.y = -65537; }), 2), false},
        {"on the limits",
         ghost(with([](GhostFrame& f) { f = {.overlay = 255, .x = -65536, .y = 65536, .frame = 255, .mirror = true, .part = 31}; }), 2),
         true},
        {"frame outside", ghost(with([](GhostFrame& f) { f.frame = 256; }), 2), false},
        {"overlay outside", ghost(with([](GhostFrame& f) { f.overlay = 256; }), 2), false},
        {"part outside", ghost(with([](GhostFrame& f) { f.part = 32; }), 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game g = support::fresh_game();
        // The practice setup is given the game's own ROM, so only the ghost differs between cases.
        front_end::Front setup;
        setup.rom = g.rom;
        // The true argument is what the time_trial check below expects. Whatever the ghost, a
        // session is always started.
        g.start_practice(setup, true, c.ghost);
        ASSERT_TRUE(g.session);
        EXPECT_EQ(g.session->ghost != nullptr, c.kept);
        if (c.kept) {
            // A kept ghost is the same shared object that was passed in, compared by pointer.
            EXPECT_EQ(g.session->ghost, c.ghost);
        }
        // Dropping the ghost does not cancel the time trial or the practice run; only the ghost
        // goes.
        EXPECT_TRUE(g.session->time_trial);
        EXPECT_TRUE(g.run.practice);
    }
}

}  // namespace
