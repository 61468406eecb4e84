#pragma once

// The replay log's events: everything besides the cartridge that steers a run
// from a known starting point, in the order the program numbers them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "cart/stage/id.hpp"
#include "settings/game_options.hpp"
#include "game/menu.hpp"

namespace game {
class Game;
}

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

// The most events a saved history may hold: over nine hours of ticks.
inline constexpr std::uint32_t MAX_EVENTS = 2'000'000;

// A bounds-checked little-endian cursor over saved bytes.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Result<std::uint8_t> byte();
    Result<std::uint16_t> u16();
    Result<std::uint32_t> u32();
    Result<std::uint64_t> u64();
    Result<std::span<const std::uint8_t>> take(std::size_t n);
    // 0 or 1.
    Result<bool> boolean();
    // Round 1..7, substage 1..3, part 0..31.
    Result<stage::id::StageId> stage();

    std::size_t remaining() const { return bytes_.size() - at_; }

private:
    template <typename T>
    Result<T> little();

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Appends the low `bytes` bytes of value, least significant first.
void append_little(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes);

// The saved options block: level, shurikens, infinite, control, invincible.
Result<options::GameOptions> decode_options(Reader& reader);

struct Restored;

// The replay log with its starting point.
struct History {
    Log events;
    // Palette, parallax, priority, vegetation: the display effects in force
    // when the log started.
    std::array<bool, 4> effects{true, true, true, true};
    // The log started without a game: it replays from power-on.
    bool from_power_on = false;
    // The game the log started on (1-1 part 0 from power-on).
    stage::id::StageId start_stage{1, 1, 0};

    void encode(std::vector<std::uint8_t>& out) const;
    static Result<History> decode(Reader& reader);

    // Re-runs the history on the image in a fresh mode stack and gives the
    // game it ends in, when that game stands on `stage` and draws a 320-wide
    // picture whose RGB CRC-32 is `checksum`. Nothing outside the call
    // changes.
    Result<Restored> restore_checked(std::span<const std::uint8_t> image, stage::id::StageId stage,
                                     std::uint32_t checksum) const;

    friend bool operator==(const History&, const History&) = default;
};

// A restored game and the history as it was replayed.
struct Restored {
    std::unique_ptr<game::Game> game;
    History history;
};

}  // namespace devtools::replay
