#include "front/tohl_logo.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"
#include "support/cart/presets/video.hpp"
#include "support/common/alloc_count.hpp"
#include "support/video/golden.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace front = support::front;
namespace video = support::video;
using tohl_logo::Logo;
using tohl_logo::Outcome;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("front"); }

std::unique_ptr<Logo> make(std::uint8_t variant, std::uint16_t frame_counter = 0) {
    auto logo = Logo::create(image(), variant, frame_counter);
    if (!logo) throw std::runtime_error(logo.error());
    return std::make_unique<Logo>(*std::move(logo));
}

std::uint16_t vram_word(const vdp::Vdp& v, std::size_t a) {
    return static_cast<std::uint16_t>(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
}

// Colour index of pixel (x, y) of VRAM tile `tile`.
unsigned tile_pixel(const vdp::Vdp& v, std::size_t tile, unsigned x, unsigned y) {
    const std::uint8_t b = v.vram[(32 * tile + 4 * y + x / 2) & 0xFFFF];
    return x % 2 == 0 ? b >> 4 : b & 15u;
}

render::Frame picture(const Logo& logo) {
    render::Frame frame;
    logo.video.vdp.render(frame, render::Fade::In(14));
    return frame;
}

// Per tick from 1: the state the state machine ran in (none on a wait tick).
struct Timeline {
    std::map<std::uint16_t, std::pair<unsigned, unsigned>> states;  // first and last tick
    unsigned fade_from = 0;  // first tick of the finishing fade
    unsigned last = 0;       // the tick that reported an end
    Outcome outcome = Outcome::Running;
};

Timeline run(Logo& logo, unsigned start_at = 0) {
    Timeline out;
    for (unsigned t = 1; t < 1000; ++t) {
        const bool ran = logo.wait == 0 && t != start_at;
        const std::uint16_t state = logo.state;
        const auto cram = logo.video.cram;
        const Outcome o = logo.tick(t == start_at);
        if (ran) {
            auto [it, fresh] = out.states.try_emplace(state, t, t);
            it->second.second = t;
        }
        if (state == 16 && out.fade_from == 0 && logo.video.cram != cram) out.fade_from = t;
        if (o != Outcome::Running) {
            out.last = t;
            out.outcome = o;
            return out;
        }
    }
    return out;
}

TEST(TohlLogo, VariantsRunTheirTimelines) {
    struct Case {
        std::uint8_t variant;
        std::map<std::uint16_t, std::pair<unsigned, unsigned>> states;
        unsigned fade_from, finished;
    };
    const Case cases[] = {
        {1, {{0, {1, 1}}, {4, {12, 146}}, {8, {147, 162}}, {12, {165, 176}}, {16, {177, 254}}}, 240, 254},
        {0, {{0, {1, 1}}, {4, {12, 108}}, {8, {109, 124}}, {12, {127, 138}}, {16, {139, 216}}}, 202, 216},
    };
    for (const Case& c : cases) {
        auto logo = make(c.variant);
        const Timeline r = run(*logo);
        EXPECT_EQ(r.states, c.states) << int{c.variant};
        EXPECT_EQ(r.fade_from, c.fade_from) << int{c.variant};
        EXPECT_EQ(r.last, c.finished) << int{c.variant};
        EXPECT_EQ(r.outcome, Outcome::Finished);
        for (const auto word : logo->video.cram) EXPECT_EQ(word, 0);
    }
}

TEST(TohlLogo, FirstWaitSkipsOneFrameStep) {
    auto logo = make(0, 0x1234);
    logo->tick(false);
    EXPECT_EQ(logo->video.frame, 0x1235);
    EXPECT_EQ(logo->wait, 10u);
    for (unsigned t = 2; t <= 11; ++t) logo->tick(false);
    EXPECT_EQ(logo->video.frame, 0x1235 + 9);
    EXPECT_EQ(logo->skip_armed, 0u);
    // The frame counter wraps without touching the animation.
    auto wrapped = make(1, 0xFFF8);
    const Timeline r = run(*wrapped);
    EXPECT_EQ(r.last, 254u);
    auto plain = make(1, 0);
    run(*plain);
    EXPECT_EQ(static_cast<std::uint16_t>(wrapped->video.frame - 0xFFF8), plain->video.frame);
    EXPECT_EQ(wrapped->video.vdp.vram, plain->video.vdp.vram);
    EXPECT_EQ(wrapped->video.vdp.sprites, plain->video.vdp.sprites);
}

TEST(TohlLogo, StartFadesToBlackAndSkips) {
    struct Case {
        std::uint8_t variant;
        unsigned start, skipped;
    };
    const Case cases[] = {
        {0, 1, 1},      // nothing lit yet
        {0, 5, 19},     // during the first wait: 14 steps from the palette's brightest nibble
        {1, 100, 114},  // while the letters slide
        {0, 60, 74},
        {1, 245, 254},  // during the finishing fade it still reports a skip
    };
    for (const Case& c : cases) {
        auto logo = make(c.variant);
        const Timeline r = run(*logo, c.start);
        EXPECT_EQ(r.outcome, Outcome::Skipped) << c.start;
        EXPECT_EQ(r.last, c.skipped) << c.start;
        EXPECT_EQ(logo->state, 20) << c.start;
        EXPECT_EQ(logo->wait, 0u) << c.start;
    }
}

TEST(TohlLogo, InitialiseLaysOutTheArt) {
    auto logo = make(0);
    logo->tick(false);
    const vdp::Vdp& v = logo->video.vdp;
    EXPECT_FALSE(v.display);
    for (unsigned l = 0; l < 4; ++l) {
        for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(logo->video.cram[16 * l + i], video::palette_word(4 + l, i));
    }
    EXPECT_TRUE(logo->video.cram_dirty);
    for (unsigned k = 0; k < 16; ++k) EXPECT_EQ(tile_pixel(v, 240 + k, 5, 6), k);
    for (unsigned k : {0u, 3u, 15u}) {
        for (unsigned w : {0u, 9u, 15u}) {
            const std::size_t tile = 256 + 16 * k + w;
            EXPECT_EQ(tile_pixel(v, tile, 0, 0), k);
            EXPECT_EQ(tile_pixel(v, tile, 3, 3), k);
            EXPECT_EQ(tile_pixel(v, tile, 4, 0), w);
            EXPECT_EQ(tile_pixel(v, tile, 7, 3), w);
            EXPECT_EQ(tile_pixel(v, tile, 2, 4), 0u);
        }
    }
    // The font in colour 1 at its own tile.
    const std::uint8_t row = video::glyph_row(video::FONT_FIRST, 0);
    for (unsigned x = 0; x < 8; ++x) EXPECT_EQ(tile_pixel(v, video::FONT_FIRST, x, 0), (row >> (7 - x)) & 1u);
    // Each letter as one 4x4-cell sprite from tile 64 + 16j, and twice as
    // large as four from tile 512 + 64j; cells run down the columns.
    for (unsigned j = 0; j < 4; ++j) {
        for (unsigned y = 0; y < 32; ++y) {
            for (unsigned x = 0; x < 32; ++x) {
                ASSERT_EQ(tile_pixel(v, 64 + 16 * j + 4 * (x / 8) + y / 8, x % 8, y % 8), front::letter_pixel(j, x, y))
                    << j << " " << x << "," << y;
            }
        }
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 64; ++x) {
                const unsigned quarter = 2 * (y / 32) + x / 32;
                const std::size_t tile = 512 + 64 * j + 16 * quarter + 4 * (x % 32 / 8) + y % 32 / 8;
                ASSERT_EQ(tile_pixel(v, tile, x % 8, y % 8), front::letter_pixel(j, x / 2, y / 2))
                    << j << " " << x << "," << y;
            }
        }
    }
    for (unsigned k = 0; k < 8; ++k) {
        EXPECT_EQ(logo->video.sprites[k], (tohl_logo::Entry{0, static_cast<std::uint16_t>(0x0F00 | (k + 1) % 8), 0, 1}));
    }
}

