#pragma once

// The Hydra's part objects (object code 0x78): two neck segments that take
// strikes, the mouth piece, the head sprite and the pieces it throws. One
// behaviour serves them all; work word 0 holds the kind the Hydra gave the
// part when it spawned it.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "bosses/boss3/load.hpp"
#include "cart/rom.hpp"
#include "video/mapping.hpp"
#include "enemies/behavior.hpp"

namespace bosses::boss3::parts {

// Part kinds (work word 0).
inline constexpr std::int32_t SEGMENT_A = 1;
inline constexpr std::int32_t SEGMENT_B = 2;
inline constexpr std::int32_t MOUTH = 3;
inline constexpr std::int32_t HEAD = 4;
inline constexpr std::int32_t THROWN = 5;

class Puppet final : public enemies::Behavior {
public:
    std::array<Record, 2> segments{};
    Record mouth;
    Record head;
    Record puppet;
    // The stored hit boxes of the segments and of the head: offsets and half
    // sizes from their sprite mappings' headers.
    std::array<combat::mapping::Box, 2> segment_boxes{};
    combat::mapping::Box head_box;
    std::uint16_t head_mapping = 0;

    static Result<Puppet> load(rom::Image image);

    std::string label(std::uint16_t code) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    // Segments deflect (2); the head out of its rest takes strikes on its
    // stored box (1); a thrown piece answers 8; the mouth ignores strikes.
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code,
                        std::uint8_t damage) const override;
    bool integrates() const override { return false; }
    bool touches_player() const override { return false; }

private:
    // A thrown piece flies and, while unstruck and near the view, leaves its
    // hit box for the tick.
    void thrown(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // Gone without an explosion.
    static void vanish(play::objects::Enemy& object);
};

}  // namespace bosses::boss3::parts
