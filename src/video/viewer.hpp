#pragma once

// The stage scene renderer: one stage part's two background planes drawn the
// way the console's video chip draws them, the part's scenery sprites and
// effects, and the asset viewer's pages over the same state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cart/assets/stage_assets.hpp"
#include "cart/assets/stage_state.hpp"
#include "base/result.hpp"
#include "input/input.hpp"
#include "video/render.hpp"
#include "video/viewer/hd_scratch.hpp"
#include "cart/stage/planes.hpp"
#include "cart/stage/scroll.hpp"

namespace viewer {

// The asset viewer's page kinds, in the order Jump steps through them.
enum class View : std::uint8_t {
    Scene = 0,
    Foreground = 1,
    Background = 2,
    Objects = 3,
    Metatiles = 4,
    Palettes = 5,
};

// The command-line names: "scene", "foreground", ..., "palettes".
Result<View> parse_view(std::string_view text);

// The view's own name as the viewer prints it ("Scene", "Foreground", ...).
std::string_view name(View view);

// Cells per tile page and metatiles per metatile page.
inline constexpr std::size_t TILES_PER_PAGE = 160;
inline constexpr std::size_t METATILES_PER_PAGE = 40;

// A raster effect boss code switches on ($FF005F): 3 a sine wave, 7 the final
// boss arena.
struct BossScroll {
    std::uint8_t kind = 0;
    std::int16_t amplitude = 0;
    std::uint16_t phase = 0;
};

// A second sine wave over plane A.
struct LineWave {
    std::int16_t amplitude = 0;
    std::uint16_t phase = 0;
};

// A mid-frame colour-line change the game's picture applies.
struct RasterColors {
    std::array<std::uint16_t, 16> colors{};
    std::size_t line = 0;       // the screen line it takes effect from
    std::uint8_t cram_line = 0;  // the colour line it replaces
};

struct Effects {
    bool palette = true;
    bool parallax = true;
    bool priority = true;
    bool vegetation = true;
};

enum class Plane : std::uint8_t { A, B };

using Columns = stage::scroll::Columns;
using FloatColumns = std::array<float, stage::scroll::COLUMNS>;

class Viewer {
public:
    // The part's shared assets and what runs over them: working tiles, CRAM,
    // palettes, layout and the effect clocks.
    assets::StageState state;
    std::optional<std::uint32_t> forest_event;
    std::vector<std::uint8_t> sounds;
    std::optional<stage::planes::BossRaster> boss_raster;
    std::optional<BossScroll> boss_scroll;
    std::uint64_t frame_count = 0;
    std::int64_t camera_y_fixed = 0;
    std::int32_t drift = 0;
    std::int32_t sway = 0;
    std::int32_t lift = 0;
    std::uint16_t ripple_phase = 0;
    std::uint16_t sway_phase = 0;
    std::size_t page = 0;
    std::uint8_t palette_line = 1;
    std::uint8_t layer = 0;  // 0 both planes, 1 plane A only, 2 plane B only
    std::optional<std::pair<std::int32_t, std::int32_t>> bounds_override;
    std::optional<Columns> column_override;
    Effects effects;
    std::pair<std::int32_t, std::int32_t> camera{};
    std::int32_t plane_b_shift = 0;
    std::optional<LineWave> line_wave;
    std::optional<RasterColors> raster_colors;
    std::uint16_t final_boss_frame = 0;
    std::uint8_t backdrop = 0;
    View view = View::Scene;

    Viewer(std::shared_ptr<const assets::StageAssets> assets, View view);

    // The part's assets as extracted; what changes is in `state`.
    const assets::StageAssets& assets() const { return *state.assets; }

    // --- Planes.
    // Plane B, plane A and the scenery on display lines first..first + count − 1
    // with the low pass (or every cell with the priority effect off).
    void scene_viewport(render::Frame& frame, std::int32_t first, std::int32_t count,
                        std::optional<std::size_t> cut_line) const;
    // Plane B then plane A (as `layer` selects) on display lines first..first
    // + count − 1 with the cells of `pass`; a line the frame draws plainly is
    // composed once from both planes' cells.
    void planes(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const;
    // pass: 0 low-priority cells, 1 high-priority cells, 2 every cell.
    void plane_a_layer(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const;
    void plane_b_layer(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const;

    // --- Scroll offsets and column values.
    std::int32_t plane_a_offset_at(std::int32_t line, std::int32_t camera_x) const;
    std::int32_t plane_b_offset_at(std::int32_t line, std::int32_t camera_x) const;
    float plane_a_sample(std::int32_t line, std::int32_t camera_x, bool smooth) const;
    // The final boss arena's own offset of `line`, none without a boss
    // scroll. The check is made here, inline, so that a stage without one
    // neither makes the call nor takes an optional back through memory.
    std::optional<float> final_boss_sample(std::int32_t line, Plane plane, bool smooth) const {
        if (!boss_scroll) return std::nullopt;
        return boss_scroll_sample(line, plane, smooth);
    }
    // Plane A's and plane B's 20 integer column values.
    Columns plane_a_columns() const;
    Columns plane_b_columns() const;

    // --- Effects and scenery.
    void advance_effects();
    void refresh_effects(bool restart, bool paused);
    void clear_world_padding(render::Frame& frame) const;
    void reload_boss_planes();

    // --- The asset viewer.
    std::size_t pages() const;
    // The highest camera X and Y the scene view pans to (and --camera allows).
    std::pair<std::int32_t, std::int32_t> camera_limits() const;
    // Advances the effects and applies the controls; never reports an event.
    bool tick(const input::Input& input);
    void draw(render::Frame& frame) const;

private:
    // `final_boss_sample` with the boss scroll present.
    float boss_scroll_sample(std::int32_t line, Plane plane, bool smooth) const;
    // Reused by the high-resolution plane lines.
    mutable scene::HdScratch hd_scratch_;

    void scenery(render::Frame& frame) const;
    // The world X of the effects: the forest's parts form one strip.
    std::int32_t effects_position() const;
    stage::scroll::ColumnInputs column_inputs() const;
    // The world span (left, right) the camera may show, before clamping left.
    std::pair<std::int32_t, std::int32_t> world_span() const;
    // Each plane's layer, source of name-table words and line offsets for
    // `pass`, handed to `use(layer, source, offset, first, count)` with the
    // display lines the plane covers; plane A with an art pack may draw
    // whole tiles itself instead.
    template <class Use>
    void with_plane_a(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass, Use&& use) const;
    template <class Use>
    void with_plane_b(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass, Use&& use) const;
    template <class Use>
    void with_boss_plane(render::Frame& frame, std::int32_t first, std::int32_t count,
                         const stage::planes::BossPlane& plane, unsigned pass, Use&& use) const;
    // Plane A's fast path for one offset on every line; false when it does not apply.
    template <class Use>
    bool plane_a_fast_path(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass,
                           const Columns& columns, Use&& use) const;
    void draw_scene_page(render::Frame& frame) const;
    void draw_tile_page(render::Frame& frame) const;
    void draw_metatile_page(render::Frame& frame) const;
    void draw_palette_page(render::Frame& frame) const;
    std::pair<std::size_t, std::size_t> tile_range() const;
};

// The built-in 3 × 5 font: upper case, digits and $ - / :; other characters
// draw nothing but take their 4-pixel cell.
void text(render::Frame& frame, std::int32_t x, std::int32_t y, std::string_view text, render::Color color);

}  // namespace viewer
