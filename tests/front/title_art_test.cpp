/*
 * Tests the builders that turn the front preset image into title and options art and the
 * operations that change that art afterwards. TitleArt::title and TitleArt::options read target
 * colours, lookup tables, plane words in VRAM and sprite entries, and return either the art or an
 * error message. text, scrolling_menu, fade_in and animate then work on a copy of the title art.
 * title() builds that art once for the whole file, and shown() renders it after fade_in has run to
 * completion. Rendered frames are pinned by golden checksums, and truncated or patched images
 * check that every failing read reports its message.
 */
#include "front/title_art.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"
#include "support/cart/presets/video.hpp"
#include "support/video/golden.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace front = support::front;
namespace video = support::video;
using title_art::TitleArt;
using Image = std::vector<std::uint8_t>;

// Every test reads the same shared preset image.
const Image& image() { return support::preset_image("front"); }

// Built once: the art is large and every case starts from a copy.
const TitleArt& title() {
    // The static lambda runs once. Throwing here makes every test that needs the title fail with
    // the loader's message.
    static const auto art = [] {
        auto built = TitleArt::title(image());
        if (!built) throw std::runtime_error(built.error());
        return std::make_unique<TitleArt>(*std::move(built));
    }();
    return *art;
}

std::uint16_t vram_word(const vdp::Vdp& v, std::size_t a) {
    // Reads a big-endian word. Both byte addresses are masked to 16 bits, so a word at 0xFFFF
    // takes its low byte from address 0, matching how text writes wrap.
    return static_cast<std::uint16_t>(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
}

// The art shown at its full colours.
render::Frame shown(TitleArt art) {
    // fade_in returns true while it still changed something. Looping until it returns false leaves
    // cram equal to target, so the frame shows the final colours.
    while (art.fade_in()) {
    }
    render::Frame frame;
    art.vdp.render(frame, render::Fade::In(14));
    return frame;
}

// These are the seven menu labels. The scrolling-menu cases take the first count of them.
const std::string_view MAIN[] = {"NEW GAME", "CONTINUE", "PRACTICE", "OPTIONS", "ACHIEVEMENTS", "STATISTICS", "QUIT"};

TEST(TitleArt, TitleLoadsThePictureItsTablesAndTheLogoSprites) {
    const TitleArt& art = title();
    // The title palette is set 2 (palettes 7, 6, 5, 4) with two colours of its own.
    const unsigned lines[4] = {7, 6, 5, 4};
    for (unsigned c = 0; c < 64; ++c) {
        const std::uint16_t want = c == 0 ? 0x0200 : c == 47 ? 0x0644 : video::palette_word(lines[c / 16], c % 16);
        EXPECT_EQ(art.target[c], want) << c;
        EXPECT_EQ(art.vdp.cram[c], 0) << c;
    }
    for (unsigned i = 0; i < 128; ++i) EXPECT_EQ(art.char_map[i], video::char_tile(i)) << i;
    for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(art.shade[i], front::shade(i)) << i;
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(art.flash[i], front::flash(i)) << i;
        EXPECT_EQ(art.cycle[i], front::cycle(i)) << i;
    }
    EXPECT_EQ(art.counter, 0);
    // The title gives every scan line the same scroll pair, {12, 0}.
    for (const auto& line : art.vdp.hscroll) EXPECT_EQ(line, (std::array<std::int16_t, 2>{12, 0}));
    for (unsigned k = 0; k < 21; ++k) EXPECT_EQ(art.vdp.sprites[k], front::title_sprite(k)) << k;
    // The entry after the 21 logo sprites is left default.
    EXPECT_EQ(art.vdp.sprites[21], (title_art::Entry{}));
    // The picture on plane B from row 8, column 16: base $4000, then the
    // header's tile base, then the cell.
    for (unsigned i : {0u, 1u, 7u, 23u, 24u, 287u}) {
        // Plane rows are 128 bytes apart and cells are 2 bytes. Picture cell i therefore sits at
        // row i / PICTURE_WIDTH and column i % PICTURE_WIDTH from 0xE420.
        const std::size_t at = 0xE420 + 128 * (i / front::PICTURE_WIDTH) + 2 * (i % front::PICTURE_WIDTH);
        EXPECT_EQ(vram_word(art.vdp, at), 0x4000 + front::BACKGROUND_TILE + front::picture_cell(i)) << i;
    }
    // The start text and the line under the picture through the character map.
    for (std::size_t i = 0; i < front::START.size(); ++i) {
        // The start text takes one word per character, from 0xCA1C onward.
        EXPECT_EQ(vram_word(art.vdp, 0xCA1C + 2 * i), front::TEXT_BASE + video::char_tile(static_cast<std::uint8_t>(front::START[i]))) << i;
    }
    // The background's tiles where its block says, the title logo's from tile 64.
    const auto background = video::tiles_of(1, [](unsigned, unsigned x, unsigned y) {
        // This expected pattern gives each pixel a value from 1 to 15, so no pixel of the
        // background is 0.
        return static_cast<std::uint8_t>(((x + y) / 2) % 15 + 1);
    });
    // Tiles are 32 bytes, so tile n starts at byte 32 * n.
    EXPECT_TRUE(std::equal(background.begin(), background.end(), art.vdp.vram.begin() + 32 * front::BACKGROUND_TILE));
    const auto logo_tile = video::tile_bytes(video::RESIDENT_FIRST, video::resident_pixel);
    EXPECT_TRUE(std::equal(logo_tile.begin(), logo_tile.end(), art.vdp.vram.begin() + 32 * 64));
    support::expect_golden(shown(art), 0xd0fab668f78b6135ULL, "title_art_title");
}

