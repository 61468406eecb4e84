/*
 * Checks the big-endian readers in rom. Each takes an image and an address and returns either the
 * value or a message naming the first address that does not fit, written as $ and at least six
 * lowercase hex digits. The scalar readers share one parameterised table, where widen brings their
 * result types to int64_t. Later tests cover fixed-count words, bit-15-terminated sequences,
 * sprite mappings, the sine table, and pointer, which on a converted 2 MiB image maps the address
 * through the relocation rows and translates the value it reads. The last test requires that
 * successful reads allocate nothing.
 */
#include "cart/rom.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cart/rom_regions.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The largest size_t: addr + 1 or addr + 2 wraps to a small number here, and the cases require a
// truncation message naming the full address.
constexpr std::size_t HUGE_ADDRESS = std::numeric_limits<std::size_t>::max();

void put_word(Bytes& image, std::size_t addr, std::uint16_t v) {
    image[addr] = static_cast<std::uint8_t>(v >> 8);
    image[addr + 1] = static_cast<std::uint8_t>(v);
}

// Two big-endian words, high first: 0x123480FF is stored as the bytes 12 34 80 FF.
void put_long(Bytes& image, std::size_t addr, std::uint32_t v) {
    put_word(image, addr, static_cast<std::uint16_t>(v >> 16));
    put_word(image, addr + 2, static_cast<std::uint16_t>(v));
}

// Every scalar reader reduced to one signature: the value widened, or the message.
using Reader = std::function<Result<std::int64_t>(rom::Image, std::size_t)>;

// Wraps a reader of any integer Result into a Reader. The message passes through as it is, and the
// value is widened to int64_t, which holds both a signed byte of −1 and a raw pointer up to
// 0xFFFFFFFF.
template <typename F>
Reader widen(F f) {
    return [f](rom::Image image, std::size_t addr) -> Result<std::int64_t> {
        auto r = f(image, addr);
        if (!r) return fail(r.error());
        return static_cast<std::int64_t>(*r);
    };
}

struct ScalarCase {
    const char* reader;
    std::size_t addr;
    std::int64_t value;    // when message is empty
    std::string message;
};

class ScalarReaders : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarReaders, ReadOrNameTheTruncation) {
    // Built once per process. pointer is overloaded, so the cast picks its (Image, size_t) form
    // for widen.
    static const std::map<std::string, Reader> readers{
        {"byte", widen(rom::byte)},
        {"signed_byte", widen(rom::signed_byte)},
        {"word", widen(rom::word)},
        {"signed_word", widen(rom::signed_word)},
        {"word_i", widen(rom::word_i)},
        {"raw_pointer", widen(rom::raw_pointer)},
        {"pointer", widen(static_cast<Result<std::uint32_t> (*)(rom::Image, std::size_t)>(rom::pointer))},
    };
    // Eight bytes with sign-bit edges: 0x80 and 0xFF at offsets 2..3 and 0x7F at 4. A word first
    // fails at length − 1 and a byte at length.
    const Bytes image{0x12, 0x34, 0x80, 0xFF, 0x7F, 0xFE, 0x00, 0x01};
    const auto& c = GetParam();
    auto r = readers.at(c.reader)(image, c.addr);
    if (c.message.empty()) {
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(*r, c.value);
    } else {
        ASSERT_FALSE(r.has_value()) << *r;
        EXPECT_EQ(r.error(), c.message);
    }
}

