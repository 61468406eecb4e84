// The combat sprites of one picture: enemy shots, effects and enemies layer by
// layer, the drips in front of the high planes, and single effects.

#include <algorithm>

#include "combat/combat.hpp"

namespace combat {

namespace {

constexpr std::uint8_t SHOT_LAYER = 4;
constexpr std::uint8_t ENEMY_LAYER = 5;
constexpr std::uint8_t BOSS_LAYER = 8;
constexpr std::uint8_t ASIDE_LAYER = 9;
// Effects drawn from the alternate object art first.
constexpr std::uint8_t ALTERNATE_KINDS[] = {1, 2};
// Drip-like effects: those with art word bit 15 go in front of the high planes.
constexpr std::uint8_t DRIP_KINDS[] = {18, 20, 21, 22, 23, 24};
// Never drawn by the combat layers.
constexpr std::uint8_t UNDRAWN_KINDS[] = {26, 27, 28};
constexpr std::uint8_t NOT_ON_LAYER_1 = 37;
constexpr std::uint16_t HIDDEN = 0x0880;
constexpr render::Color OUTLINE{0xFF, 0x00, 0xFF};
// The stand-in box of an object without one: 32 by 48 standing on its position.
constexpr std::int32_t STAND_IN_HALF_WIDTH = 16;
constexpr std::int32_t STAND_IN_HALF_HEIGHT = 24;
constexpr std::size_t FLASH_COLOURS = 8;

template <std::size_t N>
bool one_of(std::uint8_t kind, const std::uint8_t (&kinds)[N]) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

bool front_drip(const play::objects::Effect& e) {
    return one_of(e.kind, DRIP_KINDS) && (static_cast<std::uint16_t>(e.art_word) & 0x8000) != 0;
}

// Draws a one-pixel magenta frame just inside the box, turning its centre and half extents into
// screen space. For example, a box at x 100 with half_width 16 and camera_x 40 gives left 44 and
// width 32, so the right edge is column 75.
void outline(render::Frame& frame, const mapping::Box& b, std::int32_t camera_x, std::int32_t camera_y) {
    const std::int32_t left = b.x - b.half_width - camera_x;
    const std::int32_t top = b.y - b.half_height - camera_y;
    const std::int32_t width = 2 * b.half_width;
    const std::int32_t height = 2 * b.half_height;
    frame.overlay_rect(left, top, width, 1, OUTLINE);
    frame.overlay_rect(left, top + height - 1, width, 1, OUTLINE);
    frame.overlay_rect(left, top, 1, height, OUTLINE);
    frame.overlay_rect(left + width - 1, top, 1, height, OUTLINE);
}

}  // namespace

// Nothing is drawn if the mapping id is not loaded. Each tile is looked up in this order: powered
// tiles (only while weapons are powered), then alternate tiles (only when asked), then resident
// tiles, then the caller's tiles by index. If none has it, the lookup returns null.
void Combat::draw_mapping(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                          std::uint16_t id, std::uint16_t base, std::int32_t x, std::int32_t y, bool facing,
                          bool alternate) const {
    const auto found = loaded.mappings.find(id);
    if (found == loaded.mappings.end()) return;
    const auto in = [](const TileStore& store, std::uint32_t t) -> const render::Tile* {
        const auto at = store.find(t);
        return at == store.end() ? nullptr : &at->second;
    };
    mapping::draw_pieces(frame, found->second.pieces, palettes, base, x, y, facing, std::nullopt,
                         [&](std::uint32_t t) -> const render::Tile* {
                             const render::Tile* tile = nullptr;
                             if (weapons.powered) tile = in(loaded.powered_tiles, t);
                             if (tile == nullptr && alternate) tile = in(loaded.alternate_tiles, t);
                             if (tile == nullptr) tile = in(loaded.resident_tiles, t);
                             if (tile == nullptr && t < tiles.size()) tile = &tiles[t];
                             return tile;
                         });
}

// Collects (serial, index) pairs for the enemies on this layer. An aside enemy counts as layer 9
// and a boss as layer 8. The pairs are sorted in descending order, so the highest serial comes
// first and equal serials fall back to the higher index.
void Combat::paint_order(std::uint8_t layer, std::vector<std::pair<std::uint64_t, std::size_t>>& out) const {
    out.clear();
    for (std::size_t i = 0; i < lists.enemies.size(); ++i) {
        const play::objects::Enemy& e = lists.enemies[i];
        const std::uint8_t own = e.aside != 0                              ? ASIDE_LAYER
                                 : lists.spawns[e.spawn].code == enemies::BOSS_CODE ? BOSS_LAYER
                                                                           : ENEMY_LAYER;
        if (own == layer) out.emplace_back(e.serial, i);
    }
    std::sort(out.begin(), out.end(), std::greater<>());
}

void Combat::draw_list(render::Frame& frame, std::uint8_t layer, const render::Lines& palettes,
                       std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y) const {
    // Enemy shots are drawn only for the shot layer, from the end of the list to the start. A shot
    // is skipped if it is dead, hidden, off screen, or its hostile bit 0 is clear.
    if (layer == SHOT_LAYER) {
        for (auto p = lists.projectiles.rbegin(); p != lists.projectiles.rend(); ++p) {
            if (p->alive == 0 || p->hidden != 0 || p->off_screen != 0 || (p->hostile & 1) == 0) continue;
            frame.mark_high_sprites(p->priority != 0);
            // A shot moving left, or straight up, counts as backwards, and that flips its facing.
            // For example, facing 1 with vx -2 draws unflipped, because true != true is false.
            const bool backwards = p->vx < 0 || (p->vx == 0 && p->vy < 0);
            draw_mapping(frame, palettes, tiles, p->mapping, static_cast<std::uint16_t>(p->art_word), p->x - camera_x,
                         p->y - camera_y, (p->facing != 0) != backwards, false);
        }
        // Clears the high-sprite mark so that later draws do not inherit a shot's priority.
        frame.mark_high_sprites(false);
    }

    // An aside effect counts as layer 9 whatever its own layer is. Front drips are left for
    // draw_front, so each is drawn exactly once.
    const auto drawn = [&](const play::objects::Effect& e) {
        const std::uint8_t own = e.aside != 0 ? ASIDE_LAYER : e.layer;
        return own == layer && !front_drip(e) && !one_of(e.kind, UNDRAWN_KINDS) &&
               !(e.kind == NOT_ON_LAYER_1 && own == 1);
    };
    // Effects that are not late are drawn from last to first. Late effects are drawn afterwards,
    // in list order.
    for (auto e = lists.effects.rbegin(); e != lists.effects.rend(); ++e) {
        if (e->late != 0 || !drawn(*e)) continue;
        frame.mark_high_sprites(e->priority != 0);
        draw_effect(frame, palettes, tiles, camera_x, camera_y, *e);
    }
    for (const play::objects::Effect& e : lists.effects) {
        if (e.late == 0 || !drawn(e)) continue;
        frame.mark_high_sprites(e.priority != 0);
        draw_effect(frame, palettes, tiles, camera_x, camera_y, e);
    }
    frame.mark_high_sprites(false);

    // Reuses the scratch buffer to avoid allocating on every call. It is cleared at the end so no
    // stale pairs remain.
    auto& order = scratch.order;
    paint_order(layer, order);
    for (const auto& [serial, index] : order) {
        const play::objects::Enemy& e = lists.enemies[index];
        // Enemies that are below ACTIVE or not live are skipped for both the sprite and the
        // outline.
        if (e.state < play::objects::ACTIVE || !e.live()) continue;
        const std::uint16_t code = lists.spawns[e.spawn].code;
        if (e.mapping != 0) {
            render::Lines lines = palettes;
            if (e.cooldown != 0 && code != SAMURAI_CODE && code != LEADER_CODE) {
                render::Palette flashed = palettes[1].colors();
                std::fill_n(flashed.begin(), FLASH_COLOURS, render::orrisk_color(loaded.shared.flash_colour));
                lines[1] = render::PaletteRef::Fixed(flashed);
            }
            // The art base is chosen in this order: the enemy's own art word, then the per-code
            // graphics base, then the default.
            std::uint16_t base = DEFAULT_ART_BASE;
            if (e.art_word) {
                base = *e.art_word;
            } else if (const auto found = loaded.graphics_bases.find(code); found != loaded.graphics_bases.end()) {
                base = found->second;
            }
            frame.mark_high_sprites(e.priority != 0);
            draw_mapping(frame, lines, tiles, e.mapping, base, e.x - camera_x, e.y - camera_y, e.facing != 0, false);
            frame.mark_high_sprites(false);
        }
        // An object whose code has no behaviour: the magenta placeholder outline.
        if (loaded.roster.find(code) == nullptr) {
            mapping::Box box = mapping::enemy_hitbox(loaded.mappings, e);
            if (box.half_width < 1 || box.half_height < 1)
                box = {e.x, e.y - STAND_IN_HALF_HEIGHT, STAND_IN_HALF_WIDTH, STAND_IN_HALF_HEIGHT};
            outline(frame, box, camera_x, camera_y);
        }
    }
    order.clear();
}

// Draws every front drip whatever its layer, late flag, delay, hide mask or blinking. It does not
// set the high-sprite mark.
void Combat::draw_front(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                        std::int32_t camera_x, std::int32_t camera_y) const {
    for (const play::objects::Effect& e : lists.effects) {
        if (!front_drip(e)) continue;
        draw_mapping(frame, palettes, tiles, e.mapping, static_cast<std::uint16_t>(e.art_word), e.x - camera_x,
                     e.y - camera_y, e.facing != 0, false);
    }
}

void Combat::draw_effect(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                         std::int32_t camera_x, std::int32_t camera_y, const play::objects::Effect& e) const {
    // An effect is skipped while delayed, when either HIDDEN bit is set, or when it has no
    // mapping. A blinking effect is skipped on odd ticks: tick 3 is hidden and tick 4 is drawn.
    // Kinds 1 and 2 look in the alternate tiles first.
    if (e.delay != 0 || (e.hide_mask & HIDDEN) != 0 || e.mapping == 0 || (e.blinks != 0 && e.ticks % 2 == 1)) return;
    draw_mapping(frame, palettes, tiles, e.mapping, static_cast<std::uint16_t>(e.art_word), e.x - camera_x,
                 e.y - camera_y, e.facing != 0, one_of(e.kind, ALTERNATE_KINDS));
}

}  // namespace combat
