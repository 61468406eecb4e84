/*
 * Checks the title screen's TitleState by driving it through Host, which counts ticks and frames
 * the way the screen core does and keeps the first choice the title returns. Most tests build a
 * fresh Host from the "front" preset image, call settle to finish the fade-in, then feed presses
 * through tick. Between ticks they call menu_context, back, hover, scroll or click to change the
 * save flag and status, close the menu or dialog, or act as a pointer. The state read back covers
 * highlight, idle, confirming, main, art and speed.
 */
#include "front/title_screen.hpp"

#include "input/input.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/front.hpp"
#include "support/common/alloc_count.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using front_end::ScreenCode;
using front_end::TitleChoice;
using front_end::TitleState;
using Image = std::vector<std::uint8_t>;

const Image& image() { return support::preset_image("front"); }

constexpr std::uint16_t press(input::Button b) { return input::mask(b); }
constexpr std::uint16_t UP = press(input::Button::Up);
constexpr std::uint16_t DOWN = press(input::Button::Down);
constexpr std::uint16_t LEFT = press(input::Button::Left);
constexpr std::uint16_t RIGHT = press(input::Button::Right);
constexpr std::uint16_t START = press(input::Button::Start);
constexpr std::uint16_t JUMP = press(input::Button::Jump);

// The title under the screen core's counting: each tick steps the tick and
// frame counters first, and the first choice starts the leaving.
struct Host {
    // Host owns the image, and the title is created from it, so the bytes stay alive for the
    // title's whole life.
    Image rom;
    TitleState title;
    std::uint32_t ticks = 0;
    std::uint16_t frame = 0;
    std::uint16_t speed = 0;
    // These are sent through context() as the remembered row and scroll offset; the test below
    // shows the menu opening at them.
    std::size_t menu_selected = 0, menu_top = 0;
    // Only the first non-empty result is kept; context() reports whether it is set, which tells
    // the title it is leaving.
    std::optional<TitleChoice> choice;
    std::uint32_t chose_on = 0;

    explicit Host(Image image, std::uint16_t speed_mask = 0, std::array<std::uint16_t, 64> cram = {})
        : rom(std::move(image)), title(TitleState::create(rom, cram, speed_mask)), speed(speed_mask) {}

    front_end::TitleContext context() const { return {rom, ticks, choice.has_value(), menu_selected, menu_top}; }

    std::optional<TitleChoice> tick(std::uint16_t pressed = 0) {
        ++ticks;
        ++frame;
        // The tests expect the title to step frame back on the 28th tick and to clear speed when
        // the fade-in ends, so both can change during this call.
        const auto c = title.tick(context(), pressed, frame, speed);
        if (c && !choice) {
            choice = c;
            chose_on = ticks;
        }
        return c;
    }
    // Runs until the fade-in has finished; returns that tick.
    std::uint32_t settle() {
        while (title.fading_in && ticks < 2000) tick();
        return ticks;
    }
};

std::unique_ptr<Host> host(std::uint16_t speed_mask = 0) { return std::make_unique<Host>(image(), speed_mask); }

TEST(TitleScreen, QuietTicksThenTheGatedFadeIn) {
    auto h = host();
    ASSERT_TRUE(h->title.art);
    // The START on tick 5 falls inside the gated ticks, so it must neither open the menu nor
    // choose.
    for (int t = 1; t <= 29; ++t) EXPECT_FALSE(h->tick(t == 5 ? START : 0));
    EXPECT_FALSE(h->title.highlight) << "input is ignored in the first 29 ticks";
    // Twenty-nine increments leave frame at 28, not 29.
    EXPECT_EQ(h->frame, 28) << "the 28th tick undoes its frame step";
    EXPECT_TRUE(h->title.fading_in);
    const std::uint32_t ungated = h->settle();
    EXPECT_GT(ungated, 30u);
    // Colour 27 already cycles: the animation starts on the fade-in's last tick.
    auto reached = h->title.art->target;
    reached[27] = h->title.art->vdp.cram[27];
    EXPECT_EQ(h->title.art->vdp.cram, reached);
    EXPECT_EQ(h->title.art->counter, 1);

    // Under a speed mask of 1 the colours move on even frame counts only,
    // and the mask is cleared once the fade-in is done.
    auto g = host(1);
    // Runs the 29 quiet ticks first, so the loop only watches the fade itself.
    for (int t = 1; t <= 29; ++t) g->tick();
    while (g->title.fading_in) {
        const auto before = g->title.art->vdp.cram;
        g->tick();
        // Only ticks that actually change a colour are checked against the frame's parity.
        if (g->title.art->vdp.cram != before) {
            EXPECT_EQ(g->frame & 1, 0) << g->ticks;
        }
        ASSERT_LT(g->ticks, 2000u);
        if (g->title.fading_in) {
            EXPECT_EQ(g->speed, 1);
        }
    }
    EXPECT_EQ(g->speed, 0);
    // With steps only on even frames, the gated fade must end later than the ungated one timed
    // above.
    EXPECT_GT(g->ticks, ungated);
}

