// The combat sprites of a picture as recorded in the frame's sprite table:
// enemy shots, effects in their two passes, enemies in paint order with the
// hit flash, their base words and the outline of objects without a behaviour.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/combat_part.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using support::combat_part::Part;

// The object code 0x24 that most tests draw; no graphics base is set for it here, so the tests
// expect it at the default base of $2300.
constexpr std::uint16_t A = 0x24;

// Every byte of the tile is v, so the first byte of a drawn cell tells which tile number or test
// value it came from.
render::Tile tile(std::uint8_t v) {
    render::Tile t;
    t.bytes.fill(v);
    return t;
}

render::Lines lines() {
    std::array<render::Palette, 4> p{};
    for (std::uint8_t l = 0; l < 4; ++l)
        for (std::uint8_t i = 0; i < 16; ++i) p[l][i] = render::Color{static_cast<std::uint8_t>(16 * l + i), 0, 0};
    return render::cram_lines(p);
}

// A part whose resident store holds tiles 0 to 0x7FF, plus a frame whose sprite table is already
// open.
struct Drawn {
    Part p;
    render::Frame frame;

    Drawn() {
        // The cast keeps the low byte of t, so tile 0x310 reads 0x10 and tile 0x300 reads 0x00;
        // the expectations read these bytes back.
        for (std::size_t t = 0; t < 0x800; ++t) p.c.loaded.resident_tiles[t] = tile(static_cast<std::uint8_t>(t));
        // The table is opened once. Every later draw appends to it, so the tests count new entries
        // by comparing sizes.
        frame.begin_sprite_table();
    }
    const render::sat::Sat& table() const { return frame.sprite_table(); }
    // The first cell's tile value of entry k.
    std::uint8_t first_tile(std::size_t k) const { return table().cells.at(table().entries.at(k).cells.first).tile.bytes[0]; }
    // Draws list n with the test palettes and the remaining arguments empty or zero.
    void layer(std::uint8_t n) { p.c.draw_list(frame, n, lines(), {}, 0, 0); }
};

TEST(DrawList, EnemiesInPaintOrderWithTheirBaseWords) {
    Drawn d;
    const std::size_t a = d.p.add_active(A, 100, 100);
    const std::size_t b = d.p.add_active(0x28, 140, 100);
    const std::size_t c = d.p.add_active(0x2C, 180, 100);
    // b and c share serial 9, so their index decides the order: c at index 2 paints before b at
    // index 1.
    d.p.c.lists.enemies[a].serial = 5;
    d.p.c.lists.enemies[b].serial = 9;
    d.p.c.lists.enemies[c].serial = 9;
    d.p.kind(A);
    d.p.kind(0x28);
    d.p.kind(0x2C);
    // The art word $2000 points b at tile 0x000, whose first byte is 0x00.
    d.p.c.lists.enemies[b].art_word = 0x2000;
    // Only code 0x2C gets a group base. $2310 selects tile 0x310, whose first byte is 0x10.
    d.p.c.loaded.graphics_bases[0x2C] = 0x2310;
    d.layer(5);
    ASSERT_EQ(d.table().entries.size(), 3u);
    // Descending (serial, index): c, b, a.
    EXPECT_EQ(d.table().entries[0].sprite.x, 180 - 8);
    EXPECT_EQ(d.table().entries[1].sprite.x, 140 - 8);
    EXPECT_EQ(d.table().entries[2].sprite.x, 100 - 8);
    EXPECT_EQ(d.first_tile(0), 0x10);  // the group base $2310
    EXPECT_EQ(d.first_tile(1), 0x00);  // art word $2000
    EXPECT_EQ(d.first_tile(2), 0x00);  // no base: $2300
    EXPECT_TRUE(d.table().overlays.empty());

    // Layers: aside to 9, the boss to 8; waiting and gone objects never.
    Drawn e;
    // This object is set aside, so the test expects it on layer 9 only.
    e.p.add_active(A, 100, 100);
    e.p.c.lists.enemies[0].aside = 1;
    e.p.add_active(enemies::BOSS_CODE, 100, 100);
    // The boss behaviour is stored in kinds under 0x100 and shared with the roster.
    e.p.c.loaded.roster.boss = e.p.kinds.emplace(0x100, std::make_shared<support::enemies::ScriptedBehavior>()).first->second;
    e.p.add_active(A, 100, 100);
    e.p.c.lists.enemies[2].state = play::objects::DYING;
    // add without activation leaves the object waiting. It has a mapping but is still never drawn.
    e.p.add(A, 100, 100);
    e.p.c.lists.enemies[3].mapping = support::combat_part::BOXED;
    e.p.kind(A);
    std::vector<std::size_t> counts;
    // Layers 5, 8 and 9 are drawn in turn. The expected counts are 0, 1, 1: the boss on 8, the
    // set-aside object on 9, and the dying and waiting objects on none.
    for (const std::uint8_t n : {std::uint8_t{5}, std::uint8_t{8}, std::uint8_t{9}}) {
        const std::size_t before = e.table().entries.size();
        e.layer(n);
        counts.push_back(e.table().entries.size() - before);
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 1}));
}

