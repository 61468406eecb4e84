// The story on the cinema preset: loading, the Latin and the Japanese text,
// the scroll-out and fade, Start, and the failures that end it early.

#include "front/story.hpp"

#include "cart/addresses.hpp"
#include "front/intro.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/cinema.hpp"
#include "support/video/golden.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using front_end::ScreenCode;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("cinema"); }

front_end::Front front(const Image& img = image(), std::uint16_t frame_counter = 0) {
    auto f = support::cinema::front(img, frame_counter);
    f.speed_mask = 5;
    return f;
}

constexpr input::Input START{input::mask(input::Button::Start), input::mask(input::Button::Start)};

struct Outcome {
    unsigned left = 0;
    std::string next;
    const front_end::Front* handed = nullptr;
    std::unique_ptr<modes::Mode> successor;
    std::vector<unsigned> row_ticks;  // ticks on which a text row went in
};

Outcome run(story::Story& s, unsigned limit, unsigned start_on = 0) {
    Outcome r;
    std::uint32_t position = s.art() ? s.art()->text_position : 0;
    for (unsigned t = 1; t <= limit; ++t) {
        auto change = s.tick(t == start_on ? START : input::Input{});
        EXPECT_TRUE(s.take_audio().empty()) << "the story queues no sound";
        if (change) {
            r.left = t;
            auto& next = std::get<modes::change::Replace>(change->value).next;
            r.next = std::string(next->name());
            r.successor = std::move(next);
            if (const auto* i = dynamic_cast<const intro::Intro*>(r.successor.get())) r.handed = &i->front();
            return r;
        }
        if (s.art() && s.art()->text_position != position) {
            if (s.art()->phase == story::Phase::Type || s.art()->phase == story::Phase::ScrollOut) r.row_ticks.push_back(t);
            position = s.art()->text_position;
        }
    }
    return r;
}

std::uint16_t vram_word(const vdp::Vdp& v, std::size_t address) {
    return static_cast<std::uint16_t>(v.vram[address] << 8 | v.vram[address + 1]);
}

TEST(Story, LoadsThePictureAndWaitsEightTicks) {
    const auto s = story::Story::create(front(image(), 40));
    ASSERT_TRUE(s->art());
    EXPECT_FALSE(s->art()->japanese);
    EXPECT_EQ(s->name(), "Story");
    EXPECT_FALSE(s->tick({}));
    const auto& art = *s->art();
    EXPECT_EQ(art.phase, story::Phase::Type);
    EXPECT_EQ(s->wait(), 8u);
    EXPECT_EQ(art.video.speed, 3);
    EXPECT_EQ(art.video.target[0], 0x0200);
    EXPECT_EQ(art.video.target[11], 0x0EEE);
    EXPECT_EQ(art.video.cram, art.video.target);
    EXPECT_EQ(art.video.vscroll[1], 128);
    EXPECT_EQ(art.row_offset, 0x0E84);
    EXPECT_EQ(art.line_tick, 31);
    // The background's cells: the map words (cell 0 mirrored, cell 1 tile
    // 1) plus $434D, from plane B row 16.
    EXPECT_EQ(vram_word(art.video.vdp, 0xE800), 0x0800 + 0x434D);
    EXPECT_EQ(vram_word(art.video.vdp, 0xE802), 1 + 0x434D);
}

TEST(Story, LatinTextRowsEveryFortyEightTicksThenTheIntrosScenes) {
    const auto s = story::Story::create(front(image(), 0));
    const Outcome r = run(*s, 3000);
    ASSERT_EQ(r.row_ticks.size(), 25u);
    // The first row on the first tick after the waits whose frame counter
    // is a multiple of 3: tick 10 has frame counter 10, tick 11 has 11,
    // tick 12 has 12.
    EXPECT_EQ(r.row_ticks[0], 12u);
    for (std::size_t k = 1; k < r.row_ticks.size(); ++k) EXPECT_EQ(r.row_ticks[k] - r.row_ticks[k - 1], 48u) << k;
    // The last row on tick 1164; 201 scroll steps on the ticks whose frame
    // counter AND 3 is 3 (1167 to 1967); the fade on every fourth tick from
    // 1968, 14 steps for the brightest nibble ($0EEE) and the step that
    // finds black on tick 2024; two waits.
    EXPECT_EQ(r.left, 2026u);
    EXPECT_EQ(r.next, "Intro");
    ASSERT_TRUE(r.handed);
    EXPECT_EQ(r.handed->speed_mask, 0);
    EXPECT_EQ(r.handed->frame_counter, static_cast<std::uint16_t>(r.left));
    EXPECT_EQ(dynamic_cast<const intro::Intro&>(*r.successor).state(), intro::COLOURS);
}

