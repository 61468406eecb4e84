/*
 * Checks the region layer that lets a North-American view be read from a Japanese dump. source
 * maps addresses into the dump carried as the second MiB of a converted 2 MiB image; check and
 * complete judge relocation tables; rebuild builds a converted image from a 1 MiB dump; identify
 * and prepare sort images by release. A Relocation reads as {us_start, us_end, jp_start}:
 * North-American bytes in [us_start, us_end) come from jp_start + (address − us_start). The early
 * fixtures build images by hand, and the later tests take release images from the support
 * Cartridge builder.
 */
#include "cart/rom_regions.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cart/rom.hpp"

namespace {

using rom::regions::Relocation;
using rom::regions::Tables;
using Bytes = std::vector<std::uint8_t>;

// One MiB: the size of a plain dump and of each half of a converted image.
constexpr std::size_t MIB = 0x100000;

// Stores v big-endian, high byte first: 0x1CD8 puts 0x1C at addr and 0xD8 at addr + 1.
void put_word(Bytes& image, std::size_t addr, std::uint16_t v) {
    image[addr] = static_cast<std::uint8_t>(v >> 8);
    image[addr + 1] = static_cast<std::uint8_t>(v);
}

// Reads back through rom::word and dereferences its Result, so addr + 1 must lie inside the image.
std::uint16_t get_word(const Bytes& image, std::size_t addr) { return *rom::word(image, addr); }

// A Japanese dump whose every byte tells its offset apart from its neighbours.
Bytes patterned_dump() {
    Bytes dump(MIB);
    // Mixing in i >> 8 makes bytes differ across 256-byte pages too: offset 0x001 holds 0x07, and
    // offset 0x100 holds 0x701 cut to 0x01. A byte copied from the wrong offset therefore rarely
    // matches.
    for (std::size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8));
    // 0x4A, the letter J, at $1F0 marks the dump as the Japanese release; the converted images
    // below carry the same mark in their first MiB.
    dump[0x1F0] = 0x4A;
    return dump;
}

// The rows the cartridge documentation gives, and one more whose North-American
// side lies above $FFFF so that a 16-bit fix-up is cut.
const std::vector<Relocation> ROWS{
    {0x00000, 0x00A86, 0x00000}, {0x00B86, 0x00BCC, 0x00A86}, {0x00C0C, 0x01E18, 0x00ACC},
    {0x01E24, 0x02020, 0x01CD8}, {0x0202C, 0x08028, 0x01ED6}, {0x086C4, 0x0A420, 0x082B0},
    {0x0A42E, 0x0A62E, 0x0A00C}, {0x20000, 0x20100, 0x0F000}, {0xB0E34, 0xE2F1A, 0xB0DDE},
    {0xE2F5C, 0xFD44E, 0xE2F06}, {0xFD586, 0xFF2A8, 0xFD3F8},
};

TEST(Source, MapsNorthAmericanAddressesIntoTheDumpOnConvertedImages) {
    // Only a 2 MiB image with J at $1F0 counts as converted. plain has the right size but no mark,
    // and one_mib below has the mark but not the size.
    Bytes converted(2 * MIB);
    converted[0x1F0] = 0x4A;
    Bytes plain(2 * MIB);
    struct Case {
        const Bytes* image;
        std::size_t address;
        std::size_t expected;
    };
    // Traces: row 3 {0x1E24, 0x2020, 0x1CD8} sends 0x201F to MIB + 0x1CD8 + 0x1FB = MIB + 0x1ED3.
    // Its end 0x2020 is exclusive, so that address falls through to MIB + 0x2020 like every
    // uncovered one. Addresses already in the second MiB come back unchanged.
    const Case cases[] = {
        {&converted, 0x1E24, MIB + 0x1CD8},     // row 3
        {&converted, 0x201F, MIB + 0x1ED3},     // row 3's last byte
        {&converted, 0x2020, MIB + 0x2020},     // between rows 3 and 4
        {&converted, 0xA86, MIB + 0xA86},       // covered by no row
        {&converted, 0xFF2A7, MIB + 0xFF2A7 - 0xFD586 + 0xFD3F8},
        {&converted, MIB, MIB},                 // the second MiB is addressed as it is
        {&converted, MIB + 0x1234, MIB + 0x1234},
        {&plain, 0x1E24, 0x1E24},               // 2 MiB without "J": an ordinary image
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rom::regions::source(*c.image, c.address), c.expected) << std::hex << c.address;
    }
    // A 1 MiB image is not treated as converted even with J at $1F0, so the address passes
    // through.
    Bytes one_mib(MIB);
    one_mib[0x1F0] = 0x4A;
    EXPECT_EQ(rom::regions::source(one_mib, 0x1E24), 0x1E24u);
}

