/*
 * Keeps a preview of one substage part, and of the player's animations, drawn into its own frame.
 * `show` sets `shown`, draws the controls, and writes the chosen stage, page, camera and animation
 * into the public fields. `prepare` reads those fields, loads stage assets when the chosen key
 * changes, and loads the player assets once. It then builds a `Drawn` value, and redraws `frame`
 * and returns true only when that value differs from the last one. Clearing `drawn` is how any
 * other change, such as a new art pack or output scale, forces the next redraw.
 */
#include "desktop/gallery.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "cart/assets/player_animation.hpp"
#include "cart/assets/stage_assets.hpp"
#include "desktop/gui/canvas.hpp"
#include "desktop/panel_widgets.hpp"

namespace desktop::gallery {

namespace {

using panel::widgets::combo;
using panel::widgets::text;
using panel::widgets::wrapped;

using Clock = std::chrono::steady_clock;

// The picture is the console's 320 x 224, between 160 and 480 points wide,
// leaving 28 points below it.
constexpr float PICTURE_MIN_WIDTH = 160;
constexpr float PICTURE_MAX_WIDTH = 480;
// 112 is half of 224, so this floor on height gives a fitted width of exactly 160, the width
// minimum.
constexpr float PICTURE_MIN_HEIGHT = 112;
constexpr float PICTURE_MARGIN = 28;
constexpr float SWATCH_SIZE = 20;

// Ticks at 60 per second since `started`, rounded down; none before it.
std::uint64_t ticks_since(Clock::time_point started, Clock::time_point now) {
    // This also covers a clock reading equal to `started`, so the subtraction below never wraps.
    if (now <= started) return 0;
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - started).count());
    constexpr std::uint64_t SECOND = 1'000'000'000;
    // Whole seconds and the remainder are scaled apart, so the nanoseconds are never multiplied by
    // 60 and cannot overflow that way; 1.5 s gives 1 × 60 + 500,000,000 × 60 / 10^9 = 90 ticks.
    return ns / SECOND * 60 + ns % SECOND * 60 / SECOND;
}

const assets::player_animation::PlayerAnimation* chosen_animation(
    const std::optional<assets::player_assets::PlayerAssets>& player, std::size_t animation) {
    // Null when the player is not loaded, has no tables, or has no animations.
    if (!player || player->tables == nullptr || player->tables->animations.empty()) return nullptr;
    const auto& animations = player->tables->animations;
    // An index past the end falls back to the last animation.
    return &animations[std::min(animation, animations.size() - 1)];
}

// A missing frame list counts as zero frames.
std::size_t frame_count(const assets::player_animation::PlayerAnimation& a) { return a.frames ? a.frames->size() : 0; }

}  // namespace

std::size_t animation_index(std::uint8_t speed, std::size_t count, std::uint64_t ticks) {
    if (speed == 0 || count == 0) return 0;
    // The cycle is the number of ticks for one pass, rounded up, so the index stays below `count`;
    // with count 3 and speed 100 the cycle is (768 + 99) / 100 = 8, and tick 7 gives 700 >> 8 = 2.
    const std::uint64_t cycle = (std::uint64_t{count} * 256 + speed - 1) / speed;
    return static_cast<std::size_t>(((ticks % cycle) * speed) >> 8);
}

std::pair<std::int32_t, std::int32_t> camera_limits(std::int32_t width, std::int32_t height) {
    // A part no larger than 320 x 192 gives 0, so its sliders cannot move.
    return {std::max(width - 320, 0), std::max(height - 192, 0)};
}

ImVec2 picture_size(ImVec2 available) {
    // The height left after the margin, floored at 112, turns into a width at 320:224. For 600 x
    // 300 available this gives 272 × 320 / 224 ≈ 388.6 points wide and 272 high.
    const float fitted = std::max(available.y - PICTURE_MARGIN, PICTURE_MIN_HEIGHT) * 320.0f / 224.0f;
    const float width = std::clamp(std::min(available.x, fitted), PICTURE_MIN_WIDTH, PICTURE_MAX_WIDTH);
    return {width, width * 224.0f / 320.0f};
}

