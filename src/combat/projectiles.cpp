// Every shot's tick, for the enemies' side during the enemy update and for
// the player's during the attack update: its small motion programs, its
// motion, culling, the player's shots against enemies and the stage, the
// enemy shots' touch of the player and of solid ground; the player's attacks
// shooting enemy shots down; and the sparks and dust other code asks for.

#include <algorithm>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

using play::objects::Projectile;

// Runs one side's projectiles through a tick and handles the hits that follow from it.
// Combat::update_projectiles builds a ProjectilePass for either the enemy or the player side and
// steps every projectile of that side through effects, turning, animation, point sequences,
// motion, contact and culling. Player shots queue strikes on enemies and collect wall hits and
// spark points in scratch lists, which settle_shot_hits turns into effects once the pass is over.
// Enemy shots set aside their look and contact flags for the player's side to read. shoot_down
// then lets the player's attacks consume enemy shots, and the remaining functions add sparks,
// puffs and dust when other code asks for them.
constexpr std::uint8_t STRIKE_SOUND = 39;
constexpr std::uint8_t SPARK_SOUND = 41;
constexpr std::uint8_t BLOCKED_SOUND = 47;
constexpr std::uint8_t TRAIL_EFFECT = 12;
constexpr std::uint8_t SMOKE_EFFECT = 12;
constexpr std::uint8_t PLAIN_SMOKE_EFFECT = 1;
constexpr std::uint8_t PUFF_EFFECT = 8;
constexpr std::uint8_t WALL_SPARK_EFFECT = 22;
constexpr std::uint8_t SHOT_SPARK_EFFECT = 6;
constexpr std::uint8_t BLOCKED_SPARK_EFFECT = 7;
constexpr std::uint8_t DUST_EFFECT = 0;
// Enemy shots cycling through four frames.
constexpr std::uint16_t CYCLING_SHOT = 859;
// A player shot gives off a spark when it first enters this material, and it keeps flying.
constexpr std::uint8_t SPARK_SURFACE = 15;
constexpr std::uint8_t GROUND_GIVES = 7;  // solid, but shots fly through it
// Player shots end this far outside the visible span, enemy shots are
// marked off screen this far out or this far from the view's middle line.
constexpr std::int32_t PLAYER_MARGIN = 64;
constexpr std::int32_t ENEMY_MARGIN = 96;
constexpr std::int64_t ENEMY_REACH_Y = 255;

// Materials that end a player shot and record a wall hit, as tested in shuriken_terrain_at and
// spread_terrain_at.
constexpr bool wall(std::uint8_t m) { return m == 1 || m == 3 || m == 4 || m == 14; }

// step_x is not part of this test, so a shot that moves only by its fixed whole-pixel step counts
// as motionless and advance reports that it did not move.
constexpr bool motionless(const Projectile& p) {
    return p.fx == 0 && p.fy == 0 && p.vx == 0 && p.vy == 0 && p.ax == 0 && p.ay == 0;
}

// Speeds take their acceleration before the positions advance, so this tick's motion already uses
// the new speed.
void move(Projectile& p) {
    p.vx = play::objects::accelerate(p.vx, p.ax);
    p.vy = play::objects::accelerate(p.vy, p.ay);
    play::objects::advance(p.x, p.fx, p.vx);
    play::objects::advance(p.y, p.fy, p.vy);
}

// The first word of a shared frame list; an empty list makes no effect.
std::optional<std::uint16_t> first(const std::vector<std::uint16_t>& frames) {
    if (frames.empty()) return std::nullopt;
    return frames.front();
}

