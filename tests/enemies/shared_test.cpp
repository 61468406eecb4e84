/*
 * Checks that enemies::shared::Shared::load reads every shared enemy table from the "enemy-data"
 * preset image to the preset's expected values. A load fails with a message naming the first read
 * that went wrong, in load order, when the image is truncated or its lists are corrupt. It also
 * checks the small readers the loader is built from, one by one on hand-made images: frame lists,
 * shot damage, metatile lists, offsets, small blasts and wreckage. The remaining checks pin the
 * exact results of unit_vector and aim_angle. patched() and unterminated() make altered copies of
 * the preset, so the shared image itself is never changed.
 */
#include "enemies/shared.hpp"

#include <gtest/gtest.h>

#include "play/ambient.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using enemies::shared::Shared;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("enemy-data"); }

// Each listed word is written into a copy, and the release CRC is forced afterwards on the copy,
// as every altered image here does.
Image patched(std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> words) {
    Image copy = image();
    for (const auto& [at, w] : words) support::put_word(copy, at, w);
    support::force_release_crc(copy);
    return copy;
}

// 64 words without an end word from `at`.
Image unterminated(std::initializer_list<std::uint32_t> lists) {
    Image copy = image();
    for (std::uint32_t at : lists)
        for (std::uint32_t k = 0; k < 64; ++k) support::put_word(copy, at + 2 * k, 0x0101);
    support::force_release_crc(copy);
    return copy;
}

std::uint8_t effect_row(std::size_t k) {
    // The sound preset's effect rows 0..64; row 65 is empty.
    return k < 60 ? static_cast<std::uint8_t>(0x9D + k) : k < 65 ? static_cast<std::uint8_t>(0xDA + k - 60) : 0;
}