TEST(TohlLogo, SlidingVariantWritesWidePlanesAndWobbles) {
    auto logo = make(1);
    for (unsigned t = 1; t <= 12; ++t) logo->tick(false);
    const vdp::Vdp& v = logo->video.vdp;
    EXPECT_EQ(v.plane_width, 128u);
    EXPECT_EQ(v.plane_height, 32u);
    EXPECT_FALSE(v.display);
    EXPECT_EQ(logo->video.hscroll, (std::array<std::int16_t, 2>{248, 248}));
    for (unsigned r : {0u, 31u}) {
        for (unsigned c = 0; c < 8; ++c) EXPECT_EQ(vram_word(v, 0xC0BE + 256 * r + 2 * c), 0xA0F1);
        // Letter 2 from $C058: four blank cells, then a cell per pixel.
        EXPECT_EQ(vram_word(v, 0xC058 + 256 * r), 0);
        for (unsigned x = 0; x < 32; ++x) {
            EXPECT_EQ(vram_word(v, 0xC058 + 256 * r + 8 + 2 * x), 0x80F0 | front::letter_pixel(2, x, r));
            EXPECT_EQ(vram_word(v, 0xE02C + 256 * r + 8 + 2 * x), 0x80F0 | front::letter_pixel(1, x, r));
        }
    }
    // Scrolled 16 pixels a tick after the two-tick wait.
    for (unsigned t = 13; t <= 20; ++t) logo->tick(false);
    EXPECT_EQ(logo->video.hscroll, (std::array<std::int16_t, 2>{248 - 6 * 16, 248 - 6 * 16}));
    for (unsigned t = 21; t <= 146; ++t) logo->tick(false);
    EXPECT_EQ(logo->state, 8);
    // 32 slides of 8 pixels, then every wobble byte once: signed, so 0xFF is
    // one pixel left.
    const auto rom = front::logo_sprites();
    const auto wobble = front::wobble();
    ASSERT_EQ(wobble[4], -1);
    const auto& s = logo->video.sprites;
    for (unsigned i = 0; i < 4; ++i) {
        int x = rom[i][3] + 256;
        for (unsigned k = 0; k < 32; k += 4) x += wobble[k + i];
        EXPECT_EQ(s[i][3], static_cast<std::uint16_t>(x)) << i;
        EXPECT_EQ(s[4 + i][3], s[i][3]) << i;
        EXPECT_EQ(s[4 + i][0], rom[i][0]) << i;
        EXPECT_EQ(s[4 + i][2], rom[i][2]) << i;
        // The copies keep their own links.
        EXPECT_EQ(s[4 + i][1], 0x0F00 | (5 + i) % 8) << i;
    }
    EXPECT_EQ(s[3][1] & 0xFF, 4);
}

