#pragma once

// The screen contract every mode fulfils, and what a mode's tick asks of the
// mode stack.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/modes/front_state.hpp"
#include "game/practice/record.hpp"
#include "input/input.hpp"
#include "settings/game_options.hpp"
#include "game/menu.hpp"
#include "settings/display.hpp"
#include "video/render.hpp"

namespace game {
class Game;
}

namespace modes {

struct ModeChange;

// Fifteen operations in this order; each default is the neutral answer.
class Mode {
public:
    Mode() = default;
    Mode(const Mode&) = default;
    Mode& operator=(const Mode&) = default;
    virtual ~Mode() = default;

    virtual std::optional<ModeChange> tick(const input::Input& input);
    virtual void draw(render::Frame& frame) const;
    virtual std::string_view name() const { return "Idle"; }
    virtual void menu_event(const menu::MenuEvent&) {}
    virtual void menu_context(bool /*saved_run*/, std::string_view /*status*/) {}
    virtual void display_context(const settings::display::DisplaySettings&, const std::optional<std::string>&) {}
    virtual std::optional<settings::display::DisplaySettings> take_display_settings() { return std::nullopt; }
    virtual bool checkpoint_requested() const { return false; }
    virtual std::optional<options::GameOptions> options() const { return std::nullopt; }
    virtual void set_options(const options::GameOptions&) {}
    virtual std::vector<std::uint8_t> take_audio() { return {}; }
    virtual const game::Game* game() const { return nullptr; }
    virtual game::Game* game_mut() { return nullptr; }
    virtual double music_gain() const { return 1.0; }
    virtual void sound_communication(std::uint8_t) {}
};

// The stand-in while a suspending change runs: every answer neutral.
class Idle final : public Mode {};

namespace change {

struct Replace {
    std::unique_ptr<Mode> next;
};
// Takes the current mode and returns the mode that wraps it.
struct Suspend {
    std::function<std::unique_ptr<Mode>(std::unique_ptr<Mode>)> wrap;
};
struct Quit {};
struct NewGame {
    front_end::Front front;
};
struct Continue {
    front_end::Front front;
};
struct ProfileScreen {
    front_end::Front front;
    std::uint8_t tab = 0;  // picks the achievements or the statistics page
};
struct PracticeResult {
    front_end::Front front;
    std::optional<std::vector<practice::GhostFrame>> frames;
    std::uint64_t ticks = 0;
    bool completed = false;
    bool valid = false;
    // Bit 0 set, bits 8..15 the round, 16..23 the substage, 24..31 the
    // session's flag byte.
    std::uint32_t key = 0;
    bool time_trial = false;
};
struct Practice {
    front_end::Front front;
    bool time_trial = false;
    std::uint8_t round = 1;
    std::uint8_t substage = 1;
    std::uint8_t part = 0;
};
// A hand-over of a run (the next stage, a continue) whose stage could not be
// loaded: reported as a new game that cannot load is, the message as the
// title menu's status, and never taken for the end of the game.
struct LoadFailed {
    front_end::Front front;
    std::string message;
};

}  // namespace change

struct ModeChange {
    std::variant<change::Replace, change::Suspend, change::Quit, change::NewGame, change::Continue,
                 change::ProfileScreen, change::PracticeResult, change::Practice, change::LoadFailed>
        value;
};

inline std::optional<ModeChange> Mode::tick(const input::Input&) { return std::nullopt; }
inline void Mode::draw(render::Frame&) const {}

// What a screen wrapping a suspended mode hands over as its audio: the
// wrapped mode's bytes first, then the screen's own, which are emptied.
std::vector<std::uint8_t> take_held_audio(Mode* wrapped, std::vector<std::uint8_t>& own);

}  // namespace modes
