/*
 * Writes the "player" preset: hero animation sequences, ceiling tables and frame mappings, each
 * derived from a small formula in `PlayerAnimationPreset`, so tests can predict any byte. A
 * sequence's offset is the sum of the lengths of the sequences before it, so `frames`, `offset`
 * and the writer must change together.
 */
#include "support/cart_player.hpp"

#include "support/cart_addresses.hpp"

namespace support {
namespace {

// The mapping header bytes 1 and 3 of frame f: a signed top and an unsigned drop.
std::uint8_t header_top(std::size_t f) { return static_cast<std::uint8_t>(f * 5 + 0x60); }
// Only the low 6 bits are kept, so the drop runs from 0 to 63.
std::uint8_t header_drop(std::size_t f) { return static_cast<std::uint8_t>(f & 0x3F); }

}  // namespace

std::vector<std::uint8_t> PlayerAnimationPreset::frames(std::size_t pose) {
    if (pose == 1) pose = 0;  // shares pose 0's sequence
    std::vector<std::uint8_t> out;
    // A sequence holds `pose % 5 + 1` frames; for example, pose 2 gives frames 14 and 27.
    for (std::size_t i = 0; i < pose % 5 + 1; ++i) out.push_back(static_cast<std::uint8_t>((pose * 7 + i * 13) % 202));
    // Pose 75 ends on the last frame, `FRAME_COUNT - 1`.
    if (pose == 75) out.back() = address::FRAME_COUNT - 1;
    return out;
}

std::uint16_t PlayerAnimationPreset::offset(std::size_t pose) {
    std::uint16_t at = address::FIRST_SEQUENCE_OFFSET;
    // Each earlier sequence takes its frames plus a speed byte and an $FF end byte. Poses 0 and 1
    // both start at `FIRST_SEQUENCE_OFFSET`, and pose 2 starts at that offset + 1 + 2.
    for (std::size_t k = 2; k <= pose; ++k) at = static_cast<std::uint16_t>(at + frames(k - 1).size() + 2);
    return at;
}

std::uint8_t PlayerAnimationPreset::speed(std::size_t pose) {
    // Pose 1 shares pose 0's speed of $40, and every other pose adds its number to $40.
    return static_cast<std::uint8_t>(0x40 + (pose == 1 ? 0 : pose));
}

std::uint16_t PlayerAnimationPreset::mapping(std::size_t frame) { return static_cast<std::uint16_t>(frame + 10); }

std::int32_t PlayerAnimationPreset::head_offset(std::size_t frame) {
    // Frame 7, for example: the top is $83, read as −125, the drop is 7, and the offset is −132.
    return static_cast<std::int8_t>(header_top(frame)) - std::int32_t{header_drop(frame)};
}

void player_animation_tables(Cartridge& cart) {
    using P = PlayerAnimationPreset;
    for (std::uint32_t k = 0; k < address::ANIMATION_COUNT; ++k) {
        cart.word(address::SEQUENCE_POINTERS + 2 * k, P::offset(k));
        // Pose 1 gets only a pointer; its offset equals pose 0's, and pose 0's bytes are already
        // written there.
        if (k == 1) continue;
        std::vector<std::uint8_t> seq{P::speed(k)};
        for (std::uint8_t f : P::frames(k)) seq.push_back(f);
        seq.push_back(0xFF);
        cart.bytes(address::SEQUENCE_POINTERS + P::offset(k), seq);
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        cart.word(address::CEILING_STEPS + 2 * i, static_cast<std::uint16_t>(P::CEILING_STEPS[i]));
        cart.byte(address::CEILING_FRAMES + i, P::CEILING_FRAMES[i]);
    }
    for (std::uint32_t f = 0; f < address::FRAME_COUNT; ++f) {
        const std::uint16_t m = P::mapping(f);
        // Frame table entries are 4 bytes apart, and only the first word of each is written.
        cart.word(address::FRAME_TABLE + 4 * f, m);
        // Header, then one 8x8 piece at (-4, -8) that ends the mapping.
        const std::vector<std::uint8_t> mapping{0, header_top(f), 0, header_drop(f), 0xFC, 0xF8,
                                                0x00, static_cast<std::uint8_t>(f + 1), 0x00, 0x01};
        cart.sprite_mapping(m, mapping);
    }
}

SUPPORT_CARTRIDGE_PRESET("player", "hero animation sequences, ceiling tables, frame mappings", player_animation_tables);

}  // namespace support
