#pragma once

// A screen over a suspended mode (the game): it answers with the held mode's
// game, options and driver signal, and hands over the held mode's sound
// bytes before its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/modes/mode.hpp"

namespace front_end {

class HeldScreen : public modes::Mode {
public:
    std::optional<options::GameOptions> options() const override;
    void set_options(const options::GameOptions& options) override;
    std::vector<std::uint8_t> take_audio() override { return modes::take_held_audio(held_.get(), audio_); }
    const game::Game* game() const override { return held_ ? held_->game() : nullptr; }
    game::Game* game_mut() override { return held_ ? held_->game_mut() : nullptr; }
    void sound_communication(std::uint8_t value) override;

protected:
    explicit HeldScreen(std::unique_ptr<modes::Mode> held) : held_(std::move(held)) {}

    // Queues the sound byte at `address` of the held game's image; nothing
    // without a game or when it cannot be read.
    void queue(std::uint32_t address);

    std::vector<std::uint8_t> audio_;
    std::unique_ptr<modes::Mode> held_;
};

}  // namespace front_end
