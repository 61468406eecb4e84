#pragma once

// Running behaviours outside a combat state: a harness that owns every list a
// context borrows, and a behaviour whose answers and steps a test scripts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/shared.hpp"

namespace support::enemies {

// The shared data of the "enemy-data" preset's image, loaded once.
const ::enemies::shared::Shared& preset_shared();

struct CtxHarness {
    explicit CtxHarness(const ::enemies::shared::Shared& data = preset_shared()) : shared(data) {}

    const ::enemies::shared::Shared& shared;
    std::vector<::enemies::Child> children;
    std::vector<::enemies::ctx::SnapshotEntry> snapshot;
    std::vector<::play::hits::Signal> signals;
    std::vector<::enemies::ctx::ShotPoint> shot_points;
    std::vector<::combat::WeaponContact> weapon_parts;
    ::combat::mapping::Mappings mappings;
    ::enemies::ctx::GraphicsBases graphics_bases;
    std::vector<::play::objects::Effect> effects;
    std::vector<::play::objects::Projectile> projectiles;
    std::vector<std::uint16_t> free_tiles;
    std::uint16_t random = 0;
    std::vector<std::uint8_t> sounds;
    std::uint32_t stage_score = 0;
    ::enemies::ctx::MutantCounts mutant_counts;

    // A context over the lists, with the console's window and every value 0.
    ::enemies::ctx::Ctx ctx();
};

// The motion `enemies::run` gives an integrated kind after its update.
void move(::play::objects::Enemy& object);

// A behaviour that records its calls and does what the test gives it. An
// unset step keeps the contract's default (`update` does nothing).
class ScriptedBehavior final : public ::enemies::Behavior {
public:
    using Step = std::function<void(::enemies::ctx::Ctx&, ::play::objects::Enemy&)>;

    Step on_activate;
    Step on_update;
    Step on_dying;
    std::uint8_t reaction = 3;
    bool integrate = true;
    bool score = true;
    bool shock = false;
    // "activate", "update" and "dying", in call order.
    mutable std::vector<std::string> calls;

    std::string label(std::uint16_t code) const override;
    void activate(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object,
                  const ::play::spawns::Spawn& spawn) const override;
    void update(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object, const ::play::spawns::Spawn& spawn,
                const ::game::terrain::Terrain& terrain) const override;
    void dying(::enemies::ctx::Ctx& ctx, ::play::objects::Enemy& object, const ::play::spawns::Spawn& spawn,
               const ::game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const ::play::objects::Enemy&) const override { return 0; }
    std::uint8_t hit_by(const ::play::objects::Enemy&, std::uint16_t, std::uint8_t) const override { return reaction; }
    bool integrates() const override { return integrate; }
    bool scores() const override { return score; }
    bool shocks() const override { return shock; }
};

}  // namespace support::enemies
