#pragma once

// The samurai leader's arena props: gates that wait, slide down and shove the
// player aside, and boulders that wait, fall and shatter. They live as
// effects (gates kind 32, boulders kind 30, boulder pieces kind 31); the
// constants come from the leader's routines around $1C2D0..$1C51E.

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/signal.hpp"
#include "cart/terrain.hpp"
#include "video/mapping.hpp"
#include "play/objects.hpp"

namespace enemies::forest::props {

struct Boulder {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The 16.16 x velocity it falls with.
    std::int32_t drift = 0;

    friend bool operator==(const Boulder&, const Boulder&) = default;
};

struct Gate {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Gate&, const Gate&) = default;
};

struct Props {
    std::vector<Boulder> boulders;
    std::vector<Gate> gates;
    // Pixels a gate shoves the player each tick of contact.
    std::int32_t shove = 0;
    std::int32_t boulder_x_base = 0;
    std::uint16_t boulder_mapping = 0;
    // A falling boulder's start velocity and gravity (16.16).
    std::int32_t fall_vy = 0;
    std::int32_t fall_gravity = 0;
    std::int32_t boulder_wait = 0;
    // Ticks a falling boulder lives without touching ground.
    std::int32_t fall_time = 0;
    std::uint32_t pieces = 0;
    // For pieces whose starting count is odd (A) or even (B).
    std::uint16_t piece_mapping_a = 0;
    std::uint16_t piece_mapping_unused = 0;
    std::uint16_t piece_mapping_b = 0;
    std::int32_t piece_gravity = 0;
    std::int32_t piece_life = 0;
    std::int32_t gate_x_base = 0;
    std::uint16_t gate_mapping = 0;
    std::int32_t gate_wait = 0;
    // Ticks a gate slides down, a pixel a tick.
    std::int32_t slide_time = 0;
    // The attribute word of every prop and piece.
    std::uint16_t tile_word = 0;

    static Result<Props> load(rom::Image image);

    // One tick of a gate effect; a shove is a signal for the game.
    void gate(play::objects::Effect& effect, const combat::mapping::Mappings& mappings, std::int32_t player_x,
              std::int32_t player_y, std::vector<play::hits::Signal>& signals) const;
    // One tick of a boulder effect: false once it is gone. Its pieces go to
    // `new_effects`.
    bool boulder(play::objects::Effect& effect, const game::terrain::Terrain& terrain, std::uint16_t& random,
                 std::vector<play::objects::Effect>& new_effects) const;

    friend bool operator==(const Props&, const Props&) = default;
};

}  // namespace enemies::forest::props