TEST(TitleScreen, FadesInFromTheColoursItWasGiven) {
    std::array<std::uint16_t, 64> cram{};
    cram.fill(0x0EEE);
    Host h(image(), 0, cram);
    EXPECT_EQ(h.title.display.cram, cram);
    EXPECT_EQ(h.title.art->vdp.cram, cram);
    // The target is where the fade ends; because it differs from the all-0x0EEE start, the fade
    // has colours to move.
    EXPECT_NE(h.title.art->target, cram);
}

TEST(TitleScreen, IdleCountdownChoosesTheDemo) {
    auto h = host();
    const std::uint32_t done = h->settle();
    while (!h->choice && h->ticks < 5000) h->tick();
    ASSERT_TRUE(h->choice);
    EXPECT_EQ(*h->choice, (TitleChoice{ScreenCode::Demo}));
    // For example, if settle returns 45, the demo is chosen on tick 764.
    EXPECT_EQ(h->chose_on, done + 719) << "the 720th tick from the fade-in's last";

    // Back from the menu: the countdown goes on from 479.
    auto b = host();
    b->settle();
    b->tick(START);
    ASSERT_TRUE(b->title.highlight);
    for (int t = 0; t < 1000; ++t) EXPECT_FALSE(b->tick()) << "the menu holds the countdown";
    // back closes the menu; the idle count then resumes from 479 instead of starting over at 719.
    b->title.back(b->rom);
    EXPECT_FALSE(b->title.highlight);
    const std::uint32_t from = b->ticks;
    while (!b->choice && b->ticks < 5000) b->tick();
    EXPECT_EQ(b->chose_on, from + 479);
}

TEST(TitleScreen, FirstPressOnlyOpensTheMenuAtTheRememberedRow) {
    auto h = host();
    h->settle();
    // The first DOWN only opens the menu at row 0 and sets idle to 479; it does not move the
    // highlight.
    h->tick(DOWN);
    ASSERT_EQ(h->title.highlight, 0u);
    EXPECT_EQ(h->title.idle, 479u);
    h->tick(DOWN);
    EXPECT_EQ(h->title.highlight, 1u);

    auto r = host();
    r->menu_selected = 4;
    r->menu_top = 2;
    // The remembered row 4 and top 2 come from context() on the tick; the START that opens the
    // menu puts the highlight there without choosing.
    r->title.menu_context(false, "");
    r->settle();
    r->tick(START);
    EXPECT_EQ(r->title.highlight, 4u);
    EXPECT_EQ(r->title.main.top, 2u);
    EXPECT_FALSE(r->choice);
}

TEST(TitleScreen, RowsWrapAndLeadToTheirScreens) {
    struct Case {
        bool saved;
        std::vector<std::uint16_t> moves;  // after the opening press
        std::size_t row;
        std::optional<TitleChoice> choice;
    };
    // Without a save there are rows 0..5; with one, Continue sits at row 1 and later rows move
    // down one, giving 0..6. One UP from row 0 wraps to the last row. LEFT and RIGHT step like UP
    // and DOWN, and opposing pairs stay put.
    const Case cases[] = {
        {false, {UP}, 5, TitleChoice{ScreenCode::Quit}},
        {true, {UP}, 6, TitleChoice{ScreenCode::Quit}},
        {false, {UP, DOWN}, 0, TitleChoice{ScreenCode::NewGame}},
        {true, {LEFT, RIGHT}, 0, std::nullopt},  // the dialog opens
        {false, {DOWN}, 1, TitleChoice{ScreenCode::Practice, true}},
        {true, {DOWN}, 1, TitleChoice{ScreenCode::Continue}},
        {true, {DOWN, DOWN}, 2, TitleChoice{ScreenCode::Practice, true}},
        {false, {DOWN, DOWN}, 2, TitleChoice{ScreenCode::Options, true}},
        {true, {UP, UP, UP}, 4, TitleChoice{ScreenCode::Achievements, true}},
        {false, {RIGHT, RIGHT, RIGHT, RIGHT}, 4, TitleChoice{ScreenCode::Statistics, true}},
        {false, {UP | DOWN}, 0, TitleChoice{ScreenCode::NewGame}},  // Up with Down stays
        {false, {LEFT | RIGHT, UP | RIGHT}, 0, TitleChoice{ScreenCode::NewGame}},
    };
    for (const Case& c : cases) {
        auto h = host();
        h->settle();
        h->title.menu_context(c.saved, "");
        h->tick(START);
        for (const auto m : c.moves) {
            // The save flag is set again before every move, so each tick sees the same row count.
            h->title.menu_context(c.saved, "");
            EXPECT_FALSE(h->tick(m));
        }
        EXPECT_EQ(h->title.highlight, c.row) << c.row;
        h->tick(JUMP);
        EXPECT_EQ(h->choice, c.choice) << c.row;
        // Only New Game over a save asks first, through the dialog.
        EXPECT_EQ(h->title.confirming, c.saved && c.row == 0);
    }
}

