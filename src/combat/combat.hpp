#pragma once

// The fighting state of one stage part: its spawn list and enemies,
// projectiles and effects, the sprite mappings and tile stores they are drawn
// with, the enemy roster and shared enemy data, the player's weapons, and the
// player status the game carries from part to part. The per-tick updates are
// the game's entry points below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "base/shared_map.hpp"
#include "cart/addresses.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/terrain.hpp"
#include "play/ambient.hpp"
#include "play/enemy_hitbox.hpp"
#include "play/hits.hpp"
#include "video/mapping.hpp"
#include "combat/invulnerability.hpp"
#include "combat/ninjutsu_fx/art.hpp"
#include "play/objects.hpp"
#include "play/spawns.hpp"
#include "play/pickups.hpp"
#include "combat/weapons.hpp"
#include "enemies/ctx.hpp"
#include "enemies/roster.hpp"
#include "enemies/shared.hpp"
#include "video/render.hpp"

namespace combat {

struct StatCounters {
    // Shots the player threw (shurikens and spread shots) and ninjutsu casts.
    std::uint64_t shots = 0;
    std::uint64_t casts = 0;
    // Set when the ninjutsu of kind 3, the one that costs no cast, was cast.
    std::uint8_t last_magic = 0;

    friend bool operator==(const StatCounters&, const StatCounters&) = default;
};

// Sprite mappings the combat state needs whatever the part holds.
inline constexpr std::uint16_t REQUIRED_MAPPINGS[] = {1, 202, 210, 211, 213, 214, 215, 216, 859};
// The mapping number of each of the 202 player frames, 4 bytes apart.
inline constexpr std::uint32_t PLAYER_MAPPINGS = rom::address::PLAYER_FRAMES;
inline constexpr std::size_t PLAYER_FRAMES = 202;
// The damage byte of a player projectile: entry 4 of the shot damage table.
inline constexpr std::uint32_t SHOT_DAMAGE = rom::address::SHOT_DAMAGE + 4;
// No enemy is near: the answer of `find_nearest_enemy`.
inline constexpr std::int32_t NO_TARGET = 0x7FFF;

// Per-code effect kinds and object codes the combat core treats apart.
inline constexpr std::uint16_t LEADER_CODE = 0xB8;
inline constexpr std::uint16_t SAMURAI_CODE = 0xB4;
// The base word of an object code whose art has no group.
inline constexpr std::uint16_t DEFAULT_ART_BASE = 0x2300;
// `push_state`: no push running.
inline constexpr std::uint8_t PUSH_OFF = 255;
inline constexpr std::uint8_t PUSH_START = 2;

// The strike marks of the last enemy update, kept for the next player check.
struct StrikeMarks {
    std::uint8_t recoil = 0;
    std::uint8_t marker = 0;

    friend bool operator==(const StrikeMarks&, const StrikeMarks&) = default;
};

// What the bosses wrote of the player's attack and body in the last enemy
// update, and the swing whose meeting a boss already answered.
struct BossResults : enemies::ctx::BossAnswer {
    // The swing a boss met or struck: it raised its one hit-stop, and the
    // bosses see it as met while it lasts.
    std::optional<std::uint64_t> swing;

