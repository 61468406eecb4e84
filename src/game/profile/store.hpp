#pragma once

// The profile store: the one owner of the player profile while the program
// runs. It credits every run once, unlocks achievements, keeps the best time
// trials and saves atomically. It never writes a file it could not read, that
// is damaged or that comes from a newer version.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/report.hpp"
#include "cart/stage/id.hpp"
#include "game/practice/record.hpp"
#include "game/profile/data.hpp"
#include "game/profile/run.hpp"

namespace profile {

// Ticks each unlocked achievement's toast is shown.
inline constexpr std::uint16_t TOAST_TICKS = 240;
// Ticks between periodic saves.
inline constexpr std::uint64_t SAVE_TICKS = 300;
// The longest profile read. Ghosts make real profiles large: an hour-long
// ghost (216001 samples of at most 117 bytes as written) for each of 21
// stages comes to about 531 MB. A longer file is no profile of this program
// (a device, a runaway file) and is unreadable.
inline constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 30;

class Profile {
public:
    // A detached store: an empty profile in memory, never saved.
    Profile() = default;
    // Saves what is unsaved.
    ~Profile();
    Profile(Profile&& other);
    // Saves this store's unsaved data first, then takes the other's place.
    // The other is loaded before this save: flush() first to reload a file.
    Profile& operator=(Profile&& other);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The profile at path, or a detached store without one. Never fails: a
    // file that cannot be read, is damaged or is newer leaves an empty,
    // read-only store saying so in status(); so does anything but a regular
    // file, told without reading it. Temporary files that saves of processes
    // no longer running left beside it (through a symbolic link, beside the
    // file the link names) are removed. Each failure, of this read and of
    // the store's saves, also goes to `report` in full (naming the file and
    // why) once, as it arises.
    static Profile load(std::optional<std::filesystem::path> path, Report report = {});

    // Saves when there are unsaved changes, the store is writable and has a
    // path; a symbolic link stays a link and the file it names is replaced.
    // A failure shows in status() and the next flush tries again.
    void flush();

    // Folds a run into the profile: credits what its counters gained since
    // the last look and, for a clean run, its stages, achievements and best
    // round times. A run without an id changes nothing.
    void observe(const Run& run);

    // Keeps a completed, clean and valid time trial that beats the stage's
    // stored valid record, and saves at once. True when it was kept.
    bool record_trial(const stage::id::StageId& stage, ::practice::Attempt attempt);

    // Once per tick: the periodic save, then the toast queue, which stands
    // still while the current mode (by its name) hides the toast.
    void tick(std::string_view mode_name);
    // False for the screens over which no toast is drawn or counted down.
    static bool shows_toasts(std::string_view mode_name);

    // The mode stack's run bookkeeping.
    // Hands out the next run id (saturating) and records it as handed out.
    std::uint64_t next_run_id();
    // Counts the run as practice from now on (id 0 is ignored).
    void taint(std::uint64_t id);
    // Treats the run's counters up to now as already credited.
    void set_credited(std::uint64_t id, const Stats& stats);

    const Data& data() const { return data_; }
    const std::string& status() const { return status_; }
    // The achievement whose toast is showing, if any.
    std::optional<unsigned> toast() const;
    const std::deque<unsigned>& toasts() const { return toasts_; }
    std::uint16_t toast_timer() const { return toast_timer_; }
    std::uint64_t save_timer() const { return save_timer_; }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    bool read_only() const { return read_only_; }
    bool dirty() const { return dirty_; }

private:
    Result<void> save();
    // A failure: the status, and `full` (the status itself when empty)
    // reported once.
    void failed(std::string status, std::string full = {}) {
        set_failure(status_, std::move(status), report_, std::move(full));
    }
    void advance_toasts();
    // Leaves a moved-from store with nothing to save.
    void detach();

    Data data_;
    std::string status_;
    std::deque<unsigned> toasts_;
    std::optional<std::filesystem::path> path_;
    Report report_;
    std::uint64_t save_timer_ = 0;
    std::uint16_t toast_timer_ = 0;
    bool read_only_ = false;
    bool dirty_ = false;
};

// The file a save writes before renaming it over path: the path with its
// extension replaced by "json.tmp" and this process's id put before "tmp", so
// that two running copies never write into each other's file.
std::filesystem::path temporary_path(const std::filesystem::path& path);

}  // namespace profile