TEST(TohlLogo, ZoomingVariantShowsEachLetterAtFourSizes) {
    auto logo = make(0);
    for (unsigned t = 1; t <= 12; ++t) logo->tick(false);
    const vdp::Vdp& v = logo->video.vdp;
    // Letter 0's rows 8..23, each pixel two cells wide and two rows tall.
    EXPECT_EQ(logo->video.cram[15], 0x0EEE);
    for (unsigned i : {0u, 15u}) {
        for (unsigned x : {0u, 13u, 31u}) {
            const std::uint16_t want = 0x80F0 | front::letter_pixel(0, x, 8 + i);
            EXPECT_EQ(vram_word(v, 0xC000 + 256 * i + 4 * x), want);
            EXPECT_EQ(vram_word(v, 0xC000 + 256 * i + 4 * x + 2), want);
            EXPECT_EQ(vram_word(v, 0xC080 + 256 * i + 4 * x), want);
        }
    }
    EXPECT_EQ(logo->timer, 8);
    for (unsigned t = 13; t <= 24; ++t) logo->tick(false);
    // Letter 0 at the zoom's step 2 (of 0..4, the half size): two pixels
    // to a cell, even rows on plane A.
    EXPECT_EQ(logo->video.vscroll, (std::array<std::int16_t, 2>{0x118, 0x114}));
    for (unsigned row : {0u, 15u}) {
        for (unsigned c : {0u, 7u, 15u}) {
            const auto byte = [&](unsigned h) {
                return front::letter_pixel(0, 2 * c, 2 * row + h) << 4 | front::letter_pixel(0, 2 * c + 1, 2 * row + h);
            };
            EXPECT_EQ(vram_word(v, 0xD42A + 128 * row + 2 * c), 0x8100 | byte(0));
            EXPECT_EQ(vram_word(v, 0xF42A + 128 * row + 2 * c), 0x8100 | byte(1));
        }
    }
    for (unsigned t = 25; t <= 28; ++t) logo->tick(false);
    const auto& s = logo->video.sprites;
    EXPECT_EQ(s[0], (tohl_logo::Entry{200, 0x0F01, 0x200, 0xE0}));
    EXPECT_EQ(s[3], (tohl_logo::Entry{232, 0x0F04, 0x230, 0x100}));
    for (unsigned t = 29; t <= 32; ++t) logo->tick(false);
    EXPECT_EQ(s[4], (tohl_logo::Entry{216, 0x0F05, 0x40, 0xEF}));
    EXPECT_EQ(s[0][0], 0);
    // The last letter lands on tick 104; on tick 108 the landed letters move
    // to entries 0..3, each keeping its link.
    for (unsigned t = 33; t <= 108; ++t) logo->tick(false);
    EXPECT_EQ(logo->state, 8);
    EXPECT_EQ(s[3], (tohl_logo::Entry{216, 0x0F04, 0x70, 0x135}));
}