// A turning shot's next direction, on even ages.
void turn(Projectile& p, const weapons::PlayerWeapons& w) {
    play::objects::Turn& t = p.turn;
    if (t.active == 0 || t.steps_left == 0) return;
    // The index wraps across the 28 directions, so index 27 with step 1 goes to 0.
    t.index = shots::turn_index(t.index, t.step);
    const std::uint16_t d = w.directions[t.index];
    // The low three bits of the direction word pick the mapping offset and the spread velocity,
    // bit 11 negates vx, and bit 12 negates vy and is also copied into bit 12 of the art word.
    p.mapping = static_cast<std::uint16_t>(weapons::FIRST_SHOT_MAPPING + (d & 7u));
    p.art_word = static_cast<std::int16_t>((static_cast<std::uint16_t>(p.art_word) & ~0x1000u) | (d & 0x1000u));
    // The fixed step is cleared so that only the new velocity moves the shot.
    p.step_x = 0;
    const auto [vx, vy] = w.spread_velocities[(d & 7u) ^ 7u];
    p.vx = (d & 0x0800) != 0 ? wrap::neg32(vx) : vx;
    p.vy = (d & 0x1000) != 0 ? wrap::neg32(vy) : vy;
    // facing is chosen so that mirrored(p) ends up equal to bit 11 of the direction: with step_x
    // at 0, moving_left is vx < 0, and XOR-ing with that gives back the bit.
    p.facing = ((p.vx < 0) != ((d & 0x0800) != 0)) ? 1 : 0;
    // Once steps_left reaches zero, the early return above stops any further turning.
    --t.steps_left;
}

// One side's projectiles through one tick: what the pass reads of the tick,
// and one function per step of a projectile's update.
struct ProjectilePass {
    Combat& c;
    // The side this pass serves; update skips any projectile whose hostile flag differs.
    bool hostile;
    const mapping::Box& player_box;
    std::int32_t camera_y;
    const game::terrain::Terrain& terrain;
    play::hits::CombatEvents& events;
    // The visible span of the world, in pixels.
    std::int32_t span_left;
    std::int32_t span_right;

    void update(Projectile& p);
    void shed_effects(Projectile& p, bool even);
    play::objects::Look touch_look(Projectile& p) const;
    void animate(Projectile& p) const;
    bool follow_points(Projectile& p) const;
    void stop(Projectile& p);
    bool advance(Projectile& p) const;
    void touch_player_and_ground(Projectile& p, const play::objects::Look& test) const;
    void strike_or_hit_stage(Projectile& p);
    void cull(Projectile& p, bool moved) const;
};

// The order of steps matters: the touch look is read before turning and animation change the
// mapping, terrain and stopping are handled before motion, and culling happens last and only when
// no strike was queued.
void ProjectilePass::update(Projectile& p) {
    if (p.hostile != (hostile ? 1 : 0)) return;
    // Contact is cleared for this side every tick, so it stays armed only when
    // touch_player_and_ground sets it again in this pass.
    p.contact_armed = 0;
    if (p.alive == 0) return;
    // Age saturates at 0xFFFF instead of wrapping, so the period and lifetime tests never see it
    // fall back to 0.
    p.age = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{p.age} + 1u, 0xFFFF));
    const bool even = p.age % 2 == 0;
    shed_effects(p, even);
    // The off-screen mark was set by cull on the previous tick, so a shot that goes far off screen
    // ends one tick later, before it moves again.
    if (hostile && p.left_cull == 0 && p.off_screen != 0) {
        p.alive = 0;
        return;
    }
    const play::objects::Look test = touch_look(p);
    if (even) turn(p, c.weapons);
    animate(p);
    // A point-sequence shot that ran out has already been marked dead, so nothing else runs for
    // it.
    if (!follow_points(p)) return;
    // A one-time terrain test before the shot moves; it can end the shot at once when the shot
    // starts inside a wall or at x < 0.
    if (!hostile && p.check_terrain != 0) {
        p.check_terrain = 0;
        c.shuriken_terrain_at(terrain, p, c.scratch.wall_hits, c.scratch.spark_points);
        if (p.alive == 0) return;
    }
    // Ground found at the end of the previous tick is dealt with now, in place of moving.
    if (hostile && p.stopped != 0) {
        stop(p);
        return;
    }
    const bool moved = advance(p);
    if (hostile) {
        touch_player_and_ground(p, test);
    } else {
        strike_or_hit_stage(p);
    }
    // A shot that just queued a strike skips culling this tick.
    if (p.strike != 0) return;
    cull(p, moved);
}

