// The scene renderer's clock: creation for a part, the per-frame motion of
// some scroll routines, the forest event, tile animations and palette effects;
// the scenery sprites and the area of a widened frame outside the stage.

#include <algorithm>
#include <variant>

#include "video/mapping.hpp"
#include "video/viewer.hpp"
#include "video/viewer/scene.hpp"

namespace viewer {

namespace {

using scene::floor_div;
using scene::mod;

// Keeps the low 32 bits read as signed, as in a 32-bit register; for example 0x80000000 becomes
// −2147483648.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Null unless the stage has boss planes of the mech-body kind.
const stage::planes::MechBody* mech_body(const assets::StageAssets& a) {
    return a.data.boss_planes ? std::get_if<stage::planes::MechBody>(&a.data.boss_planes->kind) : nullptr;
}

// Round 1-1 is special-cased in the effects position, plane B offsets and the header.
bool forest(const assets::StageAssets& a) { return a.data.stage.round == 1 && a.data.stage.substage == 1; }

}  // namespace

Viewer::Viewer(std::shared_ptr<const assets::StageAssets> stage_assets, View start_view)
    : state(std::move(stage_assets)), view(start_view) {
    if (const auto* mech = mech_body(assets())) {
        state.cram[1] = mech->palettes[0];
        state.cram[3] = mech->palettes[1];
        state.palettes = render::cram_palettes(state.cram);
    }
    boss_raster = stage::planes::BossRaster::for_stage(assets().data);
    if (forest(assets())) {
        camera = {0, 304};
    } else {
        // Other parts start at the section's first two values, with negatives clamped to 0.
        camera = {std::max(assets().data.section.values[0], 0), std::max(assets().data.section.values[1], 0)};
    }
    // camera_y_fixed is camera y in 16.16 fixed point; tick() keeps the same relation whenever it
    // moves the camera.
    camera_y_fixed = std::int64_t{camera.second} * 65536;
    palette_line = view == View::Foreground ? 3 : view == View::Background ? 2 : 1;
}

// The position that drives tile animation and palette effects. In the forest each part adds 2048,
// so part 2 at camera x 100 gives 4196; elsewhere plane_b_shift is added. The result wraps to 32
// bits.
std::int32_t Viewer::effects_position() const {
    if (forest(assets())) return wrap32(std::int64_t{camera.first} + 2048 * std::int64_t{assets().data.stage.part});
    return wrap32(std::int64_t{camera.first} + plane_b_shift);
}

// Runs once per tick: it advances the counters and the current scroll routine's phase, then steps
// the forest event. Every branch below calls refresh_effects exactly once.
void Viewer::advance_effects() {
    ++frame_count;
    if (boss_scroll && boss_scroll->kind == 7) ++final_boss_frame;
    switch (assets().data.scroll_routine) {
    // The ripple phase advances 16 per frame and wraps at 16 bits.
    case rom::address::RIPPLE_SCROLL: ripple_phase = static_cast<std::uint16_t>(ripple_phase + 16); break;
    case rom::address::SWAY_SCROLL: {
        const std::uint32_t c = sway_phase;
        sway_phase = static_cast<std::uint16_t>(sway_phase + 2);
        // c is the phase before the +2, so the index walks down from 1020 modulo 1024: c = 0 reads
        // entry 1020, and the next frame (c = 2) reads entry 1016.
        const std::int16_t s = assets().effects.sine.values[(1020u - 2u * c) % 1024u];
        // floor_div rounds toward minus infinity, so s = −3 adds 2 × −1, not 0.
        sway = wrap32(std::int64_t{sway} + 2 * floor_div(s, 4));
        break;
    }
    case rom::address::PARALLAX_SCROLL:
        // Only part 0 drifts, growing 0xA00 per frame up to 0x1200000.
        if (assets().data.stage.part == 0) drift = std::min(wrap32(std::int64_t{drift} + 0xA00), 0x1200000);
        break;
    default: break;
    }
    // The event starts once, on the first frame the camera passes x 255 in part 2 of a stage that
    // has one. From then on forest_event counts frames.
    if (assets().effects.forest_event && camera.first > 255 && !forest_event && assets().data.stage.part == 2) {
        forest_event = 1;
        state.palette_effect.event_flag = true;
        state.palette_effect.step_bits = 0;
        refresh_effects(false, false);
    } else if (forest_event) {
        ++*forest_event;
        if (*forest_event == 6) {
            state.palette_effect.event_countdown = 4;
            refresh_effects(true, false);
        } else {
            refresh_effects(false, false);
        }
    } else {
        refresh_effects(false, false);
    }
}

// Tile animation runs whenever vegetation is on, even with palette effects off. With palette
// effects off, CRAM and palettes stay untouched. Otherwise the palette step can yield a sound,
// which goes into sounds, and the palettes are reconverted from CRAM.
void Viewer::refresh_effects(bool restart, bool paused) {
    const std::int32_t position = effects_position();
    const auto& fx = assets().effects;
    if (effects.vegetation && fx.tile_animation) {
        // The flag is true from event count 2, the same point at which plane B switches to the
        // event's tiles.
        fx.tile_animation->tick(state.tile_animation, forest_event && *forest_event >= 2, position, state.tiles);
    }
    if (!effects.palette) return;
    if (restart && fx.forest_event) state.cram[2] = fx.forest_event->lines[2];
    const stage::palette_fx::StepContext context{
        static_cast<std::uint8_t>(assets().data.stage.part), position,
        boss_scroll ? boss_scroll->kind : assets().data.palette_effect(), paused};
    if (auto sound = fx.palette_effect.step(state.palette_effect, state.cram, context)) sounds.push_back(*sound);
    state.palettes = render::cram_palettes(state.cram);
}

void Viewer::reload_boss_planes() {
    plane_b_shift = 0;
    boss_raster = stage::planes::BossRaster::for_stage(assets().data);
    boss_scroll.reset();
    line_wave.reset();
    raster_colors.reset();
    final_boss_frame = 0;
    backdrop = 0;
    if (boss_raster && boss_raster->colour_lines > 0) {
        const std::size_t n = std::min<std::size_t>(boss_raster->colour_lines, 4);
        for (std::size_t i = 0; i < n; ++i) state.cram[i] = assets().data.cram[i];
        state.palettes = render::cram_palettes(state.cram);
    }
}

void Viewer::scenery(render::Frame& frame) const {
    // Scenery is hidden from event count 6 on.
    if (forest_event && *forest_event > 5) return;
    const std::int32_t d = frame.world_camera_delta();
    const auto b = [&](std::int32_t x) { return std::int64_t{plane_b_offset_at(0, x)}; };
    const std::int64_t cx = camera.first;
    // base_x compensates for a widened frame with the difference between plane B's line-0 offset
    // at the camera and at the camera moved by d.
    const std::int64_t base_x = d + b(camera.first) - b(wrap32(cx + d)) - 128;
    const render::Lines palettes = render::cram_lines(state.palettes);
    const auto cells = [&](std::uint32_t t) -> const render::Tile* {
        // A tile index past the loaded tiles yields null.
        return t < state.tiles.size() ? &state.tiles[t] : nullptr;
    };
    const std::size_t part = std::min<std::size_t>(assets().data.stage.part, 3);
    for (const stage::scenery::Scenery& record : assets().effects.scenery) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (record.anchored) {
            // Anchored records move with plane B's line-0 offset, modulo 512; a result of 0 skips
            // the record.
            x = mod(std::int64_t{record.anchor_x} - b(camera.first), 512);
            y = record.anchor_y;
            if (x == 0) continue;
        } else {
            x = record.positions[part].first;
            // Other records sit at per-part positions, with the part capped at 3. They are lifted
            // by half of sway's integer part plus lift.
            y = record.positions[part].second + floor_div(floor_div(sway, 65536) + lift, 2);
        }
        for (const rom::SpritePiece& piece : record.pieces) {
            // Each piece is drawn alone with its offsets zeroed, since sx and sy already include
            // piece.x and piece.y.
            const rom::SpritePiece one{0, 0, piece.tile, piece.width, piece.height};
            const std::int64_t sx = base_x + mod(piece.x + x, 512);
            // Coordinates wrap into 0–511 and are then shifted by −128.
            const std::int64_t sy = mod(piece.y + y, 512) - 128;
            combat::mapping::draw_pieces(frame, std::span<const rom::SpritePiece>(&one, 1), palettes, 0, wrap32(sx),
                                         wrap32(sy), false, render::SatWriter::Scenery, cells);
        }
    }
}

