// The round-clear tally: the bonuses a round earns, their count into the
// score with its extra lives and achievement candidates, the sheet's
// numbers, the boss portrait and the tally's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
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

constexpr input::Input NONE{};

using fx::screen;

// Ticks with no buttons until the screen reaches `state`, for at most 3000 ticks; a hand-over
// fails, and so does overshooting, since the loop stops at any state at or above the target and
// the state must then equal it.
void tick_to(std::unique_ptr<modes::Mode>& m, std::uint16_t state) {
    for (int t = 0; t < 3000 && screen(m).state() < state; ++t) ASSERT_FALSE(m->tick(NONE));
    ASSERT_EQ(screen(m).state(), state);
}

// The expected values follow one pattern: 30000 unless a star was thrown; 5000 per ninjutsu in
// stock unless one was cast; 500 per health point; 10000 at full health; 50000, and perfect, only
// when none of the three flags is set.
TEST(TallyBonuses, FollowTheRoundFlagsHealthAndStock) {
    struct Case {
        const char* label;
        bool threw, magic, hurt;
        std::uint8_t health, full, stock;
        std::array<std::uint32_t, 5> values;
        bool perfect;
    };
    const Case cases[] = {
        {"clean, full health 8, stock 2", false, false, false, 8, 8, 2, {30000, 10000, 4000, 10000, 50000}, true},
        {"a star thrown", true, false, false, 8, 8, 2, {0, 10000, 4000, 10000, 0}, false},
        {"a ninjutsu cast", false, true, false, 8, 8, 3, {30000, 0, 4000, 10000, 0}, false},
        {"hurt and healed", false, false, true, 16, 16, 0, {30000, 0, 8000, 10000, 0}, false},
        {"hurt, 5 of 8", false, false, true, 5, 8, 1, {30000, 5000, 2500, 0, 0}, false},
        {"unhurt but short of full", false, false, false, 7, 8, 1, {30000, 5000, 3500, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh game on 1-1-1 and sets only the flags, health and stock
        // that the bonuses read.
        game::Game g = fx::game_on(fx::short_image(), {1, 1, 1});
        g.threw = c.threw;
        g.used_magic = c.magic;
        g.damaged = c.hurt;
        g.combat.status.health = c.health;
        g.combat.status.full_health = c.full;
        g.combat.weapons.ninjutsu = c.stock;
        const round_screens::Bonuses b = round_screens::bonuses(g);
        EXPECT_EQ(b.values, c.values) << c.label;
        EXPECT_EQ(b.perfect, c.perfect) << c.label;
    }
}

// count_step takes 1000, or what is left if less, from the first bonus not yet 0: 4500 gives four
// steps of 1000 and one of 500, then 1200 gives 1000 and 200, and 0 once all are empty.
TEST(TallyCount, TakesAtMostAThousandFromTheFirstBonusLeft) {
    round_screens::Bonuses b;
    b.values = {0, 0, 4500, 0, 1200};
    std::vector<std::uint32_t> steps;
    for (int t = 0; t < 10; ++t) steps.push_back(round_screens::count_step(b));
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{1000, 1000, 1000, 1000, 500, 1000, 200, 0, 0, 0}));

    // The worked example counts in 104 ticks; with nothing to count the
    // count ends on its first tick.
    for (const bool nothing : {false, true}) {
        auto g = fx::boxed_game(fx::short_image(), {1, 1, 1});
        g->combat.status.health = g->combat.status.full_health = 8;
        g->combat.weapons.ninjutsu = 2;
        // With a star thrown, a cast made and health 0, all five bonuses are 0.
        if (nothing) {
            g->threw = g->used_magic = true;
            g->combat.status.health = 0;
        }
        // The worked example's bonuses sum to 30000 + 10000 + 4000 + 10000 + 50000 = 104000,
        // credited at 1000 a tick.
        const std::uint32_t score = g->combat.status.stage_score;
        auto m = StageClear::suspend(std::move(g));
        tick_to(m, 3);
        std::uint32_t ticks = 0;
        while (screen(m).state() == 3) {
            ASSERT_FALSE(m->tick(NONE));
            ++ticks;
        }
        EXPECT_EQ(screen(m).state(), 4);
        // State 4 starts with timer 137 whether or not anything was counted.
        EXPECT_EQ(screen(m).timer(), 137);
        EXPECT_EQ(ticks, nothing ? 1u : 104u);
        EXPECT_EQ(m->game()->combat.status.stage_score, score + (nothing ? 0u : 104000u));
        // The expected high score is the larger of 10000 and the new score.
        EXPECT_EQ(m->game()->high_score, std::max<std::uint32_t>(10000, score + (nothing ? 0u : 104000u)));
    }
}

