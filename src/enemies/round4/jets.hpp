#pragma once

// The jets ($17BB6 and $17474): small jets flying low over the water with a
// flame, a shadow on the water and a wake. Variant 1 enters from the left
// and makes passes firing bursts of shots that fall to the water; variant 0
// enters from the right, drops mines over the player, hovers, flies back and
// returns once. Killed, a jet throws off its body, trails smoke as it falls
// and bursts into four pieces at the water. Work: [0] timer, [1] wave phase,
// [2] passes left, [3] shots or mine countdown, [4] shadow on, [5] flame
// mapping (0 none), [6] shadow y, [7] flame tick, [8] and [9] wake anchor,
// [10] the shadow's art word.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/mines.hpp"

namespace enemies::round4::jets {

// A value and the mask of the random part added to it.
struct Randomised {
    std::uint16_t base = 0;
    std::uint16_t mask = 0;

    friend bool operator==(const Randomised&, const Randomised&) = default;
};

class Jet final : public Kind {
public:
    // Routines of both variants.
    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t ENTER = 4;
    static constexpr std::uint16_t AWAY = 8;
    static constexpr std::uint16_t HIDDEN = 12;
    static constexpr std::uint16_t ATTACK = 16;
    // Variant 1.
    static constexpr std::uint16_t BACK = 20;
    static constexpr std::uint16_t DONE_1 = 40;
    // Variant 0.
    static constexpr std::uint16_t HOVER = 20;
    static constexpr std::uint16_t LEAVE = 24;
    static constexpr std::uint16_t DONE_0 = 44;

    std::int32_t water_line = 0;
    std::uint16_t wave_step = 0;
    std::array<std::uint16_t, 2> flames{};
    std::int32_t wake_trigger = 0;
    std::uint16_t wake_mask = 0;
    std::uint32_t wake_life = 0;
    std::int32_t wake_dy = 0;
    std::int32_t edge = 0;
    std::uint16_t shadow_mapping = 0;
    std::uint8_t start_sound = 0;
    std::int32_t wreck_vx = 0;
    std::int32_t wreck_vy = 0;
    std::int32_t wreck_ay = 0;
    std::uint16_t wreck_mapping = 0;
    std::int32_t body_vx = 0;
    std::int32_t body_vy = 0;
    std::int32_t body_ay = 0;
    std::uint16_t body_mapping = 0;
    std::int32_t body_float = 0;
    std::array<std::uint16_t, 4> piece_angles{};
    std::int32_t piece_ay = 0;
    std::uint16_t piece_base = 0;

    // Variant 1.
    std::int32_t start_ax_1 = 0;
    std::int32_t start_vx_1 = 0;
    std::int32_t cruise_vx = 0;
    Randomised delay_1;
    Randomised entry_y_1;
    std::uint16_t mapping_1 = 0;
    std::int32_t burst_shots = 0;
    std::int32_t burst_pause = 0;
    std::int32_t attack_vx = 0;
    std::int32_t return_vx = 0;
    std::int32_t turn_margin = 0;
    std::int32_t return_line = 0;
    std::int32_t shot_dx = 0;
    std::int32_t shot_dy = 0;
    std::int32_t shot_step = 0;
    std::int32_t shot_speed = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t shot_damage = 0;
    std::uint8_t shot_sound = 0;
    std::uint16_t spark_mapping = 0;

    // Variant 0.
    std::int32_t start_delay = 0;
    std::int32_t start_ax_0 = 0;
    Randomised delay_0;
    Randomised entry_y_0;
    std::uint16_t mapping_0 = 0;
    std::int32_t vx_0 = 0;
    std::int32_t first_mine = 0;
    std::int32_t mine_period = 0;
    std::int32_t hover_trigger = 0;
    std::int32_t hover_time = 0;
    std::int32_t leave_ax = 0;
    std::int32_t leave_line = 0;
    Randomised reentry;
    std::int32_t mine_dx = 0;
    std::int32_t mine_dy = 0;
    MineMotion mine_motion;
    std::uint8_t mine_sound = 0;

    Mines mines;
    std::uint8_t variant = 0;

    static Result<Jet> load(rom::Image image, std::uint8_t variant, const Mines& mines);

    std::string label(std::uint16_t) const override { return variant == 1 ? "Enemy60 $17BB6" : "Enemy70 $17474"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

    std::uint16_t kill_routine() const { return variant == 1 ? 28 : 32; }

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    std::uint16_t graphics() const { return variant == 1 ? 0x60 : 0x70; }
    void routine_1(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void routine_0(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void wave(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void shoot(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void drop_mines(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The wreck's three routines; whether the routine was one of them.
    bool wreck(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void trail(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t flame_before) const;
};

}  // namespace enemies::round4::jets
