#pragma once

// The small rules the player's attacks and the shots of both sides share:
// which way a shot moves, how it looks to a hit test, where its box lies, and
// how an enemy answers the touch of an attack.

#include <cstdint>

#include "video/mapping.hpp"
#include "play/objects.hpp"
#include "combat/weapons.hpp"
#include "enemies/roster.hpp"
#include "enemies/shared.hpp"

namespace combat::shots {

// A shot moves left when its whole-pixel step does, or, without a step, when
// its 16.16 speed does.
constexpr bool moving_left(const play::objects::Projectile& p) { return p.step_x < 0 || (p.step_x == 0 && p.vx < 0); }

// The mirror a shot is drawn and tested with.
constexpr bool mirrored(const play::objects::Projectile& p) { return (p.facing != 0) != moving_left(p); }

// The look of a shot as it stands: its mapping, its mirror and bit 12 of its
// attribute word.
play::objects::Look current_look(const play::objects::Projectile& p);

// The hit box of mapping `id` at (x, y), its offsets mirrored as asked; the
// zero box when the mapping is missing.
mapping::Box placed_box(const mapping::Mappings& mappings, std::uint16_t id, std::int32_t x, std::int32_t y,
                        bool mirror_x, bool mirror_y);

// An enemy shot's box for a hit test: its own box in box mode 2, else the hit
// box of the look.
mapping::Box look_box(const mapping::Mappings& mappings, const play::objects::Projectile& p, const play::objects::Look& look);

// A player shot's box: its mapping's, mirrored as it is drawn.
mapping::Box shot_box(const mapping::Mappings& mappings, const play::objects::Projectile& p);
// A spread shot's box: mirrored by its direction once steered, else by the
// side the fan was fired to.
mapping::Box spread_box(const mapping::Mappings& mappings, const weapons::SpreadShot& s);

// The answer of an enemy to a touch: its behaviour's, or without one 1 while
// it flashes and the built-in 3 otherwise.
std::uint8_t probe(const enemies::Roster& roster, std::uint16_t code, const play::objects::Enemy& e, std::uint8_t damage);
// Whether an attack may touch an enemy that answered so: never the spikes,
// never on answers 0 and 5.
constexpr bool passes(std::uint16_t code, std::uint8_t answer) {
    return code != 0x8C && code != 0x90 && answer != 0 && answer != 5;
}

// States in which an enemy can be struck.
constexpr bool strikable(const play::objects::Enemy& e) { return e.state >= play::objects::ACTIVE && e.state <= play::objects::FLASHING; }

// The turn a shot takes when an enemy turns it aside (answer 7), from
// direction `from`: code $18 sends it off by the frame counter, others up or
// down past the enemy.
play::objects::Turn deflection(std::uint8_t from, std::uint16_t code, std::uint64_t frame_counter, std::int32_t shot_y,
                               std::int32_t enemy_y);

// A step along the 28 directions, wrapping at both ends.
constexpr std::uint8_t turn_index(std::int32_t index, std::int32_t step) {
    const std::int32_t next = index + step;
    if (next > 27) return 0;
    if (next < 0) return 27;
    return static_cast<std::uint8_t>(next);
}

// A shot bouncing back off the player or the ground: a quarter of its speed
// back, falling, harmless, no longer touching, ending 16 ticks later.
void bounce(play::objects::Projectile& p);

// The piece a shot's break effect shows where the shot is.
using play::objects::break_piece;

// A shot's 12-byte explosion as the explosion routine reads it: the y and x
// shifts as big-endian longs, then the sound command.
enemies::shared::ExplosionSpec burst_spec(const std::array<std::uint8_t, 12>& bytes);

}  // namespace combat::shots
