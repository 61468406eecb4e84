// The Gallery tab's preview: its rules as functions (animation clock, camera
// ranges, picture size, tooltips) and `prepare` over the builder's game
// image: what it loads, when it draws, and what the picture holds.

#include "desktop/gallery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "cart/assets/player_animation.hpp"
#include "cart/assets/stage_assets.hpp"
#include "support/game/game_fixture.hpp"
#include "support/video/viewer_fixture.hpp"

namespace {

using desktop::gallery::Gallery;
using std::chrono::milliseconds;

TEST(GalleryRules, AnimationClock) {
    std::vector<std::size_t> shown;
    for (std::uint64_t t = 0; t < 9; ++t) shown.push_back(desktop::gallery::animation_index(128, 4, t));
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 0, 1, 1, 2, 2, 3, 3, 0}));
    // Speed 0 holds the first frame; a speed that does not divide evenly
    // still ends its cycle on the last frame.
    for (std::uint64_t t : {0u, 1u, 1000u}) EXPECT_EQ(desktop::gallery::animation_index(0, 4, t), 0u);
    shown.clear();
    for (std::uint64_t t = 0; t < 5; ++t) shown.push_back(desktop::gallery::animation_index(255, 3, t));
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 0, 1, 2, 0}));
    EXPECT_EQ(desktop::gallery::animation_index(64, 0, 7), 0u);
}

TEST(GalleryRules, CameraRangesPictureSizeAndTooltips) {
    using Limits = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(desktop::gallery::camera_limits(4096, 512), (Limits{3776, 320}));
    EXPECT_EQ(desktop::gallery::camera_limits(512, 2048), (Limits{192, 1856}));
    EXPECT_EQ(desktop::gallery::camera_limits(300, 100), (Limits{0, 0}));

    struct Case {
        ImVec2 available;
        float width;
    };
    for (const Case& c : {Case{{5000, 5000}, 480}, Case{{100, 50}, 160}, Case{{400, 200}, 172.0f * 320 / 224},
                          Case{{300, 2000}, 300}}) {
        const ImVec2 size = desktop::gallery::picture_size(c.available);
        EXPECT_FLOAT_EQ(size.x, c.width) << c.available.x << "x" << c.available.y;
        EXPECT_FLOAT_EQ(size.y, c.width * 224 / 320);
        EXPECT_LE(size.x, 480);
        EXPECT_LE(size.y, 336);
    }
    EXPECT_EQ(desktop::gallery::picture_scale(1, 480), 2u);
    EXPECT_EQ(desktop::gallery::picture_scale(2, 480), 3u);
    EXPECT_EQ(desktop::gallery::picture_scale(1, 320), 1u);
    EXPECT_EQ(desktop::gallery::picture_scale(0, 160), 1u);
    EXPECT_EQ(desktop::gallery::swatch_tooltip(2, 15, 0x0EEE), "CRAM 2:15 = $0EEE");
    EXPECT_EQ(desktop::gallery::swatch_tooltip(0, 0, 0xA), "CRAM 0:0 = $000A");
}

class GalleryPrepare : public ::testing::Test {
protected:
    bool prepare(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{}) {
        return gallery_.prepare(support::game_image(), stages_, now);
    }

