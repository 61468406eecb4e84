/*
 * Tests the two image decoders, Kosinski and Corlith, and their shared copy_back helper. Each
 * decoder takes an image, a start address and an output limit, and returns either the bytes and
 * the address just past the stream or an error string. The string names the first missing address
 * as six hex digits. Hand-built streams check each command and refusal. The support encoders are
 * checked by round trips through the decoders, and crc32 is checked against known values.
 */
#include "cart/compression.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// `stream` placed after `at` filler bytes, so addresses in messages are offset.
Bytes at_offset(std::size_t at, const Bytes& stream) {
    Bytes image(at, 0xEE);
    image.insert(image.end(), stream.begin(), stream.end());
    return image;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Hand-assembled Kosinski streams: descriptor words little-endian, bits taken
// from the lowest.
struct KosCase {
    const char* name;
    Bytes stream;
    std::string decoded;
};

const KosCase KOSINSKI_STREAMS[] = {
    // bits 1 1 | 0 0 1 0 (inline, count 4) | 0 1 (end)
    {"inline copy", {0x93, 0x00, 'A', 'B', 0xFE, 0x00, 0xF0, 0x00}, "ABABAB"},
    // bits 1 1 1 | 0 1 (full copy, count 3 + 2, distance 3) | 0 1
    {"full copy with its count in the offset word", {0x57, 0x00, 'x', 'y', 'z', 0xFD, 0xFB, 0x00, 0xF0, 0x00},
     "xyzxyzxy"},
    // bits 1 | 0 1 (count byte 9: 10 bytes) | 0 1 (count byte 1: nothing) | 1 | 0 1
    {"separate count byte, and count byte 1 goes on",
     {0xB5, 0x00, 'q', 0xFF, 0xF8, 0x09, 0x00, 0xF0, 0x01, 'r', 0x00, 0xF0, 0x00}, "qqqqqqqqqqqr"},
    // Sixteen literals: the second descriptor comes before the sixteenth byte.
    {"descriptor refilled before the data of the command that emptied it",
     {0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0x02, 0x00, 'p', 0x00,
      0xF0, 0x00},
     "abcdefghijklmnop"},
    {"end marker only", {0x02, 0x00, 0x00, 0xF0, 0x00}, ""},
};

TEST(Kosinski, DecodesHandAssembledStreams) {
    for (const auto& c : KOSINSKI_STREAMS) {
        const Bytes image = at_offset(0x20, c.stream);
        auto r = assets::kosinski(image, 0x20, 0x1000);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error();
        EXPECT_EQ(std::string(r->bytes.begin(), r->bytes.end()), c.decoded) << c.name;
        EXPECT_EQ(r->end, image.size()) << c.name;  // ends on the image's last byte
    }
}

TEST(Kosinski, EveryCutNamesTheFirstMissingByte) {
    for (const auto& c : KOSINSKI_STREAMS) {
        for (std::size_t keep = 0; keep < c.stream.size(); ++keep) {
            // Every prefix, including the empty one, stops short of the end marker. For example, a
            // cut at keep 3 fails with $123403, the address of the first byte that was not kept.
            Bytes image = at_offset(0x123400, Bytes(c.stream.begin(), c.stream.begin() + static_cast<std::ptrdiff_t>(keep)));
            auto r = assets::kosinski(image, 0x123400, 0x1000);
            ASSERT_FALSE(r.has_value()) << c.name << " cut at " << keep;
            EXPECT_EQ(r.error(), "truncated data at $" + fmt::format("{:06x}", 0x123400 + keep)) << c.name;
        }
    }
    // A start address past the end of a 4-byte image is reported as truncation at that start,
    // $000009.
    EXPECT_EQ(assets::kosinski(Bytes(4), 9, 100).error(), "truncated data at $000009");
}

// A stream that must end in a message, decoded from address 0.
struct Refusal {
    const char* name;
    Bytes stream;
    std::size_t limit;
    std::string message;
};

// decode must take (image, start, limit), as both kosinski and corlith do, and each case is
// decoded from address 0.
template <typename Decoder>
void expect_refusals(Decoder decode, const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        auto r = decode(c.stream, 0, c.limit);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
}

TEST(Kosinski, RefusesCorruptStreams) {
    const std::vector<Refusal> cases = {
        // bits 0 0 0 0 (inline count 2, distance 1) before any output | 0 1
        {"copy before any output", {0x20, 0x00, 0xFF, 0x00, 0xF0, 0x00}, 100, "back-reference precedes decoded data"},
        // bits 1 | 0 1 (distance $2000) | 0 1
        {"full copy reaching too far", {0x15, 0x00, 'a', 0x00, 0x01, 0x00, 0xF0, 0x00}, 100,
         "back-reference precedes decoded data"},
        {"literal past the limit", {0x93, 0x00, 'A', 'B', 0xFE, 0x00, 0xF0, 0x00}, 1,
         "decoded data exceeds output limit"},
        {"copy past the limit", {0x93, 0x00, 'A', 'B', 0xFE, 0x00, 0xF0, 0x00}, 5, "decoded data exceeds output limit"},
    };
    // The last two cases share the "ABABAB" stream. A limit of 1 fails on the second literal, and
    // a limit of 5 fails during the copy.
    expect_refusals(assets::kosinski, cases);
    EXPECT_TRUE(assets::kosinski(cases[3].stream, 0, 6).has_value());  // exactly the limit
}

// Sixteen literal groups (128 distinct bytes), then a group whose first item is
// the back-reference byte `b` followed by 7 literals.
Bytes corlith_after_128(unsigned mode, std::uint8_t b) {
    // The top two header bits hold the mode. The low bits hold the group count less one, so 16
    // gives 17 groups and a header of 0 gives one group.
    const unsigned header = (mode << 14) | 16;
    Bytes s{static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    for (int g = 0; g < 16; ++g) {
        s.push_back(0);
        for (int j = 0; j < 8; ++j) s.push_back(static_cast<std::uint8_t>(0x80 + 8 * g + j));
    }
    // Flag byte $80 marks only the first item of the group as a back-reference, read high bit
    // first.
    s.push_back(0x80);
    s.push_back(b);
    for (int j = 0; j < 7; ++j) s.push_back(static_cast<std::uint8_t>(j));
    return s;
}

TEST(Corlith, ModeSetsDistanceAndLength) {
    struct Case {
        unsigned mode;
        std::uint8_t item;
        std::size_t distance;
        std::size_t length;
    };
    // The cases fit one rule: mode m takes the top 4+m bits of the item as distance−1 and the low
    // 4−m bits as length−2. For example, mode 2 with $41 splits into 010000 (distance 17) and 01
    // (length 3).
    const Case cases[] = {
        {0, 0x00, 1, 2}, {0, 0xF3, 16, 5}, {0, 0xFF, 16, 17}, {1, 0xFF, 32, 9}, {1, 0x08, 2, 2},
        {2, 0x41, 17, 3}, {2, 0xFF, 64, 5}, {3, 0x00, 1, 2}, {3, 0xFF, 128, 3},
    };
    for (const auto& c : cases) {
        const Bytes s = corlith_after_128(c.mode, c.item);
        auto r = assets::corlith(s, 0, 1000);
        ASSERT_TRUE(r.has_value()) << c.mode << "/" << int(c.item) << ": " << r.error();
        ASSERT_EQ(r->bytes.size(), 128 + c.length + 7) << c.mode << "/" << int(c.item);
        for (std::size_t i = 0; i < c.length; ++i) {
            EXPECT_EQ(r->bytes[128 + i], r->bytes[128 + i - c.distance]) << c.mode << "/" << int(c.item) << " byte " << i;
        }
        // Literal i holds $80+i, so with distance 16 the first source is byte 112, which holds
        // $F0.
        EXPECT_EQ(r->bytes[127 + 1 - c.distance], 0x80 + 128 - c.distance);  // the copy's source byte
        EXPECT_EQ(r->end, s.size());
    }
}

TEST(Corlith, SmallestStreamIsOneGroup) {
    const Bytes s{0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x99};
    const Bytes image = at_offset(0x40, s);
    auto r = assets::corlith(image, 0x40, 8);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Only the header, one flag byte and eight literals are read, so the trailing $99 is left past
    // the end.
    EXPECT_EQ(r->end, 0x40u + 11);
}

TEST(Corlith, RefusesBadStreams) {
    const std::vector<Refusal> cases = {
        {"copy before any output", {0x00, 0x00, 0x80, 0x00, 1, 2, 3, 4, 5, 6, 7}, 100,
         "back-reference precedes decoded data"},
        {"ninth byte past a limit of 8", {0x00, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 9, 9, 9, 9, 9, 9, 9}, 8,
         "decoded data exceeds output limit"},
        {"copy past the limit", {0x00, 0x00, 0x40, 1, 0x0F, 3, 4, 5, 6, 7, 8}, 8, "decoded data exceeds output limit"},
        {"cut inside the last group", {0x00, 0x01, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 9}, 100,
         "truncated data at $00000e"},
        {"cut inside the header", {0x00}, 100, "truncated data at $000001"},
        {"a bad copy comes before a cut", {0x00, 0x01, 0x80, 0x00, 1}, 100, "back-reference precedes decoded data"},
    };
    expect_refusals(assets::corlith, cases);
    // As with Kosinski, a start beyond a 3-byte image names the start itself.
    EXPECT_EQ(assets::corlith(Bytes(3), 7, 100).error(), "truncated data at $000007");
}

TEST(CopyBack, RepeatsOverlappingBytesAndKeepsItsLimits) {
    Bytes out{1, 2, 3};
    // Distance 1 makes each copied byte the source of the next, so 3 is repeated four times, and
    // the length reaches the limit of 7 exactly.
    ASSERT_TRUE(assets::copy_back(out, 1, 4, 7).has_value());
    EXPECT_EQ(out, (Bytes{1, 2, 3, 3, 3, 3, 3}));
    ASSERT_TRUE(assets::copy_back(out, 7, 3, 10).has_value());
    EXPECT_EQ(out, (Bytes{1, 2, 3, 3, 3, 3, 3, 1, 2, 3}));

    struct Case {
        std::size_t distance;
        std::size_t length;
        std::size_t limit;
        std::string message;
    };
    // The last case asks for a length whose sum with the current size cannot be represented, and
    // it is still refused as an overrun of the limit.
    const Case cases[] = {
        {4, 1, 100, "back-reference precedes decoded data"},
        {0, 1, 100, "back-reference precedes decoded data"},
        {4, 100, 3, "back-reference precedes decoded data"},  // the distance is judged first
        {1, 2, 4, "decoded data exceeds output limit"},
        {1, SIZE_MAX, SIZE_MAX, "decoded data exceeds output limit"},
    };
    for (const auto& c : cases) {
        Bytes small{1, 2, 3};
        auto r = assets::copy_back(small, c.distance, c.length, c.limit);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.message);
        EXPECT_EQ(small.size(), 3u);  // nothing appended on failure
    }
}

TEST(Encoders, RoundTripThroughTheDecoders) {
    // The sizes sit on either side of multiples of 8 and 16, which are Corlith's group size and
    // the Kosinski descriptor's bit count.
    for (std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u}) {
        Bytes data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const Bytes kos = support::encode_kosinski(data);
        // The limit is exactly n, which also shows that output equal to the limit is accepted,
        // even for n of 0.
        auto k = assets::kosinski(kos, 0, n);
        ASSERT_TRUE(k.has_value()) << n << ": " << k.error();
        EXPECT_EQ(k->bytes, data) << n;
        EXPECT_EQ(k->end, kos.size()) << n;

        for (unsigned mode = 0; mode < 4; ++mode) {
            const Bytes cor = support::encode_corlith(data, mode);
            auto c = assets::corlith(cor, 0, 2000);
            ASSERT_TRUE(c.has_value()) << n << ": " << c.error();
            Bytes padded = data;
            // Corlith output fills whole groups of 8 with zeros, and at least one group is
            // decoded. So n of 0 gives 8 zero bytes, and n of 17 gives 24 bytes.
            padded.resize(std::max<std::size_t>(8, (n + 7) / 8 * 8), 0);
            EXPECT_EQ(c->bytes, padded) << n;
            EXPECT_EQ(c->end, cor.size());
        }
    }
}

