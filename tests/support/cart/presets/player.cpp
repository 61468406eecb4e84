#include "support/cart/presets/player.hpp"

#include "support/cart/addresses.hpp"

namespace support {
namespace {

// The mapping header of frame f is the hero's body box: centred a signed
// top above the feet, `BODY_HALF_WIDTH` either side and an unsigned drop
// above and below. The last frame's drop is above 127, read unsigned.
std::uint8_t header_top(std::size_t f) { return static_cast<std::uint8_t>(-static_cast<int>(24 + f % 8)); }
std::uint8_t header_drop(std::size_t f) { return static_cast<std::uint8_t>(f == 201 ? 0xC8 : 24 + f % 8); }

// Frames per pose: one to five, except where the landing rules hold a frame
// index. A jump (16) is held at index 1 rising and 3 falling and lands at 4,
// then finishes; a dive kick (20) holds index 2 while falling; a wall jump
// (25) is raised to index 3 on the ground and finishes from there. The
// casting poses (64 to 67) run long enough, at CAST_SPEED, for every step of
// their kind's script: kinds 0 to 2 act up to counter $0D00, Mijin (67) up to
// $1C00.
std::size_t frame_count(std::size_t pose) {
    switch (pose) {
    case 16: return 6;
    case 20: return 4;
    case 25: return 5;
    case 64:
    case 65:
    case 66: return 16;
    case 67: return 32;
    default: return pose % 5 + 1;
    }
}

bool casting(std::size_t pose) { return pose >= 64 && pose <= 67; }

}  // namespace

std::vector<std::uint8_t> PlayerAnimationPreset::frames(std::size_t pose) {
    if (pose == 1) pose = 0;  // shares pose 0's sequence
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < frame_count(pose); ++i) out.push_back(static_cast<std::uint8_t>((pose * 7 + i * 13) % 202));
    if (pose == 75) out.back() = address::FRAME_COUNT - 1;
    return out;
}

std::uint16_t PlayerAnimationPreset::offset(std::size_t pose) {
    std::uint16_t at = address::FIRST_SEQUENCE_OFFSET;
    for (std::size_t k = 2; k <= pose; ++k) at = static_cast<std::uint16_t>(at + frames(k - 1).size() + 2);
    return at;
}

std::uint8_t PlayerAnimationPreset::speed(std::size_t pose) {
    if (casting(pose)) return CAST_SPEED;
    return static_cast<std::uint8_t>(0x40 + (pose == 1 ? 0 : pose));
}

std::uint16_t PlayerAnimationPreset::mapping(std::size_t frame) {
    // Numbers 202 to 216 are the weapons' mappings: the frames that would land
    // there move past them.
    return static_cast<std::uint16_t>(frame < FIRST_MOVED_FRAME ? frame + 10 : frame + 28);
}

std::int32_t PlayerAnimationPreset::head_offset(std::size_t frame) {
    return static_cast<std::int8_t>(header_top(frame)) - std::int32_t{header_drop(frame)};
}

void player_animation_tables(Cartridge& cart) {
    using P = PlayerAnimationPreset;
    for (std::uint32_t k = 0; k < address::ANIMATION_COUNT; ++k) {
        cart.word(address::SEQUENCE_POINTERS + 2 * k, P::offset(k));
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
        cart.word(address::FRAME_TABLE + 4 * f, m);
        // Header, then one 8x8 piece at (-4, -8) that ends the mapping.
        const std::vector<std::uint8_t> mapping{0, header_top(f), P::BODY_HALF_WIDTH, header_drop(f), 0xFC, 0xF8,
                                                0x00, static_cast<std::uint8_t>(f + 1), 0x00, 0x01};
        cart.sprite_mapping(m, mapping);
    }
}

SUPPORT_CARTRIDGE_PRESET("player", "hero animation sequences, ceiling tables, frame mappings", player_animation_tables);

}  // namespace support
