// The game's picture, composed the way the console shows it: backdrop, low
// planes, every sprite in the cartridge's painter's order, the status strip's
// window masks, the high planes over the sprites behind them, the status
// display, the practice texts and the fades.

#include <algorithm>
#include <fmt/format.h>

#include "game/drawing.hpp"
#include "game/game.hpp"
#include "game/lettering.hpp"

namespace game {

namespace {

constexpr std::uint16_t HIGH_PRIORITY = 0x8000;
constexpr std::uint16_t WARNING_MAPPING = 934;
std::string clock_text(std::uint64_t t) {
    return fmt::format("{:02}:{:02}.{:02}", t / 3600, (t / 60) % 60, (t % 60) * 100 / 60);
}

// Aligns the frame to the world: the part's camera range, or the fixed
// camera x.
void align_world(render::Frame& frame, const Game& game) {
    auto [min_x, max_x] = game.viewer.bounds_override.value_or(game.camera_bounds[game.stage.part].x);
    if (const auto fixed = game.scroll_model().fixed_camera_x) min_x = max_x = *fixed;
    const std::int32_t left = std::max(0, min_x);
    const std::int32_t world = std::min(game.part_width(), max_x + static_cast<std::int32_t>(render::WIDTH));
    frame.align_world(game.player.camera_x - left, world - left);
}

// The backdrop colour over the whole frame and the mid-frame colour change.
void backdrop(render::Frame& frame, const viewer::Viewer& viewer) {
    const auto& palettes = viewer.state.palettes;
    const std::uint8_t b = viewer.backdrop;
    const std::uint8_t backdrop_line = (b >> 4) & 3;
    frame.clear_backdrop(render::PaletteRef::Cram(backdrop_line, palettes[backdrop_line]), b & 15);
    if (const auto& raster = viewer.raster_colors) {
        render::CramChange change{raster->line, raster->cram_line, {}};
        for (std::size_t i = 0; i < 16; ++i) change.colors[i] = render::orrisk_color(raster->colors[i]);
        frame.change_cram_line(change);
    }
}

// What the status strip shows this tick.
hud::HudState status(const Game& game) {
    hud::HudState status;
    status.score = game.combat.status.score_shown;
    status.shurikens = game.combat.status.shurikens;
    status.health = game.combat.status.health;
    status.max_health = game.combat.status.full_health;
    status.lives = game.combat.status.lives;
    status.ninjutsu_count = game.combat.weapons.ninjutsu;
    status.ninjutsu = game.combat.weapons.ninjutsu_kind;
    status.infinite = game.game_options.infinite;
    status.melee_only = game.game_options.shurikens == options::MELEE_ONLY;
    return status;
}

// The fades over everything drawn: entering the part, then the death fade or
// the part's own.
void fades(render::Frame& frame, const Game& game) {
    if (game.entered_fade) frame.fade(*game.entered_fade);
    if (game.death_fade) {
        frame.fade(*game.death_fade);
    } else if (game.part_fade) {
        frame.fade(*game.part_fade);
    }
}

// The practice texts: EXPLORE, or the time trial's clock and the ghost's best.
void draw_practice(const Game& game, render::Frame& frame) {
    const auto& session = game.session;
    if (!session) return;
    frame.rect(16, 38, 288, 12, render::Color{8, 12, 24});
    const auto write = [&](std::string_view text, std::int32_t x, render::Color color) {
        letter(*game.font, frame, text, x, 40, color);
    };
    if (!session->time_trial) {
        write("EXPLORE", 24, render::Color{120, 224, 255});
        return;
    }
    write("TIME " + clock_text(session->ticks), 24, render::Color{120, 224, 255});
    const std::string best = session->ghost ? "BEST " + clock_text(session->ghost->best_ticks) : "NO GHOST";
    write(best, 288 - 8 * static_cast<std::int32_t>(best.size()), render::Color{220, 224, 232});
}

}  // namespace

// The frame in the console's order, kept in one function so the order reads
// in one place: each step is a call or a short loop.
void Game::draw(render::Frame& frame) const {
    const std::int32_t camera_x = player.camera_x;
    const std::int32_t camera_y = player.camera_y;
    align_world(frame, *this);
    backdrop(frame, viewer);

    // Sprites are recorded from here; the low planes are drawn.
    frame.begin_sprite_table();
    const std::uint32_t pose = static_cast<std::uint32_t>(player.animator.pose);
    std::optional<std::size_t> cut;
    if (const auto split = scroll_model().split_line; split && pose < 64) cut = std::size_t{*split} + 1;
    viewer.scene_viewport(frame, 0, static_cast<std::int32_t>(render::HEIGHT), cut);
    frame.clip_lines(cut);

    // The sprite layers, furthest back first.
    const render::Lines lines = render::cram_lines(viewer.state.palettes);
    const std::int32_t sprite_camera_y =
        camera_y + viewer.lift + static_cast<std::int16_t>(static_cast<std::uint32_t>(viewer.sway) >> 16);
    for (std::uint8_t layer = 9; layer >= 1; --layer) {
        if (layer == 9 || layer == 1) {
            draw_player_effects(*this, frame, lines, layer, sprite_camera_y);
            draw_layer(*this, frame, lines, layer, sprite_camera_y);
        } else if (layer == 2) {
            draw_ghost(*this, frame, sprite_camera_y);
            draw_player(*this, frame, lines, sprite_camera_y);
        } else if (layer == 3) {
            const auto tiles = std::span<const render::Tile>(viewer.state.tiles);
            combat.draw_list(frame, 3, lines, tiles, camera_x, sprite_camera_y);
            combat.draw_player_attacks(frame, lines, tiles, camera_x, sprite_camera_y, combat.weapons.priority);
            if (ninjutsu) ninjutsu->effects.draw(frame, lines, camera_x, sprite_camera_y);
        } else {
            draw_layer(*this, frame, lines, layer, sprite_camera_y);
        }
    }

    // The front sprites: front effects, markers, riding warnings. Only
    // the layered sprites end at the split line; the front ones and the
    // window masks reach the bottom of the picture.
    const std::size_t n = frame.sprite_count();
    frame.clip_lines(std::nullopt);
    combat.draw_front(frame, lines, viewer.state.tiles, camera_x, sprite_camera_y);
    if (!markers.empty() && (combat.status.marker_switch & 0x0C) != 0) {
        for (const auto& m : markers) {
            draw_mapping(*this, frame, lines, m.mapping, m.x - camera_x, m.y - sprite_camera_y, HIGH_PRIORITY, false);
        }
    }
    if (special) {
        for (const auto& w : special->warnings.active) {
            if ((w.age & 0x0C) != 0) {
                draw_mapping(*this, frame, lines, WARNING_MAPPING, frame.view_right() - 64, 80, HIGH_PRIORITY, false);
            }
        }
    }

    // The sprite table, split around the high planes: the layered sprites,
    // the high planes behind the high-priority sprites, then the front
    // sprites and the window masks over them.
    hud::window_masks(frame);
    frame.end_sprite_table();
    frame.draw_sprite_table(0, n);
    frame.behind_high_sprites(true);
    if (viewer.effects.priority) viewer.planes(frame, 0, static_cast<std::int32_t>(render::HEIGHT), 1);
    frame.behind_high_sprites(false);
    frame.draw_sprite_table(n, frame.sprite_count());

    // Over the world: the padding outside the part, the status strip, the
    // practice texts, then the fades.
    viewer.clear_world_padding(frame);
    frame.center_content();
    hud->draw(frame, status(*this));
    draw_practice(*this, frame);
    fades(frame, *this);
}

}  // namespace game
