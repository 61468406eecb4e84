#pragma once

// The replay log's events: everything besides the cartridge that steers a run
// from a known starting point, in the order the program numbers them.

#include <cstdint>
#include <variant>
#include <vector>

#include "cart/stage/id.hpp"
#include "front/options.hpp"
#include "game/menu.hpp"

namespace devtools::replay {

namespace event {

struct Input {
    std::uint16_t held = 0;
    std::uint16_t pressed = 0;
    friend bool operator==(const Input&, const Input&) = default;
};
struct RunIdentity {
    std::uint64_t id = 0;
    friend bool operator==(const RunIdentity&, const RunIdentity&) = default;
};
struct Practice {
    friend bool operator==(const Practice&, const Practice&) = default;
};
struct SoundCommunication {
    std::uint8_t value = 0;
    friend bool operator==(const SoundCommunication&, const SoundCommunication&) = default;
};
struct Warp {
    stage::id::StageId stage;
    friend bool operator==(const Warp&, const Warp&) = default;
};
struct SkipSubstage {
    friend bool operator==(const SkipSubstage&, const SkipSubstage&) = default;
};
struct Refill {
    friend bool operator==(const Refill&, const Refill&) = default;
};
struct Powered {
    bool on = false;
    friend bool operator==(const Powered&, const Powered&) = default;
};
struct Invincible {
    bool on = false;
    friend bool operator==(const Invincible&, const Invincible&) = default;
};
struct InfiniteShurikens {
    bool on = false;
    friend bool operator==(const InfiniteShurikens&, const InfiniteShurikens&) = default;
};
struct Cheats {
    bool infinite_lives = false;
    bool lock_health = false;
    friend bool operator==(const Cheats&, const Cheats&) = default;
};
struct StateLoad {
    friend bool operator==(const StateLoad&, const StateLoad&) = default;
};
struct ViewWidth {
    std::uint16_t width = 0;
    friend bool operator==(const ViewWidth&, const ViewWidth&) = default;
};
struct MenuInput {
    menu::MenuEvent event;
    friend bool operator==(const MenuInput&, const MenuInput&) = default;
};
struct Options {
    options::GameOptions options;
    friend bool operator==(const Options&, const Options&) = default;
};
struct SessionStart {
    options::GameOptions options;
    std::uint32_t high_score = 0;
    std::uint16_t session_value = 0;  // the front end's attract-demo counter
    friend bool operator==(const SessionStart&, const SessionStart&) = default;
};

}  // namespace event

using Event = std::variant<event::Input, event::RunIdentity, event::Practice, event::SoundCommunication, event::Warp,
                           event::SkipSubstage, event::Refill, event::Powered, event::Invincible,
                           event::InfiniteShurikens, event::Cheats, event::StateLoad, event::ViewWidth,
                           event::MenuInput, event::Options, event::SessionStart>;

using Log = std::vector<Event>;

}  // namespace devtools::replay