TEST(SharedData, LoadsFromTheImage) {
    const auto loaded = Shared::load(image());
    ASSERT_TRUE(loaded) << loaded.error();
    const Shared& s = *loaded;
    const auto d = support::enemies::default_enemy_data();

    // 66 rows are read: 65 mapped from the sound preset plus the empty row 65, which loads as 0.
    for (std::size_t k = 0; k < 66; ++k) EXPECT_EQ(s.sound_table[k], effect_row(k)) << k;
    const auto combat = support::combat::default_combat();
    // Each of the 64 codes has a non-zero handler, and its health equals the combat preset's
    // health_minus_one value.
    for (std::size_t i = 0; i < 64; ++i) {
        const auto& code = s.codes[i];
        EXPECT_NE(code.handler, 0u);
        EXPECT_EQ(code.score, combat.codes[i].score) << i;
        EXPECT_EQ(code.contact_damage, combat.codes[i].contact_damage) << i;
        EXPECT_EQ(code.health, combat.codes[i].health_minus_one) << i;
    }
    // Codes are stored at code/4, so code 0x20 is entry 8 and expects mapping 338.
    EXPECT_EQ(s.codes[0x20 / 4].placeholder, 330 + 0x20 / 4);  // its routine's mapping

    EXPECT_EQ(s.health_palettes, d.health_palettes);
    EXPECT_EQ(s.sine.values[256], 16384);
    EXPECT_EQ(s.atan_table, d.atan_table);
    EXPECT_EQ(s.hat_mapping, d.hat_mapping);
    EXPECT_EQ(s.hat_dx, -12);
    EXPECT_EQ(s.hat_dy, -20);
    EXPECT_EQ(s.hat_vy, -3 * 65536);
    EXPECT_EQ(s.hat_ay, 0x3000u);
    EXPECT_EQ(s.hat_life, 90);
    EXPECT_EQ(s.flip_patterns, d.flip_patterns);
    EXPECT_EQ(s.burst_angles_a, d.burst_angles_a);
    EXPECT_EQ(s.burst_angles_b, d.burst_angles_b);
    EXPECT_EQ(s.burst_gravity_a, 0x2000u);
    EXPECT_EQ(s.burst_gravity_b, 0x1800u);
    EXPECT_EQ(s.burst_sound, effect_row(d.burst_row));
    EXPECT_EQ(s.blast_frames, d.blast_frames);
    EXPECT_EQ(s.fragment_frames, d.fragment_frames);
    EXPECT_EQ(s.launch, (play::objects::Launch{0x18000, -0x30000, 0x2800}));
    EXPECT_EQ(s.explosion, (enemies::shared::ExplosionSpec{1, 2, effect_row(10)}));
    EXPECT_EQ(s.explosion_b, (enemies::shared::ExplosionSpec{0, 1, effect_row(11)}));
    EXPECT_EQ(s.explosion_c, (enemies::shared::ExplosionSpec{2, 3, effect_row(12)}));
    EXPECT_EQ(s.casings[0], (enemies::shared::Casing{0x1000, -0x2000, 0x3000, 40, 570}));
    EXPECT_EQ(s.casings[1], (enemies::shared::Casing{-0x800, -0x1000, 0x2000, 25, 571}));
    ASSERT_EQ(s.pair_frames.size(), 8u);  // no end word among the eight
    EXPECT_EQ(s.pair_frames[7], (enemies::shared::PairFrame{16, 587}));
    EXPECT_EQ(s.sparkle_frames,
              (std::vector<enemies::shared::PairFrame>{{3, 590}, {6, 591}, {9, 592}}));
    EXPECT_EQ(s.timed_frames[2], (enemies::shared::TimedFrame{9, 612, 0x4000}));
    EXPECT_EQ(s.charge_pairs[4], (enemies::shared::ChargePair{0x0F, 0x380}));
    EXPECT_EQ(s.sparkle_art, 0xA010);
    EXPECT_EQ(s.explosion_count, 4);
    EXPECT_EQ(s.explosion_frames, d.explosion_frames);
    EXPECT_EQ(s.explosion_gravity, 0x1000u);
    EXPECT_EQ(s.explosion_base, 0x200);
    EXPECT_EQ(s.explosion_mask, 0x7F);
    EXPECT_EQ(s.impact_frames, combat.tables.smoke_anim);  // the combat records' list
    EXPECT_EQ(s.spark_frames, d.spark_frames);
    EXPECT_EQ(s.big_spark_frames, d.big_spark_frames);
    EXPECT_EQ(s.extra_frames, d.extra_frames);
    EXPECT_EQ(s.leaf_mapping, 620);
    EXPECT_EQ(s.leaf_art, 0x4020);
    EXPECT_EQ(s.leaf_steps, (std::array<std::int32_t, 4>{1, -1, 2, -2}));
    EXPECT_EQ(s.leaf_gravity, 0x0800u);
    EXPECT_EQ(s.leaf_life, 48);
    EXPECT_EQ(s.poof_frames, d.poof_frames);
    EXPECT_EQ(s.poof_angles, d.poof_angles);
    EXPECT_EQ(s.hit_sound, effect_row(d.hit_row));
    EXPECT_EQ(s.flash_colour, 0x0EEE);
    EXPECT_EQ(s.palette_a, (std::array<std::uint16_t, 8>{0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8}));
    EXPECT_EQ(s.palette_b, d.palette_b);
    EXPECT_EQ(s.small_blast, (enemies::shared::SmallBlast{630, 3, 0x3FF, 5}));
    // The cues, ambient rules, props and karura rules inside Shared must equal what their own
    // loaders read from the same image.
    EXPECT_EQ(s.cues.commands, sound_events::Cues::load(image())->commands);
    EXPECT_EQ(s.ambient, *play::ambient::Rules::load(image()));
    EXPECT_EQ(s.props, *enemies::forest::props::Props::load(image()));
    EXPECT_EQ(s.karura_rules, *enemies::karura_fx::Rules::load(image()));
}

// Each length cuts the image just short of one read, and the error names that read's address as
// six hex digits. For example, 0x5B57 keeps the byte at $005b56, so the next read at $005b66 is
// the first to fail. Reads at lower addresses here fail before later ones, so each cut reports
// only the first failure.
TEST(SharedData, ShortImagesFailAtTheFirstReadInOrder) {
    struct Case {
        std::size_t length;
        const char* message;
    };
    const Case cases[] = {
        {0, "truncated ROM byte at $005b56"},
        {0x5B56, "truncated ROM byte at $005b56"},
        {0x5B57, "truncated ROM byte at $005b66"},
        {0x5F66, "truncated ROM byte at $005f66"},
        {0x6000, "truncated ROM word at $012e9a"},
        {0x12E9C, "truncated ROM word at $012e9c"},
        {0x13000, "truncated ROM word at $01b9e0"},
        {0x1B9E2, "truncated ROM word at $01b9e2"},
    };
    for (const Case& c : cases) {
        const Image cut(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(c.length));
        const auto loaded = Shared::load(cut);
        ASSERT_FALSE(loaded) << c.length;
        EXPECT_EQ(loaded.error(), c.message) << c.length;
    }
}

