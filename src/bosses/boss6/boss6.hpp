#pragma once

// The round-6 boss (round index 5), the object routine at $31BB0: a figure
// that lives in six doorways painted on the boss plane. It rises into one,
// attacks, vanishes and comes out of another. In the first phase a double
// stands in a second doorway (a projectile drawn with the boss's frame) and
// both fire aimed needle fans; in the second phase debris rains and the
// doorway decides the attack: a fixed pattern of needle fans, thrown rocks
// that land and home in on the player, or a bouncing leap over floor spikes.
// Immutable once loaded; the fight lives in the boss object's work words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/boss6/state.hpp"
#include "bosses/bosses.hpp"
#include "enemies/palette.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss6 {

using Colours = palette::Colours;

inline constexpr std::uint32_t ROUTINE = 0x31BB0;

// The cartridge's tables and constants.
inline constexpr std::uint32_t BASE_MAPPING = 0x1E834;
inline constexpr std::uint32_t STATIONS = 0x1E428;
inline constexpr std::uint32_t CHOICES = 0x32788;
inline constexpr std::uint32_t NEEDLE_MAPPINGS = 0x1E878;
inline constexpr std::uint32_t ROCK_FRAMES = 0x1F584;
inline constexpr std::uint32_t ENTRY_PALETTES = 0x32FE2;
inline constexpr std::uint32_t STATION_FACING = 0x1E440;
inline constexpr std::uint32_t RISE_FRAMES = 0x327A6;
inline constexpr std::uint32_t TURN_FRAMES = 0x327F6;
inline constexpr std::uint32_t EMERGE_FRAMES = 0x32810;
inline constexpr std::uint32_t NEEDLE_FRAMES = 0x32834;
inline constexpr std::uint32_t THROW_FRAMES = 0x32860;
inline constexpr std::uint32_t NEXT_ROUTINES = 0x32098;
inline constexpr std::uint32_t NEEDLE_PLAN = 0x32188;
inline constexpr std::uint32_t NEEDLE_FLAGS = 0x1E888;
inline constexpr std::uint32_t NEEDLE_OFFSETS_X = 0x1E69E;
inline constexpr std::uint32_t NEEDLE_OFFSETS_Y = 0x1E6A2;
inline constexpr std::uint32_t HEALTH_BASE = 0x1DF33;
inline constexpr std::uint32_t PHASE_HEALTH = 0x364DE;
inline constexpr std::uint32_t HEALTH_SET = 0x32F96;
inline constexpr std::uint32_t FLASH_TICKS = 0x32F9C;
inline constexpr std::uint32_t RISE_TICKS = 0x1DF60;
inline constexpr std::uint32_t RISE_SPEED = 0x1DF66;
inline constexpr std::uint32_t NEEDLE_DAMAGE = 0x1FC04;
inline constexpr std::uint32_t ROCK_DAMAGE = 0x1FC09;
inline constexpr std::uint32_t SPIKE_DAMAGE = 0x1FC13;
inline constexpr std::uint32_t DEATH_COLOURS = 0x32678;
// The row bytes of the nine sounds, in the effects table.
inline constexpr std::array<std::uint32_t, 9> SOUND_ROWS = {0x31CB9, 0x31DFB, 0x32493, 0x31E7F, 0x32073,
                                                            0x1EC81, 0x1ED3B, 0x1E753, 0x32609};

inline constexpr std::size_t STATION_COUNT = 6;
inline constexpr std::size_t CHOICE_COUNT = 30;
inline constexpr std::size_t ENTRY_PALETTE_COUNT = 9;
inline constexpr std::size_t RISE_COUNT = 88;
inline constexpr std::size_t TURN_COUNT = 24;
inline constexpr std::size_t EMERGE_COUNT = 36;
inline constexpr std::size_t NEEDLE_FRAME_COUNT = 44;
inline constexpr std::size_t THROW_COUNT = 56;
inline constexpr std::uint16_t SPIKE_MAPPING = 887;

// The codes the boss keeps in its projectiles' lifetime words; each also
// bounds the projectile's life.
inline constexpr std::uint16_t NEEDLE_LIFE = 180;
inline constexpr std::uint16_t RISING_ROCK = 1000;
inline constexpr std::uint16_t STOPPED_ROCK = 4000;
inline constexpr std::uint16_t SPIKE = 2000;
inline constexpr std::uint16_t DECOY = 0xFFFC;
// The shot cap of every capped push.
inline constexpr std::uint32_t SHOT_CAP = 31;

