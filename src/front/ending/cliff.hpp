#pragma once

// The ending's first picture: the cliff from the ending art, which fades in,
// slides its plane into place, lets a figure drift down with a trail of
// particles, flashes to white and back and closes with sparkles.

#include <array>
#include <cstdint>
#include <vector>

#include "cart/rom.hpp"
#include "front/ending/sprites.hpp"
#include "video/vdp.hpp"

namespace ending::cliff {

// The pointer to the ending art table: tiles, maps and the scene's art.
inline constexpr std::uint32_t ART_TABLE = 0x80028;
inline constexpr std::uint16_t PALETTE_SET = 67;
inline constexpr std::uint16_t FIGURE_MAPPING = 936;
inline constexpr std::array<std::uint16_t, 2> PARTICLE_MAPPINGS{914, 937};

struct Cliff {
    vdp::Vdp vdp;
    std::vector<rom::SpritePiece> figure;
    std::array<std::vector<rom::SpritePiece>, 2> particles;
    // The picture's own colours; entries 40..44 cycle.
    std::array<std::uint16_t, 64> palette{};
    Masks masks{};

    // The picture at tick 0, or the first read that failed.
    static Result<Cliff> load(rom::Image image);
};

// The picture for tick `c` of the cliff's timeline.
void tick(Cliff& cliff, std::uint32_t c);

}  // namespace ending::cliff
