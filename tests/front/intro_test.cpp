// The intro on the cinema preset: its two sequences tick by tick, the cues,
// Start, what it hands on, the part-way map and its failures.

#include "front/intro.hpp"

#include "front/story.hpp"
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
    return support::cinema::front(img, frame_counter);
}

constexpr input::Input START{input::mask(input::Button::Start), input::mask(input::Button::Start)};

std::string next_name(const modes::ModeChange& change) {
    if (const auto* r = std::get_if<modes::change::Replace>(&change.value)) return std::string(r->next->name());
    return "other";
}

// What a run of the intro did, tick by tick (tick 1 first).
struct Outcome {
    unsigned left = 0;  // the tick that named the successor
    std::string next;
    front_end::Front handed;  // the state the successor was given
    std::vector<std::pair<unsigned, std::uint8_t>> audio;
    std::vector<unsigned> snapshots;
    std::vector<std::uint16_t> states;  // after each tick
    std::vector<std::uint64_t> checksums;
};

using Hook = void (*)(intro::Intro&, unsigned tick);

Outcome run(intro::Intro& intro, unsigned limit, unsigned start_on = 0, Hook before = nullptr, bool draw = false) {
    Outcome r;
    render::Frame frame;
    for (unsigned t = 1; t <= limit; ++t) {
        if (before) before(intro, t);
        auto change = intro.tick(t == start_on ? START : input::Input{});
        for (const std::uint8_t b : intro.take_audio()) r.audio.emplace_back(t, b);
        if (change) {
            r.left = t;
            r.next = next_name(*change);
            auto& next = std::get<modes::change::Replace>(change->value).next;
            if (const auto* s = dynamic_cast<const story::Story*>(next.get())) r.handed = s->front();
            return r;
        }
        if (intro.has_snapshot()) r.snapshots.push_back(t);
        r.states.push_back(intro.state());
        if (draw) {
            intro.draw(frame);
            r.checksums.push_back(frame.checksum());
        }
    }
    return r;
}

TEST(Intro, EachCodeStartsItsSequence) {
    struct Case {
        ScreenCode code;
        std::uint16_t state;
    };
    for (const Case c : {Case{ScreenCode::Intro, intro::LOGO}, Case{ScreenCode::IntroScenes, intro::COLOURS},
                         Case{ScreenCode::IntroScenes3, intro::COLOURS}}) {
        auto f = front();
        f.speed_mask = 3;
        f.frame_counter = 77;
        const auto i = intro::Intro::create(f, c.code);
        EXPECT_EQ(i->name(), "Intro");
        EXPECT_EQ(i->state(), c.state);
        EXPECT_EQ(i->video().speed, 3);
        EXPECT_EQ(i->video().frame, 77);
        EXPECT_EQ(i->video().cram, front_vdp::Cram{});
    }
}

TEST(Intro, LogoSequenceGoesToTheStoryAfterTheFallbackCue) {
    const auto i = intro::Intro::create(front(), ScreenCode::Intro);
    const Outcome r = run(*i, 400, 0, nullptr, true);
    // Cue 4 comes on tick 194 (tick count 193); 16 scroll ticks, then the
    // clearing tick and one wait.
    EXPECT_EQ(r.left, 211u);
    EXPECT_EQ(r.next, "Story");
    // The music on the first frame step after the 11 waits; nothing else.
    const std::uint8_t music = image()[intro::MUSIC];
    EXPECT_EQ(r.audio, (std::vector<std::pair<unsigned, std::uint8_t>>{{13, music}}));
    EXPECT_EQ(r.handed.music, music);
    EXPECT_EQ(r.handed.cram, (std::array<std::uint16_t, 64>{})) << "the logo leaves in black";
    EXPECT_TRUE(r.snapshots.empty());
    // The picture moves during the colour work and the scroll.
    EXPECT_NE(r.checksums[100], r.checksums[150]);
    EXPECT_NE(r.checksums[195], r.checksums[200]);
}

TEST(Intro, TheMusicsCueReleasesTheScrollEarly) {
    const auto i = intro::Intro::create(front(), ScreenCode::Intro);
    const Outcome r = run(*i, 400, 0, [](intro::Intro& in, unsigned t) {
        if (t == 181) in.sound_communication(4);
        // A later, lower byte changes nothing: the logo already scrolls.
        if (t == 190) in.sound_communication(2);
    });
    EXPECT_EQ(r.left, 198u);
    EXPECT_EQ(r.next, "Story");
}

