// The attract demo: its start table and tape, the states from fade-in to the
// hand-over to the boot logo, and the images it refuses.

#include "game/attract.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/screens.hpp"
#include "game/modes.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/attract.hpp"

namespace {

namespace tables = support::attract_tables;
using attract::Demo;
using attract::Tape;
using Bytes = std::vector<std::uint8_t>;

// The Start button bit. The tests pass it as both held and pressed, so the demo sees a new press.
constexpr std::uint16_t START = 0x40;

const Bytes& image() { return tables::quiet_image(); }

// The front-end state of the attract image, playing from `rom`.
front_end::Front front_for(Bytes rom, std::uint16_t demo_count = 0) {
    // The front end is always loaded from the intact image. The rom it plays from is swapped in
    // afterwards, so a cut or altered rom is first read by Demo::create, which is where refusals
    // are tested.
    auto f = front_end::Front::load(std::make_shared<const Bytes>(image()));
    if (!f) throw std::runtime_error(f.error());
    f->rom = std::make_shared<const Bytes>(std::move(rom));
    f->demo_count = demo_count;
    return *f;
}

// The demo count picks the start entry by its low bit. The next test shows this: counts 2 and
// 0xFFFF use entries 0 and 1.
std::unique_ptr<Demo> demo(std::uint16_t demo_count = 0) {
    auto d = Demo::create(front_for(image(), demo_count));
    if (!d) throw std::runtime_error(d.error());
    return std::move(*d);
}

// The front and game presets with the demos' start table and a tape table
// whose two entries are given; the release's checksum is forced as usual.
Bytes with_tapes(std::uint32_t tape0, std::uint32_t tape1) {
    support::Cartridge c;
    c.preset("front").preset("game");
    tables::write_starts(c);
    // Eight bytes hold two four-byte pointers, the tape of demo 0 and then the tape of demo 1.
    const std::uint32_t table = c.allocate(8);
    c.pointer(table, tape0).pointer(table + 4, tape1);
    c.pointer(tables::TAPE_TABLE_POINTER, table);
    return c.image();
}

// This sets only the pointer to the tape table and writes no table, so the reads of the table
// itself can be placed anywhere.
Bytes with_tape_table(std::uint32_t table) {
    support::Cartridge c;
    c.preset("front").preset("game");
    tables::write_starts(c);
    c.pointer(tables::TAPE_TABLE_POINTER, table);
    return c.image();
}

TEST(AttractDemo, StartsEachDemoOnItsStageFromBlack) {
    for (const std::uint16_t count : std::initializer_list<std::uint16_t>{0, 1, 2, 0xFFFF}) {
        SCOPED_TRACE(count);
        const auto d = demo(count);
        const auto& start = tables::STARTS[count & 1u];
        EXPECT_EQ(d->game()->stage, (stage::id::StageId{start[0], start[1], start[2]}));
        EXPECT_EQ(d->name(), "Demo");
        EXPECT_EQ(d->state(), Demo::State::Waiting);
        EXPECT_EQ(d->game()->combat.status.shurikens, attract::DEMO_SHURIKENS);
        EXPECT_EQ(d->game()->combat.weapons.ninjutsu_kind, 3);  // capped
        EXPECT_EQ(d->game()->entered_fade, render::Fade::In(0));
        // Only the low bit chose the stage; the counter keeps the whole count, such as 0xFFFF.
        EXPECT_EQ(d->game()->attract_counter, count);
        EXPECT_EQ(d->fade(), render::Fade::Out(0));
    }
}

TEST(AttractDemo, RefusesImagesItCannotPlay) {
    struct Case {
        std::string name;
        std::uint16_t demo_count;
        std::function<Bytes()> make;
        std::string message;  // empty: any message
    };
    // Each cut ends the image inside the start entry that its case's demo count reads.
    auto cut = [](std::size_t size) {
        return [size] {
            Bytes b = image();
            b.resize(size);
            return b;
        };
    };
    // In "tape low in the image", demo 0 reads only its own tape at $ABC, so the bad second
    // pointer, $123456, is never checked. The table at $FFFFE has its first word inside the image,
    // but the word after it, at $100000, is truncated.
    const std::vector<Case> cases{
        {"start table cut", 0, cut(tables::START_TABLE + 2), "Demo_StartTable outside ROM"},
        {"second entry cut", 1, cut(tables::START_TABLE + 6), "Demo_StartTable outside ROM"},
        {"tape at the last byte", 0, [] { return with_tapes(0x0FFFFF, 0x1000); }, "demo tape $FFFFF outside ROM"},
        {"tape far outside", 1, [] { return with_tapes(0x1000, 0x123456); }, "demo tape $123456 outside ROM"},
        {"tape low in the image", 0, [] { return with_tapes(0x00ABC, 0x123456); }, "-"},
        {"tape table outside", 0, [] { return with_tape_table(0x0FFFFE); }, "truncated ROM word at $100000"},
        {"an image the stage loader refuses", 1,
         [] {
             Bytes b = image();
             // With demo count 1, this start-table byte becomes 9, which the stage loader refuses.
             // Its message is not fixed, so the case checks only that there is one.
             b[tables::START_TABLE + 4] = 9;
             return b;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Demo::create(front_for(c.make(), c.demo_count));
        if (c.message == "-") {
            EXPECT_TRUE(d) << d.error();
            continue;
        }
        // ASSERT stops here, so error() is read only on a failed create.
        ASSERT_FALSE(d);
        if (c.message.empty()) EXPECT_FALSE(d.error().empty());
        else EXPECT_EQ(d.error(), c.message);
    }
}

TEST(AttractTape, HoldsTheFirstPairForItsCountAndLaterPairsOneTickMore) {
    // Pairs at 0: (Right, 2) (C, 0) (Start|A, 1), then the image ends mid-pair.
    const Bytes tape{0x08, 2, 0x20, 0, 0xC0, 1, 0x01};
    // The state just after the first pair is read: position 2 is past it, hold 2 is its count, and
    // pad holds its bits.
    Tape t{.position = 2, .hold = 2, .previous = 0, .pad = 0x08};
    using input::Button;
    const std::uint16_t right = input::mask(Button::Right);
    const std::uint16_t jump = input::mask(Button::Jump);
    const std::uint16_t magic = input::mask(Button::Ninjutsu);
    const std::uint16_t up = input::mask(Button::Up);
    const std::vector<input::Input> expected{
        {right, right}, {right, 0},  // the first pair: 2 ticks
        {jump, jump},                // hold 0: one tick
        {magic, magic}, {magic, 0},  // hold 1: two ticks; Start dropped
        {up, up},                    // its hold count lies past the image: 0
    };
    // The pair (0x01, hold) starts at 6, so its hold byte lies past the seven-byte tape. Reading
    // that count as 0 gives Up a single tick.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t.next(tape), expected[i]) << i;
    // Past the image every pair reads (0, 0): no buttons, a new pair each tick.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.next(tape), (input::Input{0, 0}));
    // The pairs at 2, 4 and 6 leave the position at 8. The four empty pairs then add two each: 8 +
    // 4·2 = 16.
    EXPECT_EQ(t.position, 16u);
}

TEST(AttractTape, PadBitsBecomeButtons) {
    using input::Button;
    using input::mask;
    const std::vector<std::pair<std::uint8_t, std::uint16_t>> cases{
        {0x01, mask(Button::Up)},     {0x02, mask(Button::Down)},   {0x04, mask(Button::Left)},
        {0x08, mask(Button::Right)},  {0x10, mask(Button::Attack)}, {0x20, mask(Button::Jump)},
        {0x40, mask(Button::Ninjutsu)}, {0x80, 0},                  {0xFF, 0x00BF},
    };
    // 0xFF yields 0x00BF, the union of the seven masks above, because bit 0x80 adds no button.
    for (const auto& [pad, buttons] : cases) EXPECT_EQ(attract::pad_buttons(pad), buttons) << int{pad};
}

// Ticks until the mode asks for a change; the change, and how many ticks ran.
std::pair<std::optional<modes::ModeChange>, int> run_until_change(Demo& d, int limit, input::Input in = {}) {
    // Ticks are counted from 1, so the returned count is the tick that made the change. With no
    // change, the result is nullopt and the limit.
    for (int t = 1; t <= limit; ++t) {
        if (auto change = d.tick(in)) return {std::move(change), t};
    }
    return {std::nullopt, limit};
}

const front_end::Front& next_front(const modes::ModeChange& change) {
    const auto& next = std::get<modes::change::Replace>(change.value).next;
    // Both std::get and the reference dynamic_cast throw on any other change or next mode, so the
    // test fails unless the demo hands over to TohlLogo.
    return dynamic_cast<const front_end::TohlLogo&>(*next).front();
}

TEST(AttractDemo, PlaysFadeInThenTheTapeForAtMost1800TicksThenFadesToTheBootLogo) {
    auto d = demo();
    int waited = 0;
    // The bounds of 100 and 5000 make a stuck state fail the test instead of hanging it.
    while (d->state() == Demo::State::Waiting && waited < 100) {
        EXPECT_FALSE(d->tick({}));
        ++waited;
    }
    EXPECT_EQ(waited, 14);
    EXPECT_EQ(d->tape_ticks(), 0u);
    const std::uint64_t ticks_before = d->game()->run.stats.ticks;
    int played = 0;
    while (d->state() == Demo::State::Playing && played < 5000) {
        EXPECT_FALSE(d->tick({}));
        ++played;
    }
    EXPECT_EQ(played, 1800);
    EXPECT_EQ(d->tape_ticks(), attract::MAX_TICKS);
    // Each played tick is one game tick and one tape tick, up to attract::MAX_TICKS, 1800 here.
    EXPECT_EQ(d->game()->run.stats.ticks, ticks_before + 1800);
    auto [change, fading] = run_until_change(*d, 100);
    ASSERT_TRUE(change);
    EXPECT_EQ(fading, 14);
    EXPECT_EQ(next_front(*change).demo_count, 0);
}

TEST(AttractDemo, StartEndsTheDemoAtOnceAndIsIgnoredWhileFading) {
    // Fade-in lasts 14 ticks, so 0 and 3 stop inside Waiting and 20 stops six ticks into Playing.
    for (int before : {0, 3, 20}) {
        SCOPED_TRACE(before);
        auto d = demo();
        for (int t = 0; t < before; ++t) d->tick({});
        const auto state = d->state();
        const std::uint64_t ticks = d->game()->run.stats.ticks;
        const std::uint32_t tape = d->tape_ticks();
        // This high score set on the game must appear in the demo's front end and in the front end
        // it hands over.
        d->game_mut()->high_score = 777777;
        EXPECT_FALSE(d->tick({START, START}));
        EXPECT_EQ(d->state(), Demo::State::FadingOut) << int(state);
        // No game tick on the Start tick.
        EXPECT_EQ(d->game()->run.stats.ticks, ticks);
        EXPECT_EQ(d->tape_ticks(), tape);
        EXPECT_EQ(d->front().high_score, 777777u);
        // Start stays held here, yet the fade still takes 14 ticks, so presses are ignored while
        // fading.
        auto [change, fading] = run_until_change(*d, 100, {START, START});
        ASSERT_TRUE(change);
        EXPECT_EQ(fading, 14);
        EXPECT_EQ(next_front(*change).high_score, 777777u);
    }
}

TEST(AttractDemo, ALostLifeOrAStageClearEndsTheDemo) {
    struct Case {
        std::uint16_t demo;
        std::uint8_t request;
        void (*bring_about)(game::Game&);
    };
    const std::vector<Case> cases{
        {0, game::LOSE_LIFE, [](game::Game& g) { g.death = death::Death{41, 0}; }},
        // Demo 1 starts in the last part of its substage: its exit clears the stage.
        {1, game::STAGE_CLEAR,
         [](game::Game& g) {
             // This puts the player at the section's exit, with the camera 320 short of the part's
             // width.
             g.player.x = g.section().exit.first * 256;
             g.player.camera_x = g.part_width() - 320;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.request});
        auto d = demo(c.demo);
        while (d->state() == Demo::State::Waiting) d->tick({});
        d->tick({});
        ASSERT_EQ(d->state(), Demo::State::Playing);
        c.bring_about(*d->game_mut());
        // The demo must end well before its 1800-tick cap, as the tape_ticks check below confirms.
        // This shows that the game's request ended it, not the tape limit.
        for (int t = 0; t < 1000 && d->state() == Demo::State::Playing; ++t) d->tick({});
        EXPECT_EQ(d->state(), Demo::State::FadingOut);
        EXPECT_NE(d->game()->flags & c.request, 0);
        EXPECT_LT(d->tape_ticks(), 1000u);
    }
}

TEST(AttractDemo, AnswersWithTheFrontEndOptionsAndResumesTheCartridgeMusic) {
    auto d = demo();
    options::GameOptions o;
    o.level = 2;
    o.shurikens = 5;
    d->set_options(o);
    EXPECT_EQ(d->options(), o);
    EXPECT_EQ(d->front().options, o);

    // Draining first leaves only audio queued by the resume to be taken below.
    d->take_audio();
    d->game_mut()->current_music = 0;
    // With no music playing, message 0 queues nothing. Message 1 queues the cartridge's
    // resume-music byte.
    d->sound_communication(0);
    EXPECT_FALSE(d->game()->pending_music);
    d->sound_communication(1);
    const std::uint8_t resumed = image()[game::RESUME_MUSIC];
    // These checks run only when the image has a non-zero resume byte to queue.
    if (resumed != 0) {
        EXPECT_EQ(d->game()->pending_music, resumed);
        EXPECT_EQ(d->take_audio().front(), resumed);
    }
}

TEST(AttractDemo, DrawsTheGameUnderItsOwnFade) {
    auto d = demo();
    while (d->state() == Demo::State::Waiting) d->tick({});
    render::Frame lit;
    d->draw(lit);
    d->tick({START, START});
    // The Start tick begins fading out, and each of the 13 ticks after it steps the fade once, to
    // Out(13).
    for (int t = 0; t < 13; ++t) d->tick({});
    EXPECT_EQ(d->fade(), render::Fade::Out(13));
    render::Frame dark;
    d->draw(dark);
    EXPECT_NE(lit.checksum(), dark.checksum());
}

TEST(AttractDemo, TheModeStackKeepsNoContinuePointOfIt) {
    modes::Modes m(demo());
    // A checkpoint is taken before and after 40 ticks, but saved stays false, so no continue point
    // of the demo is ever kept.
    m.checkpoint();
    for (int t = 0; t < 40; ++t) m.tick({});
    m.checkpoint();
    EXPECT_EQ(m.name(), "Demo");
    EXPECT_FALSE(m.progress().saved);
}

}  // namespace
