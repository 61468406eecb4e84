/*
 * Maps each numbered sound event to a row of one of the cartridge's sound-test tables, and reads
 * that row's command byte from the ROM image. A compile-time BINDINGS array holds one
 * table-and-row pair per event. Static asserts check that no event is left unbound and that three
 * bindings land on the addresses other modules read. Table::command turns a table and row into the
 * row's first byte, or into the row value itself for Direct. SoundEvent::command looks an event up
 * and defers to it. Cues::load and Effects::load run it over every event or over a span of effects
 * rows, stopping at the first failure.
 */
#include "sound/sound_events.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace sound_events {

namespace {
struct Binding {
    Table table = Table::Direct;
    std::uint16_t row = UNBOUND;
    // 0x100 is one past any byte-sized row, so an entry still at its default can never be mistaken
    // for a real row; the static_assert below relies on this.
    static constexpr std::uint16_t UNBOUND = 0x100;
};

constexpr Table M = Table::Music, E = Table::Effects, V = Table::Voices, D = Table::Direct;

// Each event's sound-test row; the fade-out is the driver command itself.
constexpr std::array<Binding, SoundEvent::COUNT> BINDINGS = [] {
    using S = SoundEvent;
    // Value-initialised, so every entry starts as Direct with row UNBOUND until one of the
    // assignments below overwrites it.
    std::array<Binding, S::COUNT> b{};
    b[S::JUMP] = {E, 5};
    b[S::WALL_JUMP] = {V, 7};
    b[S::SHURIKEN_THROW] = {E, 2};
    b[S::PLAYER_HURT] = {V, 4};
    b[S::NINJUTSU_VOICE_1] = {V, 12};
    b[S::NINJUTSU_VOICE_2] = {V, 1};
    b[S::NINJUTSU_SHIELD] = {E, 31};
    b[S::NINJUTSU_STRIKES_1] = {E, 63};
    b[S::NINJUTSU_STRIKES_2] = {E, 12};
    b[S::NINJUTSU_HIGH_JUMP] = {E, 25};
    b[S::MIJIN_STRIKE] = {E, 47};
    b[S::MIJIN_END_1] = {E, 0};
    b[S::MIJIN_END_2] = {E, 58};
    b[S::ENEMY_STAR_THROW] = {E, 10};
    b[S::SAMURAI_SHOT] = {E, 27};
    b[S::LEADER_ENTRANCE] = {E, 32};
    b[S::LEADER_DEFEAT] = {M, 22};
    b[S::DEATH_JINGLE_LAST] = {M, 11};
    b[S::DEATH_JINGLE] = {M, 12};
    // A Direct binding stores the command itself in row, so Table::command returns 0xFC without
    // reading the ROM.
    b[S::FADE_OUT] = {D, FADE_OUT_COMMAND};
    b[S::ROUND_2_1_MUSIC] = {M, 24};
    b[S::SELECT] = {E, 11};
    b[S::RESUME] = {E, 64};
    b[S::RESUMED_MUSIC] = {M, 16};
    b[S::EFFECT_ROW_4] = {E, 4};
    b[S::EFFECT_ROW_3] = {E, 3};
    b[S::EFFECT_ROW_26] = {E, 26};
    b[S::EFFECT_ROW_6] = {E, 6};
    b[S::EFFECT_ROW_1] = {E, 1};
    b[S::EFFECT_ROW_18] = {E, 18};
    b[S::EFFECT_ROW_1_B] = {E, 1};
    b[S::EFFECT_ROW_8] = {E, 8};
    b[S::EFFECT_ROW_49] = {E, 49};
    b[S::VOICE_ROW_19] = {V, 19};
    b[S::VOICE_ROW_6] = {V, 6};
    b[S::VOICE_ROW_10] = {V, 10};
    b[S::VOICE_ROW_10_B] = {V, 10};
    b[S::VOICE_ROW_18] = {V, 18};
    b[S::VOICE_ROW_6_B] = {V, 6};
    b[S::VOICE_ROW_14] = {V, 14};
    b[S::EFFECT_ROW_8_B] = {E, 8};
    b[S::EFFECT_ROW_39] = {E, 39};
    b[S::EFFECT_ROW_39_B] = {E, 39};
    b[S::EFFECT_ROW_39_C] = {E, 39};
    b[S::VOICE_ROW_14_B] = {V, 14};
    b[S::EFFECT_ROW_18_B] = {E, 18};
    return b;
}();
static_assert(std::ranges::none_of(BINDINGS, [](const Binding& b) { return b.row == Binding::UNBOUND; }),
              "every sound event is bound once");

// The rows other modules read by address.
constexpr std::uint32_t row_address(Binding b) {
    // Anything other than Music or Effects, Direct included, falls to VOICE_ROWS. For example,
    // RESUME is effects row 64, giving EFFECT_ROWS + 16 * 64 = EFFECT_ROWS + 1024.
    const std::uint32_t base = b.table == M ? MUSIC_ROWS : b.table == E ? EFFECT_ROWS : VOICE_ROWS;
    return base + ROW_SIZE * b.row;
}
static_assert(row_address(BINDINGS[SoundEvent::SELECT]) == rom::address::SELECT_CUE);
static_assert(row_address(BINDINGS[SoundEvent::RESUME]) == rom::address::RESUME_CUE);
static_assert(row_address(BINDINGS[SoundEvent::RESUMED_MUSIC]) == rom::address::RESUMED_MUSIC);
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
    // For Direct the row value is narrowed to a byte and returned as the command.
    if (!base) return static_cast<std::uint8_t>(row);
    // The sum is widened to std::size_t before adding. For example, effects row 5 reads the byte
    // at EFFECT_ROWS + 80.
    return rom::byte(image, std::size_t{*base} + std::size_t{ROW_SIZE} * row);
}

Result<std::uint8_t> Table::command_at(Table table, rom::Image image, std::uint32_t address) {
    auto row = rom::byte(image, address);
    // A failed read passes its error through unchanged.
    if (!row) return row;
    return command(table, image, *row);
}

Result<std::uint8_t> SoundEvent::command(std::uint8_t event, rom::Image image) {
    // Events 46 and up are refused before BINDINGS is indexed.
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
    // The range is half-open, [first, end); first >= end yields an empty list.
    for (std::uint32_t row = first; row < end; ++row) {
        auto command = Table::command(Table::Effects, image, row);
        if (!command) return fail(command.error());
        effects.commands.push_back(*command);
    }
    return effects;
}

}  // namespace sound_events