TEST(Intro, StartIsReadOnlyOffWaitTicksAndFadesToTheTitle) {
    {
        // Ticks 2..12 are waits: a press there is lost.
        const auto i = intro::Intro::create(front(), ScreenCode::Intro);
        const Outcome r = run(*i, 30, 5);
        EXPECT_EQ(r.left, 0u);
        EXPECT_EQ(r.states.back(), intro::COLOURS);
    }
    const auto i = intro::Intro::create(front(), ScreenCode::Intro);
    const Outcome r = run(*i, 400, 150);
    EXPECT_EQ(r.states[149], intro::SKIP);
    EXPECT_EQ(r.next, "Title");
    // At most 15 steps to black, the step that finds it black, two waits.
    EXPECT_GT(r.left, 152u);
    EXPECT_LE(r.left, 150u + 17u);
}

TEST(Intro, SceneSequenceTimeline) {
    // From frame counter 0: the scene loads on tick 1, the map goes in on
    // tick 451, state 12 begins on tick 476, the voice on tick 628, and the
    // fallback cue 6 (tick 216) lets the title follow on tick 663.
    const auto i = intro::Intro::create(front(), ScreenCode::IntroScenes);
    const Outcome r = run(*i, 2000, 0, nullptr, true);
    EXPECT_EQ(r.states[0], intro::FIRST_SCENE);
    EXPECT_EQ(r.snapshots, std::vector<unsigned>{451});
    EXPECT_EQ(r.states[474], intro::FIRST_SCENE);
    EXPECT_EQ(r.states[475], intro::SECOND_SCENE);
    const Image& img = image();
    EXPECT_EQ(r.audio, (std::vector<std::pair<unsigned, std::uint8_t>>{{451, img[intro::TRANSFER_SOUND]},
                                                                       {628, img[intro::VOICE]}}));
    EXPECT_EQ(r.left, 663u);
    EXPECT_EQ(r.next, "Title");

    // Code 3 is code 1.
    const auto three = intro::Intro::create(front(), ScreenCode::IntroScenes3);
    const Outcome r3 = run(*three, 2000, 0, nullptr, true);
    EXPECT_EQ(r3.left, r.left);
    EXPECT_EQ(r3.checksums, r.checksums);
    EXPECT_EQ(r3.audio, r.audio);
}

TEST(Intro, AnOddFrameCounterDelaysTheFirstSceneByATick) {
    const auto i = intro::Intro::create(front(image(), 1), ScreenCode::IntroScenes);
    const Outcome r = run(*i, 2000);
    EXPECT_EQ(r.snapshots, std::vector<unsigned>{452});
    EXPECT_EQ(r.left, 664u);
}

TEST(Intro, TheLastStateWaitsForCueSix) {
    // A byte of 7 before the fallback: cue 6 never comes by itself.
    const auto i = intro::Intro::create(front(), ScreenCode::IntroScenes);
    Outcome r = run(*i, 900, 0, [](intro::Intro& in, unsigned t) {
        if (t == 100) in.sound_communication(7);
    });
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(r.states.back(), intro::LAST_CUE);
    i->sound_communication(6);
    r = run(*i, 10);
    EXPECT_EQ(r.left, 3u) << "the state step, then two waits";
    EXPECT_EQ(r.next, "Title");
}