// The trail pieces every other tick, the art's flip period, the smoke
// puffs, and the animation counter.
void ProjectilePass::shed_effects(Projectile& p, bool even) {
    if (even && p.frames && !p.frames->empty()) {
        // Each trail piece waits one tick longer than the sum of the earlier pieces' steps, so
        // steps 2 and 3 give delays of 1 and 3.
        std::uint32_t delay = 1;
        for (const play::objects::TrailPiece& piece : *p.frames) {
            play::objects::Effect e = play::objects::Effect::pushed(TRAIL_EFFECT);
            e.x = p.x;
            e.y = p.y;
            e.mapping = piece.mapping;
            e.count = piece.step;
            e.art_word = static_cast<std::int16_t>(0x8000);
            e.delay = static_cast<std::uint16_t>(delay);
            e.aside = 1;
            e.priority = 1;
            c.lists.effects.push_back(e);
            delay += piece.step;
        }
    }
    // Toggling bit 12 every period ticks flips the art vertically, for example every 4 ticks when
    // the period is 4.
    if (p.flip_period.on != 0 && p.flip_period.period != 0 && p.age % p.flip_period.period == 0)
        p.art_word = static_cast<std::int16_t>(static_cast<std::uint16_t>(p.art_word) ^ 0x1000u);
    // The smoke word carries an on flag in bit 0 and its period in the high 16 bits; the plain
    // effect is used when the smoke mapping is zero.
    const auto smoke_period = static_cast<std::uint16_t>(p.smoke >> 16);
    if ((p.smoke & 1u) != 0 && smoke_period != 0 && p.age % smoke_period == 0) {
        play::objects::Effect e = play::objects::Effect::pushed(p.smoke_mapping == 0 ? PLAIN_SMOKE_EFFECT : SMOKE_EFFECT);
        e.x = p.x;
        e.y = p.y;
        e.mapping = static_cast<std::uint16_t>(p.smoke_mapping);
        e.count = 8;
        e.art_word = p.art_word;
        e.facing = shots::mirrored(p) ? 1 : 0;
        e.blinks = p.smoke_mapping != 0 ? 1 : 0;
        e.aside = 1;
        c.lists.effects.push_back(e);
    }
    p.anim = static_cast<std::uint16_t>(p.anim + 1u);
}

// The look an enemy shot's touch is tested with: the one set aside last
// tick, used once, else the current one.
play::objects::Look ProjectilePass::touch_look(Projectile& p) const {
    play::objects::Look test = shots::current_look(p);
    if (hostile && p.look) {
        test = *p.look;
        p.look.reset();
    }
    return test;
}

// The four-frame enemy shots and the shots with a frame cycle.
void ProjectilePass::animate(Projectile& p) const {
    // The four cycling mappings change every second tick: anim 5 gives (5 >> 1) & 3 = 2, which is
    // mapping 861.
    if (hostile && p.mapping >= CYCLING_SHOT && p.mapping <= CYCLING_SHOT + 3)
        p.mapping = static_cast<std::uint16_t>(CYCLING_SHOT + ((p.anim >> 1) & 3u));
    if (p.frame_cycle) {
        // Each of the four cycle frames is held for four ticks, so age 9 selects frame 2. The
        // facing computed below makes mirrored(p) equal the frame's mirror flag.
        const play::objects::CycleFrame& f = (*p.frame_cycle)[(p.age >> 2) & 3u];
        p.mapping = f.mapping;
        p.facing = ((f.mirror != 0) != shots::moving_left(p)) ? 1 : 0;
    }
}

// A shot that swings along a point sequence; false once the sequence ran
// out and the shot ended.
bool ProjectilePass::follow_points(Projectile& p) const {
    if (!p.points) return true;
    play::objects::PointSequence& seq = *p.points;
    // offset collects vx as 16.16 and its whole-pixel part becomes the swing; negating it on odd
    // ages puts the shot on alternate sides of base_x.
    seq.offset = wrap::add32(seq.offset, p.vx);
    std::int32_t d = wrap::asr(seq.offset, 16);
    if (p.age % 2 == 1) d = wrap::neg32(d);
    p.x = wrap::add32(seq.base_x, d);
    p.facing = (shots::moving_left(p) != (p.age % 2 == 1)) ? 1 : 0;
    // On every fourth age the next word is shown: age 4 takes index 0 and age 8 takes index 1. The
    // age is at least 4 at this point, so the subtraction cannot underflow.
    if (p.age % 4 == 0) {
        const std::size_t index = p.age / 4u - 1u;
        if (index >= seq.words.size()) {
            p.alive = 0;
            return false;
        }
        p.mapping = seq.words[index];
    }
    return true;
}

