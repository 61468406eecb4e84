#pragma once

// The front-end screens the mode stack opens by name. Until each screen is in
// place it stands still under its own mode name, wrapping the mode it was
// given (a suspended game keeps answering and handing over its sound).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "front/front_end.hpp"
#include "front/profile/data.hpp"
#include "game/modes/mode.hpp"

namespace front_end {

// A screen that is not in place yet: its name, and the mode it wraps.
class StandIn final : public modes::Mode {
public:
    StandIn(std::string name, std::unique_ptr<modes::Mode> wrapped = nullptr)
        : name_(std::move(name)), wrapped_(std::move(wrapped)) {}

    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return name_; }
    std::vector<std::uint8_t> take_audio() override;
    const game::Game* game() const override;
    game::Game* game_mut() override;

protected:
    std::string name_;
    std::unique_ptr<modes::Mode> wrapped_;
    std::vector<std::uint8_t> own_;
};

// A screen wrapping the suspended game that, until it is in place, answers
// one button: its tick decides what becomes of the game.
class SuspendStandIn final : public modes::Mode {
public:
    using Step = std::optional<modes::ModeChange> (*)(std::unique_ptr<modes::Mode>& game, const input::Input& input);

    SuspendStandIn(std::string name, std::unique_ptr<modes::Mode> wrapped, Step step)
        : name_(std::move(name)), wrapped_(std::move(wrapped)), step_(step) {}

    std::optional<modes::ModeChange> tick(const input::Input& input) override { return step_(wrapped_, input); }
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return name_; }
    std::vector<std::uint8_t> take_audio() override;
    const game::Game* game() const override;
    game::Game* game_mut() override;

private:
    std::string name_;
    std::unique_ptr<modes::Mode> wrapped_;
    std::vector<std::uint8_t> own_;
    Step step_;
};

struct Title {
    // The title entered straight at its menu.
    static std::unique_ptr<modes::Mode> menu(const Front& front);
};

}  // namespace front_end

namespace round_screens {

struct StageClear {
    // The round-clear screen over the game whose stage was cleared.
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
    // The mode holding a game, wrapped in the round card shown before a round.
    static std::unique_ptr<modes::Mode> round_card(std::unique_ptr<modes::Mode> holding_game);
};

}  // namespace round_screens

namespace game_over {

struct GameOver {
    // Game over and continue over the game that ran out of lives.
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
};

}  // namespace game_over

// Named apart from the C library's pause().
namespace pause_screen {

struct Pause {
    static std::unique_ptr<modes::Mode> suspend(std::unique_ptr<modes::Mode> game);
};

}  // namespace pause_screen

namespace practice {

struct PracticeScreen {
    // The practice menu: the selection key (bit 0 set, bits 8..15 the round,
    // 16..23 the substage, 24..31 a further byte) and a text to show.
    static std::unique_ptr<modes::Mode> create(const front_end::Front& front, profile::Data data, bool time_trial,
                                               std::uint32_t key, std::string text);
};

}  // namespace practice

namespace profile::screen {

struct ProfileScreen {
    // The profile screen on the page the tab flag picks, with the profile's
    // data and status text.
    static std::unique_ptr<modes::Mode> create(const front_end::Front& front, std::uint8_t tab, Data data,
                                               std::string status);
};

}  // namespace profile::screen
