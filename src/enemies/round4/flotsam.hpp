#pragma once

// The flotsam ($168DA): an invisible dispenser that puts a mine on the water
// for every x in its trigger list the camera passes; one released at or
// below the water line floats there at once, with a splash. Work: [0] the
// next trigger.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/mines.hpp"

namespace enemies::round4::flotsam {

class Flotsam final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x3C;
    static constexpr std::size_t MAX_TRIGGERS = 64;

    // Camera x positions, in order.
    std::vector<std::int32_t> triggers;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
    std::uint16_t mapping = 0;
    std::uint16_t attribute = 0;
    Mines mines;

    static Result<Flotsam> load(rom::Image image, const Mines& mines);

    std::string label(std::uint16_t) const override { return "Enemy3C $168DA"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy&) const override { return PASSES; }
};

}  // namespace enemies::round4::flotsam
