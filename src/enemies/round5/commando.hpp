#pragma once

// The commando ($1383C): a mid-stage fight that ends the part when won. It
// waits for the game's flag, strides in, dashes across the view leaving
// afterimages, charges and fires volleys, flashes and recolours itself by
// its health, and on death smokes, explodes and plays a jingle. Work: [0]
// timer, [1] flash ticks left (-1: none), [2] health at the last check, [3]
// shots left, [4] passes left, [5] entrance steps, [6] hittable flag, [19]
// the entrance marker grenadiers look for.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/gun.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round5::commando {

// work[19] while the commando makes its entrance.
inline constexpr std::int32_t ENTRANCE_MARKER = 0x53590003;

class Commando final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x10;

    std::vector<std::uint16_t> shot_frames;
    // 0: the player is right of the commando; 1: left.
    std::array<Point, 2> muzzles{};
    std::int32_t shot_ax = 0;
    // Whole pixels.
    std::int32_t shot_speed = 0;
    std::uint8_t shot_damage = 0;
    std::uint8_t shot_sound = 0;
    std::int32_t entry_dx = 0;
    std::int32_t entry_y = 0;
    // Whole pixels, and 16.16.
    std::int32_t dash2_vx = 0;
    std::int32_t dash2_ax = 0;
    std::int32_t dash_vx = 0;
    std::int32_t dash_ax = 0;
    // By facing.
    std::array<std::int32_t, 2> return_dx{};
    // Palette number by health - 1.
    std::array<std::uint8_t, 32> health_palette{};
    std::int32_t wait = 0;
    std::int32_t dash2_delay = 0;
    std::int32_t charge = 0;
    std::int32_t volley = 0;
    std::int32_t shot_hold = 0;
    std::int32_t shot_recover = 0;
    std::int32_t passes = 0;
    std::int32_t hurt_threshold = 0;
    std::int32_t reach_dx = 0;
    std::int32_t vulnerable_from = 0;
    std::int32_t reach = 0;
    std::int32_t flash_time = 0;
    // Colours 2 to 7 of colour line 1 by palette number.
    std::array<std::array<std::uint16_t, 6>, 7> palettes{};
    std::int32_t death_puffs = 0;
    shared::ExplosionSpec explosion;
    std::int32_t after_explosion = 0;
    std::int32_t after_jingle = 0;
    std::uint16_t entry_mapping = 0;
    std::uint16_t stand_mapping = 0;
    std::uint16_t charge_mapping = 0;
    std::uint16_t recover_mapping = 0;
    std::uint16_t hit_routine = 0;
    std::uint16_t kill_routine = 0;
    std::uint16_t flash_colour = 0;
    std::uint16_t afterimage_delay = 0;
    std::uint16_t puff_mask = 0;
    std::uint8_t dash_sound = 0;
    std::uint8_t puff_sound = 0;
    std::uint8_t explosion_sound = 0;
    // A music command.
    std::uint8_t jingle = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t WAIT_FLAG = 4;
    static constexpr std::uint16_t ENTER = 8;
    static constexpr std::uint16_t CYCLE = 12;
    static constexpr std::uint16_t STAND = 16;
    static constexpr std::uint16_t STANDING = 20;
    static constexpr std::uint16_t DASHING = 24;
    static constexpr std::uint16_t DASH2_WAIT = 28;
    static constexpr std::uint16_t SLIDING = 32;
    static constexpr std::uint16_t CHARGING = 36;
    static constexpr std::uint16_t FIRE = 40;
    static constexpr std::uint16_t SHOT_HOLD = 44;
    static constexpr std::uint16_t RECOVER = 48;
    static constexpr std::uint16_t PUFFING = 60;
    static constexpr std::uint16_t EXPLODED = 64;
    static constexpr std::uint16_t JINGLE = 68;

    static Result<Commando> load(rom::Image image);

    // One blinking afterimage of the object, fading out with its slide.
    static void afterimage(std::uint16_t delay, const ctx::GraphicsBases& bases, std::vector<play::objects::Effect>& effects,
                           const play::objects::Enemy& object);

    std::string label(std::uint16_t) const override { return "Enemy10 $1383C"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    void dash(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t vx, std::int32_t ax, std::uint16_t routine) const;
    void first_dash(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void fire(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void routine_step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void entrance(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void dashes(ctx::Ctx& ctx, play::objects::Enemy& object, bool hurt_enough) const;
    void volleys(ctx::Ctx& ctx, play::objects::Enemy& object, bool hurt_enough) const;
    void hurt_or_die(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void recolour(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round5::commando
