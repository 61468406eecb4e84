#pragma once

// The held keys and controller buttons as the game's twelve-button mask.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "settings/settings.hpp"

namespace desktop::input {

// Keys the shell keeps for itself; they can never be bound. F4 is free.
inline constexpr std::array<SDL_Scancode, 13> RESERVED_KEYS{
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_F1,  SDL_SCANCODE_F2, SDL_SCANCODE_F3,
    SDL_SCANCODE_F5,     SDL_SCANCODE_F6,        SDL_SCANCODE_F7,  SDL_SCANCODE_F8, SDL_SCANCODE_F9,
    SDL_SCANCODE_F10,    SDL_SCANCODE_F11,       SDL_SCANCODE_F12,
};

bool is_reserved(SDL_Scancode key);

// The keys held down, by scancode.
using HeldKeys = std::bitset<SDL_NUM_SCANCODES>;

// A direction of the left stick counts only beyond this, either way.
inline constexpr std::int16_t STICK_THRESHOLD = 16000;

class InputMap {
public:
    // Converts the settings' names; each name SDL does not know is reported
    // once on standard error and skipped.
    explicit InputMap(const settings::Settings& settings);

    // Bit n set while button n is held: by a held key, or on a controller
    // whose name equals `filter` (every controller when it is empty) by a
    // bound button or the left stick.
    std::uint16_t mask(const HeldKeys& held, std::span<SDL_GameController* const> controllers,
                       std::string_view filter) const;

    std::array<std::vector<SDL_Scancode>, 12> keyboard;
    std::array<std::vector<SDL_GameControllerButton>, 12> gamepad;
};

}  // namespace desktop::input