// An enemy shot that met solid ground last tick bounces on, or ends with its
// sound and its explosion or puff.
void ProjectilePass::stop(Projectile& p) {
    p.stopped = 0;
    // bounce clears both the bounce flag and the contact damage, so a shot bounces only once, and
    // it moves in the same tick it bounces.
    if (p.bounce != 0 && p.contact_damage != 0) {
        shots::bounce(p);
        move(p);
        return;
    }
    if (p.break_sound.on != 0) events.sounds.push_back(p.break_sound.command);
    c.end_shot(p, events);
    p.alive = 0;
}

// The fixed step and the motion; whether the shot moved.
bool ProjectilePass::advance(Projectile& p) const {
    // The fixed step is added before the motion test, so a shot with only a step still moves while
    // advance reports false.
    p.x = wrap::add32(p.x, p.step_x);
    if (motionless(p)) return false;
    move(p);
    return true;
}

// An enemy shot on the player's layer arms its touch of the player (a catch
// takes hold), and solid ground stops it next tick.
void ProjectilePass::touch_player_and_ground(Projectile& p, const play::objects::Look& test) const {
    // In box mode 0 the hit test uses the look set aside on the previous tick, which matches what
    // was drawn; other box modes use the current look.
    p.hit_look = p.box_mode != 0 ? shots::current_look(p) : test;
    // The current look is kept for the next tick's touch_look.
    p.look = shots::current_look(p);
    // Only shots on the player's layer whose contact has not been switched off can touch the
    // player.
    if (p.priority == c.weapons.priority && p.no_contact == 0) {
        p.contact_armed = shots::look_box(c.loaded.mappings, p, *p.hit_look).overlaps(player_box) ? 1 : 0;
        if (p.contact_armed != 0 && p.catches != 0 && c.input.untouchable == 0 && c.status.player_dead == 0)
            p.caught = 1;
    }
    // The stop takes effect on the next tick, in update, which runs before any motion.
    const std::uint8_t m = terrain.material_at(p.x, p.y);
    p.stopped = (p.pass_through == 0 && game::terrain::object_solid(m, p.priority != 0) && m != GROUND_GIVES)
                    ? 1
                    : 0;
}

// A player shot strikes the first enemy it may touch, or else meets the
// stage.
void ProjectilePass::strike_or_hit_stage(Projectile& p) {
    // A shot moving left gives a deflection the starting direction 14, otherwise 0.
    const auto id = c.queue_shot_strike(shots::shot_box(c.loaded.mappings, p), p.priority, {p.x, p.y},
                                        p.contact_damage, p.turn, shots::moving_left(p) ? 14 : 0);
    if (id) {
        p.strike = 1;
        p.strike_id = *id;
    }
    // The terrain is tested only when the shot is still alive and no strike was queued, so a shot
    // that strikes an enemy records no wall hit in the same tick.
    if (p.alive != 0 && p.strike == 0) c.shuriken_terrain_at(terrain, p, c.scratch.wall_hits, c.scratch.spark_points);
}

