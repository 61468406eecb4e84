#pragma once

// The moving parts of a stage part's look that the cartridge runs from its
// per-stage setup routines: animated tiles, the palette effect, the scenery
// sprites, the sine table for wobbles and, in the forest of round 1, the
// background and colour lines of its scripted event.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/palette_fx.hpp"
#include "cart/stage/scenery.hpp"
#include "cart/stage/tile_anim.hpp"

namespace stage::effects {

inline constexpr std::size_t MAX_SCENERY = 16;
inline constexpr std::size_t EVENT_CELLS = 400;  // 25 rows of 16 cells

struct ForestEvent {
    std::array<std::uint16_t, EVENT_CELLS> tiles{};  // name-table words, row by row
    std::array<std::array<std::uint16_t, 16>, 4> lines{};

    static Result<ForestEvent> load(rom::Image rom);

    friend bool operator==(const ForestEvent&, const ForestEvent&) = default;
};

struct StageEffects {
    std::optional<tile_anim::TileAnimation> tile_animation;
    palette_fx::PaletteEffect palette_effect;
    std::vector<scenery::Scenery> scenery;
    rom::Sine sine;
    std::optional<ForestEvent> forest_event;

    // `arena`: the part is a boss arena, which animates no tiles.
    static Result<StageEffects> load(rom::Image rom, id::StageId stage, bool arena);
};

// The scenery records of the table at `table`.
Result<std::vector<scenery::Scenery>> load_scenery(rom::Image rom, std::uint32_t table);

}  // namespace stage::effects
