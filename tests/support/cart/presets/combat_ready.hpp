#pragma once

// The "combat-ready" preset: every table a stage part's combat state reads
// when it loads, on top of the stage, combat records, enemy data, the hero's
// frames, the HUD (whose art is the first fixed block), sound and the option
// tables (a part starts with level 0's lives and health and the first
// starting shuriken count, support/cart/presets/game.hpp): the
// resident and powered object art, the other blocks at fixed
// addresses, the weapon constants, the ninjutsu count and the ninjutsu
// magics' root blocks.
//
// Blocks are (first tile, tile count); their tiles are `effects::art_tiles`
// of the block's seed, so tests can tell which block a stored tile came from.

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::combat_ready {

struct Block {
    std::uint16_t first = 0;
    std::uint16_t count = 1;
    std::uint32_t seed = 0;
};

// The resident art's table at $8001C: the eighth block is the alternate art.
inline constexpr std::uint32_t RESIDENT_BANK = 0x1C;
inline constexpr std::array<Block, 8> RESIDENT{{{0x400, 2, 10},
                                                 {0x408, 2, 11},
                                                 {0x410, 2, 12},
                                                 {0x418, 2, 13},
                                                 {0x420, 2, 14},
                                                 {0x428, 2, 15},
                                                 {0x430, 2, 16},
                                                 {0x480, 2, 17}}};
// The blocks at fixed addresses after the first, which is the HUD's art (the
// font preset's); the second overwrites the second tile of the alternate
// block in the resident store only. The last two are the two choices of
// mode bit 7.
inline constexpr std::array<std::uint32_t, 5> FIXED_AT{0x3C422, 0x3C4B8, 0x3C4EC, 0x3C570, 0x3C646};
inline constexpr std::array<Block, 5> FIXED{{{0x510, 2, 21}, {0x481, 1, 22}, {0x530, 2, 23}, {0x540, 2, 24},
                                              {0x548, 2, 25}}};
// Entry 1 of the table at $80000 (entry 0 is the hero's resident block):
// the powered art, over the alternate block's tiles.
inline constexpr Block POWERED{0x480, 2, 30};
// The ninjutsu magics' root blocks at byte offsets 8, 16 and 20 of that table.
inline constexpr std::array<std::pair<std::uint32_t, Block>, 3> ROOTS{
    {{8, {0x600, 2, 40}}, {16, {0x610, 2, 41}}, {20, {0x620, 2, 42}}}};

// The weapon constants.
inline constexpr std::array<std::uint16_t, 16> SPREAD_WORDS{0x1000, 0x0000, 0x0F00, 0x0200, 0x0D00, 0x0600, 0x0A00,
                                                            0x0A00, 0x0600, 0x0D00, 0x0200, 0x0F00, 0x0000, 0x1000,
                                                            0xFFF0, 0x0010};
std::array<std::uint16_t, 28> direction_words();
// No casts at the start of a life, as in the game runs before the byte was read.
inline constexpr std::uint8_t NINJUTSU_COUNT = 0;

// The shield's transfer list at $2454A is one of the hero frames' transfer
// records (the player-frames preset's): one tile to this tile index. Its
// mappings 98, 99, 134 and 135 are hero frame mappings there too.
inline constexpr std::uint16_t SHIELD_TILE = 186;

// The weapons' mappings: the shuriken's (202) and the boxes of the sword's
// kinds (210 to 216, by `combat::weapons::SWORD_BOX_MAPPING`), each a hit box
// (x, y, half width, half height) around one 8x8 piece of the resident art.
// The builder's enemies have boxes centred on their feet: the shuriken's box
// hangs 24 pixels below the star so that a star thrown standing meets them.
struct WeaponMapping {
    std::uint16_t number = 0;
    std::array<std::uint8_t, 4> box{};
};
inline constexpr std::array<WeaponMapping, 7> WEAPON_MAPPINGS{{{202, {0, 24, 4, 8}},
                                                               {210, {8, 24, 16, 24}},
                                                               {211, {8, 24, 20, 24}},
                                                               {213, {0, 16, 16, 24}},
                                                               {214, {8, 8, 20, 16}},
                                                               {215, {0, 0xF0, 12, 16}},
                                                               {216, {8, 8, 20, 16}}}};
inline constexpr std::uint16_t WEAPON_TILE = 0x0400;

// The tiles of a block, as stored.
std::vector<std::uint8_t> block_tiles(const Block& block);
// A block's words and corlith stream at `at`.
void write_block(Cartridge& cart, std::uint32_t at, const Block& block);

}  // namespace support::combat_ready
