/*
 * Reads game option values from tables in the cartridge image and remaps pad buttons for the
 * control layouts. Each reader masks its option into range before indexing (level & 3, shurikens &
 * 7). byte() yields 0 for an address past the image, so a short image reads as zeros. remap passes
 * held and pressed through the same layout so that both masks agree on which buttons exist.
 */
#include "settings/game_options.hpp"

#include <bit>

#include "input/input.hpp"

namespace options {

namespace {

constexpr std::uint16_t bit(input::Button b) { return input::mask(b); }

constexpr std::uint16_t JUMP = bit(input::Button::Jump);
constexpr std::uint16_t ATTACK = bit(input::Button::Attack);
constexpr std::uint16_t START = bit(input::Button::Start);
constexpr std::uint16_t NINJUTSU = bit(input::Button::Ninjutsu);
constexpr std::uint16_t X = bit(input::Button::X);
constexpr std::uint16_t Y = bit(input::Button::Y);
constexpr std::uint16_t Z = bit(input::Button::Z);

// Layouts 1..3 send each face button through a byte of the control-type
// table, a mask in the pad's own order (bit 4 B, 5 C, 6 A, 7 Start); only a
// byte naming exactly one of those four buttons counts.
std::uint16_t through_table(Image image, std::uint8_t layout, std::uint16_t mask) {
    static constexpr std::uint16_t SOURCES[4] = {START, NINJUTSU, JUMP, ATTACK};
    static constexpr std::uint16_t TARGETS[4] = {ATTACK, JUMP, NINJUTSU, START};  // pad bits 4..7
    // The four face buttons are cleared and rebuilt from the table; directions, X, Y, Z and Mode
    // pass through unchanged.
    std::uint16_t out = mask & static_cast<std::uint16_t>(~(JUMP | ATTACK | START | NINJUTSU));
    for (std::uint32_t k = 0; k < 4; ++k) {
        if ((mask & SOURCES[k]) == 0) continue;
        // Each layout has four bytes, one per source in SOURCES order; for example, layout 2 reads
        // Jump's (k = 2) byte at CONTROL_TYPES + 10.
        const std::uint8_t b = byte(image, CONTROL_TYPES + 4u * layout + k);
        if (std::popcount(b) != 1) continue;
        const int n = std::countr_zero(b);
        // Bits 0 to 3 map to nothing; for example, a byte of 0x20 gives n = 5, which maps to
        // TARGETS[1], Jump.
        if (n >= 4) out |= TARGETS[n - 4];
    }
    return out;
}

constexpr std::uint16_t without_attacks(std::uint16_t mask) {
    return mask & static_cast<std::uint16_t>(~(ATTACK | NINJUTSU));
}

}  // namespace

std::uint8_t byte(Image image, std::uint32_t address) { return address < image.size() ? image[address] : 0; }

std::uint16_t GameOptions::start_ammo(Image image) const {
    if (shurikens == MELEE_ONLY) return 0;
    // Infinite ammo applies only when shurikens are allowed at all, since the melee-only check
    // comes first.
    if (infinite) return 999;
    return byte(image, START_AMMO + (shurikens & 7u));
}

std::pair<std::uint8_t, std::uint8_t> GameOptions::lives_health(Image image) const {
    const std::uint32_t l = level & 3u;
    return {byte(image, LIVES_HEALTH + 2 * l), byte(image, LIVES_HEALTH + 1 + 2 * l)};
}

std::optional<std::uint32_t> GameOptions::extra_life_step(Image image) const {
    const std::uint8_t s = byte(image, LEVEL_SELECTORS + 4u * (level & 3u));
    // Selector bits 4 and 5, shifted down to 0, 4, 8 or 12, pick one of four 4-byte entries; for
    // example, s = 0x30 reads EXTRA_LIFE_STEPS + 12.
    const std::uint32_t a = EXTRA_LIFE_STEPS + ((static_cast<std::uint32_t>(s) >> 2) & 12u);
    if (a + 4 > image.size()) return std::nullopt;
    const auto w0 = static_cast<std::uint16_t>(image[a] << 8 | image[a + 1]);
    const auto w1 = static_cast<std::uint16_t>(image[a + 2] << 8 | image[a + 3]);
    // Four BCD digits, each taken at face value.
    const std::uint32_t d = 1000u * (w0 >> 12) + 100u * ((w0 >> 8) & 15u) + 10u * ((w0 >> 4) & 15u) + (w0 & 15u);
    // A zero step, or a nonzero second word, means no extra-life step.
    if (d == 0 || w1 != 0) return std::nullopt;
    return d * 1000;
}

std::uint8_t GameOptions::continues(Image image) const {
    const std::uint8_t s = byte(image, LEVEL_SELECTORS + 4u * (level & 3u));
    // The low three bits of the same selector byte pick the continues entry.
    return byte(image, CONTINUES + (s & 7u));
}

std::pair<std::uint16_t, std::uint16_t> remap(Image image, std::uint8_t layout, std::uint16_t held,
                                              std::uint16_t pressed) {
    switch (layout) {
        case 1:
        case 2:
        case 3:
            return {through_table(image, layout, held), through_table(image, layout, pressed)};
        case 4:  // "6 BUTTON": pad A guards, B, X and Y attack, Z casts
            // In layout 4, held Attack comes only from pad A, while pressed Attack comes from B, X
            // or Y.
            return {static_cast<std::uint16_t>(without_attacks(held) | ((held & NINJUTSU) ? ATTACK : 0)),
                    static_cast<std::uint16_t>(without_attacks(pressed) |
                                               ((pressed & (ATTACK | X | Y)) ? ATTACK : 0) |
                                               ((pressed & Z) ? NINJUTSU : 0))};
        case 5:  // "DEDICATED": Y guards, B and X attack, A and Z cast
            return {static_cast<std::uint16_t>(without_attacks(held) | ((held & Y) ? ATTACK : 0)),
                    static_cast<std::uint16_t>(without_attacks(pressed) | ((pressed & (ATTACK | X)) ? ATTACK : 0) |
                                               ((pressed & (NINJUTSU | Z)) ? NINJUTSU : 0))};
        default:
            // Layout 0 and any layout above 5 pass both masks through unchanged.
            return {held, pressed};
    }
}

}  // namespace options