// Traces: word at 1 reads the unaligned 0x3480, and signed_word at 2 reads 0x80FF as −32513.
// raw_pointer at 5 reads its first word from 5..6 and fails on the second at 7; at 6 it fails on
// the second at 8; at 7 it fails on the first. The name generator joins the reader and the case
// index, so every test name is unique.
INSTANTIATE_TEST_SUITE_P(
    Image8, ScalarReaders,
    ::testing::Values(
        ScalarCase{"byte", 0, 0x12, ""}, ScalarCase{"byte", 7, 0x01, ""},
        ScalarCase{"byte", 8, 0, "truncated ROM byte at $000008"},
        ScalarCase{"byte", HUGE_ADDRESS, 0, "truncated ROM byte at $ffffffffffffffff"},
        ScalarCase{"signed_byte", 3, -1, ""}, ScalarCase{"signed_byte", 2, -128, ""},
        ScalarCase{"signed_byte", 4, 127, ""},
        ScalarCase{"signed_byte", 9, 0, "truncated ROM byte at $000009"},
        ScalarCase{"word", 0, 0x1234, ""}, ScalarCase{"word", 1, 0x3480, ""},
        ScalarCase{"word", 6, 0x0001, ""},  // length − 2 still fits
        ScalarCase{"word", 7, 0, "truncated ROM word at $000007"},
        ScalarCase{"word", 8, 0, "truncated ROM word at $000008"},
        ScalarCase{"word", HUGE_ADDRESS - 1, 0, "truncated ROM word at $fffffffffffffffe"},
        ScalarCase{"word", HUGE_ADDRESS, 0, "truncated ROM word at $ffffffffffffffff"},
        ScalarCase{"signed_word", 2, -128 * 256 + 0xFF, ""}, ScalarCase{"signed_word", 4, 0x7FFE, ""},
        ScalarCase{"signed_word", 7, 0, "truncated ROM word at $000007"},
        ScalarCase{"word_i", 2, 0x80FF, ""},
        ScalarCase{"word_i", 7, 0, "truncated ROM word at $000007"},
        ScalarCase{"raw_pointer", 0, 0x123480FF, ""}, ScalarCase{"raw_pointer", 4, 0x7FFE0001, ""},
        ScalarCase{"raw_pointer", 5, 0, "truncated ROM word at $000007"},  // second word short
        ScalarCase{"raw_pointer", 6, 0, "truncated ROM word at $000008"},  // length − 2 names addr + 2
        ScalarCase{"raw_pointer", 7, 0, "truncated ROM word at $000007"},  // length − 1 names addr
        ScalarCase{"raw_pointer", HUGE_ADDRESS - 2, 0, "truncated ROM word at $fffffffffffffffd"},
        ScalarCase{"pointer", 2, 0x80FF7FFE, ""},
        ScalarCase{"pointer", 6, 0, "truncated ROM word at $000008"}),
    [](const auto& test_info) { return std::string(test_info.param.reader) + "_" + std::to_string(test_info.index); });

