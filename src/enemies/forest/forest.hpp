#pragma once

// Round 1's enemies, one behaviour for five object codes: the ninja (0x14)
// hides in a tree, drops and throws stars; the komuso (0x24) walks and blows
// darts; the leaping enemy (0x44) drops from a tree and leaps at the player;
// the samurai (0xB4) stands, charges and fires; the samurai leader (0xB8)
// enters with its arena's gates and boulders, paces in, fights like the
// samurai, and its death ends the part. Every operation branches on the
// code; `state` is the routine number (1..6, 7 dying).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/forest/rules.hpp"
#include "enemies/idioms.hpp"

namespace enemies::forest {

inline constexpr std::uint16_t NINJA = 0x14;
inline constexpr std::uint16_t KOMUSO = 0x24;
inline constexpr std::uint16_t LEAPER = 0x44;
inline constexpr std::uint16_t SAMURAI = 0xB4;
inline constexpr std::uint16_t LEADER = 0xB8;

// The leader's entry phases in `routine`.
inline constexpr std::uint16_t LEADER_WAITING = 0x20;
inline constexpr std::uint16_t LEADER_ENTERING = 0x24;

// Every forest shot is refused while this many enemy shots are out.
inline constexpr std::uint32_t SHOT_CAP = 8;

// The mapping of the forest's thrown stars.
inline constexpr std::uint16_t STAR_MAPPING = 859;

class Forest final : public Behavior {
public:
    rules::Rules rules;
    // The spawn records of code 0x14 in round 6: their ninjas wait longer
    // before throwing.
    std::set<std::size_t> round6_sources;

    static Result<Forest> load(rom::Image image);

    std::string label(std::uint16_t code) const override;
    std::uint16_t initial_mapping(std::uint16_t code) const override;
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    void dying(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
               const game::terrain::Terrain& terrain) const override;
    // `hit` is asked without the code: it answers as the three small kinds do.
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;
    bool integrates() const override { return false; }

    // The star throw: straight along the ground, or aimed at the player.
    void throw_star(ctx::Ctx& ctx, play::objects::Enemy& object, bool aimed) const;

private:
    void ninja(ctx::Ctx& ctx, play::objects::Enemy& o, const play::spawns::Spawn& spawn,
               const game::terrain::Terrain& terrain) const;
    void komuso(ctx::Ctx& ctx, play::objects::Enemy& o, const game::terrain::Terrain& terrain) const;
    void leaper(ctx::Ctx& ctx, play::objects::Enemy& o, const game::terrain::Terrain& terrain) const;
    void activate_samurai(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code) const;
    void samurai(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code) const;
    void samurai_dying(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code, bool first) const;
    void pace(ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void charge(ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void attack(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code) const;
    void fire(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code) const;
    // Knocked back away from the player by the kind's launch.
    void knock_back(ctx::Ctx& ctx, play::objects::Enemy& o, std::uint16_t code) const;
    // A death played out: gone, motion stopped.
    static void finish(play::objects::Enemy& o);
    void blow_dart(ctx::Ctx& ctx, const play::objects::Enemy& o) const;
    // The ninja's throw delay for its spawn record.
    std::uint16_t throw_delay(const play::spawns::Spawn& spawn) const;
};

// Helpers the kinds' files share.
namespace detail {

// Stores old - 1 (not below 0); true when the old value was 0 or 1.
bool count_down(std::uint16_t& timer);
// Velocity += acceleration (saturating), then position += velocity.
void integrate(play::objects::Enemy& o);
// Position += velocity, the acceleration left out.
void move_once(play::objects::Enemy& o);
// y down to a multiple of 16, motion stopped.
void land(play::objects::Enemy& o);
bool off_window(const ctx::Ctx& ctx, const play::objects::Enemy& o);
// The tag-30 box the player is pushed out of.
void push_box(ctx::Ctx& ctx, const play::objects::Enemy& o);
// Line 1 from colour 0: the health palette entry of the object's health.
void health_palette(ctx::Ctx& ctx, const play::objects::Enemy& o);
// 1 when the player is at or right of x.
std::uint8_t facing_player(const ctx::Ctx& ctx, const play::objects::Enemy& o);

}  // namespace detail

}  // namespace enemies::forest