// The built-in tables must obey every order rule of check yet fall short of what complete demands,
// which is why prepare refuses the Japanese dump below.
TEST(Tables, BuiltInTablesKeepTheOrderRulesButAreIncomplete) {
    const auto& t = rom::regions::tables();
    auto ok = rom::regions::check(t);
    EXPECT_TRUE(ok.has_value()) << ok.error();
    EXPECT_FALSE(rom::regions::complete(t));
    ASSERT_EQ(t.extra_word_fixups.size(), 2u);
}

// A table of the full size: 647 contiguous rows covering $FAE60 bytes and
// 2179 fix-ups.
struct FullTables {
    std::vector<Relocation> rows;
    std::vector<std::uint32_t> fixups;
    std::vector<std::uint32_t> extra{0x1D5A, 0xA5D8};

    FullTables() {
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < rom::regions::RELOCATION_ROWS; ++i) {
            // Every row is 1588 bytes except the last, which is 1832: 646 × 1588 + 1832 = 1027680
            // = $FAE60. jp_start equals us_start, so the rows are identity maps that only supply
            // the counts and the coverage.
            const std::uint32_t n = i + 1 < rom::regions::RELOCATION_ROWS ? 1588 : 1832;
            rows.push_back({at, at + n, at});
            at += n;
        }
        // Fix-ups are consecutive even words from $24E; the 2179th lands at $24E + 2 × 2178 =
        // $1352, well inside the range check accepts.
        for (std::uint32_t i = 0; i < rom::regions::WORD_FIXUP_COUNT; ++i) fixups.push_back(0x24E + 2 * i);
    }
    Tables tables() const { return {rows, fixups, extra}; }
};

// complete counts rows, fix-ups and the bytes the rows cover. Each variant below breaks just one
// of these; the last trims two bytes of coverage while keeping every row.
TEST(Tables, CompleteOnlyWithEveryRowAndFixup) {
    FullTables full;
    EXPECT_TRUE(rom::regions::complete(full.tables()));
    EXPECT_TRUE(rom::regions::check(full.tables()).has_value());

    FullTables short_rows;
    short_rows.rows.pop_back();
    EXPECT_FALSE(rom::regions::complete(short_rows.tables()));
    FullTables short_fixups;
    short_fixups.fixups.pop_back();
    EXPECT_FALSE(rom::regions::complete(short_fixups.tables()));
    FullTables less_covered;
    less_covered.rows.back().us_end -= 2;
    EXPECT_FALSE(rom::regions::complete(less_covered.tables()));
}

