/*
 * Tests for the front_vdp readers, which decode map headers, font text, palette sets, art pointers
 * and 1bpp art from a cartridge image, and for FrontVdp, which loads tiles and maps into its vdp
 * model's VRAM and fades a working CRAM. Each test builds a small image with the Cartridge builder
 * at chosen addresses, checks the decoded values, and then cuts the image with span::first to
 * check the exact message a truncated read gives. The fade tests rely on FrontVdp keeping its own
 * cram, sprites and scrolls apart from vdp until commit copies them across, with CRAM copied only
 * once it is marked dirty.
 */
#include "video/front_vdp.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace video = support::video;
using front_vdp::FrontVdp;
using support::Cartridge;

// Reads a big-endian word at a; both byte addresses wrap to 64 KiB, so a read at 0xFFFF takes its
// second byte from 0.
std::uint16_t vram_word(const vdp::Vdp& v, std::uint32_t a) {
    return static_cast<std::uint16_t>(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
}

// Deterministic filler: byte i is (i * 13 + seed) mod 256, so seed 5 gives 5, 18, 31 and so on,
// and neighbouring tiles differ.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return out;
}

TEST(FrontVdpReaders, MapHeaderDecodesTheWriteCommand) {
    struct Case {
        std::uint32_t command;
        std::uint16_t vram;
    };
    // Each command longword is paired with the VRAM address it must decode to; the words after it
    // are base 0x8123 and 27, 1, which the checks expect as width 28 and height 2, each one more
    // than the stored value.
    const Case cases[] = {{0x60000003, 0xE000}, {0x40000003, 0xC000}, {0x40200000, 0x0020}};
    for (const Case& c : cases) {
        Cartridge cart;
        cart.longword(0xC0000, c.command).words(0xC0004, {0x8123, 27, 1});
        const auto h = front_vdp::map_header(cart.image(), 0xC0000);
        ASSERT_TRUE(h) << h.error();
        EXPECT_EQ(h->vram, c.vram);
        EXPECT_EQ(h->base, 0x8123);
        EXPECT_EQ(h->width, 28u);
        EXPECT_EQ(h->height, 2u);
    }
    Cartridge cart;
    cart.longword(0xC0000, 0x60000003).words(0xC0004, {0, 0});
    const auto image = cart.image();
    // Cut to 0xC0009 bytes, the height word at 0xC0008 has only one byte, so the error names that
    // address.
    const auto cut = front_vdp::map_header(std::span(image).first(0xC0009), 0xC0000);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "truncated ROM word at $0c0008");
}

TEST(FrontVdpReaders, TextCellsUseTheFontMap) {
    Cartridge cart;
    video::char_map(cart);
    const auto image = cart.image();
    // 0xFF is included to show that a byte outside printable text is also looked up through the
    // font map.
    const std::vector<std::uint8_t> text{'H', 'i', ' ', 0xFF};
    const auto cells = front_vdp::text_cells(image, text);
    ASSERT_TRUE(cells) << cells.error();
    EXPECT_EQ(*cells, (std::vector<std::uint16_t>{video::char_tile('H'), video::char_tile('i'),
                                                  video::char_tile(' '), video::char_tile(0xFF)}));
    // 0xC49E2 is not the bound: 0x49E2 bytes are just enough for this text and one fewer fails, so
    // the last byte the lookup reads is at 0x49E1.
    EXPECT_TRUE(front_vdp::text_cells(std::span(image).first(0x49E2), text));
    const auto cut = front_vdp::text_cells(std::span(image).first(0x49E1), text);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "font map truncated");
}

TEST(FrontVdpReaders, PaletteSetsAndArtPointers) {
    Cartridge cart;
    video::palettes(cart);
    // The longword at 0x80010 points to 0xC0000, whose entry at offset 8 points to 0xD1234;
    // art(image, 0x10, 8) must resolve through the two pointers to that address.
    cart.pointer(0x80010, 0xC0000).pointer(0xC0008, 0xD1234);
    const auto image = cart.image();
    const auto set = front_vdp::palette_set(image, 2);
    ASSERT_TRUE(set) << set.error();
    const unsigned numbers[4] = {7, 6, 5, 4};  // set 2's palette numbers
    for (unsigned k = 0; k < 4; ++k) {
        for (unsigned i = 0; i < 16; ++i) EXPECT_EQ((*set)[k][i], video::palette_word(numbers[k], i));
    }
    const auto p = front_vdp::art(image, 0x10, 8);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(*p, 0xD1234u);
    // A set whose palette number points past the image.
    Cartridge bad;
    // Set 0's palette-number bytes sit at 0x41F1A, and the 0xFF puts its second palette at 0x42062
    // + 32 * 0xFF = 0x44042; the image is cut exactly there, so the first word of that palette is
    // missing.
    bad.bytes(0x41F1A, {0, 0xFF, 0, 0});
    const auto bad_image = bad.image();
    const auto far = front_vdp::palette_set(std::span(bad_image).first(0x42062 + 32 * 0xFF), 0);
    ASSERT_FALSE(far);
    EXPECT_EQ(far.error(), "truncated ROM word at $044042");
    // Cut before the set table, even the first palette-number byte is missing.
    const auto no_set = front_vdp::palette_set(std::span(image).first(0x41F1A), 0);
    ASSERT_FALSE(no_set);
    EXPECT_EQ(no_set.error(), "truncated ROM byte at $041f1a");
}

