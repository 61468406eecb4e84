// The ending as a mode: its timeline from the cliff to the boot logo, the
// sound it queues, the pages under the cliff, the staff-roll scene, and the
// ending without its pictures; and the way the mode stack enters it.

#include "front/ending.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "cart/stage/id.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ending.hpp"
#include "support/cart/presets/video.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"
#include "support/video/frame_probe.hpp"

namespace {

namespace fx = support::ending;
using ending::Ending;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("ending"); }

// The Front loads over a shared copy of img; if that load fails, this throws.
std::unique_ptr<Ending> make(const Image& img = image()) {
    auto front = front_end::Front::load(std::make_shared<const Image>(img));
    if (!front) throw std::runtime_error(front.error());
    return Ending::create(*std::move(front));
}

constexpr input::Input NONE{};
constexpr input::Input START{0x40, 0x40};

// Ticks until the state changes or `limit` ticks have run; returns the ticks run.
std::uint32_t run_state(Ending& e, std::uint32_t limit = 10000, input::Input input = NONE) {
    // Every tick while the state holds must return no mode change. The return is the number of
    // ticks until the state changed, for example 3600 for an unanswered wait.
    const std::uint8_t state = e.state();
    for (std::uint32_t t = 1; t <= limit; ++t) {
        const auto change = e.tick(input);
        EXPECT_FALSE(change.has_value()) << "state " << int{state};
        if (e.state() != state) return t;
    }
    return limit;
}

void run(Ending& e, std::uint32_t ticks, input::Input input = NONE) {
    // A failed ASSERT returns only from this helper, so the calling test keeps running.
    for (std::uint32_t t = 0; t < ticks; ++t) ASSERT_FALSE(e.tick(input).has_value());
}

// The absolute tick on which each state was entered, and the change that ends it all.
struct Timeline {
    // Maps each state to the absolute tick it was entered on. State 0 is never recorded, because
    // it holds from creation.
    std::map<int, std::uint32_t> entered;
    std::optional<modes::ModeChange> change;
    std::uint32_t last = 0;
};

// Ticks at most 19999 times, with the mapped input on listed ticks and NONE otherwise. Stops at
// the first mode change and records its tick in last.
Timeline timeline(Ending& e, const std::map<std::uint32_t, input::Input>& inputs = {}) {
    Timeline out;
    int state = e.state();
    for (std::uint32_t t = 1; t < 20000; ++t) {
        const auto in = inputs.find(t);
        auto change = e.tick(in == inputs.end() ? NONE : in->second);
        if (e.state() != state) out.entered[state = e.state()] = t;
        if (change) {
            out.change = std::move(change);
            out.last = t;
            break;
        }
    }
    return out;
}

// Copies the bytes so that two frames can be compared in one EXPECT_EQ.
std::vector<std::uint8_t> rgb(const render::Frame& f) { return {f.rgb().begin(), f.rgb().end()}; }

