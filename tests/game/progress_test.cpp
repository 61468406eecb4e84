// The continue file: loading, saving, clearing and restoring a saved run, and
// the mode stack writing and deleting it.

#include "game/progress.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/profile/file.hpp"
#include "support/common/fifo.hpp"
#include "support/common/links.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace event = devtools::replay::event;

std::uint32_t key() { return devtools::rom_key(support::game_image()); }

// Ticks as the main loops run them: walking right, jumping now and then.
void advance(modes::Modes& m, std::uint64_t ticks) {
    for (std::uint64_t t = 0; t < ticks; ++t) {
        m.set_view_width(320);
        m.tick({0x02, t % 40 == 3 ? std::uint16_t{0x10} : std::uint16_t{0}});
        m.take_audio();
    }
}

// A direct game with a log after a few ticks.
std::unique_ptr<modes::Modes> played(std::uint64_t ticks) {
    auto m = std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()));
    m->start_log({true, true, true, true});
    advance(*m, ticks);
    return m;
}

devtools::SaveState state_of(const modes::Modes& m) { return *devtools::SaveState::capture(m, 0, "Continue"); }

// A screen that asks for one change on its first tick.
struct Asks final : modes::Mode {
    std::string label;
    std::optional<modes::ModeChange> next;
    std::optional<modes::ModeChange> tick(const input::Input&) override { return std::exchange(next, std::nullopt); }
    std::string_view name() const override { return label; }
};

std::unique_ptr<Asks> asks(std::string label, std::optional<modes::ModeChange> next = std::nullopt) {
    auto a = std::make_unique<Asks>();
    a->label = std::move(label);
    a->next = std::move(next);
    return a;
}

front_end::Front front() {
    auto f = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    if (!f) throw std::runtime_error(f.error());
    return *f;
}

TEST(ContinueFile, LoadsWhatThereIs) {
    const support::TempDir dir;
    const auto& image = support::game_image();

    auto none = progress::Progress::load(std::nullopt, image);
    EXPECT_FALSE(none.saved);
    EXPECT_TRUE(none.status.empty());

    auto missing = progress::Progress::load(dir / "continue.kqs", image);
    EXPECT_FALSE(missing.saved);
    EXPECT_TRUE(missing.status.empty());
    EXPECT_EQ(missing.path, dir / "continue.kqs");

    const auto m = played(20);
    const auto good = dir / "good.kqs";
    ASSERT_TRUE(state_of(*m).write_path(good, key()));
    auto loaded = progress::Progress::load(good, image);
    ASSERT_TRUE(loaded.saved) << loaded.status;
    EXPECT_TRUE(loaded.status.empty());
    EXPECT_EQ(loaded.saved->name, "Continue");
    EXPECT_EQ(loaded.saved->game, nullptr);

    // Made with another image.
    const auto other = dir / "other.kqs";
    ASSERT_TRUE(state_of(*m).write_path(other, key() ^ 0x5A5A5A5A));
    auto refused = progress::Progress::load(other, image);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.status, "Cannot read saved run: " + other.string() + ": save version or ROM mismatch");

    support::write_file(dir / "short.kqs", "KQSAVE02");
    EXPECT_EQ(progress::Progress::load(dir / "short.kqs", image).status,
              "Cannot read saved run: " + (dir / "short.kqs").string() + ": invalid save size");

    support::write_file(dir / "huge.kqs", "");
    std::filesystem::resize_file(dir / "huge.kqs", devtools::MAX_SAVE_BYTES + 1);
    EXPECT_EQ(progress::Progress::load(dir / "huge.kqs", image).status,
              "Cannot read saved run: " + (dir / "huge.kqs").string() + ": invalid save size");

    // Not readable as a file.
    std::filesystem::create_directory(dir / "folder.kqs");
    auto unreadable = progress::Progress::load(dir / "folder.kqs", image);
    EXPECT_FALSE(unreadable.saved);
    EXPECT_EQ(unreadable.status, "Continue unavailable: " + (dir / "folder.kqs").string() + ": Is a directory");
}

