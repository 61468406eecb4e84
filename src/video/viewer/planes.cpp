// The two background planes of a stage part and the boss planes that take
// their place in an arena.

#include <algorithm>
#include <cmath>
#include <span>
#include <variant>

#include "video/viewer.hpp"
#include "base/wrap.hpp"
#include "video/viewer/scene.hpp"

namespace viewer {

namespace {

using scene::floor_div;
using scene::mod;

using wrap::add32;

// A 64 × 64 name table wraps every 512 pixels both ways; unwritten cells read 0.
struct NameTableSource {
    // Holds a reference, so the source must not outlive the table.
    const stage::planes::NameTable& table;
    std::uint16_t operator()(std::int64_t column, std::int64_t row) const {
        // Masks: the remainders by 64 of both.
        const auto at = static_cast<std::size_t>((row & 63) << 6 | (column & 63));
        return table.cells[at].value_or(0);
    }
};

// The lines a plane's call draws: none when no cell of its source is drawn
// in `pass`, as `shows` tells.
std::int32_t lines_shown(bool shows, std::int32_t count) { return shows ? count : 0; }

// True if any cell's word (0 when unwritten) is admitted by the pass. lines_shown turns a false
// result into a line count of 0.
bool shows(const stage::planes::NameTable& table, unsigned pass) {
    return std::any_of(table.cells.begin(), table.cells.end(),
                       [&](const std::optional<std::uint16_t>& c) { return scene::admits(c.value_or(0), pass); });
}

bool shows(std::span<const std::uint16_t> words, unsigned pass) {
    return std::any_of(words.begin(), words.end(), [&](std::uint16_t w) { return scene::admits(w, pass); });
}

// Looks at the whole metatile table, not only metatiles the layout uses.
bool shows(const std::vector<stage::data::Metatile>& metatiles, unsigned pass) {
    return std::any_of(metatiles.begin(), metatiles.end(),
                       [&](const stage::data::Metatile& m) { return shows(std::span<const std::uint16_t>(m), pass); });
}

// A fresh layer over the shared scratch lists that asks the frame for a slot for each of the four
// CRAM lines. Its columns and smooth values stay at their defaults for the caller to set.
scene::Layer layer_for(render::Frame& frame, const assets::StageState& state, unsigned pass,
                       scene::HdScratch& scratch) {
    scene::Layer layer;
    layer.hd = &scratch;
    layer.tiles = state.tiles;
    for (std::uint8_t n = 0; n < 4; ++n) layer.slots[n] = frame.slot(render::PaletteRef::Cram(n, state.palettes[n]));
    layer.pass = pass;
    return layer;
}

// Per column, u steps 128 (64 entries) and the phase 64 per frame. The value is sine / 4096 + 4,
// the scaling of the final boss's smooth plane A line offsets.
FloatColumns arena_columns(const rom::Sine& sine, std::uint16_t final_boss_frame) {
    FloatColumns out{};
    for (std::size_t j = 0; j < out.size(); ++j) {
        const float u = 128.0f * static_cast<float>(j) + 64.0f * static_cast<float>(final_boss_frame % 1024u);
        out[j] = scene::smooth_sine(sine, u) / 4096.0f + 4.0f;
    }
    return out;
}

FloatColumns to_float(const Columns& columns) {
    FloatColumns out{};
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = static_cast<float>(columns[j]);
    return out;
}

// A layer's lines drawn one plane at a time.
auto draw_plane(render::Frame& frame) {
    // Captures the frame by reference, so the callable must not outlive it.
    return [&frame](const scene::Layer& layer, auto&& source, auto&& offset, std::int32_t first, std::int32_t count) {
        scene::plane(frame, layer, first, count, source, offset);
    };
}

bool vertical(const assets::StageState& s) { return s.data().orientation == stage::data::Orientation::Vertical; }

// The metatile at cell (mx, my) of the running layout, none outside the
// layout or the table.
const stage::data::Metatile* metatile_at(const assets::StageState& s, std::int64_t mx, std::int64_t my) {
    if (mx < 0 || my < 0) return nullptr;
    std::int64_t index = 0;
    if (vertical(s)) {
        if (mx >= 32) return nullptr;
        index = my * 32 + mx;
    } else {
        if (my >= 32) return nullptr;
        index = mx * 32 + my;
    }
    if (static_cast<std::uint64_t>(index) >= s.layout.size()) return nullptr;
    const std::uint8_t m = s.layout[static_cast<std::size_t>(index)];
    const auto& metatiles = s.data().metatiles;
    if (m >= metatiles.size()) return nullptr;
    return &metatiles[m];
}

}  // namespace

void Viewer::scene_viewport(render::Frame& frame, std::int32_t first, std::int32_t count,
                            std::optional<std::size_t> cut_line) const {
    // Pass 0 when priority is on, so draw_scene_page can add pass 1 above; pass 2 otherwise.
    planes(frame, first, count, effects.priority ? 0 : 2);
    // Showing plane A alone also hides the scenery.
    if (layer == 1) return;
    frame.clip_lines(cut_line);
    scenery(frame);
    frame.clip_lines(std::nullopt);
}

// Applies only when every column and every line share one offset and no smooth wave is on. A false
// result sends the caller to the general path; true means this call has handled the plane, even if
// nothing was drawn.
template <class Use>
bool Viewer::plane_a_fast_path(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass,
                               const Columns& columns, Use&& use) const {
    if (!std::all_of(columns.begin(), columns.end(), [&](std::int32_t c) { return c == columns[0]; })) return false;
    if (frame.smooth_wave_effects && (assets().data.scroll_routine == rom::address::RIPPLE_SCROLL || line_wave)) return false;
    const std::int32_t offset = plane_a_offset_at(first, camera.first);
    // Checks each of the call's lines through plane_a_offset_at.
    for (std::int32_t line = first + 1; line < first + count; ++line) {
        if (plane_a_offset_at(line, camera.first) != offset) return false;
    }
    std::int64_t y0 = camera.second;
    if (std::holds_alternative<stage::scroll::CameraYOffset>(assets().data.scroll.plane_a_columns)) {
        // Camera-y-offset columns add sway's integer part and lift to the vertical position.
        y0 = std::int64_t{camera.second} + floor_div(sway, 65536) + lift;
    }
    // The last index of the layout's long axis, at least 0; for example 2048 bytes give 63. The
    // short axis spans metatiles 0–31.
    const std::int64_t rows = std::max<std::int64_t>(static_cast<std::int64_t>(state.layout.size() / 32), 1) - 1;
    const std::int64_t last_row = vertical(state) ? rows : 31;
    const std::int64_t last_column = vertical(state) ? 31 : rows;
    const scene::Layer pass_layer = layer_for(frame, state, pass, hd_scratch_);
    const std::int64_t cx = camera.first;
    // The visible metatile range, clipped to the layout.
    const std::int64_t row_begin = std::max<std::int64_t>(floor_div(y0, 16), 0);
    const std::int64_t row_end = std::min(last_row, floor_div(y0 + count - 1, 16));
    const std::int64_t col_begin = std::max<std::int64_t>(floor_div(cx + frame.view_left(), 16), 0);
    const std::int64_t col_end = std::min(last_column, floor_div(cx + frame.view_right() - 1, 16));
    if (frame.art_pack()) {
        // Whole tiles, so replaced tiles show their art.
        for (std::int64_t r = row_begin; r <= row_end; ++r) {
            const std::int64_t sy = first - y0 + 16 * r;
            for (std::int64_t c = col_begin; c <= col_end; ++c) {
                const stage::data::Metatile* m = metatile_at(state, c, r);
                if (m == nullptr) continue;
                const std::int64_t sx = 16 * c - cx;
                for (std::size_t q = 0; q < 4; ++q) {
                    const std::uint16_t word = (*m)[q];
                    if (!scene::admits(word, pass)) continue;
                    frame.tile_slot(scene::tile_of(pass_layer, word), scene::slot_of(pass_layer, word),
                                    static_cast<std::int32_t>(sx + 8 * static_cast<std::int64_t>(q & 1)),
                                    static_cast<std::int32_t>(sy + 8 * static_cast<std::int64_t>(q >> 1)),
                                    render::Flip{(word & 0x0800u) != 0, (word & 0x1000u) != 0});
                }
            }
        }
        return true;
    }
    // Line by line: world line y0 lands on the call's first line (every
    // column's vertical value is y0 − first), and each metatile row covers
    // its 16 lines, those outside the call's lines included. Cells of
    // metatiles outside the rows and columns above, or outside the layout or
    // the metatile table, are left out.
    const std::int64_t top = std::max<std::int64_t>(first - y0 + 16 * row_begin, 0);
    const std::int64_t bottom = std::min<std::int64_t>(first - y0 + 16 * (row_end + 1), render::HEIGHT);
    const std::int64_t shift = y0 - first;
    // Returns true even when nothing is drawn, so the caller does not draw the plane again.
    if (top >= bottom || shift != static_cast<std::int32_t>(shift)) return true;
    scene::Layer lines = pass_layer;
    lines.columns.fill(static_cast<std::int32_t>(shift));
    // The last metatile looked up: a line asks for each one's two cells in turn.
    struct Last {
        std::int64_t c = 0;
        std::int64_t r = 0;
        const stage::data::Metatile* m = nullptr;
        bool valid = false;
    } last;
    // Works in 8-pixel tile units. Halving gives the metatile, and (ty mod 2) × 2 + (tx mod 2)
    // picks the same quadrant order as q.
    const auto source = [&](std::int64_t tx, std::int64_t ty) -> scene::CellWord {
        const std::int64_t r = floor_div(ty, 2);
        const std::int64_t c = floor_div(tx, 2);
        if (r < row_begin || r > row_end || c < col_begin || c > col_end) return {};
        // Reuses the last lookup, since a line asks for each metatile's two cells one after the
        // other.
        if (!last.valid || last.c != c || last.r != r) last = Last{c, r, metatile_at(state, c, r), true};
        if (last.m == nullptr) return {};
        return {scene::word_of((*last.m)[static_cast<std::size_t>(mod(ty, 2) * 2 + mod(tx, 2))])};
    };
    // Every line gets the same offset, the camera x.
    use(lines, source, [&](std::int32_t) { return static_cast<double>(cx); }, static_cast<std::int32_t>(top),
        lines_shown(shows(state.data().metatiles, pass), static_cast<std::int32_t>(bottom - top)));
    return true;
}

template <class Use>
void Viewer::with_plane_a(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass,
                          Use&& use) const {
    // A boss plane replaces plane A entirely. A stage with its own plane A name table never takes
    // the fast path.
    if (boss_raster && boss_raster->plane_a) {
        with_boss_plane(frame, first, count, *boss_raster->plane_a, pass, use);
        return;
    }
    const Columns columns = plane_a_columns();
    if (!assets().data.plane_a && plane_a_fast_path(frame, first, count, pass, columns, use)) return;
    scene::Layer pass_layer = layer_for(frame, state, pass, hd_scratch_);
    pass_layer.columns = columns;
    if (assets().data.plane_a && boss_scroll && boss_scroll->kind == 7 && frame.smooth_wave_effects) {
        // With the final boss, a name-table plane A under smooth waves uses float column values.
        pass_layer.smooth = arena_columns(assets().effects.sine, final_boss_frame);
    }
    const std::int32_t d = frame.world_camera_delta();
    const bool smooth = frame.smooth_wave_effects;
    const auto offset = [&](std::int32_t line) {
        // The sample is taken at the camera moved by the widened frame's delta d, and d is then
        // subtracted back.
        return static_cast<double>(plane_a_sample(line, add32(camera.first, d), smooth)) - d;
    };
    if (assets().data.plane_a) {
        const auto& table = *assets().data.plane_a;
        use(pass_layer, NameTableSource{table}, offset, first, lines_shown(shows(table, pass), count));
        return;
    }
    const auto foreground = [&](std::int64_t tx, std::int64_t ty) -> std::uint16_t {
        const stage::data::Metatile* m = metatile_at(state, floor_div(tx, 2), floor_div(ty, 2));
        return m == nullptr ? 0 : (*m)[static_cast<std::size_t>(mod(ty, 2) * 2 + mod(tx, 2))];
    };
    // Cells outside the layout read 0.
    use(pass_layer, foreground, offset, first,
        lines_shown(scene::admits(0, pass) || shows(state.data().metatiles, pass), count));
}

template <class Use>
void Viewer::with_plane_b(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass,
                          Use&& use) const {
    // A boss plane wins. From event count 2 the event's tiles replace plane B; otherwise the
    // stage's plane B table is used.
    if (boss_raster && boss_raster->plane_b) {
        with_boss_plane(frame, first, count, *boss_raster->plane_b, pass, use);
        return;
    }
    scene::Layer pass_layer = layer_for(frame, state, pass, hd_scratch_);
    pass_layer.columns = plane_b_columns();
    const std::int32_t d = frame.world_camera_delta();
    const bool smooth = frame.smooth_wave_effects;
    const auto offset = [&](std::int32_t line) {
        const auto boss = final_boss_sample(line, Plane::B, smooth);
        // A final-boss sample overrides the normal offset.
        const double o = boss ? static_cast<double>(*boss) : plane_b_offset_at(line, add32(camera.first, d));
        return o - d;
    };
    const auto& event = assets().effects.forest_event;
    if (event && forest_event && *forest_event >= 2) {
        const auto background = [&](std::int64_t tx, std::int64_t ty) -> std::uint16_t {
            const std::int64_t r = mod(ty, 64);
            // The event's tiles are 16 wide and 25 tall and repeat every 16 columns and 64 rows.
            return r >= 25 ? 0 : event->tiles[static_cast<std::size_t>(mod(tx, 16) + 16 * r)];
        };
        // Rows from 25 on read 0.
        use(pass_layer, background, offset, first,
            lines_shown(scene::admits(0, pass) || shows(std::span<const std::uint16_t>(event->tiles), pass), count));
        return;
    }
    const auto& table = assets().data.plane_b.table;
    use(pass_layer, NameTableSource{table}, offset, first, lines_shown(shows(table, pass), count));
}

template <class Use>
void Viewer::with_boss_plane(render::Frame& frame, std::int32_t first, std::int32_t count,
                             const stage::planes::BossPlane& plane, unsigned pass, Use&& use) const {
    scene::Layer pass_layer = layer_for(frame, state, pass, hd_scratch_);
    // With the raster active, columns come from the raster and offsets from its row table, one
    // entry per 8 lines. Otherwise every column is camera y − plane.y, and offsets come from the
    // plane's per-line table.
    const bool flag = plane.raster_active;
    const bool mech = assets().data.boss_planes &&
                      std::holds_alternative<stage::planes::MechBody>(assets().data.boss_planes->kind);
    for (std::size_t j = 0; j < pass_layer.columns.size(); ++j) {
        std::int32_t v = flag ? plane.raster_columns[j] : add32(camera.second, -plane.y);
        // A mech body adds lift to every column.
        if (mech) v = add32(v, lift);
        pass_layer.columns[j] = v;
    }
    const bool smooth = frame.smooth_wave_effects && flag;
    if (smooth) {
        pass_layer.smooth = boss_scroll && boss_scroll->kind == 7 ? arena_columns(assets().effects.sine, final_boss_frame)
                                                             : to_float(pass_layer.columns);
    }
    const std::int32_t d = frame.world_camera_delta();
    const auto& table = plane.raster_rows;
    const auto offset = [&](std::int32_t y) -> double {
        if (flag && smooth) {
            const std::int32_t k = y / 8;
            // i0 and i1 are consecutive entries, and both are 27 at the end. For example y = 20
            // gives k 2 and t 0.5, halfway between entries 2 and 3, while y = 220 reads entry 27
            // alone.
            const std::size_t i0 = static_cast<std::size_t>(std::min(k, 27));
            const std::size_t i1 = static_cast<std::size_t>(std::min(k, 26) + 1);
            const float t = static_cast<float>(y) / 8.0f - std::trunc(static_cast<float>(y) / 8.0f);
            const float v = static_cast<float>(table[i0]) +
                            t * (static_cast<float>(table[i1]) - static_cast<float>(table[i0]));
            return -static_cast<double>(v) - d;
        }
        if (flag) return -static_cast<double>(table[static_cast<std::size_t>(std::min(y / 8, 27))]) - d;
        // Lines outside 0–223 get no per-line shift.
        const std::int32_t h = y >= 0 && y < 224 ? plane.lines[static_cast<std::size_t>(y)] : 0;
        return static_cast<double>(std::int64_t{camera.first} - plane.x - h);
    };
    use(pass_layer, NameTableSource{plane.cells}, offset, first, lines_shown(shows(plane.cells, pass), count));
}

void Viewer::plane_a_layer(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const {
    with_plane_a(frame, first, count, pass, draw_plane(frame));
}

void Viewer::plane_b_layer(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const {
    with_plane_b(frame, first, count, pass, draw_plane(frame));
}

// Layer 1 draws plane A alone and layer 2 plane B alone. The composed path asks for 8 slots, four
// per layer_for call, so it falls back to separate drawing when fewer are free or when an art pack
// or smooth waves are in use.
void Viewer::planes(render::Frame& frame, std::int32_t first, std::int32_t count, unsigned pass) const {
    if (layer == 1) {
        plane_a_layer(frame, first, count, pass);
        return;
    }
    // Interning both planes' colour lines may not bake the frame between
    // them, as drawing plane B first would have let it.
    if (layer == 2 || frame.art_pack() || frame.smooth_wave_effects || frame.slot_count() + 8 > render::SLOT_LIMIT) {
        plane_b_layer(frame, first, count, pass);
        if (layer != 2) plane_a_layer(frame, first, count, pass);
        return;
    }
    // Both planes line by line, each line's picture written to the frame once.
    with_plane_b(frame, first, count, pass, [&](const scene::Layer& b_layer, auto&& b_source, auto&& b_offset,
                                                std::int32_t b_first, std::int32_t b_count) {
        // with_plane_a runs inside plane B's callback, so both layers, sources and offsets are
        // live at once when compose receives plane B's lines first and plane A's second.
        with_plane_a(frame, first, count, pass, [&](const scene::Layer& a_layer, auto&& a_source, auto&& a_offset,
                                                    std::int32_t a_first, std::int32_t a_count) {
            scene::compose(frame, first, count, scene::PlaneLines(b_layer, b_source, b_offset, b_first, b_count),
                           scene::PlaneLines(a_layer, a_source, a_offset, a_first, a_count));
        });
    });
}

}  // namespace viewer
