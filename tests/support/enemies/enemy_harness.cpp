/*
 * Backs the enemy tests. The preset's shared data is loaded once and is each harness's default.
 * CtxHarness lends its lists to a Ctx, and ScriptedBehavior records each call in order before
 * running a test's step or falling back to Behavior's default.
 */
#include "support/enemies/enemy_harness.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "support/cart/cartridge.hpp"

namespace support::enemies {

const ::enemies::shared::Shared& preset_shared() {
    // A failed load throws with the loader's message; an initializer that throws leaves the static
    // unset, so the next call tries again.
    static const ::enemies::shared::Shared shared = [] {
        auto loaded = ::enemies::shared::Shared::load(preset_image("enemy-data"));
        if (!loaded) throw std::logic_error("enemy-data preset: " + loaded.error());
        return *std::move(loaded);
    }();
    return shared;
}

::enemies::ctx::Ctx CtxHarness::ctx() {
    // Designated initializers must follow Ctx's declaration order; fields not named take their
    // defaults.
    return ::enemies::ctx::Ctx{
        .children = children,
        .snapshot = snapshot,
        .signals = signals,
        .shot_points = shot_points,
        .weapon_parts = weapon_parts,
        .shared = shared,
        .mappings = mappings,
        .graphics_bases = graphics_bases,
        .effects = effects,
        .projectiles = projectiles,
        .free_tiles = free_tiles,
        .random = random,
        .sounds = sounds,
        .stage_score = stage_score,
        .mutant_counts = mutant_counts,
    };
}

void move(::play::objects::Enemy& o) {
    // Velocities are updated first, so the position advances by this pass's speed, not the last
    // one's.
    o.vx = ::play::objects::accelerate(o.vx, o.ax);
    o.vy = ::play::objects::accelerate(o.vy, o.ay);
    ::play::objects::advance(o.x, o.x_fraction, o.vx);
    ::play::objects::advance(o.y, o.y_fraction, o.vy);
}

// Code 0x1A gives "Enemy1A $00000 (scripted)"; codes above 0xFF print more digits.
std::string ScriptedBehavior::label(std::uint16_t code) const { return fmt::format("Enemy{:02X} $00000 (scripted)", code); }

void ScriptedBehavior::activate(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object,
                                const ::play::spawns::Spawn& spawn) const {
    // Recorded before the step runs, so a step that throws still leaves the call in the list.
    calls.emplace_back("activate");
    if (on_activate)
        on_activate(ctx, object);
    else
        Behavior::activate(ctx, object, spawn);
}

void ScriptedBehavior::update(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object, const ::play::spawns::Spawn&,
                              const ::game::terrain::Terrain&) const {
    calls.emplace_back("update");
    if (on_update) on_update(ctx, object);
}

void ScriptedBehavior::dying(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object,
                             const ::play::spawns::Spawn& spawn, const ::game::terrain::Terrain& terrain) const {
    if (!on_dying) {
        Behavior::dying(ctx, object, spawn, terrain);  // records "update"
        return;
    }
    // "dying" is recorded only when the test gave this step.
    calls.emplace_back("dying");
    on_dying(ctx, object);
}

}  // namespace support::enemies