TEST(ContinueFile, SavesClearsAndKeepsRunsInMemory) {
    const support::TempDir dir;
    const auto path = dir / "config" / "continue.kqs";
    auto p = progress::Progress::load(path, support::game_image());
    const auto m = played(20);
    p.save(state_of(*m), key());
    EXPECT_TRUE(p.status.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(p.saved);

    // A state without history stays in memory only.
    devtools::SaveState bare = state_of(*m);
    bare.history.reset();
    const std::string before = support::read_file(path);
    p.save(bare, key());
    EXPECT_EQ(p.status, "Resume kept in memory; cannot save: no replay history");
    EXPECT_EQ(support::read_file(path), before);
    EXPECT_FALSE(p.saved->history);
    EXPECT_EQ(p.restore(support::game_image()).error(), "no replay history");

    ASSERT_TRUE(p.clear());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(p.saved);
    EXPECT_TRUE(p.status.empty());
    EXPECT_TRUE(p.clear());  // already gone
    EXPECT_EQ(p.restore(support::game_image()).error(), "No saved run");

    // A folder in the file's place holds no saved run: it stays, and the
    // run is forgotten.
    std::filesystem::create_directories(path / "inside");
    p.saved = state_of(*m);
    ASSERT_TRUE(p.clear());
    EXPECT_TRUE(std::filesystem::exists(path / "inside"));
    EXPECT_FALSE(p.saved);
    EXPECT_EQ(p.status, "Continue unavailable: " + path.string() + ": Is a directory");

    // A file that cannot be reached to be deleted (a loop of links) keeps the
    // saved run, and the failure names the path.
    std::filesystem::remove_all(path);
    std::filesystem::create_symlink(path.filename(), path);
    p.saved = state_of(*m);
    p.status = "before";
    auto cleared = p.clear();
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(), path.string() + ": Too many levels of symbolic links");
    EXPECT_TRUE(p.saved);
    EXPECT_EQ(p.status, "before");
}

TEST(ContinueFile, AnUnwritableFolderKeepsTheRunInMemory) {
    const support::TempDir dir;
    // A file stands where the folder should be: nothing can be written there,
    // whoever runs the test.
    const auto folder = dir / "locked";
    support::write_file(folder, "not a folder");
    auto p = progress::Progress::load(folder / "continue.kqs", support::game_image());
    const auto m = played(20);
    p.save(state_of(*m), key());
    EXPECT_TRUE(p.status.starts_with("Resume kept in memory; cannot save: ")) << p.status;
    EXPECT_FALSE(std::filesystem::exists(folder / "continue.kqs"));
    // Continued from the copy, without replaying.
    auto restored = p.restore(support::game_image());
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(devtools::picture_checksum(*restored->game), devtools::picture_checksum(*m->game()));
    EXPECT_EQ(restored->history, *m->log());
}

TEST(ContinueFile, ARunWrittenAtACheckpointContinuesAfterARestart) {
    const support::TempDir dir;
    const auto path = dir / "continue.kqs";
    const auto& image = support::game_image();
    auto m = played(0);
    m->enable_progress(path, image);
    advance(*m, 150);
    m->checkpoint();
    ASSERT_TRUE(std::filesystem::exists(path)) << m->progress().status;
    const std::uint32_t picture = devtools::picture_checksum(*m->game());
    const auto position = m->game()->player.position();
    const auto logged = m->log()->events;

    // The next start of the program: CONTINUE on the title.
    modes::Modes next(asks("Title", modes::ModeChange{modes::change::Continue{front()}}));
    next.enable_progress(path, image);
    ASSERT_TRUE(next.progress().saved) << next.progress().status;
    next.tick({});
    ASSERT_EQ(next.name(), "Game") << next.progress().status;
    EXPECT_EQ(devtools::picture_checksum(*next.game()), picture);
    EXPECT_EQ(next.game()->player.position(), position);
    // The replayed log goes on, with the continue logged.
    ASSERT_TRUE(next.log());
    const auto& events = next.log()->events;
    ASSERT_GT(events.size(), logged.size());
    EXPECT_TRUE(std::equal(logged.begin(), logged.end(), events.begin()));
    EXPECT_TRUE(std::holds_alternative<event::StateLoad>(events.back()));

    // Another image's continue file is refused with the format's message.
    auto other = image;
    other[0x1FFFF] ^= 0xFF;
    modes::Modes third(asks("Title"));
    third.enable_progress(path, other);
    EXPECT_FALSE(third.progress().saved);
    EXPECT_EQ(third.progress().status, "Cannot read saved run: " + path.string() + ": save version or ROM mismatch");
}