TEST(TitleScreen, ReplaceSaveDialog) {
    auto h = host();
    h->settle();
    h->title.menu_context(true, "");
    h->tick(START);
    // With a save, a second START on row 0 opens the dialog instead of choosing.
    h->tick(START);
    ASSERT_TRUE(h->title.confirming);
    EXPECT_EQ(h->title.dialog.selected, 0u) << "opens on CANCEL";
    h->tick(START);
    EXPECT_FALSE(h->title.confirming);
    EXPECT_FALSE(h->choice);
    h->tick(START);
    // The dialog has two entries, 0 and 1, so UP from 0 wraps to 1.
    h->tick(UP);  // wraps to NEW GAME
    EXPECT_EQ(h->title.dialog.selected, 1u);
    h->title.back(h->rom);
    EXPECT_FALSE(h->title.confirming);
    EXPECT_EQ(h->title.highlight, 0u) << "Back closes only the dialog";
    h->tick(START);
    h->tick(DOWN);
    h->tick(START);
    EXPECT_EQ(h->choice, (TitleChoice{ScreenCode::NewGame}));
    // Leaving: nothing more is taken.
    const auto leaving = h->title;
    h->tick(DOWN);
    EXPECT_EQ(h->title.main, leaving.main);
    EXPECT_FALSE(h->title.takes_events(h->context()));
}

TEST(TitleScreen, MenuContextFollowsTheSaveAndTheStatus) {
    auto h = host();
    h->settle();
    h->title.menu_context(true, "");
    h->tick(START);
    h->tick(UP);
    EXPECT_EQ(h->title.highlight, 6u);
    h->title.menu_context(false, "Continue unavailable: no save");
    // Dropping the save removes a row, so the highlight on row 6 is pulled back to the new last
    // row, 5.
    EXPECT_EQ(h->title.highlight, 5u);
    EXPECT_EQ(h->title.status, "CONTINUE UNAVAILABLE: NO SAVE");
    h->title.menu_context(false, "");
    // An empty status keeps the previous text.
    EXPECT_EQ(h->title.status, "CONTINUE UNAVAILABLE: NO SAVE");
}

TEST(TitleScreen, PointerSelectsAndClicksConfirmOnTheNextTick) {
    auto h = host();
    for (int t = 0; t < 29; ++t) h->tick();
    EXPECT_FALSE(h->title.takes_events(h->context())) << "still fading in";
    h->settle();
    ASSERT_TRUE(h->title.takes_events(h->context()));
    h->title.hover(100, 150);
    h->title.scroll(1);
    EXPECT_FALSE(h->title.highlight) << "only a click opens the menu";
    h->title.click(h->context(), 100, 150);
    ASSERT_EQ(h->title.highlight, 0u);
    // A click outside a tick leaves idle at 480, one more than the 479 a key press leaves.
    EXPECT_EQ(h->title.idle, 480u);
    // Rows are 16 pixels tall from y = 144, so y = 163 falls in row 1.
    h->title.hover(100, 144 + 16 + 3);
    EXPECT_EQ(h->title.highlight, 1u);
    h->title.click(h->context(), 200, 144 + 32);
    EXPECT_EQ(h->title.highlight, 1u) << "x = 200 is outside the rows";
    // A click outside the rows is not counted as a press.
    EXPECT_EQ(h->title.pointer_presses, 0);
    h->title.scroll(3);
    // Scrolling by 3 moves top to 3, and the highlight follows to the first visible row.
    EXPECT_EQ(h->title.main.top, 3u);
    EXPECT_EQ(h->title.highlight, 3u);
    // y = 176 is visible row 2; with top 3 that is row 5, which is Quit without a save.
    h->title.click(h->context(), 12, 144 + 32);
    EXPECT_EQ(h->title.highlight, 5u);
    EXPECT_FALSE(h->choice);
    h->tick();
    EXPECT_EQ(h->choice, (TitleChoice{ScreenCode::Quit}));
    EXPECT_FALSE(h->title.takes_events(h->context()));
}