TEST(Encoders, KosinskiWriterCopiesDecodeAsWritten) {
    struct Copy {
        bool full;
        std::size_t distance;
        std::size_t count;
    };
    const Copy copies[] = {{false, 1, 2}, {false, 256, 5}, {false, 3, 4}, {true, 1, 3},   {true, 0x2000, 9},
                           {true, 7, 10}, {true, 300, 256}, {true, 17, 200}, {false, 100, 3}};
    support::KosinskiWriter w;
    Bytes expected;
    // 0x2000 literals come first, so that even the $2000-distance copy has decoded data to reach
    // back to.
    for (std::size_t i = 0; i < 0x2000; ++i) {
        w.literal(static_cast<std::uint8_t>(i * 13 + 5));
        expected.push_back(static_cast<std::uint8_t>(i * 13 + 5));
    }
    for (const auto& c : copies) {
        (c.full ? w.full_copy(c.distance, c.count) : w.inline_copy(c.distance, c.count)).literal(0x5A);
        // The expected bytes are built one at a time from distance bytes back, so overlapping
        // copies such as distance 1 count 3 repeat just as the decoder does.
        for (std::size_t k = 0; k < c.count; ++k) expected.push_back(expected[expected.size() - c.distance]);
        expected.push_back(0x5A);
    }
    const Bytes stream = w.finish();
    auto r = assets::kosinski(stream, 0, expected.size());
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->bytes, expected);
    EXPECT_EQ(r->end, stream.size());
}

TEST(Crc32, IsTheStandardCrc) {
    // "123456789" gives $CBF43926, the well-known check value of the standard CRC-32, and empty
    // input gives 0.
    EXPECT_EQ(assets::crc32({}), 0u);
    EXPECT_EQ(assets::crc32(text("123456789")), 0xCBF43926u);
    EXPECT_EQ(assets::crc32(text("a")), 0xE8B7BE43u);
}

}  // namespace
