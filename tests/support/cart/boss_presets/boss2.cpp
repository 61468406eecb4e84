/*
 * Builds round 2's flyer boss preset. install_data writes two tables of constants, each entry to
 * its own address, then an animation table built from SPEEDS and FRAME_COUNTS, and then several
 * generated tables whose values encode their own indices. flyer applies the "combat-records"
 * preset, rewrites round index 1's boss record to jump to ROUTINE, and then calls install_data.
 * The registration at the end names the preset "boss2".
 */
#include "support/cart/boss_presets/boss2.hpp"

#include <vector>

#include "support/cart/boss_presets/bosses.hpp"

namespace support::boss2 {

namespace {

// The animations' offset table: 13 words, each an offset from this address.
constexpr std::uint32_t ANIMATIONS = 0x2BE92;
// Where the animations go: between the words the routine reads after the
// offset table ($2BF32 and $2BFAC).
constexpr std::uint32_t ANIMATION_DATA = 0x2BF34;
// The first byte of each of the 13 animation sequences.
constexpr std::array<std::uint8_t, 13> SPEEDS = {0x10, 0x10, 2, 0x20, 0x10, 0x20, 0x10, 2, 0x10, 0x20, 2, 0x40, 0x10};

struct Word {
    std::uint32_t addr;
    std::uint16_t word;
};

struct Byte {
    std::uint32_t addr;
    std::uint8_t byte;
};

// A signed value as its 16-bit two's-complement word: w(-4) is 0xFFFC.
constexpr std::uint16_t w(std::int32_t v) { return static_cast<std::uint16_t>(v); }

// The constants, each at its own address.
constexpr Word WORDS[] = {
    {0x2BE7E, BASE_MAPPING},
    {0x2BE8A, FLASH_MAPPINGS[0]}, {0x2BE8C, FLASH_MAPPINGS[1]}, {0x2BE8E, FLASH_MAPPINGS[2]}, {0x2BE90, FLASH_MAPPINGS[3]},
    {0x25F26, 2}, {0x25F24, 3}, {0x25F22, 4}, {0x25F20, 5},
    {0x26114, BOMB_MAPPING}, {0x25E56, BULLET_MAPPING}, {0x25F2A, SHELL_MAPPING},
    {0x25F48, w(-4)}, {0x25F5C, 0x0800},
    {0x2623C, 0x0280}, {0x2629E, 3}, {0x262A8, 0x0284},
    {0x25F7C, SHELL_FRAMES}, {0x25F90, SHELL_PERIOD_WORD}, {0x25FE6, 16}, {0x25FB2, w(SHELL_LINE)},
    {0x25E7C, w(BULLET_LINE)},
    {0x2635A, 0x0290},
    {0x2B2EC, w(START_HEALTH)},
    {0x2B2CE, w(HOME_X)}, {0x2B2DA, w(HOME_Y)}, {0x2B2E2, w(SPIRAL_RADIUS)}, {0x2B50C, w(SPIRAL_END)},
    {0x2B64A, w(HOVER_TIME)}, {0x2B652, 24}, {0x2B5FA, 3}, {0x2B658, 6},
    {0x2B5F4, 100}, {0x2B600, 220}, {0x2B610, 300}, {0x2B61A, 360},
    {0x2B58C, 0x0300}, {0x2B592, 9}, {0x2BFB2, 0x2400}, {0x2BFAC, 0x0310}, {0x2BFC4, 7},
    {0x2BC92, 10}, {0x2BC98, 4}, {0x2BCB8, 12}, {0x2BCBE, 5}, {0x2BCCE, 14}, {0x2BCD4, 3},
    {0x2BBD6, 6}, {0x2BCFE, 11}, {0x2BCEC, 0x0320},
    {0x2BC42, 24}, {0x2BBF0, 320}, {0x2BC16, 0x0150}, {0x2BC32, 250},
    {0x2B6AC, 290}, {0x2B696, 0x0608}, {0x2B69C, 2}, {0x2B75C, 0x0610},
    {0x26120, 12}, {0x2B6E4, 4}, {0x2B6DC, 3},
    {0x2B818, 10}, {0x2B8DC, 60}, {0x2B920, 1}, {0x2B918, 6},
    {0x26510, 0x0340}, {0x26516, 2}, {0x26536, w(-2)}, {0x2653E, 15}, {0x2651C, 5},
    {0x2B9BA, w(DIVE_DEPTH)}, {0x2B9D6, w(SPREAD_DELAY)}, {0x2BA3C, w(DIVE_TOP)}, {0x2BA74, w(DIVE_REST)},
    {0x2B77E, FILL_COLOUR},
    {0x2B41C, w(WRECK_LEFT)}, {0x2B424, w(WRECK_RIGHT)}, {0x2B438, w(WRECK_FLOOR)}, {0x2B40C, 0x2000},
    {0x2B412, w(-3)},
    {0x2B212, HURT_GUARD}, {0x2B37A, RECOVERY_GUARD},
    {0x2643A, 10}, {0x26418, 0x02A0}, {0x26440, 4},
    {0x263B8, 0x0294}, {0x2BF32, 3}, {0x2637E, 12},
    {0x2B876, 0x0300}, {0x2B880, 2}, {0x2B884, 16}, {0x2B7D6, 0x40},
};

constexpr Byte BYTES[] = {
    {0x25E62, 3}, {0x2611A, 4}, {0x25F36, 5},
    {0x2B927, 3}, {0x2B92B, 14}, {0x2651F, 1},
    {0x2B128, 20}, {0x2B129, 12}, {0x2B1CD, CONTACT}, {0x2B1C5, FLASH_CONTACT}, {0x2B29D, CAP_BYTE},
    {0x2BEE3, 2}, {0x2BF0F, 1},
    // Sound rows: the destroyed sound is a music row, the rest effect rows.
    {0x26057, 13}, {0x2B2F5, 1}, {0x2B231, 2}, {0x2B33D, 3}, {0x2B341, 4}, {0x2B3EB, 5}, {0x2B493, 6},
    {0x2B74D, 7}, {0x26137, 8}, {0x2B7C1, 9}, {0x2B8FD, 10}, {0x2B9DF, 11}, {0x2BCA1, 12},
};

}  // namespace

// The 0x0EEE mask keeps bits 1 to 3 of each of the low three nibbles: p = 1, c = 3 gives 0x26, and
// p = 0, c = 15 gives 0x1E & 0x0EEE = 0x0E.
std::uint16_t health_colour(std::size_t p, std::size_t c) { return static_cast<std::uint16_t>((0x20 * p + 2 * c) & 0x0EEE); }

void install_data(Cartridge& cart) {
    for (const Word& x : WORDS) cart.word(x.addr, x.word);
    for (const Byte& x : BYTES) cart.byte(x.addr, x.byte);

    std::vector<std::uint8_t> frames;
    // Each sequence is its speed byte, then FRAME_COUNTS[j] frame numbers 4j + k, then 0xFF. The
    // first offset is 0x2BF34 - 0x2BE92 = 0xA2.
    for (std::size_t j = 0; j < SPEEDS.size(); ++j) {
        cart.word(static_cast<std::uint32_t>(ANIMATIONS + 2 * j),
                  static_cast<std::uint16_t>(ANIMATION_DATA + frames.size() - ANIMATIONS));
        frames.push_back(SPEEDS[j]);
        for (std::size_t k = 0; k < FRAME_COUNTS[j]; ++k) frames.push_back(static_cast<std::uint8_t>(4 * j + k));
        frames.push_back(0xFF);
    }
    // The sequences are written after WORDS and BYTES, so they must end before the word at $2BFAC
    // or they overwrite it.
    cart.bytes(ANIMATION_DATA, frames);

    // Shrapnel: eight pairs of signed bytes.
    cart.bytes(0x26068, {0xFE, 0xFD, 0xFF, 0xFD, 0x00, 0xFC, 0x01, 0xFD, 0x02, 0xFD, 0xFD, 0x00, 0x03, 0x00, 0x00, 0x02});
    // Eight records of four words at an 8-byte stride: k = 0 gives -4, -2, 0, 0x1000.
    for (std::uint32_t k = 0; k < 8; ++k)
        cart.words(0x263C6 + 8 * k, {w(static_cast<std::int32_t>(k) - 4), w(-static_cast<std::int32_t>(k) - 2), 0,
                                     0x1000});
    // Five rows of seven words at a 14-byte stride. Word (k, c) holds 0x100k + c, so a read shows
    // which cell it came from.
    for (std::uint32_t k = 0; k < 5; ++k)
        for (std::uint32_t c = 0; c < 7; ++c) cart.word(0x2BDAA + 14 * k + 2 * c, w(static_cast<std::int32_t>(0x100 * k + c)));
    // Sixteen bytes, each 14 times (3k mod 5): k = 2 gives 14 and k = 3 gives 56.
    for (std::uint32_t k = 0; k < 16; ++k) cart.byte(0x2BDF0 + k, static_cast<std::uint8_t>(14 * ((k * 3) % 5)));
    // Eight pairs of words, 0x0A00 + k and 0x0B00 + k.
    for (std::uint32_t k = 0; k < 8; ++k) cart.words(0x2BE00 + 4 * k, {w(static_cast<std::int32_t>(0x0A00 + k)), w(static_cast<std::int32_t>(0x0B00 + k))});
    // Eleven palettes of 16 colour words, 32 bytes apart from $2AFA4.
    for (std::uint32_t p = 0; p < 11; ++p)
        for (std::uint32_t c = 0; c < 16; ++c) cart.word(0x2AFA4 + 32 * p + 2 * c, health_colour(p, c));
}

namespace {

void flyer(Cartridge& cart) {
    // The sparks' life and tile words ($262C8, $262CE) are the ones the laser
    // rooms' orbiting sparks read: the combat records write them.
    cart.preset("combat-records");
    // As with round 1, only the default record's routine changes.
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    install_data(cart);
}

}  // namespace

// Registers flyer under "boss2" with its description.
SUPPORT_CARTRIDGE_PRESET("boss2",
                         "the stage preset plus round index 1's boss record, its Boss_Jumps entry to $2B104 and the "
                         "flyer's data", flyer);

}  // namespace support::boss2