TEST(TitleArt, OptionsBackgroundComesFromTheTitlePicture) {
    auto built = TitleArt::options(image());
    ASSERT_TRUE(built) << built.error();
    const auto art = std::make_unique<TitleArt>(*std::move(built));
    const unsigned lines[4] = {3, 2, 1, 0};  // set 4
    for (unsigned c = 0; c < 64; ++c) {
        std::uint16_t want = video::palette_word(lines[c / 16], c % 16);
        if (c == 0) want = 0x0400;
        if (c == 27) want = 0x0666;
        if (c == 61) want = 0x0006;
        EXPECT_EQ(art->target[c], want) << c;
        EXPECT_EQ(art->vdp.cram[c], 0) << c;
    }
    // Options has no horizontal scroll, unlike the title's 12 on every line.
    EXPECT_EQ(art->vdp.backdrop, 1);
    for (const auto& line : art->vdp.hscroll) EXPECT_EQ(line, (std::array<std::int16_t, 2>{0, 0}));
    // The picture on colour line 3 with priority.
    EXPECT_EQ(vram_word(art->vdp, 0xE420), 0xE000 + front::BACKGROUND_TILE + front::picture_cell(0));
    // The bytes from 0x8600 to 0x87FF are all set to 0xFF.
    EXPECT_TRUE(std::all_of(art->vdp.vram.begin() + 0x8600, art->vdp.vram.begin() + 0x8800, [](auto b) { return b == 0xFF; }));
    // These four reads check the word on each side of two edges in plane words starting at 0xC000.
    // Row 0 changes between columns 3 and 4, and row 15 changes between columns 25 and 26.
    EXPECT_EQ(vram_word(art->vdp, 0xC000 + 2 * 3), 0);
    EXPECT_EQ(vram_word(art->vdp, 0xC000 + 2 * 4), 0x8000);
    EXPECT_EQ(vram_word(art->vdp, 0xC000 + 15 * 128 + 2 * 25), 0x8000);
    EXPECT_EQ(vram_word(art->vdp, 0xC000 + 15 * 128 + 2 * 26), 0);
    EXPECT_EQ(vram_word(art->vdp, 0xC000 + 20 * 128 + 2 * 14), 0);  // the start text is gone
    // Map 0 moved by $2006 with base $4280; map 1 moved likewise, its
    // priority bit cleared.
    EXPECT_EQ(vram_word(art->vdp, 0xC10C + 0x2006 + 2 * 5), 0x4280 + 5);
    EXPECT_EQ(vram_word(art->vdp, 0xC310 + 0x2006 + 2 * 5), 0x2100 + 5);
    // Logo sprites 6 to 20 have word 2 raised by 0x2000 and word 3 lowered by 12. Only sprites 14
    // and 20 also change the low byte of word 1, to 15 and 21.
    for (unsigned k = 6; k < 21; ++k) {
        auto want = front::title_sprite(k);
        want[2] = static_cast<std::uint16_t>(want[2] + 0x2000);
        want[3] = static_cast<std::uint16_t>(want[3] - 12);
        if (k == 14) want[1] = static_cast<std::uint16_t>((want[1] & 0xFF00) | 15);
        if (k == 20) want[1] = static_cast<std::uint16_t>((want[1] & 0xFF00) | 21);
        EXPECT_EQ(art->vdp.sprites[k], want) << k;
    }
    // Thirty-six added sprites form a 6 by 6 grid. Word 0 is 128 + 32 * row and word 3 is 128 + 8
    // * (4 + 5 * column). Word 1's low byte counts 22 + j, except the last sprite, which has 0.
    // For example, j = 7 gives word 0 = 160, word 3 = 200 and word 1 = 0x0F1D.
    for (unsigned j = 0; j < 36; ++j) {
        const title_art::Entry want{static_cast<std::uint16_t>(32 * (j / 6) + 128),
                                    static_cast<std::uint16_t>(j == 35 ? 0x0F00 : 0x0F00 + 22 + j), 0x6430,
                                    static_cast<std::uint16_t>(8 * (4 + 5 * (j % 6)) + 128)};
        EXPECT_EQ(art->vdp.sprites[21 + j], want) << j;
    }
    support::expect_golden(shown(*art), 0x1a51bfd7e1c08b2fULL, "title_art_options");
}

