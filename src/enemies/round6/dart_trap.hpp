#pragma once

// The dart trap ($19B0A, darts $19B80): lays a dart that waits in the
// launcher, harmless, and flies once it is old enough, toward the side spawn
// flag bit 8 names. Spawn flags low byte n: a dart every 4 n ticks or so,
// released at age 2 n. Work: [0] countdown, [1] dart wait.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"

namespace enemies::round6::dart_trap {

class DartTrap final : public Behavior {
public:
    static constexpr std::uint16_t CODE = 0xC8;

    // Whole pixels a tick.
    std::int32_t speed = 0;
    std::uint16_t mapping = 0;
    std::uint8_t damage = 0;
    std::uint8_t sound = 0;

    static Result<DartTrap> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyC8 $19B0A (+ dart $19B80)"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy&) const override { return 0; }
    std::uint8_t hit_by(const play::objects::Enemy&, std::uint16_t, std::uint8_t) const override { return 0; }

private:
    void lay(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round6::dart_trap
