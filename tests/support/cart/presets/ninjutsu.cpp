/*
 * Registers the "ninjutsu" preset, which first applies "combat-ready" and then writes the header's
 * constant tables at their fixed addresses, each row at a fixed stride from its table's base.
 */
#include "support/cart/presets/ninjutsu.hpp"

#include "support/cart/cartridge.hpp"

namespace support::ninjutsu {

namespace {

void tables(Cartridge& cart) {
    cart.preset("combat-ready");
    // Step k goes to LIFT_STEPS + 2k, so the 32 steps fill 64 bytes; step 3, for example, writes 7
    // at LIFT_STEPS + 6.
    for (std::uint32_t k = 0; k < 32; ++k) cart.word(LIFT_STEPS + 2 * k, static_cast<std::uint16_t>(lift_step(k)));
    for (std::uint32_t r = 0; r < RISE.size(); ++r)
        for (std::uint32_t i = 0; i < 4; ++i) cart.word(RISE_ROWS + 8 * r + 2 * i, static_cast<std::uint16_t>(RISE[r][i]));
    for (std::uint32_t r = 0; r < BURST.size(); ++r)
        for (std::uint32_t i = 0; i < 3; ++i) cart.word(BURST_ROWS + 8 * r + 2 * i, static_cast<std::uint16_t>(BURST[r][i]));
    cart.words(TINT_COLOURS, TINT);
    for (std::uint32_t r = 0; r < SHARDS.size(); ++r)
        for (std::uint32_t i = 0; i < 6; ++i) cart.word(SHARD_ROWS + 16 * r + 2 * i, static_cast<std::uint16_t>(SHARDS[r][i]));
    for (std::uint32_t r = 0; r < BURST_FRAMES_ROWS.size(); ++r)
        cart.words(BURST_FRAMES + 4 * r, BURST_FRAMES_ROWS[r]);
    cart.words(SPARK_MAPPINGS, SPARKS);
    cart.words(FLASH_A, FLASH_A_COLOURS);
    cart.words(FLASH_B, FLASH_B_COLOURS);
    // The sway values -2..2 go in as two's-complement bytes, so i = 0 writes 0xFE and i = 4 writes
    // 0x02.
    for (std::uint32_t i = 0; i < 64; ++i) cart.byte(PILLAR_WAVE + i, static_cast<std::uint8_t>(wave(i)));
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("ninjutsu",
                         "combat-ready plus the magics' lift steps, pillar, fragment and shard rows, tint and flash "
                         "colours, fragment frames, spark mappings and the pillars' sway bytes",
                         tables);

}  // namespace support::ninjutsu