// Shots end outside the view, at the end of their lifetime or at their
// target; enemy shots far off screen are marked to end next tick.
void ProjectilePass::cull(Projectile& p, bool moved) const {
    // A lifetime of 0xFFFF means the shot never expires by age.
    const bool expired = p.lifetime != 0xFFFF && p.age >= p.lifetime;
    if (!hostile) {
        if (p.x < span_left - std::int64_t{PLAYER_MARGIN} || p.x > span_right + std::int64_t{PLAYER_MARGIN} ||
            expired)
            p.alive = 0;
    } else if (p.left_cull != 0) {
        if (p.x < span_left || expired) p.alive = 0;
    } else {
        // The vertical reach is measured from 112 pixels below camera_y. For example, with
        // camera_y at 0 a shot at y = 400 is 288 away, which is past 255, so it is marked.
        const std::int64_t from_middle = std::int64_t{camera_y} + 112 - p.y;
        p.off_screen = (p.x <= span_left - std::int64_t{ENEMY_MARGIN} ||
                        p.x >= span_right + std::int64_t{ENEMY_MARGIN} ||
                        (from_middle < 0 ? -from_middle : from_middle) > ENEMY_REACH_Y)
                           ? 1
                           : 0;
        if (expired) p.alive = 0;
    }
    // The target counts only while acceleration and speed have the same sign, meaning the shot is
    // not braking; a shot within 8 pixels of target_x then ends.
    if (p.target_x && (p.ax ^ p.vx) >= 0) {
        const std::int64_t gap = std::int64_t{*p.target_x} - p.x;
        if ((gap < 0 ? -gap : gap) < 8) p.alive = 0;
    }
    // Player shots that moved and are more than 64 pixels above camera_y or more than 288 below it
    // end.
    if (!hostile && moved && (p.y < std::int64_t{camera_y} - 64 || p.y > std::int64_t{camera_y} + 288)) p.alive = 0;
}

}  // namespace

void Combat::update_projectiles(bool hostile, const mapping::Box& player_box, std::int32_t camera_x,
                                std::int32_t camera_y, const game::terrain::Terrain& terrain,
                                play::hits::CombatEvents& events) {
    scratch.wall_hits.clear();
    scratch.spark_points.clear();
    // The visible span starts at camera_x plus the window offset and is view_width pixels wide;
    // the player margin and enemy margin are measured from it.
    const std::int32_t span_left =
        wrap::add32(camera_x, window_offset(input.view_width, input.view_left, input.view_right, camera_x));
    const std::int32_t span_right = wrap::add32(span_left, static_cast<std::int32_t>(input.view_width));
    ProjectilePass pass{*this, hostile, player_box, camera_y, terrain, events, span_left, span_right};
    // Projectiles are updated by index in list order. Wall hits and spark points gathered by the
    // pass turn into effects only in settle_shot_hits, once every shot has been updated.
    for (std::size_t i = 0; i < lists.projectiles.size(); ++i) pass.update(lists.projectiles[i]);
    settle_shot_hits(events);
}

// A shot with burst data explodes; otherwise it leaves a puff using the first shared impact frame,
// or nothing when that list is empty.
void Combat::end_shot(const Projectile& p, play::hits::CombatEvents& events) {
    if (p.burst) {
        enemies::ctx::explode(loaded.shared, random, lists.effects, events.sounds, p.x, p.y,
                              shots::burst_spec(*p.burst), p.priority != 0);
        return;
    }
    const auto mapping = first(loaded.shared.impact_frames);
    if (!mapping) return;
    play::objects::Effect e = play::objects::Effect::pushed(PUFF_EFFECT);
    e.x = p.x;
    e.y = p.y;
    e.mapping = *mapping;
    e.art_word = static_cast<std::int16_t>(p.priority != 0 ? 0x8000 : 0);
    e.blinks = 1;
    e.priority = p.priority;
    lists.effects.push_back(e);
}

// Returns the id of a strike left on the first enemy in list order that the box may touch, or
// nothing when no enemy qualifies.
std::optional<std::uint32_t> Combat::queue_shot_strike(const mapping::Box& box, std::uint8_t priority, Point at,
                                                       std::uint8_t damage, play::objects::Turn& turn,
                                                       std::uint8_t turn_from) {
    for (play::objects::Enemy& e : lists.enemies) {
        // An enemy already holding a pending strike is skipped, so the first shot to reach it in a
        // tick is the only one that strikes it.
        if (e.pending_strike || !shots::strikable(e)) continue;
        const std::uint16_t code = lists.spawns[e.spawn].code;
        if (!shots::passes(code, shots::probe(loaded.roster, code, e, 0)) || e.priority != priority ||
            !box.overlaps(mapping::enemy_hitbox(loaded.mappings, e)))
            continue;
        // Answer 7 turns the shot aside instead of striking. The turn is set only when the shot is
        // not already turning, and the search goes on to later enemies.
        if (shots::probe(loaded.roster, code, e, 0) == 7) {
            if (turn.active == 0) turn = shots::deflection(turn_from, code, frame_counter, at.y, e.y);
            continue;
        }
        Strike strike;
        // Strike ids come from a counter that is incremented first, so the first id given out is
        // one more than the counter's starting value.
        strike.strike_id = ++strike_counter;
        strike.origin = at;
        strike.shot = true;
        strike.damage = damage;
        // The strike sound is 0 when the shared sound table is shorter than the index.
        strike.sound = STRIKE_SOUND < loaded.shared.sound_table.size() ? loaded.shared.sound_table[STRIKE_SOUND] : 0;
        e.pending_strike = strike;
        return strike.strike_id;
    }
    return std::nullopt;
}

