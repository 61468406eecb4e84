// The synthetic cartridge builder's own guarantees, which every other test relies on.

#include "support/cart/cartridge.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cart/compression.hpp"
#include "cart/rom.hpp"

namespace {

using support::Cartridge;
using support::Release;

TEST(Cartridge, ForcesEachReleaseCrcAndMarksTheJapaneseRelease) {
    Cartridge cart;
    cart.longword(0x200, 0xDEADBEEF).bytes(0x50000, {1, 2, 3});
    // image is const, so all three releases come from one unchanged builder.
    for (Release r : {Release::us, Release::eu, Release::jp}) {
        const auto image = cart.image(r);
        ASSERT_EQ(image.size(), support::CART_SIZE);
        EXPECT_EQ(assets::crc32(image), support::release_crc(r));
        EXPECT_EQ(image[0x1F0], r == Release::jp ? 'J' : 0);
        EXPECT_EQ(*rom::raw_pointer(image, 0x200), 0xDEADBEEFu);
        EXPECT_EQ(std::string(image.begin() + 0x100, image.begin() + 0x104), "TOHL");
    }
    // The patch sits mid-buffer at offset 40 and is forced three times over the same bytes, each
    // call replacing the previous patch, including the targets 0 and all ones.
    std::vector<std::uint8_t> any(100, 7);
    for (std::uint32_t target : {0u, 0xFFFFFFFFu, 0x00ABCDEFu}) {
        support::force_crc(any, 40, target);
        EXPECT_EQ(assets::crc32(any), target);
    }
}

TEST(Cartridge, RefusesTwoWritesToOneAddress) {
    struct Case {
        const char* name;
        std::function<void(Cartridge&)> second;
        std::string message;
    };
    const Case cases[] = {
        {"same word", [](Cartridge& c) { c.word(0x1000, 1); }, "cartridge builder: $001000 written twice"},
        {"long over its tail", [](Cartridge& c) { c.longword(0xFFF, 1); }, "cartridge builder: $001000 written twice"},
        {"the header text", [](Cartridge& c) { c.byte(0x103, 'X'); }, "cartridge builder: $000103 written twice"},
        {"the CRC patch", [](Cartridge& c) { c.byte(0xFFFFE, 0); }, "cartridge builder: $0ffffe written twice"},
        {"past the image", [](Cartridge& c) { c.word(0xFFFFF, 0); }, "cartridge builder: 2 bytes at $0fffff leave the image"},
    };
    // Each case starts from a fresh cartridge with $1000..$1001 claimed; the message names the
    // lowest clashing address, so a longword at $FFF (covering $FFF..$1002) reports $1000, while
    // the header text and the CRC patch are claimed from construction.
    for (const auto& c : cases) {
        Cartridge cart;
        cart.word(0x1000, 0xABCD);
        try {
            c.second(cart);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

TEST(Cartridge, PlacesBlocksInFreeSpaceAndDecodesThem) {
    Cartridge cart;
    // This word claims FREE_SPACE+4..+5, leaving a 4-byte gap too small for 5 bytes, so the first
    // block lands at +6 and ends at +10; the second starts at the next even address, +12.
    cart.word(support::FREE_SPACE + 4, 0);
    const std::vector<std::uint8_t> data{9, 8, 7, 6, 5};
    const std::uint32_t a = cart.place(data);
    const std::uint32_t b = cart.place(data);
    EXPECT_EQ(a, support::FREE_SPACE + 6);  // skips the claimed word
    EXPECT_EQ(b, a + 6);                    // even-aligned after the first
    const std::uint32_t k_end = cart.kosinski(0x30000, data);
    const std::uint32_t c_end = cart.corlith(0x31000, data, 2);
    const auto image = cart.image();
    auto k = assets::kosinski(image, 0x30000, 100);
    auto c = assets::corlith(image, 0x31000, 100);
    ASSERT_TRUE(k.has_value() && c.has_value());
    EXPECT_EQ(k->bytes, data);
    EXPECT_EQ(k->end, k_end);
    EXPECT_EQ(c->end, c_end);
    // Five bytes of Corlith data decode to 8, the padding to a multiple of 8.
    EXPECT_EQ(c->bytes.size(), 8u);
    EXPECT_THROW(cart.preset("no such preset"), std::invalid_argument);
}

TEST(Cartridge, AllocationIsFirstFitAtEvenAddresses) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::size_t>> claims;  // address, length
        std::size_t size;
        std::uint32_t from, to;
        std::uint32_t expected;  // 0: no room
    };
    // In the one-short case the gap $1002..$1004 is 3 bytes, so the next even start after $1006 is
    // $1008; at the limit $1FFC..$1FFF ends exactly at $2000; near the image's end 8 bytes fit at
    // CART_SIZE-12 but not at CART_SIZE-8, where they would reach the claimed CRC patch.
    const Case cases[] = {
        {"an odd start rounds up", {}, 4, 0x1001, 0x2000, 0x1002},
        {"a gap of exactly the size", {{0x1000, 2}, {0x1006, 2}}, 4, 0x1000, 0x2000, 0x1002},
        {"a gap one short is passed over", {{0x1000, 2}, {0x1005, 2}}, 4, 0x1000, 0x2000, 0x1008},
        {"a run ending on an odd address", {{0x1000, 3}}, 2, 0x1000, 0x2000, 0x1004},
        {"touching claims count as one run", {{0x1000, 2}, {0x1002, 2}, {0x1004, 1}}, 2, 0x1000, 0x2000, 0x1006},
        {"the block ends at the limit", {{0x1000, 0xFFC}}, 4, 0x1000, 0x2000, 0x1FFC},
        {"no room before the limit", {{0x1000, 0xFFE}}, 4, 0x1000, 0x2000, 0},
        {"the limit is the image's end", {}, 8, support::CART_SIZE - 12, 0xFFFFFFFF, support::CART_SIZE - 12},
        {"the CRC patch is claimed", {}, 8, support::CART_SIZE - 8, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        Cartridge cart;
        for (const auto& [at, n] : c.claims) cart.bytes(at, std::vector<std::uint8_t>(n, 1));
        // An expected 0 marks no room, where allocate throws rather than returning an address.
        if (c.expected == 0) {
            EXPECT_THROW((void)cart.allocate(c.size, c.from, c.to), std::logic_error) << c.name;
        } else {
            EXPECT_EQ(cart.allocate(c.size, c.from, c.to), c.expected) << c.name;
        }
    }
    Cartridge cart;
    // Written out of order: the last write fills the gap, so the claims merge into one run
    // $1000..$1005, checked at both ends and inside.
    cart.bytes(0x1000, {1, 2}).bytes(0x1004, {3, 4}).bytes(0x1002, {5, 6});  // fills the gap: one run
    EXPECT_TRUE(cart.claimed(0x1000) && cart.claimed(0x1003) && cart.claimed(0x1005));
    EXPECT_FALSE(cart.claimed(0x0FFF) || cart.claimed(0x1006) || cart.claimed(support::CART_SIZE));
    EXPECT_THROW(cart.byte(0x1005, 0), std::logic_error);
}

}  // namespace