TEST(DrawList, HitFlashOnLineOne) {
    for (const std::uint16_t code : {std::uint16_t{A}, std::uint16_t{0xB4}, std::uint16_t{0xB8}}) {
        Drawn d;
        d.p.add_active(code, 100, 100);
        d.p.kind(code);
        d.p.c.lists.enemies[0].cooldown = 3;
        d.layer(5);
        ASSERT_EQ(d.table().entries.size(), 1u);
        const auto& entry = d.table().entries[0];
        const render::Palette line = lines()[1].colors();
        const bool flashed = code == A;
        EXPECT_EQ(entry.cram, flashed ? std::nullopt : std::optional<std::uint8_t>{1}) << code;
        for (std::size_t i = 0; i < 16; ++i) {
            const render::Color expected =
                flashed && i < 8 ? render::orrisk_color(d.p.c.loaded.shared.flash_colour) : line[i];
            EXPECT_EQ(entry.colors[i], expected) << code << " " << i;
        }
    }
}

TEST(DrawList, StandInsShowTheirBoxOutline) {
    Drawn d;
    // No kind is registered for 0x0C, so this object has no behaviour.
    d.p.add_active(0x0C, 100, 100);  // no behaviour
    d.p.c.lists.enemies[0].mapping = 0;
    d.layer(5);
    EXPECT_TRUE(d.table().entries.empty());
    // No box: the 32 by 48 box standing on its position.
    const auto& o = d.table().overlays;
    ASSERT_EQ(o.size(), 4u);
    // The four edges are top, bottom, left and right. The box is 32 wide from x 84 = 100-16 and 48
    // tall from y 52 = 100-48, so the bottom row is 99 and the right column is 115.
    const std::array<std::array<std::int32_t, 4>, 4> edges{{{84, 52, 32, 1}, {84, 99, 32, 1}, {84, 52, 1, 48}, {115, 52, 1, 48}}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ((std::array{o[k].x, o[k].y, o[k].w, o[k].h}), edges[k]) << k;
        EXPECT_EQ(o[k].color, (render::Color{0xFF, 0x00, 0xFF}));
    }
    // With a mapping: the sprite and the mapping's box (0, -8, 8, 8).
    Drawn m;
    // This object keeps the mapping that add_active gives it, so it is drawn as one sprite plus
    // its outline.
    m.p.add_active(0x0C, 100, 100);
    m.layer(5);
    ASSERT_EQ(m.table().entries.size(), 1u);
    ASSERT_EQ(m.table().overlays.size(), 4u);
    // Read as centre offset and half sizes, the box (0, -8, 8, 8) gives x 100-8 = 92, y 100-8-8 =
    // 84 and width 16.
    EXPECT_EQ((std::array{m.table().overlays[0].x, m.table().overlays[0].y, m.table().overlays[0].w}),
              (std::array{92, 84, 16}));
}

TEST(DrawList, EnemyShotsMirroredByTheirMotion) {
    struct Case {
        std::int32_t vx, vy;
        std::uint8_t facing;
        bool mirrored;
    };
    // With facing 0, a shot moving left or up is mirrored. Facing 1 reverses this, so a shot
    // moving right is mirrored and one moving up is not.
    const Case cases[] = {{0x10000, 0, 0, false}, {-0x10000, 0, 0, true}, {0, -0x10000, 0, true},
                          {0, 0x10000, 0, false}, {0x10000, 0, 1, true},  {0, -0x10000, 1, false}};
    for (const Case& c : cases) {
        Drawn d;
        Projectile shot = Projectile::enemy_shot();
        shot.mapping = support::combat_part::BOXED;
        shot.x = 50;
        shot.y = 60;
        shot.vx = c.vx;
        shot.vy = c.vy;
        shot.facing = c.facing;
        d.p.c.lists.projectiles.push_back(shot);
        Projectile own = shot;
        // The copy with hostile 0 is expected on neither layer: layer 4 shows only the enemy shot,
        // and layer 5 adds nothing.
        own.hostile = 0;
        d.p.c.lists.projectiles.push_back(own);
        d.layer(4);
        ASSERT_EQ(d.table().entries.size(), 1u);
        EXPECT_EQ(d.table().cells.at(0).flip.x, c.mirrored) << c.vx << " " << c.vy << " " << int{c.facing};
        d.layer(5);
        EXPECT_EQ(d.table().entries.size(), 1u);
    }
}