TEST(ContinueFile, ANewGameReplacesTheSavedRunAndTheEndingDeletesIt) {
    const support::TempDir dir;
    const auto path = dir / "continue.kqs";
    const auto& image = support::game_image();
    {
        auto old = played(30);
        old->enable_progress(path, image);
        old->checkpoint();
    }
    const std::string old_bytes = support::read_file(path);

    auto f = front();
    f.effects = {true, false, true, false};  // --disable-effect parallax and vegetation
    modes::Modes m(asks("Title", modes::ModeChange{modes::change::NewGame{f}}));
    m.enable_progress(path, image);
    m.tick({});
    ASSERT_EQ(m.name(), "RoundCard");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(support::read_file(path), old_bytes);
    // The new run's log says where it replays from.
    ASSERT_TRUE(m.log());
    EXPECT_FALSE(m.log()->from_power_on);
    EXPECT_EQ(m.log()->start_stage, (stage::id::StageId{1, 1, 0}));
    EXPECT_EQ(m.log()->effects, f.effects);
    const viewer::Effects& e = m.game()->viewer.effects;
    EXPECT_EQ((std::array<bool, 4>{e.palette, e.parallax, e.priority, e.vegetation}), f.effects);
    EXPECT_EQ(m.game()->high_score, f.high_score);

    // What was written restores to the same game.
    auto loaded = progress::Progress::load(path, image);
    ASSERT_TRUE(loaded.saved) << loaded.status;
    loaded.saved->game.reset();
    auto restored = loaded.restore(image);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(devtools::picture_checksum(*restored->game), devtools::picture_checksum(*m.game()));

    m.replace(asks("Bridge", modes::ModeChange{modes::change::Replace{asks("Ending")}}));
    m.tick({});
    EXPECT_EQ(m.name(), "Ending");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(m.progress().saved);
}

// The continue file and the profile beside it, kept in a linked folder
// elsewhere, stay linked through play: a new game writes both through their
// links, and the ending deletes the file the continue link names and keeps
// the link for the next run.
TEST(ContinueFile, LinkedFilesStayLinkedThroughPlay) {
    const auto& image = support::game_image();
    for (const auto& layout : support::link_layouts()) {
        SCOPED_TRACE(layout.name);
        const support::TempDir dir;
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "dotfiles");
        const auto link = dir / "config" / "continue.kqs";
        const auto file = dir / "dotfiles" / "run.kqs";
        const auto profile_link = dir / "config" / "profile.json";
        const auto profile_file = dir / "dotfiles" / "profile.json";
        support::make_links(layout, link, file, "an older run");
        support::make_links(layout, profile_link, profile_file, "{\"version\": 1, \"next_run\": 4}");

        modes::Modes m(asks("Title", modes::ModeChange{modes::change::NewGame{front()}}));
        m.enable_progress(link, image);
        m.tick({});
        ASSERT_EQ(m.name(), "RoundCard");
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        EXPECT_EQ(support::links_kept(layout, profile_link, profile_file), std::nullopt);
        const auto written = progress::Progress::load(link, image);
        EXPECT_TRUE(written.saved) << written.status;
        EXPECT_EQ(m.profile().status(), "");
        EXPECT_EQ(support::read_file(profile_file), profile::file::write(m.profile().data()));
        EXPECT_EQ(m.profile().data().next_run, layout.file_exists ? 5u : 1u);
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});

        m.replace(asks("Bridge", modes::ModeChange{modes::change::Replace{asks("Ending")}}));
        m.tick({});
        EXPECT_EQ(m.name(), "Ending");
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
    }
}

