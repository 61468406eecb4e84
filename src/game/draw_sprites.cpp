// The sprites of the game's picture: the player, its ghost and effects, and
// each sprite layer's objects.

#include <algorithm>

#include "game/drawing.hpp"
#include "game/game.hpp"
#include "video/mapping.hpp"

namespace game {

namespace {

// Player-shaped effects, drawn from player frames.
constexpr std::uint8_t PLAYER_EFFECTS[] = {26, 27, 28};
// The effect kind that draw_layer draws after layer 4's objects, and only when the effect's own
// layer is 1 and its aside field is zero.
constexpr std::uint8_t LAYER_4_EFFECT = 37;

// A linear search of the brace list: true when v equals any member, false for an empty list.
bool any_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Death and special poses, drawn only by the rule of their own.
bool death_pose(std::uint32_t p) { return any_of(p, {30, 41, 42, 43, 46, 54, 62}); }

// Entry 0 stays value-initialized; entries 1 to 15 form a ramp that brightens with the index, from
// (35, 126, 166) at i = 1 to (77, 210, 250) at i = 15, so every channel fits a byte.
render::Palette ghost_palette() {
    render::Palette p{};
    for (std::uint8_t i = 1; i < 16; ++i) {
        p[i] = render::Color{static_cast<std::uint8_t>(32 + 3 * i), static_cast<std::uint8_t>(120 + 6 * i),
                             static_cast<std::uint8_t>(160 + 6 * i)};
    }
    return p;
}

// The pickups a scrolling special part brings in from the right, drawn past
// the console's width.
void draw_drops(const Game& game, render::Frame& frame, const render::Lines& palettes, std::int32_t sprite_camera_y) {
    const auto& special = game.special;
    // Nothing is drawn unless the frame is wider than render::WIDTH and a special part exists and
    // is scrolling.
    if (frame.width() <= render::WIDTH || !special || !special->scrolling) return;
    const auto& stage_objects = game.stage_objects;
    // Existing pickups and approaching drops share eight slots: with 5 pickups at most 3 drops are
    // taken, and with more than 7 pickups none are drawn.
    const std::size_t k = stage_objects.pickups.size();
    if (k > 7) return;
    const bool melee_only = game.game_options.shurikens == options::MELEE_ONLY;
    const std::int32_t camera_x = game.player.camera_x;
    std::size_t taken = 0;
    for (const auto& drop : game.combat.approaching_pickups(special->scroll_x, special->scroll_speed)) {
        if (taken == 8 - k) break;
        // Under melee-only, kinds 0 and 1 are skipped before counting, so they use no slot.
        if (melee_only && drop.kind < 2) continue;
        // The slot is used before the position and layer tests below, so a drop that is not drawn
        // still counts against the limit.
        ++taken;
        if (drop.x - camera_x < 336 || drop.layer == play::pickups::Drop::NO_LAYER || drop.layer == 255) continue;
        // The low three bits of the drop's kind pick its entry in the pickup mapping table.
        const auto mapping = static_cast<std::uint16_t>(stage_objects.tables.pickup_mappings[drop.kind & 7]);
        draw_mapping(game, frame, palettes, mapping, drop.x - camera_x, drop.y - sprite_camera_y, 0, false);
    }
}

// The objects a scrolling special part brings in from the right, drawn past
// the console's width.
void draw_approaching_objects(const Game& game, render::Frame& frame, const render::Lines& palettes,
                              std::int32_t sprite_camera_y) {
    const auto& special = game.special;
    // The same gate as draw_drops: a frame wider than render::WIDTH and a scrolling special part.
    if (frame.width() <= render::WIDTH || !special || !special->scrolling) return;
    const auto& stage_objects = game.stage_objects;
    const std::int64_t v = special->scroll_speed;
    // Nothing is drawn without records, at a speed below 1, or with more than 23 live objects. The
    // speed test also keeps the division below from dividing by zero.
    if (stage_objects.records.empty() || v < 1 || stage_objects.objects.size() > 23) return;
    const std::int64_t mount_x = special->scroll_x;
    // The tick before this one, held at 0 on the first tick so the unsigned count cannot wrap.
    const std::int64_t c = stage_objects.ticks == 0 ? 0 : static_cast<std::int64_t>(stage_objects.ticks - 1);
    const auto& player = game.player;
    for (std::size_t i = 0; i < stage_objects.records.size(); ++i) {
        const auto& r = stage_objects.records[i];
        // Only kind-4 records whose spawned bit is clear are drawn. The bit is i mod 32, so
        // records 32 apart share one bit.
        if (r.kind != 4 || (stage_objects.spawned >> (i % 32)) & 1u) continue;
        // The record must lie in a vertical window around the camera (from y0 − 320 to y1 + 65),
        // and the scroll, shifted down by 8, must not be past x1 + 65.
        if (player.camera_y < r.y0 - 320 || player.camera_y > r.y1 + 65 || (mount_x >> 8) > r.x1 + 65) continue;
        // The scroll still needed, in 1/256 units, before scroll_x reaches (x0 − 384) × 256; it is
        // 0 once the scroll has passed that point.
        const std::int64_t ahead = std::max<std::int64_t>(0, (std::int64_t{r.x0} - 384) * 256 - mount_x);
        // Rounded up to whole ticks, with at least 1. For example, x0 = 600, scroll_x = 50000 and
        // speed 512 give ahead = 5296 and t = 11.
        std::int64_t t = std::max<std::int64_t>((ahead + v - 1) / v, 1);
        // t is made to have the same parity as c. With c = 4 and t = 11, the sum 15 is odd, so t
        // becomes 12.
        if ((t + c) % 2 != 0) ++t;
        // Each tick left adds 8 pixels to the right: t = 12 places the object at r.x − camera_x +
        // 88.
        const auto x = static_cast<std::int32_t>(r.x - player.camera_x - 8 + 8 * t);
        // Mapping 243 is drawn when the record's param is 256 or more, otherwise mapping 242.
        draw_mapping(game, frame, palettes, r.param >= 256 ? 243 : 242, x, r.y - sprite_camera_y, 0, false);
    }
}

}  // namespace

void draw_mapping(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint16_t mapping,
                  std::int32_t x, std::int32_t y, std::uint16_t base, bool mirror) {
    const auto& mappings = game.combat.loaded.mappings;
    const auto found = mappings.find(mapping);
    // A mapping that is missing from the loaded table draws nothing.
    if (found == mappings.end()) return;
    const auto& tiles = game.viewer.state.tiles;
    combat::mapping::draw_pieces(frame, found->second.pieces, palettes, base, x, y, mirror, std::nullopt,
                                 [&](std::uint32_t t) -> const render::Tile* {
                                     // A piece whose tile index is past the viewer's working tiles
                                     // gets a null tile from this lookup.
                                     return t < tiles.size() ? &tiles[t] : nullptr;
                                 });
}

void draw_layer(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                std::int32_t sprite_camera_y) {
    const auto& combat = game.combat;
    const std::int32_t camera_x = game.player.camera_x;
    const auto tiles = std::span<const render::Tile>(game.viewer.state.tiles);
    // The layer is drawn in this order: combat's list, the layer's approaching extras, the stage
    // objects, then on layer 4 the kind-37 effects.
    combat.draw_list(frame, layer, palettes, tiles, camera_x, sprite_camera_y);
    if (layer == 7) draw_drops(game, frame, palettes, sprite_camera_y);
    if (layer == 6) draw_approaching_objects(game, frame, palettes, sprite_camera_y);
    game.stage_objects.draw_list(frame, combat, layer, palettes, tiles, camera_x, sprite_camera_y);
    if (layer == 4) {
        // Effects are walked from last to first.
        for (auto it = combat.lists.effects.rbegin(); it != combat.lists.effects.rend(); ++it) {
            if (it->kind != LAYER_4_EFFECT || it->layer != 1 || it->aside != 0) continue;
            frame.mark_high_sprites(it->priority != 0);
            combat.draw_effect(frame, palettes, tiles, camera_x, sprite_camera_y, *it);
            // The high-sprite mark is set from each effect's priority and cleared after it, so it
            // does not carry into later drawing.
            frame.mark_high_sprites(false);
        }
    }
}

void draw_player_effects(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                         std::int32_t sprite_camera_y) {
    const auto& frames = game.player_assets->frames;
    const auto& effects = game.combat.lists.effects;
    for (auto it = effects.rbegin(); it != effects.rend(); ++it) {
        // An effect with a nonzero aside is drawn with layer 9 instead of its own layer.
        const std::uint8_t effect_layer = it->aside != 0 ? 9 : it->layer;
        if (effect_layer != layer || std::find(std::begin(PLAYER_EFFECTS), std::end(PLAYER_EFFECTS), it->kind) ==
                                         std::end(PLAYER_EFFECTS)) {
            continue;
        }
        // The effect's frame number names a player frame (kind 28's frame 182
        // is the thrown rider's).
        const std::size_t number = it->mapping;
        // The mapping field is used as an index into the player's frames, and an out-of-range
        // index is skipped.
        if (number >= frames.size()) continue;
        frame.mark_high_sprites(it->priority != 0);
        frames[number].draw_on_line(frame, palettes, it->x - game.player.camera_x, it->y - sprite_camera_y, false,
                                    0);
        frame.mark_high_sprites(false);
    }
}

void draw_player(const Game& game, render::Frame& frame, const render::Lines& palettes,
                 std::int32_t sprite_camera_y) {
    const auto& player = game.player;
    const auto& combat = game.combat;
    const auto& special = game.special;
    const std::uint32_t p = static_cast<std::uint32_t>(player.animator.pose);
    // Death poses are shown except 42 and 54. Other poses blink: they are hidden on even ticks
    // while invulnerable_ticks is at or above the blink threshold, unless the pose is listed here
    // or the shield is up.
    const bool visible =
        death_pose(p) ? (p != 42 && p != 54)
                      : (p > 63 || (p >= 40 && p <= 47) || p == 29 || p == 50 ||
                         combat.status.invulnerable_ticks < combat::INVULNERABILITY_BLINK_FROM || player.ticks % 2 == 1 ||
                         combat.weapons.shield != 0);
    if (!visible) return;
    std::size_t f = player.animator.frame;
    // In pose 47, with the counter at 255 or less, every fourth tick shows frame 40 in place of
    // the animator's frame.
    if (p == 47 && player.animator.counter <= 255 && player.ticks % 4 == 0) f = 40;
    const auto& frames = game.player_assets->frames;
    const auto [px, py] = player.position();
    const std::int32_t x = px - player.camera_x;
    const std::int32_t y = py - sprite_camera_y;
    const bool mirror = player.facing != 0;
    frame.mark_high_sprites(combat.weapons.priority != 0);
    // The mount frame is drawn first, unmirrored and with a last argument of 1, and never in a
    // death pose.
    if (special && special->mount_sprite && !death_pose(p) && special->mount_frame < frames.size()) {
        frames[special->mount_frame].draw_on_line(frame, palettes, x, y, false, 1);
    }
    // The blink clock follows the ninjutsu cast's wait while a cast runs, and the player's ticks
    // otherwise.
    const std::uint64_t blink = game.ninjutsu ? game.ninjutsu->wait : player.ticks;
    if (combat.weapons.shield != 0 && blink % 4 == 0) {
        // With the shield up, every fourth tick draws a shield mapping in place of the frame. The
        // phase alternates each time: blink 8 gives phase 0, and blink 12 gives phase 1, so
        // mapping 99 (or 135 in poses 32 to 47).
        const auto phase = static_cast<std::uint16_t>((blink >> 2) & 1u);
        const std::uint16_t mapping = static_cast<std::uint16_t>((p >= 32 && p <= 47 ? 134 : 98) + phase);
        draw_mapping(game, frame, palettes, mapping, x, y, 0, mirror);
    } else if (f < frames.size()) {
        frames[f].draw_on_line(frame, palettes, x, y, mirror, 0);
    }
    frame.mark_high_sprites(false);
}

void draw_ghost(const Game& game, render::Frame& frame, std::int32_t sprite_camera_y) {
    const auto& session = game.session;
    // The session's tick indexes the ghost's frames; there is nothing to draw without a ghost or
    // past its last frame.
    if (!session || !session->ghost || session->ticks >= session->ghost->frames.size()) return;
    const auto& g = session->ghost->frames[session->ticks];
    // A ghost frame recorded in a different part of the stage is not drawn.
    if (g.part != game.stage.part) return;
    const render::Palette palette = ghost_palette();
    // All four palette lines get the ghost palette, so every frame piece takes its colours.
    const render::Lines lines{palette, palette, palette, palette};
    const auto& frames = game.player_assets->frames;
    const std::int32_t x = g.x - game.player.camera_x;
    const std::int32_t y = g.y - sprite_camera_y;
    // The overlay is drawn unmirrored and before the main frame.
    if (g.overlay && *g.overlay < frames.size()) frames[*g.overlay].draw_ghost(frame, lines, x, y, false);
    if (g.frame < frames.size()) frames[g.frame].draw_on_line(frame, lines, x, y, g.mirror, 0);
}

}  // namespace game
