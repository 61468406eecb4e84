#pragma once

// The grabber ($19CD6): lurks below its spawn point, rises when the player
// comes near and, close enough, pulls the player to a point above itself and
// holds on until the player breaks free by pressing buttons. Work: [0] home
// y, [1] wind-up counter (also the escape counter), [2] wait countdown, [3]
// and [4] hold offset x and y, [5] escape grace count.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round3::grabber {

class Grabber final : public Kind {
public:
    std::int32_t grab_x_range = 0;
    std::int32_t grab_y_range = 0;
    std::int32_t notice_range = 0;
    // 16.16.
    std::int32_t rise_speed = 0;
    std::int32_t lift_offset = 0;
    std::int32_t top_wait = 0;
    std::int32_t sink_speed = 0;
    std::int32_t pull_speed = 0;
    std::int32_t hold_speed = 0;
    std::int32_t release_wait = 0;
    std::int32_t escape_count = 0;
    std::uint16_t base_mapping = 0;
    std::uint16_t death_routine = 0;
    std::uint16_t hurt_routine = 0;
    std::uint16_t escape_decay_mask = 0;
    std::uint16_t hold_marker_mask = 0;
    std::uint8_t rise_sound = 0;

    static constexpr std::uint16_t START = 0x00;
    static constexpr std::uint16_t WIND_UP = 0x04;
    static constexpr std::uint16_t WAIT = 0x08;
    static constexpr std::uint16_t RISE = 0x0C;
    static constexpr std::uint16_t RISING = 0x10;
    static constexpr std::uint16_t TOP = 0x14;
    static constexpr std::uint16_t SINK = 0x18;
    static constexpr std::uint16_t SINKING = 0x1C;
    static constexpr std::uint16_t REWIND = 0x20;
    // An off-screen grabber still runs this one.
    static constexpr std::uint16_t OFF_SCREEN_RUNS = 0x24;
    static constexpr std::uint16_t PULL = 0x30;
    static constexpr std::uint16_t PULLING = 0x34;
    static constexpr std::uint16_t HOLDING = 0x38;
    static constexpr std::uint16_t RESTING = 0x3C;
    // The player's marker while held.
    static constexpr std::uint8_t HOLD_MARKER = 10;

    static Result<Grabber> load(rom::Image image);

    // Whether the player is grabbed; a grab starts the pull (routine 0x30).
    bool grab(const ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // Moves the hold offsets one step toward 0 and places the player.
    static void pull(std::int32_t lift_offset, ctx::Ctx& ctx, play::objects::Enemy& object);
    // Whether the newly pressed buttons have freed the player.
    static bool escape(std::int32_t escape_count, std::uint16_t decay_mask, std::uint32_t buttons,
                       play::objects::Enemy& object);
    // The poses a grab cannot catch.
    static bool immune(const ctx::Ctx& ctx);

    std::string label(std::uint16_t) const override { return "EnemyCC $19CD6"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        const std::uint16_t r = object.routine;
        return (r >= WAIT && r <= SINKING) || (r >= PULL && r <= RESTING) ? HURT : PASSES;
    }

private:
    // One routine; true when the next one runs in the same tick.
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The routines of the lurk: wait below, rise, stay at the top while the
    // player is near, sink back; each tries the grab while it moves.
    bool lurk(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t top) const;
    // The routines of a grab: pull the player in, hold until it escapes, rest.
    bool hold(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t top) const;
};

}  // namespace enemies::round3::grabber
