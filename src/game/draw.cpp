// The game's picture, composed the way the console shows it: backdrop, low
// planes, every sprite in the cartridge's painter's order, the status strip's
// window masks, the high planes over the sprites behind them, the status
// display, the practice texts and the fades.

#include <algorithm>
#include <fmt/format.h>

#include "video/mapping.hpp"
#include "game/game.hpp"
#include "game/lettering.hpp"

namespace game {

namespace {

constexpr std::uint16_t HIGH_PRIORITY = 0x8000;
constexpr std::uint16_t WARNING_MAPPING = 934;
// Player-shaped effects, drawn from player frames.
constexpr std::uint8_t PLAYER_EFFECTS[] = {26, 27, 28};
constexpr std::uint8_t LAYER_4_EFFECT = 37;

bool any_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Death and special poses, drawn only by the rule of their own.
bool death_pose(std::uint32_t p) { return any_of(p, {30, 41, 42, 43, 46, 54, 62}); }

std::string clock_text(std::uint64_t t) {
    return fmt::format("{:02}:{:02}.{:02}", t / 3600, (t / 60) % 60, (t % 60) * 100 / 60);
}

render::Palette ghost_palette() {
    render::Palette p{};
    for (std::uint8_t i = 1; i < 16; ++i) {
        p[i] = render::Color{static_cast<std::uint8_t>(32 + 3 * i), static_cast<std::uint8_t>(120 + 6 * i),
                             static_cast<std::uint8_t>(160 + 6 * i)};
    }
    return p;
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
            draw_player_effects(frame, lines, layer, sprite_camera_y);
            draw_layer(frame, lines, layer, sprite_camera_y);
        } else if (layer == 2) {
            draw_ghost(frame, sprite_camera_y);
            draw_player(frame, lines, sprite_camera_y);
        } else if (layer == 3) {
            const auto tiles = std::span<const render::Tile>(viewer.state.tiles);
            combat.draw_list(frame, 3, lines, tiles, camera_x, sprite_camera_y);
            combat.draw_player_attacks(frame, lines, tiles, camera_x, sprite_camera_y, combat.weapons.priority);
            if (ninjutsu) ninjutsu->effects.draw(frame, lines, camera_x, sprite_camera_y);
        } else {
            draw_layer(frame, lines, layer, sprite_camera_y);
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
            draw_mapping(frame, lines, m.mapping, m.x - camera_x, m.y - sprite_camera_y, HIGH_PRIORITY, false);
        }
    }
    if (special) {
        for (const auto& w : special->warnings.active) {
            if ((w.age & 0x0C) != 0) {
                draw_mapping(frame, lines, WARNING_MAPPING, frame.view_right() - 64, 80, HIGH_PRIORITY, false);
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
    if (viewer.effects.priority) {
        if (viewer.layer != 1) viewer.plane_b_layer(frame, 0, static_cast<std::int32_t>(render::HEIGHT), 1);
        if (viewer.layer != 2) viewer.plane_a_layer(frame, 0, static_cast<std::int32_t>(render::HEIGHT), 1);
    }
    frame.behind_high_sprites(false);
    frame.draw_sprite_table(n, frame.sprite_count());

    // Over the world: the padding outside the part, the status strip, the
    // practice texts, then the fades.
    viewer.clear_world_padding(frame);
    frame.center_content();
    hud->draw(frame, status(*this));
    draw_practice(frame);
    fades(frame, *this);
}

void Game::draw_mapping(render::Frame& frame, const render::Lines& palettes, std::uint16_t mapping, std::int32_t x,
                        std::int32_t y, std::uint16_t base, bool mirror) const {
    const auto found = combat.loaded.mappings.find(mapping);
    if (found == combat.loaded.mappings.end()) return;
    const auto& tiles = viewer.state.tiles;
    combat::mapping::draw_pieces(frame, found->second.pieces, palettes, base, x, y, mirror, std::nullopt,
                                 [&](std::uint32_t t) -> const render::Tile* {
                                     return t < tiles.size() ? &tiles[t] : nullptr;
                                 });
}

void Game::draw_layer(render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                      std::int32_t sprite_camera_y) const {
    const auto tiles = std::span<const render::Tile>(viewer.state.tiles);
    combat.draw_list(frame, layer, palettes, tiles, player.camera_x, sprite_camera_y);
    if (layer == 7) draw_drops(frame, palettes, sprite_camera_y);
    if (layer == 6) draw_approaching_objects(frame, palettes, sprite_camera_y);
    stage_objects.draw_list(frame, combat, layer, palettes, tiles, player.camera_x, sprite_camera_y);
    if (layer == 4) {
        for (auto it = combat.lists.effects.rbegin(); it != combat.lists.effects.rend(); ++it) {
            if (it->kind != LAYER_4_EFFECT || it->layer != 1 || it->aside != 0) continue;
            frame.mark_high_sprites(it->priority != 0);
            combat.draw_effect(frame, palettes, tiles, player.camera_x, sprite_camera_y, *it);
            frame.mark_high_sprites(false);
        }
    }
}

void Game::draw_player_effects(render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                               std::int32_t sprite_camera_y) const {
    const auto& frames = player_assets->frames;
    for (auto it = combat.lists.effects.rbegin(); it != combat.lists.effects.rend(); ++it) {
        const std::uint8_t effect_layer = it->aside != 0 ? 9 : it->layer;
        if (effect_layer != layer || std::find(std::begin(PLAYER_EFFECTS), std::end(PLAYER_EFFECTS), it->kind) ==
                                         std::end(PLAYER_EFFECTS)) {
            continue;
        }
        // The effect's frame number names a player frame (kind 28's frame 182
        // is the thrown rider's).
        const std::size_t number = it->mapping;
        if (number >= frames.size()) continue;
        frame.mark_high_sprites(it->priority != 0);
        frames[number].draw_on_line(frame, palettes, it->x - player.camera_x, it->y - sprite_camera_y, false, 0);
        frame.mark_high_sprites(false);
    }
}

void Game::draw_player(render::Frame& frame, const render::Lines& palettes, std::int32_t sprite_camera_y) const {
    const std::uint32_t p = static_cast<std::uint32_t>(player.animator.pose);
    const bool visible =
        death_pose(p) ? (p != 42 && p != 54)
                      : (p > 63 || (p >= 40 && p <= 47) || p == 29 || p == 50 || combat.status.invulnerable_ticks < 5 ||
                         player.ticks % 2 == 1 || combat.weapons.shield != 0);
    if (!visible) return;
    std::size_t f = player.animator.frame;
    if (p == 47 && player.animator.counter <= 255 && player.ticks % 4 == 0) f = 40;
    const auto& frames = player_assets->frames;
    const auto [px, py] = player.position();
    const std::int32_t x = px - player.camera_x;
    const std::int32_t y = py - sprite_camera_y;
    const bool mirror = player.facing != 0;
    frame.mark_high_sprites(combat.weapons.priority != 0);
    if (special && special->mount_sprite && !death_pose(p) && special->mount_frame < frames.size()) {
        frames[special->mount_frame].draw_on_line(frame, palettes, x, y, false, 1);
    }
    const std::uint64_t blink = ninjutsu ? ninjutsu->wait : player.ticks;
    if (combat.weapons.shield != 0 && blink % 4 == 0) {
        const auto phase = static_cast<std::uint16_t>((blink >> 2) & 1u);
        const std::uint16_t mapping = static_cast<std::uint16_t>((p >= 32 && p <= 47 ? 134 : 98) + phase);
        draw_mapping(frame, palettes, mapping, x, y, 0, mirror);
    } else if (f < frames.size()) {
        frames[f].draw_on_line(frame, palettes, x, y, mirror, 0);
    }
    frame.mark_high_sprites(false);
}

void Game::draw_ghost(render::Frame& frame, std::int32_t sprite_camera_y) const {
    if (!session || !session->ghost || session->ticks >= session->ghost->frames.size()) return;
    const auto& g = session->ghost->frames[session->ticks];
    if (g.part != stage.part) return;
    const render::Palette palette = ghost_palette();
    const render::Lines lines{palette, palette, palette, palette};
    const auto& frames = player_assets->frames;
    const std::int32_t x = g.x - player.camera_x;
    const std::int32_t y = g.y - sprite_camera_y;
    if (g.overlay && *g.overlay < frames.size()) frames[*g.overlay].draw_ghost(frame, lines, x, y, false);
    if (g.frame < frames.size()) frames[g.frame].draw_on_line(frame, lines, x, y, g.mirror, 0);
}

void Game::draw_drops(render::Frame& frame, const render::Lines& palettes, std::int32_t sprite_camera_y) const {
    if (frame.width() <= render::WIDTH || !special || !special->scrolling) return;
    const std::size_t k = stage_objects.pickups.size();
    if (k > 7) return;
    const bool melee_only = game_options.shurikens == options::MELEE_ONLY;
    std::size_t taken = 0;
    for (const auto& drop : combat.approaching_pickups(special->scroll_x, special->scroll_speed)) {
        if (taken == 8 - k) break;
        if (melee_only && drop.kind < 2) continue;
        ++taken;
        if (drop.x - player.camera_x < 336 || drop.layer == 2 || drop.layer == 255) continue;
        const auto mapping = static_cast<std::uint16_t>(stage_objects.tables.pickup_mappings[drop.kind & 7]);
        draw_mapping(frame, palettes, mapping, drop.x - player.camera_x, drop.y - sprite_camera_y, 0, false);
    }
}

void Game::draw_approaching_objects(render::Frame& frame, const render::Lines& palettes,
                                    std::int32_t sprite_camera_y) const {
    if (frame.width() <= render::WIDTH || !special || !special->scrolling) return;
    const std::int64_t v = special->scroll_speed;
    if (stage_objects.records.empty() || v < 1 || stage_objects.objects.size() > 23) return;
    const std::int64_t mount_x = special->scroll_x;
    const std::int64_t c = stage_objects.ticks == 0 ? 0 : static_cast<std::int64_t>(stage_objects.ticks - 1);
    for (std::size_t i = 0; i < stage_objects.records.size(); ++i) {
        const auto& r = stage_objects.records[i];
        if (r.kind != 4 || (stage_objects.spawned >> (i % 32)) & 1u) continue;
        if (player.camera_y < r.y0 - 320 || player.camera_y > r.y1 + 65 || (mount_x >> 8) > r.x1 + 65) continue;
        const std::int64_t ahead = std::max<std::int64_t>(0, (std::int64_t{r.x0} - 384) * 256 - mount_x);
        std::int64_t t = std::max<std::int64_t>((ahead + v - 1) / v, 1);
        if ((t + c) % 2 != 0) ++t;
        const auto x = static_cast<std::int32_t>(r.x - player.camera_x - 8 + 8 * t);
        draw_mapping(frame, palettes, r.param >= 256 ? 243 : 242, x, r.y - sprite_camera_y, 0, false);
    }
}

void Game::draw_practice(render::Frame& frame) const {
    if (!session) return;
    frame.rect(16, 38, 288, 12, render::Color{8, 12, 24});
    const auto write = [&](std::string_view text, std::int32_t x, render::Color color) {
        letter(*font, frame, text, x, 40, color);
    };
    if (!session->time_trial) {
        write("EXPLORE", 24, render::Color{120, 224, 255});
        return;
    }
    write("TIME " + clock_text(session->ticks), 24, render::Color{120, 224, 255});
    const std::string best = session->ghost ? "BEST " + clock_text(session->ghost->best_ticks) : "NO GHOST";
    write(best, 288 - 8 * static_cast<std::int32_t>(best.size()), render::Color{220, 224, 232});
}

}  // namespace game
