#pragma once

// The picture side of a ninjutsu cast: the sprites that appear at fixed points
// of the casting animation and then move on their own, the palette flashes and
// fades, and the view lift of the Mijin. Nothing here deals damage; the cast
// script strikes the enemies.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "combat/ninjutsu_fx/art.hpp"
#include "video/render.hpp"

namespace ninjutsu_fx {

using ColourLines = std::array<std::array<std::uint16_t, 16>, 4>;

// At most this many sprites and sparks live at once.
inline constexpr std::size_t MAX_OBJECTS = 20;
inline constexpr std::size_t MAX_SPARKS = 30;

// One sprite of a magic, or one spark. Positions and speeds are 16.16.
struct Object {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ay = 0;
    std::int32_t work0 = 0;
    std::int32_t work1 = 0;
    std::int32_t work2 = 0;
    std::int32_t work3 = 0;
    std::int32_t work4 = 0;
    std::int32_t work5 = 0;
    std::int32_t work6 = 0;
    std::int32_t timer = 0;
    std::uint16_t mapping = 0;
    std::uint16_t art_tile = 0;  // sprite attribute word
    std::uint8_t routine = 0;
    std::uint8_t kind = 0;
    std::uint8_t live = 1;
    std::uint8_t blink = 0;  // bit 0 hides the object this tick

    friend bool operator==(const Object&, const Object&) = default;
};

// The magics' constant tables, read on a cast's first tick.
struct Tables {
    struct Rise {  // a pillar of kind 1
        std::int32_t x_offset = 0, delay = 0, hold = 0, step = 0;
        friend bool operator==(const Rise&, const Rise&) = default;
    };
    struct Burst {  // a fragment of kind 3
        std::int32_t vx = 0, vy = 0, gravity = 0;
        friend bool operator==(const Burst&, const Burst&) = default;
    };
    struct Shard {  // a shard of kind 3
        std::int32_t vx = 0, vy = 0, x_offset = 0, y_offset = 0, mapping_offset = 0, trail_mask = 0;
        friend bool operator==(const Shard&, const Shard&) = default;
    };
    struct BurstFrame {
        std::uint16_t mapping_offset = 0, tile_base = 0;
        friend bool operator==(const BurstFrame&, const BurstFrame&) = default;
    };

    std::array<std::int32_t, 32> lift_steps{};
    std::array<Rise, 4> rise_rows{};
    std::array<Burst, 8> burst_rows{};
    std::array<std::uint16_t, 8> tint_colours{};
    std::array<Shard, 6> shard_rows{};
    std::array<BurstFrame, 4> burst_frames{};
    std::array<std::uint16_t, 4> spark_mappings{};
    std::array<std::uint16_t, 7> flash_a{};
    std::array<std::uint16_t, 7> flash_b{};

    static Result<Tables> load(rom::Image image);
    friend bool operator==(const Tables&, const Tables&) = default;
};

// The bytes at $25A96 that sway the pillars of kind 1 sideways: 0 past the
// image's end.
inline constexpr std::uint32_t PILLAR_WAVE = 0x25A96;
using PillarWave = std::array<std::int8_t, 64>;
PillarWave load_pillar_wave(rom::Image image);

// Where the casting player stands and the view, in whole pixels.
struct View {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    bool facing = false;  // facing left
};

struct Effects {
    // The kind's graphics, decoded once and shared by copies of the game;
    // absent when they could not be loaded.
    std::shared_ptr<const art::Art> art;
    std::vector<Object> objects;
    std::vector<Object> sparks;
    std::shared_ptr<const rom::Sine> sine;
    ColourLines base_palettes{};
    Tables tables;
    PillarWave wave{};
    std::int32_t lift = 0;  // vertical offset of the view in pixels
    // While set the game shows `palettes` instead of its own colour lines.
    bool palette_override = false;
    ColourLines palettes{};
    std::uint16_t ticks = 0;
    std::uint16_t seed = 0;
    bool loaded = false;

    // One tick of the cast. `animating`: the casting animation advances this
    // tick; `counter`: its 8.8 frame counter before the advance; `working`:
    // the game's colour lines, read on the first tick only.
    void tick(rom::Image image, std::uint8_t kind, bool animating, std::uint16_t counter, std::int32_t x,
              std::int32_t y, std::int32_t camera_x, std::int32_t camera_y, bool facing, const ColourLines& working);
    void draw(render::Frame& frame, const render::Lines& colour_lines, std::int32_t camera_x,
              std::int32_t camera_y) const;

    // The kind's schedule at animation counter `counter`.
    void schedule(std::uint8_t kind, std::uint16_t counter, bool facing);
    // Shows `palettes`, starting from the first tick's colours.
    void override_on();
    // Adds objects of one batch while fewer than MAX_OBJECTS live; the first
    // refused ends the batch. Each is `kind` with the given `work0`s and
    // facing's art tile, all else zero.
    void add_batch(std::uint8_t kind, std::span<const std::int32_t> work0s, bool facing);
    // Adds one object unless MAX_OBJECTS live; false when refused.
    bool add(const Object& object);
    std::size_t live_objects() const;

    friend bool operator==(const Effects& a, const Effects& b);
};

// One tick of an object (kinds 0 to 6 and any other) after the shared motion.
void update_object(Effects& fx, std::size_t index, const View& view);
// One tick of a spark.
void update_spark(Effects& fx, Object& spark);

}  // namespace ninjutsu_fx