TEST(FrontVdpReaders, TilesAreCutOrPadded) {
    // The output is (last index + 1) * 32 bytes: 40 bytes are cut to 32 for index 0 and
    // zero-padded to 64 for index 1.
    EXPECT_EQ(front_vdp::tiles(std::vector<std::uint8_t>(40, 7), 0), std::vector<std::uint8_t>(32, 7));
    auto padded = front_vdp::tiles(std::vector<std::uint8_t>(40, 7), 1);
    ASSERT_EQ(padded.size(), 64u);
    EXPECT_EQ(padded[39], 7);
    EXPECT_EQ(padded[40], 0);
}

TEST(FrontVdpReaders, OneBppExpandsBitsToColours) {
    Cartridge cart;
    // The header words are destination tile 0x10 and last index 1, so two 8-byte 1bpp tiles
    // follow, each expanding to 32 bytes.
    cart.words(0xC0000, {0x0010, 1}).bytes(0xC0004, {0x81, 0, 0, 0, 0, 0, 0, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0});
    const auto image = cart.image();
    // Set bits take colour 15 and clear bits 0, two pixels per byte with the left one in the high
    // nibble: row 0x81 gives F0 00 00 0F, and the first tile's last row 0xFF gives 0xFF from byte
    // 28.
    const auto block = front_vdp::one_bpp(image, 0xC0000, 0, 15);
    ASSERT_TRUE(block) << block.error();
    EXPECT_EQ(block->tile, 0x10);
    ASSERT_EQ(block->bytes.size(), 64u);
    EXPECT_EQ((std::vector<std::uint8_t>(block->bytes.begin(), block->bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0xF0, 0x00, 0x00, 0x0F}));
    EXPECT_EQ(block->bytes[28], 0xFF);

    FrontVdp f;
    ASSERT_TRUE(f.one_bpp_tiles(image, 0xC0000, 3, 12));
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(f.vdp.vram[0x200 + i], 0) << i;
    EXPECT_EQ(f.vdp.vram[0x220], 0x33);  // 0x0F: clear bits take the paper
    // The right four pixels of 0x0F are set bits, so they take ink 12, which gives 0xCC.
    EXPECT_EQ(f.vdp.vram[0x222], 0xCC);

    // One byte short of the 20-byte block gives the 1bpp error; three bytes leave the header's
    // second word, at 0xC0002, incomplete.
    const auto cut = front_vdp::one_bpp(std::span(image).first(0xC0013), 0xC0000, 0, 15);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "1bpp art $0c0000 truncated");
    const auto no_head = front_vdp::one_bpp(std::span(image).first(0xC0003), 0xC0000, 0, 15);
    ASSERT_FALSE(no_head);
    EXPECT_EQ(no_head.error(), "truncated ROM word at $0c0002");
}