bool is_black(const render::Frame& f) {
    const auto px = f.rgb();
    return std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(Ending, StartsWithItsMusicTheCliffAndTheReleasesTexts) {
    auto e = make();
    EXPECT_EQ(e->name(), "Ending");
    EXPECT_EQ(e->state(), 0);
    EXPECT_NE(e->cliff(), nullptr);
    EXPECT_EQ(e->scene(), nullptr);
    EXPECT_EQ(e->pages().size(), 2u);
    EXPECT_EQ(e->staff(), fx::staff_lines());
    EXPECT_EQ(e->fade(), render::Fade::In(0));
    EXPECT_EQ(e->game(), nullptr);
    // The start sound is queued at creation. take_audio hands over the queue and empties it, so a
    // second call returns nothing.
    EXPECT_EQ(e->take_audio(), (std::vector<std::uint8_t>{image()[fx::START_SOUND]}));
    EXPECT_TRUE(e->take_audio().empty());
    options::GameOptions o;
    o.level = 2;
    e->set_options(o);
    EXPECT_EQ(e->options()->level, 2);
}

TEST(Ending, RunsFromTheCliffToTheBootLogo) {
    auto e = make();
    (void)e->take_audio();
    // Start in the roll (state 6) is ignored; in the wait (state 7) it moves on.
    const Timeline tl = timeline(*e, {{2200, START}, {2300, START}});
    const std::map<int, std::uint32_t> expected{
        {1, 1108},  // the cliff alone
        {2, 1509},  // page 0 for 400 ticks, page 1 (duration 0) for one
        {3, 1809},  // scene_wait
        {4, 1823},  // 14 ticks of fade-out
        {5, 1943},  // 120 black ticks
        {6, 2162},  // 28 ticks of fade-in, then 192 staff ticks for 4 lines
        {7, 2226},  // 64 ticks
        {8, 2300},  // Start
        {9, 2620},  // 320 ticks of walking
        {10, 2676}, // 56 ticks of fade-out
    };
    EXPECT_EQ(tl.entered, expected);
    ASSERT_TRUE(tl.change.has_value());
    // State 10 lasts 60 ticks, from 2676 to 2736, and then replaces the ending.
    EXPECT_EQ(tl.last, 2736u);
    const auto* replace = std::get_if<modes::change::Replace>(&tl.change->value);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->next->name(), "TohlLogo");
    // The start sound was taken at the top, so only the scene and closing sounds remain, in that
    // order.
    EXPECT_EQ(e->take_audio(), (std::vector<std::uint8_t>{image()[fx::SCENE_SOUND], image()[fx::CLOSING_SOUND]}));
}

TEST(Ending, StateDetailsAlongTheWay) {
    auto e = make();
    run(*e, 14);
    // The ending fades in one level per tick over its first 14 ticks.
    EXPECT_EQ(e->fade(), render::Fade::In(14)) << "fades in over 14 ticks";
    run(*e, 1108 - 14);
    ASSERT_EQ(e->state(), 1);
    EXPECT_EQ(e->cliff_ticks(), 1108u);
    EXPECT_EQ(e->scroll(), 0u);
    run(*e, 3);
    // In state 1 the scroll grows by PAGE_STEP_VALUE a tick; scroll() / 65536 is the offset in
    // pixels.
    EXPECT_EQ(e->scroll(), 3u * fx::PAGE_STEP_VALUE);
    run(*e, 397);
    EXPECT_EQ(e->page(), 1u);
    EXPECT_EQ(e->scroll(), 0u) << "a new page starts unscrolled";
    run_state(*e);  // page 1 for one tick
    run_state(*e);  // the last page
    ASSERT_EQ(e->state(), 3);
    EXPECT_EQ(e->fade(), render::Fade::Out(0));
    run_state(*e);
    ASSERT_EQ(e->state(), 4);
    ASSERT_NE(e->scene(), nullptr);
    EXPECT_EQ(e->cliff(), nullptr);
    EXPECT_EQ(e->scene()->counter, 1u) << "ticked on the tick it was built";
    EXPECT_EQ(e->scene()->lines_written, 1u);
    const std::uint32_t cliff_ticks = e->cliff_ticks();
    run_state(*e);
    ASSERT_EQ(e->state(), 5);
    EXPECT_EQ(e->cliff_ticks(), cliff_ticks) << "the cliff is not ticked once the scene exists";
    run(*e, 27);
    // The fade-in advances every second tick, so 27 ticks into state 5 give In(13). Staff ticks
    // start on the 28th tick.
    EXPECT_EQ(e->fade(), render::Fade::In(13));
    EXPECT_EQ(e->staff_ticks(), 0u);
    run(*e, 1);
    EXPECT_EQ(e->staff_ticks(), 1u);
    run(*e, 64);
    EXPECT_EQ(e->scene()->lines_written, 2u);
    // After 65 staff ticks the roll scroll is 65 / 4 = 16, so the scroll reads 304 + 16 = 320, and
    // a second line has been written.
    EXPECT_EQ(e->scene()->vdp.vscroll[0], 65 / 4 + 304);
    run_state(*e);
    run_state(*e);
    ASSERT_EQ(e->state(), 7);
    EXPECT_EQ(run_state(*e), 3600u) << "without Start the wait lasts 3600 ticks";
    ASSERT_EQ(e->state(), 8);
    EXPECT_EQ(e->exit_ticks(), 0u);
    // The walk starts with the hero at 112, masked to 9 bits like every sprite x.
    EXPECT_EQ(e->scene()->vdp.sprites[6][3], (-8 + 112 + 128) & 511);
    run(*e, 1);
    EXPECT_EQ(e->exit_ticks(), 1u);
    run(*e, 1);
    EXPECT_EQ(e->scene()->vdp.sprites[6][3], (-8 + 113 + 128) & 511) << "one pixel every second tick";
}