// The 11-byte image holds the words 1..5 at offsets 0..8 and a lone byte at 10. words<5> from 2
// needs a word at 10 whose second byte is missing, so $00000a is named. From 3 the fifth word, at
// 11, fails first; from 11 or 40 the first word already fails.
TEST(Words, ReadsConsecutiveWordsOrNamesTheFirstThatDoesNotFit) {
    const Bytes image{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    auto three = rom::words<3>(image, 2);
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(*three, (std::array<std::uint16_t, 3>{2, 3, 4}));
    EXPECT_EQ(rom::words<5>(image, 0)->back(), 5);

    struct Case {
        std::size_t addr;
        std::string message;
    };
    for (const auto& c : {Case{2, "truncated ROM word at $00000a"}, Case{3, "truncated ROM word at $00000b"},
                          Case{11, "truncated ROM word at $00000b"}, Case{40, "truncated ROM word at $000028"},
                          Case{HUGE_ADDRESS - 3, "truncated ROM word at $fffffffffffffffc"}}) {
        auto r = rom::words<5>(image, c.addr);
        ASSERT_FALSE(r.has_value()) << c.addr;
        EXPECT_EQ(r.error(), c.message);
    }
    // 64 words from 128 bytes fit exactly; starting at 2 pushes the last word to $80, past the
    // end.
    EXPECT_EQ(rom::words<64>(Bytes(128), 0)->size(), 64u);
    EXPECT_EQ(rom::words<64>(Bytes(128), 2).error(), "truncated ROM word at $000080");
}

// sequence reads words until one has bit 15 set and returns those before it. The terminator must
// be among the first 64 words, so 64 plain words fail as unterminated even though the 70-word
// image holds more.
TEST(Sequence, EndsAtTheFirstWordWithBit15) {
    struct Case {
        const char* name;
        std::size_t words_before_end;  // plain words written before the terminator
        bool terminated;
        std::size_t image_words;
        std::size_t expect;  // words returned
        std::string message;
    };
    // In "image ends first", 7 words make 14 bytes: five plain words fill $4..$D, and the sixth
    // read, at $E, runs out.
    const Case cases[] = {
        {"terminator first", 0, true, 70, 0, ""},
        {"three words", 3, true, 70, 3, ""},
        {"word 63 ends it", 63, true, 70, 63, ""},
        {"64 plain words", 64, false, 70, 0, "unterminated ROM sequence at $000004"},
        {"image ends first", 5, false, 7, 0, "truncated ROM word at $00000e"},
    };
    for (const auto& c : cases) {
        Bytes image(2 * c.image_words);
        // Plain words 0x7F00 + k keep bit 15 clear, and their values let the test check the last
        // word returned.
        for (std::size_t k = 0; k < c.words_before_end; ++k) put_word(image, 4 + 2 * k, static_cast<std::uint16_t>(k + 0x7F00));
        if (c.terminated) put_word(image, 4 + 2 * c.words_before_end, 0x8000);
        auto r = rom::sequence(image, 4);
        if (c.message.empty()) {
            ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error();
            ASSERT_EQ(r->size(), c.expect) << c.name;
            if (c.expect > 0) {
                EXPECT_EQ(r->back(), 0x7F00 + c.expect - 1) << c.name;
            }
        } else {
            ASSERT_FALSE(r.has_value()) << c.name;
            EXPECT_EQ(r.error(), c.message) << c.name;
        }
    }
    EXPECT_EQ(rom::sequence(Bytes(4), HUGE_ADDRESS).error(), "truncated ROM word at $ffffffffffffffff");
}

// An image holding the sprite-mapping table, with mapping `index` at `at`.
struct MappingImage {
    // Zero-filled and large enough to hold the whole table; the failing cases shrink it after
    // setup.
    Bytes image = Bytes(0x50000);

    // Entry index holds an offset from the table's start, and this returns the address that offset
    // points to. The size cases put the table at $43222, since the offset word of entry 2 sits at
    // $43226.
    std::size_t place(std::uint16_t index, std::uint16_t offset) {
        put_word(image, rom::SPRITE_MAPPINGS + 2 * std::size_t{index}, offset);
        return rom::SPRITE_MAPPINGS + offset;
    }
    // Writes `count` pieces after a header; the last one carries the flag when `flagged`.
    void pieces(std::size_t m, std::size_t count, bool flagged) {
        for (std::size_t i = 0; i < 4; ++i) image[m + i] = static_cast<std::uint8_t>(0xA0 + i);
        for (std::size_t n = 0; n < count; ++n) {
            // Each piece is six bytes: x, y, a tile word, a size byte and a flag byte. The
            // defaults give x = n, y = 0xF0 (−16), tile 0x8000 + n and size 0x1E.
            const std::size_t p = m + 4 + 6 * n;
            image[p] = static_cast<std::uint8_t>(n);
            image[p + 1] = 0xF0;
            put_word(image, p + 2, static_cast<std::uint16_t>(0x8000 + n));
            image[p + 4] = 0x1E;
            // A flag byte of 1 ends the mapping with that piece.
            image[p + 5] = (flagged && n + 1 == count) ? 1 : 0;
        }
    }
};

TEST(SpriteMapping, DecodesPiecesUpToTheFlag) {
    MappingImage f;
    // 959 is the last index accepted; 960 is refused in the next test.
    const std::size_t m = f.place(959, 0x100);
    f.pieces(m, 2, true);
    const std::size_t p = m + 4;
    f.image[p] = 0x80;         // x −128
    f.image[p + 1] = 0x7F;     // y 127
    // 0xE1 | 0x10 | 0x02 = 0xF3: bits 3–4 hold 2 and bits 1–2 hold 1, giving width 3 and height 2,
    // so each field is stored minus one. The default 0x1E has 3 in both fields, hence the 4 × 4 of
    // the second piece.
    f.image[p + 4] = 0xE1 | (2 << 3) | (1 << 1);  // ignored bits set: 3 cells wide, 2 high
    auto r = rom::sprite_mapping(f.image, 959);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->header, (std::array<std::uint8_t, 4>{0xA0, 0xA1, 0xA2, 0xA3}));
    ASSERT_EQ(r->pieces.size(), 2u);
    EXPECT_EQ(r->pieces[0], (rom::SpritePiece{-128, 127, 0x8000, 3, 2}));
    EXPECT_EQ(r->pieces[1], (rom::SpritePiece{1, -16, 0x8001, 4, 4}));
}

