// The player's thrown shurikens, spread shots and spent shurikens, drawn as
// one group ordered by the ids of the shots, newest first, so the sprite
// order does not depend on the list an attack sits in.

#include <algorithm>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

// Draws the player's thrown shurikens, spread shots and spent shurikens as one group. Each
// drawable is collected as an (id, list kind, index) triple and sorted by id in descending order
// before drawing. Thrown shots set the high-sprite mark from their own priority, while spread and
// spent shots take the `priority` argument. Spread positions are 16.16 fixed point and are shifted
// down before the camera is subtracted.
constexpr std::uint8_t PROJECTILE = 0;
constexpr std::uint8_t SPREAD = 1;
constexpr std::uint8_t SPENT = 2;

}  // namespace

void Combat::draw_player_attacks(render::Frame& frame, const render::Lines& palettes,
                                 std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y,
                                 std::uint8_t priority) const {
    auto& items = scratch.draw_items;
    items.clear();
    for (std::size_t i = 0; i < lists.projectiles.size(); ++i) {
        const play::objects::Projectile& p = lists.projectiles[i];
        // Hidden or hostile projectiles are left out; every spread and spent shot is drawn.
        if (p.alive != 0 && p.hidden == 0 && p.hostile == 0) items.emplace_back(p.id, PROJECTILE, i);
    }
    for (std::size_t i = 0; i < weapons.spread_shots.size(); ++i) items.emplace_back(weapons.spread_shots[i].id, SPREAD, i);
    for (std::size_t i = 0; i < weapons.spent_shurikens.size(); ++i)
        items.emplace_back(weapons.spent_shurikens[i].id, SPENT, i);
    // Stable sort keeps list order for equal ids: thrown, then spread, then spent.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });

    for (const auto& [key, kind, index] : items) {
        if (kind == PROJECTILE) {
            const play::objects::Projectile& p = lists.projectiles[index];
            frame.mark_high_sprites(p.priority != 0);
            draw_mapping(frame, palettes, tiles, p.mapping, static_cast<std::uint16_t>(p.art_word), wrap::sub32(p.x, camera_x),
                         wrap::sub32(p.y, camera_y), shots::mirrored(p), false);
        } else if (kind == SPREAD) {
            const weapons::SpreadShot& s = weapons.spread_shots[index];
            frame.mark_high_sprites(priority != 0);
            const bool steered = s.steered != 0;
            // A steered shot takes its flip bits from the direction table (0x1000 as the art word,
            // 0x0800 as the mirror); an unsteered one mirrors only when it flies left.
            const auto word = static_cast<std::uint16_t>(steered ? s.flip & 0x1000u : 0u);
            const bool mirror = steered ? (s.flip & 0x0800) != 0 : s.vx < 0;
            draw_mapping(frame, palettes, tiles, s.mapping, word, wrap::sub32(s.x >> 16, camera_x),
                         wrap::sub32(s.y >> 16, camera_y),
                         mirror, false);
        } else {
            const weapons::SpentShuriken& s = weapons.spent_shurikens[index];
            frame.mark_high_sprites(priority != 0);
            draw_mapping(frame, palettes, tiles, s.mapping, static_cast<std::uint16_t>(s.flip & 0x1000u),
                         wrap::sub32(s.x, camera_x), wrap::sub32(s.y, camera_y), (s.flip & 0x0800) != 0, false);
        }
    }
    // Clears the mark so later sprites are not drawn high.
    frame.mark_high_sprites(false);
    items.clear();
}

}  // namespace combat
