#pragma once

// The grenadier ($160C2): stands still and lobs grenades, harder the further
// the player is; a grenade gone next to solid ground bursts into three
// fragments. Removed while the part's commando makes its entrance. Work: [0]
// timer, [1] death timer, [2] grenade-out flag, [3] and [4] where its
// grenade was last seen.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round5::grenadier {

struct Throw {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // 16.16: the least horizontal speed.
    std::int32_t base = 0;

    friend bool operator==(const Throw&, const Throw&) = default;
};

struct Grenade {
    std::vector<std::uint16_t> fragment_frames;
    // By facing.
    std::array<Throw, 2> throws{};
    std::int32_t vy = 0;
    std::int32_t gravity = 0;
    std::int32_t fragment_gravity = 0;
    std::int32_t fragment_dy = 0;
    // Also how the grenadier knows its grenades.
    std::uint16_t mapping = 0;
    // Fired in the order of their addresses backwards: [2], [1], [0].
    std::array<std::uint16_t, 3> fragment_angles{};
    std::uint8_t damage = 0;
    std::uint8_t sound = 0;
    std::uint8_t fuse_sound = 0;
    std::uint8_t fragment_damage = 0;

    static Result<Grenade> load(rom::Image image);

    friend bool operator==(const Grenade&, const Grenade&) = default;
};

class Grenadier final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x28;
    // A grenade's age when its fuse sounds.
    static constexpr std::uint16_t FUSE_AGE = 10;

    Grenade grenade;
    shared::Wreckage wreckage;
    std::int32_t pause = 0;
    std::int32_t throw_hold = 0;
    std::int32_t recover = 0;
    std::int32_t death_vy = 0;
    std::int32_t death_gravity = 0;
    std::int32_t death_vx = 0;
    std::int32_t death_time = 0;
    std::uint16_t ready_mapping = 0;
    std::uint16_t throw_mapping = 0;
    std::uint16_t dead_mapping = 0;
    std::uint16_t wait_mask = 0;
    std::uint16_t kill_routine = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t READY = 4;
    static constexpr std::uint16_t AIM = 8;
    static constexpr std::uint16_t THROWN = 12;
    static constexpr std::uint16_t KILLED = 16;
    static constexpr std::uint16_t FLUNG = 20;

    static Result<Grenadier> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy28 $160C2"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START || object.off_screen != 0 ? PASSES : DEFAULT;
    }

private:
    // Tracks the grenade out; bursts it where it was last seen once gone.
    void watch(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void burst(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    void throw_grenade(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round5::grenadier
