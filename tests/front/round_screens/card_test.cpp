// The round card: the picture built for each round (art, maps, colours,
// markers), its pan, marker motion and map animation, its texts, and what
// is left when its data is missing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/round_screens.hpp"
#include "support/front/round_screens_fixture.hpp"
#include "support/video/frame_probe.hpp"

namespace {

namespace fx = support::round_screens;
using round_screens::StageClear;
using Image = std::vector<std::uint8_t>;

// Default input with no bits set in either word, used for ticks that must neither skip nor press
// anything.
constexpr input::Input NONE{};

using fx::screen;

// Reads a big-endian word at byte offset `at` of the card's VRAM, high byte first, so bytes 0x12
// then 0x34 give 0x1234; `at + 1` must lie inside vram.
std::uint16_t vram_word(const vdp::Vdp& v, std::size_t at) {
    return static_cast<std::uint16_t>(v.vram[at] << 8 | v.vram[at + 1]);
}

std::array<std::uint16_t, 16> line(const Image& image, std::uint8_t number) {
    std::array<std::uint16_t, 16> out{};
    for (std::size_t c = 0; c < 16; ++c) {
        const std::size_t at = 0x42062 + 32 * std::size_t{number} + 2 * c;
        out[c] = static_cast<std::uint16_t>(image[at] << 8 | image[at + 1]);
    }
    return out;
}

std::array<std::uint16_t, 16> cram_line(const vdp::Vdp& v, std::size_t l) {
    std::array<std::uint16_t, 16> out{};
    std::copy_n(v.cram.begin() + static_cast<std::ptrdiff_t>(16 * l), 16, out.begin());
    return out;
}

// Rounds 0, 3 and 6 are built, and each part is compared with the fixture's generators rather than
// with a stored picture.
TEST(RoundCardPicture, ArtMapsColoursAndMarkersOfEachRound) {
    const Image& image = fx::full_image();
    for (const std::uint8_t r : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{6}}) {
        SCOPED_TRACE(int{r});
        const auto card = round_screens::build_card(image, r);
        ASSERT_TRUE(card);
        // Art tiles are 32 bytes each; only each tile's first byte is checked, holding pixel (0,0)
        // in its high nibble and pixel (1,0) in its low one.
        for (std::size_t b = 0; b < fx::CARD_TILES.size(); ++b)
            for (unsigned k = 0; k < fx::CARD_ART_TILES; ++k)
                ASSERT_EQ(card->vram[32 * (fx::CARD_TILES[b] + k)],
                          fx::card_pixel(static_cast<unsigned>(b), k, 0, 0) << 4 | fx::card_pixel(static_cast<unsigned>(b), k, 1, 0));
        for (unsigned i = 0; i < fx::MAP_WIDTH * fx::MAP_HEIGHT; ++i) {
            // Cell i lies at row i / MAP_WIDTH and column i % MAP_WIDTH of a plane 128 bytes wide,
            // two bytes a cell; both maps share this layout and differ only in their base tile.
            const std::size_t cell = 128 * (i / fx::MAP_WIDTH) + 2 * (i % fx::MAP_WIDTH);
            EXPECT_EQ(vram_word(*card, fx::MAP_VRAM + cell), fx::MAP_BASE + fx::map_byte(i));
            EXPECT_EQ(vram_word(*card, fx::LZ_MAP_VRAM + cell), fx::LZ_MAP_BASE + fx::lz_map_byte(i));
        }
        EXPECT_EQ(cram_line(*card, 0), line(image, fx::CARD_SET_LINES[0]));
        EXPECT_EQ(cram_line(*card, 1), line(image, fx::card_lines(r)[0]));
        EXPECT_EQ(cram_line(*card, 2), line(image, fx::card_lines(r)[1]));
        EXPECT_EQ(cram_line(*card, 3), line(image, fx::card_last_line(r))) << "line 3's second palette wins";

        // Two pieces per marker, one marker per round up to the coming one.
        const std::size_t slots = 2 * (std::size_t{r} + 1);
        // Each sprite entry holds four words: y, link, tile and x. Positions add 128 and wrap to
        // nine bits, so a marker x of 20 with a piece x of -4 gives 144.
        for (std::size_t n = 0; n < slots; ++n) {
            const auto m = fx::marker(static_cast<unsigned>(n / 2));
            const auto& p = fx::MARKER_PIECES[n % 2];
            const auto& s = card->sprites[n];
            EXPECT_EQ(s[0], (m[1] + p.y + 128) & 0x1FF);
            EXPECT_EQ(std::size_t{s[1]}, n + 1 == slots ? 0 : n + 1) << "linked in order, the last ends the list";
            // Only the coming round's marker, where n / 2 equals r, has 0x2000 added to its tile
            // word; for r = 3 that is entries 6 and 7.
            const std::uint16_t tile = n / 2 == r ? static_cast<std::uint16_t>(m[2] + 0x2000) : m[2];
            EXPECT_EQ(s[2], static_cast<std::uint16_t>(tile + p.tile));
            EXPECT_EQ(s[3], (m[0] + p.x + 128) & 0x1FF) << "the pan has not started";
        }
        // The entry right after the list stays all zero, so no piece of a longer list is left
        // behind.
        EXPECT_EQ(card->sprites[slots], (std::array<std::uint16_t, 4>{}));
        // Animation frame 0 is in place.
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(vram_word(*card, fx::FRAME_VRAM + 128 * (i / 2) + 2 * (i % 2)), fx::FRAME_BASE + fx::frame_byte(0, i));
        // Word 1 of a middle line's scroll pair is 0 before any animation.
        EXPECT_EQ(card->hscroll[100][1], 0);
    }
    EXPECT_FALSE(round_screens::build_card(image, 7)) << "round 8 has no card";
}