std::size_t picture_scale(float framebuffer_scale, float width) {
    // Rounding up keeps at least one texel per device pixel; a scale of 2 at 400 points gives 2.5,
    // which becomes 3. Zero or negative results become 1.
    const float scale = std::ceil(framebuffer_scale * width / 320.0f);
    return scale >= 1.0f ? static_cast<std::size_t>(scale) : 1;
}

std::string swatch_tooltip(std::size_t line, std::size_t index, std::uint16_t word) {
    return fmt::format("CRAM {}:{} = ${:04X}", line, index, word);
}

void Gallery::set_art_pack(std::shared_ptr<const render::ArtSource> pack) {
    frame.set_art_pack(std::move(pack));
    // Scale 2 holds until the next `show` picks a scale for the picture's width.
    frame.set_output_scale(2);
    drawn.reset();
}

std::size_t Gallery::frame_id(Clock::time_point now) const {
    const auto* a = chosen_animation(player, animation);
    if (a == nullptr || frame_count(*a) == 0) return NO_FRAME;
    const std::size_t n = frame_count(*a);
    // A manual frame from the slider is clamped to 0..n-1; the value returned is an id into
    // `player->frames`, not the index.
    const std::size_t index =
        animate ? animation_index(a->speed, n, ticks_since(started, now))
                : static_cast<std::size_t>(std::clamp<std::int32_t>(animation_frame, 0, static_cast<std::int32_t>(n) - 1));
    return (*a->frames)[index];
}

bool Gallery::prepare(std::span<const std::uint8_t> image, std::span<const devtools::Substage> stages) {
    return prepare(image, stages, Clock::now());
}

bool Gallery::prepare(std::span<const std::uint8_t> image, std::span<const devtools::Substage> stages,
                      Clock::time_point now) {
    // `shown` is set only by `show`; before the tab has been drawn nothing is loaded or redrawn.
    if (stages.empty() || !shown) return false;
    const stage::id::StageId key = panel::widgets::chosen_stage(stages, stage_index, part);
    // `loaded` takes the key before loading, so a part that fails to load is not retried until
    // another part is chosen.
    if (loaded != key) {
        loaded = key;
        viewer.reset();
        drawn.reset();
        error.clear();
        auto assets = assets::StageAssets::load_stage(image, key);
        if (assets) {
            viewer.emplace(std::make_shared<const assets::StageAssets>(std::move(*assets)), viewer::View::Scene);
        } else {
            error = std::move(assets.error());
        }
    }
    if (!viewer) return false;

    if (page == SPRITE_PAGE) {
        if (!player) {
            // The image does not change: a failure stands, and is not retried
            // every frame.
            if (player_error) return false;
            auto loaded_player = assets::player_assets::PlayerAssets::load(image);
            if (!loaded_player) {
                player_error = std::move(loaded_player.error());
                return false;
            }
            player.emplace(std::move(*loaded_player));
        }
        const std::size_t id = frame_id(now);
        // The camera is fixed at 0, 0 here, so only the frame id, the facing and the part cause a
        // redraw.
        const Drawn want{SPRITE_PAGE, id, 0, 0, face_left, key};
        if (drawn == want) return false;
        drawn = want;
        frame.clear(SPRITE_BACKGROUND);
        // `NO_FRAME`, or any id past the loaded frames, leaves only the background.
        if (id < player->frames.size()) {
            player->frames[id].draw(frame, render::cram_lines(viewer->state.palettes), SPRITE_X, SPRITE_Y, face_left);
        }
        return true;
    }

    // Any page other than the palettes, including an out-of-range one, draws the scene.
    const std::size_t shown_page = page == PALETTE_PAGE ? PALETTE_PAGE : STAGE_PAGE;
    const auto [x, y] = viewer->camera;
    const Drawn want{shown_page, 0, x, y, false, key};
    if (drawn == want) return false;
    drawn = want;
    viewer->view = shown_page == PALETTE_PAGE ? viewer::View::Palettes : viewer::View::Scene;
    // The slider's Y becomes the viewer's fixed-point camera Y, so 100 gives 6,553,600.
    viewer->camera_y_fixed = std::int64_t{y} * 65536;
    viewer->draw(frame);
    return true;
}

