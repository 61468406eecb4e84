// The ninjutsu magics' and the shield's art: compressed blocks, transfer
// lists, the recipes of the four kinds, and every message a bad list gives.

#include "combat/ninjutsu_fx/art.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat_ready.hpp"
#include "support/cart/presets/effects.hpp"

namespace {

using Image = std::vector<std::uint8_t>;
using ninjutsu_fx::art::Art;
namespace cr = support::combat_ready;

const Image& ready() { return support::preset_image("combat-ready"); }

// A transfer record: `words` words from `source` to video address `to`.
void record(Image& im, std::uint32_t at, std::uint16_t words, std::uint32_t source, std::uint16_t to, std::uint16_t end) {
    // Words go in as two bytes, low byte first: 4 gives 04 00.
    im[at] = static_cast<std::uint8_t>(words);
    im[at + 1] = static_cast<std::uint8_t>(words >> 8);
    // The reader expects this byte; the "register" case changes it to 0x93 and gets "invalid
    // ninjutsu DMA record".
    im[at + 2] = 0x97;
    // The source is stored halved, as a high byte here and a low word after it: source 0x100 gives
    // byte 0x00 and word 0x0080.
    im[at + 3] = static_cast<std::uint8_t>(source / 2 >> 16);
    support::put_word(im, at + 4, static_cast<std::uint16_t>(source / 2));
    support::put_word(im, at + 6, to);
    support::put_word(im, at + 8, end);
}

// Free bytes for test lists: the end of the image is zero-filled by the builder.
constexpr std::uint32_t LIST = 0xFF000;

TEST(ArtDma, PartialTilesAndLimits) {
    Image im = ready();
    // 8 bytes into the middle of tile 3 over an existing tile's bytes.
    record(im, LIST, 4, 0x100, 3 * 32 + 8, 0);
    // Two words at byte 12 of tile 3 overlap the last four bytes of the first record. End word 1
    // closes the list. The loop below expects this later record's bytes in 12..15, the first
    // record's in 8..11 and zeros everywhere else.
    record(im, LIST + 10, 2, 0x200, 3 * 32 + 12, 1);
    Art art;
    ASSERT_TRUE(art.dma(im, LIST));
    // Both records land inside tile 3 (bytes 96..111), so only that tile is created.
    ASSERT_EQ(art.tiles.size(), 1u);
    const auto& t = art.tiles.at(3).bytes;
    for (std::size_t k = 0; k < 32; ++k) {
        std::uint8_t expected = 0;
        if (k >= 8 && k < 16) expected = im[0x100 + k - 8];
        if (k >= 12 && k < 16) expected = im[0x200 + k - 12];
        EXPECT_EQ(t[k], expected) << k;
    }

    // `at` is the offset handed to dma. An empty message means the list must load.
    struct Case {
        const char* name;
        std::function<void(Image&)> change;
        std::size_t at;
        std::string message;
    };
    // The image ends at 0xFFFFF. 0x80 words from 0xFFFF0 run past the end, while 8 words end
    // exactly on it. From 0xFFFFE the checked byte falls past the end, so the record is invalid
    // rather than truncated. From 0xFFFFD the source byte falls past the end. From 0xFFFF9 only
    // one byte of the destination word is left. Resizing to 0xFFFF6 + 9 leaves one byte of the end
    // word, at 0xFFFFE.
    const std::vector<Case> cases = {
        {"16 records without an end", [](Image& m) { for (std::uint32_t k = 0; k < 16; ++k) record(m, LIST + 10 * k, 1, 0x100, 0, 0); },
         LIST, "unterminated ninjutsu DMA list"},
        {"15 records and an end", [](Image& m) { for (std::uint32_t k = 0; k < 16; ++k) record(m, LIST + 10 * k, 1, 0x100, 0, k == 15); },
         LIST, ""},
        {"register", [](Image& m) { record(m, LIST, 1, 0x100, 0, 1); m[LIST + 2] = 0x93; }, LIST, "invalid ninjutsu DMA record"},
        {"outside", [](Image& m) { record(m, LIST, 0x80, 0xFFFF0, 0, 1); }, LIST, "ninjutsu DMA outside ROM"},
        {"up to the end", [](Image& m) { record(m, LIST, 8, 0xFFFF0, 0, 1); }, LIST, ""},
        {"two bytes left", [](Image&) {}, 0xFFFFE, "invalid ninjutsu DMA record"},
        {"source byte past the end", [](Image& m) { m[0xFFFFF] = 0x97; }, 0xFFFFD, "truncated DMA record"},
        {"destination word cut", [](Image& m) { m[0xFFFFB] = 0x97; }, 0xFFFF9, "truncated ROM word at $0fffff"},
        {"end word cut", [](Image& m) { record(m, 0xFFFF6, 1, 0x100, 0, 0); m.resize(0xFFFF6 + 9); }, 0xFFFF6,
         "truncated ROM word at $0ffffe"},
    };
    // Each case gets a fresh image and a fresh Art, so cases cannot leak tiles into one another.
    for (const Case& c : cases) {
        Image m = ready();
        c.change(m);
        Art a;
        const auto r = a.dma(m, c.at);
        if (c.message.empty()) {
            EXPECT_TRUE(r) << c.name << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error(), c.message) << c.name;
        }
    }
}

