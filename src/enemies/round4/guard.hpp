#pragma once

// The guard boat ($13F3A): the large boat that ends its part. It drops into
// the view, glides onto the water with two jet-ski escorts and a rider, bobs
// and sways, drops bombs that float as mines, throws mines that stop near
// the top of the view and burst into three shots aimed at the player, leaves
// and comes back in cycles. Hit, its colour line flashes; its damage shows in
// its colours. Killed, it blows up in a timed sequence and ends the part.
// Work: [0] timer, [1] flash counter (-1 idle), [2] bob phase, [3] sway
// phase, [4] pass counter, [5] bomb delay, [6] mine delay, [7] mine height,
// [8] spray timer, [9] exposed flag. `home_y` and `extra` keep the thrown
// mine's target, `sub_state` its state.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/escort.hpp"
#include "enemies/round4/mines.hpp"

namespace enemies::round4::guard {

struct Spray {
    std::uint32_t life = 0;
    std::int32_t dx = 0;
    // Absolute.
    std::int32_t y = 0;

    friend bool operator==(const Spray&, const Spray&) = default;
};

class Guard final : public Behavior {
public:
    static constexpr std::uint16_t CODE = 0x18;
    // The highest colour set the table names.
    static constexpr std::uint8_t LAST_SET = 6;
    // A thrown mine holds still this many ticks before it bursts.
    static constexpr std::int32_t MINE_HOLD = 30;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t DROP_IN = 12;
    static constexpr std::uint16_t GLIDE = 16;
    static constexpr std::uint16_t SETTLE = 24;
    static constexpr std::uint16_t CRUISE = 32;
    static constexpr std::uint16_t BOMBING = 36;
    static constexpr std::uint16_t LEAVE = 40;
    static constexpr std::uint16_t AWAY = 44;
    static constexpr std::uint16_t RETURN = 48;
    static constexpr std::uint16_t THROW = 56;
    static constexpr std::uint16_t HURT = 80;
    static constexpr std::uint16_t KILLED = 84;
    static constexpr std::uint16_t SINKING = 92;
    static constexpr std::uint16_t LAST = 100;

    // Mine states (`sub_state`).
    static constexpr std::uint8_t RISING = 1;
    static constexpr std::uint8_t HOLDING = 2;

    std::array<std::uint8_t, 32> colour_table{};
    std::array<std::array<std::uint16_t, 6>, 7> colour_sets{};
    std::int32_t flash_length = 0;
    std::uint16_t flash_colour = 0;
    escort::Escort escort;
    std::array<std::uint16_t, 16> boat_palette{};
    std::array<std::uint16_t, 6> entry_colours{};
    Spray spray_a;
    std::int32_t spray_period = 0;
    Spray spray_b;
    std::uint16_t wake_from = 0;
    std::uint16_t wake_to = 0;
    std::uint16_t wake_mask = 0;
    std::int32_t entry_dx = 0;
    std::int32_t entry_dy = 0;
    std::uint16_t entry_mapping = 0;
    std::int32_t entry_vx = 0;
    std::array<std::int32_t, 2> entry_timers{};
    std::int32_t entry_ax = 0;
    std::int32_t entry_ay = 0;
    std::array<std::uint16_t, 2> entry_mappings{};
    std::int32_t drop_x = 0;
    std::int32_t drop_vx = 0;
    std::int32_t drop_vy = 0;
    std::int32_t drop_ay = 0;
    std::uint16_t drop_mapping = 0;
    std::int32_t glide_height = 0;
    std::int32_t glide_ax = 0;
    std::int32_t glide_ay = 0;
    std::int32_t glide_timer = 0;
    std::int32_t settle_ay = 0;
    std::int32_t water_y = 0;
    std::uint8_t settle_sound = 0;
    std::uint16_t cruise_mapping = 0;
    std::int32_t bombs = 0;
    std::uint16_t bomb_delay = 0;
    std::uint16_t bomb_mask = 0;
    std::uint16_t exposed_mapping = 0;
    std::int32_t leave_ax = 0;
    std::int32_t away_timer = 0;
    std::int32_t return_x = 0;
    std::array<std::int32_t, 3> attack_timers{};
    std::array<std::uint16_t, 2> attack_mappings{};
    std::uint16_t rest_timer = 0;
    std::uint16_t rest_mask = 0;
    std::int32_t mine_dx = 0;
    std::int32_t mine_dy = 0;
    std::int32_t mine_speed = 0;
    std::uint16_t mine_mapping = 0;
    std::uint16_t burst_mapping = 0;
    std::uint8_t mine_damage = 0;
    std::uint8_t mine_sound = 0;
    std::int32_t bomb_dy = 0;
    MineMotion bomb_motion;
    std::uint8_t bomb_sound = 0;
    std::int32_t sink_vx = 0;
    std::int32_t sink_timer = 0;
    std::array<std::int32_t, 2> death_timers{};
    std::uint8_t death_sound = 0;
    // Commands: the entry, the return and the final sound.
    std::array<std::uint8_t, 3> commands{};
    Mines mines;

    static Result<Guard> load(rom::Image image, const Mines& mines);

    std::string label(std::uint16_t) const override { return "Enemy18 $13F3A"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t, std::uint8_t) const override {
        return hit(object);
    }

    // The colour set shown at a health.
    std::uint8_t colour_set(std::uint16_t health) const;

private:
    // One routine; whether the next runs in the same tick.
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool arrive(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool cruise(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool attack(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool rest(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool sink(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool sail_off(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void colours(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void watch_mine(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void bob(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void sway(ctx::Ctx& ctx, play::objects::Enemy& object, bool half) const;
    void spray(ctx::Ctx& ctx, const play::objects::Enemy& object, const Spray& spray) const;
    void bomb(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void throw_mine(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void clean_up(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    std::int32_t draw(ctx::Ctx& ctx, std::uint16_t base, std::uint16_t mask) const;
};

}  // namespace enemies::round4::guard
