#pragma once

// The round-5 boss (round index 4), the object routine at $30654: a walking
// machine whose body is drawn on the boss plane from the anchor it reports
// every tick, with two part objects (code 0x7C) hanging below it. A script
// sequencer picks routine numbers from seven scripts in the cartridge; each
// routine is one step of the fight. Immutable once loaded; the fight's state
// lives in the boss object's work area (bosses/boss5/state.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/bosses.hpp"
#include "bosses/boss5/parts.hpp"
#include "cart/rom.hpp"
#include "play/hits.hpp"
#include "enemies/behavior.hpp"
#include "enemies/roster.hpp"

namespace bosses::boss5 {

using Colours = play::hits::PaletteOp::Colours;

// The cartridge's tables.
inline constexpr std::uint32_t SCRIPT_POINTERS = 0x3073E;
inline constexpr std::size_t SCRIPT_COUNT = 7;
inline constexpr std::size_t SCRIPT_MAX = 16;
inline constexpr std::uint32_t DEATH_PALETTE = 0x30F36;
inline constexpr std::uint32_t WAITS = 0x30CB0;
inline constexpr std::uint32_t CHOICES = 0x30E58;
inline constexpr std::uint32_t HEALTH_MINUS_ONE = 0x30F6D;
inline constexpr std::uint32_t RUBBLE_MAPPINGS = 0x3059E;
inline constexpr std::uint32_t RUBBLE_DAMAGE = 0x1FC1E;
inline constexpr std::uint32_t TURN_WORD = 0x30F6A;
inline constexpr std::uint32_t RUBBLE_FLAGS = 0x318B0;
inline constexpr std::uint32_t CHARGE_SOUND = 0x5E06;
inline constexpr std::uint32_t LANDING_SOUND = 0x5FA6;
inline constexpr std::uint32_t BLAST_SOUND = 0x6066;
// The final blow plays the parts' phase sound.
inline constexpr std::uint32_t FINAL_SOUND = parts::PHASE_SOUND;
inline constexpr std::array<std::uint32_t, 3> BLAST_POINTS = {0x31A38, 0x31A3C, 0x31A40};
inline constexpr std::uint32_t HURT_PALETTE = rom::address::MECH_HURT_PALETTE;
inline constexpr std::uint32_t CHARGE_PALETTE = rom::address::MECH_CHARGE_PALETTE;
inline constexpr std::uint32_t HURT_THRESHOLD = 0x30854;
inline constexpr std::uint32_t HURT_STEP = 0x30DBE;
inline constexpr std::uint32_t TINT_COUNT = 0x30DD3;
inline constexpr std::uint32_t SHAKE_TABLE = 0x32F2;
inline constexpr std::size_t SHAKE_COUNT = 20;

// Routine numbers with a meaning outside their own step.
inline constexpr std::uint16_t ROUTINE_WAIT = 76;
inline constexpr std::uint16_t ROUTINE_DEATH = 116;
inline constexpr std::uint16_t ROUTINE_HIT = 144;

class Boss5 final : public enemies::Behavior {
public:
    std::array<std::vector<std::uint8_t>, SCRIPT_COUNT> scripts;
    std::array<std::uint16_t, 4> waits{};
    std::array<std::int32_t, 2> anchor_start{200, 216};
    std::array<Pair, 3> blast_points{};
    std::array<Colours, 3> death_palettes{};
    Colours hurt_palette{};
    Colours charge_palette{};
    // How many colours of line 1 the hurt tint changes, 1..16.
    std::size_t tint_count = 1;
    std::array<std::uint8_t, 4> choices{};
    std::array<std::uint16_t, 2> rubble_mappings{};
    std::array<std::uint8_t, SHAKE_COUNT> shake_table{};
    // Outside script 4, and in it.
    std::array<std::uint16_t, 2> body_mappings{0x2C3, 0x2C4};
    std::uint16_t health_minus_one = 0;
    std::uint16_t turn_word = 0;
    std::uint16_t rubble_flags = 0;
    std::uint16_t hurt_threshold = 0;
    std::uint16_t hurt_step = 0;
    std::uint8_t rubble_damage = 0;
    std::uint8_t charge_sound = 0;
    std::uint8_t landing_sound = 0;
    std::uint8_t blast_sound = 0;
    std::uint8_t final_sound = 0;

    static Result<Boss5> load(rom::Image image);

    // The script sequencer: the routine at `step`, or the next script's first
    // when this one is used up.
    void enter(play::objects::Enemy& object) const;
    // One tick of a hop; true while hopping (the landing tick too), false
    // while resting.
    bool hop(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The body's plane signal and, every 8th call after the opening, the
    // palette cycling of the body.
    void draw_body(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;

    std::string label(std::uint16_t code) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;
    bool touches_player() const override { return false; }

private:
    void hits(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // Runs the object's routine; true when it was the death routine.
    bool routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void advance(play::objects::Enemy& object) const;
    void start(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The routines the dispatch names, in routine-number order.
    void land(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void hold(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void flash_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void hurt_flash(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t c) const;
    void hop_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void back_away_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void launch_wait(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t c) const;
    void wait_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void wait_out(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t c) const;
    void sparks(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t c) const;
    void choose_next(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void charge(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t c) const;
    void rubble_fall(enemies::ctx::Ctx& ctx, const game::terrain::Terrain& terrain) const;
    void rubble_shots(enemies::ctx::Ctx& ctx) const;
    void hop_column(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void back_away(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void death(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t c) const;
    void place(play::objects::Enemy& object) const;
};

// The boss behaviour of round index 4.
Result<enemies::SharedBehavior> fight(rom::Image image);
// Stores the mech part's behaviour under object code 0x7C.
Result<void> register_parts(rom::Image image, enemies::Roster& roster);

// The effect kind of the boss's sparks and debris.
inline constexpr std::uint8_t SPARK_KIND = 38;
// A spark's or a debris piece's fields, motionless, at (x, y).
play::objects::Effect piece(std::int32_t x, std::int32_t y);
// `n` sparks flying out of (x, y).
void particles(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::size_t n);

}  // namespace bosses::boss5
