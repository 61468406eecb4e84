#pragma once

// The front-end screens the game and the mode stack open. The front end
// installs their builders once at start-up, so play never names a screen's
// type; asking for a screen before they are installed is a program fault.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "cart/stage/id.hpp"
#include "game/modes/front_state.hpp"
#include "game/modes/mode.hpp"
#include "game/profile/data.hpp"

namespace modes::screens {

using Wrap = std::unique_ptr<Mode> (*)(std::unique_ptr<Mode> wrapped);

struct Builders {
    // The boot logo in the variant the front's logo seed picks.
    std::unique_ptr<Mode> (*tohl_logo)(front_end::Front front) = nullptr;
    // The title entered straight at its menu.
    std::unique_ptr<Mode> (*title_menu)(const front_end::Front& front) = nullptr;
    // The statistics page when `statistics` is set, else the achievements.
    std::unique_ptr<Mode> (*profile)(const front_end::Front& front, profile::Data data, std::string_view status,
                                     bool statistics) = nullptr;
    // The practice screen of a kind (`practice::EXPLORE` ...), the cursor on
    // the preselected stage, `status` in place of the hint line.
    std::unique_ptr<Mode> (*practice)(const front_end::Front& front, profile::Data data, std::uint8_t kind,
                                      std::optional<stage::id::StageId> preselected,
                                      std::string_view status) = nullptr;
    // Screens over a suspended game, and the round card in front of a game
    // about to start.
    Wrap stage_clear = nullptr;
    Wrap game_over = nullptr;
    Wrap pause = nullptr;
    Wrap round_card = nullptr;
};

void install(const Builders& builders);

std::unique_ptr<Mode> tohl_logo(front_end::Front front);
std::unique_ptr<Mode> title_menu(const front_end::Front& front);
std::unique_ptr<Mode> profile(const front_end::Front& front, profile::Data data, std::string_view status,
                              bool statistics);
std::unique_ptr<Mode> practice(const front_end::Front& front, profile::Data data, std::uint8_t kind,
                               std::optional<stage::id::StageId> preselected, std::string_view status);
std::unique_ptr<Mode> stage_clear(std::unique_ptr<Mode> game);
std::unique_ptr<Mode> game_over(std::unique_ptr<Mode> game);
std::unique_ptr<Mode> pause(std::unique_ptr<Mode> game);
std::unique_ptr<Mode> round_card(std::unique_ptr<Mode> holding_game);

}  // namespace modes::screens
