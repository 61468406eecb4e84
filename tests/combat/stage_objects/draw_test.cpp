// What each sprite layer holds of the stage objects, in the order the
// console's sprite table receives it.

#include <gtest/gtest.h>

#include <initializer_list>

#include "combat/stage_objects.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using stage_objects::Object;
using stage_objects::Sprite;
using support::objects_world::World;

// Every byte of the tile is v, so seen() can name the resident tile a sprite used by reading its
// first byte.
render::Tile tile(std::uint8_t v) {
    render::Tile t;
    t.bytes.fill(v);
    return t;
}

// Holds a world and one frame whose sprite table is opened at construction; mapping() installs
// pieces, layer() draws into the table and seen() reads it back in recorded order, so each Drawn
// checks one draw only.
struct Drawn {
    World w;
    render::Frame frame;

    Drawn() {
        // Resident tile t is filled with byte t for all 256 slots, so a piece naming tile id & $FF
        // reports that number.
        for (std::size_t t = 0; t < 0x100; ++t) w.combat().loaded.resident_tiles[t] = tile(static_cast<std::uint8_t>(t));
        // The table is begun before any draw so that draw_list has somewhere to append entries.
        frame.begin_sprite_table();
    }
    // Mapping `id`: one 1x1 piece at (-2, -8) of tile `id` & $FF.
    void mapping(std::uint16_t id) {
        combat::mapping::Mapping m;
        m.pieces = {rom::SpritePiece{-2, -8, static_cast<std::uint16_t>(id & 0xFF), 1, 1}};
        w.combat().loaded.mappings[id] = m;
    }
    void layer(std::uint8_t n) {
        const render::Lines lines{};
        // Draws layer n with empty line data; 10 and 20 come off the objects' x and y, so an
        // unflipped object at (50, 100) lands at (50 - 10 - 2, 100 - 20 - 8) = (38, 72).
        w.objects.draw_list(frame, w.combat(), n, lines, {}, 10, 20);
    }
    // (tile, x, y, high) of every recorded sprite.
    struct Seen {
        std::uint8_t tile;
        std::int32_t x, y;
        bool high;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen() const {
        std::vector<Seen> out;
        const auto& sat = frame.sprite_table();
        for (const auto& e : sat.entries)
            out.push_back({sat.cells.at(e.cells.first).tile.bytes[0], e.sprite.x, e.sprite.y, e.high});
        return out;
    }
};

// Every object sits at y 100, so every piece drawn from one ends at y 72.
Object object(std::uint16_t kind, std::uint16_t mapping, std::int32_t x, bool layer = false) {
    Object o;
    o.kind = kind;
    o.mapping = mapping;
    o.x = x;
    o.y = 100;
    o.layer = layer;
    return o;
}

TEST(StageObjectsDraw, Layer6HoldsTheObjectsLastFirst) {
    Drawn d;
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{1, 2, 3, 248}) d.mapping(m);
    d.w.objects.objects = {object(0, 1, 50), object(2, 0, 60), object(8, 2, 70, true), object(15, 3, 80),
                           object(6, 999, 90), object(10, 248, 100)};
    // The expected order is the reverse of the list, and only the object built with layer set
    // comes out high.
    d.layer(6);
    // Mapping 0 and missing mappings draw nothing; lasers are not drawn here.
    EXPECT_EQ(d.seen(), (std::vector<Drawn::Seen>{{248, 100 - 10 - 2, 100 - 20 - 8, false},
                                                 {2, 70 - 10 - 2, 72, true},
                                                 {1, 50 - 10 - 2, 72, false}}));
}

TEST(StageObjectsDraw, BackLayersPickupsAndHazards) {
    Drawn d;
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{5, 6, 7, 8, 9, 10, 248}) d.mapping(m);
    auto& o = d.w.objects;
    o.objects = {object(10, 0, 40), object(10, 248, 45)};
    // State 1 keeps this second kind-10 object out of layer 1's output.
    o.objects[1].state = 1;
    o.debris = {{.x = 60, .y = 100, .mapping = 5}, {.x = 61, .y = 100, .mapping = 0}};
    o.floor_fires = {{.x = 70, .y = 100, .mapping = 6}};
    o.pickups = {{.x = 80, .y = 100, .mapping = 7, .layer = 1}, {.x = 81, .y = 100, .mapping = 0}};
    o.bombs = {{.x = 90, .y = 100, .mapping = 8}};
    o.flames = {{.x = 100, .y = 100, .mapping = 9, .flipped = true}, {.x = 110, .y = 100, .mapping = 10}};

    d.layer(1);
    // Falling debris still in state 0 shows mapping 248; then debris and fires.
    EXPECT_EQ(d.seen(), (std::vector<Drawn::Seen>{{248, 28, 72, false}, {5, 48, 72, false}, {6, 58, 72, false}}));
    Drawn again;
    // A fresh Drawn gives a fresh sprite table, so each layer's entries are checked apart; the
    // objects and the loaded mappings are copied across.
    again.w.objects = o;
    again.w.combat().loaded.mappings = d.w.combat().loaded.mappings;
    again.w.combat().loaded.resident_tiles = d.w.combat().loaded.resident_tiles;
    again.layer(7);
    // Only the pickup with layer 1 reaches layer 7, drawn high at 80 - 12 = 68; the one with
    // mapping 0 draws nothing.
    EXPECT_EQ(again.seen(), (std::vector<Drawn::Seen>{{7, 68, 72, true}}));
    Drawn hazards;
    hazards.w.objects = o;
    hazards.w.combat().loaded.mappings = d.w.combat().loaded.mappings;
    hazards.w.combat().loaded.resident_tiles = d.w.combat().loaded.resident_tiles;
    // The flipped piece at -2 with width 8 is mirrored to -(-2) - 8 = -6, so the flame at 100
    // lands at 84.
    hazards.layer(4);
    // Bombs, then flames last first; a flipped flame is mirrored.
    EXPECT_EQ(hazards.seen(), (std::vector<Drawn::Seen>{{8, 78, 72, false}, {10, 98, 72, false}, {9, 100 - 10 - 6, 72, false}}));
    // None of these objects draw on layers 2, 3, 5, 8 or 9.
    for (const std::uint8_t n : std::initializer_list<std::uint8_t>{2, 3, 5, 8, 9}) {
        Drawn none;
        none.w.objects = o;
        none.w.combat().loaded.mappings = d.w.combat().loaded.mappings;
        none.layer(n);
        EXPECT_TRUE(none.seen().empty()) << int{n};
    }
}

