#pragma once

// Cartridge addresses that more than one module reads. A table one module
// alone reads keeps its address in that module.

#include <cstdint>

namespace rom::address {

// Sound: the row tables that name music ($81..) and effects ($9D..), the Z80
// program the samples are relative to, the music and effect header tables and
// the upper sample descriptors.
inline constexpr std::uint32_t MUSIC_ROWS = 0x5986;
inline constexpr std::uint32_t EFFECT_ROWS = 0x5B56;
inline constexpr std::uint32_t SOUND_PROGRAM = 0x6AD3E;
inline constexpr std::uint32_t MUSIC_HEADERS = 0x6CE3C;
inline constexpr std::uint32_t EFFECT_HEADERS = 0x6CF2C;
inline constexpr std::uint32_t HIGH_SAMPLES = 0x78D86;
// The voice rows, laid out like the music and effect rows.
inline constexpr std::uint32_t VOICE_ROWS = 0x5F76;
// Row bytes read in place: the title's music (music row 13), the music the
// game resumes when the driver reports (music row 16), the selection and
// counting cue (effect row 11: the pause's ninjutsu change, the tallies, the
// Mode button, the riding mode's warning), the pause's cue (effect row 14,
// also the invincible option's) and the resume cue (effect row 64, also the
// end of the four-strike ninjutsu's wait).
inline constexpr std::uint32_t TITLE_MUSIC = 0x5A56;
inline constexpr std::uint32_t RESUMED_MUSIC = 0x5A86;
inline constexpr std::uint32_t SELECT_CUE = 0x5C06;
inline constexpr std::uint32_t PAUSE_CUE = 0x5C36;
inline constexpr std::uint32_t RESUME_CUE = 0x5F56;

// The option tables: per level the lives and health bytes, and the eight
// starting shuriken counts.
inline constexpr std::uint32_t LIVES_HEALTH = 0x615E;
inline constexpr std::uint32_t START_SHURIKENS = 0x6174;

// Text and the HUD: the character map, the 1-bit font art and the HUD's
// frame words.
inline constexpr std::uint32_t CHARACTER_MAP = 0x48E2;
inline constexpr std::uint32_t FONT_ART = 0x3A000;
inline constexpr std::uint32_t HUD_FRAME_WORDS = 0xA498;
// The Japanese font, in the rebuilt image's second MiB.
inline constexpr std::uint32_t JAPANESE_GLYPHS = 0x13ABDA;

// The sine table: one turn in 1024 steps.
inline constexpr std::uint32_t SINE = 0x9748;
// 65 pairs of signed words, the cosine and sine of i/128 of a turn in units
// of 1/4096: the bosses' half turn of directions, the Karura's turns and the
// flyer's sway.
inline constexpr std::uint32_t HALF_TURN = 0x34A00;

// The per-stage scroll routine words, 8 bytes per round, 2 per substage; the
// rebuilt Japanese image translates the first of them after the others.
inline constexpr std::uint32_t SCROLL_ROUTINES = 0x1D5A;
// Scroll routines whose planes the viewer moves by itself: plane A's rows
// ripple ($207C), plane B's columns drift in parallax ($261C), plane B's even
// and odd lines drift apart ($2710), and the counter with a sine bob ($27AA).
inline constexpr std::uint16_t RIPPLE_SCROLL = 0x207C;
inline constexpr std::uint16_t PARALLAX_SCROLL = 0x261C;
inline constexpr std::uint16_t LINE_SCROLL = 0x2710;
inline constexpr std::uint16_t SWAY_SCROLL = 0x27AA;

// Combat: the frame list the impacts and the stage objects' smoke step
// through, and the damage bytes of shots by object code (the combat state's
// shots take entry 4, flames entry 3).
inline constexpr std::uint32_t IMPACT_FRAMES = 0x36878;
inline constexpr std::uint32_t SHOT_DAMAGE = 0x1FBF6;
// One byte per player pose, 74 of them: boss 1 reads them as pushes, boss 7
// as the poses it reacts to.
inline constexpr std::uint32_t POSE_PUSHES = 0x344EC;

// Enemy data several kinds read: the defeat jingle's music row byte and the
// wait after it (the round-2 guard, the commando), the hit flash's length
// (the round-4 guard, the commando), the launch a kill knocks a forest ninja
// and the circler away with (vertical speed long, gravity word, horizontal
// speed long), the chain-sickle's slash and the slasher's blade mapping, the
// hurt countdown of the round-7 battery and launcher, the six offsets shots
// leave from (the forest's ninjas, the riders, the circler), and the byte
// naming the effect row of the second shared explosion's sound (also the
// round-2 guard's and the commando's).
inline constexpr std::uint32_t JINGLE_WAIT = 0x13B2E;
inline constexpr std::uint32_t JINGLE = 0x13B37;
inline constexpr std::uint32_t HIT_FLASH_TIME = 0x13B5C;
inline constexpr std::uint32_t KNOCK_VY = 0x14D5A;
inline constexpr std::uint32_t KNOCK_GRAVITY = 0x14D62;
inline constexpr std::uint32_t KNOCK_VX = 0x14D68;
inline constexpr std::uint32_t BLADE_MAPPING = 0x1AC56;
inline constexpr std::uint32_t DEVICE_HURT_TICKS = 0x1B388;
inline constexpr std::uint32_t SHOT_OFFSETS = 0x1D1CE;
inline constexpr std::uint32_t EXPLOSION_B_SOUND = 0x36D97;
// Fragments: the frame list, the three launch angles, the rise and the
// gravity of the stage objects' flames and the grenadier's fragments.
inline constexpr std::uint32_t FRAGMENT_FRAMES = 0x1D0D4;
inline constexpr std::uint32_t FRAGMENT_ANGLES = 0x1D0E2;
inline constexpr std::uint32_t FRAGMENT_RISE = 0x1D10E;
inline constexpr std::uint32_t FRAGMENT_GRAVITY = 0x1D170;
// The life and mapping of the sparks the laser room's emitters orbit and the
// brain boss drops.
inline constexpr std::uint32_t SPARK_LIFE = 0x262C8;
inline constexpr std::uint32_t SPARK_MAPPING = 0x262CE;
// The pickups' drift speed word (the round-2 pickups, the gunboat's).
inline constexpr std::uint32_t PICKUP_SPEED = 0x36208;

// The player's frame table.
inline constexpr std::uint32_t PLAYER_FRAMES = 0x23ADE;
// The speed word the horse's wreck and a spear that struck the floor are
// thrown back at.
inline constexpr std::uint32_t THROWN_BACK_SPEED = 0x1ED6;

// HUD: its art block (a resident block of the combat's art) and its colour
// line, which the gunboat's hit flash restores.
inline constexpr std::uint32_t HUD_ART = 0x3BFFA;
inline constexpr std::uint32_t HUD_PALETTE = 0x42122;

// Bosses whose planes the stage draws: the Hydra's resting x and the y it
// rises to (16.16 longs, the corridor takes their high words), the routine
// that lays out the gunboat's first hull, and the mech's hurt and charge
// colour lines (the palettes after its fade).
inline constexpr std::uint32_t HYDRA_REST_X = 0x2C1FA;
inline constexpr std::uint32_t HYDRA_RISE_Y = 0x2C302;
inline constexpr std::uint32_t GUNBOAT_HULL = 0x2DC18;
inline constexpr std::uint32_t MECH_HURT_PALETTE = 0x427C2;
inline constexpr std::uint32_t MECH_CHARGE_PALETTE = 0x428C2;

// The colour lines palette loads copy from.
inline constexpr std::uint32_t COLOUR_LINES = 0x42062;
// The colour line an object art list's entry $F8 loads; the forest's enemies
// take its first eight colours.
inline constexpr std::uint32_t OBJECT_F8_LINE = 0x43012;

// The art bank pointers: resident art at $80000, the object art lists at
// $80008, a stage's foreground and background art lists at $80010 and $80014,
// and the resident blocks' table at $8001C.
inline constexpr std::uint32_t ART_BANKS = 0x80000;
inline constexpr std::uint32_t OBJECT_ART_LISTS = 0x80008;
inline constexpr std::uint32_t FOREGROUND_ART = 0x80010;
inline constexpr std::uint32_t BACKGROUND_ART = 0x80014;
inline constexpr std::uint32_t RESIDENT_BLOCKS = 0x8001C;

}  // namespace rom::address