    friend bool operator==(const BossResults&, const BossResults&) = default;
};

// Tile index -> tile: the combat tile stores, read-only once loaded and
// shared between copies.
using TileStore = base::SharedMap<std::size_t, render::Tile>;

// The lists a tick's behaviours' context borrows. They are emptied at the end
// of every update, so a copy of the combat state copies no elements, and keep
// their storage from tick to tick.
struct Scratch {
    std::vector<enemies::Child> children;
    // The children of one adoption round.
    std::vector<enemies::Child> round;
    std::vector<enemies::ctx::SnapshotEntry> snapshot;
    std::vector<play::hits::Signal> signals;
    std::vector<enemies::ctx::ShotPoint> shot_points;
    std::vector<std::size_t> adopted;
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    // The player's attacks of a tick: as boxes, the strike ids still in
    // play and those that landed, the walls and spark surfaces shots met,
    // and the drawing order.
    std::vector<weapons::attacks::PlayerAttack> attacks;
    std::vector<std::uint32_t> held;
    std::vector<std::uint32_t> landed;
    std::vector<weapons::WallHit> wall_hits;
    std::vector<weapons::SparkPoint> spark_points;
    std::vector<std::tuple<std::uint64_t, std::uint8_t, std::size_t>> draw_items;
    // The storage of the events the game gave back, for the next call.
    play::hits::CombatEvents events;
};

// What the game writes into the combat state before the updates: the pad,
// the options, the player's frame and stance, and the view window.
struct GameInputs {
    // The held and pressed masks after the boss pad's reversal: the
    // behaviours' context word.
    std::uint16_t pad_held = 0;
    std::uint16_t pad_pressed = 0;
    // Which attack the player's Attack starts: 2 in the three-button layouts.
    // The game copies it into `weapons.mode` every tick.
    std::uint8_t attack_choice = 2;
    // The intact item boxes in view, which the player's aim also picks.
    std::vector<weapons::AttackTarget> aim_targets;
    // The game options: the level (0..3), invincibility and the shuriken
    // supply.
    std::uint8_t level = 0;
    std::uint8_t invincible = 0;
    std::uint8_t melee_only = 0;
    std::uint8_t infinite_shurikens = 0;
    // The player's frame of the tick, an index into `loaded.player_mappings`.
    std::size_t player_mapping_index = 1;
    // The player blinks: the behaviours are handed no player box.
    std::uint8_t untouchable = 0;
    // Every update returns at once while set.
    std::uint8_t frozen = 0;
    // The player stands on a stage object of type 28; the enemy update copies
    // it into `game_flags[1]`.
    std::uint8_t on_object_28 = 0;
    // [0] the phase of the arena, [1] the player on an object of type 28.
    std::uint8_t game_flags[2] = {0, 0};
    // The view window of the part: its width and the camera's limits.
    std::size_t view_width = 320;
    std::int32_t view_left = 0;
    std::int32_t view_right = 0x7FFFFFFF;
    // What the game keeps here for the part: the camera held on the boss
    // arena, and the low 3 bits that hold back the splashes of kinds 0 and 1.
    std::uint8_t camera_locked = 0;
    std::uint8_t splash_suppress = 0;
};

// What the updates hand back to the game, which reads and clears it.
struct TickResults {
    // Raised by a strike that holds the picture for a tick.
    std::uint8_t hit_stop = 0;
    // A hit met the player in the mid-air flip: its hurt pose stands still.
    std::uint8_t flip_hit = 0;
    // Sound commands queued outside the updates.
    std::vector<std::uint8_t> cues;
};

// What the enemy, attack and stage-object updates leave for the next player
// check, which reports and clears it.
struct PendingHits {
    // The enemy body that touches the player.
    std::uint64_t contact_value = 0;
    std::uint8_t contact_damage = 0;
    std::uint8_t contact_result = play::hits::HIT_NONE;
    std::uint16_t contact_word = 0;
    // The contact a behaviour forced, read by the body contact test.
    enemies::ctx::Contact behaviour_contact;
    StrikeMarks strike_marks;
    // The event a boss forces on the player in the last enemy update.
    std::uint8_t forced_event = 0;
    BossResults boss_results;
    // What the stage objects did to the player: a device's marker, the
    // laser's damage and a hazard's hit.
    std::uint8_t object_marker = 0;
    std::uint8_t laser_damage = 0;
    play::hits::HitCandidate object_contact;
    // [0] the owner of the shot that last hurt the player, handed to the
    // behaviours once; [1] the owner of the last shot that touched it.
    std::array<std::optional<std::size_t>, 2> player_hit{};
};

// The player's status: what the status bar shows, what carries from part to
// part, and the player's hurt and death state.
struct PlayerStatus {
    std::uint32_t stage_score = 0;
    std::uint32_t score_shown = 0;
    std::uint32_t seconds = 0;
    std::uint16_t shurikens = 0;
    std::uint16_t full_shurikens = 0;
    std::uint8_t health = 0;
    std::uint8_t full_health = 0;
    std::uint8_t lives = 0;
    // The hurt timer: while it runs the player cannot be hurt, and from
    // INVULNERABILITY_BLINK_FROM up it blinks. Hits, the game's hurt requests
    // and a cast's hold set it (combat/invulnerability.hpp).
    std::uint16_t invulnerable_ticks = 0;
    std::uint8_t player_dead = 0;
    std::uint8_t player_hurt = 0;
    std::uint8_t vulnerable = 0;
    // 2 on foot; on a mount, 1 on the board and 0 on horseback.
    std::uint8_t riding = 2;
    StatCounters stat_counters;
    // What the game keeps here of its own player status: set when a life is
    // lost with none left, and the switch whose bits 2 and 3 show the part
    // markers.
    std::uint8_t game_over = 0;
    std::uint8_t marker_switch = 0;
};

// What is in play: the spawn list and its enemies, the projectiles and
// effects, and what the enemies hold of them.
struct Lists {
    std::vector<play::spawns::Spawn> spawns;
    std::vector<play::objects::Enemy> enemies;
    std::vector<play::objects::Projectile> projectiles;
    std::vector<play::objects::Effect> effects;
    // Tiles a projectile gave back, for the next one to take.
    std::vector<std::uint16_t> free_tiles;
    // The weapon parts the enemies held out this tick.
    std::vector<WeaponContact> weapon_parts;
    // The hit records of the ninjutsu strikes, in the order they landed; the
    // game books and empties them once a tick with the rest of the tally.
    std::vector<play::hits::HitRecord> ninjutsu_hits;
};

// What the part's load read from the image and nothing changes afterwards.
struct Loaded {
    enemies::shared::Shared shared;
    enemies::Roster roster;
    mapping::Mappings mappings;
    // The mapping number of each player frame.
    std::vector<std::uint16_t> player_mappings;
    enemies::ctx::GraphicsBases graphics_bases;
    TileStore resident_tiles;
    TileStore alternate_tiles;
    TileStore powered_tiles;
    std::uint8_t shot_damage = 0;
    std::uint8_t sound_a = 0;  // the shuriken throw
    std::uint8_t sound_b = 0;  // the forest ninjas' star throw, handed to the behaviours
    std::uint8_t sound_c = 0;  // the player's hurt sound
    std::uint8_t no_score = 0;
    std::uint8_t context_flag = 0;
    // The player's splash lifetime and sounds. Nothing in the cartridge's
    // load gives them a value, so they stay 0: a player splash ends on its
    // first update and its sound command is one the sound player ignores.
    std::int32_t splash_value = 0;
    // The sound command of a splash into (kind 2) and out of (kind 3) water.
    std::array<std::uint8_t, 2> splash_sounds{};
};

struct Combat {
    // The seam with the game: what it writes before the updates, what they
    // hand back, and the player's status both sides keep.
    GameInputs input;
    TickResults results;
    PlayerStatus status;
    // The combat's own state: what is in play, the hits waiting for the
    // player check, the player's weapons and what the load read.
    Lists lists;
    PendingHits pending;
    weapons::PlayerWeapons weapons;
    Loaded loaded;
    ninjutsu_fx::art::Shield shield;
    play::ambient::DripState drip_state;
    enemies::ctx::MutantCounts mutant_counts;
    // Tick, activation, swing and strike counters, and the random word the
    // behaviours share.
    std::uint64_t frame_counter = 0;
    std::uint64_t activation_counter = 0;
    std::uint64_t swing_counter = 0;
    std::uint32_t strike_counter = 0;
    std::uint16_t random = 0;
    // The player's push of a push rectangle.
    std::int32_t push_source_x = 0;
    std::int32_t push_timer = 0;
    std::uint8_t push_state = PUSH_OFF;
    // The player's layer: the part's front-layer flag, or a signal that set it.
    std::uint8_t front_layer = 0;
    // Lists of the tick being run; empty between updates.
    mutable Scratch scratch;

