#pragma once

// The attract demo: one stage of real play driven by a pad tape stored in the
// cartridge, shown while the title is left alone. It ends after 1800 tape
// ticks, on a lost life or a stage clear, or on Start, fades out and hands the
// front-end state back to the router's boot logo.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/result.hpp"
#include "game/modes/front_state.hpp"
#include "game/game.hpp"
#include "game/modes/mode.hpp"
#include "video/render.hpp"

namespace attract {

// Demo d's stage: round − 1, substage − 1, part (4 bytes per demo).
inline constexpr std::uint32_t START_TABLE = 0x7C6C;
// The ninjutsu the demos preselect.
inline constexpr std::uint32_t DEMO_NINJUTSU = 0x7C74;
// A pointer to the table of tape pointers.
inline constexpr std::uint32_t TAPE_TABLE = 0x649E2;
// The tape ticks a demo plays at most.
inline constexpr std::uint32_t MAX_TICKS = 1800;
inline constexpr std::uint16_t DEMO_SHURIKENS = 99;

// The playback state of a tape of (pad byte, hold count) pairs.
struct Tape {
    std::uint32_t position = 0;  // the next pair
    std::int16_t hold = 0;
    std::uint16_t previous = 0;  // the previous tick's held mask
    std::uint8_t pad = 0;        // Up, Down, Left, Right, B, C, A, Start from bit 0

    // Demo `d`'s tape with its first pair loaded.
    static Result<Tape> create(std::span<const std::uint8_t> image, unsigned d);
    // The next tick's input; bytes past the image read as 0.
    input::Input next(std::span<const std::uint8_t> image);

    friend bool operator==(const Tape&, const Tape&) = default;
};

// The console pad byte as buttons; Start is dropped.
std::uint16_t pad_buttons(std::uint8_t pad);

class Demo final : public modes::Mode {
public:
    enum class State : std::uint8_t { Waiting, Playing, FadingOut };

    // Demo number `front.demo_count & 1`, or the reason it cannot be built.
    static Result<std::unique_ptr<Demo>> create(front_end::Front front);

    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Demo"; }
    std::optional<options::GameOptions> options() const override { return front_.options; }
    void set_options(const options::GameOptions& options) override { front_.options = options; }
    std::vector<std::uint8_t> take_audio() override { return game_.take_audio(); }
    const game::Game* game() const override { return &game_; }
    game::Game* game_mut() override { return &game_; }
    void sound_communication(std::uint8_t value) override { game_.sound_communication(value); }

    State state() const { return state_; }
    std::uint32_t tape_ticks() const { return tape_ticks_; }
    const Tape& tape() const { return tape_; }
    const render::Fade& fade() const { return fade_; }
    const front_end::Front& front() const { return front_; }

private:
    Demo(front_end::Front front, game::Game game, Tape tape)
        : front_(std::move(front)), game_(std::move(game)), tape_(tape) {}
    void end();

    front_end::Front front_;
    game::Game game_;
    Tape tape_;
    std::uint32_t tape_ticks_ = 0;
    render::Fade fade_ = render::Fade::Out(0);
    State state_ = State::Waiting;
};

}  // namespace attract