// Round 0 keeps still for 120 ticks and then moves one pixel left a tick: 121 gives -1, 300 gives
// -180, 420 gives -300, and 640 is still -300, its limit. Round 1 never pans; round 3 shows -10 at
// 130 and stops at -48.
TEST(RoundCardPicture, PansAfterTwoSecondsUpToTheRoundsDistance) {
    const Image& image = fx::full_image();
    struct Case {
        std::uint8_t r;
        std::uint32_t elapsed;
        std::int16_t pan;
    };
    const Case cases[] = {{0, 0, 0},     {0, 120, 0},    {0, 121, -1},  {0, 300, -180}, {0, 420, -300},
                          {0, 640, -300}, {1, 640, 0},    {3, 130, -10}, {3, 640, -48}};
    for (const Case& c : cases) {
        auto card = round_screens::build_card(image, c.r);
        ASSERT_TRUE(card);
        // Each case builds a fresh card and calls animate_card once with the whole elapsed count.
        const auto motion = round_screens::CardMotion::read(image, c.r);
        round_screens::animate_card(*card, motion, image, c.r, c.elapsed);
        for (const std::size_t l : {0u, 223u}) EXPECT_EQ(card->hscroll[l][1], c.pan) << int{c.r} << " at " << c.elapsed;
        EXPECT_EQ(card->hscroll[0][0], 0) << "plane A stays";
        const auto m = fx::marker(0);
        // Marker 0's first piece follows the pan: at -180 it sits 180 pixels left of where it was
        // built, wrapped to nine bits.
        EXPECT_EQ(card->sprites[0][3], (m[0] + fx::MARKER_PIECES[0].x + c.pan + 128) & 0x1FF) << "markers move with the map";
    }
}