// 64 words with no end word fail as an unterminated sequence. When two lists are broken, the error
// names the one loaded first: the blast frames at $036f46 precede the poof frames in load order
// despite the higher address.
TEST(SharedData, CorruptListsAndLoadersFailInLoadOrder) {
    struct Case {
        const char* what;
        Image image;
        const char* message;
    };
    const Case cases[] = {
        {"the explosion frames", unterminated({0x36D7C}), "unterminated ROM sequence at $036d7c"},
        {"the poof frames", unterminated({0x36784}), "unterminated ROM sequence at $036784"},
        {"the blast frames before the poof frames", unterminated({0x36784, 0x36F46}),
         "unterminated ROM sequence at $036f46"},
        {"the big spark frames", unterminated({0x368AC}), "unterminated ROM sequence at $0368ac"},
        {"a drip particle that does not load", patched({{0x22E76, 960}}), "sprite mapping $3c0 outside the table"},
        {"boulders past the image end", patched({{0x1C2D4, 0x000F}, {0x1C2D6, 0xFFFE}}),
         "truncated ROM word at $100000"},
    };
    for (const Case& c : cases) {
        const auto loaded = Shared::load(c.image);
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_EQ(loaded.error(), c.message) << c.what;
    }
}

// An end word 8 bytes into the pair list stops it after two entries; any word with the top bit set
// ends it.
TEST(SharedData, PairListsEndAtANegativeWord) {
    const auto loaded = Shared::load(patched({{0x303DE + 8, 0xFFFF}}));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->pair_frames.size(), 2u);
}

// A small image: a frame list at $10 naming words of a table at $100.
Image frame_image(const std::vector<std::uint8_t>& pairs) {
    Image img(0x200, 0);
    std::copy(pairs.begin(), pairs.end(), img.begin() + 0x10);
    // Table word i holds 0x300 + i, so a frame entry's mapping shows which table word it picked.
    for (std::uint32_t i = 0; i < 0x80; ++i) support::put_word(img, 0x100 + 2 * i, static_cast<std::uint16_t>(0x300 + i));
    return img;
}

// Each entry is a byte pair: a duration and a byte offset into the table. Pair (15, 28) reads
// table word 14, giving {15, 0x30E}. A first byte with the top bit set (0x80 or 0xFF) ends the
// list. Fifteen entries load, a sixteenth fails as unterminated, and an immediate end gives an
// empty list.
TEST(FrameList, HoldsAtMostFifteenEntries) {
    std::vector<std::uint8_t> pairs;
    for (std::uint8_t k = 0; k < 15; ++k) pairs.insert(pairs.end(), {static_cast<std::uint8_t>(k + 1), static_cast<std::uint8_t>(2 * k)});
    const auto fifteen = enemies::shared::frame_list(frame_image([&] {
        auto p = pairs;
        p.insert(p.end(), {0x80, 0});
        return p;
    }()), 0x10, 0x100);
    ASSERT_TRUE(fifteen) << fifteen.error();
    ASSERT_EQ(fifteen->size(), 15u);
    EXPECT_EQ((*fifteen)[0], (enemies::shared::FrameEntry{1, 0x300}));
    EXPECT_EQ((*fifteen)[14], (enemies::shared::FrameEntry{15, 0x30E}));

    pairs.insert(pairs.end(), {16, 2, 0x80, 0});
    const auto sixteen = enemies::shared::frame_list(frame_image(pairs), 0x10, 0x100);
    ASSERT_FALSE(sixteen);
    EXPECT_EQ(sixteen.error(), "unterminated frame list");

    const auto empty = enemies::shared::frame_list(frame_image({0xFF, 0}), 0x10, 0x100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The list at 0x1FF reads the pair's first byte, then fails on the second at 0x200. A table at
// 0x1FF fails on its first word read, and the error names the word's start, $0001ff.
TEST(FrameList, TruncatedReads) {
    const Image img = frame_image({1, 0});
    const auto list = enemies::shared::frame_list(img, 0x1FF, 0x100);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), "truncated ROM byte at $000200");
    const auto table = enemies::shared::frame_list(img, 0x10, 0x1FF);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), "truncated ROM word at $0001ff");
}