bool Gallery::sprite_controls() {
    const auto* a = chosen_animation(player, animation);
    if (a == nullptr) {
        if (player_error) {
            wrapped(*player_error);
        } else {
            text("Loading player animations...");
        }
        return false;
    }
    const auto& animations = player->tables->animations;
    // `animation` is clamped before the combo uses it as an index.
    animation = std::min(animation, animations.size() - 1);
    if (combo("Animation", animation, animations.size(), [&](std::size_t i) {
            return fmt::format("State {} ({} frames)", i, frame_count(animations[i]));
        })) {
        // Picking another animation restarts it at frame 0 and on the clock.
        animation_frame = 0;
        started = Clock::now();
    }
    ImGui::Checkbox("Animate", &animate);
    ImGui::SameLine();
    ImGui::Checkbox("Face left", &face_left);
    if (!animate) {
        const auto last = static_cast<std::int32_t>(frame_count(animations[animation])) - 1;
        // The manual frame is clamped again because the new animation may be shorter; an animation
        // with no frames gives the range 0..0.
        animation_frame = std::clamp(animation_frame, 0, std::max(last, 0));
        ImGui::SliderInt("Frame", &animation_frame, 0, std::max(last, 0));
    }
    return true;
}

void Gallery::swatches() const {
    // Four palette lines of 16 colours each; the tooltip gives the raw CRAM word behind each
    // converted colour.
    for (std::size_t line = 0; line < 4; ++line) {
        text(fmt::format("Palette {}", line));
        for (std::size_t index = 0; index < 16; ++index) {
            if (index > 0) ImGui::SameLine();
            const render::Color c = viewer->state.palettes[line][index];
            const ImVec4 colour(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                                static_cast<float>(c.b) / 255.0f, 1.0f);
            // The "##" label gives each of the 64 buttons its own ID without showing any text.
            ImGui::ColorButton(fmt::format("##color{}-{}", line, index).c_str(), colour, 0,
                               ImVec2(SWATCH_SIZE, SWATCH_SIZE));
            if (ImGui::IsItemHovered()) {
                const std::string tip = swatch_tooltip(line, index, viewer->state.cram[line][index]);
                ImGui::SetTooltip("%s", tip.c_str());
            }
        }
    }
}

void Gallery::show(gui::Ui&, std::span<const devtools::Substage> stages) {
    shown = true;
    wrapped("Browse stage art and animations with the active art pack. This preview has its own camera and "
            "animation clock.");
    if (stages.empty()) return;
    panel::widgets::stage_and_part("Stage##gallery", "Part##gallery", stages, stage_index, part);
    // `page` is clamped before the combo reads it.
    page = std::min(page, PAGES.size() - 1);
    combo("Preview", page, PAGES.size(), [](std::size_t i) { return PAGES[i]; });

    // A part that could not be loaded: every page says why.
    if (!viewer && !error.empty()) {
        wrapped(error);
        return;
    }
    if (page == STAGE_PAGE && viewer) {
        const auto [max_x, max_y] = camera_limits(viewer->assets().width(), viewer->assets().height());
        // The sliders write into `viewer->camera` directly; `prepare` sees the change through
        // `Drawn`.
        ImGui::SliderInt("Camera X", &viewer->camera.first, 0, max_x);
        ImGui::SliderInt("Camera Y", &viewer->camera.second, 0, max_y);
    } else if (page == SPRITE_PAGE && !sprite_controls()) {
        return;
    }
    // There is still no viewer if `prepare` has not yet loaded one.
    if (!viewer) return;

    const ImVec2 size = picture_size(ImGui::GetContentRegionAvail());
    const ImVec2 framebuffer = ImGui::GetIO().DisplayFramebufferScale;
    // When the output scale changes, `drawn` is cleared so the next `prepare` redraws at that
    // scale.
    if (frame.set_output_scale(picture_scale(std::max(framebuffer.x, framebuffer.y), size.x))) drawn.reset();
    // GUI image 1 (id 0 is the font atlas), drawn with full UVs, a white tint and no border.
    ImGui::Image(gui::texture_id(1), size, ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
    if (page == PALETTE_PAGE) swatches();
}

}  // namespace desktop::gallery
