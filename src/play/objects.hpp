#pragma once

// The records of everything that moves in a part's fight besides the player:
// enemies (bosses and boss parts too), projectiles of both sides, short-lived
// sprite effects, and the three start values a behaviour family reads.
// Plain data: behaviours and the combat updates read and write the fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "video/mapping.hpp"
#include "play/spawns.hpp"
#include "play/strike.hpp"

namespace play::objects {

// Velocity plus acceleration, clamped at the i32 limits rather than wrapped.
constexpr std::int32_t accelerate(std::int32_t velocity, std::int32_t acceleration) {
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    const std::int64_t sum = std::int64_t{velocity} + acceleration;
    return static_cast<std::int32_t>(sum > high ? high : sum < low ? low : sum);
}

// One axis of the cartridge's object motion: the 16.16 velocity added to the
// position and its separate 16-bit fraction.
constexpr void advance(std::int32_t& position, std::uint16_t& fraction, std::int32_t velocity) {
    const std::int64_t sum = std::int64_t{fraction} + velocity;
    fraction = static_cast<std::uint16_t>(sum & 0xFFFF);
    // The whole part, rounded toward minus infinity, fits 32 bits.
    const auto whole = static_cast<std::int32_t>((sum - (sum & 0xFFFF)) / 0x10000);
    position = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(whole));
}

// Enemy states.
inline constexpr std::uint8_t WAITING = 0;
inline constexpr std::uint8_t ACTIVE = 2;
inline constexpr std::uint8_t FLASHING = 6;
inline constexpr std::uint8_t DYING = 7;

// `hit_result` values.
inline constexpr std::uint8_t HIT_HURT = 0;
inline constexpr std::uint8_t HIT_KILLED = 1;
inline constexpr std::uint8_t HIT_DEFLECTED = 2;
inline constexpr std::uint8_t HIT_NONE = 255;

// `effect_request`: push a hit effect of kind 5, of kind 6, or none.
inline constexpr std::uint8_t EFFECT_NONE = 2;

struct Enemy {
    // The object whose behaviour queued this one as a child.
    std::optional<std::size_t> parent;
    std::optional<Strike> pending_strike;
    // Index of its spawn record in the part's spawn list.
    std::size_t spawn = 0;
    // Updates run (counted before each update or dying call).
    std::uint64_t age = 0;
    // The last sword swing that struck it; a swing strikes an object once.
    std::uint64_t strike_value = 0;
    // The ported routine's 80-byte work area, as twenty longs.
    std::array<std::int32_t, 20> work{};
    // Activation serial: the paint order of enemies.
    std::uint64_t serial = 0;
    // Replaces the hit box of the current mapping.
    std::optional<mapping::Box> stored_box;
    // Replaces the graphics base word when drawn: bit 15 becomes `priority`
    // after each update, bit 12 mirrors the hit box vertically.
    std::optional<std::uint16_t> art_word;
    Point effect_at;
    std::uint8_t effect_request = EFFECT_NONE;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick, and per tick per tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t x_fraction = 0;
    std::uint16_t y_fraction = 0;
    std::int32_t home_x = 0;
    std::int32_t home_y = 0;
    std::int32_t extra = 0;
    // Points paid when it dies.
    std::uint32_t score = 0;
    std::uint16_t mapping = 0;
    std::uint16_t health = 0;
    std::uint16_t flash_timer = 0;
    std::uint16_t timer_b = 0;
    std::uint16_t cooldown = 0;
    // This tick's damage, saturating.
    std::uint16_t damage_taken = 0;
    std::uint16_t routine = 0;
    std::uint16_t previous_routine = 0;
    std::uint16_t hit_routine = 0;
    std::uint16_t kill_routine = 0;
    std::uint8_t facing = 0;
    std::uint8_t priority = 0;
    std::uint8_t struck = 0;
    std::uint8_t spare_a = 0;
    // In state 7: still present and running its dying routine.
    std::uint8_t lingering = 0;
    std::uint8_t spark_hidden = 0;
    std::uint8_t sparks = 1;
    std::uint8_t off_screen = 0;
    // Drawn on layer 9 instead of its own.
    std::uint8_t aside = 0;
    std::uint8_t hit_result = HIT_NONE;
    std::uint8_t state = WAITING;
    std::uint8_t sub_state = 0;
    // Free for the behaviour: a boss keeps the step of its current routine.
    std::uint8_t step = 0;

    // A waiting object at the spawn's position with the spawn's health. Its
    // mapping is the loader's to choose (the behaviour's or the placeholder).
    static Enemy from_spawn(std::size_t index, const spawns::Spawn& spawn);

    // Gone objects (a dying one no longer lingering, or a child slot still
    // waiting) are skipped by updates and drawing.
    bool live() const { return state != WAITING && !(state == DYING && lingering == 0); }

    friend bool operator==(const Enemy&, const Enemy&) = default;
};