TEST(StageObjectsDraw, DeviceThrowOffsAndLaserRooms) {
    Drawn d;
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{11, 12, 13, 14, 20, 22, 30}) d.mapping(m);
    auto& o = d.w.objects;
    o.particles = {{.x = 40, .y = 100, .mapping = 11}, {.x = 41, .y = 100, .mapping = 12}};
    o.smoke = {{.step = 2, .x = 50, .y = 100, .mapping = 13}, {.step = 3, .x = 51, .y = 100, .mapping = 14}};
    o.bursts = {{.x = 60, .y = 100, .mapping = 30}};
    stage_objects::laser::Room room;
    room.head_phase = 1;
    room.head_hidden = false;
    // The head keeps its pixel in the high 16 bits: 70 << 16 is drawn at 70 - 10 - 2 = 58.
    room.head_x = 70 << 16;
    room.head_y = 100 << 16;
    room.head_mapping = 20;
    // head_art 1 is added to mapping 20's tile, giving the tile 21 expected in back.
    room.head_art = 1;
    // The laser object itself, with mapping 262, draws nothing; only its room's head shows on
    // layers 0 and 1.
    Object laser = object(15, 262, 0);
    laser.room = room;
    o.objects = {laser};
    o.laser.emitter_mapping = 22;
    o.laser.emitter_art = 0;
    o.laser.emitter_x0 = 120 + 30;
    o.laser.emitter_x1 = 120 + 40;
    // The expected emitter entries mirror piece -2 to -6 and take 120 and 128 off rather than the
    // camera: x1 160 gives 34 first, x0 150 gives 24, and y 178 gives 178 - 128 - 8 = 42.
    o.laser.emitter_y = 128 + 50;

    // The same objects drawn on a fresh frame's layer n.
    const auto drawn = [&](std::uint8_t n) {
        Drawn again;
        again.w.objects = o;
        again.w.combat().loaded.mappings = d.w.combat().loaded.mappings;
        again.w.combat().loaded.resident_tiles = d.w.combat().loaded.resident_tiles;
        again.layer(n);
        return again.seen();
    };
    // Particles last first, the smoke of even steps in front, then the room.
    const std::vector<Drawn::Seen> back{{12, 29, 72, false}, {11, 28, 72, false}, {13, 38, 72, true}, {21, 58, 72, false}};
    EXPECT_EQ(drawn(1), back);
    EXPECT_EQ(drawn(0), back);
    // Layer 4 holds only the burst: 60 - 12 = 48.
    EXPECT_EQ(drawn(4), (std::vector<Drawn::Seen>{{30, 48, 72, false}}));
    // Layers 9 and above: the emitters, mirrored, on the screen.
    for (const std::uint8_t n : std::initializer_list<std::uint8_t>{9, 12})
        EXPECT_EQ(drawn(n), (std::vector<Drawn::Seen>{{22, 34, 42, false}, {22, 24, 42, false}})) << int{n};
}

TEST(StageObjectsDraw, SpritesLastFirstUpToPriority2) {
    Drawn d;
    for (const std::uint16_t m : std::initializer_list<std::uint16_t>{1, 2, 3}) d.mapping(m);
    const std::vector<Sprite> sprites{{.x = 50, .y = 100, .mapping = 1, .priority = 1},
                                      {.x = 60, .y = 100, .mapping = 3, .priority = 2},
                                      {.x = 70, .y = 100, .mapping = 2, .art = 1, .flip = 1},
                                      {.x = 80, .y = 100, .mapping = 0}};
    const render::Lines lines{};
    // Walking from the last sprite: mapping 0 draws nothing, the sprite at 70 draws tile 2 + art 1
    // = 3 mirrored to 70 - 10 - 6 = 54, and the priority-2 sprite ends the walk undrawn, so the
    // one at 50 is never reached.
    stage_objects::draw_sprites(d.frame, d.w.combat(), lines, {}, 10, 20, sprites);
    // The art word is added to the tile; the flip mirrors the piece.
    EXPECT_EQ(d.seen(), (std::vector<Drawn::Seen>{{3, 70 - 10 - 6, 72, false}}));

    Drawn ended;
    ended.mapping(1);
    const std::vector<Sprite> last_ends{{.x = 50, .y = 100, .mapping = 1}, {.mapping = 1, .priority = 2}};
    // The last sprite has priority 2, so the walk ends before drawing anything.
    stage_objects::draw_sprites(ended.frame, ended.w.combat(), lines, {}, 0, 0, last_ends);
    EXPECT_TRUE(ended.seen().empty());
}

}  // namespace