TEST(Ending, WithoutPagesTheLastPageStateFollowsAtOnce) {
    Image none = image();
    // 0x8000 in the first record's word leaves the list empty.
    support::put_word(none, fx::PAGE_RECORDS, 0x8000);
    auto e = make(none);
    EXPECT_TRUE(e->pages().empty());
    run(*e, 1108);
    ASSERT_EQ(e->state(), 1);
    run(*e, 1);
    EXPECT_EQ(e->state(), 2);
    render::Frame with(320), without(320);
    e->draw(with);
    // The cliff rendered alone under Out(0) is the reference for what draw must show.
    e->cliff()->vdp.render(without, render::Fade::Out(0));
    EXPECT_EQ(rgb(with), rgb(without)) << "nothing beneath the cliff";
}

TEST(Ending, DrawsTheCliffThenPagesBeneathIt) {
    auto e = make();
    run(*e, 1);
    render::Frame frame(320), cliff(320);
    e->draw(frame);
    e->cliff()->vdp.render(cliff, render::Fade::Out(0));
    // At tick 1 the ending's own fade is In(1), applied on top of the plain render.
    cliff.fade(render::Fade::In(1));
    EXPECT_EQ(rgb(frame), rgb(cliff)) << "the cliff under the ending's fade";

    // 280 ticks of PAGE_STEP_VALUE give 70 whole pixels.
    run(*e, 1107 + 280);  // page 0, scrolled 70 pixels
    ASSERT_EQ(e->state(), 1);
    ASSERT_EQ(e->scroll() / 65536, 70u);
    e->draw(frame);
    render::Frame alone(320);
    e->cliff()->vdp.render(alone, render::Fade::Out(0));
    const text::Font& font = e->front().font;
    const render::Color white{255, 255, 255};
    for (std::size_t y = 0; y < 160; ++y) {
        for (std::size_t x = 0; x < 320; ++x) ASSERT_EQ(support::at(frame, x, y), support::at(alone, x, y)) << x << "," << y;
    }
    // Line d at y = 224 + 24d - 70: line 0 shows only its rows from 160 on.
    const auto expect_line = [&](const std::string& text, std::size_t top, std::size_t first_row) {
        // Glyph bits are read from the left (bit 7 first) and drawn white at x = 16 + 8i. A
        // missing glyph leaves the cliff showing.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto glyph = font.glyphs[font.char_map[static_cast<unsigned char>(text[i])]];
            for (std::size_t r = first_row; r < 8; ++r) {
                for (std::size_t b = 0; b < 8; ++b) {
                    const std::size_t x = 16 + 8 * i + b, y = top + r;
                    const bool ink = glyph && ((*glyph)[r] >> (7 - b)) & 1;
                    EXPECT_EQ(support::at(frame, x, y), ink ? white : support::at(alone, x, y)) << text << " " << x << "," << y;
                }
            }
        }
    };
    // 224 - 70 = 154. Rows 0..5 fall above 160 and are hidden, so the check starts at row 6.
    expect_line("THE LAND IS AT PEACE", 154, 6);
    expect_line("  INDENTED LINE", 178, 0);
    // Line 2 at 202; its replaced byte is one character, so "BYTE" starts at column 9.
    expect_line("BROKEN ", 202, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto glyph = font.glyphs[font.char_map[static_cast<unsigned char>("BYTE"[i])]];
        for (std::size_t b = 0; b < 8; ++b) {
            // Only the top row of each letter of BYTE is checked.
            const bool ink = glyph && ((*glyph)[0] >> (7 - b)) & 1;
            EXPECT_EQ(support::at(frame, 16 + 8 * (9 + i) + b, 202), ink ? white : support::at(alone, 16 + 8 * (9 + i) + b, 202));
        }
    }
}