// Gives the [left, right) world columns a frame may show. left comes from the fixed camera x, else
// the bounds override, else the stage bounds. right is that base's second value + 320, capped at
// the extent; vertical stages use 512. For example bounds {0, 1000} with extent 1200 give {0,
// 1200}.
std::pair<std::int32_t, std::int32_t> Viewer::world_span() const {
    const std::int32_t extent = assets().data.orientation == stage::data::Orientation::Vertical
                                    ? 512
                                    : stage::data::layout_extent(state.layout.size());
    std::pair<std::int32_t, std::int32_t> base = assets().data.bounds.x;
    if (assets().data.scroll.fixed_camera_x) {
        base = {*assets().data.scroll.fixed_camera_x, *assets().data.scroll.fixed_camera_x};
    } else if (bounds_override) {
        base = *bounds_override;
    }
    const auto right = static_cast<std::int32_t>(std::min<std::int64_t>(extent, std::int64_t{base.second} + 320));
    return {std::max(base.first, 0), right};
}

void Viewer::clear_world_padding(render::Frame& frame) const {
    // Only a widened frame whose width exceeds the world span gets padding.
    if (frame.width() == render::WIDTH) return;
    const auto [left, right] = world_span();
    if (std::int64_t{right} - left >= static_cast<std::int64_t>(frame.width())) return;
    // Backdrop bits 4–5 give the colour line and bits 0–3 the index.
    const std::uint8_t line = (backdrop >> 4) & 3;
    const render::Slot slot = frame.slot(render::PaletteRef::Cram(line, state.palettes[line]));
    const std::uint8_t index = backdrop & 15;
    const std::int64_t vl = frame.view_left();
    const std::int64_t vr = frame.view_right();
    // The span's edges in view coordinates, clamped into the view so neither fill length is
    // negative.
    const std::int64_t l = std::clamp<std::int64_t>(std::int64_t{left} - camera.first, vl, vr);
    const std::int64_t r = std::clamp<std::int64_t>(std::int64_t{right} - camera.first, vl, vr);
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(render::HEIGHT); ++y) {
        frame.index_fill(static_cast<std::int32_t>(vl), y, l - vl, slot, index);
        frame.index_fill(static_cast<std::int32_t>(r), y, vr - r, slot, index);
    }
}

}  // namespace viewer