TEST(TitleArt, TextWritesThroughTheCharacterMapAndWrapsAt64KiB) {
    auto art = std::make_unique<TitleArt>(title());
    Image patched = image();
    // A 3x2 block at VRAM $FFFC: its second cell wraps to $0000, its second
    // row to $007C; bytes above 127 use the map's lower half.
    support::put_long(patched, front::START_TEXT, 0x7FFC0003);
    support::put_word(patched, front::START_TEXT + 4, 0x2001);
    support::put_word(patched, front::START_TEXT + 6, 2);
    support::put_word(patched, front::START_TEXT + 8, 1);
    // The last two bytes check that only the low seven bits choose a map entry: 'C' | 0x80 maps as
    // 'C', and 0xFF maps as 0x7F.
    const std::uint8_t text[6] = {'A', 'B', 'C' | 0x80, 'D', 'E', 0xFF};
    for (unsigned i = 0; i < 6; ++i) patched[front::START_TEXT + 10 + i] = text[i];
    // text() writes the block described at START_TEXT in the patched image rather than the one in
    // the art's own source.
    ASSERT_TRUE(art->text(patched, front::START_TEXT));
    const std::size_t at[6] = {0xFFFC, 0xFFFE, 0x0000, 0x007C, 0x007E, 0x0080};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(vram_word(art->vdp, at[i]), 0x2001 + video::char_tile(text[i] & 0x7F)) << i;
}

// top is the first item in the window, visible is the number of rows asked for, up and down say
// which arrows should be drawn, and cursor_y is the cursor sprite's word 0.
struct MenuCase {
    std::size_t count, top, visible, selected;
    bool up, down;
    std::uint16_t cursor_y;  // sprite y
};