// check reports only the first rule it finds broken, with addresses written as $ and six lowercase
// hex digits.
TEST(Tables, CheckNamesTheFirstBrokenRule) {
    struct Case {
        const char* name;
        std::vector<Relocation> rows;
        std::vector<std::uint32_t> fixups;
        std::vector<std::uint32_t> extra;
        std::string message;
    };
    // Bounds traced: {0x10, 0x10} covers nothing, us_end 0x100001 passes $100000, and the Japanese
    // side 0xFFF0 + 0x100 ends past it too. Rows must rise on both sides: row 1 starting at 0xFF
    // while row 0 ends at 0x100 overlaps. Fix-ups must be even and strictly rising, so a repeat
    // fails just as a drop does.
    const Case cases[] = {
        {"empty row", {{0x10, 0x10, 0}}, {}, {}, "relocation row 0 is empty or leaves the MiB"},
        {"row past the MiB", {{0xFFF00, 0x100001, 0}}, {}, {}, "relocation row 0 is empty or leaves the MiB"},
        {"Japanese side past the MiB", {{0x0, 0x100, 0xFFFF0}}, {}, {},
         "relocation row 0 is empty or leaves the MiB"},
        {"overlap on the US side", {{0x0, 0x100, 0x0}, {0xFF, 0x200, 0x100}}, {}, {},
         "relocation row 1 is out of order or overlaps row 0"},
        {"overlap on the JP side", {{0x0, 0x100, 0x0}, {0x100, 0x200, 0xFF}}, {}, {},
         "relocation row 1 is out of order or overlaps row 0"},
        {"descending", {{0x200, 0x300, 0x200}, {0x0, 0x100, 0x300}}, {}, {},
         "relocation row 1 is out of order or overlaps row 0"},
        {"odd fix-up", {}, {0x250, 0x253}, {}, "word fix-up 1 at $000253 is odd, out of order or outside the code"},
        {"repeated fix-up", {}, {0x250, 0x250}, {}, "word fix-up 1 at $000250 is odd, out of order or outside the code"},
        {"fix-up below the code", {}, {0x24C}, {}, "word fix-up 0 at $00024c is odd, out of order or outside the code"},
        {"fix-up past the code", {}, {0x39C5C}, {}, "word fix-up 0 at $039c5c is odd, out of order or outside the code"},
        {"odd extra fix-up", {}, {}, {0x1D5B}, "extra word fix-up at $001d5b is odd or outside the code"},
    };
    for (const auto& c : cases) {
        auto r = rom::regions::check({c.rows, c.fixups, c.extra});
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // $24E and $39C5A pass while $24C and $39C5C fail, so these two are the lowest and highest
    // fix-up places check accepts; ROWS must pass as well.
    const std::vector<std::uint32_t> edges{0x24E, 0x39C5A};
    EXPECT_TRUE(rom::regions::check({ROWS, edges, {}}).has_value());
}

class Rebuild : public ::testing::Test {
protected:
    Bytes dump = patterned_dump();
    // Five consecutive fix-up words at $300..$309, inside row 0, which maps $0..$A86 onto itself.
    std::vector<std::uint32_t> fixups{0x300, 0x302, 0x304, 0x306, 0x308};
    std::vector<std::uint32_t> extra{0x1D5A, 0xA5D8};

    // Records a failure through EXPECT and returns an empty image, so the caller's size or index
    // checks fail next.
    Bytes rebuilt() {
        auto r = rom::regions::rebuild(dump, {ROWS, fixups, extra});
        EXPECT_TRUE(r.has_value()) << r.error();
        return r.value_or(Bytes{});
    }
};

TEST_F(Rebuild, CopiesRowsKeepsUncoveredBytesAndAppendsTheDump) {
    const Bytes out = rebuilt();
    ASSERT_EQ(out.size(), 2 * MIB);
    EXPECT_TRUE(rom::regions::is_converted(out));
    // The dump is appended unchanged as the second MiB.
    EXPECT_TRUE(std::equal(dump.begin(), dump.end(), out.begin() + MIB));
    for (const auto& row : ROWS) {
        for (std::uint32_t a = row.us_start; a < row.us_end; a += 61) {
            // Samples every 61st byte of each row, skipping the header (checked below) and the
            // fix-up words, whose values rebuild rewrites. a − 0x1D5A < 2 wraps around for smaller
            // a, so it holds only for 0x1D5A and 0x1D5B.
            if ((a >= 0x100 && a < 0x200) || (a >= 0x300 && a < 0x30A) || a - 0x1D5A < 2 || a - 0xA5D8 < 2) continue;
            ASSERT_EQ(out[a], dump[row.jp_start + (a - row.us_start)]) << std::hex << a;
        }
    }
    // Each address lies at a row's exclusive end or in a gap: 0x50000 sits between $20100 and
    // $B0E34, and 0xFFFFF lies past the last row's end $FF2A8. Such bytes keep the dump's value at
    // the same offset.
    for (std::uint32_t a : {0xA86u, 0xBCCu, 0x2020u, 0x8028u, 0x50000u, 0xFFFFFu}) {
        EXPECT_EQ(out[a], dump[a]) << std::hex << a;  // no row covers these
    }
    for (std::uint32_t a = 0x100; a < 0x200; ++a) ASSERT_EQ(out[a], dump[a]) << "header byte " << std::hex << a;
}

TEST_F(Rebuild, TranslatesFixupWordsAfterTheRowsAreCopied) {
    // Row 0 maps $0..$A86 onto itself, so the fix-up places read the dump's words.
    struct Case {
        std::uint32_t place;
        std::uint16_t stored;
        std::uint16_t expected;
    };
    // 0x1CD8 is both row 2's Japanese end and row 3's Japanese start; the fixed pair maps it to
    // row 2's end $1E18, not to row 3's start $1E24. 0xA20C is row 6's Japanese end and goes to
    // its end $A62E. 0x0A90 lies in row 1 {0xB86, 0xBCC, 0xA86} and becomes 0xB86 + 0xA. 0xF004
    // lies in row 7 and becomes $20004, which the 16-bit word cuts to 0x0004.
    const Case cases[] = {
        {0x300, 0x1CD8, 0x1E18},  // the fixed pair wins over row 3's $1E24
        {0x302, 0xA20C, 0xA62E},
        {0x304, 0x0A90, 0x0B90},  // row 1
        {0x306, 0xF004, 0x0004},  // $20004 cut to 16 bits
        {0x308, 0x8100, 0x8100},  // no row holds it
    };
    // Row 0 is an identity map, so each stored word reaches the same place in the first MiB before
    // rebuild translates it.
    for (const auto& c : cases) put_word(dump, c.place, c.stored);
    // $1D5A lies in row 2 ($C0C.. from $ACC); $A5D8 in row 11 ($A42E.. from $A00C).
    put_word(dump, 0xACC + (0x1D5A - 0xC0C), 0x1CDA);
    put_word(dump, 0xA00C + (0xA5D8 - 0xA42E), 0x2000);
    // Translation runs after the copy, so a fix-up place inside a moved row still ends up with its
    // translated word.
    const Bytes out = rebuilt();
    for (const auto& c : cases) EXPECT_EQ(get_word(out, c.place), c.expected) << std::hex << c.place;
    EXPECT_EQ(get_word(out, 0x1D5A), 0x1E26);  // row 3: $1CDA → $1E26
    EXPECT_EQ(get_word(out, 0xA5D8), 0x2156);  // row 4: $2000 → $202C + $12A
}

// An overlapping table is refused with check's own message, and a dump one byte short of a MiB is
// refused too.
TEST_F(Rebuild, RefusesBrokenTablesAndWrongSizes) {
    const std::vector<Relocation> overlapping{{0x0, 0x100, 0x0}, {0x80, 0x200, 0x100}};
    auto r = rom::regions::rebuild(dump, {overlapping, fixups, extra});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "relocation row 1 is out of order or overlaps row 0");
    Bytes small(MIB - 1);
    EXPECT_FALSE(rom::regions::rebuild(small, {ROWS, fixups, extra}).has_value());
}

}  // namespace

