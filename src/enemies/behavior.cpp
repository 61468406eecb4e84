/*
 * Default bodies for the optional Behavior operations: activation only marks the object active,
 * dying reruns update, ninjutsu damage passes through unchanged, and the flags integrate, score
 * and touch but do not shock.
 */
#include "enemies/behavior.hpp"

namespace enemies {

std::uint16_t Behavior::initial_mapping(std::uint16_t) const { return 0; }

void Behavior::activate(ctx::Ctx&, play::objects::Enemy& object, const play::spawns::Spawn&) const {
    // Activation is only the state change; the spawn and the context are left untouched.
    object.state = play::objects::ACTIVE;
}

std::vector<play::pickups::Drop> Behavior::approaching_drops(const play::objects::Enemy&,
                                                             const play::spawns::Spawn&, std::int32_t,
                                                             std::int32_t) const {
    return {};
}

void Behavior::dying(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                     const game::terrain::Terrain& terrain) const {
    update(ctx, object, spawn, terrain);
}

std::uint8_t Behavior::ninjutsu_damage(std::uint16_t, std::uint8_t damage) const { return damage; }

bool Behavior::integrates() const { return true; }
bool Behavior::scores() const { return true; }
bool Behavior::shocks() const { return false; }
bool Behavior::touches_player() const { return true; }

}  // namespace enemies