TEST(DrawList, EffectsInTwoPassesAndFrontDrips) {
    Drawn d;
    const auto effect = [](std::uint8_t kind, std::uint8_t value, bool late = false) {
        Effect e = Effect::pushed(kind);
        e.mapping = support::combat_part::BOXED;
        e.art_word = value;  // picks the tile
        e.late = late ? 1 : 0;
        return e;
    };
    // Kinds 26 and 37 (values 5 and 6) do not appear in the expected layer 1 order.
    d.p.c.lists.effects = {effect(3, 1), effect(3, 2, true), effect(3, 3), effect(3, 4, true), effect(26, 5),
                     effect(37, 6)};
    Effect front = effect(20, 7);
    // Kind 20 like back. The set top bit of the art word is the only difference, and it moves this
    // effect from layer 1 to draw_front. The low bits still pick tile 7.
    front.art_word = static_cast<std::int16_t>(0x8007);
    d.p.c.lists.effects.push_back(front);
    Effect back = effect(20, 8);
    d.p.c.lists.effects.push_back(back);
    Effect hidden = effect(3, 9);
    // With blinks and ticks both 1, this effect is left out of the picture for this frame.
    hidden.blinks = 1;
    hidden.ticks = 1;
    d.p.c.lists.effects.push_back(hidden);
    d.layer(1);
    std::vector<std::uint8_t> order;
    for (std::size_t k = 0; k < d.table().entries.size(); ++k) order.push_back(d.first_tile(k));
    // Newest first, then the late ones oldest first.
    EXPECT_EQ(order, (std::vector<std::uint8_t>{8, 3, 1, 2, 4}));

    d.p.c.draw_front(d.frame, lines(), {}, 0, 0);
    EXPECT_EQ(d.first_tile(d.table().entries.size() - 1), 7);
    EXPECT_EQ(d.table().entries.size(), 6u);
}

TEST(DrawMapping, CellsFromTheStoresInOrder) {
    Drawn d;
    // Clearing drops the 0x800 tiles that Drawn loaded, so tile 0 is the only one in each store.
    d.p.c.loaded.resident_tiles.clear();
    d.p.c.loaded.resident_tiles[0] = tile(1);
    d.p.c.loaded.alternate_tiles[0] = tile(2);
    d.p.c.loaded.powered_tiles[0] = tile(3);
    const std::vector<render::Tile> stage{tile(4), tile(4), tile(4), tile(4)};
    const auto first = [&](bool powered, bool alternate) {
        d.p.c.weapons.powered = powered;
        // BOXED yields four cells. Only the first is expected to come from a store; the rest come
        // from the stage tiles (value 4).
        d.p.c.draw_mapping(d.frame, lines(), stage, support::combat_part::BOXED, 0, 0, 0, false, alternate);
        const auto& e = d.table().entries.back();
        std::vector<std::uint8_t> values;
        for (std::size_t k = e.cells.first; k < e.cells.second; ++k) values.push_back(d.table().cells[k].tile.bytes[0]);
        return values;
    };
    EXPECT_EQ(first(false, false), (std::vector<std::uint8_t>{1, 4, 4, 4}));
    EXPECT_EQ(first(false, true), (std::vector<std::uint8_t>{2, 4, 4, 4}));
    // When powered and alternate both apply, the powered store wins.
    EXPECT_EQ(first(true, true), (std::vector<std::uint8_t>{3, 4, 4, 4}));
    // Beyond the stage tiles and in no store: the cell is left out.
    d.p.c.draw_mapping(d.frame, lines(), std::span<const render::Tile>(stage).first(1), support::combat_part::BOXED, 0,
                       0, 0, false, false);
    // With one stage tile, cells past it that no store holds are dropped, so the entry has a
    // single cell.
    EXPECT_EQ(d.table().entries.back().cells.second - d.table().entries.back().cells.first, 1u);
}

}  // namespace
