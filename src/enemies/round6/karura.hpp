#pragma once

// The Karura ($34BEE): round 6's winged warrior whose defeat ends the stage
// part. It places itself relative to the camera, appears inside a closing
// ring of feathers, swoops across the view, hovers and dives at the player,
// recoils when hurt and shows its strength on colour line 1. Work: [0] ticks
// in the routine, [1] hit guard, [2] health at the last reaction (low) and
// the hover line (high), [3] flags, [4]-[7] anchor, travel and step of the
// current move, [8] segments left, [9] flash counter, [10] feather spread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "enemies/palette.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/kind.hpp"
#include "enemies/effects/karura_fx.hpp"
#include "play/objects.hpp"

namespace enemies::round6::karura {

// Cosine and sine of i/128 of a turn, in 4096ths.
struct Turn {
    std::int32_t c = 0;
    std::int32_t s = 0;

    friend bool operator==(const Turn&, const Turn&) = default;
};

// Half a turn of (cosine, sine) pairs; angles count 128 to a full turn.
using Turns = std::array<Turn, 65>;

// The pair of angle i & 0x7F: the lower half read directly, the upper half
// mirrored with the sine negated.
Turn turn_at(const Turns& turns, std::uint32_t i);

class Karura final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xF8;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t SWOOP = 4;
    static constexpr std::uint16_t DESCEND = 8;
    static constexpr std::uint16_t HOVER = 12;
    static constexpr std::uint16_t TURN = 16;
    static constexpr std::uint16_t DIVE = 20;
    static constexpr std::uint16_t RECOIL = 24;
    static constexpr std::uint16_t VANISH = 28;
    static constexpr std::uint16_t APPEAR = 32;
    static constexpr std::uint16_t BURST = 36;
    static constexpr std::uint16_t FALL = 40;

    // Flag bits of work[3].
    static constexpr std::int32_t PASS_PHASE = 1;
    static constexpr std::int32_t RIGHTWARD = 2;
    static constexpr std::int32_t LOW_TARGET = 4;
    static constexpr std::int32_t LONG_APPEARANCE = 8;
    static constexpr std::int32_t KILLED = 16;

    // Hover cycle: twice the offset below the hover line, and mapping offsets.
    std::array<std::uint8_t, 38> bob_offsets{};
    std::array<std::uint8_t, 38> flap_frames{};
    // Dive: mapping offset and angle step per step.
    std::array<std::uint8_t, 109> dive_frames{};
    std::array<std::uint8_t, 108> dive_turns{};
    // Only its length counts: the recoil glide's.
    std::array<std::uint8_t, 114> glide_steps{};
    std::array<std::int8_t, 38> death_shudder{};
    Turns turns{};
    // Feather ring: mapping offset and attribute selector by angle.
    std::array<std::uint8_t, 128> ring_frames{};
    std::array<std::uint8_t, 128> ring_tiles{};
    bosses::palette::HealthPalette segment_palettes;
    bosses::palette::Flasher flasher;
    std::uint16_t mapping_base = 631;
    std::uint16_t segments = 0;
    std::uint16_t tile_word = 0;
    std::uint16_t flash_length = 0;
    std::uint8_t appear_sound = 0;
    std::uint8_t flap_sound = 0;
    std::uint8_t dive_sound = 0;
    std::uint8_t recoil_sound = 0;
    std::uint8_t death_sound = 0;
    std::uint8_t end_sound = 0;

    static Result<Karura> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyF8 $34BEE (Karura)"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

    // The feather ring of n pieces (at most 16) around the bird.
    static void orbit(const Karura& record, std::vector<play::objects::Effect>& effects,
                      const play::objects::Enemy& object, std::int32_t n);
    // n shed feathers (4 or 16) that fall by the particle rules.
    static void shed(const Turns& turns, const karura_fx::Rules& rules, std::vector<play::objects::Effect>& effects,
                     const play::objects::Enemy& object, std::int32_t n);

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    // Whether the routine step was taken over by a reaction to a hit.
    bool react_to_hit(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint8_t result) const;
    void step(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void choose_swoop(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void hover(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void turn(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void dive(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void recoil(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void burst(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void fall(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
};

}  // namespace enemies::round6::karura