// A shot's point sequence: every 4 ticks the next word becomes its mapping
// while x quivers around `base_x`.
struct PointSequence {
    std::vector<std::uint16_t> words;
    std::int32_t base_x = 0;
    std::int32_t offset = 0;

    friend bool operator==(const PointSequence&, const PointSequence&) = default;
};

// A trail piece left behind every second tick.
struct TrailPiece {
    std::uint16_t mapping = 0;
    std::uint16_t step = 0;

    friend bool operator==(const TrailPiece&, const TrailPiece&) = default;
};

// A sound that plays when `on` is set.
struct SoundSwitch {
    std::uint8_t on = 0;
    std::uint8_t command = 0;

    friend bool operator==(const SoundSwitch&, const SoundSwitch&) = default;
};

// What a shot shows when it is shot down or touches the player.
struct BreakEffect {
    static constexpr std::uint8_t PIECE = 0;
    static constexpr std::uint8_t EXPLOSION = 1;
    static constexpr std::uint8_t NONE = 2;

    std::uint8_t tag = NONE;
    std::uint8_t form = 0;
    std::int32_t speed = 0;
    std::uint16_t tile_word = 0;
    std::int32_t motion = 0;
    SoundSwitch sound;
    std::uint16_t mapping = 0;
    std::uint16_t period = 0;
    std::uint8_t flag = 0;

    friend bool operator==(const BreakEffect&, const BreakEffect&) = default;
};

// One entry of a four-frame cycle.
struct CycleFrame {
    std::uint16_t mapping = 0;
    std::uint8_t mirror = 0;
    std::uint8_t spare = 0;

    friend bool operator==(const CycleFrame&, const CycleFrame&) = default;
};

// A shot's mapping and mirrors as a hit test sees them.
struct Look {
    std::uint16_t mapping = 0;
    std::uint8_t mirror = 0;
    std::uint8_t vertical_mirror = 0;

    friend bool operator==(const Look&, const Look&) = default;
};

struct FlipPeriod {
    std::uint16_t on = 0;
    std::uint16_t period = 0;

    friend bool operator==(const FlipPeriod&, const FlipPeriod&) = default;
};

// A falling shell swaying about a line, moved by its owner: y is the base
// plus the sine of the phase.
struct Sway {
    std::uint8_t on = 0;
    std::int32_t base_y = 0;
    std::uint16_t phase = 0;

    friend bool operator==(const Sway&, const Sway&) = default;
};

// A steered turn through the spread shot's 28 directions.
struct Turn {
    std::uint8_t active = 0;
    std::uint8_t index = 0;
    std::int8_t step = 0;
    std::uint8_t steps_left = 0;

    friend bool operator==(const Turn&, const Turn&) = default;
};