TEST(FrontVdpLoaders, CompressedTilesAreSizedByTheLastIndex) {
    const auto art = pattern(3 * 32, 5);
    Cartridge cart;
    cart.words(0xC0000, {0x0100, 1});  // destination tile, last index 1: art cut to two tiles
    cart.kosinski(0xC0004, art);
    cart.words(0xC1000, {0x07FF, 3});  // four tiles from three: one padded with zeros, wraps to $0000
    cart.corlith(0xC1004, art);
    const auto image = cart.image();
    FrontVdp f;
    // Tile 0x100 starts at byte 0x2000; only the two tiles up to the last index land, so the byte
    // after them stays 0.
    ASSERT_TRUE(f.kosinski_tiles(image, 0xC0000));
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(f.vdp.vram[0x2000 + i], art[i]) << i;
    EXPECT_EQ(f.vdp.vram[0x2040], 0);
    f.vdp.vram.fill(0xEE);
    // VRAM is filled with 0xEE first so untouched bytes are visible: tile 0x7FF covers
    // 0xFFE0..0xFFFF, the rest wraps to bytes 0..95 with 64..95 as padding, and byte 96 keeps
    // 0xEE.
    ASSERT_TRUE(f.lz_tiles(image, 0xC1000));
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(f.vdp.vram[0xFFE0 + i], art[i]);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(f.vdp.vram[i], art[32 + i]);
    for (std::size_t i = 64; i < 96; ++i) EXPECT_EQ(f.vdp.vram[i], 0);
    EXPECT_EQ(f.vdp.vram[96], 0xEE);
    // A failing block leaves VRAM as it was.
    const auto before = f.vdp.vram;
    // Both loads fail on truncated data before writing, so VRAM must still equal the copy taken
    // before them.
    EXPECT_FALSE(f.kosinski_tiles(std::span(image).first(0xC0010), 0xC0000));
    EXPECT_FALSE(f.lz_tiles_at(std::span(image).first(0xC1010), 0xC1000, 0));
    EXPECT_EQ(f.vdp.vram, before);
}

TEST(FrontVdpLoaders, MapsFromBytesAndWords) {
    Cartridge cart;
    cart.longword(0xC0000, 0x40000003).words(0xC0004, {0x2000, 2, 1}).bytes(0xC000A, {1, 2, 3, 4, 5, 0xFF});
    cart.longword(0xC1000, 0x60000003).words(0xC1004, {0x0100, 1, 1});
    cart.corlith(0xC100A, std::vector<std::uint8_t>{9, 8});  // padded to 8 bytes: cells 2, 3 are 0
    cart.longword(0xC2000, 0x68000003).words(0xC2004, {0x8000, 2, 1});
    cart.corlith(0xC200A, std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    const auto image = cart.image();
    FrontVdp f;
    // Each map byte is added to base 0x2000 and written as a word; the 3x2 map's second row starts
    // 0x80 bytes on, so bytes 4, 5 and 0xFF land at 0xC080..0xC084.
    ASSERT_TRUE(f.byte_map(image, 0xC0000));
    EXPECT_EQ(vram_word(f.vdp, 0xC000), 0x2001);
    EXPECT_EQ(vram_word(f.vdp, 0xC004), 0x2003);
    EXPECT_EQ(vram_word(f.vdp, 0xC080), 0x2004);
    EXPECT_EQ(vram_word(f.vdp, 0xC084), 0x20FF);
    ASSERT_TRUE(f.lz_byte_map(image, 0xC1000));
    // The decoded bytes 9 and 8 are followed by padding, so the second row holds base 0x0100 plus
    // 0.
    EXPECT_EQ(vram_word(f.vdp, 0xE000), 0x0109);
    EXPECT_EQ(vram_word(f.vdp, 0xE002), 0x0108);
    EXPECT_EQ(vram_word(f.vdp, 0xE080), 0x0100);
    // Four words decoded for six cells: the last two are base + 0.
    ASSERT_TRUE(f.lz_word_map(image, 0xC2000));
    // Cells add base 0x8000 modulo 0x10000: 0x1234 gives 0x9234, 0x9ABC gives 0x1ABC, and 0xDEF0
    // gives 0x5EF0.
    EXPECT_EQ(vram_word(f.vdp, 0xE800), 0x9234);
    EXPECT_EQ(vram_word(f.vdp, 0xE804), 0x1ABC);  // base + cell wraps
    EXPECT_EQ(vram_word(f.vdp, 0xE880), 0x5EF0);
    EXPECT_EQ(vram_word(f.vdp, 0xE882), 0x8000);
    EXPECT_EQ(vram_word(f.vdp, 0xE884), 0x8000);

    // The six map bytes occupy 0xC000A..0xC000F, so a cut to 0xC000F drops the last one.
    const auto cut = f.byte_map(std::span(image).first(0xC000F), 0xC0000);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "byte map $0c0000 truncated");

    // clear_plane_a zeroes the map at 0xC000 but leaves 0xE000 alone; clear_plane_b then zeroes
    // 0xE800.
    f.clear_plane_a();
    EXPECT_EQ(vram_word(f.vdp, 0xC000), 0);
    EXPECT_EQ(vram_word(f.vdp, 0xE000), 0x0109);
    f.clear_plane_b();
    EXPECT_EQ(vram_word(f.vdp, 0xE800), 0);
}