    // The combat state of a stage part as it starts.
    static Result<Combat> load_stage(rom::Image image, stage::id::StageId stage);

    // --- One tick.
    // Every enemy, boss and enemy shot, and body contact. The player's attacks
    // and the effects wait for `update_attacks`.
    play::hits::CombatEvents update_objects(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                            std::int32_t camera_y, const game::terrain::Terrain& terrain);
    // The player's attacks of the tick, then the effects.
    play::hits::CombatEvents update_attacks(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                            std::int32_t camera_y, const game::terrain::Terrain& terrain);
    // The enemies' hit-effect requests, every effect's own update and the
    // player push of a push rectangle.
    void update_effects(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                        std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events);
    // What touched the player this tick; `candidate` is the caller's own hit
    // (the harmful terrain), kind 2 for none.
    play::hits::CombatEvents check_player(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                          std::int32_t camera_y, const play::hits::HitCandidate& candidate);
    // The player's pose of the tick.
    void set_player_pose(std::uint32_t pose, std::uint16_t frame_word, std::size_t frame_index, bool reach_low);
    // A player shot that reached a wall sticks in it or bounces off.
    void strike_wall(const weapons::WallHit& hit, play::hits::CombatEvents& events);
    // The player's live attacks as boxes.
    std::vector<weapons::attacks::PlayerAttack> player_attacks() const;
    void player_attacks(std::vector<weapons::attacks::PlayerAttack>& out) const;
    // The ids of the player's attacks still in play, which may still land.
    std::vector<std::uint32_t> held_attacks() const;
    void held_attacks(std::vector<std::uint32_t>& out) const;
    // Shurikens in flight, spread shots, spent shurikens, the swing and a
    // replaced swing's strike: at most 8 together.
    std::size_t live_attacks() const;
    // The fan of up to 8 shots at pixel (x, y).
    void fire_spread(std::int32_t x, std::int32_t y, bool left);
    // Ends one attack (0 a shuriken, 1 a spread shot, 2 the swing) that hit an
    // enemy shot or a weapon part.
    void spend_projectile_attack(std::uint64_t kind, std::size_t index, play::hits::CombatEvents& events);
    // Spent shurikens, shots and spread shots, then the swing.
    void run_attacks(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x, std::int32_t camera_y,
                     const game::terrain::Terrain& terrain, play::hits::CombatEvents& events);
    void update_spent_shurikens();
    // The swing's hit box of kind `kind` at its tick `timer`.
    mapping::Box sword_box(std::uint8_t kind, std::uint16_t timer, bool lingering, std::int32_t x, std::int32_t y,
                           bool facing_left) const;
    // A player shot against the stage: walls end it, the spark surface
    // sparks once per entry.
    void shuriken_terrain_at(const game::terrain::Terrain& terrain, play::objects::Projectile& p,
                             std::vector<weapons::WallHit>& wall_hits,
                             std::vector<weapons::SparkPoint>& spark_points) const;
    void spread_terrain_at(const game::terrain::Terrain& terrain, weapons::SpreadShot& s,
                           std::vector<weapons::WallHit>& wall_hits,
                           std::vector<weapons::SparkPoint>& spark_points) const;
    // The spark where an enemy shot met the player or a shield.
    void shot_spark(std::int32_t x, std::int32_t y, bool blocked, std::int32_t camera_x, std::int32_t camera_y,
                    play::hits::CombatEvents& events);
    // The sparks and spent shurikens of the spark points and wall hits the
    // terrain tests of a tick found.
    void settle_shot_hits(play::hits::CombatEvents& events);
    // A shot's end: its explosion, or a puff.
    void end_shot(const play::objects::Projectile& p, play::hits::CombatEvents& events);
    // A player shot's box at `at` against the enemies: the first it may
    // touch takes a strike, whose id is returned; an enemy that answers 7
    // turns the shot from direction `turn_from` and the next one is tried.
    std::optional<std::uint32_t> queue_shot_strike(const mapping::Box& box, std::uint8_t priority, Point at,
                                                   std::uint8_t damage, play::objects::Turn& turn, std::uint8_t turn_from);
    // Appends entry `index` of the shared sound table, if there is one.
    void shared_sound(std::vector<std::uint8_t>& sounds, std::uint8_t index) const;
    // Starts the player's attack for request 0..9 at pixel (x, y): 0 a swing
    // started, 1 a shuriken thrown, 2 nothing started.
    std::uint8_t start_player_attack(std::uint8_t request, std::int32_t x, std::int32_t y, bool left);
    void start_combo_cut();
    // A dust cloud at pixel (x, y), where a wall jump pushed off.
    void spawn_player_dust(std::int32_t x, std::int32_t y);
    // The distance to the nearest target, NO_TARGET when there is none.
    std::int32_t find_nearest_enemy(std::int32_t x, std::int32_t y, bool facing_left) const;
    // The ninjutsu strike on every enemy in view; how many it struck.
    std::size_t strike_visible(std::int32_t camera_x, std::int32_t camera_y, std::uint8_t damage);
    // The drops every enemy announces ahead of the mount at x moving by dx.
    std::vector<play::pickups::Drop> approaching_pickups(std::int32_t x, std::int32_t dx) const;
    // A fresh life: projectiles cleared, health and shurikens refilled.
    void new_life();