// The damage byte is found by the whole code, one byte per code: 0x2C reads $1FC22 and 0x2D the
// next byte. This differs from the code/4 indexing of Shared::codes.
TEST(SharedReaders, ShotDamageIsIndexedByTheWholeCode) {
    EXPECT_EQ(enemies::shared::shot_damage(image(), 0x2C), std::uint8_t{3});  // the byte at $1FC22
    Image img(0x1FC24, 0);
    img[0x1FC23] = 9;
    EXPECT_EQ(enemies::shared::shot_damage(img, 0x2D), std::uint8_t{9});
    const auto cut = enemies::shared::shot_damage(Image(0x1FC22, 0), 0x2C);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "truncated ROM byte at $01fc22");
}

// Each 6-byte record yields the word at +2, the byte at +1 and the word at +4. A first byte with
// the top bit set ends the list, while 0x7F does not. An all-zero image has no end record, so
// reads continue until the byte at $000040 fails. In the 0x14-byte image the first record's words
// run out at $000014.
TEST(SharedReaders, MetatileLists) {
    Image img(0x40, 0);
    const std::vector<std::uint8_t> records{0x00, 0x12, 0x00, 0x34, 0x01, 0x56,  //
                                            0x7F, 0x9A, 0xFF, 0xF0, 0x00, 0x08,  //
                                            0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(records.begin(), records.end(), img.begin() + 0x10);
    const auto list = enemies::shared::metatile_list(img, 0x10);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(*list, (std::vector<enemies::shared::MetatileEntry>{{0x0034, 0x12, 0x0156}, {0xFFF0, 0x9A, 0x0008}}));
    // Without an end record the list runs into the image's end.
    const auto open = enemies::shared::metatile_list(Image(0x40, 0), 0x10);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error(), "truncated ROM byte at $000040");
    const auto part = enemies::shared::metatile_list(Image(0x14, 0), 0x10);
    ASSERT_FALSE(part);
    EXPECT_EQ(part.error(), "truncated ROM word at $000014");
}

TEST(SharedReaders, OffsetsAndSmallBlast) {
    Image img(0x20, 0);
    const std::vector<std::uint8_t> bytes{0x01, 0xFF, 0x80, 0x7F, 0x00, 0xFE};
    std::copy(bytes.begin(), bytes.end(), img.begin() + 0x18);
    // Six signed bytes: 0xFF reads as -1 and 0x80 as -128. From 0x1C the fifth byte lies at 0x20,
    // past the 0x20-byte image.
    EXPECT_EQ(enemies::shared::Offsets::read(img, 0x18)->values, (std::array<std::int32_t, 6>{1, -1, -128, 127, 0, -2}));
    const auto short_offsets = enemies::shared::Offsets::read(img, 0x1C);
    ASSERT_FALSE(short_offsets);
    EXPECT_EQ(short_offsets.error(), "truncated ROM byte at $000020");
    const auto blast = enemies::shared::SmallBlast::load(Image(image().begin(), image().begin() + 0x36FE7));
    ASSERT_FALSE(blast);
    EXPECT_EQ(blast.error(), "truncated ROM word at $036fe6");
}