TEST(Story, LatinRowsGoThroughTheFontMapWithPriority) {
    const auto s = story::Story::create(front());
    for (unsigned t = 1; t <= 12; ++t) s->tick({});
    const auto& art = *s->art();
    const std::string row = support::cinema::latin_rows()[0];
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint16_t want = image()[rom::address::CHARACTER_MAP + static_cast<std::uint8_t>(row[i])] | 0x8000;
        EXPECT_EQ(vram_word(art.video.vdp, 0xC000 + 0x0E84 + 2 * i), want) << i;
    }
    EXPECT_EQ(art.row_offset, 0x0F84);
    EXPECT_EQ(art.text_position, support::cinema::STORY_TEXT + row.size() + 1);
}

TEST(Story, StartFadesToTheTitleButNotOnWaitTicks) {
    {
        // Start on a wait tick after the load is lost.
        const auto s = story::Story::create(front());
        const Outcome r = run(*s, 20, 5);
        EXPECT_EQ(r.left, 0u);
        EXPECT_EQ(s->art()->phase, story::Phase::Type);
    }
    {
        // Start on the loading tick skips the load: nothing lit, so the
        // title at once.
        const auto s = story::Story::create(front());
        const Outcome r = run(*s, 10, 1);
        EXPECT_EQ(r.left, 1u);
        EXPECT_EQ(r.next, "Title");
    }
    const auto s = story::Story::create(front());
    const Outcome r = run(*s, 100, 30);
    EXPECT_EQ(r.next, "Title");
    // Colours of at most 14 per nibble: black within 15 steps.
    EXPECT_GT(r.left, 30u);
    EXPECT_LE(r.left, 46u);
    EXPECT_EQ(s->front().speed_mask, 0);
}

TEST(Story, WithoutTheFontThereIsNoArt) {
    auto f = front();
    f.rom = std::make_shared<const Image>(image().begin(), image().begin() + rom::address::FONT_ART + 2);
    const auto s = story::Story::create(f);
    EXPECT_FALSE(s->art());
    render::Frame frame;
    frame.rect(0, 0, 320, 224, render::Color{200, 10, 10});
    s->draw(frame);
    const auto rgb = frame.rgb();
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t b) { return b == 0; }));
    const Outcome r = run(*s, 5);
    EXPECT_EQ(r.left, 1u);
    EXPECT_EQ(r.next, "Title");
    EXPECT_EQ(s->front().speed_mask, 5) << "a failure hands nothing on";
}

TEST(Story, LoaderFailuresLeaveForTheTitle) {
    // The art bank cut off, and a background map that does not decode.
    Image broken = image();
    support::put_long(broken, support::cinema::STORY_MAP + 4, 0xFFFFFFFF);
    const Image cut(image().begin(), image().begin() + support::cinema::STORY_MAP);
    for (const Image* img : std::array<const Image*, 2>{&cut, &broken}) {
        auto f = front();
        f.rom = std::make_shared<const Image>(*img);
        const auto s = story::Story::create(f);
        ASSERT_TRUE(s->art());
        const Outcome r = run(*s, 5);
        EXPECT_EQ(r.left, 1u);
        EXPECT_EQ(r.next, "Title");
        EXPECT_EQ(s->front().frame_counter, 0);
        EXPECT_EQ(s->front().speed_mask, 5);
    }
}

TEST(Story, TextRunningOffTheImageIsRefused) {
    Image img = image();
    img.resize(img.size() + 3);
    img[img.size() - 3] = 5;  // five more bytes than the image holds
    auto art = story::StoryArt::create(img, 0);
    ASSERT_TRUE(art);
    art->text_position = static_cast<std::uint32_t>(img.size() - 3);
    art->line_tick = 16;
    art->video.frame = 3;
    const auto r = art->lines_step(img);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "story text truncated");
    art->text_position = static_cast<std::uint32_t>(img.size());
    art->line_tick = 16;
    EXPECT_FALSE(art->lines_step(img));
}

// The converted Japanese image.
struct Japanese : ::testing::Test {
    static const Image& converted() {
        static const Image img = support::cinema::japanese_image(support::cinema::japanese_text());
        return img;
    }
};