TEST(SpriteMapping, RefusesBadMappings) {
    struct Case {
        const char* name;
        std::uint16_t index;
        std::function<void(MappingImage&)> setup;
        std::size_t image_size;
        std::string message;
    };
    // Sizes traced with the table at $43222. Offset $FFFE puts the mapping at $53220, leaving two
    // of its four header bytes in a $53222 image. The pieces case ends the image five bytes into a
    // fourth piece: none of the three pieces is flagged, so reading goes on. 80 unflagged pieces
    // fail, while the flagged 80 in the next test pass.
    const Case cases[] = {
        {"index 960", 960, [](MappingImage&) {}, 0x50000, "sprite mapping $3c0 outside the table"},
        {"no flag in 80 pieces", 5, [](MappingImage& f) { f.pieces(f.place(5, 0x200), 80, false); }, 0x50000,
         "unterminated sprite mapping $005"},
        {"header past the end", 0, [](MappingImage& f) { f.place(0, 0xFFFE); }, 0x53222, "truncated sprite mapping"},
        {"pieces past the end", 1, [](MappingImage& f) { f.pieces(f.place(1, 0x1000), 3, false); },
         0x43222 + 0x1000 + 4 + 6 * 3 + 5, "truncated sprite mapping"},
        {"offset word past the end", 2, [](MappingImage&) {}, 0x43225, "truncated ROM word at $043226"},
    };
    for (const auto& c : cases) {
        MappingImage f;
        c.setup(f);
        // Resizing after setup lets the placement write into the full image before it is cut.
        f.image.resize(c.image_size);
        auto r = rom::sprite_mapping(f.image, c.index);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
}

TEST(SpriteMapping, AcceptsEightyPiecesWhenTheLastIsFlagged) {
    MappingImage f;
    f.pieces(f.place(7, 0x300), 80, true);
    auto r = rom::sprite_mapping(f.image, 7);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->pieces.size(), 80u);
}

TEST(SpriteMapping, LastPieceEndingAtTheImageEndIsRead) {
    MappingImage f;
    const std::size_t m = f.place(3, 0x400);
    f.pieces(m, 2, true);
    // The header and two six-byte pieces end exactly at the image's end, with no spare byte.
    f.image.resize(m + 4 + 12);
    EXPECT_EQ(rom::sprite_mapping(f.image, 3)->pieces.size(), 2u);
}

TEST(Sine, ReadsTheTableAt9748) {
    // The table is 1024 words, ending at ADDRESS + 2048. The truncation message puts the last word
    // at $9F46, so ADDRESS is $9748.
    Bytes image(rom::Sine::ADDRESS + 2048);
    put_word(image, rom::Sine::ADDRESS, 0x0000);
    put_word(image, rom::Sine::ADDRESS + 2 * 256, 0x4000);
    // 0xC000 must read as −0x4000 and 0xFFFF as −1, so the values are signed.
    put_word(image, rom::Sine::ADDRESS + 2 * 768, 0xC000);
    put_word(image, rom::Sine::ADDRESS + 2 * 1023, 0xFFFF);
    auto sine = rom::Sine::load(image);
    ASSERT_TRUE(sine.has_value()) << sine.error();
    EXPECT_EQ(sine->values[256], 0x4000);
    EXPECT_EQ(sine->values[768], -0x4000);
    EXPECT_EQ(sine->values[1023], -1);

    // Removing one byte cuts the last word, at ADDRESS + 2046.
    image.resize(image.size() - 1);
    EXPECT_EQ(rom::Sine::load(image).error(), "truncated ROM word at $009f46");
}

// A 2 MiB image; "J" at $1F0 makes it a converted Japanese one.
Bytes two_mib(bool japanese) {
    Bytes image(0x200000);
    if (japanese) image[0x1F0] = 0x4A;
    return image;
}

// On a 1 MiB image and on an unmarked 2 MiB one, pointer must equal raw_pointer at every even
// address. It must also fail with the same message at size − 2, where the second word starts at
// the end.
TEST(Pointer, EqualsRawPointerOnOrdinaryImages) {
    for (bool two : {false, true}) {
        Bytes image = two ? two_mib(false) : Bytes(0x100000);
        for (std::size_t a = 0; a < 0x2100; a += 4) put_long(image, a, static_cast<std::uint32_t>(0x1CD8 + a));
        for (std::size_t a = 0; a < 0x2100; a += 2) EXPECT_EQ(*rom::pointer(image, a), *rom::raw_pointer(image, a));
        EXPECT_EQ(rom::pointer(image, image.size() - 2).error(), rom::raw_pointer(image, image.size() - 2).error());
    }
}