TEST(TitleArt, ScrollingMenuDrawsItsBandCursorAndArrows) {
    // With three rows, cursor_y is 128 + 145 + 16 times the selection's row in the window.
    const MenuCase cases[] = {
        {7, 0, 3, 0, false, true, 128 + 145},
        {7, 0, 3, 2, false, true, 128 + 145 + 32},
        {7, 4, 3, 6, true, false, 128 + 145 + 32},
        {7, 2, 3, 3, true, true, 128 + 145 + 16},
        {7, 2, 3, 1, true, true, 128 + 145},  // a selection above the window puts the cursor on the first row
        {2, 0, 3, 1, false, false, 128 + 145 + 16},
        {6, 0, 7, 5, false, false, 128 + 113 + 80},  // seven rows: the band starts on line 112
        {6, 0, 0, 0, false, true, 128 + 161},        // no rows counts as one
        {6, 0, 12, 0, false, false, 128 + 113},      // at most seven
    };
    const auto frame_header = front::MENU_VRAM;
    for (const MenuCase& c : cases) {
        auto art = std::make_unique<TitleArt>(title());
        const auto r = art->scrolling_menu(image(), std::span(MAIN).first(c.count), c.top, c.visible, c.selected);
        ASSERT_TRUE(r) << r.error();
        // The row count n is visible clamped to 1 through 7. The band starts on line t = 168 - 8n:
        // three rows start it on 144, seven on 112. It covers 16n lines, which have scroll 0 while
        // all other lines keep 12.
        const std::size_t n = std::clamp<std::size_t>(c.visible, 1, 7);
        const std::size_t t = 168 - 8 * n;
        for (std::size_t line = 0; line < 224; ++line) {
            const bool band = line >= t && line < t + 16 * n;
            EXPECT_EQ(art->vdp.hscroll[line][0], band ? 0 : 12) << line;
        }
        EXPECT_EQ(art->vdp.sprites[0], (title_art::Entry{c.cursor_y, 0x0401, 0x8068, 140})) << c.top << " " << c.selected;
        // Eight lines make one 128-byte plane row, so line t is at 16 * t bytes. For t = 144 that
        // is 0x900, which is row 18. The column comes from MENU_VRAM's low seven bits.
        const std::size_t w = 0xC000 + 16 * t + (frame_header & 0x7F);
        // With one row both arrows share a cell, and the lower one is written last.
        if (n > 1) {
            // Arrows sit three cells left of the first row. Rows are two plane rows, or 256 bytes,
            // apart.
            EXPECT_EQ(vram_word(art->vdp, w - 6), c.up ? front::TEXT_BASE + 0x440 : 0) << c.count << " " << c.top;
        }
        EXPECT_EQ(vram_word(art->vdp, w + 256 * (n - 1) - 6), c.down ? front::TEXT_BASE + 0x441 : 0) << c.count << " " << c.top;
        const std::uint16_t blank = front::TEXT_BASE | video::char_tile(' ');
        // Each row starts with a blank cell, and its text begins one cell to the right. Rows past
        // the item count keep only the leading blank checked.
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_EQ(vram_word(art->vdp, w + 256 * k), blank);
            if (c.top + k >= c.count) continue;
            const std::string_view item = MAIN[c.top + k];
            for (std::size_t i = 0; i < item.size(); ++i) {
                EXPECT_EQ(vram_word(art->vdp, w + 256 * k + 2 * (i + 1)), front::TEXT_BASE | video::char_tile(static_cast<std::uint8_t>(item[i])));
            }
            if (k + 1 < n) {
                EXPECT_EQ(vram_word(art->vdp, w + 256 * k + 128), blank) << "the row between items is blank";
            }
        }
    }
    // The arrows in colour 11 on rows 2 to 4.
    auto art = std::make_unique<TitleArt>(title());
    // The arrow tiles are read from 0x8800: tile 0 holds the up arrow and tile 1 the down arrow.
    ASSERT_TRUE(art->scrolling_menu(image(), MAIN, 0, 3, 0));
    // Turns one 8-pixel tile row into text: '#' for colour 11, '.' for 0 and '?' for anything
    // else. Even x is the high nibble.
    const auto row = [&](unsigned tile, unsigned r) {
        std::string out;
        for (unsigned x = 0; x < 8; ++x) {
            const std::uint8_t b = art->vdp.vram[0x8800 + 32 * tile + 4 * r + x / 2];
            out += ((x % 2 == 0 ? b >> 4 : b & 15) == 11) ? '#' : (((x % 2 == 0 ? b >> 4 : b & 15) == 0) ? '.' : '?');
        }
        return out;
    };
    const char* up[8] = {"........", "........", "...#....", "..###...", ".#####..", "........", "........", "........"};
    const char* down[8] = {"........", "........", ".#####..", "..###...", "...#....", "........", "........", "........"};
    for (unsigned r = 0; r < 8; ++r) {
        EXPECT_EQ(row(0, r), up[r]) << r;
        EXPECT_EQ(row(1, r), down[r]) << r;
    }
    support::expect_golden(shown(*art), 0x4002c1b613d3fc83ULL, "title_art_menu");
}

TEST(TitleArt, FadeInStepsEachComponentTowardTheTarget) {
    struct Case {
        std::uint16_t from, to;
        int calls;
    };
    // Each nibble moves one step per call toward its target, in either direction, so the call
    // count is the largest nibble distance. For 0x0A0C to 0x060F the distances are 4, 0 and 3,
    // which gives 4 calls. 0x0000 to 0x0200 takes 2 calls, and equal colours take none.
    const Case cases[] = {{0x0000, 0x0EEE, 14}, {0x0000, 0x0200, 2}, {0x0EEE, 0x0000, 14}, {0x0A0C, 0x060F, 4},
                          {0x0123, 0x0123, 0}};
    for (const Case& c : cases) {
        auto art = std::make_unique<TitleArt>();
        art->vdp.cram.fill(0);
        art->target.fill(0);
        art->vdp.cram[33] = c.from;
        art->target[33] = c.to;
        int calls = 0;
        while (art->fade_in()) ++calls;
        EXPECT_EQ(calls, c.calls) << std::hex << c.from << " " << c.to;
        EXPECT_EQ(art->vdp.cram[33], c.to);
    }
}

