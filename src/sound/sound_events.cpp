#include "sound/sound_events.hpp"

#include <fmt/format.h>

namespace sound_events {

namespace {
struct Binding {
    Table table;
    std::uint8_t row;
};

constexpr std::uint8_t FADE_OUT_COMMAND = 0xFC;
constexpr Table M = Table::Music, E = Table::Effects, V = Table::Voices, D = Table::Direct;

// Event number to its sound-test row; event 26 is the fade-out command.
constexpr std::array<Binding, SoundEvent::COUNT> BINDINGS{{
    {E, 5},  {V, 7},  {E, 2},  {E, 4},  {E, 3},  {E, 26}, {E, 6},  {E, 11}, {E, 31}, {E, 12},
    {E, 63}, {E, 64}, {E, 25}, {E, 47}, {E, 0},  {E, 58}, {E, 10}, {E, 1},  {E, 18}, {E, 1},
    {E, 8},  {E, 27}, {E, 32}, {M, 22}, {M, 11}, {M, 12}, {D, FADE_OUT_COMMAND}, {M, 24}, {M, 16}, {V, 12},
    {V, 1},  {V, 4},  {E, 49}, {V, 19}, {V, 6},  {V, 10}, {V, 10}, {V, 18}, {V, 6},  {V, 14},
    {E, 8},  {E, 39}, {E, 39}, {E, 39}, {V, 14}, {E, 18},
}};
}  // namespace

std::optional<std::uint32_t> Table::address() const {
    switch (kind_) {
    case Music: return MUSIC_ROWS;
    case Effects: return EFFECT_ROWS;
    case Voices: return VOICE_ROWS;
    default: return std::nullopt;
    }
}

Result<std::uint8_t> Table::command(Table table, rom::Image image, std::uint32_t row) {
    const auto base = table.address();
    if (!base) return static_cast<std::uint8_t>(row);
    return rom::byte(image, std::size_t{*base} + std::size_t{ROW_SIZE} * row);
}

Result<std::uint8_t> Table::command_at(Table table, rom::Image image, std::uint32_t address) {
    auto row = rom::byte(image, address);
    if (!row) return row;
    return command(table, image, *row);
}

Result<std::uint8_t> SoundEvent::command(std::uint8_t event, rom::Image image) {
    if (event >= COUNT) return fail(fmt::format("no sound event {}", event));
    const Binding binding = BINDINGS[event];
    return Table::command(binding.table, image, binding.row);
}

Result<Cues> Cues::load(rom::Image image) {
    Cues cues;
    for (std::size_t event = 0; event < SoundEvent::COUNT; ++event) {
        auto command = SoundEvent::command(static_cast<std::uint8_t>(event), image);
        if (!command) return fail(command.error());
        cues.commands[event] = *command;
    }
    return cues;
}

Result<Effects> Effects::load(rom::Image image, std::uint32_t first, std::uint32_t end) {
    Effects effects;
    for (std::uint32_t row = first; row < end; ++row) {
        auto command = Table::command(Table::Effects, image, row);
        if (!command) return fail(command.error());
        effects.commands.push_back(*command);
    }
    return effects;
}

}  // namespace sound_events