TEST(Intro, ThePartWayMapShowsTheOldPictureAboveTheWrite) {
    const auto i = intro::Intro::create(front(), ScreenCode::IntroScenes);
    for (unsigned t = 1; t <= 451; ++t) {
        i->tick({});
        i->take_audio();
    }
    ASSERT_TRUE(i->has_snapshot());
    const vdp::Vdp& live = i->video().vdp;
    render::Frame drawn, old_picture, new_picture;
    i->draw(drawn);
    i->snapshot()->render(old_picture, render::Fade::In(14));
    live.render(new_picture, render::Fade::In(14));
    ASSERT_NE(old_picture.checksum(), new_picture.checksum());
    const auto row = [](const render::Frame& f, std::size_t y) {
        const auto rgb = f.rgb();
        return std::vector<std::uint8_t>(rgb.begin() + static_cast<std::ptrdiff_t>(3 * 320 * y),
                                         rgb.begin() + static_cast<std::ptrdiff_t>(3 * 320 * (y + 1)));
    };
    // The VDP still scrolls as the last frame step left it (plane A at 64
    // across, -64 down): line 100 shows map row 4, the transfer's first,
    // and its 16 columns (x 64..191) show the old picture; line 150 shows
    // row 10, whose cells 160.. lie before 9·150 − 991, so the new map.
    ASSERT_EQ(live.hscroll[100][0], 64);
    ASSERT_EQ(live.vscroll[0], -64);
    const auto line100 = row(drawn, 100), old100 = row(old_picture, 100), new100 = row(new_picture, 100);
    ASSERT_NE(old100, new100);
    for (std::size_t x = 0; x < 320; ++x) {
        const auto& want = x >= 64 && x < 64 + 8 * support::cinema::TRANSFER_WIDTH ? old100 : new100;
        EXPECT_TRUE(std::equal(want.begin() + static_cast<std::ptrdiff_t>(3 * x),
                               want.begin() + static_cast<std::ptrdiff_t>(3 * x + 3),
                               line100.begin() + static_cast<std::ptrdiff_t>(3 * x)))
            << x;
    }
    ASSERT_NE(row(old_picture, 150), row(new_picture, 150));
    EXPECT_EQ(row(drawn, 150), row(new_picture, 150));
    // The next tick drops the snapshot.
    i->tick({});
    EXPECT_FALSE(i->has_snapshot());
}

TEST(Intro, ReadFailuresLeaveForTheTitle) {
    // Palette set 2 cut off: the logo's state step fails on its first tick.
    // The music byte lies beyond the cut as well.
    const auto f = front();
    auto cut = f;
    cut.rom = std::make_shared<const Image>(image().begin(), image().begin() + 0x41F20);
    auto i = intro::Intro::create(cut, ScreenCode::Intro);
    auto change = i->tick({});
    ASSERT_TRUE(change);
    EXPECT_EQ(next_name(*change), "Title");

    // A zero-filled image: the scenes load nothing readable and leave at once.
    auto zeros = f;
    zeros.rom = std::make_shared<const Image>(Image(0x100000, 0));
    for (const ScreenCode code : {ScreenCode::Intro, ScreenCode::IntroScenes}) {
        i = intro::Intro::create(zeros, code);
        const Outcome r = run(*i, 3000, 0, nullptr, true);
        EXPECT_NE(r.left, 0u) << int(code);
    }

    // The map transfer's failure is dropped: no snapshot, no sound, and
    // the scene goes on.
    auto img = image();
    support::put_long(img, support::cinema::TRANSFER_MAP + 10, 0xFFFFFFFF);  // a corlith header of 65536 groups
    auto broken = front(img);
    i = intro::Intro::create(broken, ScreenCode::IntroScenes);
    const Outcome r = run(*i, 2000);
    EXPECT_TRUE(r.snapshots.empty());
    EXPECT_EQ(r.audio.size(), 1u);
    EXPECT_EQ(r.left, 663u);
}

}  // namespace

namespace {

// The intro's pictures along the way, each pinned where it was looked at:
// the logo in its colour work, the first scene, the part-way map, the
// second scene brightening.
TEST(Intro, PicturesAlongTheWay) {
    struct Shot {
        ScreenCode code;
        unsigned tick;
        std::uint64_t checksum;
        const char* name;
    };
    for (const Shot s : {Shot{ScreenCode::Intro, 150, 0x2f0e28ff4047dae6ULL, "intro_logo_150"},
                         Shot{ScreenCode::IntroScenes, 300, 0xf7710de1cbd3986fULL, "intro_scene_300"},
                         Shot{ScreenCode::IntroScenes, 451, 0xd1ebddf79987cda1ULL, "intro_part_way_451"},
                         Shot{ScreenCode::IntroScenes, 609, 0xd48d9166ea8fb64eULL, "intro_second_scene_609"}}) {
        const auto i = intro::Intro::create(front(image(), 0), s.code);
        for (unsigned t = 1; t <= s.tick; ++t) ASSERT_FALSE(i->tick({})) << s.name;
        render::Frame frame;
        i->draw(frame);
        support::expect_golden(frame, s.checksum, s.name);
    }
}

}  // namespace