TEST(Pointer, TranslatesAddressesAndValuesOnConvertedImages) {
    struct Case {
        const char* name;
        std::uint32_t addr;      // North-American address asked for
        std::uint32_t read_at;   // where the value lies in the second MiB
        std::uint32_t stored;    // the Japanese value there
        std::uint32_t expected;  // North-American value returned
    };
    // pointer reads at MIB plus the row's Japanese address and then translates the value; $86C4 is
    // row 5's start and is read at MIB + $82B0. The stored $39DE2 gains $100000, while $39DE1 and
    // $00FF0000 come back unchanged. An address already in the second MiB is read there directly,
    // yet its value is still translated.
    const Case cases[] = {
        {"zero stays zero", 0x1E24, 0x1CD8, 0, 0},
        {"fixed pair $1CD8", 0x1E24, 0x1CD8, 0x1CD8, 0x1E18},
        {"fixed pair $A20C", 0x0B86, 0x0A86, 0xA20C, 0xA62E},
        {"value in row 1", 0x0B90, 0x0A90, 0x0A90, 0x0B90},
        {"value in row 4", 0x2030, 0x1EDA, 0x1ED6, 0x202C},
        {"value in no row", 0x0A88, 0x0A88, 0x8100, 0x8100},
        {"address in no row", 0x0A86, 0x0A86, 0x0010, 0x0010},
        {"unmoved data", 0x086C4, 0x082B0, 0x39DE2, 0x139DE2},
        {"just below unmoved data", 0x086C8, 0x082B4, 0x39DE1, 0x39DE1},
        {"high value unchanged", 0xE2F5C, 0xE2F06, 0x00FF0000, 0x00FF0000},
        {"second MiB read as is", 0x100040, 0x40, 0x1CD8, 0x1E18},
    };
    for (const auto& c : cases) {
        Bytes image = two_mib(true);
        // Only this long is written; every other byte of the image stays zero.
        put_long(image, 0x100000 + c.read_at, c.stored);
        auto r = rom::pointer(image, c.addr);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error();
        EXPECT_EQ(*r, c.expected) << c.name;
    }
}

// 0x1FFFFE is in the second MiB and is read as it is; its second word starts at $200000, the
// image's end.
TEST(Pointer, NamesTheTranslatedAddressWhenTruncated) {
    Bytes image = two_mib(true);
    EXPECT_EQ(rom::pointer(image, 0x1FFFFE).error(), "truncated ROM word at $200000");
    // A row that sends the read to the image's last word names the address past it.
    const rom::regions::Relocation edge[] = {{0x100, 0x200, 0xFFFFE}};
    // Row {0x100, 0x200, 0xFFFFE} sends 0x100 to MIB + 0xFFFFE = $1FFFFE, so the same second word
    // fails.
    EXPECT_EQ(rom::regions::pointer(image, 0x100, edge).error(), "truncated ROM word at $200000");
}

TEST(Pointer, FirstMatchingRowWinsWithInjectedRows) {
    // Overlapping rows break the order rules but show the scan order.
    const rom::regions::Relocation rows[] = {{0x1000, 0x1100, 0x500}, {0x1000, 0x1200, 0x900}};
    Bytes image = two_mib(true);
    put_long(image, 0x100000 + 0x510, 0x520);
    // 0x1010 lies in both rows; the first sends it to $510, where 0x520 is stored. That value lies
    // in row 0's Japanese span $500..$600 and becomes 0x1020. translate_value finds 0x950 only in
    // row 1's Japanese span $900..$B00 and gives 0x1000 + 0x50.
    EXPECT_EQ(*rom::regions::pointer(image, 0x1010, rows), 0x1020u);
    EXPECT_EQ(rom::regions::translate_value(0x950, rows), 0x1050u);
}

TEST(Readers, AllocateNothingOnSuccess) {
    Bytes image(0x10000, 0x12);
    Bytes converted = two_mib(true);
    std::uint64_t sum = 0;
    // Counts heap allocations while it lives. sum takes in every result, and the a + 8 bound keeps
    // words<4> and every pointer read inside the image.
    support::AllocationCount counter;
    for (std::size_t a = 0; a + 8 < image.size(); a += 97) {
        sum += *rom::byte(image, a) + static_cast<std::uint64_t>(*rom::signed_byte(image, a));
        sum += *rom::word(image, a) + static_cast<std::uint64_t>(*rom::signed_word(image, a));
        sum += static_cast<std::uint64_t>(*rom::word_i(image, a)) + *rom::raw_pointer(image, a);
        sum += *rom::pointer(image, a) + rom::words<4>(image, a)->at(3);
        // Addresses from $A0000 up on the marked image run pointer's translation path as well.
        sum += *rom::pointer(converted, a + 0xA0000);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_NE(sum, 0u);
}

}  // namespace