TEST(Ending, DrawsTheSceneUnderTheEndingsFade) {
    auto e = make();
    // Ten ticks into state 5, so the ending's fade is In(5).
    run(*e, 1943 + 10);
    ASSERT_EQ(e->state(), 5);
    render::Frame frame(320), scene(320);
    e->draw(frame);
    e->scene()->vdp.render(scene, render::Fade::In(5));
    EXPECT_EQ(rgb(frame), rgb(scene));
    EXPECT_FALSE(is_black(frame));
}

TEST(Ending, WithoutPicturesTheTimingsStayAndTheScreenStaysBlack) {
    Image no_art = image();
    support::put_long(no_art, 0x80028, 0x000FFFFE);  // neither picture can be built
    Image no_scene = image();
    support::put_word(no_scene, 0x43222 + 2 * 939, 0xFFFE);  // the cliff can, the scene cannot
    for (const Image* img : {&no_art, &no_scene}) {
        auto e = make(*img);
        // The cliff is built only from the image that breaks just the scene.
        EXPECT_EQ(e->cliff() != nullptr, img == &no_scene);
        render::Frame frame(320);
        if (img == &no_art) {
            // Without pictures the pages still draw, as white text on black.
            run(*e, 1108 + 100);
            e->draw(frame);
            bool white = false;
            for (std::size_t y = 198; y < 206; ++y)
                for (std::size_t x = 16; x < 180; ++x) white = white || support::at(frame, x, y) == render::Color{255, 255, 255};
            EXPECT_TRUE(white) << "text on black";
            // A fresh ending, so the timeline below starts again from tick 1.
            e = make(*img);
        }
        const Timeline tl = [&] {
            Timeline out;
            int state = e->state();
            for (std::uint32_t t = 1; t < 20000 && !out.change; ++t) {
                out.change = e->tick(NONE);
                if (e->state() != state) out.entered[state = e->state()] = t;
                // With no scene, every 50th tick from state 4 to 10 must draw black.
                if (e->state() >= 4 && e->state() <= 10 && t % 50 == 0) {
                    e->draw(frame);
                    EXPECT_TRUE(is_black(frame)) << "state " << int{e->state()} << " tick " << t;
                }
                out.last = t;
            }
            return out;
        }();
        EXPECT_EQ(e->scene(), nullptr);
        EXPECT_EQ(tl.entered.at(4), 1823u);
        EXPECT_EQ(tl.entered.at(6), 2162u);
        // No Start is given: the full 3600-tick wait, 320 of walking, 56 of fade and 60 more, all
        // counted from state 7 at 2226.
        EXPECT_EQ(tl.last, 2226u + 3600u + 320u + 56u + 60u);
    }
}

