#pragma once

// The round-5 boss's two parts (object code 0x7C), spawned below its body:
// the upper part sweeps beams and shows the charge and phase animations, the
// lower part launches homing shots. One behaviour serves both; the routine
// the boss gives a part at spawn tells them apart.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/bosses.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss5::parts {

// Frame lists in the boss's code: (key, mapping) word pairs up to a pair
// whose key is $FFFF.
inline constexpr std::uint32_t CHARGE_FRAMES = 0x3058C;
inline constexpr std::uint32_t PHASE_FRAMES = 0x3054E;
inline constexpr std::uint32_t BEAM_FRAMES = 0x30582;
inline constexpr std::uint32_t SWEEP_FRAMES = 0x31156;
inline constexpr std::uint32_t IDLE_MAPPING = 0x3058A;
inline constexpr std::uint32_t LAUNCH_POINTS[] = {0x31782, 0x31788, 0x3178E};
inline constexpr std::uint32_t TURN_WORDS[] = {0x30F5A, 0x30F62};
inline constexpr std::uint32_t BEAM_FLAGS = 0x315E0;
inline constexpr std::uint32_t SHOT_FLAGS = 0x31798;
// Sound bytes read in place in the sound rows.
inline constexpr std::uint32_t SWEEP_SOUND = 0x5E36;
inline constexpr std::uint32_t PHASE_SOUND = 0x5E86;
inline constexpr std::uint32_t LAUNCH_SOUND = 0x5E56;
// A list holds at most this many pairs before its terminator.
inline constexpr std::size_t MAX_TIMED_PAIRS = 15;

struct Frame {
    std::uint16_t key = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

using FrameList = std::vector<Frame>;

// The pairs at `address` up to the terminator (not kept); a sixteenth pair
// that is no terminator fails with "unterminated animation list".
Result<FrameList> timed(rom::Image image, std::uint32_t address);

// Where a homing shot waits before its launch, relative to the lower part.
struct LaunchPoint {
    std::int32_t dx = 0;
    std::uint16_t delay = 0;
    std::int32_t dy = 0;

    friend bool operator==(const LaunchPoint&, const LaunchPoint&) = default;
};

// The upper part's sweep after `steps` steps from angle 256 toward the side
// `facing` gives (1024 units a turn): out to one end, over to the other and
// back to the middle, where it ends.
struct Sweep {
    std::int32_t angle = 256;
    // 0 out, 1 over, 2 back.
    std::int32_t phase = 0;
    bool ended = false;

    friend bool operator==(const Sweep&, const Sweep&) = default;
};
Sweep sweep_after(std::uint32_t facing, std::int32_t steps);

// The mapping of the first pair whose key is `value` or more; 0 for none.
std::uint16_t lookup(std::span<const Frame> frames, std::uint32_t value, std::uint16_t otherwise);

class MechPart final : public enemies::Behavior {
public:
    FrameList charge_frames;
    FrameList phase_frames;
    std::array<Frame, 6> sweep_frames{};
    FrameList beam_frames;
    std::vector<Pair> half_turn;
    std::array<std::uint8_t, SLOPE_COUNT> slopes{};
    // x offsets of the lower part's guard signal.
    std::array<std::int32_t, 2> shot_offsets{72, -56};
    std::array<LaunchPoint, 3> launch_points{};
    std::array<std::uint16_t, 2> shot_mappings{0x2AC, 0x2AD};
    // The upper part's, then the lower part's.
    std::array<std::uint16_t, 2> turn_words{};
    std::uint16_t idle_mapping = 0;
    std::uint16_t beam_flags = 0;
    std::uint16_t shot_flags = 0;
    std::uint8_t beam_damage = 3;
    std::uint8_t sweep_sound = 0;
    std::uint8_t phase_sound = 0;
    std::uint8_t shot_damage = 1;
    std::uint8_t launch_sound = 0;

    static Result<MechPart> load(rom::Image image);

    std::string label(std::uint16_t code) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy&) const override { return 0; }
    std::uint8_t hit_by(const play::objects::Enemy&, std::uint16_t, std::uint8_t) const override { return 0; }
    // A part places itself on its parent; the combat does not move it.
    bool integrates() const override { return false; }

private:
    void upper(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const enemies::ctx::SnapshotEntry& parent) const;
    void sweep_step(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const enemies::ctx::SnapshotEntry& parent,
                    std::int32_t steps) const;
    void end_sweep(play::objects::Enemy& object) const;
    void beams(enemies::ctx::Ctx& ctx) const;
    void lower(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const enemies::ctx::SnapshotEntry& parent,
               const game::terrain::Terrain& terrain) const;
    void aim(const enemies::ctx::Ctx& ctx, play::objects::Projectile& shot) const;
};

}  // namespace bosses::boss5::parts
