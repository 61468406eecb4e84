#pragma once

// The spitter ($18086): lunges back and forth in place; between lunges it
// plays a frame list during which it spits blobs and puffs bubbles. Work:
// [0] frame index, [1] hold count, [2] wait, [3] lunges left, [4] turn
// countdown, [5] direction flag.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round3::spitter {

// The spat shot.
struct Blob {
    // Origin offsets by facing (0: the player is to the left).
    std::array<std::int32_t, 2> dx{};
    std::array<std::int32_t, 2> dy{};
    // 16.16; vx negated for facing 0.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::uint16_t gravity = 0;
    std::uint16_t mapping = 0;
    std::uint8_t damage = 0;

    static Result<Blob> load(rom::Image image);

    friend bool operator==(const Blob&, const Blob&) = default;
};

struct Bubbles {
    std::int32_t count = 0;
    std::uint16_t x_mask = 0;
    std::uint16_t x_offset = 0;
    std::uint16_t y_mask = 0;
    std::uint16_t angle_mask = 0;
    std::uint16_t angle_base = 0;
    std::uint16_t gravity = 0;
    std::uint16_t tile_word = 0;
    std::uint16_t mapping = 0;

    static Result<Bubbles> load(rom::Image image);

    void spawn(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    friend bool operator==(const Bubbles&, const Bubbles&) = default;
};

// An entry of the frame list: its action's low byte n != 0 spits and holds n
// ticks; 0 with a non-zero high byte puffs bubbles; 0 only shows the mapping.
struct Frame {
    std::uint16_t mapping = 0;
    std::uint16_t action = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

class Spitter final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x98;
    static constexpr std::size_t MAX_FRAMES = 16;
    static constexpr std::uint32_t BLOB_CAP = 8;

    std::vector<Frame> frames;
    std::uint16_t wind_up_mapping = 0;
    std::uint16_t spit_mapping = 0;
    std::uint16_t hurt_routine = 0;
    std::int32_t turn_count = 0;
    std::int32_t notice_range = 0;
    // 16.16.
    std::int32_t lunge_speed = 0;
    std::int32_t lunge_acceleration = 0;
    std::uint16_t pause_mask = 0;
    std::uint8_t sound = 0;
    std::int32_t wind_up_time = 0;
    std::int32_t spit_time = 0;
    Blob blob;
    Bubbles bubbles;

    static constexpr std::uint16_t START = 0x00;
    static constexpr std::uint16_t WATCH = 0x04;
    static constexpr std::uint16_t LUNGE = 0x08;
    static constexpr std::uint16_t LUNGING = 0x0C;
    static constexpr std::uint16_t PLAY = 0x10;
    static constexpr std::uint16_t WIND_UP = 0x14;
    static constexpr std::uint16_t SPIT = 0x18;
    static constexpr std::uint16_t HOLD = 0x1C;
    static constexpr std::uint16_t EXPLODE = 0x20;

    static Result<Spitter> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy98 $18086"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return vulnerable(object.routine) ? DEFAULT : PASSES;
    }

private:
    static bool vulnerable(std::uint16_t routine) { return routine == WIND_UP || routine == SPIT || routine == HOLD; }
    void turn_step(play::objects::Enemy& object) const;
    void spit(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void hold(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round3::spitter