TEST(Ending, JapanesePagesDrawTheirGlyphsFromTheDump) {
    support::Cartridge dump;
    dump.words(0x10D3E, {0x2000, 0, 1000, 0, 500});
    dump.bytes(0x10D4A, {1, 2, 0, 0xFF});
    // Glyph 1: its left and right columns; glyph 2: every other row full.
    for (unsigned r = 0; r < 16; ++r) {
        // Glyph n's 16 rows are 16-bit words at 0x3ABDA + 32n. 0x8001 sets the glyph's leftmost
        // and rightmost pixels.
        dump.word(0x3ABDA + 32 + 2 * r, 0x8001);
        dump.word(0x3ABDA + 64 + 2 * r, r % 2 == 0 ? 0xFFFF : 0x0000);
    }
    // The font as the first MiB holds it; the dump here has none of its own.
    auto front = front_end::Front::load(std::make_shared<const Image>(image()));
    ASSERT_TRUE(front.has_value());
    // The font stays the one loaded from the western image, while the ROM becomes the converted
    // Japanese image.
    front->rom = std::make_shared<const Image>(fx::converted_japanese(image(), dump.image(support::Release::jp)));
    auto e = Ending::create(*std::move(front));
    ASSERT_TRUE(e->timing().japanese);
    EXPECT_EQ(e->timing().scene_wait, 500u);
    ASSERT_EQ(e->pages().size(), 1u);
    run(*e, 1108 + 320);  // S = 40: line 0 at y = 184
    ASSERT_EQ(e->state(), 1);
    ASSERT_EQ(e->scroll() / 65536, 40u);
    render::Frame frame(320);
    e->draw(frame);
    const render::Color white{255, 255, 255};
    for (std::size_t r = 0; r < 16; ++r) {
        // Glyph 1 spans x 40..55 with both edge columns lit. Glyph 2 starts at 56, and its even
        // rows are full.
        EXPECT_EQ(support::at(frame, 40, 184 + r), white) << r;
        EXPECT_EQ(support::at(frame, 55, 184 + r), white) << r;
        if (r % 2 == 0) {
            for (std::size_t b = 0; b < 16; ++b) EXPECT_EQ(support::at(frame, 56 + b, 184 + r), white) << r << " " << b;
        }
    }
    run_state(*e);
    EXPECT_EQ(e->state(), 2);
    EXPECT_EQ(run_state(*e), 500u) << "the Japanese scene wait";
}

TEST(Ending, TicksAllocateNothing) {
    auto e = make();
    (void)e->take_audio();
    {
        // Counts the allocations made while it lives; the cliff and page ticks must make none.
        support::AllocationCount count;
        run(*e, 1500);
        EXPECT_EQ(count.count(), 0u) << "cliff and pages";
    }
    while (e->state() < 4) run_state(*e, 10000);
    {
        // The staff roll from state 4 on must not allocate either.
        support::AllocationCount count;
        run(*e, 500);
        EXPECT_EQ(count.count(), 0u) << "the staff roll";
    }
}

TEST(Ending, TheModeStackEntersItAfterTheLastStageAndDropsTheContinueFile) {
    // The substage count is passed as the substage number, and the clear flag below sends the game
    // on to the round screen.
    const auto count = stage::id::substage_count(image(), 7);
    ASSERT_TRUE(count);
    auto loaded = game::Game::load_stage(image(), {7, static_cast<std::uint8_t>(*count), 0});
    ASSERT_TRUE(loaded) << loaded.error();
    const support::TempDir dir;
    const auto file = dir / "continue.kqs";
    // The continue file exists before the run; entering the ending must remove it.
    support::write_file(file, "saved");
    auto g = std::make_unique<game::Game>(*std::move(loaded));
    g->flags |= game::STAGE_CLEAR;
    modes::Modes m(std::move(g));
    m.enable_progress(file, image());
    m.tick(NONE);
    // The round screen fades the game out first.
    for (int t = 0; t < 14; ++t) {
        ASSERT_EQ(m.name(), "Game");
        m.tick(NONE);
    }
    ASSERT_EQ(m.name(), "Ending");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(m.game(), nullptr);
    const auto audio = m.take_audio();
    ASSERT_FALSE(audio.empty());
    // The ending's start sound is the last one queued.
    EXPECT_EQ(audio.back(), image()[fx::START_SOUND]);
}

}  // namespace