TEST(TallyCount, CreditsScoreExtraLivesAndTheRunsCandidates) {
    // Single-bit masks of the run's candidate set.
    constexpr std::uint64_t B21 = 1ull << 21, B35 = 1ull << 35, B36 = 1ull << 36, B37 = 1ull << 37, B38 = 1ull << 38;
    struct Case {
        const char* label;
        std::uint8_t level;
        std::uint32_t score;
        std::uint16_t stars_over_start;
        std::uint8_t lives;
        std::uint64_t candidates;
    };
    // From the cases: passing 50000 sets bit 36 only on level 0; passing 300000 on level 2 sets
    // bits 36, 37 and 38; 120 stars over the starting 20 sets bit 21; nine lives on level 3 sets
    // bit 35 and eight do not.
    const Case cases[] = {
        {"50000 reached on level 1", 1, 49500, 0, 2, 0},
        {"50000 reached on level 0", 0, 49500, 0, 2, B36},
        {"300000 reached", 2, 299500, 0, 2, B36 | B37 | B38},
        {"120 stars over the start", 1, 0, 120, 2, B21},
        {"nine spare lives on Expert", 3, 0, 0, 9, B35},
        {"eight spare lives on Expert", 3, 0, 0, 8, 0},
    };
    for (const Case& c : cases) {
        game::Game g = fx::game_on(fx::short_image(), {1, 1, 1});
        // With extra_life reset no life is awarded, so only the candidates and the score change.
        g.extra_life.reset();
        g.run.level = c.level;
        g.run.initial_ammo = 20;
        g.run.candidates = 0;
        g.combat.status.shurikens = static_cast<std::uint16_t>(20 + c.stars_over_start);
        g.combat.status.lives = c.lives;
        g.combat.status.stage_score = c.score;
        round_screens::credit(g, 1000);
        EXPECT_EQ(g.run.candidates, c.candidates) << c.label;
        EXPECT_EQ(g.combat.status.stage_score, c.score + 1000) << c.label;
    }

    game::Game g = fx::game_on(fx::short_image(), {1, 1, 1});
    (void)g.take_audio();
    // The pair's first value is the next threshold and the second its step: 24500 + 500 reaches
    // 25000 exactly, adds a life, moves the threshold to 45000 and lifts the high score to 25000.
    g.extra_life = std::pair<std::uint32_t, std::uint32_t>{25000, 20000};
    g.combat.status.stage_score = 24500;
    g.combat.status.lives = 2;
    g.high_score = 10000;
    round_screens::credit(g, 500);
    EXPECT_EQ(g.combat.status.lives, 3);
    EXPECT_EQ(g.extra_life->first, 45000u);
    EXPECT_EQ(g.high_score, 25000u);
    // One sound is queued, the byte at 0x5C56 of the image; the take_audio above cleared anything
    // queued before.
    EXPECT_EQ(g.take_audio(), std::vector<std::uint8_t>{fx::short_image()[0x5C56]});
    round_screens::credit(g, 0);
    EXPECT_EQ(g.combat.status.lives, 3) << "no second life at the same threshold";
}

