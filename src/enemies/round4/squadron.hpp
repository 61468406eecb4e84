#pragma once

// The squadron ($173B2): an invisible spawner that sends a formation of
// flying members in from the edge of the view, one every interval + 1 ticks.
// Spawn flags bits 0-3 give the members, bit 4 the formation. Work: [0]
// spawn flags | $8000, then the members left; [1] formation (0 or 2).

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/mines.hpp"

namespace enemies::round4::jets {

class Squadron final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x6C;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t NEXT = 4;
    static constexpr std::uint16_t COUNTING = 8;

    // From camera y.
    std::array<std::int32_t, 16> y_table{};
    // The codes formation 0 and formation 2 send.
    std::array<std::uint16_t, 2> member_codes{};
    std::int32_t member_x = 0;
    std::int32_t member_vx = 0;
    std::uint16_t interval = 0;
    std::uint16_t member_mapping = 0;
    Mines mines;

    static Result<Squadron> load(rom::Image image, const Mines& mines);

    std::string label(std::uint16_t) const override { return "Enemy6C $173B2"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy&) const override { return PASSES; }
};

}  // namespace enemies::round4::jets