TEST(RoundCardPicture, TheMapCyclesFourFramesEveryThirtyTwoTicks) {
    const Image& image = fx::full_image();
    auto card = round_screens::build_card(image, 2);
    ASSERT_TRUE(card);
    const auto motion = round_screens::CardMotion::read(image, 2);
    // Gives the frame index written at the animated area's first cell, its tile word less
    // FRAME_BASE.
    const auto shown = [&] { return vram_word(*card, fx::FRAME_VRAM) - fx::FRAME_BASE; };
    for (std::uint32_t e = 1; e <= 64; ++e) {
        round_screens::animate_card(*card, motion, image, 2, e);
        // Frames change every 8 ticks and cycle through 4: tick 7 shows frame 0, tick 8 frame 1,
        // tick 31 frame 3 and tick 32 frame 0 again.
        const unsigned k = (e / 8) % 4;
        EXPECT_EQ(shown(), fx::frame_byte(k, 0)) << e;
    }
}

TEST(RoundCardPicture, MarkersPastTheEightiethSpriteAreDropped) {
    // Twelve pieces a marker: round 7's seven markers need 84 slots.
    std::vector<fx::Piece> pieces;
    // Pieces lie 8 pixels apart in x, 0 to 88, and each adds its own k to the tile, so a kept
    // slot's tile tells which piece landed there.
    for (std::int8_t k = 0; k < 12; ++k) pieces.push_back({static_cast<std::int8_t>(8 * k), 0, static_cast<std::uint16_t>(k)});
    support::Cartridge c;
    fx::card_tables(c, pieces, true);
    const Image image = c.image();
    // Round 6 has seven markers of 12 pieces, 84 in all; the first six take 72 entries, marker 7
    // keeps pieces 0 to 7 and loses its last four.
    const auto card = round_screens::build_card(image, 6);
    ASSERT_TRUE(card);
    // Links are compared under 0x7F, only the low seven bits of the word.
    for (std::size_t n = 0; n < 79; ++n) EXPECT_EQ(static_cast<std::size_t>(card->sprites[n][1] & 0x7F), n + 1);
    EXPECT_EQ(card->sprites[79][1] & 0x7F, 0) << "the last slot ends the list";
    EXPECT_EQ(card->sprites[79][2], fx::marker(6)[2] + 0x2000 + 7) << "marker 7's eighth piece is the last kept";
    auto moved = *card;
    round_screens::animate_card(moved, round_screens::CardMotion::read(image, 6), image, 6, 200);
    // At 200 ticks the expected x is the marker's x plus piece 7's 56, a pan of -80 and the 128
    // offset, wrapped to nine bits: the last kept piece moves like the others.
    EXPECT_EQ(moved.sprites[79][3], (fx::marker(6)[0] + 56 - 80 + 128) & 0x1FF);
}

TEST(RoundCard, ASkipBeforeTheSecondSecondNeverPans) {
    auto m = StageClear::round_card(fx::boxed_game(fx::full_image(), {1, 1, 0}));
    // 100 quiet ticks stay short of the 120 before round 0 starts to pan.
    for (int t = 0; t < 100; ++t) ASSERT_FALSE(m->tick(NONE));
    // The press on tick 101 moves the card straight to state 7.
    ASSERT_FALSE(m->tick(input::Input{0x20, 0x20}));
    EXPECT_EQ(screen(m).state(), 7);
    std::optional<modes::ModeChange> change;
    // State 7 must hand over within 60 ticks, and on every tick before that the pan is still 0:
    // skipping freezes the map where it was.
    for (int t = 0; t < 60 && !change; ++t) {
        change = m->tick(NONE);
        if (!change) {
            EXPECT_EQ(screen(m).card()->hscroll[0][1], 0);
        }
    }
    EXPECT_TRUE(change);
}

