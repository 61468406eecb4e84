// Restoring a replay history: a restored run goes on exactly as the run it
// was saved from, and every way a replay can fail has its message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/devtools/replay.hpp"
#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using devtools::replay::History;
namespace event = devtools::replay::event;

// Walks right, jumps now and then, attacks now and then.
input::Input tape(std::uint64_t t) {
    input::Input in;
    // Held input is a pure function of the tick number, so two runs over the same ticks get the
    // same input. Pressed bits are only set on the ticks that add a bit.
    in.held = t % 200 < 150 ? 0x02 : 0x01;
    if (t % 45 == 5) in.held |= 0x10, in.pressed |= 0x10;
    if (t % 70 == 30) in.held |= 0x20, in.pressed |= 0x20;
    return in;
}

// One tick as the main loops run it.
void step(modes::Modes& m, std::size_t width, std::uint64_t t) {
    // The width is set before every tick, so a log records it the way the main loops would.
    m.set_view_width(width);
    m.tick(tape(t));
    m.take_audio();
}

struct Trace {
    // Pictures are sampled but positions are kept every tick. The defaulted equality compares both
    // vectors element by element.
    std::vector<std::uint32_t> pictures;
    std::vector<std::pair<std::int32_t, std::int32_t>> positions;
    friend bool operator==(const Trace&, const Trace&) = default;
};

// Runs the half-open range from to to. For ticks 240 to 480 that is 240 positions and 15 pictures
// (ticks 240, 256, up to 464).
Trace run_on(modes::Modes& m, std::size_t width, std::uint64_t from, std::uint64_t to) {
    Trace trace;
    for (std::uint64_t t = from; t < to; ++t) {
        step(m, width, t);
        // Drawing is the slow part of a tick here; every 16th picture will do.
        if (t % 16 == 0) trace.pictures.push_back(devtools::picture_checksum(*m.game()));
        trace.positions.push_back(m.game()->player.position());
    }
    return trace;
}

// A direct game with a log, as the desktop's developer tools start one.
modes::Modes logged_game(const std::array<bool, 4>& effects = {true, true, true, true}) {
    auto g = std::make_unique<game::Game>(support::fresh_game());
    // The viewer's effects are set before the log starts, so the recorded effects match what the
    // game draws with.
    g->viewer.effects = viewer::Effects{effects[0], effects[1], effects[2], effects[3]};
    modes::Modes m(std::move(g));
    m.start_log(effects);
    return m;
}

// Through the file's bytes, as a continue file or slot is.
devtools::SaveState through_file(const modes::Modes& m) {
    // Capture, encode and decode are all run, so restores see the history as read back from bytes.
    // Failures throw instead of asserting because the helper returns a value.
    auto s = devtools::SaveState::capture(m, 0, "Continue");
    if (!s) throw std::runtime_error("nothing captured");
    const std::uint32_t key = devtools::rom_key(support::game_image());
    auto bytes = s->encode(key);
    if (!bytes) throw std::runtime_error(bytes.error());
    auto back = devtools::SaveState::decode(*bytes, key);
    if (!back) throw std::runtime_error(back.error());
    return *back;
}

Result<devtools::replay::Restored> restore(const devtools::SaveState& s) {
    // Requires a captured history; the state's stage and picture checksum are what the replay must
    // reproduce.
    return s.history->restore_checked(support::game_image(), s.stage, s.frame_checksum);
}

TEST(ReplayRestore, ARestoredRunGoesOnAsTheUninterruptedOne) {
    // Both candidate widths are tried so the restore is checked against each.
    for (const std::size_t width : {std::size_t{320}, std::size_t{398}}) {
        modes::Modes original = logged_game();
        run_on(original, width, 0, 240);
        const auto saved = through_file(original);
        auto restored = restore(saved);
        ASSERT_TRUE(restored) << restored.error();
        // Equal histories show that no width had to be guessed and prepended.
        EXPECT_EQ(restored->history, *saved.history);  // it has its own width event
        EXPECT_EQ(restored->game->stage, original.game()->stage);
        EXPECT_EQ(restored->game->player.position(), original.game()->player.position());

        modes::Modes resumed(std::move(restored->game));
        // The resumed game and the uninterrupted one both take ticks 240 to 480 with the same
        // width. Their traces must match in every position and sampled picture.
        EXPECT_EQ(run_on(resumed, width, 240, 480), run_on(original, width, 240, 480)) << width;
    }
}

TEST(ReplayRestore, WithoutAWidthEventTheCandidatesAreTriedInTurn) {
    modes::Modes original = logged_game();
    run_on(original, 398, 0, 600);
    auto saved = through_file(original);
    // Removing every width event forces restore to find the width by matching the saved picture.
    std::erase_if(saved.history->events, [](const auto& e) { return std::holds_alternative<event::ViewWidth>(e); });
    auto restored = restore(saved);
    ASSERT_TRUE(restored) << restored.error();
    // Whichever candidate matched is the history's first event, or none was
    // needed when the picture does not depend on the width.
    if (restored->history.events.size() != saved.history->events.size()) {
        ASSERT_EQ(restored->history.events.size(), saved.history->events.size() + 1);
        const auto& first = std::get<event::ViewWidth>(restored->history.events.front());
        EXPECT_TRUE(first.width == 320 || first.width == 398) << first.width;
    }
    // Whichever path was taken, the replayed picture must match the one saved.
    EXPECT_EQ(devtools::picture_checksum(*restored->game), saved.frame_checksum);
}