    // The shield holds back every new cast.
    bool casting_blocked() const { return weapons.shield != 0; }

    // --- Drawing: records sprites of one layer (1 to 9), the front effects,
    // one effect, and the player's attacks.
    void draw_list(render::Frame& frame, std::uint8_t layer, const render::Lines& palettes,
                   std::span<const render::Tile> tiles, std::int32_t camera_x, std::int32_t camera_y) const;
    void draw_front(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                    std::int32_t camera_x, std::int32_t camera_y) const;
    void draw_effect(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                     std::int32_t camera_x, std::int32_t camera_y, const play::objects::Effect& effect) const;
    void draw_player_attacks(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                             std::int32_t camera_x, std::int32_t camera_y, std::uint8_t priority) const;
    // Mapping `id` at screen (x, y) from the combat tile stores: powered art
    // first while powered, the alternate art when asked, the resident art,
    // then the stage's tiles.
    void draw_mapping(render::Frame& frame, const render::Lines& palettes, std::span<const render::Tile> tiles,
                      std::uint16_t id, std::uint16_t base, std::int32_t x, std::int32_t y, bool facing,
                      bool alternate) const;
    // Steps of the enemy update that resolve the player's attacks and the
    // enemy shots.
    void land_strikes(play::hits::CombatEvents& events);
    void update_projectiles(bool hostile, const mapping::Box& player_box, std::int32_t camera_x,
                            std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events);
    void hit_weapon_parts(std::int32_t camera_x, std::int32_t camera_y, play::hits::CombatEvents& events);
    void shoot_down(play::hits::CombatEvents& events);
    // The behaviours' context of a tick over the combat lists and the scratch
    // lists, with the player, camera and view window.
    enemies::ctx::Ctx context(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                              std::int32_t camera_y, play::hits::CombatEvents& events);
    // The bosses' inputs of the tick, read from the combat state and the
    // context's player values; (x, y) is the player's pixel position.
    void fill_boss_block(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    // What the bosses left for the player's attack and body: the hit-stop
    // once per swing, a turned blade ends the swing, a clash shoves.
    void read_boss_results(const enemies::ctx::BossBlock& boss, play::hits::CombatEvents& events);
    // Decides whether an enemy's body touches the player's box this tick.
    void body_contact(const mapping::Box& player_box);
    // The enemies of one layer, the most recently activated first.
    void paint_order(std::uint8_t layer, std::vector<std::pair<std::uint64_t, std::size_t>>& out) const;

    // Events for a new call, on the storage of the last ones given back: the
    // game hands each call's events back once applied, so a tick allocates
    // nothing for them.
    play::hits::CombatEvents fresh_events() const;
    void recycle(play::hits::CombatEvents&& events) const;

    // The combat part of the asset report.
    std::string report() const;
};

// Adopts the queued children into the enemy list, reusing the slots of gone
// adopted children; the enemy index of each, in queue order.
void adopt(const enemies::shared::Shared& shared, std::vector<play::objects::Enemy>& enemies,
           std::vector<play::spawns::Spawn>& spawns, std::span<const enemies::Child> children,
           std::vector<std::size_t>& adopted);

// Applies one strike to an enemy now: damage, state, score, the hit record,
// the hit effect and the sound.
void land_strike(const enemies::Roster& roster, std::uint16_t code, std::uint16_t score, play::objects::Enemy& enemy,
                 const Strike& strike, play::hits::CombatEvents& events);

// Removes dead projectiles (with `keep_touching`, those touching the player
// stay), giving their tiles back.
void retain_projectiles(std::vector<play::objects::Projectile>& projectiles, bool keep_touching,
                        std::vector<std::uint16_t>& free_tiles);

// The window's left edge relative to the camera for a view of `view_width`
// between the camera limits.
std::int32_t window_offset(std::size_t view_width, std::int32_t view_left, std::int32_t view_right,
                           std::int32_t camera_x);

}  // namespace combat
