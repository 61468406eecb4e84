#pragma once

// The circler ($166D6): flies in loops, turning one way and then the other,
// and fires single shots aimed at the player; the waiting variant (spawn
// flag bit 0) hangs still until the player comes near, then drops into its
// loops. Killed, it is knocked away and explodes where it lands, or, as
// round 6 places it, falls off the bottom of the view. Work: [0] flap
// counter, [1] and [2] loop centre, [3] loop phase, [4] loop countdown, [5]
// spawn flags | $8000.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round4::circler {

class Circler final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x38;
    // The aimed shot's mapping.
    static constexpr std::uint16_t SHOT_MAPPING = 859;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t WAIT = 4;
    static constexpr std::uint16_t DROP = 8;
    static constexpr std::uint16_t LOOP = 12;
    static constexpr std::uint16_t TURN = 16;
    static constexpr std::uint16_t RETURN = 20;
    static constexpr std::uint16_t KILLED = 24;
    static constexpr std::uint16_t FLUNG = 28;
    static constexpr std::uint16_t FALLING = 32;

    std::vector<std::uint16_t> flaps;
    shared::Offsets offsets;
    std::set<std::size_t> round6;
    std::int32_t wake_distance = 0;
    std::int32_t loop_length = 0;
    std::int32_t knock_vy = 0;
    std::int32_t knock_vx = 0;
    std::int32_t knock_ay = 0;
    shared::ExplosionSpec explosion;
    std::uint16_t waiting_mapping = 0;
    std::uint16_t dropping_mapping = 0;
    std::uint16_t shooting_mapping = 0;
    std::uint16_t knocked_mapping = 0;
    std::uint16_t phase_start = 0;
    std::uint8_t shot_sound = 0;

    static Result<Circler> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy38 $166D6"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    // One step round the loop; whether the loop has ended.
    bool circle(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t step) const;
    void shoot(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
};

}  // namespace enemies::round4::circler
