// The player's attacks in the sprite table: one group ordered by shot id,
// newest first, stable for equal ids, each with its own mirror rule.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using play::objects::Projectile;
using support::player_combat::Armed;

render::Lines lines() { return render::cram_lines(std::array<render::Palette, 4>{}); }

struct Drawn {
    Armed a;
    render::Frame frame;

    Drawn() {
        render::Tile t;
        t.bytes.fill(0x11);
        a.c.loaded.resident_tiles[0] = t;
        frame.begin_sprite_table();
    }
    const render::sat::Sat& table() const { return frame.sprite_table(); }
    void draw(std::uint8_t priority = 0) { a.c.draw_player_attacks(frame, lines(), {}, 10, 20, priority); }
    // Each entry's left edge.
    std::vector<std::int32_t> xs() const {
        std::vector<std::int32_t> out;
        for (const auto& e : table().entries) out.push_back(e.sprite.x);
        return out;
    }
    bool mirrored(std::size_t k) const { return table().cells.at(table().entries.at(k).cells.first).flip.x; }
};

Projectile shuriken(std::int32_t x, std::uint64_t id) {
    Projectile p;
    p.alive = 1;
    p.x = x;
    p.y = 100;
    p.mapping = 202;
    p.id = id;
    p.step_x = 8;
    return p;
}

TEST(DrawPlayerAttacks, NewestShotFirstWhateverItsList) {
    Drawn d;
    d.a.c.lists.projectiles = {shuriken(100, 9), shuriken(110, 3)};
    Projectile hidden = shuriken(120, 20);
    hidden.hidden = 1;
    Projectile enemy = shuriken(130, 21);
    enemy.hostile = 1;
    d.a.c.lists.projectiles.push_back(hidden);
    d.a.c.lists.projectiles.push_back(enemy);
    combat::weapons::SpreadShot s;
    s.mapping = 203;
    s.y = 100 << 16;
    for (const std::uint64_t id : {5u, 7u}) {
        s.id = id;
        s.x = static_cast<std::int32_t>((200 + id) << 16);
        d.a.c.weapons.spread_shots.push_back(s);
    }
    combat::weapons::SpentShuriken spent;
    spent.mapping = 204;
    spent.y = 100;
    spent.x = 300;
    spent.id = 7;  // the same id as a spread shot: collection order holds
    d.a.c.weapons.spent_shurikens = {spent};
    d.a.c.loaded.mappings.erase(205);
    spent.mapping = 205;  // no mapping: skipped
    spent.id = 50;
    d.a.c.weapons.spent_shurikens.push_back(spent);
    d.draw();
    // Screen x = x - 10 - 4 (the piece's offset).
    EXPECT_EQ(d.xs(), (std::vector<std::int32_t>{86, 193, 286, 191, 96}));
}

TEST(DrawPlayerAttacks, MirrorsAndPriority) {
    Drawn d;
    Projectile left = shuriken(100, 4);
    left.step_x = -8;
    Projectile turned = left;
    turned.facing = 1;
    turned.id = 3;
    turned.priority = 1;
    d.a.c.lists.projectiles = {left, turned};
    combat::weapons::SpreadShot plain;
    plain.mapping = 202;
    plain.vx = -1;
    plain.id = 2;
    combat::weapons::SpreadShot steered = plain;
    steered.steered = 1;
    steered.flip = 0;
    steered.id = 1;
    d.a.c.weapons.spread_shots = {plain, steered};
    d.draw(1);
    ASSERT_EQ(d.table().entries.size(), 4u);
    EXPECT_TRUE(d.mirrored(0));   // moving left, facing right
    EXPECT_FALSE(d.mirrored(1));  // facing left too
    EXPECT_TRUE(d.mirrored(2));   // not steered: by its speed
    EXPECT_FALSE(d.mirrored(3));  // steered: by its direction
    EXPECT_FALSE(d.table().entries[0].high);
    EXPECT_TRUE(d.table().entries[1].high);
    EXPECT_TRUE(d.table().entries[2].high);  // the caller's priority
}

}  // namespace
