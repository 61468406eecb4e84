// The mode stack: ticking and drawing the current mode, applying the changes
// its tick asks for, and the profile, continue store and replay log around it.

#include "game/modes.hpp"

#include <algorithm>

#include "cart/stage/id.hpp"
#include "game/practice/rules.hpp"
#include "game/profile/achievements.hpp"
#include "game/game.hpp"
#include "game/lettering.hpp"
#include "game/modes/screens.hpp"

namespace modes {

namespace {

using devtools::replay::Event;
namespace event = devtools::replay::event;

// The input bit that, on the screens named below, becomes a Back menu event and is hidden from the
// mode's own tick.
constexpr std::uint16_t MODE_BUTTON = 0x800;

// Modes whose mode button means going back; every other mode, a running game included, sees the
// button in its input.
bool back_on_mode_button(std::string_view name) {
    return name == "Title" || name == "Pause" || name == "Options" || name == "Profile" || name == "GameOver" ||
           name == "Practice";
}

// Builds the practice screen's message and, for a valid finished time trial, stores the attempt in
// the profile. No frames means the title's PRACTICE opened the screen, so there is nothing to
// report. The key's bits 8..15 and 16..23 give round and substage: key 0x00030201 is round 2,
// substage 3.
std::string practice_text(const change::PracticeResult& r, profile::Profile& profile) {
    if (!r.frames) return {};
    if (!r.completed) return "ATTEMPT ENDED. SELECT A STAGE";
    if (!r.time_trial) return "STAGE COMPLETE";
    if (!r.valid) return "MODIFIED RUN - TIME NOT SAVED";
    const stage::id::StageId stage{static_cast<std::uint8_t>(r.key >> 8), static_cast<std::uint8_t>(r.key >> 16), 0};
    practice::Attempt attempt{practice::Record{r.ticks, *r.frames}, true, true};
    // record_trial answers whether the attempt is the new best, which picks the wording.
    const bool best = profile.record_trial(stage, std::move(attempt));
    return (best ? "NEW BEST! " : "FINISHED IN ") + practice::time(r.ticks);
}

// The screens' font has capitals only.
std::string upper(std::string text) {
    // Only a..z change; digits and punctuation pass through.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// The wrapped mode's sound goes first; a null wrapped mode adds nothing. own is cleared so the
// same bytes are never handed over twice.
std::vector<std::uint8_t> take_held_audio(Mode* wrapped, std::vector<std::uint8_t>& own) {
    std::vector<std::uint8_t> out = wrapped ? wrapped->take_audio() : std::vector<std::uint8_t>{};
    out.insert(out.end(), own.begin(), own.end());
    own.clear();
    return out;
}

Modes::Modes(std::unique_ptr<Mode> first) : mode_(std::move(first)) {}

// Feeds the running game's run record to the profile; a mode without a game leaves the profile
// untouched.
void Modes::observe() {
    if (const game::Game* g = mode_->game()) profile_.observe(g->run);
}

// Without a log the event is dropped.
void Modes::record(const Event& e) {
    if (log_) log_->events.push_back(e);
}

// With no game running the log starts from power-on, and its start stage is set to round 1,
// substage 1, part 0.
void Modes::start_log(const std::array<bool, 4>& effects) {
    const game::Game* g = mode_->game();
    log_ = devtools::replay::History{
        .events = {},
        .effects = effects,
        .from_power_on = g == nullptr,
        .start_stage = g ? g->stage : stage::id::StageId{1, 1, 0},
    };
}

// Per tick: profile tick and observation, the raw input into the log, the mode-button translation,
// the menu context, then the mode's tick and a second observation, so the profile sees the run
// both before and after the tick. The log holds the input before the mode button is stripped.
void Modes::tick(const input::Input& raw) {
    // After a Quit every later tick does nothing.
    if (quit_) return;
    profile_.tick(mode_->name());
    observe();
    record(event::Input{raw.held, raw.pressed});
    input::Input in = raw;
    // The button becomes Back and is cleared from both held and pressed, so the mode's tick never
    // also acts on it; pressed 0x0810 leaves 0x0010.
    if ((in.pressed & MODE_BUTTON) != 0 && back_on_mode_button(mode_->name())) {
        mode_->menu_event(menu::Back{});
        in.held = static_cast<std::uint16_t>(in.held & ~MODE_BUTTON);
        in.pressed = static_cast<std::uint16_t>(in.pressed & ~MODE_BUTTON);
    }
    // The profile screen shows the profile's status, every other mode the continue store's.
    mode_->menu_context(progress_.saved.has_value(),
                        mode_->name() == "Profile" ? profile_.status() : progress_.status);
    auto change = mode_->tick(in);
    observe();
    // A checkpoint the mode asked for is only honoured on a tick without a change; when a change
    // comes back the request is not checked.
    if (!change) {
        if (mode_->checkpoint_requested()) checkpoint();
        return;
    }
    apply(std::move(*change));
}

// The last branch handles LoadFailed, the only one of the nine alternatives the earlier branches
// leave.
void Modes::apply(ModeChange change) {
    std::visit(
        [&](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, change::Replace>) {
                // Read before the move, since c.next is empty afterwards.
                const bool has_game = c.next->game() != nullptr;
                std::unique_ptr<Mode> old = std::exchange(mode_, std::move(c.next));
                // A screen that hands over to the next one still gets the
                // sound it queued on its last tick played.
                auto audio = old->take_audio();
                pending_audio_.insert(pending_audio_.end(), audio.begin(), audio.end());
                // Reaching the ending clears the saved continue; a failure to clear is only
                // reported through the store.
                if (mode_->name() == "Ending") {
                    if (auto cleared = progress_.clear(); !cleared) progress_.failed(cleared.error());
                }
                // The old mode is released before the checkpoint runs.
                old.reset();
                // Only a hand-over to a mode with a game saves a continue point.
                if (has_game) checkpoint();
            } else if constexpr (std::is_same_v<C, change::Suspend>) {
                // Idle holds mode_ while wrap runs, so mode_ is not null during the call; wrap
                // takes ownership of the old mode.
                std::unique_ptr<Mode> old = std::exchange(mode_, std::make_unique<Idle>());
                mode_ = c.wrap(std::move(old));
                // Suspending always asks for a continue point; checkpoint itself skips demos,
                // games with a session and games over with no continues.
                checkpoint();
            } else if constexpr (std::is_same_v<C, change::Quit>) {
                // The profile is written before quitting.
                profile_.flush();
                quit_ = true;
            } else if constexpr (std::is_same_v<C, change::NewGame>) {
                new_game(c.front);
            } else if constexpr (std::is_same_v<C, change::Continue>) {
                continue_run(c.front);
            } else if constexpr (std::is_same_v<C, change::ProfileScreen>) {
                // Flushed first so the screen is built from the written profile and its current
                // status.
                profile_.flush();
                replace(screens::profile(c.front, profile_.data(), profile_.status(), c.tab != 0));
            } else if constexpr (std::is_same_v<C, change::PracticeResult>) {
                practice_result(std::move(c));
            } else if constexpr (std::is_same_v<C, change::Practice>) {
                practice(c);
            } else {
                // The load message becomes the title menu's status; no saved run is cleared here.
                progress_.status = std::move(c.message);
                replace(screens::title_menu(c.front));
            }
        },
        change.value);
}

// Starts round 1, substage 1, part 0. A load failure or a failure to clear the old saved run
// returns to the title menu with the message as status, leaving the log and continue file
// untouched.
void Modes::new_game(const front_end::Front& front) {
    auto loaded = game::Game::load_stage(*front.rom, stage::id::StageId{1, 1, 0});
    if (!loaded) {
        progress_.status = loaded.error();
        replace(screens::title_menu(front));
        return;
    }
    auto g = std::make_unique<game::Game>(std::move(*loaded));
    // The display effects the front end carries (the command line's switches).
    const auto& on = front.effects;
    g->viewer.effects = viewer::Effects{on[0], on[1], on[2], on[3]};
    g->start_session(front.options);
    // As the session-start event replays it.
    g->high_score = front.high_score;
    g->attract_counter = front.demo_count;
    // The previous continue is cleared before a run id is taken, so a failure leaves the saved run
    // and the id counter as they were.
    if (auto cleared = progress_.clear(); !cleared) {
        progress_.failed("Cannot replace saved run: " + cleared.error());
        replace(screens::title_menu(front));
        return;
    }
    g->run.id = profile_.next_run_id();
    // The log replays from the game the session started on, drawn with the
    // same display effects.
    log_ = devtools::replay::History{
        .events = {event::SessionStart{front.options, front.high_score, front.demo_count},
                   event::RunIdentity{g->run.id}},
        .effects = front.effects,
        .from_power_on = false,
        .start_stage = g->stage,
    };
    // Observed and flushed before the round card takes the game, so the profile holds the new run
    // before play starts.
    profile_.observe(g->run);
    profile_.flush();
    replace(screens::round_card(std::move(g)));
    // Runs after replace, so it sees the round card as the current mode.
    checkpoint();
}

// Restores the saved game and its replay history. A failed restore also drops the saved run, so
// later menu contexts report none.
void Modes::continue_run(const front_end::Front& front) {
    auto restored = progress_.restore(*front.rom);
    if (!restored) {
        progress_.saved.reset();
        progress_.failed("Continue unavailable: " + restored.error());
        replace(screens::title_menu(front));
        return;
    }
    std::unique_ptr<game::Game> g = std::move(restored->game);
    devtools::replay::History log = std::move(restored->history);
    // A run id of 0 counts as a run without an id: it gets a new one, becomes practice, has its
    // current stats credited, and the log gains its identity.
    if (g->run.id == 0) {
        g->run.practice = true;
        g->run.id = profile_.next_run_id();
        profile_.set_credited(g->run.id, g->run.stats);
        log.events.push_back(event::RunIdentity{g->run.id});
    }
    // A run the profile lists as tainted stays practice after a restore.
    if (profile_.data().tainted.contains(g->run.id)) g->run.practice = true;
    if (g->run.practice) log.events.push_back(event::Practice{});
    log_ = std::move(log);
    // Copies the current music into the pending slot, as load_stage does for a fresh game, so it
    // is asked for again.
    g->pending_music = g->current_music;
    replace(std::move(g));
    // Recorded after log_ holds the restored history, so the load lands at its end.
    record(event::StateLoad{});
}

void Modes::practice_result(change::PracticeResult result) {
    // Practice screens run with no replay log.
    log_.reset();
    std::string text = practice_text(result, profile_);
    profile_.flush();
    // A profile error, once flushed, takes the place of the result text.
    if (!profile_.status().empty()) text = profile_.status();
    // Without a finished attempt (the title's PRACTICE) the screen opens at its choice of kind.
    const std::uint8_t mode = !result.frames ? practice::CHOICE : result.time_trial ? practice::TIME_TRIAL
                                                                                     : practice::EXPLORE;
    // A finished attempt reopens the screen on the substage it played, decoded from the key as in
    // practice_text.
    std::optional<stage::id::StageId> stage;
    if (result.frames)
        stage = stage::id::StageId{static_cast<std::uint8_t>(result.key >> 8), static_cast<std::uint8_t>(result.key >> 16),
                                   0};
    replace(screens::practice(result.front, profile_.data(), mode, stage, text));
}

// Refuses a part other than 0, a substage the image does not list and one the profile has not
// unlocked, all with the same message and before anything loads.
void Modes::practice(const change::Practice& request) {
    const auto& image = *request.front.rom;
    const stage::id::StageId stage{request.round, request.substage, 0};
    const std::uint8_t kind = request.time_trial ? practice::TIME_TRIAL : practice::EXPLORE;
    // A profile error stands in for the screen's own message.
    const auto practice_status = [&](std::string text) {
        return profile_.status().empty() ? text : profile_.status();
    };
    bool listed = false;
    // If the image's substage list cannot be read, listed stays false and the request is refused.
    if (auto all = stage::id::all_substages(image)) listed = std::find(all->begin(), all->end(), stage) != all->end();
    if (request.part != 0 || !listed || !practice::unlocked(profile_.data(), stage)) {
        replace(screens::practice(request.front, profile_.data(), kind, stage,
                                  practice_status("COMPLETE THIS STAGE IN NORMAL GAME")));
        return;
    }
    auto loaded = game::Game::load_stage(image, stage);
    if (!loaded) {
        replace(screens::practice(request.front, profile_.data(), kind, stage,
                                  practice_status(upper(loaded.error()))));
        return;
    }
    auto g = std::make_unique<game::Game>(std::move(*loaded));
    std::shared_ptr<const practice::Ghost> ghost;
    // A time trial races the stored best when there is one: the ghost gets its frames, the last
    // frame's index and the tick count; an empty frame list gives index 0.
    if (request.time_trial) {
        const auto& trials = profile_.data().time_trials;
        if (auto found = trials.find(profile::stage_key(stage)); found != trials.end()) {
            const auto& frames = found->second.frames;
            ghost = std::make_shared<const practice::Ghost>(
                practice::Ghost{frames, frames.empty() ? 0 : frames.size() - 1, found->second.ticks});
        }
    }
    g->start_practice(request.front, request.time_trial, std::move(ghost));
    g->run.id = profile_.next_run_id();
    log_.reset();
    replace(std::move(g));
}

// The toast is drawn over the mode's picture, except on the practice, profile and options screens.
void Modes::draw(render::Frame& frame) const {
    mode_->draw(frame);
    const std::string_view name = mode_->name();
    if (name == "Practice" || name == "Profile" || name == "Options") return;
    draw_toast(frame);
}

void Modes::draw_toast(render::Frame& frame) const {
    // A toast with no achievement row draws nothing.
    const auto toast = profile_.toast();
    const auto row = toast ? profile::achievement(*toast) : std::nullopt;
    if (!row) return;
    const text::Font* font = nullptr;
    // The running game's font comes first, then the one enable_progress loaded; without either the
    // toast is skipped.
    if (const game::Game* g = mode_->game()) font = g->font.get();
    else if (font_) font = &*font_;
    if (!font) return;
    // A dark box at the bottom of the picture behind two lines of lettering.
    frame.rect(16, 184, 288, 32, render::Color{0x08, 0x0C, 0x18});
    game::letter(*font, frame, "LOCAL ACHIEVEMENT UNLOCKED", 24, 188, render::Color{0xFF, 0xD2, 0x64});
    std::string name(row->name);
    // The same folding as upper, on a copy of the row's name.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    game::letter(*font, frame, name, 24, 202, render::Color{0xDC, 0xE0, 0xE8});
}

// Unlike the Replace change in apply, the old mode's audio is not collected into pending_audio_.
void Modes::replace(std::unique_ptr<Mode> next) {
    // The old mode goes with the sound it still had queued: a new run, a
    // restored, warped or loaded game and a freshly opened menu start
    // without what the mode before was doing.
    mode_ = std::move(next);
}

// The profile is observed and flushed first, then the continue file is decided. Demo mode and
// games with a session save nothing; a game over with no continues left clears the saved run
// instead. Without a game the rom key passed is 0.
void Modes::checkpoint() {
    observe();
    profile_.flush();
    if (mode_->name() == "Demo") return;
    const game::Game* g = mode_->game();
    if (g && g->session) return;
    if (g && g->combat.status.game_over != 0 && g->continues == 0) {
        if (auto cleared = progress_.clear(); !cleared) progress_.failed(cleared.error());
        return;
    }
    auto state = devtools::SaveState::capture(*this, 0, "Continue");
    // A failed capture leaves the previous saved run in place.
    if (!state) return;
    progress_.save(std::move(*state), g ? devtools::rom_key(*g->rom) : 0);
}

// The font is kept for toasts drawn while no game runs; a failed load only drops it. The profile
// file sits in the continue file's folder, and with no path the profile gets no path either.
void Modes::enable_progress(std::optional<std::filesystem::path> path, std::span<const std::uint8_t> image,
                            const Report& report) {
    if (auto font = text::Font::load(image)) font_ = std::move(*font);
    else font_.reset();
    std::optional<std::filesystem::path> profile_path;
    if (path) profile_path = path->parent_path() / "profile.json";
    profile_ = profile::Profile::load(profile_path, report);
    profile_.flush();
    progress_ = progress::Progress::load(path, image, report);
    game::Game* g = mode_->game_mut();
    // A running game with no run id gets one, its run record is filled from its options and
    // current ammo, and it is marked and logged as practice.
    if (mode_->name() == "Demo" || !g || g->run.id != 0) return;
    g->run.id = profile_.next_run_id();
    g->run.level = g->game_options.level;
    g->run.initial_ammo = g->game_options.start_ammo(image);
    // The round's starting ammo is the game's shuriken count at this moment.
    g->run.round_start_ammo = g->combat.status.shurikens;
    g->run.practice = true;
    record(event::RunIdentity{g->run.id});
    record(event::Practice{});
    profile_.flush();
}

std::vector<std::uint8_t> Modes::take_audio() {
    std::vector<std::uint8_t> out = std::move(pending_audio_);
    // A moved-from vector is only valid but unspecified, so it is cleared to leave the member
    // empty.
    pending_audio_.clear();
    auto own = mode_->take_audio();
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

void Modes::menu_event(const menu::MenuEvent& e) {
    // The event is logged before the mode sees it.
    record(event::MenuInput{e});
    mode_->menu_event(e);
}

void Modes::sound_communication(std::uint8_t value) {
    record(event::SoundCommunication{value});
    mode_->sound_communication(value);
}

// Only with a game running is the change logged, and only changing infinite, invincible, level or
// shurikens marks the run as practice. The mode receives the options either way.
void Modes::set_options(const options::GameOptions& o) {
    if (const game::Game* g = mode_->game()) {
        record(event::Options{o});
        const auto& now = g->game_options;
        if (o.infinite != now.infinite || o.invincible != now.invincible || o.level != now.level ||
            o.shurikens != now.shurikens) {
            mark_practice();
        }
    }
    mode_->set_options(o);
}

void Modes::mark_practice() {
    game::Game* g = mode_->game_mut();
    if (!g) return;
    // An active session's attempt stops counting as valid, then the run is tainted.
    if (g->session) g->session->valid = false;
    taint(*g);
}

void Modes::taint(game::Game& g) {
    // Taints at most once: profile taint, flush and the Practice event happen only on the first
    // call for a run.
    if (g.run.practice) return;
    g.run.practice = true;
    profile_.taint(g.run.id);
    profile_.observe(g.run);
    profile_.flush();
    record(event::Practice{});
}

// A loaded state with no run id gets a fresh one credited with the stats it carries; the run ends
// up practice in every case.
void Modes::loaded_profile_run() {
    game::Game* g = mode_->game_mut();
    if (!g) return;
    if (g->run.id == 0) {
        g->run.id = profile_.next_run_id();
        profile_.set_credited(g->run.id, g->run.stats);
        record(event::RunIdentity{g->run.id});
    }
    taint(*g);
}

void Modes::set_view_width(std::size_t width) {
    game::Game* g = mode_->game_mut();
    if (!g) return;
    // Logged only when the game's call returns true, with the game's resulting width narrowed to
    // 16 bits.
    if (g->set_view_width(width)) record(event::ViewWidth{static_cast<std::uint16_t>(g->view_width)});
}

}  // namespace modes
