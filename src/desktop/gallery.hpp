#pragma once

// The panel's "Gallery" tab: a preview of any substage part of the
// cartridge with the active art pack, drawn into a frame of its own.
// `prepare` runs before the GUI frame and says when the picture must be
// uploaded again; `show` draws the tab body.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cart/assets/player_assets.hpp"
#include "cart/stage/id.hpp"
#include "desktop/gui.hpp"
#include "game/devtools/devtools.hpp"
#include "video/render.hpp"
#include "video/viewer.hpp"

namespace desktop::gallery {

inline constexpr std::array<std::string_view, 3> PAGES{"Stage", "Sprite animations", "Palettes"};
inline constexpr std::size_t STAGE_PAGE = 0;
inline constexpr std::size_t SPRITE_PAGE = 1;
inline constexpr std::size_t PALETTE_PAGE = 2;

// The sprite page: the player frame at (160, 156) on a plain background.
inline constexpr render::Color SPRITE_BACKGROUND{24, 26, 31};
inline constexpr std::int32_t SPRITE_X = 160;
inline constexpr std::int32_t SPRITE_Y = 156;
// A frame id for an animation without frames: nothing but the background.
inline constexpr std::size_t NO_FRAME = std::numeric_limits<std::size_t>::max();

// What the preview frame shows.
struct Drawn {
    std::size_t page = 0;
    std::size_t frame_id = 0;  // the sprite page's player frame
    std::int32_t x = 0;        // the stage and palette pages' camera
    std::int32_t y = 0;
    bool face_left = false;
    stage::id::StageId stage;
    bool operator==(const Drawn&) const = default;
};

// The index into an animation of `count` frames advancing `speed`/256 of a
// frame per tick, `ticks` after it started; speed 0 holds the first frame.
std::size_t animation_index(std::uint8_t speed, std::size_t count, std::uint64_t ticks);
// The highest "Camera X" and "Camera Y" for a part `width` x `height` pixels.
std::pair<std::int32_t, std::int32_t> camera_limits(std::int32_t width, std::int32_t height);
// The picture's size in points for the space left in the tab.
ImVec2 picture_size(ImVec2 available);
// The output scale that shows a picture `width` points wide sharp.
std::size_t picture_scale(float framebuffer_scale, float width);
// "CRAM {line}:{index} = ${word:04X}".
std::string swatch_tooltip(std::size_t line, std::size_t index, std::uint16_t word);

class Gallery {
public:
    // The preview's art pack (none: the game's own art).
    void set_art_pack(std::shared_ptr<const render::ArtSource> pack);
    // True when `frame` was redrawn and must be uploaded.
    bool prepare(std::span<const std::uint8_t> image, std::span<const devtools::Substage> stages);
    // The same at the instant `now` of the animation clock.
    bool prepare(std::span<const std::uint8_t> image, std::span<const devtools::Substage> stages,
                 std::chrono::steady_clock::time_point now);
    void show(gui::Ui& ui, std::span<const devtools::Substage> stages);

    // The player frame the sprite page shows at `now`.
    std::size_t frame_id(std::chrono::steady_clock::time_point now) const;

    std::optional<viewer::Viewer> viewer;
    render::Frame frame;
    std::string error;
    std::optional<assets::player_assets::PlayerAssets> player;
    // Why the player assets could not be loaded: they are tried once, and
    // the sprite page says why instead.
    std::optional<std::string> player_error;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::optional<Drawn> drawn;
    std::optional<stage::id::StageId> loaded;
    std::size_t stage_index = 0;
    std::int32_t part = 0;
    std::size_t page = STAGE_PAGE;
    std::size_t animation = 0;
    std::int32_t animation_frame = 0;
    bool animate = true;
    bool face_left = false;
    // Whether the tab was drawn in the latest panel frame.
    bool shown = false;

private:
    // The sprite page's controls; false while the player is not loaded
    // (the page then says it is loading, or why it could not).
    bool sprite_controls();
    void swatches() const;
};

}  // namespace desktop::gallery
