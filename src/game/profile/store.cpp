/*
 * Keeps the player's profile in memory and saves it to a JSON file. load() reads the file and
 * turns the store read-only when it cannot be read, is damaged or has a newer version, so the file
 * on disk is kept. observe() folds a run in, crediting only each counter's growth since it was
 * last seen, and queues toasts for newly unlocked achievements. Unsaved changes set dirty_ and are
 * written by flush(), which tick() calls every SAVE_TICKS, the destructor calls, and
 * record_trial() calls at once. Saves write a per-process temporary file first; load() clears
 * those left by processes that no longer run.
 */
#include "game/profile/store.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/file_io.hpp"
#include "game/profile/achievements.hpp"
#include "game/profile/file.hpp"

namespace profile {

namespace {

// The status of a profile kept unread; the report adds the file and why.
constexpr std::string_view DAMAGED = "PROFILE DAMAGED - FILE PRESERVED";
constexpr std::string_view NEWER = "NEWER PROFILE VERSION - READ ONLY";

constexpr std::uint64_t MAX_U64 = std::numeric_limits<std::uint64_t>::max();

// Clamps at the maximum instead of wrapping: MAX_U64 - 1 plus 5 gives MAX_U64.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > MAX_U64 - a ? MAX_U64 : a + b; }

// Whole seconds since 1970; 0 when the clock reads earlier.
std::uint64_t unix_seconds() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// The process id in the name of another save's temporary file
// ("profile.json.<pid>.tmp" beside `path`), or none.
std::optional<pid_t> temporary_owner(const std::filesystem::path& path, const std::string& name) {
    // For "profile.json" the stem gives the prefix "profile.json.", matching the names
    // temporary_path() builds.
    const std::string prefix = path.stem().string() + ".json.";
    const std::string_view suffix = ".tmp";
    // The length test rejects names with no digits between the prefix and ".tmp".
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    pid_t pid = 0;
    for (const char c : digits) {
        // Rejects any non-digit, and any digit that would push pid past the largest pid_t, before
        // multiplying.
        if (c < '0' || c > '9' || pid > (std::numeric_limits<pid_t>::max() - (c - '0')) / 10) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    // Pid 0 is rejected, since signalling it in kill() would target the caller's process group.
    if (pid <= 0) return std::nullopt;
    return pid;
}

// A save's temporary file is left behind only when its process was killed
// before the rename: those of processes that no longer run are removed.
void remove_abandoned_temporaries(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code ec;
    // A directory that cannot be opened or read ends the sweep quietly; cleanup never fails
    // load().
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporary_owner(path, it->path().filename().string());
        // This process's own temporary file is left alone.
        if (!owner || *owner == ::getpid()) continue;
        std::error_code type_error;
        // symlink_status does not follow links, so only plain files are removed, never a link or
        // what it points to.
        if (it->symlink_status(type_error).type() != std::filesystem::file_type::regular) continue;
        // kill with signal 0 only probes: success, or a failure such as EPERM, means the process
        // may still exist; only ESRCH proves it is gone.
        if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

std::filesystem::path temporary_path(const std::filesystem::path& path) {
    std::filesystem::path tmp = path;
    // Swaps the last extension: "profile.json" becomes "profile.json.<pid>.tmp".
    tmp.replace_extension("json." + std::to_string(::getpid()) + ".tmp");
    return tmp;
}

Profile::~Profile() { flush(); }

Profile::Profile(Profile&& other)
    : data_(std::move(other.data_)),
      status_(std::move(other.status_)),
      toasts_(std::move(other.toasts_)),
      path_(std::move(other.path_)),
      report_(std::move(other.report_)),
      save_timer_(other.save_timer_),
      toast_timer_(other.toast_timer_),
      read_only_(other.read_only_),
      dirty_(other.dirty_) {
    // Detaching the source stops its destructor from saving the same file a second time.
    other.detach();
}

Profile& Profile::operator=(Profile&& other) {
    if (this == &other) return *this;
    // Saves this store's pending changes before they are overwritten.
    flush();
    data_ = std::move(other.data_);
    status_ = std::move(other.status_);
    toasts_ = std::move(other.toasts_);
    path_ = std::move(other.path_);
    report_ = std::move(other.report_);
    save_timer_ = other.save_timer_;
    toast_timer_ = other.toast_timer_;
    read_only_ = other.read_only_;
    dirty_ = other.dirty_;
    other.detach();
    return *this;
}

void Profile::detach() {
    path_.reset();
    dirty_ = false;
}

Profile Profile::load(std::optional<std::filesystem::path> path, Report report) {
    Profile store;
    store.path_ = std::move(path);
    store.report_ = std::move(report);
    // With no path the profile lives only in memory and flush() never writes.
    if (!store.path_) return store;
    // Saves write their temporary files beside the file a link names.
    if (auto target = file_io::link_target(*store.path_)) remove_abandoned_temporaries(*target);
    auto bytes = file_io::read_regular_if_exists(*store.path_, MAX_FILE_BYTES, file_io::exceeds(MAX_FILE_BYTES));
    if (!bytes) {
        // Turning read-only keeps a later save from replacing a file that could not be read.
        store.failed("PROFILE READ ERROR: " + file_io::named(*store.path_, bytes.error()));
        store.read_only_ = true;
        return store;
    }
    // A missing file is no error: the default data is kept and the first save creates the file.
    if (!*bytes) return store;  // no profile yet
    auto data = file::read(**bytes);
    if (!data) {
        store.failed(std::string(DAMAGED), fmt::format("{}: {}", DAMAGED, file_io::named(*store.path_, data.error())));
        store.read_only_ = true;
    } else if (data->version > 1) {
        const std::string version = fmt::format("profile version {}", data->version);
        store.failed(std::string(NEWER), fmt::format("{}: {}", NEWER, file_io::named(*store.path_, version)));
        store.read_only_ = true;
    } else {
        store.data_ = std::move(*data);
    }
    return store;
}

void Profile::flush() {
    // Read-only and pathless stores never save.
    if (!dirty_ || read_only_ || !path_) return;
    if (auto saved = save(); saved) {
        dirty_ = false;
        status_.clear();
    } else {
        // dirty_ stays set on failure, so the next periodic flush tries again.
        failed("PROFILE SAVE ERROR: " + (path_->empty() ? saved.error() : file_io::named(*path_, saved.error())));
    }
}

Result<void> Profile::save() {
    const std::filesystem::path& path = *path_;
    if (path.filename().empty()) return fail("profile path has no parent");
    // Stamps the version this code writes, so a file read with version 0 is saved as 1.
    data_.version = 1;
    return file_io::replace_whole(path, file::write(data_), temporary_path);
}

void Profile::observe(const Run& run) {
    if (run.id == 0) return;
    // Keeps next_run at or above every seen id, so next_run_id() never hands one out again.
    data_.next_run = std::max(data_.next_run, run.id);
    bool tainted = run.practice;
    // A run marked practice stays tainted in the profile even if a later copy of it is not.
    if (tainted) data_.tainted.insert(run.id);
    else tainted = data_.tainted.contains(run.id);

    // A counter that went down (an older copy of the run) credits nothing and
    // keeps the high-water mark, so nothing is ever credited twice.
    Stats& credited = data_.credited[run.id];
    Stats& totals = tainted ? data_.practice : data_.lifetime;
    for (const Counter& c : COUNTERS) {
        const std::uint64_t now = run.stats.*c.member;
        std::uint64_t& before = credited.*c.member;
        // Credits only growth: credited 100 and now 150 adds 50 and stores 150; a later copy at
        // 120 adds nothing.
        if (now > before) {
            totals.*c.member = saturating_add(totals.*c.member, now - before);
            before = now;
        }
    }

    if (!tainted) {
        for (const std::string& key : run.completed_stages) data_.completed_stages.insert(key);
        std::optional<std::uint64_t> now;
        for (unsigned i = 0; i < ACHIEVEMENTS.size(); ++i) {
            if ((run.candidates >> i & 1) == 0 || data_.unlocked.contains(i)) continue;
            // The clock is read at most once per call, and only when an achievement is newly
            // unlocked.
            if (!now) now = unix_seconds();
            data_.unlocked.emplace(i, *now);
            toasts_.push_back(i);
        }
        for (std::size_t r = 0; r < ROUNDS; ++r) {
            const auto& mine = run.best_rounds[r];
            auto& best = data_.best_rounds[r];
            // Keeps the smaller tick count for each round, or takes the run's when none is stored.
            if (mine) best = best ? std::min(*best, *mine) : *mine;
        }
    }

    // Assigned into the kept copy, whose nodes are reused: no allocation once warm.
    if (data_.last_run) *data_.last_run = run;
    else data_.last_run = run;
    // The stored copy shows the sticky tainted flag rather than the run's own.
    data_.last_run->practice = tainted;
    dirty_ = true;
}

bool Profile::record_trial(const stage::id::StageId& stage, ::practice::Attempt attempt) {
    // Only completed, clean attempts with a valid record can set a time.
    if (!attempt.completed || !attempt.clean || !attempt.record.valid()) return false;
    std::string key = stage_key(stage);
    if (auto it = data_.time_trials.find(key);
        it != data_.time_trials.end() && it->second.valid() && attempt.record.ticks >= it->second.ticks)
        return false;  // a tie keeps the stored record
    data_.time_trials.insert_or_assign(std::move(key), std::move(attempt.record));
    dirty_ = true;
    // Saved at once instead of waiting for the next periodic flush.
    flush();
    return true;
}

void Profile::tick(std::string_view mode_name) {
    if (++save_timer_ >= SAVE_TICKS) {
        save_timer_ = 0;
        flush();
    }
    if (shows_toasts(mode_name)) advance_toasts();
}

bool Profile::shows_toasts(std::string_view mode_name) {
    return mode_name != "Practice" && mode_name != "Profile" && mode_name != "Options";
}

// When the timer runs out the shown toast is dropped and the next starts a fresh TOAST_TICKS; an
// idle timer with a waiting toast starts it too.
void Profile::advance_toasts() {
    if (toast_timer_ > 0 && --toast_timer_ == 0) {
        if (!toasts_.empty()) toasts_.pop_front();
        if (!toasts_.empty()) toast_timer_ = TOAST_TICKS;
    }
    if (toast_timer_ == 0 && !toasts_.empty()) toast_timer_ = TOAST_TICKS;
}

std::optional<unsigned> Profile::toast() const {
    if (toasts_.empty()) return std::nullopt;
    return toasts_.front();
}

std::uint64_t Profile::next_run_id() {
    // Saturates at the maximum instead of wrapping to 0, which means no run.
    if (data_.next_run < MAX_U64) ++data_.next_run;
    // Marked dirty so the handed-out id is saved and not issued again after a restart.
    dirty_ = true;
    return data_.next_run;
}

void Profile::taint(std::uint64_t id) {
    // Id 0 is ignored, and only a newly added id marks the profile dirty.
    if (id != 0 && data_.tainted.insert(id).second) dirty_ = true;
}

void Profile::set_credited(std::uint64_t id, const Stats& stats) {
    data_.credited.insert_or_assign(id, stats);
    dirty_ = true;
}

}  // namespace profile
