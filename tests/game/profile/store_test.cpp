/*
 * Checks profile::Profile end to end: each test either loads a store from a path under a fresh
 * temporary folder or uses a default-constructed in-memory one. It then drives the store through
 * observe, record_trial, next_run_id, tick and flush, and checks status texts, the dirty and
 * read_only flags, the in-memory data, and exactly which files remain on disk. Loads that fail
 * (damaged, newer, unreadable, oversized or non-regular files) must leave the file byte-identical
 * with no temporary beside it. Save failures must keep the data dirty and succeed on a later
 * flush. Ticks drive both the periodic save and the unlock toasts, and tick takes the current
 * screen's name.
 */
#include "game/profile/store.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/profile/achievements.hpp"
#include "game/profile/file.hpp"
#include "support/common/links.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;
using profile::Profile;


// Used to check that lifetime totals and run ids saturate rather than wrap.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

// Collects every entry of one folder, folders included, non-recursively, so a test can compare the
// whole folder content regardless of iteration order.
std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Wall-clock seconds since the epoch, used to bracket the unlock timestamps that observe stamps.
std::uint64_t now_seconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A run with the given id and 100 ticks, all else default; id 0 is ignored by observe.
profile::Run clean_run(std::uint64_t id) {
    profile::Run run;
    run.id = id;
    run.stats.ticks = 100;
    return run;
}

// A record of n ticks gets n + 1 ghost frames, e.g. attempt(5) has 6; dropping one frame makes a
// record the trial tests treat as invalid.
practice::Attempt attempt(std::uint64_t ticks, bool completed = true, bool clean = true) {
    return {practice::Record{ticks, std::vector<practice::GhostFrame>(ticks + 1)}, completed, clean};
}

// Each test gets its own TempDir; the profile path is dir_/config/profile.json, and the config
// folder exists only once a test or a save creates it.
class ProfileStore : public ::testing::Test {
protected:
    fs::path path() const { return dir_ / "config" / "profile.json"; }
    // The side file a save writes before moving it over the profile; tests block it with a folder
    // to make saves fail.
    fs::path tmp() const { return profile::temporary_path(path()); }

    // Creates the config folder first, since support::write_file is given the full path.
    void write_profile(const std::string& text) {
        fs::create_directories(path().parent_path());
        support::write_file(path(), text);
    }

    // A profile the store must never touch: after play and saves its bytes
    // are the same and no temporary file was left beside it.
    void expect_preserved(const std::string& text, const std::string& status) {
        write_profile(text);
        {
            Profile store = Profile::load(path());
            EXPECT_EQ(store.status(), status);
            EXPECT_TRUE(store.read_only());
            EXPECT_EQ(store.data(), profile::Data{});
            // candidates = 1 asks for the unlock with index 0, so a later toast() of 0 shows it
            // was unlocked in memory.
            profile::Run run = clean_run(3);
            run.candidates = 1;
            store.observe(run);
            EXPECT_EQ(store.toast(), 0u);  // unlocked in memory all the same
            EXPECT_TRUE(store.record_trial({1, 1, 0}, attempt(5)));
            // 300 ticks reach the periodic save (see the toast test below), so a timed save is
            // tried as well as the explicit flush.
            for (int i = 0; i < 300; ++i) store.tick("Game");
            store.flush();
            EXPECT_EQ(store.status(), status);
        }
        EXPECT_EQ(support::read_file(path()), text);
        EXPECT_EQ(listing(path().parent_path()), std::set<std::string>{"profile.json"});
    }

    support::TempDir dir_;
};

// With no file the store is writable and empty, and a flush with nothing dirty creates nothing,
// not even the config folder.
TEST_F(ProfileStore, StartsEmptyAndWritableWhenNoFileExists) {
    Profile store = Profile::load(path());
    EXPECT_EQ(store.status(), "");
    EXPECT_FALSE(store.read_only());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.data(), profile::Data{});
    store.flush();  // nothing to save yet
    EXPECT_FALSE(fs::exists(path().parent_path()));
}