TEST(RoundCard, TextsAndPictureOfTheComingRound) {
    // Stage 2-1-0 shows round index 1, so the texts come from card_title(1) and card_subtitle(1).
    auto g = fx::boxed_game(fx::full_image(), {2, 1, 0});
    const render::Color ink = g->font->colors[1];
    auto m = StageClear::round_card(std::move(g));
    const auto& texts = screen(m).card_texts();
    ASSERT_TRUE(texts[0] && texts[1]);
    EXPECT_EQ(std::string(texts[0]->bytes.begin(), texts[0]->bytes.end()), fx::card_title(1));
    EXPECT_EQ(std::string(texts[1]->bytes.begin(), texts[1]->bytes.end()), fx::card_subtitle(1));
    ASSERT_TRUE(screen(m).card());
    EXPECT_EQ(screen(m).card()->sprites[3][2], fx::marker(1)[2] + 0x2000 + 1) << "round 2's marker is the coming one";

    // 60 ticks of fade-in pass first, so the drawn frame can be compared with the card rendered
    // alone at Fade::Out(0).
    for (int t = 0; t < 60; ++t) ASSERT_FALSE(m->tick(NONE));
    render::Frame frame;
    m->draw(frame);
    render::Frame card;
    screen(m).card()->render(card, render::Fade::Out(0));
    // Away from the texts the picture is the card's.
    EXPECT_EQ(support::at(frame, 300, 20), support::at(card, 300, 20));
    // The title at y 160 spans seven 16-pixel cells in TITLE_COLOR; the subtitle at y 192 spans
    // nine 8-pixel cells in the font's colour 1.
    EXPECT_GT(support::count(frame, 32, 160, 16 * 7, 16, round_screens::TITLE_COLOR), 0);
    EXPECT_GT(support::count(frame, 32, 192, 8 * 9, 8, ink), 0);
}

TEST(RoundCard, MissingDataLeavesABlackCardWithItsTextsAndItsTiming) {
    struct Case {
        const char* label;
        std::uint32_t at;
        std::uint32_t value;  // a long written there
        bool texts;
    };
    // Each case writes one long over the image; the first three break only the card's data, the
    // last breaks the title pointers and, below, the subtitle pointers too.
    const Case cases[] = {
        {"byte map outside the image", round_screens::CARD_MAP + 6, 0xFFFFFFFF, true},
        {"art block that decodes past the limit", round_screens::CARD_ART[2] + 4, 0x3FFF0000, true},
        {"corlith map that decodes past the limit", round_screens::CARD_LZ_MAP + 10, 0x3FFF0000, true},
        {"text pointers", round_screens::CARD_TITLES, 0x00FFFFFE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image image = fx::full_image();
        support::put_long(image, c.at, c.value);
        if (!c.texts) support::put_long(image, round_screens::CARD_SUBTITLES, 0x00FFFFFE);
        // force_release_crc keeps the changed image loadable.
        support::force_release_crc(image);
        auto loaded = game::Game::load_stage(image, {1, 1, 0});
        ASSERT_TRUE(loaded) << loaded.error();
        auto m = StageClear::round_card(std::make_unique<game::Game>(*std::move(loaded)));
        // A card is built exactly when the texts are lost, so a failure in one part does not take
        // the other with it.
        EXPECT_EQ(screen(m).card().has_value(), !c.texts);
        EXPECT_EQ(screen(m).card_texts()[0].has_value(), c.texts);
        EXPECT_EQ(screen(m).card_texts()[1].has_value(), c.texts);
        for (int t = 0; t < 100; ++t) ASSERT_FALSE(m->tick(NONE));
        render::Frame frame;
        m->draw(frame);
        if (c.texts) {
            // Without a card the backdrop at (300, 20) is black, while the title is still drawn.
            EXPECT_EQ(support::at(frame, 300, 20), (render::Color{0, 0, 0}));
            EXPECT_GT(support::count(frame, 32, 160, 16 * 7, 16, round_screens::TITLE_COLOR), 0);
        }
        // The count resumes from the 100 ticks already run: state 6 lasts 641 ticks whether or not
        // its data loaded.
        std::uint32_t ticks = 100;
        while (screen(m).state() == 6) {
            ASSERT_FALSE(m->tick(NONE));
            ++ticks;
        }
        EXPECT_EQ(ticks, 641u);
    }
}

}  // namespace