// The sheet is read as text: high score at 16 and score at 64, eight wide, then five four-wide
// bonuses in hundreds, 48 bytes apart from 138 to 330, with "00" after the first; a zero bonus
// prints blank.
TEST(TallySheet, TakesTheScoresAndTheBonusesInHundreds) {
    auto g = fx::boxed_game(fx::short_image(), {1, 1, 1});
    g->combat.status.health = 1;
    g->combat.status.full_health = 8;
    g->combat.weapons.ninjutsu = 0;
    g->threw = true;
    g->combat.status.stage_score = 12345;
    g->high_score = 10000;
    auto m = StageClear::suspend(std::move(g));
    tick_to(m, 2);
    const auto sheet = screen(m).sheet();
    const auto at = [&](std::ptrdiff_t offset, std::ptrdiff_t n) { return std::string(sheet.begin() + offset, sheet.begin() + offset + n); };
    // The high score place shows 12345 rather than the stored 10000, the larger of the two.
    EXPECT_EQ(at(16, 8), "   12345");
    EXPECT_EQ(at(64, 8), "   12345");
    // Here the thrown star, an empty stock, health 1 of 8 and the lost perfect leave only the
    // health bonus, 500.
    EXPECT_EQ(at(138, 4), "    ") << "no star bonus";
    EXPECT_EQ(at(186, 4), "    ");
    EXPECT_EQ(at(234, 4), "   5") << "500 for one point of health";
    EXPECT_EQ(at(282, 4), "    ");
    EXPECT_EQ(at(330, 4), "    ");
    EXPECT_EQ(at(0, 8), "HI SCORE");
    EXPECT_EQ(at(142, 2), "00");

    // A higher high score shows in the first place; a bonus counted down to
    // zero shows blank.
    m->game_mut()->high_score = 99999999;
    tick_to(m, 4);
    const auto counted = screen(m).sheet();
    // The high score set before ticking on is shown, being now the larger.
    EXPECT_EQ(std::string(counted.begin() + 16, counted.begin() + 24), "99999999");
    // After the count the score is 12345 + 500 = 12845.
    EXPECT_EQ(std::string(counted.begin() + 64, counted.begin() + 72), "   12845");
    EXPECT_EQ(std::string(counted.begin() + 234, counted.begin() + 238), "    ");
}

TEST(TallySheet, NumbersThatDoNotFitAreLeftOut) {
    // A sheet of six rows: only the scores and the first bonus fit.
    Image image = fx::short_image();
    // A 5 at TALLY_SHEET + 8 gives a sheet of 144 bytes.
    support::put_word(image, round_screens::TALLY_SHEET + 8, 5);
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, {1, 1, 1});
    ASSERT_TRUE(loaded) << loaded.error();
    auto m = StageClear::suspend(std::make_unique<game::Game>(*std::move(loaded)));
    tick_to(m, 2);
    const auto sheet = screen(m).sheet();
    ASSERT_EQ(sheet.size(), 144u);
    // 144 bytes end at offset 143: the first bonus at 138 to 141 and its "00" fit, every later
    // bonus from 186 on is dropped; 30000 shows as " 300".
    EXPECT_EQ(std::string(sheet.begin() + 138, sheet.begin() + 142), " 300");
    const auto labels = fx::sheet();
    // The first 16 label bytes come from the block unchanged.
    EXPECT_TRUE(std::equal(sheet.begin(), sheet.begin() + 16, labels.begin()));
    EXPECT_EQ(std::string(sheet.begin() + 64, sheet.begin() + 72), "        ") << "a score of 0";
}

// Rounds 0 to 5 each decode their own portrait; index 6 has none.
TEST(BossPortrait, RoundsOneToSixFromTheirOwnArt) {
    const Image& image = fx::short_image();
    for (std::uint8_t r = 0; r < 6; ++r) {
        const auto p = round_screens::boss_portrait(image, r);
        ASSERT_TRUE(p) << int{r};
        for (unsigned k = 0; k < fx::PORTRAIT_TILES; ++k)
            for (unsigned y = 0; y < 8; ++y)
                for (unsigned x = 0; x < 8; x += 2) {
                    // Tiles hold 4 bits a pixel, 4 bytes a row: byte 32 * tile + 4 * y + x / 2
                    // holds pixel x in its high nibble and x + 1 in its low.
                    const std::uint8_t b = p->vram[32 * (fx::PORTRAIT_TILE + k) + 4 * y + x / 2];
                    ASSERT_EQ(b, fx::portrait_pixel(r, k, x, y) << 4 | fx::portrait_pixel(r, k, x + 1, y));
                }
        for (unsigned i = 0; i < 8; ++i) {
            // The 8 map cells count up from PORTRAIT_BASE in row order, PORTRAIT_WIDTH to a row of
            // a plane 128 bytes wide.
            const std::size_t at = fx::PORTRAIT_VRAM + 128 * (i / fx::PORTRAIT_WIDTH) + 2 * (i % fx::PORTRAIT_WIDTH);
            EXPECT_EQ(static_cast<unsigned>(p->vram[at] << 8 | p->vram[at + 1]), fx::PORTRAIT_BASE + i);
        }
        for (std::size_t l = 0; l < 4; ++l)
            for (std::size_t c = 0; c < 16; ++c) {
                // Colour lines use the same 32-byte layout from 0x42062 as the card's.
                const std::size_t at = 0x42062 + 32 * std::size_t{fx::PORTRAIT_LINES[l]} + 2 * c;
                ASSERT_EQ(p->cram[16 * l + c], image[at] << 8 | image[at + 1]);
            }
    }
    EXPECT_FALSE(round_screens::boss_portrait(image, 6)) << "the last round has none";
}