// The id of a process that has ended.
pid_t ended_process() {
    // The parent reaps the child with waitpid, so the returned id belongs to no running process.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Starting up removes the temporary files a killed program's saves left, and
// only those: a running process's, this one's and other files stay.
TEST_F(ProfileStore, RemovesTheTemporaryFilesOfSavesWhoseProgramNoLongerRuns) {
    const fs::path folder = path().parent_path();
    fs::create_directories(folder);
    // Only names of the form profile.json.<decimal id>.tmp whose id is not a running process are
    // removed; the ended pid is the one file here that qualifies.
    const std::string ended = std::to_string(ended_process());
    // The test runner's parent, a process that is still running.
    const std::string running = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    for (const std::string& name : std::vector<std::string>{
             "profile.json." + ended + ".tmp", "profile.json." + running + ".tmp", "profile.json." + own + ".tmp",
             "profile.json.tmp", "profile.json.12a.tmp", "profile.json.0.tmp", "other.json." + ended + ".tmp"})
        support::write_file(folder / name, "{");
    // A folder whose name holds a different number (the ended id with a 0 appended) is kept as
    // well.
    fs::create_directories(folder / ("profile.json." + ended + "0.tmp"));
    write_profile("{\"version\": 1}");

    const Profile store = Profile::load(path());
    EXPECT_EQ(store.status(), "");
    EXPECT_EQ(listing(folder), (std::set<std::string>{"profile.json", "profile.json." + running + ".tmp",
                                                      "profile.json." + own + ".tmp", "profile.json.tmp",
                                                      "profile.json.12a.tmp", "profile.json.0.tmp",
                                                      "other.json." + ended + ".tmp",
                                                      "profile.json." + ended + "0.tmp"}));
}

// The first save creates the missing folders, sets version to 1 and writes exactly file::write's
// output, leaving no temporary; loading it back gives equal data and a clean store.
TEST_F(ProfileStore, SavesIntoNewFoldersWithVersion1) {
    Profile store = Profile::load(path());
    store.observe(clean_run(1));
    EXPECT_TRUE(store.dirty());
    store.flush();
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.status(), "");
    EXPECT_EQ(store.data().version, 1u);
    EXPECT_EQ(support::read_file(path()), profile::file::write(store.data()));
    EXPECT_EQ(listing(path().parent_path()), std::set<std::string>{"profile.json"});

    Profile again = Profile::load(path());
    EXPECT_EQ(again.data(), store.data());
    EXPECT_FALSE(again.dirty());
}

// A load that changed nothing leaves the store clean, so flush keeps the original text with its
// own spacing.
TEST_F(ProfileStore, DoesNotRewriteAnUnchangedProfile) {
    write_profile("{\"version\": 1}");
    Profile store = Profile::load(path());
    EXPECT_EQ(store.data().version, 1u);
    store.flush();
    EXPECT_EQ(support::read_file(path()), "{\"version\": 1}");
}

TEST_F(ProfileStore, KeepsDamagedNewerAndUnreadableFilesUntouched) {
    {
        SCOPED_TRACE("damaged");
        // A duplicate key is enough for the parser to call the file damaged.
        expect_preserved("{\"version\": 1, \"version\": 1}", "PROFILE DAMAGED - FILE PRESERVED");
    }
    {
        SCOPED_TRACE("newer");
        // Version 2 is above the version 1 the store writes, so the file is kept read-only.
        expect_preserved("{\"version\": 2, \"next_run\": 9}", "NEWER PROFILE VERSION - READ ONLY");
    }
}

TEST_F(ProfileStore, TurnsReadOnlyWhenTheFileCannotBeRead) {
    // Reading a folder fails with the system's message, which the status carries after the path.
    fs::create_directories(path());  // a folder where the file should be
    {
        Profile store = Profile::load(path());
        EXPECT_EQ(store.status(), "PROFILE READ ERROR: " + path().string() + ": Is a directory");
        EXPECT_TRUE(store.read_only());
        store.observe(clean_run(1));
        store.flush();
        EXPECT_EQ(store.status(), "PROFILE READ ERROR: " + path().string() + ": Is a directory");
    }
    EXPECT_TRUE(fs::is_directory(path()));
    // The folder stays empty: no save went into or over it.
    EXPECT_TRUE(fs::is_empty(path()));
    EXPECT_EQ(listing(path().parent_path()), std::set<std::string>{"profile.json"});
}