TEST(TitleArt, AnimateRunsItsTimeline) {
    auto art = std::make_unique<TitleArt>(title());
    // Animation starts from the finished colours, as after a full fade-in.
    art->vdp.cram = art->target;
    const auto start = art->vdp;
    std::array<std::uint16_t, 32> stepped{};
    // This holds one fade_step of each of colours 16 to 47 toward the shade table. Call 80 must
    // produce exactly this.
    for (unsigned i = 0; i < 32; ++i) stepped[i] = render::fade_step(start.cram[16 + i], front::shade(i));
    for (unsigned call = 0; call < 400; ++call) {
        // The frame counter grows by 3 per call, so colour 27 follows cycle((3 * call >> 1) & 15).
        // At call 5 that is cycle(7).
        const std::uint16_t frame_counter = static_cast<std::uint16_t>(3 * call);
        art->animate(frame_counter);
        const unsigned k = call;
        EXPECT_EQ(art->counter, call + 1);
        EXPECT_EQ(art->vdp.cram[27], front::cycle((frame_counter >> 1) & 15)) << k;
        // Calls 0 to 79 change no colour from 16 to 47 except 27.
        if (k < 80) {
            for (unsigned c = 16; c < 48; ++c) {
                if (c == 27) continue;
                EXPECT_EQ(art->vdp.cram[c], start.cram[c]) << k << " " << c;
            }
        }
        if (k == 80) {
            for (unsigned c = 16; c < 48; ++c) {
                if (c == 27) continue;
                EXPECT_EQ(art->vdp.cram[c], stepped[c - 16]) << c;
            }
        }
        // During calls 321 to 352 the colours show the flash table, bit 15 of word 2 is set on
        // sprites 6 and 14 but not 15, and sprite 6's word 3 has not moved yet.
        if (k >= 321 && k <= 352) {
            for (unsigned c = 16; c < 48; ++c) {
                if (c == 27) continue;
                EXPECT_EQ(art->vdp.cram[c], front::flash(c % 16)) << k << " " << c;
            }
            EXPECT_EQ(art->vdp.sprites[6][2] & 0x8000, 0x8000);
            EXPECT_EQ(art->vdp.sprites[14][2] & 0x8000, 0x8000);
            EXPECT_EQ(art->vdp.sprites[15][2] & 0x8000, 0);
            EXPECT_EQ(art->vdp.sprites[6][3], start.sprites[6][3]);
        }
    }
    // Twelve one-pixel slides on the even ticks 354..376.
    for (unsigned e = 6; e <= 20; ++e) {
        EXPECT_EQ(art->vdp.sprites[e][3], start.sprites[e][3] - 12) << e;
        EXPECT_EQ(art->vdp.sprites[e][2], start.sprites[e][2] | 0x8000) << e;
    }
    EXPECT_EQ(art->vdp.sprites[14][1] & 0xFF, 15);
    EXPECT_EQ(art->vdp.hscroll[0][0], 24);
    EXPECT_EQ(art->vdp.hscroll[135][0], 24);
    EXPECT_EQ(art->vdp.hscroll[136][0], 12);
    EXPECT_EQ(art->vdp.hscroll[135][1], 0);
    EXPECT_EQ(art->vdp.cram[45], 0x000E);
    render::Frame frame;
    art->vdp.render(frame, render::Fade::In(14));
    support::expect_golden(frame, 0xd1121139e7c55b92ULL, "title_art_animated");
}

TEST(TitleArt, LogoSpritesMoveOnlyTheFifteen) {
    // Only entries 6 to 20 move: word 0 by -200 and word 3 by +0x10. Entries 0 to 5 come back as
    // the image holds them.
    const auto sprites = title_art::logo_sprites(image(), -200, 0x10);
    ASSERT_TRUE(sprites) << sprites.error();
    for (unsigned k = 0; k < 21; ++k) {
        auto want = front::title_sprite(k);
        if (k >= 6) {
            want[0] = static_cast<std::uint16_t>(want[0] - 200);
            want[3] = static_cast<std::uint16_t>(want[3] + 0x10);
        }
        EXPECT_EQ((*sprites)[k], want) << k;
    }
}