// Wreckage 0 holds three pieces. Each throw emits one kind-12 effect per piece at the enemy's
// position plus the piece's offset (100-8, 50-4 gives 92, 46). The piece's speed becomes vx,
// negated when the enemy moves left and positive when it stands still. art_word comes from the
// graphics base registered for the given index, and 0x2300 is used when none is.
TEST(Wreckage, PiecesAndTheirThrow) {
    const auto w = enemies::shared::Wreckage::load(image(), 0);
    ASSERT_TRUE(w) << w.error();
    ASSERT_EQ(w->pieces.size(), 3u);
    EXPECT_EQ(w->pieces[0], (enemies::shared::WreckagePiece{-8, -4, 640, 0x1000}));
    EXPECT_EQ(w->pieces[2], (enemies::shared::WreckagePiece{0, 6, 642, 0x3000}));
    EXPECT_EQ(w->vy, -0x40000);
    EXPECT_EQ(w->ay, 0x2000u);
    EXPECT_EQ(w->bounces, 2);

    support::enemies::CtxHarness h;
    h.graphics_bases[0x30] = 0x2456;
    auto c = h.ctx();
    play::objects::Enemy moving_left;
    moving_left.x = 100;
    moving_left.y = 50;
    moving_left.vx = -1;
    moving_left.facing = 1;
    w->throw_pieces(c, moving_left, 0x30);
    play::objects::Enemy still = moving_left;
    still.vx = 0;
    w->throw_pieces(c, still, 0x34);  // no base: the default
    ASSERT_EQ(h.effects.size(), 6u);
    const play::objects::Effect& first = h.effects[0];
    EXPECT_EQ(first.kind, 12);
    EXPECT_EQ(first.x, 92);
    EXPECT_EQ(first.y, 46);
    EXPECT_EQ(first.vx, -0x1000);
    EXPECT_EQ(first.vy, -0x40000);
    EXPECT_EQ(first.ay, 0x2000);
    EXPECT_EQ(first.count, 600);
    EXPECT_EQ(first.mapping, 640);
    EXPECT_EQ(first.art_word, 0x2456);
    EXPECT_EQ(first.stage, 3);
    EXPECT_EQ(first.facing, 1);
    EXPECT_EQ(h.effects[1].vx, -0x2000);
    EXPECT_EQ(h.effects[3].vx, 0x1000);
    EXPECT_EQ(h.effects[3].art_word, 0x2300);

    // Wreckage 1 has no pieces, and throwing it emits nothing.
    const auto none = enemies::shared::Wreckage::load(image(), 1);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->pieces.empty());
    h.effects.clear();
    none->throw_pieces(c, moving_left, 0x30);
    EXPECT_TRUE(h.effects.empty());
}

// The direction the flier steers by and the forest's stars are aimed along.
TEST(Shared, UnitVector) {
    using P = std::pair<std::int32_t, std::int32_t>;
    // The longer axis becomes ±0x10000 (1.0 in 16.16) and the shorter is scaled in proportion and
    // truncated. (-40, 10) gives 10/40 = 0x4000, and (3, 90000) gives 3·65536/90000 ≈ 2.18, so 2.
    // A zero vector points straight down.
    EXPECT_EQ(enemies::shared::unit_vector(0, -40), (P{0, -0x10000}));
    EXPECT_EQ(enemies::shared::unit_vector(0, 0), (P{0, 0x10000}));
    EXPECT_EQ(enemies::shared::unit_vector(-7, 0), (P{-0x10000, 0}));
    EXPECT_EQ(enemies::shared::unit_vector(5, -5), (P{0x10000, -0x10000}));
    EXPECT_EQ(enemies::shared::unit_vector(-40, 10), (P{-0x10000, 0x4000}));
    EXPECT_EQ(enemies::shared::unit_vector(3, 90000), (P{2, 0x10000}));
    // Just short of equal the short axis is capped.
    EXPECT_EQ(enemies::shared::unit_vector(70000, 69999), (P{0x10000, 0xFFFF}));
}

TEST(Shared, AimAngleBisectsTheArctangentTable) {
    // A table of steps of 64: the quotient |dy| 256 / |dx| picks the entry.
    std::array<std::uint16_t, 64> table{};
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = static_cast<std::uint16_t>(64 * k);
    struct Case {
        std::int64_t dx, dy;
        std::uint8_t angle;
    };
    // Angles are bytes. Negative dx mirrors an angle a to 128 - a, negative dy to 256 - a, and
    // both to 128 + a, so (100, 50) at 2 becomes 126, 254 and 130. For (100, 50) the quotient is
    // 50·256/100 = 128, exactly entry 2. For (100, 49) it is 125, below that entry, so 1.
    for (const Case& c : {Case{5, 0, 0}, Case{-5, 0, 128}, Case{0, 5, 64}, Case{0, -5, 192}, Case{0, 0, 0},
                          Case{100, 50, 2}, Case{100, -50, 254}, Case{-100, 50, 126}, Case{-100, -50, 130},
                          Case{100, 49, 1}, Case{1, 200, 62},
                          // A quotient past 16 bits leaves the dividend's low word: 65536 reads as 0.
                          Case{1, 256, 0}, Case{-1, -256, 128}}) {
        EXPECT_EQ(enemies::shared::aim_angle(table, c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    }
}

}  // namespace
