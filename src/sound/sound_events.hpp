#pragma once

// The names game code uses for sounds, resolved through the cartridge's
// sound-test tables.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "cart/addresses.hpp"
#include "base/result.hpp"
#include "cart/rom.hpp"

namespace sound_events {

// A sound-test table: 16-byte rows, byte 0 the command, bytes 2..15 a name.
class Table {
public:
    enum Kind : std::uint8_t { Music = 0, Effects = 1, Voices = 2, Direct = 3 };

    constexpr Table(Kind kind) : kind_(kind) {}
    // Tables as the cartridge numbers them: 0 music, 1 effects, 2 voices;
    // any other number means the row value is the command itself.
    static constexpr Table from_index(unsigned index) {
        return Table(index == 0 ? Music : index == 1 ? Effects : index == 2 ? Voices : Direct);
    }

    constexpr Kind kind() const { return kind_; }
    // The table's address, none for Direct.
    std::optional<std::uint32_t> address() const;

    // Byte 0 of a row, or the row value itself for Direct.
    static Result<std::uint8_t> command(Table table, rom::Image image, std::uint32_t row);
    // The row byte stored at `address`, then as `command`.
    static Result<std::uint8_t> command_at(Table table, rom::Image image, std::uint32_t address);

    friend constexpr bool operator==(Table, Table) = default;

private:
    Kind kind_;
};

inline constexpr std::uint32_t MUSIC_ROWS = rom::address::MUSIC_ROWS;
inline constexpr std::uint32_t EFFECT_ROWS = rom::address::EFFECT_ROWS;
inline constexpr std::uint32_t VOICE_ROWS = rom::address::VOICE_ROWS;
inline constexpr std::uint32_t ROW_SIZE = 16;
inline constexpr std::size_t MUSIC_ROW_COUNT = 29;

// The game's 46 named sounds, numbered as game code and the enemy framework
// index them.
struct SoundEvent {
    static constexpr std::size_t COUNT = 46;
    static constexpr std::uint8_t DEATH_JINGLE_LAST = 24;
    static constexpr std::uint8_t DEATH_JINGLE = 25;
    static constexpr std::uint8_t FADE_OUT = 26;
    static constexpr std::uint8_t ROUND_2_1_MUSIC = 27;

    static Result<std::uint8_t> command(std::uint8_t event, rom::Image image);
};

// The command bytes of all events, in event order.
struct Cues {
    std::array<std::uint8_t, SoundEvent::COUNT> commands{};

    static Result<Cues> load(rom::Image image);
    std::uint8_t operator[](std::size_t event) const { return commands[event]; }
};

// The command bytes of a range of effects-table rows.
struct Effects {
    std::vector<std::uint8_t> commands;

    static Result<Effects> load(rom::Image image, std::uint32_t first, std::uint32_t end);
};

}  // namespace sound_events
