#pragma once

// The cartridge constants several enemy kinds, the bosses and the effect
// update share, read once per stage part, and the small readers kinds use
// for their own data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/ambient.hpp"
#include "play/objects.hpp"
#include "enemies/effects/karura_fx.hpp"
#include "play/ambient.hpp"
#include "play/objects.hpp"
#include "enemies/forest/props.hpp"
#include "sound/sound_events.hpp"

namespace enemies::ctx {
struct Ctx;
}  // namespace enemies::ctx

namespace enemies::shared {

// The per-code tables' entries for one object code.
struct CodeRecord {
    // The object's 68000 routine.
    std::size_t handler = 0;
    std::uint16_t score = 0;  // BCD
    // The mapping an object of an unported code shows.
    std::uint16_t placeholder = 0;
    std::uint8_t contact_damage = 0;
    // Health - 1.
    std::uint8_t health = 0;

    friend bool operator==(const CodeRecord&, const CodeRecord&) = default;
};

// How far an explosion's pieces fly, and its sound command.
struct ExplosionSpec {
    std::uint32_t shift_y = 0;
    std::uint32_t shift_x = 0;
    std::uint8_t sound = 0;

    // The bytes at a and b, then the command of the effect row named by the
    // byte at c.
    static Result<ExplosionSpec> read(rom::Image image, std::size_t a, std::size_t b, std::size_t c);

    friend bool operator==(const ExplosionSpec&, const ExplosionSpec&) = default;
};

// An entry of a pair list: shown while the effect's tick count is at most
// `limit`.
struct PairFrame {
    std::uint8_t limit = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const PairFrame&, const PairFrame&) = default;
};

struct TimedFrame {
    std::uint16_t limit = 0;
    std::uint16_t mapping = 0;
    std::uint16_t attribute = 0;

    friend bool operator==(const TimedFrame&, const TimedFrame&) = default;
};

// The random angle range of a charge sparkle: (h & mask) + base.
struct ChargePair {
    std::uint16_t mask = 0;
    std::uint16_t base = 0;

    friend bool operator==(const ChargePair&, const ChargePair&) = default;
};

struct SmallBlast {
    std::uint16_t mapping = 0;
    std::uint16_t count = 0;
    std::uint16_t mask = 0;
    // An index into the shared sound table.
    std::uint8_t sound = 0;

    static Result<SmallBlast> load(rom::Image image);

    friend bool operator==(const SmallBlast&, const SmallBlast&) = default;
};

// A spent shell thrown from a gun.
struct Casing {
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ay = 0;
    std::uint32_t life = 0;
    std::uint16_t mapping = 0;

    // The signed words at a, b and c (speeds stored as 16ths), the mapping
    // word at d and the life word at e.
    static Result<Casing> read(rom::Image image, std::size_t a, std::size_t b, std::size_t c, std::size_t d,
                               std::size_t e);

    friend bool operator==(const Casing&, const Casing&) = default;
};

// Six signed bytes read together.
struct Offsets {
    std::array<std::int32_t, 6> values{};

    static Result<Offsets> read(rom::Image image, std::size_t address);

    friend bool operator==(const Offsets&, const Offsets&) = default;
};

struct WreckagePiece {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint16_t mapping = 0;
    std::int32_t vx = 0;

    friend bool operator==(const WreckagePiece&, const WreckagePiece&) = default;
};

// The pieces a destroyed machine breaks into.
struct Wreckage {
    std::vector<WreckagePiece> pieces;
    std::int32_t vy = 0;
    std::uint32_t ay = 0;
    std::uint8_t bounces = 0;

    // Entry `index` of the table at $16256.
    static Result<Wreckage> load(rom::Image image, std::uint32_t index);

    // Pushes one bouncing piece (effect kind 12) per piece around the object,
    // mirrored when the object moves left, drawn with the art of the
    // graphics id.
    void throw_pieces(ctx::Ctx& ctx, const play::objects::Enemy& object, std::uint16_t graphics_id) const;

    friend bool operator==(const Wreckage&, const Wreckage&) = default;
};

// An entry of a frame list: a duration and a mapping.
struct FrameEntry {
    std::uint8_t duration = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const FrameEntry&, const FrameEntry&) = default;
};

// (duration, mapping index) byte pairs at `list` up to an end byte with bit 7
// set, each mapping the word at `table` + index; at most 15 entries.
Result<std::vector<FrameEntry>> frame_list(rom::Image image, std::size_t list, std::size_t table);