TEST(ReplayRestore, RecordedDisplayEffectsAreReplayed) {
    for (const std::array<bool, 4> effects :
         {std::array<bool, 4>{true, true, true, true}, std::array<bool, 4>{false, false, true, false}}) {
        // The second set differs per flag, so a swapped or dropped flag is caught.
        modes::Modes original = logged_game(effects);
        run_on(original, 320, 0, 180);
        const auto saved = through_file(original);
        EXPECT_EQ(saved.history->effects, effects);
        auto restored = restore(saved);
        ASSERT_TRUE(restored) << restored.error();
        const viewer::Effects& e = restored->game->viewer.effects;
        EXPECT_EQ((std::array<bool, 4>{e.palette, e.parallax, e.priority, e.vegetation}), effects);
    }
}

TEST(ReplayRestore, ANewGamesLogReplaysFromItsStartStage) {
    // The log a new game starts: a session on stage 1-1 part 0 with the
    // front end's options, high score and attract-demo counter.
    modes::Modes original = logged_game();
    // The options change is recorded before it is applied, so the replay reaches level 2 at the
    // same point.
    original.record(event::Options{{.level = 2}});
    original.set_options({.level = 2});
    run_on(original, 320, 0, 60);
    const auto saved = through_file(original);
    auto restored = restore(saved);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->game->game_options.level, 2);

    // A hand-built session log. The game `g` gets the same options, high score, counter and run
    // id, and its stage and picture are the target the replay must reach.
    History session;
    session.events = {event::SessionStart{{.level = 1, .shurikens = 3}, 55555, 9}, event::RunIdentity{42}};
    auto g = support::fresh_game();
    g.start_session({.level = 1, .shurikens = 3});
    g.high_score = 55555;
    g.attract_counter = 9;
    g.run.id = 42;
    auto again = session.restore_checked(support::game_image(), g.stage, devtools::picture_checksum(g));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->game->high_score, 55555u);
    EXPECT_EQ(again->game->attract_counter, 9);
    EXPECT_EQ(again->game->run.id, 42u);
    EXPECT_EQ(again->game->game_options, (options::GameOptions{.level = 1, .shurikens = 3}));
}

TEST(ReplayRestore, FailuresNameWhatWentWrong) {
    const auto& image = support::game_image();
    const auto game = support::fresh_game();
    const std::uint32_t checksum = devtools::picture_checksum(game);
    struct Case {
        const char* what;
        History history;
        stage::id::StageId stage;
        std::uint32_t checksum;
        std::string error;
    };
    // Replays of these histories start at power on instead of a stage.
    const auto from_power_on = [](devtools::replay::Log events) {
        History h;
        h.from_power_on = true;
        h.events = std::move(events);
        return h;
    };
    // Through the boot logo to the title with one Start.
    devtools::replay::Log to_title(200, event::Input{});
    to_title.push_back(event::Input{0x40, 0x40});
    to_title.insert(to_title.end(), 30, event::Input{});
    // A start stage that passes the reader's range checks. Only the common suffix of its message
    // is checked.
    History unloadable;
    unloadable.start_stage = {7, 3, 31};
    // With a width recorded, no other candidate width is tried; a picture mismatch gives the same
    // message as without one.
    History wrong_width;
    wrong_width.events = {event::ViewWidth{398}};
    const std::vector<Case> cases{
        {"matches", History{}, game.stage, checksum, ""},
        {"another picture", History{}, game.stage, checksum ^ 1,
         "save replay differs from this build; game left unchanged"},
        {"another stage", History{}, {1, 1, 1}, checksum, "save replay differs from this build; game left unchanged"},
        {"recorded width, another picture", wrong_width, game.stage, checksum ^ 1,
         "save replay differs from this build; game left unchanged"},
        {"ends on the boot logo", from_power_on({}), game.stage, checksum,
         "save replay has no gameplay (ended in TohlLogo); game left unchanged"},
        {"ends on the title", from_power_on(to_title), game.stage, checksum,
         "save replay has no gameplay (ended in Title); game left unchanged"},
        {"recorded width, no game", from_power_on({event::ViewWidth{320}}), game.stage, checksum,
         "save replay has no gameplay (ended in TohlLogo)"},
        {"run identity", from_power_on({event::RunIdentity{1}}), game.stage, checksum,
         "run identity has no gameplay; game left unchanged"},
        {"state load", from_power_on({event::StateLoad{}}), game.stage, checksum,
         "save replay lost gameplay; game left unchanged"},
        {"session", from_power_on({event::SessionStart{}}), game.stage, checksum,
         "session has no gameplay; game left unchanged"},
    };
    for (const Case& c : cases) {
        auto r = c.history.restore_checked(image, c.stage, c.checksum);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.what << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), c.error) << c.what;
        }
    }
    auto r = unloadable.restore_checked(image, game.stage, checksum);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().ends_with("; game left unchanged")) << r.error();
}

TEST(ReplayRestore, DeveloperToolEventsReplay) {
    modes::Modes original = logged_game();
    run_on(original, 320, 0, 30);
    // What the developer tools log and do.
    original.record(event::Cheats{true, true});
    original.mark_practice();
    original.game_mut()->combat.status.lives = 9;
    original.game_mut()->combat.status.health = original.game()->combat.status.full_health;
    original.record(event::Invincible{true});
    original.game_mut()->game_options.invincible = true;
    original.record(event::StateLoad{});
    original.replace(std::make_unique<game::Game>(*original.game()));
    run_on(original, 320, 30, 90);
    const auto saved = through_file(original);
    auto restored = restore(saved);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_TRUE(restored->game->game_options.invincible);
    EXPECT_TRUE(restored->game->run.practice);
    EXPECT_EQ(restored->game->player.position(), original.game()->player.position());
}

}  // namespace
