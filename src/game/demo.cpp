/*
 * Demo::tick moves a figure in 1/256-pixel units from held and pressed button masks: walking, a
 * jump from the ground, gravity, landing on three platforms or the ground, and a timed slash.
 * Demo::draw renders a scene from that state using rectangles and one ground tile: sky, moon, two
 * parallax tree layers, ground, platforms, the figure and a status bar, all shifted by camera().
 */
#include "game/demo.hpp"

#include <algorithm>
#include <array>

#include "input/input.hpp"

namespace demo {

namespace {

// Per tick, walking moves 2 pixels, a jump starts at -5.75, gravity adds 0.25 and falling is
// capped at 8.
constexpr std::int32_t WALK_SPEED = 512;
constexpr std::int32_t JUMP_SPEED = -1472;
constexpr std::int32_t GRAVITY = 64;
constexpr std::int32_t MAX_FALL = 2048;
constexpr std::int32_t MIN_X = 2048;    // 8 px
constexpr std::int32_t MAX_X = 325632;  // 1272 px
constexpr std::uint8_t SLASH_TICKS = 10;
constexpr std::int32_t WORLD_WIDTH = 1280;
constexpr std::int32_t MAX_CAMERA = 960;

struct Platform {
    std::int32_t first_tile_x;
    std::int32_t tiles;
    std::int32_t top;
    std::int32_t land_from;  // landing range of the figure's x, in pixels
    std::int32_t land_to;    // exclusive
};

// Each landing range reaches 5 pixels past both ends of its tile run. Example: the first
// platform's tiles cover 144..207, and landing is allowed for 139..213.
constexpr std::array<Platform, 3> PLATFORMS{{
    {144, 8, 154, 139, 214},
    {288, 10, 128, 283, 374},
    {472, 8, 154, 467, 542},
}};

constexpr render::Tile GROUND_TILE{{
    0x11, 0x14, 0x11, 0x14,  //
    0x22, 0x12, 0x22, 0x12,  //
    0x33, 0x23, 0x33, 0x23,  //
    0x32, 0x33, 0x32, 0x33,  //
    0x33, 0x33, 0x33, 0x33,  //
    0x33, 0x32, 0x33, 0x32,  //
    0x33, 0x33, 0x33, 0x33,  //
    0x23, 0x33, 0x23, 0x33,  //
}};

constexpr render::Palette GROUND_PALETTE{{
    {0x00, 0x00, 0x00},
    {0x55, 0x97, 0x78},
    {0x31, 0x56, 0x4E},
    {0x1E, 0x33, 0x3A},
    {0xB2, 0xCC, 0x95},
}};

constexpr render::Color SKY{0x0F, 0x18, 0x2A};
constexpr render::Color MOON{0xC9, 0xD3, 0xB8};
constexpr render::Color FAR_TREES{0x18, 0x2A, 0x3A};
constexpr render::Color NEAR_TREES{0x20, 0x3D, 0x44};
constexpr render::Color HEAD{0xE7, 0xDE, 0xBE};
constexpr render::Color HEADBAND{0xBF, 0x46, 0x55};
constexpr render::Color BODY{0xDF, 0xE5, 0xD1};
constexpr render::Color LEGS{0x9F, 0xB6, 0xB2};
constexpr render::Color SWORD{0xF8, 0xEF, 0xB9};
constexpr render::Color GROUNDED_MARK{0x55, 0x97, 0x78};
constexpr render::Color AIRBORNE_MARK{0xBF, 0x46, 0x55};
constexpr render::Color TRACK{0x20, 0x3D, 0x44};
constexpr render::Color PROGRESS{0xB2, 0xCC, 0x95};

// Thirteen trees a layer, 64 pixels apart from 64 left of the picture: the
// last ones lie right of a 320- or 398-pixel picture and show only in much
// wider ones.
constexpr std::int32_t TREES = 13;

void draw_trees(render::Frame& frame, std::int32_t cam, std::int32_t divisor, std::int32_t top,
                render::Color color) {
    // Dividing by the layer's divisor gives parallax. Example: camera 200 shifts the far layer
    // (divisor 3) by 2 pixels and the near layer (divisor 2) by 36.
    const std::int32_t o = (cam / divisor) % 64;
    for (std::int32_t i = 0; i < TREES; ++i) {
        frame.rect(i * 64 - 64 - o, top, 16, 192 - top, color);
        frame.rect(i * 64 - 79 - o, top + 16, 48, 8, color);
    }
}

}  // namespace

bool Demo::tick(std::uint16_t held, std::uint16_t pressed) {
    const auto down = [held](input::Button b) { return (held & input::mask(b)) != 0; };
    const auto newly = [pressed](input::Button b) { return (pressed & input::mask(b)) != 0; };

    // Start resets every field to its default and reports no action.
    if (newly(input::Button::Start)) {
        *this = Demo{};
        return false;
    }
    ++ticks;

    // Holding Left and Right together cancels out and keeps the current facing.
    const std::int32_t dir = (down(input::Button::Right) ? 1 : 0) - (down(input::Button::Left) ? 1 : 0);
    if (dir != 0) facing_left = dir < 0;
    const std::int32_t raw_x = x + dir * WALK_SPEED;
    x = std::clamp(raw_x, MIN_X, MAX_X);

    const bool jump = newly(input::Button::Jump) && grounded;
    const std::int32_t next_vy = jump ? JUMP_SPEED : vy + GRAVITY;
    vy = std::min(next_vy, MAX_FALL);

    const std::int32_t old_y = y;
    y = old_y + vy;
    grounded = false;

    // Landing uses the unclamped x, and a platform counts only if its top lay between the old and
    // new y.
    std::int32_t floor = GROUND_Y;
    const std::int32_t raw_px = raw_x / 256;
    for (const auto& p : PLATFORMS) {
        const std::int32_t top = p.top * 256;
        if (raw_px >= p.land_from && raw_px < p.land_to && y >= top && old_y <= top) floor = top;
    }
    // On the tick a jump starts next_vy is negative, so the figure cannot land at once.
    if (next_vy >= 0 && y >= floor) {
        y = floor;
        vy = 0;
        grounded = true;
    }

    const bool attack = newly(input::Button::Attack);
    // A new press restarts the slash at 10 ticks, and it then counts down to 0.
    if (attack) slash = SLASH_TICKS;
    else if (slash > 0) --slash;

    return jump || attack;
}

// The camera stays at 0 until the figure passes pixel 160, then keeps it at screen x 160, capped
// at 960 (1280 - 320). Example: figure at pixel 300 gives 140.
std::int32_t Demo::camera() const { return x < 160 * 256 ? 0 : std::min(x / 256 - 160, MAX_CAMERA); }

void Demo::draw(render::Frame& frame) const {
    const std::int32_t px = x / 256;
    const std::int32_t cam = camera();

    frame.clear(SKY);
    // The moon moves at about a tenth of the camera: camera 960 shifts it by 96, to x 142.
    frame.rect(238 - ((cam * 6554) >> 16), 30, 24, 24, MOON);
    draw_trees(frame, cam, 3, 62, FAR_TREES);
    draw_trees(frame, cam, 2, 94, NEAR_TREES);

    for (std::int32_t wx = 0; wx < WORLD_WIDTH; wx += 8) {
        const std::int32_t sx = wx - cam;
        // Only ground columns that touch a 320-pixel picture are drawn.
        if (sx < -8 || sx > 319) continue;
        for (std::int32_t row = 192; row < 224; row += 8) frame.tile(GROUND_TILE, GROUND_PALETTE, sx, row);
    }
    for (const auto& p : PLATFORMS) {
        for (std::int32_t t = 0; t < p.tiles; ++t) {
            frame.tile(GROUND_TILE, GROUND_PALETTE, p.first_tile_x + 8 * t - cam, p.top);
        }
    }

    const std::int32_t sx = px - cam;
    const std::int32_t sy = y / 256;
    frame.rect(sx - 5, sy - 24, 10, 9, HEAD);
    frame.rect(sx - 6, sy - 21, 12, 3, HEADBAND);
    frame.rect(sx - 6, sy - 15, 12, 9, BODY);
    frame.rect(sx - 5, sy - 6, 4, 6, LEGS);
    frame.rect(sx + 1, sy - 6, 4, 6, LEGS);
    if (slash > 0) frame.rect(facing_left ? sx - 25 : sx + 6, sy - 15, 19, 2, SWORD);

    frame.rect(8, 8, 6, 6, grounded ? GROUNDED_MARK : AIRBORNE_MARK);
    // The bar's width is the number of slash ticks left.
    frame.rect(18, 8, slash, 6, SWORD);
    frame.rect(8, 20, 80, 2, TRACK);
    // x / 4096 is the figure's pixel x / 16, so the 80-pixel track reaches 79 at the largest x,
    // pixel 1272.
    frame.rect(8, 20, x / 4096, 2, PROGRESS);
}

}  // namespace demo
