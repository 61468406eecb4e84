#pragma once

// Everything a behaviour may see and change besides its own object: the
// camera and view window, the player, a snapshot of every object, and the
// part's lists it adds to. The combat update builds one per tick from the
// part's combat state and collects what the behaviours left in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "cart/signal.hpp"
#include "cart/terrain.hpp"
#include "play/hits.hpp"
#include "video/mapping.hpp"
#include "play/objects.hpp"
#include "play/strike.hpp"
#include "enemies/behavior.hpp"
#include "enemies/shared.hpp"

namespace enemies::ctx {

// The picture of one object that other behaviours consult.
struct SnapshotEntry {
    std::array<std::int32_t, 20> work{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool live = false;
    std::uint8_t facing = 0;
    std::uint8_t priority = 0;

    static SnapshotEntry of(const play::objects::Enemy& enemy);

    friend bool operator==(const SnapshotEntry&, const SnapshotEntry&) = default;
};

// A player shot or the sword's point this tick.
struct ShotPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t priority = 0;

    friend bool operator==(const ShotPoint&, const ShotPoint&) = default;
};

// The live mutants and the mutant kills a round-3 collapse still requires.
struct MutantCounts {
    std::uint8_t live = 0;
    std::int8_t required = 0;

    friend bool operator==(const MutantCounts&, const MutantCounts&) = default;
};

// A body contact behaviours force this tick.
struct Contact {
    std::uint8_t flag = 0;
    std::uint8_t damage = 0;

    friend bool operator==(const Contact&, const Contact&) = default;
};

// What the bosses read of the player and the part beyond the values every
// kind reads, and what they leave for the combat and the game. The combat
// update fills it every tick before the objects run and reads the results
// back once its strikes have landed; a block as it starts is neutral: no
// action code, no attack box, nothing met or struck, level 0, empty lists.
// Whether the player may be struck is `player_box` being present; the
// player's shots and sword point are `shot_points`.
// What the bosses answer of the player's attack and body in one update; the
// combat state keeps it for the next.
struct BossAnswer {
    // Whether a boss has met the swing, with the mark it left.
    std::uint8_t attack_met = 0;
    std::uint8_t attack_mark = 0;
    // A boss's strike on the player this tick: the hit byte and its kind.
    std::uint8_t strike_hit = 0;
    std::uint8_t strike_kind = 0;
    // A touch the player's pose turned aside, and the value it carries.
    std::uint8_t clash = 0;
    std::int32_t clash_value = 0;

    friend bool operator==(const BossAnswer&, const BossAnswer&) = default;
};

struct BossBlock : BossAnswer {
    // What the player is doing: the player's pose.
    std::optional<std::uint16_t> action{};
    // The sword's box while the swing is in its active window (centre and
    // half sizes).
    std::optional<combat::mapping::Box> attack_box{};
    // The player's pixel position after its move; 1 when the player is level
    // with or right of the boss being run; 1 while the player is airborne.
    std::int32_t reference_x = 0;
    std::int32_t reference_y = 0;
    std::uint8_t side = 0;
    std::uint8_t player_flag = 0;
    // Touches at a y (as an unsigned word) below this strike whatever the pose.
    std::uint16_t strike_y_limit = 0;
    // The game options' level (options::GameOptions::level, 0..3).
    std::uint8_t level = 0;
    // The player stands on a type-28 object (a mechanical hand): the round-5
    // boss's cue.
    std::uint8_t boss_cue = 0;
    // The player has been struck this tick.
    std::uint8_t struck = 0;
    // Tile words of the effects' art and of the shared burst.
    std::uint16_t effects_tile_base = 0;
    std::uint16_t burst_tile = 0;
    // Shared mapping lists of debris and exhaust effects, the water's drift
    // and the splash timer.
    std::span<const std::uint16_t> debris_mappings{};
    std::span<const std::uint16_t> exhaust_mappings{};
    std::int32_t drift = 0;
    std::uint16_t splash_timer = 0;
    // What the boss makes the player do this tick, handed to the game as the
    // player's forced event: 5 stand, 6 hold, 1 and 2 the thrown sequence; 0
    // none. The boss mode byte and the player event byte both land here.
    std::uint8_t forced_event = 0;
};

// Graphics id -> sprite tile base word.
using GraphicsBases = std::map<std::uint16_t, std::uint16_t>;

// The base word of a graphics id that has none.
inline constexpr std::uint16_t DEFAULT_BASE = 0x2300;

// The object limit: no child is queued, and no waiting object activates,
// while the live objects plus the queued children are more than this.
inline constexpr std::size_t OBJECT_LIMIT = 11;

// Built with designated initialisers: the borrowed lists first, each a
// reference into the part's combat state (or the caller's scratch lists,
// which keep their storage from tick to tick), then the tick's values.
// `children`, `snapshot`, `signals` and `shot_points` are the caller's to
// clear or fill before the tick.
struct Ctx {
    std::vector<Child>& children;
    std::vector<SnapshotEntry>& snapshot;
    std::vector<play::hits::Signal>& signals;
    std::vector<ShotPoint>& shot_points;
    std::vector<combat::WeaponContact>& weapon_parts;
    const shared::Shared& shared;
    const combat::mapping::Mappings& mappings;
    const GraphicsBases& graphics_bases;
    std::vector<play::objects::Effect>& effects;
    std::vector<play::objects::Projectile>& projectiles;
    std::vector<std::uint16_t>& free_tiles;
    std::uint16_t& random;
    std::vector<std::uint8_t>& sounds;
    std::uint32_t& stage_score;
    MutantCounts& mutant_counts;

