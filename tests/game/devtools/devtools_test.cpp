// The developer tools' operations that change a run's course: their status,
// their replay events, and their replay.

#include "game/devtools/devtools.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/devtools/save_state.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/common/links.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace event = devtools::replay::event;

// Every DevTools here works on its own shared copy of the test image.
devtools::DevTools tools() {
    return devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
}

// Starts a replay log with all four options on, so tests can compare the events each operation
// records.
modes::Modes logged_game() {
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.start_log({true, true, true, true});
    return m;
}

TEST(DevTools, WarpSkipRefillAndPowerReportAndLog) {
    auto t = tools();
    modes::Modes m = logged_game();
    m.game_mut()->combat.status.health = 1;
    // Refilling marks the run as practice.
    t.refill(m);
    EXPECT_EQ(t.status, "health and ninjutsu refilled");
    EXPECT_EQ(m.game()->combat.status.health, m.game()->combat.status.full_health);
    EXPECT_TRUE(m.game()->run.practice);

    t.set_powered(m, true);
    EXPECT_EQ(t.status, "powered up");
    // Skipping only sets STAGE_CLEAR; the stage itself does not change on this call.
    t.skip_substage(m);
    EXPECT_EQ(t.status, "skipping 1-1 part 0");
    EXPECT_NE(m.game()->flags & game::STAGE_CLEAR, 0);

    t.warp(m, {1, 2, 0});
    EXPECT_EQ(t.status, "warped to 1-2 part 0");
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 2, 0}));
    // Part 31 does not exist: the warp is refused with the reason appended, and the stage stays
    // 1-2 part 0.
    t.warp(m, {1, 1, 31});
    EXPECT_TRUE(t.status.starts_with("warp 1-1 part 31: ")) << t.status;
    EXPECT_EQ(m.game()->stage, (stage::id::StageId{1, 2, 0}));

    const auto& events = m.log()->events;
    // The warped game's run gets its id; it is practice already.
    const devtools::replay::Log expected{event::Practice{},     event::Refill{},        event::Powered{true},
                                         event::SkipSubstage{}, event::Warp{{1, 2, 0}}, event::RunIdentity{1}};
    EXPECT_EQ(events, expected);

    // Skipping needs a running game. A warp from Idle starts a game at the target, so the mode
    // becomes Game.
    modes::Modes idle(std::make_unique<modes::Idle>());
    t.skip_substage(idle);
    EXPECT_EQ(t.status, "skip: no game running");
    t.warp(idle, {1, 1, 0});
    EXPECT_EQ(t.status, "warped to 1-1 part 0");
    EXPECT_EQ(idle.name(), "Game");
}

TEST(DevTools, AWarpReplays) {
    auto t = tools();
    modes::Modes m = logged_game();
    // A tick before and after the warp puts the warp in the middle of recorded play.
    m.tick({0x02, 0});
    t.warp(m, {1, 2, 0});
    for (int i = 0; i < 40; ++i) m.tick({0x02, 0});
    const auto s = devtools::SaveState::capture(m, 0, "Slot 1");
    ASSERT_TRUE(s);
    // Restoring replays the recorded history over the image. Reaching the same stage and position
    // shows that the warp event replays.
    auto restored = s->history->restore_checked(support::game_image(), s->stage, s->frame_checksum);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->game->stage, (stage::id::StageId{1, 2, 0}));
    EXPECT_EQ(restored->game->player.position(), m.game()->player.position());
}

