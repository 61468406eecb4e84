#pragma once

// The rules the round-6 bird's particles move by: death-burst sparks (effect
// kind 14), shed feathers (15) and feather puffs (16).

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/terrain.hpp"
#include "play/objects.hpp"

namespace enemies::karura_fx {

// Headings count 128 to a turn, counter-clockwise on the screen.
struct Rules {
    // Angles of the seven death-burst particles and of the shed feathers.
    std::array<std::uint8_t, 7> spray_angles{};
    std::array<std::uint8_t, 16> shed_angles{};
    // Kind 14: mapping - 840 for each tick of life; 0 stops the particle.
    std::array<std::uint8_t, 64> spray_frames{};
    // Kind 15: mapping - 631 for each heading / 4, and the attribute selector
    // for each heading / 32.
    std::array<std::uint8_t, 32> heading_frames{};
    std::array<std::uint8_t, 4> heading_tiles{};
    // Kind 15: the heading within a quarter turn for each slope index.
    std::array<std::uint8_t, 64> slopes{};
    // Kind 16: two rows of 12 mappings.
    std::array<std::uint16_t, 24> feather_frames{};
    std::uint32_t spray_gravity = 0;
    std::uint32_t shed_gravity = 0;

    static Result<Rules> load(rom::Image image);

    // Whether the effect stays, and the mapping it shows if so.
    struct Step {
        bool keep = false;
        std::uint16_t mapping = 0;

        friend bool operator==(const Step&, const Step&) = default;
    };
    Step update(play::objects::Effect& effect, const game::terrain::Terrain& terrain, std::uint16_t& random) const;

    friend bool operator==(const Rules&, const Rules&) = default;
};

}  // namespace enemies::karura_fx