// The 16.16 direction toward (dx, dy) several kinds aim and steer by: the
// longer axis 1.0, the shorter |shorter| / |longer| (at most 0xFFFF), each
// with the sign of its axis; (0, 1.0) when dx is 0 and (1.0, 0) when dy is 0.
std::pair<std::int32_t, std::int32_t> unit_vector(std::int64_t dx, std::int64_t dy);

// The angle toward (dx, dy) in 256ths of a turn, by bisection over the
// 64-entry arctangent table: 0 points right, 64 down.
std::uint8_t aim_angle(const std::array<std::uint16_t, 64>& atan_table, std::int64_t dx, std::int64_t dy);

// The damage byte of an object code's shots: the code's low bits are not
// cleared.
Result<std::uint8_t> shot_damage(rom::Image image, std::uint16_t code);

// A metatile to write at an offset in pixels.
struct MetatileEntry {
    std::uint16_t x_offset = 0;
    std::uint8_t metatile = 0;
    std::uint16_t y_offset = 0;

    friend bool operator==(const MetatileEntry&, const MetatileEntry&) = default;
};

// 6-byte records up to one whose first byte has bit 7 set.
Result<std::vector<MetatileEntry>> metatile_list(rom::Image image, std::size_t address);

inline constexpr std::size_t CODE_COUNT = 64;
inline constexpr std::size_t SOUND_COUNT = 66;

struct Shared {
    rom::Sine sine;
    // The effect commands of rows 0 to 65 of the effects table.
    std::array<std::uint8_t, SOUND_COUNT> sound_table{};
    // By object code / 4.
    std::array<CodeRecord, CODE_COUNT> codes{};
    std::array<std::array<std::uint16_t, 8>, 6> health_palettes{};
    std::array<std::uint16_t, 64> atan_table{};
    // The forest's hat.
    std::uint16_t hat_mapping = 0;
    std::int32_t hat_dx = 0;
    std::int32_t hat_dy = 0;
    std::int32_t hat_vy = 0;
    std::uint32_t hat_ay = 0;
    std::int32_t hat_life = 0;
    std::array<std::uint16_t, 4> flip_patterns{};
    std::array<std::uint16_t, 4> burst_angles_a{};
    std::vector<std::uint16_t> blast_frames;
    std::uint32_t burst_gravity_a = 0;
    std::array<std::uint16_t, 3> burst_angles_b{};
    std::vector<std::uint16_t> fragment_frames;
    std::uint32_t burst_gravity_b = 0;
    std::uint8_t burst_sound = 0;
    play::objects::Launch launch;
    ExplosionSpec explosion;
    ExplosionSpec explosion_b;
    ExplosionSpec explosion_c;
    std::array<Casing, 2> casings{};
    std::vector<PairFrame> pair_frames;
    std::array<TimedFrame, 4> timed_frames{};
    std::vector<PairFrame> sparkle_frames;
    std::array<ChargePair, 5> charge_pairs{};
    std::uint16_t sparkle_art = 0;
    std::uint16_t explosion_count = 0;
    std::vector<std::uint16_t> explosion_frames;
    std::uint32_t explosion_gravity = 0;
    std::uint16_t explosion_base = 0;
    std::uint16_t explosion_mask = 0;
    std::vector<std::uint16_t> impact_frames;
    std::vector<std::uint16_t> spark_frames;
    std::vector<std::uint16_t> big_spark_frames;
    std::vector<std::uint16_t> extra_frames;
    std::uint16_t leaf_mapping = 0;
    std::uint16_t leaf_art = 0;
    std::array<std::int32_t, 4> leaf_steps{};
    std::uint32_t leaf_gravity = 0;
    std::uint16_t leaf_life = 0;
    std::vector<std::uint16_t> poof_frames;
    std::array<std::uint16_t, 8> poof_angles{};
    std::uint8_t hit_sound = 0;
    std::uint16_t flash_colour = 0;
    std::array<std::uint16_t, 8> palette_a{};
    std::array<std::uint16_t, 8> palette_b{};
    SmallBlast small_blast;
    sound_events::Cues cues;
    play::ambient::Rules ambient;
    forest::props::Props props;
    karura_fx::Rules karura_rules;

    static Result<Shared> load(rom::Image image);
};

}  // namespace enemies::shared
