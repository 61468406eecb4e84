/*
 * Checks Props::load against the enemy-data preset image: the values it reads, and the errors it
 * returns when a pointer or list runs past the image's end. It then drives the gate and boulder
 * updates tick by tick. The gate update reads mapping boxes and the player's position and appends
 * ShovePlayer signals. The boulder update reads terrain and the shared random state, returns false
 * when the boulder ends, and appends pieces when it shatters on ground.
 */
#include "enemies/forest/props.hpp"

#include <gtest/gtest.h>

#include "play/hits.hpp"
#include "support/cart/cartridge.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using enemies::forest::props::Props;
using Image = std::vector<std::uint8_t>;

// The preset is shared and only read. patched and pointing write a word or a long into a copy, so
// no test changes the image the others load.
const Image& image() { return support::preset_image("enemy-data"); }

Image patched(std::uint32_t at, std::uint16_t word) {
    Image copy = image();
    support::put_word(copy, at, word);
    support::force_release_crc(copy);
    return copy;
}

Image pointing(std::uint32_t at, std::uint32_t target) {
    Image copy = image();
    support::put_long(copy, at, target);
    support::force_release_crc(copy);
    return copy;
}

// Boulders are triples whose third field is the drift the fall test below reuses. Their x fields,
// like the gates', are offsets that the leader adds to boulder_x_base and gate_x_base
// (samurai_test checks gates[0] and boulders[2]).
TEST(ForestProps, LoadFromTheImage) {
    const auto p = Props::load(image());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->boulders, (std::vector<enemies::forest::props::Boulder>{
                               {0x100, 0x40, 0x100}, {0x140, 0x30, 0}, {0x180, 0x20, -0x200}}));
    EXPECT_EQ(p->gates, (std::vector<enemies::forest::props::Gate>{{0x20, 0x60}, {0x1A0, 0x60}}));
    EXPECT_EQ(p->shove, 3);
    EXPECT_EQ(p->boulder_x_base, 0x300);
    EXPECT_EQ(p->boulder_mapping, 650);
    EXPECT_EQ(p->fall_vy, 0x10000);
    EXPECT_EQ(p->fall_gravity, 0x2000);
    EXPECT_EQ(p->boulder_wait, 30);
    EXPECT_EQ(p->fall_time, 60);
    EXPECT_EQ(p->pieces, 4u);
    EXPECT_EQ(p->piece_mapping_a, 651);
    EXPECT_EQ(p->piece_mapping_unused, 652);
    EXPECT_EQ(p->piece_mapping_b, 653);
    EXPECT_EQ(p->piece_gravity, 0x3000);
    EXPECT_EQ(p->piece_life, 20);
    EXPECT_EQ(p->gate_x_base, 0x280);
    EXPECT_EQ(p->gate_mapping, 654);
    EXPECT_EQ(p->gate_wait, 40);
    EXPECT_EQ(p->slide_time, 32);
    EXPECT_EQ(p->tile_word, 0x4400);
}

// The shove is bits 9 to 11 of the word at 0x1C51E, with 0 read as 8. So 0x5040 has 0 there and
// gives 8, 0x0600 gives 3 and 0x5E40 gives 7.
TEST(ForestProps, ShoveIsTheQuickCount) {
    for (const auto& [word, shove] : {std::pair{0x5040, 8}, std::pair{0x0600, 3}, std::pair{0x5E40, 7}}) {
        const auto p = Props::load(patched(0x1C51E, static_cast<std::uint16_t>(word)));
        ASSERT_TRUE(p) << p.error();
        EXPECT_EQ(p->shove, shove) << word;
    }
}

// Each count byte holds the count less one. So 0xFF gives 256 boulders rather than wrapping to
// none, and 0 gives a single gate.
TEST(ForestProps, CountBytesHoldTheCountLessOne) {
    Image copy = image();
    copy[0x1C2D1] = 0xFF;
    copy[0x1C475] = 0;
    support::force_release_crc(copy);
    const auto p = Props::load(copy);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->boulders.size(), 256u);
    EXPECT_EQ(p->gates.size(), 1u);
}