TEST(TohlLogo, Pictures) {
    struct Case {
        std::uint8_t variant;
        unsigned tick;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {0, 13, 0xacf6ec5a72e4dd25ULL},   // letter 0 at 16 times its size
        {0, 27, 0x8ee1505d7d24e625ULL},   // at 4 times, two pixels to a cell
        {0, 110, 0xf823be919c905fddULL},  // all four landed
        {1, 50, 0xe5dfba5204ca6525ULL},   // sliding on the wide planes
        {1, 150, 0x26e6a0e380f21a75ULL},  // landed after the wobble
        {1, 170, 0x4c22d2e94df7c8b5ULL},  // the glint
    };
    for (const Case& c : cases) {
        auto logo = make(c.variant);
        for (unsigned t = 1; t <= c.tick; ++t) logo->tick(false);
        support::expect_golden(picture(*logo), c.checksum,
                               "tohl_logo_" + std::to_string(c.variant) + "_" + std::to_string(c.tick));
    }
    // A tick that switches the display off blanks the picture drawn after it.
    auto logo = make(1);
    for (unsigned t = 1; t <= 12; ++t) logo->tick(false);
    const render::Frame blank = picture(*logo);
    const auto rgb = blank.rgb();
    for (std::size_t i = 3; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], rgb[i % 3]) << i;
}

TEST(TohlLogo, TicksAllocateNothing) {
    for (const std::uint8_t variant : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto logo = make(variant);
        support::AllocationCount count;
        Outcome o = Outcome::Running;
        while (o == Outcome::Running) o = logo->tick(false);
        EXPECT_EQ(count.count(), 0u) << int{variant};
    }
}

TEST(TohlLogo, BadImagesEndInAMessage) {
    const Image& full = image();
    const auto cut = [&](std::size_t n) { return Image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)); };
    Image short_letters = full;
    const auto stream = support::encode_kosinski(std::vector<std::uint8_t>(2047, 0x12));
    std::copy(stream.begin(), stream.end(), short_letters.begin() + front::LETTERS);
    // 65536 glyphs run past the end of a 704 KiB image.
    Image bad_font = cut(0xB0000);
    support::put_word(bad_font, 0x3A002, 0xFFFF);
    struct Case {
        std::string what;
        Image image;
        std::string message;
    };
    const Case cases[] = {
        {"no wobble table", cut(0x73FF), "wobble table truncated"},
        {"nothing", cut(0), "wobble table truncated"},
        {"no letters", cut(0x7400), "truncated data at $007452"},
        {"letters cut short", cut(0x7460), "truncated data at $007460"},
        {"2047 letter bytes", short_letters, "TOHL logo letters truncated"},
        {"no font", cut(0x3A010), "1bpp art $03a000 truncated"},
        {"a font past the end", bad_font, "1bpp art $03a000 truncated"},
        {"no palette set", cut(0x41F1C), "truncated ROM byte at $041f1e"},
    };
    for (const Case& c : cases) {
        const auto logo = Logo::create(c.image, 0, 0);
        ASSERT_FALSE(logo) << c.what;
        EXPECT_EQ(logo.error(), c.message) << c.what;
    }
    // A zero-filled image gives a logo or a message; a logo runs to its end.
    const Image zeros(full.size(), 0);
    if (auto logo = Logo::create(zeros, 1, 0)) {
        auto owned = std::make_unique<Logo>(*std::move(logo));
        unsigned ticks = 0;
        while (owned->tick(false) == Outcome::Running && ticks < 1000) ++ticks;
        EXPECT_LT(ticks, 1000u);
    } else {
        EXPECT_FALSE(logo.error().empty());
    }
}

}  // namespace
