#pragma once

// The builder's own table of the cartridge addresses that more than one
// preset writes, or that the builder itself needs. It is written from the
// cartridge's layout and never taken from the program's sources: were an
// address wrong on one side, the tests fail instead of agreeing with it.
// Addresses only one preset uses stay in that preset's file.

#include <cstdint>

namespace support::address {

// The header text "TOHL", and the byte that reads "J" on the Japanese release.
inline constexpr std::uint32_t HEADER_TEXT = 0x100;
inline constexpr std::uint32_t REGION_BYTE = 0x1F0;

// The CRC-32 of each supported dump.
inline constexpr std::uint32_t CRC_US = 0x5381506F;
inline constexpr std::uint32_t CRC_EU = 0x0B6D3EB5;
inline constexpr std::uint32_t CRC_JP = 0x5B412816;

// Colour lines of 16 words: the stage's palettes and the front end's and
// HUD's palettes 0..7 are lines of this one table.
inline constexpr std::uint32_t COLOUR_LINES = 0x42062;

// Sprite mappings: 960 offset words relative to the table, the mappings
// themselves after them and within 64 KiB of the table's start.
inline constexpr std::uint32_t SPRITE_MAPPINGS = 0x43222;
inline constexpr std::uint32_t SPRITE_MAPPING_COUNT = 960;
inline constexpr std::uint32_t SPRITE_MAPPING_DATA = SPRITE_MAPPINGS + 2 * SPRITE_MAPPING_COUNT;
inline constexpr std::uint32_t SPRITE_MAPPING_END = SPRITE_MAPPINGS + 0x10000;

// Art banks: pointers at $80000 + bank. Banks 0, $10 and $14 lead to tables
// of pointers (the hero's resident tiles; foreground and background art);
// banks 4, 8 and $C to the stage's art headers, object art and boss art.
inline constexpr std::uint32_t ART_BANKS = 0x80000;
inline constexpr std::uint32_t PLAYER_TILES_BANK = 0x00;
inline constexpr std::uint32_t ART_HEADERS_BANK = 0x04;
inline constexpr std::uint32_t OBJECT_ART_BANK = 0x08;
inline constexpr std::uint32_t BOSS_ART_BANK = 0x0C;
inline constexpr std::uint32_t FOREGROUND_BANK = 0x10;
inline constexpr std::uint32_t BACKGROUND_BANK = 0x14;

// The hero's animation tables: sequence offsets relative to the pointer
// table, the sequences between it and the frame table, whose entries are
// each frame's mapping number and the offset of its DMA records.
inline constexpr std::uint32_t SEQUENCE_POINTERS = 0x235F6;
inline constexpr std::uint16_t FIRST_SEQUENCE_OFFSET = 152;
inline constexpr std::uint32_t FRAME_TABLE = 0x23ADE;
inline constexpr std::uint32_t DMA_RECORDS = 0x23E06;
inline constexpr std::uint32_t CEILING_STEPS = 0x2028E;
inline constexpr std::uint32_t CEILING_FRAMES = 0x202B2;
inline constexpr std::uint32_t ANIMATION_COUNT = 76;
inline constexpr std::uint32_t FRAME_COUNT = 202;

// The sound test's rows of 16 bytes: a command, a zero, a 14-byte name. A
// palette routine plays the command of one effect row.
inline constexpr std::uint32_t MUSIC_ROWS = 0x5986;
inline constexpr std::uint32_t EFFECT_ROWS = 0x5B56;
inline constexpr std::uint32_t VOICE_ROWS = 0x5F76;

// The stage tables: the number of rounds, the round pointers, and each
// round's pointer to its per-substage object-list tables.
inline constexpr std::uint32_t ROUND_COUNT = 0x688A;
inline constexpr std::uint32_t ROUND_TABLE = 0x688C;
inline constexpr std::uint32_t OBJECT_LISTS = 0x41EFA;

// Palette sets of four colour-line numbers each: the font's, the intro's,
// the round screens' and the ending's scenes pick their lines here.
inline constexpr std::uint32_t PALETTE_SETS = 0x41F1A;

// The damage of each shot, one byte per damage code.
inline constexpr std::uint32_t SHOT_DAMAGE = 0x1FBF6;

// The byte that gives the casts a life starts with.
inline constexpr std::uint32_t NINJUTSU_COUNT = 0x6185;

// A word inside the horse stage's scroll routine that two objects read as a
// speed: the horse wreck's, and the round-2 spear's bounce.
inline constexpr std::uint32_t SCROLL_ROUTINE_SPEED = 0x1ED6;

}  // namespace support::address
