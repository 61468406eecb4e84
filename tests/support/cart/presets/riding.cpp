/*
 * Registers the "riding" preset, which writes the riding stages' two warning lists and the
 * constants of the thrown rider, the horse wreck and the slash boards at fixed addresses. It also
 * builds a "game" image with the guard at zero health and caches it for tests.
 */
#include "support/cart/presets/riding.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"

namespace support::riding {

namespace {

void riding(Cartridge& cart) {
    // The early list has one trigger, so its end word at +2 makes the list 4 bytes long and the
    // late list starts right after it.
    cart.words(EARLY_WARNINGS, EARLY_TRIGGERS).word(EARLY_WARNINGS + 2, 0xFFFF);
    // The late list's end word goes right after its three triggers, at LATE_WARNINGS + 6.
    cart.words(LATE_WARNINGS, LATE_TRIGGERS).word(LATE_WARNINGS + 2 * LATE_TRIGGERS.size(), 0xFFFF);

    cart.word(0x26CF0, RIDER_FRAME).word(0x26CF8, RIDER_SPLIT).word(0x26D00, static_cast<std::uint16_t>(RIDER_HOP));
    cart.word(0x26D54, RIDER_SPREAD_INSTRUCTION).word(0x26D5E, RIDER_SPLASH_INSTRUCTION);
    cart.word(0x21AE0, DEATH_DROP).byte(0x26CF5, RIDER_MAPPING_A).byte(0x26D05, RIDER_MAPPING_B);
    cart.longword(0x26D1A, RIDER_GRAVITY).word(0x26CD4, RIDER_START).word(0x26CE2, RIDER_RESTART);

    cart.word(0x21AF8, WRECK_DROP).byte(0x26D99, WRECK_MAPPING).word(0x26DA0, WRECK_MAPPING_INSTRUCTION);
    cart.longword(0x26DB6, WRECK_GRAVITY).word(0x26D96, WRECK_START);
    cart.word(0x26D9C, WRECK_DURATION).word(0x26DCE, WRECK_Y_MASK);

    cart.word(0x26E98, SLASH_POSE).word(0x26E82, SLASH_MAPPING);
}

}  // namespace

const std::vector<std::uint8_t>& frail_guard_image() {
    // The image is built on the first call only and kept in a function-local static, so every call
    // returns a reference to the same vector.
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> out = preset_image("game");
        combat::set_health(out, GUARD_CODE, 0);
        // The checksum is forced again after the health edit because that edit changed bytes of
        // the image.
        force_release_crc(out);
        return out;
    }();
    return image;
}

SUPPORT_CARTRIDGE_PRESET("riding",
                         "the riding stages' warning lists and the constants of the thrown rider, the horse wreck "
                         "and the slash boards",
                         riding);

}  // namespace support::riding