    // The colour of the preview's native picture at (x, y).
    render::Color at(std::size_t x, std::size_t y) const {
        const auto rgb = gallery_.frame.rgb();
        const std::size_t i = (y * gallery_.frame.width() + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }

    std::vector<devtools::Substage> stages_{{{1, 1, 0}, 1}};
    Gallery gallery_;
};

TEST_F(GalleryPrepare, AHiddenTabLoadsNothing) {
    EXPECT_FALSE(prepare());
    EXPECT_FALSE(gallery_.loaded.has_value());
    EXPECT_FALSE(gallery_.viewer.has_value());
    gallery_.shown = true;
    EXPECT_FALSE(gallery_.prepare(support::game_image(), {}));
    EXPECT_FALSE(gallery_.loaded.has_value());
}

TEST_F(GalleryPrepare, RedrawsOnlyWhatChanged) {
    gallery_.shown = true;
    ASSERT_TRUE(prepare()) << gallery_.error;
    ASSERT_TRUE(gallery_.viewer.has_value());
    EXPECT_EQ(gallery_.loaded, (stage::id::StageId{1, 1, 0}));
    // The stage page is the viewer's scene at the camera.
    viewer::Viewer own(std::make_shared<const assets::StageAssets>(
                           *assets::StageAssets::load_stage(support::game_image(), {1, 1, 0})),
                       viewer::View::Scene);
    render::Frame expected;
    own.draw(expected);
    EXPECT_EQ(gallery_.frame.checksum(), expected.checksum());

    EXPECT_FALSE(prepare());  // idle
    gallery_.page = desktop::gallery::PALETTE_PAGE;
    EXPECT_TRUE(prepare());
    EXPECT_EQ(gallery_.viewer->view, viewer::View::Palettes);
    EXPECT_FALSE(prepare());

    gallery_.page = desktop::gallery::STAGE_PAGE;
    EXPECT_TRUE(prepare());
    gallery_.viewer->camera = {16, 8};
    EXPECT_TRUE(prepare());
    EXPECT_EQ(gallery_.viewer->camera_y_fixed, 8 * 65536);
    own.camera = {16, 8};
    own.camera_y_fixed = 8 * 65536;
    own.draw(expected);
    EXPECT_EQ(gallery_.frame.checksum(), expected.checksum());
    EXPECT_FALSE(prepare());

    // A pack change, or none, redraws with the new art.
    const auto pack = support::stage_pack(support::stage_viewer({1, 1, 0}), 2, true).load();
    gallery_.set_art_pack(pack);
    EXPECT_EQ(gallery_.frame.output_scale(), 2u);
    EXPECT_TRUE(prepare());
    EXPECT_FALSE(prepare());
    gallery_.set_art_pack(nullptr);
    EXPECT_EQ(gallery_.frame.output_scale(), 1u);
    EXPECT_TRUE(prepare());

    // Hiding the tab stops everything, even a pending change.
    gallery_.shown = false;
    gallery_.viewer->camera = {0, 0};
    EXPECT_FALSE(prepare());
}

TEST_F(GalleryPrepare, SpritePageFollowsTheAnimationClock) {
    gallery_.shown = true;
    gallery_.page = desktop::gallery::SPRITE_PAGE;
    const auto start = gallery_.started;
    ASSERT_TRUE(prepare(start)) << gallery_.error;
    ASSERT_TRUE(gallery_.player.has_value());
    ASSERT_NE(gallery_.player->tables, nullptr);
    const auto& animations = gallery_.player->tables->animations;
    ASSERT_EQ(animations.size(), assets::player_animation::ANIMATION_COUNT);

    // Animation 0's first frame on the background, the corners untouched.
    ASSERT_TRUE(animations[0].frames && !animations[0].frames->empty());
    EXPECT_EQ(gallery_.frame_id(start), (*animations[0].frames)[0]);
    EXPECT_EQ(at(0, 0), desktop::gallery::SPRITE_BACKGROUND);
    EXPECT_EQ(at(319, 223), desktop::gallery::SPRITE_BACKGROUND);
    std::size_t painted = 0;
    for (std::size_t y = 100; y < 224; ++y) {
        for (std::size_t x = 120; x < 200; ++x) painted += at(x, y) != desktop::gallery::SPRITE_BACKGROUND;
    }
    EXPECT_GT(painted, 0u);
    const auto facing_right = gallery_.frame.checksum();

    // The same frame id at a later instant draws nothing new; facing does.
    EXPECT_FALSE(prepare(start));
    gallery_.face_left = true;
    EXPECT_TRUE(prepare(start));
    EXPECT_NE(gallery_.frame.checksum(), facing_right);

    // An animation with frames that move: each tick's id as the clock gives it.
    std::size_t moving = animations.size();
    for (std::size_t i = 0; i < animations.size(); ++i) {
        const auto& a = animations[i];
        if (a.speed != 0 && a.frames && a.frames->size() > 1 && (*a.frames)[0] != (*a.frames)[1]) {
            moving = i;
            break;
        }
    }
    ASSERT_LT(moving, animations.size());
    gallery_.animation = moving;
    const auto& a = animations[moving];
    for (std::uint64_t t = 0; t < 40; ++t) {
        const auto now = start + std::chrono::microseconds(t * 1'000'000 / 60 + 100);
        EXPECT_EQ(gallery_.frame_id(now),
                  (*a.frames)[desktop::gallery::animation_index(a.speed, a.frames->size(), t)])
            << t;
    }

    // Stepping by hand: the slider's frame, held to the list.
    gallery_.animate = false;
    gallery_.animation_frame = 1;
    EXPECT_EQ(gallery_.frame_id(start), (*a.frames)[1]);
    gallery_.animation_frame = 1000;
    EXPECT_EQ(gallery_.frame_id(start), a.frames->back());
    gallery_.animation_frame = -4;
    EXPECT_EQ(gallery_.frame_id(start), a.frames->front());
}

TEST_F(GalleryPrepare, AFrameOutsideThePlayerListDrawsOnlyTheBackground) {
    gallery_.shown = true;
    gallery_.page = desktop::gallery::SPRITE_PAGE;
    ASSERT_TRUE(prepare()) << gallery_.error;
    // No frames left at all: the player's list is emptied.
    gallery_.player->frames.clear();
    gallery_.face_left = true;
    ASSERT_TRUE(prepare());
    for (std::size_t y = 0; y < 224; y += 7) {
        for (std::size_t x = 0; x < 320; x += 5) ASSERT_EQ(at(x, y), desktop::gallery::SPRITE_BACKGROUND) << x << "," << y;
    }
}

TEST_F(GalleryPrepare, APartThatFailsShowsItsErrorAndAnotherChoiceTriesAgain) {
    gallery_.shown = true;
    stages_ = {{{1, 1, 0}, 1}, {{7, 3, 0}, 2}};
    gallery_.stage_index = 1;
    gallery_.part = 1;
    EXPECT_FALSE(prepare());
    EXPECT_EQ(gallery_.loaded, (stage::id::StageId{7, 3, 1}));
    EXPECT_FALSE(gallery_.viewer.has_value());
    EXPECT_FALSE(gallery_.error.empty());
    // The failure is remembered: no reload until the choice changes.
    EXPECT_FALSE(prepare());
    gallery_.stage_index = 0;
    EXPECT_TRUE(prepare());
    EXPECT_EQ(gallery_.error, "");
    EXPECT_EQ(gallery_.loaded, (stage::id::StageId{1, 1, 0}));
}

TEST_F(GalleryPrepare, PlayerAssetsThatFailAreTriedOnceAndTheirErrorKept) {
    // The process decodes the player's tables once: from the whole image.
    ASSERT_TRUE(assets::player_assets::PlayerAssets::load(support::game_image()).has_value());
    gallery_.shown = true;
    ASSERT_TRUE(prepare()) << gallery_.error;
    gallery_.page = desktop::gallery::SPRITE_PAGE;
    // An image cut short before the player's frames: the stage is loaded
    // already, the player cannot be.
    const auto& image = support::game_image();
    const std::vector<std::uint8_t> cut(image.begin(), image.begin() + 0x20000);
    EXPECT_FALSE(gallery_.prepare(cut, stages_, {}));
    EXPECT_FALSE(gallery_.player.has_value());
    ASSERT_TRUE(gallery_.player_error.has_value());
    EXPECT_EQ(*gallery_.player_error, assets::player_assets::PlayerAssets::load(cut).error());
    EXPECT_EQ(gallery_.error, "");  // the stage itself is fine
    // The failure stands: the next frames do not load again (even from an
    // image that would load), and the other pages draw on.
    EXPECT_FALSE(prepare());
    EXPECT_FALSE(gallery_.player.has_value());
    gallery_.page = desktop::gallery::PALETTE_PAGE;
    EXPECT_TRUE(prepare());
}

}  // namespace