TEST(TallyPicture, PortraitTitleAndSheetPerState) {
    // Colour 1 of the game's font, the ink the sheet is drawn in.
    const auto ink = fx::game_on(fx::short_image(), {1, 1, 1}).font->colors[1];
    for (const bool perfect : {true, false}) {
        auto g = fx::boxed_game(fx::short_image(), {1, 1, 1});
        g->damaged = !perfect;
        auto m = StageClear::suspend(std::move(g));
        tick_to(m, 1);
        for (int t = 0; t < 20; ++t) ASSERT_FALSE(m->tick(NONE));
        render::Frame frame;
        m->draw(frame);
        EXPECT_GT(support::count(frame, 64, 16, 192, 16, round_screens::TITLE_COLOR), 0);
        // The portrait's 4x2 cells at plane B column 18, row 10, over the backdrop.
        const render::Color backdrop = support::at(frame, 0, 200);
        EXPECT_EQ(support::count(frame, 144, 80, 32, 16, backdrop), 0);
        EXPECT_EQ(support::count(frame, 64, 64, 192, 112, ink), 0) << "no sheet yet";

        tick_to(m, 2);
        m->draw(frame);
        EXPECT_GT(support::count(frame, 64, 16, 192, 16, round_screens::TITLE_COLOR), 0);
        // In state 2 all 512 pixels of that box are black or ink, so the portrait is gone.
        EXPECT_EQ(support::count(frame, 144, 80, 32, 16, render::Color{0, 0, 0}) +
                      support::count(frame, 144, 80, 32, 16, ink),
                  32 * 16)
            << "no portrait after state 1";
        EXPECT_GT(support::count(frame, 64, 64, 192, 8, ink), 0) << "HI SCORE";
        // The perfect row at y 168 shows ink only for the perfect run.
        EXPECT_EQ(support::count(frame, 64, 168, 192, 8, ink) > 0, perfect) << "the perfect row";
    }
}

TEST(TallyPicture, MissingBlocksAndPortraitLeaveTheTimingAlone) {
    Image image = fx::short_image();
    // The portrait table pointer and words 6 and 8 of both the title and sheet blocks are
    // overwritten.
    support::put_long(image, round_screens::PORTRAIT_TABLE, 0x00FFFFFE);
    for (const std::uint32_t block : {round_screens::CLEAR_TITLE, round_screens::TALLY_SHEET}) {
        support::put_word(image, block + 6, 0xFFFF);
        support::put_word(image, block + 8, 0xFFFF);
    }
    support::force_release_crc(image);
    auto loaded = game::Game::load_stage(image, {1, 1, 1});
    ASSERT_TRUE(loaded) << loaded.error();
    const std::uint32_t score = loaded->combat.status.stage_score;
    auto m = StageClear::suspend(std::make_unique<game::Game>(*std::move(loaded)));
    // Both tally texts are missing from the start.
    EXPECT_FALSE(screen(m).tally_texts()[0]);
    EXPECT_FALSE(screen(m).tally_texts()[1]);
    tick_to(m, 1);
    EXPECT_FALSE(screen(m).portrait());
    std::uint32_t ticks = 0;
    while (screen(m).state() == 1) {
        ASSERT_FALSE(m->tick(NONE));
        ++ticks;
    }
    // State 1 still lasts 140 ticks without its portrait.
    EXPECT_EQ(ticks, 140u);
    tick_to(m, 4);
    EXPECT_GT(m->game()->combat.status.stage_score, score) << "the count still runs";
    render::Frame frame;
    m->draw(frame);
    // With no title, portrait or sheet the whole state 4 frame is black.
    EXPECT_EQ(support::count(frame, 0, 0, render::WIDTH, render::HEIGHT, render::Color{0, 0, 0}),
              render::WIDTH * render::HEIGHT);
    EXPECT_TRUE(screen(m).sheet().empty());
}

}  // namespace