#include "support/cart/cartridge.hpp"

namespace {

using rom::regions::Region;
using support::Cartridge;
using support::Release;

// The reply identify gives for images of the wrong shape: a wrong size, 2 MiB without the mark, or
// a changed header byte.
const std::string CHOOSE = "Choose a plain 1 MiB Sorvane III US or EU retail cartridge image (.bin).";

// A converted image: a first MiB with "J" at $1F0, then the Japanese dump.
Bytes converted_image() {
    // The first MiB is zero apart from the J mark, which is enough for identify to take the image
    // as converted Japanese and for prepare to pass it through.
    Bytes out(MIB);
    out[0x1F0] = 0x4A;
    const Bytes jp = Cartridge().image(Release::jp);
    out.insert(out.end(), jp.begin(), jp.end());
    return out;
}

// The region is compared only when message is empty; failing cases carry NorthAmerican just to
// fill the field.
TEST(Identify, RecognisesTheThreeReleasesAndRefusesEverythingElse) {
    // identify refuses this image even though its CRC is the US one, so the bytes at $100 are
    // checked as well as the CRC.
    Bytes no_header = Cartridge().raw();
    no_header[0x100] = 'X';
    support::force_crc(no_header, support::CRC_PATCH, support::release_crc(Release::us));
    // A CRC matching no release gets its own message, which prints that CRC as eight lowercase hex
    // digits.
    Bytes other_crc = Cartridge().raw();
    support::force_crc(other_crc, support::CRC_PATCH, 0x00ABCDEF);
    // Both one byte short and 2 MiB without J fall back to CHOOSE.
    Bytes short_image = Cartridge().image();
    short_image.pop_back();
    Bytes two_plain = Cartridge().image();
    two_plain.resize(2 * MIB);

    struct Case {
        const char* name;
        Bytes image;
        Region region;
        std::string message;
    };
    const Case cases[] = {
        {"US", Cartridge().image(Release::us), Region::NorthAmerican, ""},
        {"EU", Cartridge().image(Release::eu), Region::European, ""},
        {"JP", Cartridge().image(Release::jp), Region::Japanese, ""},
        {"converted JP", converted_image(), Region::Japanese, ""},
        {"no TOHL, US CRC", no_header, Region::NorthAmerican, CHOOSE},
        {"unknown CRC", other_crc, Region::NorthAmerican,
         "Unsupported ROM (CRC32 00abcdef). Supported retail dumps: US 5381506f, EU 0b6d3eb5. "
         "Use a plain binary dump without a copier header or interleaving."},
        {"one byte short", short_image, Region::NorthAmerican, CHOOSE},
        {"2 MiB without J", two_plain, Region::NorthAmerican, CHOOSE},
        {"empty", Bytes{}, Region::NorthAmerican, CHOOSE},
    };
    for (const auto& c : cases) {
        auto r = rom::regions::identify(c.image);
        if (c.message.empty()) {
            ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error();
            EXPECT_EQ(*r, c.region) << c.name;
        } else {
            ASSERT_FALSE(r.has_value()) << c.name;
            EXPECT_EQ(r.error(), c.message) << c.name;
        }
    }
}

// Ready images come back byte for byte. The Japanese dump would need rebuild with complete tables,
// and the built-in ones are not complete.
TEST(Prepare, PassesReadyImagesThroughAndRefusesTheJapaneseDumpWithoutFullTables) {
    for (const Bytes& ready : {Cartridge().image(Release::us), Cartridge().image(Release::eu), converted_image()}) {
        auto r = rom::regions::prepare(ready);
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(*r, ready);
    }
    auto jp = rom::regions::prepare(Cartridge().image(Release::jp));
    ASSERT_FALSE(jp.has_value());
    EXPECT_EQ(jp.error(),
              "The Japanese release cannot be rebuilt by this build: its relocation data is incomplete. "
              "Use the US or EU cartridge image.");
    Bytes bad = Cartridge().raw();
    // Only the 23-character prefix is compared, because the CRC printed after it depends on the
    // raw image.
    EXPECT_EQ(rom::regions::prepare(bad).error().substr(0, 23), "Unsupported ROM (CRC32 ");
}

}  // namespace