// A warp or a loaded slot starts the sound over from the new game's music:
// what the game before still had queued (its own music and the cues of its
// last ticks) is not played after it.
TEST(DevTools, AWarpOrALoadHandsOverOnlyTheNewGamesMusic) {
    struct Case {
        const char* what;
        void (*act)(devtools::DevTools&, modes::Modes&);
        const char* status;
    };
    const Case cases[] = {
        {"warp", [](devtools::DevTools& t, modes::Modes& m) { t.warp(m, {1, 2, 0}); }, "warped to 1-2 part 0"},
        {"slot load", [](devtools::DevTools& t, modes::Modes& m) { t.load(m); }, "loaded slot 1 (1-1 part 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = tools();
        modes::Modes m = logged_game();
        // Saves slot 1 first, so the load case has a state to load.
        t.save(m, 0);
        // Play on, with a slash, without handing the sound over: the stage's
        // music and the slash's cue stay queued.
        for (int i = 0; i < 60; ++i) m.tick({0x02, i == 50 ? std::uint16_t{0x20} : std::uint16_t{0}});
        ASSERT_TRUE(m.game()->pending_music.has_value());
        ASSERT_FALSE(m.game()->cues.empty());
        c.act(t, m);
        ASSERT_EQ(t.status, c.status);
        // Nothing from the old game is left pending. What is handed over is only the new game's
        // current music.
        EXPECT_TRUE(m.pending_audio().empty());
        EXPECT_EQ(m.take_audio(), std::vector<std::uint8_t>{m.game()->current_music});
    }
}

TEST(DevTools, StartsWithEmptySlotsAtNormalSpeed) {
    // An empty image still gives working tools with default settings.
    const auto tools = devtools::DevTools::create({});
    EXPECT_EQ(tools.speed, devtools::NORMAL_SPEED);
    EXPECT_FALSE(tools.paused);
    EXPECT_EQ(tools.selected, 0u);
    EXPECT_TRUE(tools.status.empty());
    for (const auto& slot : tools.slots) EXPECT_FALSE(slot.has_value());
}

TEST(DevTools, ScaleTicksBySpeedWithTheFractionCarried) {
    struct Case {
        std::size_t speed;
        std::vector<std::uint64_t> real;
        std::vector<std::uint64_t> game;
    };
    // Speed 1 halves: 1 gives 0.5 and returns 0. The next 1 brings the total to 1.0 and returns 1.
    // Then 3 adds 1.5 for a total of 1.5, returns 1 and carries 0.5.
    const std::vector<Case> cases{
        {0, {1, 1, 1, 1, 1}, {0, 0, 0, 1, 0}},  // 0.25x: the fourth call reaches 1.0 exactly
        {1, {1, 1, 3}, {0, 1, 1}},
        {2, {1, 2, 0}, {1, 2, 0}},
        {5, {1, 2}, {8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        auto tools = devtools::DevTools::create({});
        tools.speed = c.speed;
        for (std::size_t i = 0; i < c.real.size(); ++i) EXPECT_EQ(tools.scale_ticks(c.real[i]), c.game[i]) << i;
    }
}

TEST(DevTools, PausedRunsOnlyTheRequestedSteps) {
    auto tools = devtools::DevTools::create({});
    tools.speed = 0;
    EXPECT_EQ(tools.scale_ticks(2), 0u);  // carry 0.5
    tools.paused = true;
    tools.pending_steps = 3;
    // Paused, the real ticks are ignored. The pending steps are returned and used up, so the next
    // call returns 0.
    EXPECT_EQ(tools.scale_ticks(5), 3u);
    EXPECT_EQ(tools.scale_ticks(5), 0u);
    // Unpaused, steps asked for meanwhile are dropped and the carry restarts.
    tools.paused = false;
    tools.pending_steps = 2;
    // The earlier carry of 0.5 was discarded on unpausing: 2 × 0.25 = 0.5 returns 0. Only the next
    // 0.5 makes 1.
    EXPECT_EQ(tools.scale_ticks(2), 0u);
    EXPECT_EQ(tools.pending_steps, 0u);
    EXPECT_EQ(tools.scale_ticks(2), 1u);
}

TEST(DevTools, SaveAndLoadWithoutAGameSayWhy) {
    modes::Modes modes(std::make_unique<modes::Idle>());
    auto tools = devtools::DevTools::create({});
    tools.save(modes, 10);
    EXPECT_EQ(tools.status, "save: no game running");
    EXPECT_FALSE(tools.slots[0].has_value());
    tools.selected = 3;
    tools.load(modes);
    // Slots are numbered from 1 in messages, so index 3 is reported as slot 4.
    EXPECT_EQ(tools.status, "load: slot 4 is empty");
}

std::string read_all(const std::filesystem::path& p) { return support::read_file(p.string()); }

// The warp list follows the order of all_substages. Each entry's part count is the number of
// sections, looked up with the round and substage made 0-based.
TEST(DevTools, ListsEverySubstageOfTheImageAsAWarpTarget) {
    const auto t = tools();
    auto all = stage::id::all_substages(support::game_image());
    ASSERT_TRUE(all) << all.error();
    ASSERT_EQ(t.stages.size(), all->size());
    for (std::size_t i = 0; i < t.stages.size(); ++i) {
        EXPECT_EQ(t.stages[i].stage, (*all)[i]);
        auto parts = stage::sections::sections(support::game_image(), (*all)[i].round - 1u, (*all)[i].substage - 1u);
        ASSERT_TRUE(parts);
        EXPECT_EQ(t.stages[i].parts, parts->size());
    }
}

TEST(DevTools, SavesNameSlotsAndKeepTheirNames) {
    auto t = tools();
    modes::Modes m = logged_game();
    t.selected = 2;
    t.rename("ignored");  // an empty slot has no name to change
    EXPECT_FALSE(t.slots[2]);
    t.save(m, 120);
    EXPECT_EQ(t.status, "saved slot 3 (1-1 part 0)");
    ASSERT_TRUE(t.slots[2]);
    EXPECT_EQ(t.slots[2]->name, "Slot 3");
    EXPECT_EQ(t.slots[2]->tick, 120u);

    struct Case {
        std::string given;
        std::string kept;
    };
    const std::vector<Case> names{
        {"Boss door", "Boss door"},
        {std::string(70, 'x'), std::string(64, 'x')},
        {"a\tb\nc\x7f" "d\u0085e\u009f", "abcde"},         // C0, DEL and C1 are dropped
        {"\u00e9t\u00e9 \u6f22", "\u00e9t\u00e9 \u6f22"},  // other characters count as one each
        {std::string(63, 'y') + "\u00e9\u00e9", std::string(63, 'y') + "\u00e9"},
        {"bad \xff byte", "bad \uFFFD byte"},
        {"", ""},
    };
    for (const Case& c : names) {
        t.rename(c.given);
        EXPECT_EQ(t.slots[2]->name, c.kept) << c.given;
    }
    // Saving again over a named slot keeps the name and updates the tick.
    t.rename("Kept");
    m.tick({});
    t.save(m, 130);
    EXPECT_EQ(t.slots[2]->name, "Kept");
    EXPECT_EQ(t.slots[2]->tick, 130u);
}

TEST(DevTools, SavingDuringAPracticeAttemptIsRefused) {
    auto t = tools();
    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    front_end::Front f;
    f.rom = std::make_shared<const std::vector<std::uint8_t>>(support::game_image());
    // Starts a practice attempt from a front end that holds the image.
    m.game_mut()->start_practice(f, false, nullptr);
    t.save(m, 1);
    EXPECT_EQ(t.status, "save: unavailable during practice");
    EXPECT_FALSE(t.slots[0]);
}

TEST(DevTools, LoadsAStateKeptInMemory) {
    auto t = tools();
    modes::Modes m = logged_game();
    for (int i = 0; i < 5; ++i) m.tick({0x02, 0});
    t.save(m, 5);
    const auto saved_position = m.game()->player.position();
    for (int i = 0; i < 30; ++i) m.tick({0x02, 0});
    ASSERT_NE(m.game()->player.position(), saved_position);
    t.load(m);
    EXPECT_EQ(t.status, "loaded slot 1 (1-1 part 0)");
    EXPECT_EQ(m.game()->player.position(), saved_position);
    // After a load, the current music is queued again.
    EXPECT_EQ(m.game()->pending_music, m.game()->current_music);
    ASSERT_TRUE(m.log());
    // The slot's history, then the loaded run's id, its marking as practice and the load.
    devtools::replay::Log expected = t.slots[0]->history->events;
    expected.insert(expected.end(), {event::RunIdentity{1}, event::Practice{}, event::StateLoad{}});
    EXPECT_EQ(m.log()->events, expected);
    EXPECT_TRUE(m.game()->run.practice);
}

TEST(DevTools, WritesSlotFilesReadsThemBackAndLoadsThemByReplay) {
    support::TempDir dir;
    const auto saves = dir / "saves";
    auto t = tools();
    modes::Modes m = logged_game();
    // Turning on disk saves restarts the log from the running game, with its options as the first
    // event.
    t.enable_disk_saves(m, {true, true, true, true}, saves);
    EXPECT_EQ(t.status, "");
    // The log restarts from the running game, its options first.
    ASSERT_TRUE(m.log());
    EXPECT_FALSE(m.log()->from_power_on);
    EXPECT_EQ(m.log()->events, (devtools::replay::Log{event::Options{m.game()->game_options}}));
    for (int i = 0; i < 20; ++i) m.tick({0x02, 0});
    t.selected = 4;
    t.save(m, 20);
    EXPECT_EQ(t.status, "saved slot 5 (1-1 part 0)");
    // Index 4 is written as slot-5.kqs.
    EXPECT_TRUE(std::filesystem::exists(saves / "slot-5.kqs"));
    t.rename("Named");
    const auto position = m.game()->player.position();

    auto again = tools();
    modes::Modes fresh(std::make_unique<modes::Idle>());
    // A second DevTools reads the folder when disk saves are turned on. With no game running, its
    // log starts from power on.
    again.enable_disk_saves(fresh, {true, true, true, true}, saves);
    EXPECT_EQ(again.status, "");
    EXPECT_TRUE(fresh.log()->from_power_on);
    ASSERT_TRUE(again.slots[4]);
    EXPECT_EQ(again.slots[4]->name, "Named");
    // A slot read from disk has no game object, so loading it must replay its history.
    EXPECT_FALSE(again.slots[4]->game);
    again.selected = 4;
    again.load(fresh);
    EXPECT_EQ(again.status, "loaded slot 5 (1-1 part 0)");
    ASSERT_TRUE(fresh.game());
    EXPECT_EQ(fresh.game()->player.position(), position);

    // A state from a file without history cannot be replayed.
    again.slots[4]->history.reset();
    again.load(fresh);
    EXPECT_EQ(again.status, "load: save has no gameplay history");
    // A checksum that does not match is reported and nothing changes.
    again.slots[4] = t.slots[4];
    again.slots[4]->game.reset();
    again.slots[4]->frame_checksum ^= 1;
    const auto before = fresh.game()->player.position();
    again.load(fresh);
    EXPECT_TRUE(again.status.starts_with("load: ")) << again.status;
    EXPECT_NE(again.status, "load: save has no gameplay history");
    EXPECT_EQ(fresh.game()->player.position(), before);
}

TEST(DevTools, ReportsEverySlotFileItCannotRead) {
    support::TempDir dir;
    const auto saves = dir / "saves";
    // A good slot 1 from this image.
    {
        auto t = tools();
        modes::Modes m = logged_game();
        t.enable_disk_saves(m, {true, true, true, true}, saves);
        m.tick({});
        t.save(m, 1);
        ASSERT_EQ(t.status, "saved slot 1 (1-1 part 0)");
    }
    const std::string good = read_all(saves / "slot-1.kqs");
    std::string foreign = good;
    support::write_file((saves / "slot-2.kqs").string(), "short");
    // Cutting one byte from the end gives the right size category but fails the checksum. The five
    // bytes of "short" fail on size.
    support::write_file((saves / "slot-3.kqs").string(), good.substr(0, good.size() - 1));
    std::string flipped = good;
    // One flipped bit inside the file fails the checksum.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
    support::write_file((saves / "slot-4.kqs").string(), flipped);
    std::filesystem::create_directory(saves / "slot-6.kqs");
    // Neither a FIFO nor a device is opened or read: a FIFO would wait for a
    // writer, a device would be read up to the size limit.
    ASSERT_EQ(::mkfifo((saves / "slot-7.kqs").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", saves / "slot-8.kqs");
    // slot 5 is missing: not reported.
    auto t = tools();
    modes::Modes m = logged_game();
    t.enable_disk_saves(m, {true, true, true, true}, saves);
    EXPECT_TRUE(t.slots[0]);
    for (std::size_t s = 1; s < devtools::SLOTS; ++s) EXPECT_FALSE(t.slots[s]) << s;
    const auto slot = [&](int n) { return (saves / ("slot-" + std::to_string(n) + ".kqs")).string(); };
    // Problems are joined with "; " in slot order and name each path. The missing slot 5 is not an
    // error.
    EXPECT_EQ(t.status, "slot 2: " + slot(2) + ": invalid save size; slot 3: " + slot(3) +
                            ": save checksum failed; slot 4: " + slot(4) + ": save checksum failed; slot 6: " +
                            slot(6) + ": Is a directory; slot 7: " + slot(7) + ": not a regular file; slot 8: " +
                            slot(8) + ": not a regular file");
    // Nor is a save written over one: the state stays in memory.
    t.selected = 6;
    // Index 6 is slot 7, whose path is the FIFO.
    t.save(m, 2);
    EXPECT_EQ(t.status, "saved in memory; disk write failed: " + slot(7) + ": not a regular file");
    EXPECT_TRUE(t.slots[6]);
    EXPECT_EQ(std::filesystem::symlink_status(saves / "slot-7.kqs").type(), std::filesystem::file_type::fifo);

    // Another cartridge image: every slot is a mismatch.
    auto other_image = support::game_image();
    // One changed byte in the image is enough to make the saved slot a mismatch.
    other_image[0x200] ^= 1;
    auto other = devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(other_image));
    std::filesystem::remove_all(saves / "slot-6.kqs");
    for (int s : {2, 3, 4, 7, 8}) std::filesystem::remove(saves / ("slot-" + std::to_string(s) + ".kqs"));
    other.enable_disk_saves(m, {true, true, true, true}, saves);
    EXPECT_EQ(other.status, "slot 1: " + slot(1) + ": save version or ROM mismatch");
    EXPECT_FALSE(other.slots[0]);

    // Without a folder the status stays as it was.
    other.status = "kept";
    // Without a folder nothing is read, so no status is written.
    other.enable_disk_saves(m, {true, true, true, true}, std::nullopt);
    EXPECT_EQ(other.status, "kept");
}

TEST(DevTools, AFailedWriteKeepsTheStateInMemory) {
    support::TempDir dir;
    support::write_file((dir / "saves").string(), "a file where the folder should be");
    auto t = tools();
    modes::Modes m = logged_game();
    // The saves path is a regular file, so no slot file can be written under it.
    t.enable_disk_saves(m, {true, true, true, true}, dir / "saves");
    t.save(m, 3);
    EXPECT_TRUE(t.status.starts_with("saved in memory; disk write failed: ")) << t.status;
    EXPECT_TRUE(t.slots[0]);
}

TEST(DevTools, ClearsSlotsAndTheirFiles) {
    support::TempDir dir;
    const auto saves = dir / "saves";
    auto t = tools();
    modes::Modes m = logged_game();
    t.save(m, 1);
    // Without a folder, clearing touches no file.
    t.clear();  // no folder
    EXPECT_EQ(t.status, "cleared slot 1");
    EXPECT_FALSE(t.slots[0]);

    t.enable_disk_saves(m, {true, true, true, true}, saves);
    t.selected = 1;
    t.save(m, 2);
    ASSERT_TRUE(std::filesystem::exists(saves / "slot-2.kqs"));
    t.clear();
    EXPECT_EQ(t.status, "cleared slot 2");
    EXPECT_FALSE(std::filesystem::exists(saves / "slot-2.kqs"));
    t.clear();  // the file is gone already: fine
    EXPECT_EQ(t.status, "cleared slot 2");

    // A folder in the file's place holds no save: it stays, and the slot is
    // emptied.
    const auto third = saves / "slot-3.kqs";
    t.selected = 2;
    t.save(m, 3);
    std::filesystem::remove(third);
    std::filesystem::create_directory(third);
    support::write_file((third / "inside").string(), "x");
    t.clear();
    EXPECT_EQ(t.status, "cleared slot 3; " + third.string() + ": Is a directory, left as it is");
    EXPECT_TRUE(std::filesystem::exists(third / "inside"));
    EXPECT_FALSE(t.slots[2]);

    // A file that cannot be reached to be removed (a loop of links) keeps the
    // slot, and the failure names the path.
    t.save(m, 4);
    std::filesystem::remove_all(third);
    // A link named after itself forms a loop, so the file cannot be reached for removal.
    std::filesystem::create_symlink(third.filename(), third);
    t.clear();
    EXPECT_EQ(t.status, "clear: " + third.string() + ": Too many levels of symbolic links");
    EXPECT_TRUE(t.slots[2]);
}

// Slot files kept in a linked folder elsewhere stay linked: a save writes
// the file the link names, clearing the slot removes that file and keeps the
// link, and the next save writes through it again.
TEST(DevTools, LinkedSlotFilesStayLinked) {
    for (const auto& layout : support::link_layouts()) {
        SCOPED_TRACE(layout.name);
        support::TempDir dir;
        const auto saves = dir / "saves";
        std::filesystem::create_directories(saves);
        std::filesystem::create_directories(dir / "dotfiles");
        const auto link = saves / "slot-2.kqs";
        const auto file = dir / "dotfiles" / "mine.kqs";
        // The link's target starts out holding an older, non-save text, which the save must
        // replace.
        support::make_links(layout, link, file, "an older save");
        auto t = tools();
        modes::Modes m = logged_game();
        t.enable_disk_saves(m, {true, true, true, true}, saves);
        t.selected = 1;
        for (int i = 0; i < 10; ++i) m.tick({0x02, 0});
        t.save(m, 10);
        EXPECT_EQ(t.status, "saved slot 2 (1-1 part 0)");
        // nullopt means the links are as they were.
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        const std::string bytes = read_all(file);
        EXPECT_TRUE(devtools::SaveState::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                          bytes.size()),
                                                devtools::rom_key(support::game_image())));
        // No temporary files are left anywhere in the directory after the save.
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});

        t.clear();
        EXPECT_EQ(t.status, "cleared slot 2");
        // Clearing removes the linked file but not the link.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        t.save(m, 11);
        EXPECT_EQ(t.status, "saved slot 2 (1-1 part 0)");
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
    }
}