TEST(ArtCompressed, BlocksAndTheirMessages) {
    Image im = ready();
    // Fields are first tile, count and seed; block_tiles builds count × 32 bytes from them.
    const cr::Block block{0x40, 3, 77};
    // The first word is 0x0040, the first tile. The second word is one less than the count: 2
    // reads three tiles.
    std::vector<std::uint8_t> stream{0x00, 0x40, 0x00, 0x02};
    const auto tiles = cr::block_tiles(block);
    const auto encoded = support::encode_corlith(tiles);
    stream.insert(stream.end(), encoded.begin(), encoded.end());
    std::copy(stream.begin(), stream.end(), im.begin() + LIST);
    Art art;
    // Tile 0x41 is preset to show that the decoded bytes replace it; the size stays 3 because 0x41
    // is one of the loaded tiles.
    art.tiles[0x41].bytes.fill(0xEE);
    ASSERT_TRUE(art.compressed(im, LIST));
    ASSERT_EQ(art.tiles.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(std::equal(tiles.begin() + 32 * static_cast<std::ptrdiff_t>(k), tiles.begin() + 32 * static_cast<std::ptrdiff_t>(k + 1),
                               art.tiles.at(0x40 + k).bytes.begin()));
    // A count word of 3 asks for a fourth tile that the stream lacks.
    support::put_word(im, LIST + 2, 3);
    const auto more = art.compressed(im, LIST);
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(), "truncated ninjutsu art");
}

TEST(ArtLoad, RecipesOfTheKindsAndTheShield) {
    const auto root = [](std::size_t i) { return cr::ROOTS[i].second; };
    // True only if every tile of the block is present and matches its 32 bytes of block_tiles.
    const auto has = [](const Art& a, const cr::Block& b) {
        const auto bytes = cr::block_tiles(b);
        for (std::size_t k = 0; k < b.count; ++k) {
            const auto found = a.tiles.find(b.first + k);
            if (found == a.tiles.end() ||
                !std::equal(found->second.bytes.begin(), found->second.bytes.end(), bytes.begin() + 32 * static_cast<std::ptrdiff_t>(k)))
                return false;
        }
        return true;
    };
    // Mapping ids are collected in the container's iteration order.
    const auto ids = [](const Art& a) {
        std::vector<std::uint16_t> out;
        for (const auto& [id, pieces] : a.mappings) out.push_back(id);
        return out;
    };
    const auto k0 = Art::load(ready(), 0);
    ASSERT_TRUE(k0) << k0.error();
    EXPECT_TRUE(has(*k0, cr::RESIDENT[1]));
    EXPECT_TRUE(has(*k0, root(1)));
    EXPECT_EQ(ids(*k0), (std::vector<std::uint16_t>{225, 869, 870, 871, 872}));
    const auto k1 = Art::load(ready(), 1);
    ASSERT_TRUE(k1) << k1.error();
    EXPECT_TRUE(has(*k1, root(0)));
    // Kind 1 gets no tiles beyond these two.
    EXPECT_EQ(k1->tiles.size(), 2u);
    EXPECT_EQ(ids(*k1), (std::vector<std::uint16_t>{221, 222, 223, 224}));
    const auto k2 = Art::load(ready(), 2);
    ASSERT_TRUE(k2) << k2.error();
    EXPECT_FALSE(k2->tiles.empty());
    EXPECT_EQ(ids(*k2), (std::vector<std::uint16_t>{7, 8, 73}));
    const auto k3 = Art::load(ready(), 3);
    ASSERT_TRUE(k3) << k3.error();
    EXPECT_TRUE(has(*k3, root(2)));
    EXPECT_TRUE(has(*k3, cr::RESIDENT[2]));
    EXPECT_EQ(ids(*k3).size(), 11u);
    // Kinds above 3 load kind 3's art.
    EXPECT_EQ(Art::load(ready(), 7), k3);

    // A later source replaces an earlier one's tiles: kind 3's resident block
    // over its root block.
    Image over = ready();
    // Two pointer reads reach the word that holds the first tile of kind 3's resident block;
    // writing root 2's first tile there makes the resident block load onto the root block's tiles.
    const std::uint32_t resident_2 = *rom::pointer(over, *rom::pointer(over, 0x8001C) + 8);
    support::put_word(over, resident_2, root(2).first);
    const auto replaced = Art::load(over, 3);
    ASSERT_TRUE(replaced);
    // The resident block's bytes sit at root 2's tile numbers, so the later source won.
    EXPECT_TRUE(has(*replaced, {root(2).first, cr::RESIDENT[2].count, cr::RESIDENT[2].seed}));

    const auto shield = ninjutsu_fx::art::Shield::load(ready());
    ASSERT_TRUE(shield) << shield.error();
    EXPECT_EQ(ids(*shield), (std::vector<std::uint16_t>{98, 99, 134, 135}));
    // The shield keeps SHIELD_TILE but has no tile 0; lookups miss with nullptr.
    EXPECT_NE(shield->tile(cr::SHIELD_TILE), nullptr);
    EXPECT_EQ(shield->tile(0), nullptr);

    // A mapping that does not read fails the load with the reader's message.
    // Its offset names a run of zero bytes: pieces without an end.
    Image bad = ready();
    // The search starts just past the table of SPRITE_MAPPING_COUNT word offsets.
    std::size_t run = 0, at = rom::SPRITE_MAPPINGS + 2 * rom::SPRITE_MAPPING_COUNT;
    // The search stops once the run reaches its length; `at` is then one past the run, so `at -
    // run` is its first byte.
    for (; at < bad.size() && run < 4 + 6 * 80; ++at) run = bad[at] == 0 ? run + 1 : 0;
    // Mapping 134 is one of the shield's mappings and is $086 in the message; its word is an
    // offset from SPRITE_MAPPINGS.
    support::put_word(bad, rom::SPRITE_MAPPINGS + 2 * 134, static_cast<std::uint16_t>(at - run - rom::SPRITE_MAPPINGS));
    const auto broken = ninjutsu_fx::art::Shield::load(bad);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "unterminated sprite mapping $086");
}

}  // namespace