// Each failure goes whole to the report as it arises, naming the file and
// why (the screens show fixed texts or cut them): a read once at the load,
// a save once however often the same failure comes again, and again after a
// save went through.
TEST_F(ProfileStore, EachFailureIsReportedInFullOnce) {
    std::vector<std::string> reports;
    const Report report = [&](std::string_view message) { reports.emplace_back(message); };
    const std::string damaged = "{\"version\": 1, \"version\": 1}";
    // The expected report reuses the parser's own error text, so it matches whatever file::read
    // says about the duplicate key.
    const auto why_damaged = profile::file::read(damaged);
    ASSERT_FALSE(why_damaged.has_value());
    struct Case {
        const char* name;
        void (*make)(const fs::path& path, const std::string& damaged);
        std::string reported;
    };
    const Case cases[] = {
        {"damaged", [](const fs::path& p, const std::string& text) { support::write_file(p, text); },
         "PROFILE DAMAGED - FILE PRESERVED: " + path().string() + ": " + why_damaged.error()},
        {"newer",
         [](const fs::path& p, const std::string&) { support::write_file(p, "{\"version\": 2, \"next_run\": 9}"); },
         "NEWER PROFILE VERSION - READ ONLY: " + path().string() + ": profile version 2"},
        {"a folder", [](const fs::path& p, const std::string&) { fs::create_directories(p); },
         "PROFILE READ ERROR: " + path().string() + ": Is a directory"},
    };
    fs::create_directories(path().parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's file or folder before making this case's one.
        fs::remove_all(path());
        c.make(path(), damaged);
        reports.clear();
        {
            Profile store = Profile::load(path(), report);
            store.observe(clean_run(1));
            // Two full save periods of ticks plus a flush add no report for a read-only store
            // beyond the one from the load.
            for (std::uint64_t i = 0; i < 2 * profile::SAVE_TICKS; ++i) store.tick("Game");
            store.flush();
        }
        EXPECT_EQ(reports, std::vector<std::string>{c.reported});
    }

    SCOPED_TRACE("saves");
    fs::remove_all(path());
    reports.clear();
    Profile store = Profile::load(path(), report);
    EXPECT_EQ(reports, std::vector<std::string>{});
    // A FIFO at the profile path makes every save refuse with "not a regular file".
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    const std::string refused = "PROFILE SAVE ERROR: " + path().string() + ": not a regular file";
    store.observe(clean_run(1));
    store.flush();
    EXPECT_EQ(reports, std::vector<std::string>{refused});
    // A second change and repeated failing saves keep the status but add no report, since the
    // failure is the same one.
    store.observe(clean_run(2));
    for (std::uint64_t i = 0; i < 2 * profile::SAVE_TICKS; ++i) store.tick("Game");
    store.flush();
    EXPECT_EQ(store.status(), refused);
    EXPECT_EQ(reports, std::vector<std::string>{refused});
    // With the FIFO gone the still-dirty data saves and the status clears.
    fs::remove(path());
    store.flush();
    EXPECT_EQ(store.status(), "");
    fs::remove(path());
    // The same failure after a successful save counts as new, so it is reported a second time.
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    store.observe(clean_run(3));
    store.flush();
    EXPECT_EQ(reports, (std::vector<std::string>{refused, refused}));
    fs::remove(path());
}