TEST(FrontVdpFades, FadeOutTakesFourteenStepsAndHonoursTheSpeed) {
    FrontVdp f;
    f.cram.fill(0x0EEE);
    // From 0x0EEE, each of 14 calls changes something and returns true and together they reach all
    // zeros; a 15th call changes nothing and returns false.
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(f.fade_out()) << i;
    EXPECT_EQ(f.cram, front_vdp::Cram{});
    EXPECT_FALSE(f.fade_out());

    FrontVdp slow(1);
    slow.speed = 3;
    slow.cram.fill(0x0EEE);
    int ticks = 0;
    // Committing on every tick copies the fading cram into vdp, which is why vdp.cram also ends at
    // zero.
    while (slow.fade_out()) {
        slow.commit();
        ++ticks;
        // The bound keeps a fade that never finishes from looping forever.
        ASSERT_LT(ticks, 100);
    }
    // Counter 1 first: the effective ticks are 4, 8, ..., 56; the 15th at 60 is false.
    EXPECT_EQ(ticks, 59);
    EXPECT_EQ(slow.vdp.cram, front_vdp::Cram{});
}

TEST(FrontVdpFades, FadeInTakesFourteenChangingSteps) {
    FrontVdp f;
    // fade_in steps cram toward target; counting only the calls that return true gives the number
    // of steps from zero to 0x0EEE.
    f.target.fill(0x0EEE);
    int changing = 0;
    while (f.fade_in()) ++changing;
    EXPECT_EQ(changing, 14);
    EXPECT_EQ(f.cram, f.target);
}

TEST(FrontVdpFades, BrightenAndFadeTowardStepNibbles) {
    FrontVdp f;
    f.cram.fill(0x0246);
    f.cram[16] = 0x0FFF;
    // brighten(16) moves entries from 16 one fade_step toward 0x0FFF: entry 16 is already there,
    // 17 steps, and 15 and 32 lie outside the range.
    EXPECT_TRUE(f.brighten(16));
    EXPECT_EQ(f.cram[16], 0x0FFF);
    EXPECT_EQ(f.cram[17], render::fade_step(0x0246, 0x0FFF));
    EXPECT_EQ(f.cram[15], 0x0246);
    EXPECT_EQ(f.cram[32], 0x0246);
    // Twenty more calls bring the range fully to 0x0FFF, after which brighten reports no change.
    for (int i = 0; i < 20; ++i) f.brighten(16);
    EXPECT_FALSE(f.brighten(16));

    FrontVdp g;
    const std::vector<std::uint16_t> colors{0x0E00, 0x00E0, 0x000E};
    g.fade_toward(62, colors);  // the third word would be past index 63
    EXPECT_EQ(g.cram[62], render::fade_step(0, 0x0E00));
    EXPECT_EQ(g.cram[63], render::fade_step(0, 0x00E0));
    EXPECT_EQ(g.cram[0], 0);
    g.fade_toward(64, colors);  // nothing to change, and no stop
}

TEST(FrontVdpFades, CommitHandsStateToTheModel) {
    FrontVdp f(0xFFFF);
    f.sprites[3] = {1, 2, 3, 4};
    f.hscroll = {5, -6};
    f.vscroll = {7, 8};
    f.cram[9] = 0x0ABC;
    // commit copies the sprites, copies the single hscroll pair to every line (0 and 223 are
    // checked) and copies vscroll, but leaves CRAM alone while it is not marked dirty.
    f.commit();
    EXPECT_EQ(f.vdp.sprites[3], (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(f.vdp.hscroll[0], (std::array<std::int16_t, 2>{5, -6}));
    EXPECT_EQ(f.vdp.hscroll[223], (std::array<std::int16_t, 2>{5, -6}));
    EXPECT_EQ(f.vdp.vscroll, (std::array<std::int16_t, 2>{7, 8}));
    EXPECT_EQ(f.vdp.cram[9], 0);  // not marked dirty
    EXPECT_EQ(f.frame, 0);
    // fade_toward marks CRAM dirty, so this commit copies it and clears the flag.
    f.fade_toward(9, std::vector<std::uint16_t>{0x0ABC});
    f.commit();
    EXPECT_EQ(f.vdp.cram[9], render::fade_step(0x0ABC, 0x0ABC));
    EXPECT_FALSE(f.cram_dirty);
}

TEST(FrontVdpFadesDeath, StartIndexPastTheCramStops) {
    FrontVdp f;
    // fade_toward accepts 64, where there is nothing left to change, but aborts at 65; brighten
    // aborts past 48.
    EXPECT_DEATH(f.fade_toward(65, std::vector<std::uint16_t>{1}), "first <= 64");
    EXPECT_DEATH(f.brighten(49), "first <= 48");
}

}  // namespace
