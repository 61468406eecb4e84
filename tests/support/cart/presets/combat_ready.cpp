/*
 * Builds the "combat-ready" preset: it runs seven other presets, then adds art blocks, direction
 * and spread words, the ninjutsu count and weapon mappings. Each art block is a header of two
 * words (first tile, count minus one) followed by its Corlith-compressed tiles, which are
 * generated from the block's seed. Blocks with a fixed address are written in place, and the rest
 * are allocated and hooked into art-table entries.
 */
#include "support/cart/presets/combat_ready.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/effects.hpp"

namespace support::combat_ready {

namespace {

constexpr std::uint32_t SPREAD_VELOCITIES = 0x24E92;
constexpr std::uint32_t DIRECTIONS = 0x24BA8;
// Entries of the table at $80000: the hero's block, the powered block and
// the roots up to offset 20.
constexpr std::size_t ROOT_ENTRIES = 8;

std::uint32_t place_block(Cartridge& cart, const Block& block) {
    // The tiles are encoded here only to size the allocation. write_block builds and encodes them
    // again when it writes.
    const auto tiles = block_tiles(block);
    // The 4 bytes hold the block's two header words.
    const std::uint32_t at = cart.allocate(4 + encode_corlith(tiles).size());
    write_block(cart, at, block);
    return at;
}

void combat_ready(Cartridge& cart) {
    for (const char* name : {"stage", "combat-records", "enemy-data", "player-frames", "hud", "sound", "option-tables"})
        cart.preset(name);

    cart.art_table(RESIDENT_BANK, RESIDENT.size());
    // Resident entry i goes at byte offset 4 × i, one long per block.
    for (std::size_t i = 0; i < RESIDENT.size(); ++i)
        cart.art_table_entry(RESIDENT_BANK, static_cast<std::uint32_t>(4 * i), place_block(cart, RESIDENT[i]));
    for (std::size_t i = 0; i < FIXED.size(); ++i) write_block(cart, FIXED_AT[i], FIXED[i]);
    cart.art_table(address::PLAYER_TILES_BANK, ROOT_ENTRIES);
    // Offset 4 is the powered block. The ROOTS entries give their own offsets, within the eight
    // entries reserved above.
    cart.art_table_entry(address::PLAYER_TILES_BANK, 4, place_block(cart, POWERED));
    for (const auto& [offset, block] : ROOTS) cart.art_table_entry(address::PLAYER_TILES_BANK, offset, place_block(cart, block));

    cart.words(SPREAD_VELOCITIES, SPREAD_WORDS);
    cart.words(DIRECTIONS, direction_words());
    cart.byte(address::NINJUTSU_COUNT, NINJUTSU_COUNT);
    for (const WeaponMapping& w : WEAPON_MAPPINGS)
        combat::write_mapping(cart, w.number, combat::MappingDef{w.box, {{-4, -4, WEAPON_TILE, 0}}});
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("combat-ready",
                         "stage, combat records, enemy data, the hero's frames, HUD, sound and the option tables (the "
                         "start lives, health and shurikens), plus the resident, powered and alternate object art, the "
                         "fixed art blocks, weapon constants, ninjutsu count, the magics' root blocks: what a part's "
                         "combat state loads",
                         combat_ready);

std::array<std::uint16_t, 28> direction_words() {
    std::array<std::uint16_t, 28> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint16_t>((i % 8) | (i >= 14 ? 0x0800 : 0) | (i % 7 == 3 ? 0x1000 : 0));
    return out;
}

std::vector<std::uint8_t> block_tiles(const Block& block) { return effects::art_tiles(block.seed, block.count); }

void write_block(Cartridge& cart, std::uint32_t at, const Block& block) {
    // A count of 0 wraps the stored word to 0xFFFF.
    cart.words(at, {block.first, static_cast<std::uint16_t>(block.count - 1)});
    cart.corlith(at + 4, block_tiles(block));
}

}  // namespace support::combat_ready