// A file far longer than any profile the program writes (an endless device,
// a runaway file) is refused before it is read, and left as it is.
TEST_F(ProfileStore, AFileLongerThanTheLimitIsUnreadableAndKept) {
    fs::create_directories(path().parent_path());
    // 64 << 30 is 68,719,476,736 bytes, 64 GiB, far above the 1024 MiB limit named in the status.
    const std::uintmax_t size = std::uintmax_t{64} << 30;
    {
        std::ofstream sparse(path());
    }
    // Extending an empty file with resize_file gives the large size without writing its bytes; the
    // file is usually sparse.
    fs::resize_file(path(), size);
    {
        Profile store = Profile::load(path());
        EXPECT_EQ(store.status(), "PROFILE READ ERROR: " + path().string() + ": file exceeds 1024 MiB");
        EXPECT_TRUE(store.read_only());
        store.observe(clean_run(1));
        store.flush();
    }
    // The size is unchanged, so the store neither wrote nor truncated the file.
    EXPECT_EQ(fs::file_size(path()), size);
    EXPECT_EQ(listing(path().parent_path()), std::set<std::string>{"profile.json"});
}

// Anything but a regular file in place of the profile is refused at once,
// unread (a device would be read up to the size limit, a FIFO would read as
// an empty, damaged file), and left as it is.
TEST_F(ProfileStore, AFileThatIsNotARegularFileIsRefusedUnreadAndKept) {
    fs::create_directories(path().parent_path());
    struct Case {
        const char* name;
        void (*make)(const fs::path& path);
        fs::file_type type;
    };
    // A link is followed, and its target is not a regular file, so it is refused like the FIFO.
    const Case cases[] = {
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::file_type::symlink},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path());
        c.make(path());
        {
            Profile store = Profile::load(path());
            EXPECT_EQ(store.status(), "PROFILE READ ERROR: " + path().string() + ": not a regular file");
            EXPECT_TRUE(store.read_only());
            store.observe(clean_run(1));
            store.flush();
        }
        // symlink_status looks at the path itself, so the link (not /dev/zero) must still be
        // there.
        EXPECT_EQ(fs::symlink_status(path()).type(), c.type);
        EXPECT_EQ(listing(path().parent_path()), std::set<std::string>{"profile.json"});
    }
}

// A profile kept in a linked folder elsewhere stays linked: saves replace
// the file the link names, and the temporary files that killed saves left
// beside that file are removed at start.
TEST(ProfileStoreLinks, SavingThroughALinkKeepsTheLinkAndWritesItsFile) {
    // Each layout from support::link_layouts links config/profile.json to dotfiles/tavrel.json in
    // its own way, and in some layouts the target file does not exist yet.
    for (const auto& layout : support::link_layouts()) {
        SCOPED_TRACE(layout.name);
        support::TempDir dir;
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "dotfiles");
        const fs::path link = dir / "config" / "profile.json";
        const fs::path file = dir / "dotfiles" / "tavrel.json";
        support::make_links(layout, link, file, "{\"version\": 1, \"next_run\": 4}");
        // The stale temporary is named after the target and placed beside it, not beside the link,
        // so cleanup must resolve the link first.
        const fs::path abandoned = dir / "dotfiles" / ("tavrel.json." + std::to_string(ended_process()) + ".tmp");
        support::write_file(abandoned, "{");
        Profile store = Profile::load(link);
        EXPECT_EQ(store.status(), "");
        EXPECT_FALSE(fs::exists(abandoned));
        // next_run is 4 from the linked file when it exists, otherwise the empty default 0.
        EXPECT_EQ(store.data().next_run, layout.file_exists ? 4u : 0u);
        store.observe(clean_run(7));
        store.flush();
        EXPECT_EQ(store.status(), "");
        // links_kept gives nullopt when every link of the layout is still in place.
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        EXPECT_EQ(support::read_file(file), profile::file::write(store.data()));
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<fs::path>{});
    }
}

// With no path the store only works in memory: flush writes nothing and keeps it dirty, and no
// error is set.
TEST_F(ProfileStore, WithoutAPathWorksInMemoryOnly) {
    Profile store = Profile::load(std::nullopt);
    store.observe(clean_run(1));
    store.flush();
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.status(), "");
    EXPECT_EQ(store.data().lifetime.ticks, 100u);
}

