/*
 * Builds player animation tables for movement tests: a word table of per-pose offsets, each
 * leading to a sequence of a speed byte, frame numbers and an 0xFF end byte. It also writes the
 * ceiling steps and frames, two sprite mappings that carry the head offsets, and a frame table
 * that picks mapping 2 for hanging frames. `movement_image` builds a fresh cartridge with only
 * these tables, and `load_movement_tables` runs that image through the asset loader and checks two
 * values read back.
 */
#include "support/cart/presets/movement.hpp"

#include "cart/assets/player_animation.hpp"
#include "support/cart/addresses.hpp"

namespace support {

namespace pa = assets::player_animation;

std::vector<std::uint8_t> MovementTables::frames(std::uint32_t pose) {
    // Poses the switch does not name get 4 frames.
    std::size_t n = 4;
    switch (pose) {
    case 1: n = 2; break;       // stand, and the powered stance
    case 2:
    case 26: n = 8; break;      // walk
    case 8: n = 2; break;       // crouch
    case 16: n = 6; break;      // air: launch, rise, apex, fall, land, settle
    case 25: n = 6; break;      // wall jump
    case 32: n = 8; break;      // hang, hand over hand
    case 45: n = 13; break;     // thrown
    case 46: n = 8; break;      // thrown, the end
    default: break;
    }
    std::vector<std::uint8_t> out;
    // Pose p shows frames 2p, 2p+1, ... wrapped by FRAME_COUNT; pose 3 gives 6, 7, 8, 9 when
    // FRAME_COUNT exceeds 9.
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>((pose * 2 + i) % address::FRAME_COUNT));
    return out;
}

std::uint8_t MovementTables::speed(std::uint32_t pose) {
    switch (pose) {
    case 1:
    case 8:
    case 46: return 0;
    case 2:
    case 16:
    case 26:
    case 32: return 32;
    // Unnamed poses from 64 up run at 32, all others at 64.
    default: return pose >= 64 ? 32 : 64;
    }
}

void movement_tables(Cartridge& cart) {
    using T = MovementTables;
    std::uint16_t offset = address::FIRST_SEQUENCE_OFFSET;
    for (std::uint32_t pose = 0; pose < address::ANIMATION_COUNT; ++pose) {
        // Pointers are offsets from SEQUENCE_POINTERS. Pose 0's sequence is 1 + 4 + 1 = 6 bytes,
        // so pose 1's starts 6 bytes after FIRST_SEQUENCE_OFFSET.
        cart.word(address::SEQUENCE_POINTERS + 2 * pose, offset);
        std::vector<std::uint8_t> seq{T::speed(pose)};
        for (const std::uint8_t f : T::frames(pose)) seq.push_back(f);
        seq.push_back(0xFF);
        cart.bytes(address::SEQUENCE_POINTERS + offset, seq);
        offset = static_cast<std::uint16_t>(offset + seq.size());
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        cart.word(address::CEILING_STEPS + 2 * i, static_cast<std::uint16_t>(T::CEILING_STEPS[i]));
        cart.byte(address::CEILING_FRAMES + i, T::CEILING_FRAMES[i]);
    }
    // Frames show mapping 1 or, hanging, mapping 2; their headers place the head.
    cart.sprite_mapping(1, std::array<std::uint8_t, 4>{0, static_cast<std::uint8_t>(T::HEAD_OFFSET), 0, 0});
    // The offsets are stored as bytes: -48 becomes 0xD0 and -54 becomes 0xCA.
    cart.sprite_mapping(2, std::array<std::uint8_t, 4>{0, static_cast<std::uint8_t>(T::HANG_HEAD_OFFSET), 0, 0});
    for (std::uint32_t f = 0; f < address::FRAME_COUNT; ++f) {
        // Entries are 4 bytes apart, and only their first word, the mapping number, is written.
        cart.word(address::FRAME_TABLE + 4 * f, T::hanging_frame(f) ? 2 : 1);
    }
}

SUPPORT_CARTRIDGE_PRESET("movement", "player tables shaped for movement scenarios", movement_tables);

std::vector<std::uint8_t> movement_image() {
    Cartridge cart;
    movement_tables(cart);
    return cart.image();
}

bool load_movement_tables() {
    const std::vector<std::uint8_t> image = movement_image();
    const auto tables = pa::load_sequences(image);
    // An empty result means the image did not load.
    if (!tables) return false;
    const pa::PlayerTables& t = **tables;
    // Checks the head offset read back and that pose 45 has its 13 frames.
    return t.frame_offsets[0] == MovementTables::HEAD_OFFSET &&
           t.animations[45].frames->size() == MovementTables::frames(45).size();
}

}  // namespace support