void Combat::settle_shot_hits(play::hits::CombatEvents& events) {
    for (const weapons::SparkPoint& at : scratch.spark_points) {
        shared_sound(events.sounds, SPARK_SOUND);
        play::objects::Effect e = play::objects::Effect::pushed(WALL_SPARK_EFFECT);
        e.x = at.x;
        // Clearing the low four bits snaps the spark to a 16-pixel row, so y = 37 becomes 32.
        e.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.y) & ~15u);
        e.count = loaded.shared.ambient.drift_d;
        // Stage 3 is used for shots moving left and stage 2 otherwise.
        e.stage = at.left ? 3 : 2;
        lists.effects.push_back(e);
    }
    // Both scratch lists are cleared once used, so a hit is never settled twice.
    for (const weapons::WallHit& hit : scratch.wall_hits) strike_wall(hit, events);
    scratch.spark_points.clear();
    scratch.wall_hits.clear();
}

void Combat::shuriken_terrain_at(const game::terrain::Terrain& terrain, Projectile& p,
                                 std::vector<weapons::WallHit>& wall_hits,
                                 std::vector<weapons::SparkPoint>& spark_points) const {
    // A shot at negative x ends without a terrain test.
    if (p.x < 0) {
        p.alive = 0;
        return;
    }
    // Negative y reads as material 0, which is neither a wall nor the spark surface.
    const std::uint8_t m = p.y < 0 ? 0 : terrain.material_at(p.x, p.y);
    const bool was_touching = p.touched != 0;
    // touched stores this tick's contact with the spark surface, so a spark appears only on the
    // first tick of contact.
    p.touched = m == SPARK_SURFACE ? 1 : 0;
    if (wall(m)) {
        // The fixed step is added to the speed as whole pixels: a step of 2 with vx 0x8000 gives
        // 0x28000.
        const auto vx = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.vx) +
                                                  (static_cast<std::uint32_t>(p.step_x) << 16));
        wall_hits.push_back({p.x, p.y, vx, p.vy, p.id, p.mapping, p.priority});
        p.alive = 0;
    } else if (m == SPARK_SURFACE && !was_touching) {
        spark_points.push_back({p.x, p.y, shots::moving_left(p)});
    }
}

// Follows the same rules as shuriken_terrain_at, but for a spread shot, whose position is 16.16.
// An age of 0xFFFF marks the shot, and shoot_down removes it.
void Combat::spread_terrain_at(const game::terrain::Terrain& terrain, weapons::SpreadShot& s,
                               std::vector<weapons::WallHit>& wall_hits,
                               std::vector<weapons::SparkPoint>& spark_points) const {
    const std::int32_t x = s.x >> 16;
    const std::int32_t y = s.y >> 16;
    if (x < 0) {
        s.age = 0xFFFF;
        return;
    }
    const std::uint8_t m = y < 0 ? 0 : terrain.material_at(x, y);
    const bool was_touching = s.touched != 0;
    s.touched = m == SPARK_SURFACE ? 1 : 0;
    if (wall(m)) {
        wall_hits.push_back({x, y, s.vx, s.vy, s.id, s.mapping, s.priority});
        s.age = 0xFFFF;
    } else if (m == SPARK_SURFACE && !was_touching) {
        spark_points.push_back({x, y, s.vx < 0});
    }
}

