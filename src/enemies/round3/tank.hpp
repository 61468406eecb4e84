#pragma once

// The glass tank ($18B0C) that mutants come out of, in three variants chosen
// by work[0]: 0 a wall of three pods that burst as the player comes near, 1
// an incubator that keeps freeing mutants while the player is close, 2 a
// capsule dropped by the collapse controller that slides on conveyors and
// bursts when it lands or is hit. Work: [0] variant, [1] pod flags (bit 0 pod
// A, 1 B, 2 C), [2] and [3] last release point, [4] a capsule's landing
// count, [5] its slide direction.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round3/glass.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round3::tank {

struct Offset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;

    friend bool operator==(const Offset&, const Offset&) = default;
};

class Tank final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xA4;
    static constexpr std::int32_t POD_WALL = 0;
    static constexpr std::int32_t INCUBATOR = 1;
    static constexpr std::int32_t CAPSULE = 2;

    Glass glass;
    // A, B, C.
    std::array<Offset, 3> pods{};
    std::int32_t pod_x_range = 0;
    std::int32_t pod_y_range = 0;
    std::int32_t release_x_range = 0;
    std::int32_t release_y_range = 0;
    std::uint16_t release_mask = 0;
    std::uint16_t graphics_group = 0;
    std::uint16_t incubator_routine = 0;
    std::uint16_t hurt_routine = 0;
    std::uint16_t death_routine = 0;
    std::uint16_t incubator_mapping = 0;
    std::uint16_t capsule_mapping_base = 0;
    std::uint16_t capsule_gravity = 0;
    std::uint16_t capsule_tile_word = 0;
    std::uint16_t capsule_fall_gravity = 0;
    std::uint8_t mutant_limit = 0;
    std::vector<shared::MetatileEntry> metatiles;
    std::uint16_t metatile_y_offset = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t PODS = 4;
    static constexpr std::uint16_t PODS_B = 8;
    static constexpr std::uint16_t INCUBATE = 12;
    static constexpr std::uint16_t INCUBATING = 16;
    static constexpr std::uint16_t FALLING = 0x40;
    static constexpr std::uint16_t SLIDING = 0x44;
    static constexpr std::uint16_t CAPSULE_DEATH = 0x48;

    static Result<Tank> load(rom::Image image);

    // The capsule's burst: glass sound, shards, a mutant when allowed; gone.
    void break_capsule(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // One stage-cell change per metatile record around the point.
    void break_cells(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    std::string label(std::uint16_t) const override { return "EnemyA4 $18B0C"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    bool mutant_allowed(const ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void update_capsule(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    // One routine of variants 0 and 1; true when the next runs in the same tick.
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round3::tank
