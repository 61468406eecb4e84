#pragma once

// The round-2 flyer (round index 1): it spirals in, hovers with a bob, and in
// turn warps to a bombing run, a gun run that waves the boss planes, or a
// dive that fires a four-way spread of shells; hit, it throws debris and
// returns to the hover, and destroyed it falls, bounces and ends the part.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "bosses/boss2/load.hpp"
#include "bosses/boss2/state.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/roster.hpp"

namespace bosses::boss2 {

class Boss2 final : public enemies::Behavior {
public:
    explicit Boss2(Data data) : d_(std::move(data)) {}

    static Result<Boss2> load(rom::Image image);
    const Data& data() const { return d_; }

    std::string label(std::uint16_t code) const override;
    std::uint16_t initial_mapping(std::uint16_t code) const override;
    void activate(enemies::ctx::Ctx& ctx, play::objects::Enemy& object,
                  const play::spawns::Spawn& spawn) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    void dying(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
               const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;

    // Launches a clone of `shot` at (x, y) with the given velocity unless the
    // live projectiles already weigh the cap.
    void fire(enemies::ctx::Ctx& ctx, const play::objects::Projectile& shot, std::int32_t x, std::int32_t y,
              std::int32_t vx, std::int32_t vy) const;
    void hover(const enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void burst_pieces(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    // Fades toward the colours of a health level; above the start health
    // every line fades back to the stage's.
    void fade_palette(enemies::ctx::Ctx& ctx, std::uint32_t level) const;
    void calm(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void wave(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void casing(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

private:
    // The routine of `e.routine` (routines.cpp); answers whether the bob runs.
    bool routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, std::uint16_t tick) const;
    static void bob(const enemies::ctx::Ctx& ctx, play::objects::Enemy& e);
    // The routines; each answers whether the bob runs.
    bool start(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool spiral(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, std::uint16_t tick) const;
    bool hovering(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, std::uint16_t tick) const;
    bool warp(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool bomb_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, std::uint16_t tick) const;
    bool bomb_run(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool gun_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, bool sweep_end) const;
    bool gun_run(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool dive(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool reaction(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool wreck(enemies::ctx::Ctx& ctx, play::objects::Enemy& e, std::uint16_t tick) const;
    void end(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void next_attack(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void sweep_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void spread(enemies::ctx::Ctx& ctx, const play::objects::Enemy& e) const;

    // What it shows each tick (effects.cpp).
    void take_hit(enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    void cycle_colours(enemies::ctx::Ctx& ctx, std::uint16_t tick) const;
    void animate(play::objects::Enemy& e, std::uint16_t tick) const;
    void own_box(const enemies::ctx::Ctx& ctx, play::objects::Enemy& e) const;
    bool touching(const enemies::ctx::Ctx& ctx, const play::objects::Enemy& e) const;
    void puff(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    void dive_spark(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    void beam(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, bool down) const;
    void spark(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    // The shots (attacks.cpp): bullets burst at their line, shells animate,
    // sway and burst.
    void keep_shots(enemies::ctx::Ctx& ctx, const play::objects::Enemy& e) const;

    Data d_;
};

// Whether a projectile of the list is still in flight: live with an odd weight.
bool shots_in_flight(const enemies::ctx::Ctx& ctx);

// Round index 1's boss.
Result<enemies::SharedBehavior> fight(rom::Image image);

}  // namespace bosses::boss2