// What stands at the end of a slot's link, when it is not a regular file (a
// FIFO here), holds no save and is never deleted: the panel reports it,
// "Clear slot" leaves it and its links as they are and says so, and a save
// is refused, naming the path. So is a FIFO in the file's own place.
TEST(DevTools, WhatIsNotARegularFileIsNeverDeletedByClearingASlot) {
    for (const auto& [name, layout] : support::FifoInPlace::places()) {
        SCOPED_TRACE(name);
        support::TempDir dir;
        const auto saves = dir / "saves";
        std::filesystem::create_directories(saves);
        std::filesystem::create_directories(dir / "elsewhere");
        // Puts a FIFO at the slot's path or at the end of its links, depending on the layout.
        const support::FifoInPlace fifo(layout, saves / "slot-2.kqs", dir / "elsewhere" / "mine.fifo");
        const std::string refused = fifo.refused();

        auto t = tools();
        modes::Modes m = logged_game();
        t.enable_disk_saves(m, {true, true, true, true}, saves);
        // The FIFO is reported as soon as disk saves are turned on.
        EXPECT_EQ(t.status, "slot 2: " + refused);
        t.selected = 1;
        for (int i = 0; i < 10; ++i) m.tick({0x02, 0});
        t.save(m, 10);
        EXPECT_EQ(t.status, "saved in memory; disk write failed: " + refused);
        EXPECT_TRUE(t.slots[1]);
        // nullopt means the FIFO and any links are untouched.
        EXPECT_EQ(fifo.changed(), std::nullopt);

        t.clear();
        EXPECT_EQ(t.status, "cleared slot 2; " + refused + ", left as it is");
        EXPECT_FALSE(t.slots[1]);
        EXPECT_EQ(fifo.changed(), std::nullopt);
        // Play goes on, and the next save is refused as before.
        for (int i = 0; i < 10; ++i) m.tick({0x02, 0});
        t.save(m, 20);
        EXPECT_EQ(t.status, "saved in memory; disk write failed: " + refused);
        EXPECT_EQ(fifo.changed(), std::nullopt);
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});
    }
}

