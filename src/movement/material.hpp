#pragma once

#include <cstdint>

// The collision materials as the hero's routine classifies them. Every material
// the player code reads goes through `normalise` first: 10 and 11 (solid only
// for objects) read as empty.
namespace movement::material {

struct Material {
    static constexpr bool member(std::uint16_t set, std::uint8_t m) {
        return m < 16 && ((static_cast<unsigned>(set) >> m) & 1u) != 0;
    }

    static constexpr std::uint8_t normalise(std::uint8_t raw) {
        const std::uint8_t m = raw & 0x0F;
        return (m == 10 || m == 11) ? 0 : m;
    }

    // Floor contact, landing and the ledge test: 1 2 3 4 5 7 8 12 14.
    static constexpr bool stand(std::uint8_t m) { return member(0x51BE, m); }
    // Ceilings, the drop-through test and `occupied`: 1 3 4 5.
    static constexpr bool full_block(std::uint8_t m) { return member(0x003A, m); }
    // The head probe: 1 2 3 4 5 6 14; only full blocks bump the head.
    static constexpr bool head_contact(std::uint8_t m) { return member(0x407E, m); }
    // What a sideways probe runs into: 1 3 4 5 8 9 13 15.
    static constexpr bool wall_probe(std::uint8_t m) { return member(0xA33A, m); }
    // Sideways movement: 9 stops only a move to the right, 13 only one to the left.
    static constexpr bool blocks_right(std::uint8_t m) { return member(0x033A, m); }
    static constexpr bool blocks_left(std::uint8_t m) { return member(0x213A, m); }
    static constexpr bool blocks(std::uint8_t m, std::int32_t dir) {
        return dir > 0 ? blocks_right(m) : blocks_left(m);
    }
    // Wall jumps: 1 3 4 5, plus 9 pushing right and 13 pushing left.
    static constexpr bool clingable(std::uint8_t m, std::int32_t dir) {
        return full_block(m) || (m == 9 && dir > 0) || (m == 13 && dir < 0);
    }
    static constexpr bool harmful(std::uint8_t m) { return m == 5; }
    static constexpr bool mud(std::uint8_t m) { return m == 12; }
    static constexpr bool water(std::uint8_t m) { return m == 15; }
    // Floors a crouching Jump cannot drop through: 0 1 3 4 5 12 14.
    static constexpr bool solid_floor(std::uint8_t m) { return member(0x503B, m); }
};

}  // namespace movement::material