// One shot of an enemy or of the player. Copies are deep: each copy owns its
// point sequence and trail.
struct Projectile {
    std::optional<std::size_t> owner;
    std::optional<PointSequence> points;
    std::optional<std::vector<TrailPiece>> frames;
    // The explosion the shot ends in instead of a puff.
    std::optional<std::array<std::uint8_t, 12>> burst;
    std::optional<std::int32_t> target_x;
    std::optional<std::array<CycleFrame, 4>> frame_cycle;
    std::optional<Look> look;
    std::optional<Look> hit_look;
    BreakEffect break_effect;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16; the sign decides the sprite's mirroring.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    // Whole pixels added to x every tick before the 16.16 motion.
    std::int32_t step_x = 0;
    // A player shot's queued strike.
    std::uint32_t strike = 0;
    std::uint32_t strike_id = 0;
    std::uint64_t id = 0;
    // 2: `box` replaces the mapping's hit box.
    std::uint32_t box_mode = 0;
    mapping::Box box;
    FlipPeriod flip_period;
    Turn turn;
    Sway sway;
    // Bit 0 on, high half the period.
    std::uint32_t smoke = 0;
    std::int16_t smoke_mapping = 0;
    SoundSwitch break_sound;
    std::uint16_t mapping = 0;
    std::uint16_t tile = 0;
    // Added to the mapping's tile words.
    std::int16_t art_word = 0;
    // 0 or 1: survives touching the player once; otherwise ends.
    std::uint16_t pierce = 0;
    std::uint16_t age = 0;
    std::uint16_t anim = 0;
    // 0xFFFF: no limit.
    std::uint16_t lifetime = 0;
    // 1 for enemy shots: shot caps add this byte over the live projectiles.
    std::uint8_t hostile = 0;
    std::uint8_t priority = 0;
    std::uint8_t holds_tile = 0;
    std::uint8_t off_screen = 0;
    std::uint8_t alive = 0;
    std::uint8_t facing = 0;
    std::uint8_t contact_armed = 0;
    // A boss's hurt box (the round-3 boss's head): dead at the end of its one
    // tick, it keeps its touch of the player for the player's next check.
    std::uint8_t keep_contact = 0;
    std::uint8_t contact = 0;
    std::uint8_t hidden = 0;
    std::uint8_t contact_damage = 0;
    std::uint8_t spent = 0;
    // Set to 1 when the shot touches the player, unless it is 2.
    std::uint8_t touch_mark = 0;
    std::uint8_t pass_through = 0;
    std::uint8_t left_cull = 0;
    std::uint8_t no_contact = 0;
    std::uint8_t stopped = 0;
    std::uint8_t touched = 0;
    std::uint8_t bounced = 0;
    std::uint8_t burst_on_touch = 0;
    std::uint8_t bounce = 0;
    std::uint8_t show_effect = 0;
    std::uint8_t check_terrain = 0;
    // Boss fields. `boss_tag` is the code a boss keeps in the cartridge's
    // lifetime word to tell its shots apart (the combat never ends a shot by
    // it); the phase word holds a landed or hit flag in its low byte and an
    // index in its high byte; `launch_age` is the age at which a held shot
    // was let go.
    std::uint16_t boss_tag = 0;
    std::uint16_t param_a = 0;
    std::uint16_t param_b = 0;
    std::uint16_t delay = 0;
    std::uint16_t phase = 0;
    std::uint16_t launch_age = 0;
    // The round-7 boss's words: the kind byte that tells its weapons apart,
    // the link word of an attached piece, the catch byte a hook sets when it
    // has caught the player, the struck byte a strike sets on a weapon, and
    // the flip byte.
    std::uint8_t kind = 0;
    std::uint32_t link = 0;
    std::uint8_t caught = 0;
    std::uint8_t struck = 0;
    std::uint8_t flip = 0;
    // A shot that catches the player it touches (the hook) instead of
    // ending on it, and one the player's attacks strike (`struck`) instead
    // of shooting it down.
    std::uint8_t catches = 0;
    std::uint8_t strikable = 0;
    // The gunboat's shot fields (its kind byte is `kind`: 0 a shell, 1 a
    // bomb, 2 the rest): the missile id word (0x8000..0x80FF while the boss
    // steers it), the heading (1024ths of a half turn, kept to 0x7F0) and
    // whether it is set, the motion kind with its four values, and the trail
    // record's five values on missiles. The combat keeps them as data.
    std::optional<std::array<std::int32_t, 5>> trail;
    std::array<std::int32_t, 4> motion{};
    std::uint16_t motion_kind = 0;
    std::uint16_t missile_id = 0;
    std::uint16_t heading = 0;
    std::uint8_t heading_set = 0;

    // An enemy shot before the firing behaviour names its own fields: alive,
    // hostile, no lifetime limit, ending on touching the player, no break effect.
    static Projectile enemy_shot();

    friend bool operator==(const Projectile&, const Projectile&) = default;
};

// One short-lived sprite effect; no owned memory.
struct Effect {
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t x_fraction = 0;
    std::uint16_t y_fraction = 0;
    std::int32_t count = 0;
    std::uint16_t mapping = 0;
    // Bit 15 marks a front effect.
    std::int16_t art_word = 0;
    std::uint16_t delay = 0;
    std::uint16_t ticks = 0;
    std::uint16_t param = 0;
    std::uint16_t frame_divisor = 0;
    // 0x0080 or 0x0800 hides it; 0x0080 marks an off-screen effect.
    std::uint16_t hide_mask = 0;
    std::uint8_t stage = 0;
    std::uint8_t kind = 0;
    std::uint8_t layer = 0;
    std::uint8_t facing = 0;
    std::uint8_t alive = 0;
    std::uint8_t blinks = 0;
    std::uint8_t aside = 0;
    std::uint8_t late = 0;
    std::uint8_t priority = 0;
    std::uint8_t mark = 0;
    // A boss part's role byte; 20 marks a piece that is drawn but is no part.
    std::uint8_t role = 0;
    // Words a boss leaves on its pieces for their owner: two timer words and
    // a flags word.
    std::array<std::uint16_t, 2> timers{};
    std::uint16_t flags = 0;
    // The round-7 boss's shadows number their trail in the frame word and
    // keep a byte after the kind.
    std::uint16_t frame = 0;
    std::uint8_t kind_arg = 0;

    // An effect as pushed: on layer 1, alive, every other field 0.
    static constexpr Effect pushed(std::uint8_t kind) {
        Effect e;
        e.kind = kind;
        e.layer = 1;
        e.alive = 1;
        return e;
    }

    friend bool operator==(const Effect&, const Effect&) = default;
};

// Three start values read from a handler's setup code.
struct Launch {
    std::int32_t long_c = 0;
    std::int32_t long_a = 0;
    std::uint16_t word_b = 0;

    // The long at c, then the long at a (both as stored), then the word at b.
    static Result<Launch> read(rom::Image image, std::size_t a, std::size_t b, std::size_t c);

    friend bool operator==(const Launch&, const Launch&) = default;
};

// The piece a shot's break effect shows where the shot is.
Effect break_piece(const Projectile& p, std::uint16_t random);

}  // namespace play::objects