// Every error names the address of the word that could not be read, as $ and six lowercase hex
// digits. Cutting the image at 0x1C2D5 leaves the boulder pointer at 0x1C2D4 unreadable. The other
// cases point a list or mapping so that reading it runs off the end.
TEST(ForestProps, Failures) {
    struct Case {
        const char* what;
        Image image;
        const char* message;
    };
    const Case cases[] = {
        {"the boulder list's pointer", Image(image().begin(), image().begin() + 0x1C2D5), "truncated ROM word at $01c2d4"},
        {"boulders past the end", pointing(0x1C2D4, 0x100000), "truncated ROM word at $100000"},
        {"the last boulder's drift past the end", pointing(0x1C2D4, 0xFFFEC), "truncated ROM word at $100000"},
        {"gates past the end", pointing(0x1C478, 0xFFFFE), "truncated ROM word at $100000"},
        {"a mapping past the end", pointing(0x1C2FE, 0xFFFFF), "truncated ROM word at $0fffff"},
    };
    for (const Case& c : cases) {
        const auto p = Props::load(c.image);
        ASSERT_FALSE(p) << c.what;
        EXPECT_EQ(p.error(), c.message) << c.what;
    }
}

using play::objects::Effect;

// Loaded once and dereferenced without a check; LoadFromTheImage is the test that reports a
// failing load.
const Props& props() {
    static const Props p = *Props::load(image());
    return p;
}

// The preset's gates wait 40 ticks, slide 32 and shove 3 px.
TEST(ForestProps, GatesWaitSlideAndShoveThePlayerOnContact) {
    // Both boxes sit 16 px above the centre, 8 wide and 16 high each way. With the gate at (500,
    // 100), a player at (510, 100) overlaps it. Later, with the gate at y 132, x 515 puts the
    // player's box at 507..523 against the gate's 492..508, a one-pixel overlap. At 516 the boxes
    // only touch at 508, so there is no shove.
    combat::mapping::Mappings mappings;
    mappings[654] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
    mappings[1] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
    Effect gate = Effect::pushed(32);
    gate.x = 500;
    gate.y = 100;
    gate.count = 2;
    gate.mapping = 654;
    std::vector<play::hits::Signal> signals;
    const play::hits::Signal shove = play::hits::build(play::hits::signals::ShovePlayer{3});
    // gate takes the player's x and y and appends to signals. Here count 2 counts down to 1 while
    // it waits.
    props().gate(gate, mappings, 510, 100, signals);  // count 1: waiting, touching
    EXPECT_EQ(signals, (std::vector<play::hits::Signal>{shove}));
    signals.clear();
    props().gate(gate, mappings, 510, 100, signals);  // the slide starts: no contact this tick
    EXPECT_EQ(gate.stage, 1);
    EXPECT_EQ(gate.count, 32);
    EXPECT_TRUE(signals.empty());
    // The player at x 600 is far away, so the 32 slide ticks move the gate down one pixel each to
    // y 132 and end in stage 2 with no shove.
    for (int t = 0; t < 32; ++t) props().gate(gate, mappings, 600, 100, signals);
    EXPECT_EQ(gate.stage, 2);
    EXPECT_EQ(gate.y, 132);
    EXPECT_TRUE(signals.empty());
    props().gate(gate, mappings, 515, 140, signals);
    EXPECT_EQ(gate.y, 132);
    EXPECT_EQ(signals, (std::vector<play::hits::Signal>{shove}));
    // Boxes only touching do not overlap, and a gate without a box never shoves.
    signals.clear();
    props().gate(gate, mappings, 516, 140, signals);
    EXPECT_TRUE(signals.empty());
    gate.mapping = 999;
    props().gate(gate, mappings, 500, 132, signals);
    EXPECT_TRUE(signals.empty());
}