TEST_F(ProfileStore, ReportsAPathWithoutParentAndTriesAgain) {
    // An empty path is not read-only at load; the fault only shows when a save needs the parent
    // folder.
    Profile store = Profile::load(fs::path());
    EXPECT_FALSE(store.read_only());
    store.observe(clean_run(1));
    store.flush();
    EXPECT_EQ(store.status(), "PROFILE SAVE ERROR: profile path has no parent");
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.data().version, 0u);  // the save stopped before setting it
    store.flush();
    // A second flush tries again and fails with the same message.
    EXPECT_EQ(store.status(), "PROFILE SAVE ERROR: profile path has no parent");
}

TEST_F(ProfileStore, ReportsSaveErrorsKeepsDirtyAndRetries) {
    struct Case {
        const char* name;
        // block makes the next save fail and unblock removes the obstacle, so the same store can
        // then save.
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const fs::path parent = path().parent_path();
    const Case cases[] = {
        {"a file in place of the folder", [&] { support::write_file(parent, "x"); }, [&] { fs::remove(parent); }},
        {"a folder in place of the temporary file",
         [&] {
             // A non-empty folder at the temporary path cannot be written as a file or simply
             // removed.
             fs::create_directories(tmp());
             support::write_file(tmp() / "inside", "x");
         },
         [&] { fs::remove_all(tmp()); }},
        {"a folder in place of the profile",
         [&] {
             // A non-empty folder at the profile path lets the temporary be written but stops the
             // rename over it.
             fs::create_directories(path());
             support::write_file(path() / "inside", "x");
         },
         [&] {
             fs::remove_all(path());
             fs::remove(tmp());  // left by the failed rename
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no config folder and a freshly loaded store.
        fs::remove_all(dir_.path() / "config");
        Profile store = Profile::load(path());
        c.block();
        store.observe(clean_run(1));
        store.flush();
        EXPECT_TRUE(store.status().starts_with("PROFILE SAVE ERROR: " + path().string() + ": ")) << store.status();
        // The reason after the path must not be empty.
        EXPECT_GT(store.status().size(), std::string("PROFILE SAVE ERROR: " + path().string() + ": ").size());
        EXPECT_TRUE(store.dirty());
        EXPECT_FALSE(store.read_only());
        store.flush();  // tries again, fails again
        EXPECT_TRUE(store.status().starts_with("PROFILE SAVE ERROR: "));
        // No blocked save leaves a regular file at the profile path.
        EXPECT_FALSE(fs::is_regular_file(path()));
        c.unblock();
        store.flush();
        EXPECT_EQ(store.status(), "");
        EXPECT_FALSE(store.dirty());
        EXPECT_EQ(support::read_file(path()), profile::file::write(store.data()));
    }
}

// Dropping a dirty store saves it, so the run's 100 ticks are in the file afterwards.
TEST_F(ProfileStore, SavesWhenDropped) {
    {
        Profile store = Profile::load(path());
        store.observe(clean_run(1));
    }
    const auto back = profile::file::read(support::read_file(path()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lifetime.ticks, 100u);
}

TEST_F(ProfileStore, MovingHandsOverTheUnsavedDataOnce) {
    Profile store = Profile::load(path());
    store.observe(clean_run(1));
    Profile moved = std::move(store);
    EXPECT_TRUE(moved.dirty());
    // The moved-from store has nothing left to save, so its flush writes no file.
    store.flush();
    EXPECT_FALSE(fs::exists(path()));

    // Replacing a store saves the one it had first.
    const fs::path other = dir_ / "other" / "profile.json";
    // Assigning over a dirty store saves its data to the old path before taking the new store,
    // which starts clean.
    moved = Profile::load(other);
    EXPECT_TRUE(fs::exists(path()));
    EXPECT_EQ(moved.path(), other);
    EXPECT_FALSE(moved.dirty());
}

TEST(ProfileObserve, IgnoresARunWithoutId) {
    Profile store;
    profile::Run run = clean_run(0);
    run.candidates = 1;
    // Id 0 is ignored even with an unlock requested: nothing changes and the store stays clean.
    store.observe(run);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.data(), profile::Data{});
}

TEST(ProfileObserve, CreditsEachCounterOnlyBeyondWhatWasCredited) {
    Profile store;
    profile::Run run;
    run.id = 5;
    // Each counter is credited only above the highest value already credited for that id: 3 adds
    // 3, 2 adds 0, 4 adds 1, so lifetime deaths are 4.
    for (std::uint64_t deaths : {3u, 2u, 4u}) {
        run.stats.deaths = deaths;
        store.observe(run);
    }
    EXPECT_EQ(store.data().lifetime.deaths, 4u);  // 3, then 0, then 1
    EXPECT_EQ(store.data().credited.at(5).deaths, 4u);
    // Observing id 5 raises next_run to 5.
    EXPECT_EQ(store.data().next_run, 5u);

    // A lower count later credits nothing and leaves the credited high mark at 4.
    run.stats.deaths = 2;
    store.observe(run);
    EXPECT_EQ(store.data().lifetime.deaths, 4u);
    EXPECT_EQ(store.data().credited.at(5).deaths, 4u);
}

TEST(ProfileObserve, ObservingTheSameRunAgainCreditsNothingButRewritesLastRun) {
    Profile store;
    profile::Run run = clean_run(2);
    store.observe(run);
    const profile::Data first = store.data();
    run.round_ticks = 7;  // not a counter
    // No counter grew, so lifetime stays the same, but last_run is replaced and the store turns
    // dirty.
    store.observe(run);
    EXPECT_EQ(store.data().lifetime, first.lifetime);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.data().last_run->round_ticks, 7u);
}

TEST(ProfileObserve, SaturatesTotals) {
    Profile store;
    // Id 1 is marked as credited with zero counts, so its whole tick count is added.
    store.set_credited(1, {});
    profile::Run run = clean_run(1);
    run.stats.ticks = MAX;
    store.observe(run);
    profile::Run other = clean_run(2);
    // MAX plus run 2's 100 ticks would wrap to 99; the total stays at MAX instead.
    store.observe(other);
    EXPECT_EQ(store.data().lifetime.ticks, MAX);
}

TEST(ProfileObserve, CleanRunsMergeStagesUnlockInIndexOrderAndKeepBestRounds) {
    Profile store;
    profile::Run run = clean_run(1);
    run.completed_stages = {"1-1", "1-2"};
    // Only bits 7 and 32 end up unlocked here; bit 50 does not.
    run.candidates = profile::bit(32) | profile::bit(7) | profile::bit(50);
    run.best_rounds[0] = 5000;
    run.best_rounds[1] = 7000;
    const std::uint64_t before = now_seconds();
    store.observe(run);
    const std::uint64_t after = now_seconds();

    const auto& d = store.data();
    EXPECT_EQ(d.completed_stages, (std::set<std::string>{"1-1", "1-2"}));
    ASSERT_EQ(d.unlocked.size(), 2u);
    for (std::uint64_t i : {7u, 32u}) {
        EXPECT_GE(d.unlocked.at(i), before);
        EXPECT_LE(d.unlocked.at(i), after);
    }
    // Toasts are queued in index order, 7 before 32.
    EXPECT_EQ(store.toasts(), (std::deque<unsigned>{7, 32}));
    EXPECT_EQ(d.best_rounds[0], 5000u);
    EXPECT_FALSE(d.last_run->practice);

    // A later run: an unlocked bit is neither stamped again nor queued; the
    // smaller round time wins either way.
    profile::Run next = clean_run(2);
    // Bit 7 is already unlocked, so only bit 0 is stamped and appended to the queue.
    next.candidates = profile::bit(7) | profile::bit(0);
    // Per slot the smaller round time wins: slot 0 keeps 5000 over 6000, slot 1 takes 6500 over
    // 7000.
    next.best_rounds[0] = 6000;
    next.best_rounds[1] = 6500;
    store.observe(next);
    EXPECT_EQ(store.toasts(), (std::deque<unsigned>{7, 32, 0}));
    EXPECT_EQ(store.data().unlocked.at(7), d.unlocked.at(7));
    EXPECT_EQ(store.data().best_rounds[0], 5000u);
    EXPECT_EQ(store.data().best_rounds[1], 6500u);
}

TEST(ProfileObserve, PracticeRunsCountApartAndEarnNothing) {
    Profile store;
    profile::Run run = clean_run(4);
    // Id 4 is first observed as a normal run, so its 100 ticks go to the lifetime totals.
    store.observe(run);  // credited as clean so far
    EXPECT_EQ(store.data().lifetime.ticks, 100u);

    run.practice = true;
    // Flagged as practice, only the 50 ticks beyond the 100 already credited go to the practice
    // totals; the id is tainted, and its stages, unlocks and round times are ignored.
    run.stats.ticks = 150;
    run.completed_stages = {"2-1"};
    run.candidates = profile::bit(1);
    run.best_rounds[1] = 10;
    store.observe(run);
    EXPECT_EQ(store.data().lifetime.ticks, 100u);
    EXPECT_EQ(store.data().practice.ticks, 50u);
    EXPECT_TRUE(store.data().tainted.contains(4));
    EXPECT_TRUE(store.data().last_run->practice);

    // The flag cleared again changes nothing: the id stays tainted.
    run.practice = false;
    run.stats.ticks = 160;
    // Once an id is tainted, later observations count as practice regardless of the flag: 160 adds
    // 10 more practice ticks.
    store.observe(run);
    EXPECT_EQ(store.data().practice.ticks, 60u);
    EXPECT_TRUE(store.data().last_run->practice);
    EXPECT_TRUE(store.data().unlocked.empty());
    EXPECT_TRUE(store.data().completed_stages.empty());
    EXPECT_FALSE(store.data().best_rounds[1]);
    EXPECT_TRUE(store.toasts().empty());
}

TEST(ProfileRunIds, HandsOutIdsTaintsAndCredits) {
    Profile store;
    // Ids are handed out from 1 upward, and handing one out marks the store dirty so the counter
    // gets saved.
    EXPECT_EQ(store.next_run_id(), 1u);
    EXPECT_EQ(store.next_run_id(), 2u);
    EXPECT_TRUE(store.dirty());
    // Tainting id 0 is ignored; id 2 is recorded.
    store.taint(0);
    store.taint(2);
    EXPECT_EQ(store.data().tainted, (std::set<std::uint64_t>{2}));

    // Id 3 is marked credited with 500 ticks, so a run reporting 600 adds only 100.
    store.set_credited(3, {.ticks = 500});
    profile::Run run = clean_run(3);
    run.stats.ticks = 600;
    store.observe(run);
    EXPECT_EQ(store.data().lifetime.ticks, 100u);
}

TEST(ProfileRunIds, SaturateAtTheLargestId) {
    Profile store;
    profile::Run run = clean_run(MAX);
    store.observe(run);
    // After id MAX, next_run_id returns MAX again instead of wrapping to 0.
    EXPECT_EQ(store.next_run_id(), MAX);
    EXPECT_EQ(store.data().next_run, MAX);
}

TEST_F(ProfileStore, RecordsOnlyBetterCompletedCleanValidTrials) {
    Profile store = Profile::load(path());
    // The key is "2-3": the third field of the stage id does not appear in it.
    const stage::id::StageId stage{2, 3, 1};
    struct Case {
        const char* name;
        practice::Attempt attempt;
        bool stored;
    };
    practice::Attempt broken = attempt(10);
    broken.record.frames.pop_back();
    // A record is stored only if it is completed, clean and valid, and strictly faster than a
    // valid stored one; a tie keeps the old record.
    const Case cases[] = {
        {"not completed", attempt(10, false, true), false},
        {"not clean", attempt(10, true, false), false},
        {"invalid", broken, false},
        {"first", attempt(10), true},
        {"a tie keeps the stored record", attempt(10), false},
        {"slower", attempt(11), false},
        {"faster", attempt(9), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string stands for no file yet, before the first stored record.
        const std::string on_disk = fs::exists(path()) ? support::read_file(path()) : "";
        EXPECT_EQ(store.record_trial(stage, c.attempt), c.stored);
        // A stored record saves at once, so the store is never left dirty; a rejected one does not
        // touch the file.
        EXPECT_FALSE(store.dirty());
        if (c.stored) {
            EXPECT_EQ(store.data().time_trials.at("2-3"), c.attempt.record);
            EXPECT_EQ(support::read_file(path()), profile::file::write(store.data()));
        } else {
            EXPECT_EQ(fs::exists(path()) ? support::read_file(path()) : "", on_disk);
        }
    }
    EXPECT_EQ(store.data().time_trials.size(), 1u);
}

TEST_F(ProfileStore, ARecordKeptDespiteAFailedSaveStillCounts) {
    Profile store = Profile::load(path());
    // A file in place of the config folder makes the immediate save fail.
    support::write_file(dir_ / "config", "x");
    // record_trial still reports the record as kept and leaves the data dirty for a later save.
    EXPECT_TRUE(store.record_trial({1, 1, 0}, attempt(5)));
    EXPECT_TRUE(store.status().starts_with("PROFILE SAVE ERROR: "));
    EXPECT_TRUE(store.dirty());
}

TEST_F(ProfileStore, ReplacesAStoredInvalidRecordWithAnyValidOne) {
    // The stored "1-1" record claims 3 ticks but has one frame, and valid() rejects it.
    write_profile(R"({"time_trials": {"1-1": [3, [[0, 0, 0, 0, false, null]]]}})");
    Profile store = Profile::load(path());
    ASSERT_EQ(store.status(), "");
    ASSERT_FALSE(store.data().time_trials.at("1-1").valid());
    // An invalid stored record does not count, so even a slower 400-tick attempt replaces it.
    EXPECT_TRUE(store.record_trial({1, 1, 0}, attempt(400)));
    EXPECT_EQ(store.data().time_trials.at("1-1").ticks, 400u);
}

TEST(ProfileToasts, ShowEachUnlockFor240TicksInOrder) {
    Profile store;
    profile::Run run = clean_run(1);
    run.candidates = profile::bit(32) | profile::bit(7);
    store.observe(run);
    // toast() is the front of the queue; its timer is 0 until the first tick starts it.
    EXPECT_EQ(store.toast(), 7u);
    EXPECT_EQ(store.toast_timer(), 0u);
    // Each toast shows for 240 ticks: ticks 1 to 240 show 7 and ticks 241 to 480 show 32.
    for (int tick = 1; tick <= 480; ++tick) {
        store.tick("Game");
        EXPECT_EQ(store.toast(), tick <= 240 ? 7u : 32u) << tick;
    }
    // Tick 481 empties the queue, so no toast shows and the timer is back at 0.
    store.tick("Game");
    EXPECT_FALSE(store.toast());
    EXPECT_EQ(store.toast_timer(), 0u);
}

TEST(ProfileToasts, StandStillOverTheListScreensWhileSavesGoOn) {
    support::TempDir dir;
    Profile store = Profile::load(dir / "profile.json");
    profile::Run run = clean_run(1);
    run.candidates = profile::bit(3);
    store.observe(run);
    // The first tick on a screen that shows toasts sets the timer to 240.
    store.tick("Game");
    EXPECT_EQ(store.toast_timer(), 240u);
    // On list screens the toast timer stands still at 240.
    for (const char* name : {"Practice", "Profile", "Options"}) {
        EXPECT_FALSE(Profile::shows_toasts(name));
        store.tick(name);
        EXPECT_EQ(store.toast_timer(), 240u) << name;
    }
    EXPECT_TRUE(Profile::shows_toasts("Title"));
    // The save timer counts on every screen: one Game tick and three list ticks make 4.
    EXPECT_EQ(store.save_timer(), 4u);
    // 295 more ticks bring the total to 299, still short of a save.
    for (int i = 4; i < 299; ++i) store.tick("Practice");
    EXPECT_FALSE(fs::exists(dir / "profile.json"));
    // The 300th tick saves and resets the save timer, while the toast timer still stands at 240.
    store.tick("Practice");
    EXPECT_EQ(store.save_timer(), 0u);
    EXPECT_TRUE(fs::exists(dir / "profile.json"));
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.toast_timer(), 240u);
}

}  // namespace
