#pragma once

// The kusarigama fighter ($1A54C): stands its ground playing short animation
// scripts; at range it throws a chain that flies out, slows, comes back and
// is caught; close in it slashes; idle or on guard it knocks the player's
// shurikens out of the air. Killed, it drops its weapon and falls until it
// meets solid ground. Off screen it does nothing at all.
//
// Work: [0] script position or countdown, [1] hold timer, [2] retract start,
// [3] script index, [4] chain out.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/kind.hpp"
#include "play/objects.hpp"

namespace enemies::round2::kusarigama {

struct ScriptEntry {
    std::uint16_t mapping = 0;
    // Bit 15: the entry acts (a chain throw in scripts 0 to 2, a slash in
    // script 3); the rest: ticks the mapping is held.
    std::uint16_t control = 0;

    bool action() const { return (control & 0x8000u) != 0; }
    std::int32_t ticks() const { return control & 0x7FFF; }

    friend bool operator==(const ScriptEntry&, const ScriptEntry&) = default;
};

using Script = std::vector<ScriptEntry>;
using ChainFrames = std::array<play::objects::CycleFrame, 4>;

class Kusarigama final : public Kind {
public:
    // 0 to 2 at range, 3 close in.
    std::array<Script, 4> scripts;
    // Record 0 when facing 1, record 1 when facing 0.
    std::array<ChainFrames, 2> chain_frames{};
    // By bit 0 of the spawn flags.
    std::array<std::int32_t, 2> chain_dy{};
    std::int32_t near = 0;
    std::int32_t close = 0;
    std::int32_t countdown = 0;
    std::int32_t screen_range = 0;
    std::int32_t catch_range = 0;
    std::int32_t chain_dx = 0;
    // 16.16.
    std::int32_t chain_vx = 0;
    std::int32_t chain_ax = 0;
    std::int32_t fall_vy = 0;
    std::int32_t fall_gravity = 0;
    std::int32_t fall_vx = 0;
    std::int32_t weapon_dx = 0;
    std::int32_t weapon_dy = 0;
    std::int32_t weapon_vy = 0;
    std::uint16_t weapon_mapping = 0;
    std::int32_t weapon_gravity = 0;
    std::uint16_t idle_mapping = 0;
    std::uint16_t fall_mapping = 0;
    std::uint16_t slash_mapping = 0;
    std::uint8_t chain_damage = 0;
    // An index into the shared sound table.
    std::uint8_t chain_sound = 0;
    std::uint8_t slash_damage = 0;

    // Routines.
    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t IDLE = 4;
    static constexpr std::uint16_t COUNTDOWN = 8;
    static constexpr std::uint16_t PLAY = 12;
    static constexpr std::uint16_t HOLD = 16;
    static constexpr std::uint16_t CHAIN_OUT = 20;
    static constexpr std::uint16_t RETRACT = 24;
    static constexpr std::uint16_t RETRACT_HOLD = 28;
    static constexpr std::uint16_t CLOSE = 32;
    static constexpr std::uint16_t CLOSE_HOLD = 36;
    static constexpr std::uint16_t KILLED = 40;
    static constexpr std::uint16_t FALLING = 44;

    // The slash's life in ticks; the dropped weapon's.
    static constexpr std::uint16_t SLASH_LIFE = 11;
    static constexpr std::int32_t WEAPON_LIFE = 600;

    static Result<Kusarigama> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyE0 $1A54C"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

    // Whether the chain went.
    bool throw_chain(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t spawn_flags) const;
    void slash(std::uint16_t mapping, std::uint8_t damage, ctx::Ctx& ctx, const play::objects::Enemy& object) const;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    bool guarding(const play::objects::Enemy& object) const;
    void knock_shurikens(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void routine(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t flags,
                 const game::terrain::Terrain& terrain) const;
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t flags, bool near_player,
              const game::terrain::Terrain& terrain) const;
    bool wake(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t flags, bool near_player) const;
    bool chain(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t flags) const;
    bool close_in(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool fall(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void drop_weapon(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::kusarigama