// The preset's boulders wait 30 ticks and fall for at most 60 with the
// drifts 0x100, 0 and -0x200.
TEST(ForestProps, BouldersFallWithTheirOwnDriftAndVanishWithoutGround) {
    // There is no ground anywhere, so every boulder falls for its full time.
    const support::GridTerrain air(2048, 512);
    std::vector<Effect> pieces;
    // param indexes the boulder list; 7 is past the three boulders and gets drift 0.
    for (const auto& [param, drift] : {std::pair{0, 0x100}, std::pair{1, 0}, std::pair{2, -0x200}, std::pair{7, 0}}) {
        Effect b = Effect::pushed(30);
        b.param = static_cast<std::uint16_t>(param);
        b.count = 1;
        std::uint16_t random = 5;
        EXPECT_TRUE(props().boulder(b, air, random, pieces));
        EXPECT_EQ(b.stage, 1);
        EXPECT_EQ(b.vx, drift) << param;
        EXPECT_EQ(b.vy, 0x10000);
        EXPECT_EQ(b.ay, 0x2000);
        EXPECT_EQ(b.count, 60);
        // Each falling tick takes vx >> 6 off vx: 0x100 becomes 0xFC and -0x200 becomes -0x1F8.
        EXPECT_TRUE(props().boulder(b, air, random, pieces));
        EXPECT_EQ(b.vx, drift - (drift >> 6)) << param;
        int stays = 1;
        while (props().boulder(b, air, random, pieces)) ++stays;
        // Counting the call above, it returns true 59 times once the fall starts and false on the
        // next. It vanishes without pieces and leaves random untouched.
        EXPECT_EQ(stays, 59);
        EXPECT_EQ(random, 5);
    }
    EXPECT_TRUE(pieces.empty());
}

// The ground spans y 200 to 215 and the falling boulder at y 204 is inside it, so this tick
// returns false and puts out four pieces.
TEST(ForestProps, ABoulderShattersOnGroundIntoItsPieces) {
    support::GridTerrain ground(2048, 512);
    ground.fill(0, 200, 2048, 16, 1);
    Effect b = Effect::pushed(30);
    b.stage = 1;
    b.count = 10;
    b.x = 400;
    b.y = 204;
    std::uint16_t random = 0;
    std::vector<Effect> pieces;
    EXPECT_FALSE(props().boulder(b, ground, random, pieces));
    ASSERT_EQ(pieces.size(), 4u);
    // Random 0, then 31.
    EXPECT_EQ(pieces[0].vx, 0x400);
    // Each piece has already moved once: 0x400 goes into x_fraction with x unchanged, and -0x19000
    // takes x 2 px left to 398.
    EXPECT_EQ(pieces[0].x, 400);
    EXPECT_EQ(pieces[0].x_fraction, 0x400);
    EXPECT_EQ(pieces[1].vx, -0x19000);
    EXPECT_EQ(pieces[1].x, 398);
    // vy is -2 px with fraction 0x1800, plus gravity 0x3000 taken once; y has already moved by its
    // whole part.
    const std::int32_t vy0 = 0x3000 + static_cast<std::int32_t>(0x1800u | 0xFFFE0000u);
    EXPECT_EQ(pieces[0].vy, vy0);
    EXPECT_EQ(pieces[0].y, 204 + (vy0 >> 16));
    EXPECT_EQ(pieces[0].y_fraction, static_cast<std::uint16_t>(vy0));
    for (const Effect& p : pieces) {
        EXPECT_EQ(p.kind, 31);
        EXPECT_EQ(p.ay, 0x3000);
        // One less than piece_life 20.
        EXPECT_EQ(p.count, 19);
        EXPECT_EQ(p.mapping, 651);  // odd count: mapping A
        EXPECT_EQ(p.art_word, 0x4400);
        EXPECT_EQ(p.ticks, 1);
        EXPECT_EQ(p.layer, 1);
        EXPECT_EQ(p.alive, 1);
    }
    // 125x + 31 is three steps of 5x + 1, so four rounds of it match three draws for each of the
    // four pieces.
    std::uint16_t expected = 0;
    for (int k = 0; k < 4; ++k) expected = static_cast<std::uint16_t>(125 * expected + 31);
    EXPECT_EQ(random, expected);
}

}  // namespace