TEST_F(Japanese, GlyphsAreConvertedIntoFourTiles) {
    const auto tiles = story::japanese_glyphs(converted());
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->size(), 160u * 128u);
    for (const unsigned g : {0u, 1u, 159u}) {
        for (unsigned row = 0; row < 16; ++row) {
            const std::uint16_t bits = support::cinema::glyph_row(g, row);
            for (unsigned x = 0; x < 16; ++x) {
                const std::size_t tile = 4 * g + 2 * (x / 8) + row / 8;
                const std::size_t at = 32 * tile + 4 * (row % 8) + (x % 8) / 2;
                const unsigned pixel = x % 2 == 0 ? (*tiles)[at] >> 4 : (*tiles)[at] & 15u;
                EXPECT_EQ(pixel, (bits >> (15 - x)) & 1u ? 11u : 0u) << g << ' ' << row << ' ' << x;
            }
        }
    }
    const Image cut(converted().begin(), converted().end() - 0x100000 + 0x3ABDA + 32 * 160 - 1);
    EXPECT_FALSE(story::japanese_glyphs(cut));
}

TEST_F(Japanese, TheJapaneseStoryRuns) {
    const auto s = story::Story::create(front(converted()));
    ASSERT_TRUE(s->art());
    EXPECT_TRUE(s->art()->japanese);
    s->tick({});
    const auto& art = *s->art();
    EXPECT_EQ(art.text_position, story::JAPANESE_TEXT);
    EXPECT_EQ(art.line_tick, 47);
    // Glyph 0's first tile at tile 1.
    const auto tiles = story::japanese_glyphs(converted());
    EXPECT_TRUE(std::equal(tiles->begin(), tiles->begin() + 32, art.video.vdp.vram.begin() + 32));

    // The first row: each character four cells.
    for (unsigned t = 2; t <= 12 && s->art()->text_position == story::JAPANESE_TEXT; ++t) s->tick({});
    const auto row = support::cinema::japanese_rows()[0];
    ASSERT_EQ(s->art()->text_position, story::JAPANESE_TEXT + row.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        const std::size_t at = 0xC000 + 0x0E84 + 4 * j;
        const auto cell = static_cast<std::uint16_t>(0x8001 + 4 * row[j]);
        const auto& v = s->art()->video.vdp;
        EXPECT_EQ(vram_word(v, at), cell);
        EXPECT_EQ(vram_word(v, at + 2), cell + 2);
        EXPECT_EQ(vram_word(v, at + 128), cell + 1);
        EXPECT_EQ(vram_word(v, at + 130), cell + 3);
    }
    EXPECT_EQ(s->art()->row_offset, 0x0E84 + 0x180);

    // All 21 rows (one of them 20 characters), then the intro.
    const Outcome r = run(*s, 5000);
    EXPECT_EQ(r.next, "Intro");
    EXPECT_EQ(s->art()->text_position, story::JAPANESE_TEXT + support::cinema::japanese_text().size());
}

TEST_F(Japanese, InvalidRowsEndTheStory) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> row;
    };
    for (const Case& c : {Case{"21 characters", std::vector<std::uint8_t>(21, 7)},
                          Case{"code 160", std::vector<std::uint8_t>{1, 2, 160}}}) {
        auto text = c.row;
        text.push_back(0);
        const auto s = story::Story::create(front(support::cinema::japanese_image(text)));
        ASSERT_TRUE(s->art() && s->art()->japanese) << c.what;
        const Outcome r = run(*s, 200);
        EXPECT_EQ(r.next, "Title") << c.what;
        EXPECT_LT(r.left, 100u) << c.what;
    }
}

}  // namespace

namespace {

// The story's pictures, pinned where they were looked at: the Latin text
// over the picture, and the Japanese text.
TEST(Story, PicturesAlongTheWay) {
    struct Shot {
        const Image* image;
        unsigned tick;
        std::uint64_t checksum;
        const char* name;
    };
    const Image japanese = support::cinema::japanese_image(support::cinema::japanese_text());
    for (const Shot s : {Shot{&image(), 573, 0xbae2ce3ed1e9ca03ULL, "story_latin_573"}, Shot{&japanese, 700, 0xbc837bfaa281f6ebULL, "story_japanese_700"}}) {
        const auto story = story::Story::create(front(*s.image, 0));
        for (unsigned t = 1; t <= s.tick; ++t) ASSERT_FALSE(story->tick({})) << s.name;
        render::Frame frame;
        story->draw(frame);
        support::expect_golden(frame, s.checksum, s.name);
    }
}

}  // namespace
