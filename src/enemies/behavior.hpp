#pragma once

// The contract every enemy kind, boss and boss part acts through. A behaviour
// is built once per stage part from constants read out of the cartridge
// image, never changes afterwards and is shared by every object of its code;
// all per-object state lives in the object's Enemy record and in the tick's
// context.

#include <cstdint>
#include <string>
#include <vector>

#include "cart/terrain.hpp"
#include "play/objects.hpp"
#include "play/spawns.hpp"
#include "play/pickups.hpp"

namespace enemies {

namespace ctx {
struct Ctx;
}  // namespace ctx

// One object a behaviour queues through `Ctx::spawn`: a complete Enemy in
// state 2 and its object code. The combat update adopts it in the same tick.
struct Child {
    play::objects::Enemy enemy;
    std::uint16_t code = 0;

    friend bool operator==(const Child&, const Child&) = default;
};

// The operations in the order of the cartridge's dispatch table. `label`,
// `update`, `hit` and `hit_by` are every kind's own; the rest have the
// defaults most kinds keep.
class Behavior {
public:
    virtual ~Behavior() = default;

    // "EnemyXX $HHHHH" with an optional remark; only the spawn report prints it.
    virtual std::string label(std::uint16_t code) const = 0;
    // The mapping an object of the code starts with; 0 draws nothing until the
    // routine sets one.
    virtual std::uint16_t initial_mapping(std::uint16_t code) const;
    // Once, in the tick a waiting object enters the activation window; the
    // same tick goes on with `update`.
    virtual void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const;
    // One tick of the ported routine, in states 1 to 6.
    virtual void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                        const game::terrain::Terrain& terrain) const = 0;
    // The pickups the object announces ahead of the player.
    virtual std::vector<play::pickups::Drop> approaching_drops(const play::objects::Enemy& object,
                                                               const play::spawns::Spawn& spawn,
                                                               std::int32_t x, std::int32_t dx) const;
    // In state 7 while `lingering` is set; by default the routine's own dying
    // steps, that is `update`.
    virtual void dying(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                       const game::terrain::Terrain& terrain) const;
    // The hit class of the object's current frame.
    virtual std::uint8_t hit(const play::objects::Enemy& object) const = 0;
    // The reaction code to a touch or strike; damage 0 for a probe or body
    // contact. 3 asks for the roster's built-in reaction.
    virtual std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code,
                                std::uint8_t damage) const = 0;
    virtual std::uint8_t ninjutsu_damage(std::uint16_t code, std::uint8_t damage) const;
    // Whether `enemies::run` integrates velocity and position after the call.
    virtual bool integrates() const;
    // Whether the score moves into the stage score when the object dies.
    virtual bool scores() const;
    // Body contact gives an electric shock instead of a plain hurt.
    virtual bool shocks() const;
    // Takes part in body contact at all.
    virtual bool touches_player() const;

protected:
    Behavior() = default;
    Behavior(const Behavior&) = default;
    Behavior& operator=(const Behavior&) = default;
};

}  // namespace enemies