// What stands at the end of a link where the continue file belongs, when it
// is not a regular file (a FIFO here), holds no saved run and is never
// deleted: a new game, a game over without continues and the ending leave it
// and its links as they are, the game goes on, and the status names the
// path. So is a FIFO in the file's own place.
TEST(ContinueFile, WhatIsNotARegularFileIsNeverDeletedThroughPlay) {
    const auto& image = support::game_image();
    constexpr std::uint16_t START = 0x40;
    for (const auto& [name, layout] : support::FifoInPlace::places()) {
        SCOPED_TRACE(name);
        const support::TempDir dir;
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "elsewhere");
        const auto link = dir / "config" / "continue.kqs";
        const support::FifoInPlace fifo(layout, link, dir / "elsewhere" / "run.fifo");
        const std::string refused = fifo.refused();

        // NEW GAME at the title.
        modes::Modes m(asks("Title", modes::ModeChange{modes::change::NewGame{front()}}));
        m.enable_progress(link, image);
        EXPECT_EQ(m.progress().status, "Continue unavailable: " + refused);
        m.tick({});
        ASSERT_EQ(m.name(), "RoundCard") << m.progress().status;
        EXPECT_EQ(fifo.changed(), std::nullopt);
        EXPECT_EQ(m.progress().status, "Resume kept in memory; cannot save: " + refused);
        EXPECT_TRUE(m.progress().saved);

        // Into play, then a game over without continues.
        m.tick({START, START});
        for (int t = 0; t < 60 && m.name() != "Game"; ++t) m.tick({});
        ASSERT_EQ(m.name(), "Game");
        EXPECT_EQ(fifo.changed(), std::nullopt);
        auto* g = const_cast<game::Game*>(m.game());
        g->continues = 0;
        g->combat.status.game_over = 1;
        m.tick({});
        ASSERT_EQ(m.name(), "GameOver");
        EXPECT_EQ(fifo.changed(), std::nullopt);
        EXPECT_FALSE(m.progress().saved);
        EXPECT_EQ(m.progress().status, "Continue unavailable: " + refused);

        // The ending.
        m.replace(asks("Bridge", modes::ModeChange{modes::change::Replace{asks("Ending")}}));
        m.tick({});
        EXPECT_EQ(m.name(), "Ending");
        EXPECT_EQ(fifo.changed(), std::nullopt);
        EXPECT_EQ(m.progress().status, "Continue unavailable: " + refused);
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});
    }
}

// Each failure of the continue file and of the profile beside it goes whole
// to the report as it arises, in play: the read at the start, then at NEW
// GAME the profile's save and the first checkpoint, each once however often
// play meets it again.
TEST(ContinueFile, EachFailureIsReportedInFullOnceAsItArises) {
    const auto& image = support::game_image();
    constexpr std::uint16_t START = 0x40;
    const support::TempDir dir;
    const auto path = dir / "continue.kqs";
    const auto profile = dir / "profile.json";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const support::FifoReader reader(path);
    std::vector<std::string> reports;
    modes::Modes m(asks("Title", modes::ModeChange{modes::change::NewGame{front()}}));
    m.enable_progress(path, image, [&](std::string_view message) { reports.emplace_back(message); });
    const std::string unavailable = "Continue unavailable: " + path.string() + ": not a regular file";
    EXPECT_EQ(reports, std::vector<std::string>{unavailable});

    // The profile, read when there was none, can no longer be saved.
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    const support::FifoReader profile_reader(profile);
    m.tick({});
    ASSERT_EQ(m.name(), "RoundCard") << m.progress().status;
    const std::vector<std::string> expected{
        unavailable,
        "PROFILE SAVE ERROR: " + profile.string() + ": not a regular file",
        "Resume kept in memory; cannot save: " + path.string() + ": not a regular file",
    };
    EXPECT_EQ(reports, expected);

    m.tick({START, START});
    for (int t = 0; t < 60 && m.name() != "Game"; ++t) m.tick({});
    ASSERT_EQ(m.name(), "Game");
    advance(m, 2 * profile::SAVE_TICKS);
    m.checkpoint();
    m.checkpoint();
    EXPECT_EQ(m.progress().status, expected[2]);
    EXPECT_EQ(m.profile().status(), expected[1]);
    EXPECT_EQ(reports, expected);
    EXPECT_FALSE(reader.written());
    EXPECT_FALSE(profile_reader.written());
}

// A FIFO in place of the continue file and a link to an endless device in
// place of the profile are refused at once, unread, and left as they are:
// the run goes on with its resume kept in memory.
TEST(ContinueFile, FilesThatAreNotRegularAreRefusedUnreadAndKept) {
    const support::TempDir dir;
    const auto path = dir / "continue.kqs";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "profile.json");
    auto m = played(0);
    m->enable_progress(path, support::game_image());
    EXPECT_EQ(m->progress().status, "Continue unavailable: " + path.string() + ": not a regular file");
    EXPECT_EQ(m->profile().status(), "PROFILE READ ERROR: " + (dir / "profile.json").string() + ": not a regular file");
    advance(*m, 30);
    m->checkpoint();
    EXPECT_EQ(m->progress().status, "Resume kept in memory; cannot save: " + path.string() + ": not a regular file");
    EXPECT_TRUE(m->progress().saved);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::read_symlink(dir / "profile.json"), "/dev/zero");
    EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});
}

}  // namespace