    std::optional<std::size_t> pose{};
    // The object whose shot last hurt the player, handed over for the tick.
    std::optional<std::size_t> player_hit{};
    // Live objects other than the boss; `run` counts each activation.
    std::size_t live_count = 0;
    std::int32_t player_x = 0;
    std::int32_t player_y = 0;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    // The visible window's edges relative to `camera_x`.
    std::int32_t window_left = 0;
    std::int32_t window_right = 320;
    // The list index of the object being run.
    std::size_t current = 0;
    std::int32_t aim_x = 0;
    std::int32_t aim_y = 0;
    std::optional<combat::mapping::Box> player_box{};
    // Held buttons in the low half, newly pressed ones in the high half.
    std::uint32_t context_word = 0;
    Contact contact{};
    std::uint16_t spawn_flags = 0;
    // Bit 0: kills award no points.
    std::uint8_t no_score = 0;
    std::uint8_t airborne = 0;
    // 1 when the player faces left.
    std::uint8_t player_facing = 0;
    std::uint16_t game_flags = 0;
    std::uint8_t marker = 0;
    std::uint8_t context_flag = 0;
    std::uint8_t shot_damage = 0;
    std::uint8_t sound_b = 0;
    BossBlock boss{};

    // The snapshot priority of the object being run, 0 outside the snapshot.
    std::uint8_t current_priority() const;

    // Children and shots.
    // Queues a child at (x, y) and returns it for the caller to finish
    // before the tick ends (valid until the next `spawn`), or refuses.
    Child* spawn(std::uint16_t code, std::int32_t x, std::int32_t y);
    // Fired unless `cap` enemy shots are already in the list.
    bool shoot_capped(play::objects::Projectile projectile, std::uint32_t cap);
    bool shoot_tiled_capped(play::objects::Projectile projectile, std::uint16_t art_word, std::uint32_t cap);
    void push_projectile_unchecked(play::objects::Projectile projectile);

    // Effects.
    void explode(std::int32_t x, std::int32_t y, const shared::ExplosionSpec& spec);
    void small_blast(std::int32_t x, std::int32_t y);
    void burst(std::int32_t x, std::int32_t y);
    void poof(std::int32_t x, std::int32_t y);
    void fire_puffs(std::int32_t x, std::int32_t y);
    void leaf(std::int32_t x, std::int32_t y);
    void casing(std::int32_t x, std::int32_t y, bool facing, std::size_t record);
    void charge_sparkle(std::int32_t x, std::int32_t y, std::size_t pair);
    void spark(const play::objects::Enemy& object, bool large);
    // The per-kind update of every effect of the tick.
    void update_effects(const game::terrain::Terrain& terrain);

    // Sounds: entries of the shared sound table.
    void effect_sound(std::uint8_t index);
    // Only for a point within 352 pixels right of and below the camera.
    void visible_sound(std::int32_t x, std::int32_t y, std::uint8_t index);

    // Signals.
    void next_substage();
    void palette_op(const play::hits::PaletteOp& op);
    void fade_palette(std::uint8_t line, const play::hits::PaletteOp::Colours& colours);
    void fill_palette(std::uint8_t line, std::uint16_t colour);
    void restore_palette(std::uint8_t line);

    // Graphics.
    std::uint16_t base(std::uint16_t graphics_id) const;
    // The base with the object's plane (spawn flag bit 14) as its priority.
    std::uint16_t tile_base(std::uint16_t graphics_id) const;
    // Where an object entering from a screen edge starts.
    std::int32_t entry_x(std::int32_t x_offset, std::span<const std::uint16_t> mapping_ids, bool mirrored) const;

    // Plays a ported object's pending hit result and returns it.
    std::uint8_t process_hit(play::objects::Enemy& object);

private:
    bool fire(play::objects::Projectile projectile, std::uint32_t cap, std::uint8_t priority);
};

// Whether a point is within earshot: at most 351 pixels right of and below
// the camera.
bool audible(std::int32_t x, std::int32_t y, std::int32_t camera_x, std::int32_t camera_y);

// The spawners the combat code calls without a context.
void explode(const shared::Shared& shared, std::uint16_t& random, std::vector<play::objects::Effect>& effects,
             std::vector<std::uint8_t>& sounds, std::int32_t x, std::int32_t y, const shared::ExplosionSpec& spec,
             bool priority);
void small_blast(const shared::Shared& shared, std::uint16_t& random, std::vector<play::objects::Effect>& effects,
                 std::vector<std::uint8_t>& sounds, std::int32_t camera_x, std::int32_t camera_y, std::int32_t x,
                 std::int32_t y);

}  // namespace enemies::ctx
