#pragma once

// The vent ($1703C): fixed in the scenery, it blows puffs one way in timed
// periods, blowing for (bits 8-11 + 1) seconds and pausing for (bits 4-7 +
// 1) seconds of its spawn flags; bits 0-1 give the direction. Which puffs
// hurt follows an eight-step pattern of the routine's own jump table.
// Destroyed, it changes the metatiles around it and bursts. Work: [0] timer,
// [1] pause length, [2] blow length, [3] puff counter, [4] spawn flags |
// $8000.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round4::vent {

struct Direction {
    std::uint16_t angle = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;

    friend bool operator==(const Direction&, const Direction&) = default;
};

struct VentLook {
    std::uint16_t mapping = 0;
    std::uint16_t tile = 0;

    friend bool operator==(const VentLook&, const VentLook&) = default;
};

class Vent final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x68;
    // The routine-table entry of a damaging puff.
    static constexpr std::uint32_t HARMFUL = 0x000016B0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t BLOW = 4;
    static constexpr std::uint16_t PAUSE = 8;
    static constexpr std::uint16_t KILLED = 12;
    static constexpr std::uint16_t HURT = 16;

    std::array<Direction, 4> directions{};
    // Set 0 (round 4's own vents) then set 1, four directions each.
    std::array<VentLook, 8> looks{};
    std::array<bool, 8> harmful{};
    // (mapping, n): frame k lasts 4 n + 1 ticks.
    std::vector<std::pair<std::int16_t, std::int32_t>> frames;
    // Sum of the frames' lengths.
    std::uint16_t puff_life = 0;
    // By spawn flags bits 0-3; set A for round 4's own vents.
    std::array<std::vector<shared::MetatileEntry>, 16> wreck_a;
    std::array<std::vector<shared::MetatileEntry>, 16> wreck_b;
    std::uint8_t damage = 0;
    std::set<std::size_t> own;

    static Result<Vent> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy68 $1703C"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    bool integrates() const override { return false; }

    // The mapping of the animation frame an age falls in; none past the end.
    std::optional<std::uint16_t> frame_at(std::uint32_t age) const;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START || object.off_screen != 0 ? PASSES : DEFAULT;
    }

private:
    void puff(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void animate(ctx::Ctx& ctx) const;
};

}  // namespace enemies::round4::vent
