#pragma once

// The wall gun ($19284): waits in a wall, may slide out of it, and fires at a
// fixed angle. Spawn flags: bit 0 mirrors it (it fires and slides right),
// bit 1 makes it a sliding gun. Work: [0] slide position, [1] timer,
// [2] animation counter, [3] hurt pause.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/gun.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round2::wall_gun {

class WallGun final : public Kind {
public:
    std::vector<shared::FrameEntry> open_frames;
    std::vector<shared::FrameEntry> close_frames;
    std::vector<shared::FrameEntry> fire_frames;
    FacingOffsets casing;
    std::int32_t slide_distance = 0;
    std::int32_t wait_time = 0;
    std::int32_t slide_steps = 0;
    // 16.16.
    std::int32_t slide_speed = 0;
    std::int32_t aim_time = 0;
    std::int32_t range_dy = 0;
    std::int32_t range = 0;
    std::int32_t muzzle_dx = 0;
    std::int32_t muzzle_dy = 0;
    // Applied to the shot's velocity.
    std::int32_t shift = 2;
    std::uint16_t rest_mapping = 0;
    std::uint16_t aim_mapping = 0;
    // A sine-table index, 1024 a turn.
    std::uint16_t angle = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t damage = 0;
    // An index into the shared sound table.
    std::uint8_t sound = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t WAIT = 4;
    static constexpr std::uint16_t SLIDE_OUT = 8;
    static constexpr std::uint16_t SLIDE_BACK = 12;
    static constexpr std::uint16_t FIRING = 16;
    static constexpr std::uint16_t HURT_ROUTINE = 20;
    static constexpr std::uint16_t KILLED = 24;
    static constexpr std::uint16_t AIM = 28;
    static constexpr std::int32_t HURT_PAUSE = 30;

    static Result<WallGun> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyB0 $19284"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

    // One shot, its flash and casing, while the gun is near the view.
    void fire(ctx::Ctx& ctx, const play::objects::Enemy& object, std::uint16_t spawn_flags) const;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    bool animate(play::objects::Enemy& object, const std::vector<shared::FrameEntry>& frames) const;
    void wait(play::objects::Enemy& object) const;
    void aim(play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::wall_gun