// Every failing read ends the operation with its message.
TEST(TitleArt, BadImagesEndInAMessage) {
    // Each patch runs on a fresh copy of the image.
    const auto patched = [](auto patch) {
        Image out = image();
        patch(out);
        return out;
    };
    // Reads a big-endian 32-bit value from the unpatched image.
    const auto pointer_at = [](std::uint32_t at) {
        const Image& i = image();
        return std::uint32_t{i[at]} << 24 | std::uint32_t{i[at + 1]} << 16 | std::uint32_t{i[at + 2]} << 8 | i[at + 3];
    };
    struct Case {
        std::string what;
        Image image;
        std::string message;
    };
    const Image& full = image();
    const auto cut = [&](std::size_t n) { return Image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)); };
    // Map 0's address is read from the image, so its patch lands on the word 8 bytes into that
    // map.
    const std::uint32_t map0 = pointer_at(front::LOGO_MAP0);
    // Each cut length is one byte past or short of a read. Cutting at 0x4961 fails at the font
    // map, while 0x4962 passes it and fails at the word at 0x7b32.
    const Case cases[] = {
        {"no character map", cut(0x4961), "font map"},
        {"no colour tables", cut(0x4962), "truncated ROM word at $007b32"},
        {"half the cycle", cut(0x7C50), "truncated ROM word at $007c50"},
        {"no palette set", cut(0x41F1C), "truncated ROM byte at $041f22"},
        {"a start text too large", patched([](Image& i) { support::put_long(i, front::START_TEXT + 6, 0xFFFFFFFF); }),
         "text $09080 truncated"},
        {"a foot text too large", patched([](Image& i) { support::put_long(i, front::FOOT_TEXT + 6, 0x00FF0FFF); }),
         "text $090b8 truncated"},
        {"map 0 too large", patched([&](Image& i) { support::put_word(i, map0 + 8, 0xFFFF); }), "logo map 0 truncated"},
        {"map 1 at the end", patched([](Image& i) {
             // Map 1 is moved to 0xFFFF0 with a header written there, so reading its cells runs
             // past the image.
             support::put_long(i, front::LOGO_MAP1, 0xFFFF0);
             support::put_long(i, 0xFFFF0, 0x40000003);
             support::put_word(i, 0xFFFF6, 3);
         }),
         "logo map 1 truncated"},
        {"a 1-bit block past the end", patched([](Image& i) { support::put_long(i, front::FIRST_ONE_BPP, 0xFFFFC); }),
         "1bpp art $0ffffc truncated"},
        {"logo art outside", patched([](Image& i) { support::put_long(i, front::LOGO_ART, 0x200000); }),
         "truncated data at $200004"},
        {"moving sprites outside", patched([](Image& i) { support::put_long(i, front::MOVING_SPRITES, 0xFFFF8); }),
         "truncated ROM word at $100000"},
    };
    for (const Case& c : cases) {
        // Every case must fail with exactly its message.
        const auto art = TitleArt::title(c.image);
        ASSERT_FALSE(art) << c.what;
        EXPECT_EQ(art.error(), c.message) << c.what;
    }
    // Cut anywhere, the image gives a message until it holds all the art
    // reads, and the art from there on.
    bool whole = false;
    // Prefixes are tried every 0x4000 bytes. Before both builders succeed, each failure must carry
    // a non-empty message. The whole flag then requires every longer prefix to succeed as well.
    for (std::size_t n = 0; n <= full.size(); n += 0x4000) {
        const Image part = cut(n);
        const auto art = TitleArt::title(part);
        const auto options = TitleArt::options(part);
        if (whole) {
            EXPECT_TRUE(art && options) << n;
        } else {
            EXPECT_TRUE(art || !art.error().empty()) << n;
            EXPECT_TRUE(options || !options.error().empty()) << n;
        }
        whole = whole || (art && options);
    }
    EXPECT_TRUE(whole);
    // Both builders must return for an all-zero image. Their results are not checked.
    const Image zeros(full.size(), 0);
    (void)TitleArt::title(zeros);
    (void)TitleArt::options(zeros);
}

}  // namespace