// N consecutive bytes from `at`, or the byte reader's message.
template <std::size_t N>
Result<std::array<std::uint8_t, N>> bytes(rom::Image image, std::uint32_t at) {
    return rom::bytes<N>(image, at);
}

class Boss6 final : public enemies::Behavior {
public:
    std::vector<std::uint16_t> rise_frames;
    std::vector<std::uint16_t> turn_frames;
    std::vector<std::uint16_t> emerge_frames;
    std::vector<std::uint16_t> needle_frames;
    std::vector<std::uint16_t> throw_frames;
    std::vector<Pair> half_turn;
    palette::HealthPalette health_palette;
    std::vector<Pair> blast_offsets;
    std::array<Pair, STATION_COUNT> stations{};
    std::array<std::uint8_t, 8> needle_plan{};
    std::array<std::uint16_t, 16> needle_mappings{};
    std::array<std::uint8_t, 16> needle_flags{};
    std::array<Pair, 4> needle_offsets{};
    std::array<std::uint8_t, SLOPE_COUNT> slopes{};
    Colours flash_colours{};
    std::array<Colours, ENTRY_PALETTE_COUNT> entry_palettes{};
    Colours death_colours{};
    std::array<std::uint16_t, STATION_COUNT> next_routines{};
    std::array<std::uint16_t, 6> rock_frames{};
    std::int32_t rise_ticks = 0;
    std::int32_t rise_speed = 0;
    std::array<std::uint8_t, STATION_COUNT> station_facing{};
    std::array<std::uint8_t, CHOICE_COUNT> choices{};
    std::uint16_t base_mapping = 0;
    std::uint16_t spike_mapping = SPIKE_MAPPING;
    std::uint16_t health_base = 0;
    std::uint16_t phase_health = 0;
    std::uint16_t flash_ticks = 0;
    std::uint8_t needle_damage = 0;
    std::uint8_t rock_damage = 0;
    std::uint8_t spike_damage = 0;
    std::array<std::uint8_t, 9> sounds{};

    static Result<Boss6> load(rom::Image image);

    // The next doorway: by the player's place on screen and a random pick
    // from the choice table, avoiding `previous` once.
    std::uint8_t choose(enemies::ctx::Ctx& ctx, std::int32_t previous) const;
    // A fan of up to four needles from (x, y) in direction 0..15.
    void needles(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint8_t direction) const;
    // Removes the boss's decoys (lifetime -4) from the projectile list.
    static void clean_up(enemies::ctx::Ctx& ctx);

    std::string label(std::uint16_t code) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;
    bool touches_player() const override { return false; }

    // A doorway's point relative to the camera; the station clamped to 0..5.
    const Pair& station(std::int32_t s) const;
    // Whether the boss at doorway s faces right.
    bool faces_right(const enemies::ctx::Ctx& ctx, std::int32_t s) const;
    // The aimed fan from (x, y) toward the player.
    void aimed_fan(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

private:
    void hits(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void debris(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void programs(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o) const;
    void attack_check(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o) const;
    // The routine in `o.routine` at its tick count `t` (routines.cpp), one
    // function per routine.
    void run_routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const game::terrain::Terrain& terrain,
                     std::int32_t t) const;
    void setup(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void entry(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void vanish(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void to_doorway(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void appear(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void needling(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void stand(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void climb(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void throwing(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void pause(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void explode(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void crumble(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void interlude(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void blink_out(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void recoil(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t t) const;
    void sound(enemies::ctx::Ctx& ctx, std::size_t i) const;
    void doorways(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o, std::int32_t t, bool opening) const;
    void throw_rocks(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o) const;
    // The three floor spikes the leap raises, in the order of its direction.
    void raise_spikes(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o) const;
    void leap(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const game::terrain::Terrain& terrain,
              std::int32_t t) const;
    void store_box(const enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void decoy(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
};

// The boss behaviour of round index 5.
Result<enemies::SharedBehavior> fight(rom::Image image);

}  // namespace bosses::boss6
