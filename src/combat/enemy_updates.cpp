// One tick of the part's enemies: counters and drips, every enemy through its
// behaviour, the children they queue, the signals combat keeps for itself, the
// enemy shots and body contact; and the effect update that follows the
// player's attacks.

#include <algorithm>
#include <limits>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "enemies/run.hpp"
#include "play/ported.hpp"

namespace combat {

namespace {

using enemies::ctx::Ctx;
using enemies::ctx::SnapshotEntry;

constexpr std::uint16_t BOSS = enemies::BOSS_CODE;
constexpr std::size_t CONSOLE_WIDTH = 320;
// The routine whose objects other objects follow within the same tick: its
// snapshot entry is refreshed as soon as it has run.
constexpr std::size_t FOLLOWED_HANDLER = 0x30654;
constexpr std::uint16_t ADOPTED_FLAGS = 0x8000;
// Codes whose default answer never hurts by contact, and the spikes, which
// hurt unless they answer 0.
constexpr std::uint16_t HARMLESS_CODES[] = {0x0C, 0x60, 0x68, 0x70, 0xDC, 0xF0};
constexpr std::uint16_t SPIKES[] = {0x8C, 0x90};
constexpr std::uint8_t DEFAULT_ANSWER = 3;
// The push a push rectangle starts: 47 signals from 752 down by 16.
constexpr std::int32_t PUSH_TICKS = 48;
constexpr std::int32_t PUSH_FIRST_TIMER = 47;
constexpr std::int32_t PUSH_STEP = 16;
// Hit effects of an enemy's effect request 0 and 1.
constexpr std::uint8_t HIT_EFFECT = 5;
constexpr std::uint8_t BIG_HIT_EFFECT = 6;
// The tile word of the combat's own puffs on the front layer.
constexpr std::uint16_t PUFF_FRONT = 0x8000;
// The kinds of a boss's strike result: the boss riposted, was hit, parried.
constexpr std::uint8_t STRIKE_RIPOSTE = 0;
constexpr std::uint8_t STRIKE_HIT = 1;
constexpr std::uint8_t STRIKE_PARRIED = 2;

template <std::size_t N>
bool one_of(std::uint16_t code, const std::uint16_t (&codes)[N]) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

void take_snapshot(const std::vector<play::objects::Enemy>& enemies, std::vector<SnapshotEntry>& snapshot) {
    snapshot.clear();
    for (const play::objects::Enemy& e : enemies) snapshot.push_back(SnapshotEntry::of(e));
}

// Whether an object can hurt the player by touching it, from its answer r.
bool harmful(std::uint16_t code, std::uint8_t r) {
    if (r == DEFAULT_ANSWER) return !one_of(code, HARMLESS_CODES);
    if (one_of(code, SPIKES)) return r != 0;
    return r != 0 && r != 4 && r != 8;
}

}  // namespace

std::int32_t window_offset(std::size_t view_width, std::int32_t view_left, std::int32_t view_right,
                           std::int32_t camera_x) {
    if (view_width == CONSOLE_WIDTH) return 0;
    const std::int64_t width = static_cast<std::int64_t>(view_width);
    const std::int64_t span = std::int64_t{view_right} - view_left;
    const std::int64_t d = std::int64_t{camera_x} - view_left;
    std::int64_t o = 0;
    if (span < width) {
        o = -(d + (width - span) / 2);
    } else {
        o = std::clamp<std::int64_t>(d - (width - std::int64_t{CONSOLE_WIDTH}) / 2, 0, span - width) - d;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(o, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void adopt(const enemies::shared::Shared& shared, std::vector<play::objects::Enemy>& enemies,
           std::vector<play::spawns::Spawn>& spawns, std::span<const enemies::Child> children,
           std::vector<std::size_t>& adopted) {
    adopted.clear();
    for (const enemies::Child& child : children) {
        if (child.code / 4u >= shared.codes.size()) continue;
        const enemies::shared::CodeRecord& r = shared.codes[child.code / 4u];
        play::spawns::Spawn s;
        s.address = 0;
        s.handler = r.handler;
        s.x = child.enemy.x;
        s.y = child.enemy.y;
        s.flags = ADOPTED_FLAGS;
        s.code = child.code;
        s.score = r.score;
        s.placeholder = enemies::ported(child.code) ? 0 : r.placeholder;
        s.contact_damage = r.contact_damage;
        s.health_minus_one = r.health;
        const auto reusable = std::find_if(enemies.begin(), enemies.end(), [&](const play::objects::Enemy& e) {
            return spawns[e.spawn].address == 0 && !e.live();
        });
        if (reusable != enemies.end()) {
            const std::size_t spawn = reusable->spawn;
            spawns[spawn] = s;
            *reusable = child.enemy;
            reusable->spawn = spawn;
            adopted.push_back(static_cast<std::size_t>(reusable - enemies.begin()));
        } else {
            spawns.push_back(s);
            enemies.push_back(child.enemy);
            enemies.back().spawn = spawns.size() - 1;
            adopted.push_back(enemies.size() - 1);
        }
    }
}

enemies::ctx::Ctx Combat::context(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                   std::int32_t camera_y, play::hits::CombatEvents& events) {
    Scratch& s = scratch;
    Ctx ctx{
        .children = s.children,
        .snapshot = s.snapshot,
        .signals = s.signals,
        .shot_points = s.shot_points,
        .weapon_parts = lists.weapon_parts,
        .shared = loaded.shared,
        .mappings = loaded.mappings,
        .graphics_bases = loaded.graphics_bases,
        .effects = lists.effects,
        .projectiles = lists.projectiles,
        .free_tiles = lists.free_tiles,
        .random = random,
        .sounds = events.sounds,
        .stage_score = status.stage_score,
        .mutant_counts = mutant_counts,
    };
    const std::int32_t window_left = window_offset(input.view_width, input.view_left, input.view_right, camera_x);
    ctx.player_x = ctx.aim_x = x;
    ctx.player_y = ctx.aim_y = y;
    ctx.camera_x = camera_x;
    ctx.camera_y = camera_y;
    ctx.window_left = window_left;
    ctx.window_right = wrap::add32(window_left, static_cast<std::int32_t>(input.view_width));
    ctx.player_facing = facing_left ? 1 : 0;
    return ctx;
}

namespace {

// The tick's clock, and the ambient drips that step the random word first.
void count_tick(Combat& c, std::int32_t camera_x, std::int32_t camera_y) {
    ++c.frame_counter;
    c.status.seconds = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(c.frame_counter / 60, std::numeric_limits<std::uint32_t>::max()));
    play::ambient::drip_step(c.loaded.shared.ambient, c.drip_state, c.random, c.lists.effects, camera_x, camera_y);
}

// Empties the lists the behaviours fill and takes the snapshot they read.
void begin_pass(Combat& c) {
    Scratch& s = c.scratch;
    s.children.clear();
    s.signals.clear();
    s.shot_points.clear();
    c.lists.weapon_parts.clear();
    take_snapshot(c.lists.enemies, s.snapshot);
}

// The points of the player's shots and sword point, which the behaviours read.
void collect_shot_points(Combat& c, std::int32_t x, std::int32_t y, bool facing_left) {
    std::vector<enemies::ctx::ShotPoint>& points = c.scratch.shot_points;
    for (const play::objects::Projectile& p : c.lists.projectiles) {
        if (p.hostile == 0) points.push_back({p.x, p.y, p.priority});
    }
    for (const weapons::SpreadShot& shot : c.weapons.spread_shots)
        points.push_back({shot.x >> 16, shot.y >> 16, shot.priority});
    if (c.weapons.sword.state != weapons::NO_SWING) {
        const Point at = c.weapons.sword_origin(c.weapons.sword.kind, x, y, facing_left);
        points.push_back({at.x, at.y, c.weapons.priority});
    }
}

// The behaviours' context of the tick: the player at its anchor with its box
// (none while untouchable or on the front layer), the hit the game queued,
// the live count, the pad and flags, and the bosses' block.
Ctx behaviour_context(Combat& c, Point player, std::uint16_t player_mapping, std::int32_t x, std::int32_t y,
                      bool facing_left, std::int32_t camera_x, std::int32_t camera_y,
                      play::hits::CombatEvents& events) {
    std::optional<mapping::Box> player_box;
    if (c.input.untouchable == 0 && c.weapons.priority == 0)
        player_box = mapping::mapping_hitbox(c.loaded.mappings, player_mapping, player.x, player.y, facing_left);

    Ctx ctx = c.context(player.x, player.y, facing_left, camera_x, camera_y, events);
    ctx.pose = c.weapons.pose;
    ctx.player_hit = c.pending.player_hit[0];
    c.pending.player_hit[0].reset();
    ctx.live_count = static_cast<std::size_t>(
        std::count_if(c.lists.enemies.begin(), c.lists.enemies.end(), [&](const play::objects::Enemy& e) {
            return e.live() && c.lists.spawns[e.spawn].code != BOSS;
        }));
    ctx.player_box = player_box;
    ctx.context_word = std::uint32_t{c.input.pad_held} | std::uint32_t{c.input.pad_pressed} << 16;
    ctx.no_score = c.loaded.no_score;
    ctx.airborne = c.weapons.airborne ? 1 : 0;
    c.input.game_flags[1] = c.input.on_object_28;
    ctx.game_flags = static_cast<std::uint16_t>(c.input.game_flags[0] | c.input.game_flags[1] << 8);
    ctx.context_flag = c.loaded.context_flag;
    ctx.shot_damage = c.loaded.shot_damage;
    ctx.sound_b = c.loaded.sound_b;
    c.fill_boss_block(ctx, x, y);
    return ctx;
}

// Runs enemy `i`'s behaviour; activations and queued children take the next
// serials.
void run_enemy(Combat& c, Ctx& ctx, std::size_t i, std::int32_t x, const game::terrain::Terrain& terrain) {
    Scratch& s = c.scratch;
    ctx.current = i;
    const std::size_t queued = s.children.size();
    play::objects::Enemy& e = c.lists.enemies[i];
    if (c.lists.spawns[e.spawn].code == BOSS) {
        // The boss's side of the player, and the puff tile word of its layer.
        ctx.boss.side = x >= e.x ? 1 : 0;
        ctx.boss.effects_tile_base = ctx.boss.burst_tile = ctx.current_priority() != 0 ? PUFF_FRONT : 0;
    }
    const std::uint8_t before = e.state;
    enemies::run(c.loaded.roster, ctx, e, c.lists.spawns[e.spawn], c.frame_counter, terrain);
    if (c.lists.spawns[e.spawn].handler == FOLLOWED_HANDLER && i < s.snapshot.size())
        s.snapshot[i] = SnapshotEntry::of(e);
    if (before == play::objects::WAITING && e.state != play::objects::WAITING) e.serial = ++c.activation_counter;
    for (std::size_t k = queued; k < s.children.size(); ++k) s.children[k].enemy.serial = ++c.activation_counter;
}

// Every enemy of the list once, then the children they queued; children
// queued by children are adopted in a later round of the same tick.
void run_enemies(Combat& c, Ctx& ctx, std::int32_t x, const game::terrain::Terrain& terrain) {
    Scratch& s = c.scratch;
    const std::size_t first_pass = c.lists.enemies.size();
    for (std::size_t i = 0; i < first_pass; ++i) run_enemy(c, ctx, i, x, terrain);
    std::vector<enemies::Child>& round = s.round;
    while (!s.children.empty()) {
        round.swap(s.children);
        s.children.clear();
        adopt(c.loaded.shared, c.lists.enemies, c.lists.spawns, round, s.adopted);
        ctx.live_count += s.adopted.size();
        take_snapshot(c.lists.enemies, s.snapshot);
        for (std::size_t i : s.adopted) run_enemy(c, ctx, i, x, terrain);
        round.clear();
    }
}

// What the behaviours left for the player's body, the marker and the boss event.
void take_behaviour_results(Combat& c, const Ctx& ctx, play::hits::CombatEvents& events) {
    c.pending.behaviour_contact = ctx.contact;
    events.marker = ctx.marker;
    c.pending.forced_event = ctx.boss.forced_event;
}

// The signals combat keeps for itself (the front layer, a push rectangle
// the player's box overlaps); the others go to the game.
void keep_combat_signals(Combat& c, const mapping::Box& argument_box, play::hits::CombatEvents& events) {
    for (const play::hits::Signal& signal : c.scratch.signals) {
        if (signal.tag() == play::hits::signals::FrontLayer::TAG) {
            c.front_layer = 1;
            c.weapons.priority = 1;
        } else if (const auto push = play::hits::read<play::hits::signals::PushBox>(signal)) {
            const mapping::Box box{push->x, push->y, push->half_width, push->half_height};
            if (box.overlaps(argument_box)) {
                c.push_source_x = push->x;
                c.push_timer = PUSH_TICKS;
                c.push_state = PUSH_START;
            }
        } else {
            events.signals.push_back(signal);
        }
    }
}

// The player's strikes, the bosses' answers, the enemy shots and parts
// against the player, and body contact.
void resolve_hits(Combat& c, const enemies::ctx::BossBlock& boss, const mapping::Box& argument_box,
                  std::int32_t camera_x, std::int32_t camera_y, const game::terrain::Terrain& terrain,
                  play::hits::CombatEvents& events) {
    for (play::objects::Enemy& e : c.lists.enemies) e.struck = 0;
    c.land_strikes(events);
    c.read_boss_results(boss, events);
    c.update_projectiles(true, argument_box, camera_x, camera_y, terrain, events);
    c.hit_weapon_parts(camera_x, camera_y, events);
    c.shoot_down(events);
    retain_projectiles(c.lists.projectiles, true, c.lists.free_tiles);
    c.body_contact(argument_box);
}

// Keeps the strike marks for the game's next reads
// instead of handing them back now, and empties the scratch lists.
void end_pass(Combat& c, play::hits::CombatEvents& events) {
    c.pending.strike_marks = {events.recoil, events.marker};
    events.recoil = 0;
    events.marker = 0;
    c.pending.contact_value = 0;
    Scratch& s = c.scratch;
    s.children.clear();
    s.signals.clear();
    s.shot_points.clear();
    s.snapshot.clear();
}

}  // namespace

play::hits::CombatEvents Combat::update_objects(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                                std::int32_t camera_y, const game::terrain::Terrain& terrain) {
    play::hits::CombatEvents events = fresh_events();
    if (input.frozen != 0) return events;
    count_tick(*this, camera_x, camera_y);
    begin_pass(*this);
    collect_shot_points(*this, x, y, facing_left);
    const Point player = weapons.anchors ? (*weapons.anchors)[0] : Point{x, y};
    const std::uint16_t player_mapping =
        input.player_mapping_index < loaded.player_mappings.size()
            ? loaded.player_mappings[input.player_mapping_index]
            : 0;
    Ctx ctx = behaviour_context(*this, player, player_mapping, x, y, facing_left, camera_x, camera_y, events);
    run_enemies(*this, ctx, x, terrain);
    take_behaviour_results(*this, ctx, events);
    const mapping::Box argument_box = mapping::mapping_hitbox(loaded.mappings, player_mapping, x, y, facing_left);
    keep_combat_signals(*this, argument_box, events);
    resolve_hits(*this, ctx.boss, argument_box, camera_x, camera_y, terrain, events);
    end_pass(*this, events);
    return events;
}

void Combat::fill_boss_block(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    enemies::ctx::BossBlock& boss = ctx.boss;
    if (weapons.pose) boss.action = static_cast<std::uint16_t>(*weapons.pose);
    if (weapons.sword_box && weapons.sword_active) boss.attack_box = *weapons.sword_box;
    if (weapons.sword.state != weapons::NO_SWING && pending.boss_results.swing == weapons.sword.swing_id) {
        boss.attack_met = 1;
        boss.attack_mark = pending.boss_results.attack_mark;
    }
    boss.reference_x = x;
    boss.reference_y = y;
    boss.player_flag = weapons.airborne ? 1 : 0;
    // A body part above the player's y strikes; one at or below it (the
    // player on top of it) clashes.
    boss.strike_y_limit = static_cast<std::uint16_t>(ctx.player_y);
    boss.level = input.level;
    boss.boss_cue = input.game_flags[1];
    boss.debris_mappings = loaded.shared.impact_frames;
    boss.exhaust_mappings = loaded.shared.impact_frames;
    boss.drift = loaded.shared.ambient.sink_long;
    boss.splash_timer = static_cast<std::uint16_t>(loaded.shared.ambient.sink_word);
}

void Combat::read_boss_results(const enemies::ctx::BossBlock& boss, play::hits::CombatEvents& events) {
    BossResults& r = pending.boss_results;
    static_cast<enemies::ctx::BossAnswer&>(r) = boss;
    const bool met = boss.attack_met != 0 || (boss.strike_hit != 0 && boss.strike_kind == STRIKE_HIT);
    if (met && r.swing != weapons.sword.swing_id) {
        results.hit_stop = 1;
        r.swing = weapons.sword.swing_id;
    }
    // A parried or riposted blade stops as on an enemy shot.
    if (boss.strike_hit != 0 && (boss.strike_kind == STRIKE_RIPOSTE || boss.strike_kind == STRIKE_PARRIED))
        spend_projectile_attack(weapons::attacks::SWORD, 0, events);
    if (boss.clash != 0) events.signals.push_back(play::hits::build(play::hits::signals::ShovePlayer{boss.clash_value}));
}

void Combat::body_contact(const mapping::Box& player_box) {
    std::uint8_t damage = pending.behaviour_contact.damage;
    std::uint8_t result = pending.behaviour_contact.flag != 0 ? play::hits::HIT_NORMAL : play::hits::HIT_NONE;
    const bool forced = pending.behaviour_contact.flag != 0;
    pending.behaviour_contact.flag = 0;
    for (const play::objects::Enemy& e : lists.enemies) {
        if (e.struck != 0 || e.state < play::objects::ACTIVE || e.state > play::objects::FLASHING) continue;
        const play::spawns::Spawn& spawn = lists.spawns[e.spawn];
        std::uint8_t r = 0;
        if (const enemies::Behavior* b = loaded.roster.find(spawn.code)) {
            if (!b->touches_player()) continue;
            r = b->hit_by(e, spawn.code, 0);
        } else {
            r = e.state == play::objects::FLASHING ? 1 : DEFAULT_ANSWER;
        }
        if (!harmful(spawn.code, r) || e.priority != weapons.priority) continue;
        if (!mapping::enemy_hitbox(loaded.mappings, e).overlaps(player_box)) continue;
        if (!forced) {
            damage = spawn.contact_damage;
            result = loaded.roster.shocks(spawn.code) ? play::hits::HIT_SHOCK : play::hits::HIT_NORMAL;
        }
        break;
    }
    if (result == play::hits::HIT_NONE) {
        const auto shot =
            std::find_if(lists.projectiles.begin(), lists.projectiles.end(), [](const play::objects::Projectile& p) {
                return p.hostile != 0 && p.contact != 0 && p.contact_armed != 0;
            });
        if (shot != lists.projectiles.end()) {
            result = play::hits::HIT_NORMAL;
            damage = shot->contact_damage;
        }
    }
    pending.contact_damage = damage;
    pending.contact_result = result;
}

void Combat::update_effects(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                            std::int32_t camera_y, const game::terrain::Terrain& terrain, play::hits::CombatEvents& events) {
    Scratch& s = scratch;
    s.children.clear();
    s.signals.clear();
    s.snapshot.clear();
    s.shot_points.clear();
    Ctx ctx = context(x, y, facing_left, camera_x, camera_y, events);

    for (play::objects::Enemy& e : lists.enemies) {
        const std::uint8_t request = e.effect_request;
        e.effect_request = play::objects::EFFECT_NONE;
        if (request > 1) continue;
        const auto& frames = request == 0 ? loaded.shared.spark_frames : loaded.shared.big_spark_frames;
        play::objects::Effect effect = play::objects::Effect::pushed(request == 0 ? HIT_EFFECT : BIG_HIT_EFFECT);
        effect.x = e.effect_at.x;
        effect.y = e.effect_at.y;
        effect.mapping = frames.empty() ? 0 : frames.front();
        lists.effects.push_back(effect);
    }
    ctx.update_effects(terrain);
    events.signals.insert(events.signals.end(), s.signals.begin(), s.signals.end());
    s.children.clear();
    s.signals.clear();

    if (push_state == PUSH_OFF) return;
    std::int32_t value = 0;
    if (push_state == PUSH_START) {
        push_state = push_source_x < x ? 1 : 0;
        push_timer = PUSH_FIRST_TIMER;
        value = push_state == 0 ? -PUSH_FIRST_TIMER * PUSH_STEP : PUSH_FIRST_TIMER * PUSH_STEP;
    } else {
        push_timer = wrap::sub32(push_timer, 1);
        if (push_timer == 0) {
            push_state = PUSH_OFF;
            return;
        }
        value = wrap::shl32(push_timer, 4);  // PUSH_STEP
        if (push_state == 0) value = wrap::neg32(value);
    }
    events.signals.push_back(play::hits::build(play::hits::signals::Push{value}));
}

}  // namespace combat