TEST(DevTools, CheatsMarkPracticeLogAndLeaveTheStatus) {
    auto t = tools();
    modes::Modes m = logged_game();
    EXPECT_EQ(t.powered(m), false);
    t.status = "before";
    t.set_infinite(m, true);
    t.set_invincible(m, true);
    // The cheat toggles are logged but leave the status alone. set_powered writes its own status.
    EXPECT_EQ(t.status, "before");
    EXPECT_TRUE(m.game()->game_options.infinite);
    EXPECT_TRUE(m.game()->game_options.invincible);
    t.set_powered(m, true);
    EXPECT_EQ(t.powered(m), true);
    t.set_powered(m, false);
    EXPECT_EQ(t.status, "powered down");
    EXPECT_EQ(t.powered(m), false);
    const devtools::replay::Log expected{event::Practice{},          event::InfiniteShurikens{true},
                                         event::Invincible{true},    event::Powered{true},
                                         event::Powered{false}};
    EXPECT_EQ(m.log()->events, expected);

    modes::Modes idle(std::make_unique<modes::Idle>());
    // Without a game there is no powered state to report.
    EXPECT_EQ(t.powered(idle), std::nullopt);
    t.set_powered(idle, true);
    // With no game, set_powered leaves the status as it was.
    EXPECT_EQ(t.status, "powered down");
}

