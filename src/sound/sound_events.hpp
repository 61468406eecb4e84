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

// Driver commands that start no sequence: fade the music out, end the
// effects, end everything.
inline constexpr std::uint8_t FADE_OUT_COMMAND = 0xFC;
inline constexpr std::uint8_t STOP_EFFECTS_COMMAND = 0xFD;
inline constexpr std::uint8_t STOP_COMMAND = 0xFF;

// The game's 46 named sounds, numbered as game code and the enemy framework
// index them; sound_events.cpp binds each to its sound-test row. Events that
// no code of the game cues by number (the enemy framework's list holds them
// all) are named for the row they play; a second or third event on the same
// row takes a letter.
struct SoundEvent {
    static constexpr std::size_t COUNT = 46;
    // The player.
    static constexpr std::uint8_t JUMP = 0;  // a jump and a mid-air flip
    static constexpr std::uint8_t WALL_JUMP = 1;
    static constexpr std::uint8_t SHURIKEN_THROW = 2;
    static constexpr std::uint8_t PLAYER_HURT = 31;
    // Ninjutsu casts: the two voices every kind starts with, then each
    // kind's own sounds (kind 0 the shield, 1 the four strikes, 2 the high
    // jump, 3 the Mijin).
    static constexpr std::uint8_t NINJUTSU_VOICE_1 = 29;
    static constexpr std::uint8_t NINJUTSU_VOICE_2 = 30;
    static constexpr std::uint8_t NINJUTSU_SHIELD = 8;
    static constexpr std::uint8_t NINJUTSU_STRIKES_1 = 10;
    static constexpr std::uint8_t NINJUTSU_STRIKES_2 = 9;
    static constexpr std::uint8_t NINJUTSU_HIGH_JUMP = 12;
    static constexpr std::uint8_t MIJIN_STRIKE = 13;
    static constexpr std::uint8_t MIJIN_END_1 = 14;
    static constexpr std::uint8_t MIJIN_END_2 = 15;
    // Enemies: a star the forest's ninjas throw (handed to the behaviours'
    // context), the samurai's shot, the samurai leader's entrance through the
    // gate and its defeat.
    static constexpr std::uint8_t ENEMY_STAR_THROW = 16;
    static constexpr std::uint8_t SAMURAI_SHOT = 21;
    static constexpr std::uint8_t LEADER_ENTRANCE = 22;
    static constexpr std::uint8_t LEADER_DEFEAT = 23;
    // A lost life's jingle (the last life's, any other's) and its fade.
    static constexpr std::uint8_t DEATH_JINGLE_LAST = 24;
    static constexpr std::uint8_t DEATH_JINGLE = 25;
    static constexpr std::uint8_t FADE_OUT = 26;
    static constexpr std::uint8_t ROUND_2_1_MUSIC = 27;
    // The rows of the selection cue, the resume cue and the resumed music,
    // which other modules read in place (rom::address::SELECT_CUE,
    // RESUME_CUE, RESUMED_MUSIC).
    static constexpr std::uint8_t SELECT = 7;
    static constexpr std::uint8_t RESUME = 11;
    static constexpr std::uint8_t RESUMED_MUSIC = 28;
    // Named for their rows.
    static constexpr std::uint8_t EFFECT_ROW_4 = 3;
    static constexpr std::uint8_t EFFECT_ROW_3 = 4;
    static constexpr std::uint8_t EFFECT_ROW_26 = 5;
    static constexpr std::uint8_t EFFECT_ROW_6 = 6;
    static constexpr std::uint8_t EFFECT_ROW_1 = 17;
    static constexpr std::uint8_t EFFECT_ROW_18 = 18;
    static constexpr std::uint8_t EFFECT_ROW_1_B = 19;
    static constexpr std::uint8_t EFFECT_ROW_8 = 20;
    static constexpr std::uint8_t EFFECT_ROW_49 = 32;
    static constexpr std::uint8_t VOICE_ROW_19 = 33;
    static constexpr std::uint8_t VOICE_ROW_6 = 34;
    static constexpr std::uint8_t VOICE_ROW_10 = 35;
    static constexpr std::uint8_t VOICE_ROW_10_B = 36;
    static constexpr std::uint8_t VOICE_ROW_18 = 37;
    static constexpr std::uint8_t VOICE_ROW_6_B = 38;
    static constexpr std::uint8_t VOICE_ROW_14 = 39;
    static constexpr std::uint8_t EFFECT_ROW_8_B = 40;
    static constexpr std::uint8_t EFFECT_ROW_39 = 41;
    static constexpr std::uint8_t EFFECT_ROW_39_B = 42;
    static constexpr std::uint8_t EFFECT_ROW_39_C = 43;
    static constexpr std::uint8_t VOICE_ROW_14_B = 44;
    static constexpr std::uint8_t EFFECT_ROW_18_B = 45;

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
