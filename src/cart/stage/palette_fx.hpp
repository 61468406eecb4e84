#pragma once

// Colour animation. Each stage has one palette routine that rotates a few
// colour entries, swaps colours from small tables or runs a timed colour
// sequence with a sound; the routines that exist are known here by address.
// The effect carries a copy of the cartridge's palette tables ($A86..$12FF)
// and steps once per frame over the 64 colour words of CRAM.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace stage::palette_fx {

inline constexpr std::uint32_t TABLES_START = 0xA86;
inline constexpr std::uint32_t TABLES_END = 0x1300;  // exclusive
inline constexpr std::size_t TABLES_SIZE = TABLES_END - TABLES_START;

// CRAM: 4 lines of 16 colour words; entry n is colour n mod 16 of line n / 16.
using Cram = std::array<std::array<std::uint16_t, 16>, 4>;

struct Rotation {
    std::uint8_t start = 0;  // colour entries, end exclusive
    std::uint8_t end = 0;
    std::uint8_t mask = 0;   // rotates when the frame count & mask is 0
    bool right = false;

    friend bool operator==(const Rotation&, const Rotation&) = default;
};

// What the scene renderer hands each step.
struct StepContext {
    std::uint8_t part = 0;
    std::int32_t position = 0;  // the effects position
    std::uint8_t kind = 0;      // boss scroll kind, else the part's palette-effect byte & 7
    bool paused = false;
};

// How far a palette effect has run: the part that changes as it steps. The
// scene renderer writes `event_flag`, `step_bits` and `event_countdown` for
// the forest event.
struct PaletteEffectState {
    std::uint16_t program_timer = 0;
    // 0 no timed sequence, 1 running, above 1 frames until it starts.
    std::uint16_t event_countdown = 0;
    bool event_flag = false;  // the forest event runs
    bool stopped = false;     // routine $D38's sequence has ended for this part
    std::uint8_t count = 0;
    std::uint8_t step_bits = 0;

    friend bool operator==(const PaletteEffectState&, const PaletteEffectState&) = default;
};

// A palette routine as loaded; it never changes, and its state runs apart.
struct PaletteEffect {
    std::array<std::uint8_t, TABLES_SIZE> tables{};
    std::vector<Rotation> ranges;
    std::uint16_t routine = 0;
    std::uint8_t sound_command = 0;

    static Result<PaletteEffect> load(rom::Image rom, std::uint16_t routine);

    // One frame over `colours`; the sound command a step cues, if any.
    std::optional<std::uint8_t> step(PaletteEffectState& state, Cram& colours, const StepContext& context) const;

    friend bool operator==(const PaletteEffect&, const PaletteEffect&) = default;
};

}  // namespace stage::palette_fx