TEST(DevTools, InfiniteLivesAndLockedHealthHoldEveryTick) {
    struct Case {
        bool lives;
        bool health;
        std::uint8_t lives_before, health_before;
        std::uint8_t lives_after, health_after;
    };
    // Infinite lives raises 2 or 0 to 9 and leaves 10 alone. Locked health refills to full, but a
    // health of 0 stays 0. 0xFF in the table stands for full health.
    const std::vector<Case> cases{
        {true, false, 2, 3, 9, 3},   {true, false, 10, 3, 10, 3}, {false, true, 2, 3, 2, 0xFF},
        {false, true, 2, 0, 2, 0},   {true, true, 0, 1, 9, 0xFF}, {false, false, 2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << c.health << int{c.lives_before} << int{c.health_before});
        auto t = tools();
        modes::Modes m = logged_game();
        t.infinite_lives = c.lives;
        t.lock_health = c.health;
        auto& combat = m.game_mut()->combat;
        combat.status.lives = c.lives_before;
        combat.status.health = c.health_before;
        t.before_tick(m);
        t.after_tick(m);
        EXPECT_EQ(m.game()->combat.status.lives, c.lives_after);
        const std::uint8_t health = c.health_after == 0xFF ? m.game()->combat.status.full_health : c.health_after;
        EXPECT_EQ(m.game()->combat.status.health, health);
        const bool cheating = c.lives || c.health;
        EXPECT_EQ(m.game()->run.practice, cheating);
        devtools::replay::Log expected;
        if (cheating) expected = {event::Practice{}, event::Cheats{c.lives, c.health}};
        EXPECT_EQ(m.log()->events, expected);
        // Each further tick with a cheat on logs another Cheats event.
        t.after_tick(m);
        if (cheating) {
            EXPECT_EQ(m.log()->events.size(), 3u);  // one cheats event every tick
        }
    }
}

TEST(DevTools, SpeedAndPauseMarkPractice) {
    for (int which = 0; which < 2; ++which) {
        auto t = tools();
        modes::Modes m = logged_game();
        t.before_tick(m);
        EXPECT_FALSE(m.game()->run.practice);
        // Speed 3 stands for any non-normal speed; either it or a pause marks the run as practice
        // on the next before_tick.
        if (which == 0) t.speed = 3;
        else t.paused = true;
        t.before_tick(m);
        EXPECT_TRUE(m.game()->run.practice);
    }
}

}  // namespace