// Each player attack can bring down at most one enemy shot, because a matched attack is removed
// from the list before the next shot is tested.
void Combat::shoot_down(play::hits::CombatEvents& events) {
    namespace at = weapons::attacks;
    std::vector<at::PlayerAttack>& attacks = scratch.attacks;
    player_attacks(attacks);
    for (Projectile& p : lists.projectiles) {
        if (p.hostile == 0 || p.alive == 0) continue;
        const bool strikable = p.strikable != 0;
        // Only shots that are strikable, have a break effect, or pierce once and are not spent can
        // be shot down.
        if (!strikable && p.break_effect.tag == play::objects::BreakEffect::NONE && !(p.pierce == 1 && p.spent == 0))
            continue;
        // The hit box uses the look stored during the touch test when there is one, the same box
        // that was tested against the player.
        const mapping::Box box = shots::look_box(loaded.mappings, p, p.hit_look ? *p.hit_look : shots::current_look(p));
        const auto found = std::find_if(attacks.begin(), attacks.end(), [&](const at::PlayerAttack& a) {
            return a.priority == p.priority && box.overlaps({a.x, a.y, a.half_width, a.half_height});
        });
        if (found == attacks.end()) continue;
        const at::PlayerAttack attack = *found;
        attacks.erase(found);
        spend_projectile_attack(attack.kind, attack.index, events);
        // A struck weapon stays for its owner to answer.
        if (strikable) {
            p.struck = 1;
            continue;
        }
        // Shots with a pierce value below 2 stay alive but become spent and harmless; the rest
        // end.
        if (p.pierce < 2) {
            p.spent = 1;
            p.no_contact = 1;
        } else {
            p.alive = 0;
        }
        p.contact_armed = 0;
        const play::objects::BreakEffect& b = p.break_effect;
        if (b.tag == play::objects::BreakEffect::EXPLOSION) {
            if (p.burst)
                enemies::ctx::explode(loaded.shared, random, lists.effects, events.sounds, p.x, p.y,
                                      shots::burst_spec(*p.burst), p.priority != 0);
        } else if (b.tag == play::objects::BreakEffect::PIECE) {
            if (b.form == 1 || b.flag != 0) lists.effects.push_back(shots::break_piece(p, random));
            if (b.sound.on != 0) events.sounds.push_back(b.sound.command);
        }
    }
    attacks.clear();
    // Removes the spread shots that spread_terrain_at marked with age 0xFFFF.
    std::erase_if(weapons.spread_shots, [](const weapons::SpreadShot& s) { return s.age == 0xFFFF; });
}

void Combat::shot_spark(std::int32_t x, std::int32_t y, bool blocked, std::int32_t camera_x, std::int32_t camera_y,
                        play::hits::CombatEvents& events) {
    // The shield also counts as blocked. The blocked sound plays only when the point can be heard
    // from the camera, and the effect is skipped when its frame list is empty.
    const bool shielded = blocked || weapons.shield != 0;
    if (shielded && enemies::ctx::audible(x, y, camera_x, camera_y)) shared_sound(events.sounds, BLOCKED_SOUND);
    const auto mapping = first(shielded ? loaded.shared.extra_frames : loaded.shared.big_spark_frames);
    if (!mapping) return;
    play::objects::Effect e = play::objects::Effect::pushed(shielded ? BLOCKED_SPARK_EFFECT : SHOT_SPARK_EFFECT);
    e.x = x;
    e.y = y;
    e.mapping = *mapping;
    e.art_word = static_cast<std::int16_t>(weapons.priority != 0 ? 0x8000 : 0);
    e.priority = weapons.priority;
    lists.effects.push_back(e);
}

// Dust uses the first shared impact frame and nothing is added when that list is empty.
void Combat::spawn_player_dust(std::int32_t x, std::int32_t y) {
    const auto mapping = first(loaded.shared.impact_frames);
    if (!mapping) return;
    play::objects::Effect e = play::objects::Effect::pushed(DUST_EFFECT);
    e.x = x;
    e.y = y;
    e.mapping = *mapping;
    // -0x10000 is -1.0 in the 16.16 format used for speeds here.
    e.vy = -0x10000;
    e.blinks = 1;
    lists.effects.push_back(e);
}

}  // namespace combat