// The picture's checksum-free facts: the menu shows only in the drawn frame,
// the status line sits on line 216 in the fade's grey.
TEST(TitleScreen, DrawsTheMenuAndTheStatusLineWithoutChangingTheArt) {
    auto font = text::Font::load(image());
    ASSERT_TRUE(font) << font.error();
    auto h = host();
    h->settle();
    h->tick(START);
    h->title.menu_context(false, "status line");
    const auto vram = h->title.art->vdp.vram;
    const auto sprites = h->title.art->vdp.sprites;
    render::Frame shown;
    h->title.draw(h->rom, shown, render::Fade::In(14), *font);
    EXPECT_EQ(h->title.art->vdp.vram, vram);
    EXPECT_EQ(h->title.art->vdp.sprites, sprites);

    // The same art with the display palette renders the picture without the menu and status
    // overlay, for comparison.
    title_art::TitleArt plain = *h->title.art;
    plain.vdp.cram = h->title.display.cram;
    render::Frame bare;
    plain.vdp.render(bare, render::Fade::In(14));
    // Counts the pixels in rows y0 to y1 - 1 whose RGB triple equals c; a frame stores three bytes
    // per pixel, row by row.
    const auto lit = [](const render::Frame& f, std::size_t y0, std::size_t y1, render::Color c) {
        int n = 0;
        for (std::size_t y = y0; y < y1; ++y)
            for (std::size_t x = 0; x < render::WIDTH; ++x) {
                // For example, pixel (2, 1) starts at byte 3 * (WIDTH + 2).
                const std::size_t i = 3 * (y * render::WIDTH + x);
                const auto rgb = f.rgb();
                n += rgb[i] == c.r && rgb[i + 1] == c.g && rgb[i + 2] == c.b;
            }
        return n;
    };
    // At full fade-in, the status rows 216 to 223 gain white pixels over the bare art.
    EXPECT_GT(lit(shown, 216, 224, {255, 255, 255}), lit(bare, 216, 224, {255, 255, 255}));
    // Out(4): level 5, grey 182.
    render::Frame dim;
    h->title.draw(h->rom, dim, render::Fade::Out(4), *font);
    EXPECT_GT(lit(dim, 216, 224, {182, 182, 182}), 0);
    EXPECT_FALSE(std::equal(shown.rgb().begin(), shown.rgb().end(), bare.rgb().begin())) << "the menu is drawn";
}

TEST(TitleScreen, TicksAllocateNothing) {
    auto h = host();
    h->settle();
    h->tick(START);
    support::AllocationCount count;
    // A DOWN on every third tick keeps the highlight moving and wrapping, so both navigation and
    // idle ticks run under the count.
    for (int t = 0; t < 400; ++t) h->tick(t % 3 == 0 ? DOWN : 0);
    EXPECT_EQ(count.count(), 0u);
}

TEST(TitleScreen, WithoutArtItRunsBlind) {
    auto font = text::Font::load(image());
    ASSERT_TRUE(font);
    // Two all-zero images, one short and one full-size; neither yields art.
    for (const Image& rom : {Image(0x4961, 0), Image(image().size(), 0)}) {
        Host h(rom);
        EXPECT_FALSE(h.title.art);
        // music reads the byte at TITLE_MUSIC when the image reaches past it, so a zero image
        // gives 0, and a shorter one gives nothing.
        EXPECT_EQ(TitleState::music(rom), rom.size() > front_end::TITLE_MUSIC ? std::optional<std::uint8_t>{0} : std::nullopt);
        for (int t = 0; t < 29; ++t) h.tick();
        h.tick();
        // Without art, nothing holds the title after the 29 gated ticks.
        EXPECT_FALSE(h.title.fading_in) << "no fade-in to wait for";
        EXPECT_EQ(h.ticks, 30u);
        h.tick(START);
        h.tick(DOWN);
        EXPECT_EQ(h.title.highlight, 1u);
        render::Frame frame;
        frame.clear(render::Color{7, 7, 7});
        h.title.draw(h.rom, frame, render::Fade::In(14), *font);
        // Drawing without art clears the whole frame to zero, even over the grey fill.
        for (const auto v : frame.rgb()) ASSERT_EQ(v, 0);
        h.tick(START);
        EXPECT_EQ(h.choice, (TitleChoice{ScreenCode::Practice, true}));
    }
    // For the real image, the music value is the byte stored at TITLE_MUSIC.
    EXPECT_EQ(TitleState::music(image()), image()[front_end::TITLE_MUSIC]);
}

}  // namespace
