#pragma once

// The mode stack: the one current mode, run tick by tick, and what outlives a
// single mode: the player profile with its achievement toasts, the continue
// store, the replay log of the current run and the sound commands replaced
// modes left behind.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/profile/store.hpp"
#include "game/devtools/replay.hpp"
#include "game/modes/mode.hpp"
#include "game/progress.hpp"
#include "video/text.hpp"

namespace modes {

class Modes {
public:
    explicit Modes(std::unique_ptr<Mode> first);
    Modes(Modes&&) = default;
    Modes& operator=(Modes&&) = default;

    void tick(const input::Input& input);
    // The mode's picture and the achievement toast.
    void draw(render::Frame& frame) const;
    // The given mode becomes current; the sound the old mode still had
    // queued is dropped with it.
    void replace(std::unique_ptr<Mode> next);
    // Saves the continue point.
    void checkpoint();
    // Connects the profile beside the continue file, and the continue file;
    // each failure of either goes to `report` in full as it arises.
    void enable_progress(std::optional<std::filesystem::path> path, std::span<const std::uint8_t> image,
                         const Report& report = {});
    // The pending sound, then the current mode's.
    std::vector<std::uint8_t> take_audio();
    void menu_event(const menu::MenuEvent& event);
    void sound_communication(std::uint8_t value);
    void set_options(const options::GameOptions& options);
    void mark_practice();
    // Before every tick: the game's view width and world window.
    void set_view_width(std::size_t width);
    // After the developer tools loaded a state.
    void loaded_profile_run();
    // A new, empty replay log for the display effects in force (palette,
    // parallax, priority, vegetation), replaying from the running game's
    // stage, or from power-on when no game runs.
    void start_log(const std::array<bool, 4>& effects);
    // The replay log of the run from now on (none: no log is kept).
    void set_log(std::optional<devtools::replay::History> log) { log_ = std::move(log); }
    // Appends the event when a log is kept.
    void record(const devtools::replay::Event& event);

    std::string_view name() const { return mode_->name(); }
    const game::Game* game() const { return mode_->game(); }
    game::Game* game_mut() { return mode_->game_mut(); }
    std::optional<options::GameOptions> options() const { return mode_->options(); }
    double music_gain() const { return mode_->music_gain(); }
    void display_context(const settings::display::DisplaySettings& display, const std::optional<std::string>& crt) {
        mode_->display_context(display, crt);
    }
    std::optional<settings::display::DisplaySettings> take_display_settings() {
        return mode_->take_display_settings();
    }
    bool quit_requested() const { return quit_; }

    // Inspection.
    const Mode& mode() const { return *mode_; }
    const profile::Profile& profile() const { return profile_; }
    const progress::Progress& progress() const { return progress_; }
    const std::optional<devtools::replay::History>& log() const { return log_; }
    const std::vector<std::uint8_t>& pending_audio() const { return pending_audio_; }

private:
    void apply(ModeChange change);
    void new_game(const front_end::Front& front);
    void continue_run(const front_end::Front& front);
    void practice_result(change::PracticeResult result);
    void practice(const change::Practice& request);
    // Marks the game's run as practice, once.
    void taint(game::Game& g);
    void observe();
    void draw_toast(render::Frame& frame) const;

    std::unique_ptr<Mode> mode_;
    profile::Profile profile_;
    std::vector<std::uint8_t> pending_audio_;
    progress::Progress progress_;
    std::optional<devtools::replay::History> log_;
    std::optional<text::Font> font_;
    bool quit_ = false;
};

}  // namespace modes
