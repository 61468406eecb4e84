// One enemy update of a part built from parts: serials, adoption rounds and
// slot reuse, the tick's context, the signals combat keeps, body contact, and
// the effect update with its push.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/combat_part.hpp"

namespace {

using play::objects::ACTIVE;
using play::objects::DYING;
using play::objects::Enemy;
using play::objects::FLASHING;
using support::combat_part::Part;
namespace hits = play::hits;

// Codes step by 4, because the shared code records are indexed by code / 4.
constexpr std::uint16_t A = 0x24;
constexpr std::uint16_t B = 0x28;
constexpr std::uint16_t C = 0x2C;

TEST(UpdateObjects, FrozenChangesNothing) {
    Part p;
    p.add(A, 100, 100);
    // A frozen tick changes nothing: no events, no frame count, no enemy changes, no drip effects
    // despite rule set 2, and no behaviour call.
    p.c.input.frozen = 1;
    p.c.drip_state.rule_set = 2;
    const auto before = p.c.lists.enemies;
    EXPECT_EQ(p.tick(), hits::CombatEvents{});
    EXPECT_EQ(p.c.frame_counter, 0u);
    EXPECT_EQ(p.c.lists.enemies, before);
    EXPECT_TRUE(p.c.lists.effects.empty());
    EXPECT_TRUE(p.kind(A).calls.empty());
}

TEST(UpdateObjects, CountersAndDrips) {
    Part p;
    p.c.drip_state.rule_set = 2;
    // Sixty ticks make one second. Rule set 2 pushes a kind 20 effect within those ticks.
    for (int t = 0; t < 60; ++t) p.tick();
    EXPECT_EQ(p.c.frame_counter, 60u);
    EXPECT_EQ(p.c.status.seconds, 1u);
    ASSERT_FALSE(p.c.lists.effects.empty());
    EXPECT_EQ(p.c.lists.effects.front().kind, 20);
}

TEST(UpdateObjects, SerialsChildrenAndGrandchildren) {
    Part p;
    p.add(A, 100, 100);
    p.add(A, 150, 100);
    // The activation counter numbers each activation and each queued spawn. This object stays
    // waiting with serial 0.
    p.add(A, 2000, 100);  // outside the window: stays waiting
    p.kind(A).on_update = [](enemies::ctx::Ctx& ctx, Enemy& e) {
        // Only the object at x 100 spawns, and only on its first update, so exactly one child is
        // created.
        if (e.x == 100 && e.age == 1) {
            ASSERT_NE(ctx.spawn(B, 110, 90), nullptr);
        }
    };
    // A child spawns a grandchild on its first update.
    p.kind(B).on_update = [](enemies::ctx::Ctx& ctx, Enemy& e) {
        if (e.age == 1) {
            ASSERT_NE(ctx.spawn(C, 120, 80), nullptr);
        }
    };
    p.kind(C);
    p.tick();
    ASSERT_EQ(p.c.lists.enemies.size(), 5u);
    // Object 0 activates (1) and queues the child (2); object 1 activates
    // (3); the child, adopted, queues the grandchild (4).
    EXPECT_EQ(p.c.lists.enemies[0].serial, 1u);
    EXPECT_EQ(p.c.lists.enemies[1].serial, 3u);
    EXPECT_EQ(p.c.lists.enemies[2].serial, 0u);
    EXPECT_EQ(p.c.lists.enemies[2].state, play::objects::WAITING);
    EXPECT_EQ(p.c.lists.enemies[3].serial, 2u);
    EXPECT_EQ(p.c.lists.enemies[4].serial, 4u);
    EXPECT_EQ(p.c.activation_counter, 4u);
    EXPECT_EQ(p.c.lists.enemies[3].parent, std::optional<std::size_t>{0});
    EXPECT_EQ(p.c.lists.enemies[4].parent, std::optional<std::size_t>{3});
    EXPECT_EQ(p.c.lists.spawns[3].code, B);
    EXPECT_EQ(p.c.lists.spawns[4].code, C);
    // Queued spawns get address 0 and flags 0x8000. They copy handler, score and contact damage
    // from the code's shared record (B = 0x28 reads record 10), and each enemy points back at its
    // own spawn entry.
    for (std::size_t i : {3u, 4u}) {
        const auto& s = p.c.lists.spawns[i];
        const auto& r = p.c.loaded.shared.codes[s.code / 4];
        EXPECT_EQ(s.address, 0u);
        EXPECT_EQ(s.flags, 0x8000);
        EXPECT_EQ(s.handler, r.handler);
        EXPECT_EQ(s.score, r.score);
        EXPECT_EQ(s.contact_damage, r.contact_damage);
        EXPECT_EQ(p.c.lists.enemies[i].spawn, i);
    }
    // Both ran in the tick they were queued.
    EXPECT_EQ(p.kind(B).calls, std::vector<std::string>{"update"});
    EXPECT_EQ(p.kind(C).calls, std::vector<std::string>{"update"});
    EXPECT_EQ(p.c.lists.enemies[4].age, 1u);
}

TEST(UpdateObjects, OnlyGoneAdoptedSlotsAreReused) {
    Part p;
    p.add_active(A, 100, 100);
    p.add_active(A, 200, 100);
    // Each reset of this counter lets the behaviour spawn exactly once.
    int spawns = 1;
    p.kind(A).on_update = [&](enemies::ctx::Ctx& ctx, Enemy& e) {
        if (e.x == 100 && spawns > 0) {
            --spawns;
            ctx.spawn(B, 130, 90);
        }
    };
    p.tick();
    ASSERT_EQ(p.c.lists.enemies.size(), 3u);
    // The image's own spawn and the child are gone; the child's slot is reused.
    p.c.lists.enemies[1].state = DYING;
    p.c.lists.enemies[1].lingering = 0;
    p.c.lists.enemies[2].state = DYING;
    p.c.lists.enemies[2].lingering = 0;
    spawns = 1;
    p.tick();
    ASSERT_EQ(p.c.lists.enemies.size(), 3u);
    EXPECT_EQ(p.c.lists.enemies[2].state, ACTIVE);
    EXPECT_EQ(p.c.lists.enemies[2].spawn, 2u);
    EXPECT_EQ(p.c.lists.enemies[2].x, 130);
    EXPECT_EQ(p.c.lists.enemies[1].state, DYING);
    // Live slots are never taken: a third child is appended.
    spawns = 1;
    p.tick();
    EXPECT_EQ(p.c.lists.enemies.size(), 4u);
    EXPECT_EQ(p.c.lists.spawns.size(), 4u);
}

TEST(UpdateObjects, ContextOfTheTick) {
    Part p;
    p.add_active(A, 100, 100);
    p.add_active(A, 140, 100);
    p.add_active(enemies::BOSS_CODE, 300, 100);
    p.c.input.pad_held = 0x0011;
    p.c.input.pad_pressed = 0x0020;
    p.c.input.game_flags[0] = 0x34;
    p.c.input.on_object_28 = 1;
    // Slot 0 is handed to the context and then cleared.
    p.c.pending.player_hit = {std::size_t{1}, std::size_t{0}};
    p.c.weapons.sword.state = combat::weapons::SWINGING;
    p.c.weapons.sword.kind = 2;
    combat::weapons::SpreadShot fan;
    // Spread shots hold 16.16 fixed-point positions; the shot point reports the whole part (50,
    // 60) with the shot's priority.
    fan.x = 50 << 16;
    fan.y = 60 << 16;
    fan.priority = 1;
    p.c.weapons.spread_shots.push_back(fan);
    play::objects::Projectile own;
    own.alive = 1;
    own.x = 7;
    own.y = 8;
    p.c.lists.projectiles.push_back(own);
    // What the first object saw of its context.
    struct Seen {
        std::size_t live_count;
        std::optional<std::size_t> player_hit;
        std::uint32_t context_word;
        std::uint16_t game_flags;
        std::uint8_t player_facing;
        std::int32_t window_left, window_right, player_x, player_y;
        std::vector<enemies::ctx::ShotPoint> shot_points;
        std::optional<combat::mapping::Box> player_box;
    };
    std::vector<Seen> seen;
    p.kind(A).on_update = [&](enemies::ctx::Ctx& ctx, Enemy&) {
        seen.push_back({ctx.live_count, ctx.player_hit, ctx.context_word, ctx.game_flags, ctx.player_facing,
                        ctx.window_left, ctx.window_right, ctx.player_x, ctx.player_y, ctx.shot_points,
                        ctx.player_box});
    };
    p.tick(160, 120, true);
    ASSERT_EQ(seen.size(), 2u);
    const auto& ctx = seen[0];
    EXPECT_EQ(ctx.live_count, 2u);
    EXPECT_EQ(ctx.player_hit, std::optional<std::size_t>{1});
    EXPECT_FALSE(p.c.pending.player_hit[0]);
    // pad_pressed fills the high half and pad_held the low half: 0x0020 << 16 | 0x0011.
    EXPECT_EQ(ctx.context_word, 0x00200011u);
    // 0x34 comes from game_flags[0]. The test expects 0x0100 added while on_object_28 is set.
    EXPECT_EQ(ctx.game_flags, 0x0134);
    EXPECT_EQ(ctx.player_facing, 1);
    EXPECT_EQ((std::pair{ctx.window_left, ctx.window_right}), (std::pair{0, 320}));
    // The last point is the sword's: 16 to the left of the player when facing is true (160-16), 60
    // above it.
    EXPECT_EQ(ctx.shot_points, (std::vector<enemies::ctx::ShotPoint>{{7, 8, 0}, {50, 60, 1}, {160 - 16, 120 - 60, 0}}));
    EXPECT_EQ(ctx.player_box, (combat::mapping::Box{160, 104, 8, 16}));

    // Untouchable, or on the front layer: no box.
    seen.clear();
    // While untouchable, the context gets no player box.
    p.c.input.untouchable = 1;
    p.tick();
    EXPECT_FALSE(seen.at(0).player_box);
    // Sword anchors replace the player's position.
    seen.clear();
    p.c.input.untouchable = 0;
    p.c.weapons.anchors = std::array{combat::Point{10, 20}, combat::Point{30, 40}};
    p.tick();
    EXPECT_EQ((std::pair{seen.at(0).player_x, seen.at(0).player_y}), (std::pair{10, 20}));
    // With anchors, the second anchor places the sword point. Under the later tick's default
    // facing it lies 16 to the right (30+16).
    EXPECT_EQ(seen.at(0).shot_points.back(), (enemies::ctx::ShotPoint{30 + 16, 40 - 60, 0}));
}

TEST(UpdateObjects, SnapshotRefreshOfFollowedObjects) {
    // Only with handler 0x30654 on spawn 0 does B's snapshot show A's x after its +5 update (105).
    // With 0x20000, B sees the start-of-tick value 100.
    for (const std::size_t handler : {std::size_t{0x30654}, std::size_t{0x20000}}) {
        Part p;
        p.add_active(A, 100, 100);
        p.add_active(B, 150, 100);
        p.c.lists.spawns[0].handler = handler;
        p.kind(A).on_update = [](enemies::ctx::Ctx&, Enemy& e) { e.x += 5; };
        std::int32_t seen = 0;
        p.kind(B).on_update = [&](enemies::ctx::Ctx& ctx, Enemy&) { seen = ctx.snapshot.at(0).x; };
        p.tick();
        EXPECT_EQ(seen, handler == 0x30654 ? 105 : 100) << handler;
    }
}

TEST(WindowOffset, FollowsTheViewWidth) {
    EXPECT_EQ(combat::window_offset(320, 0, 1000, 300), 0);
    // A wider view within a wider span is centred on the camera, clamped.
    EXPECT_EQ(combat::window_offset(400, 0, 1000, 300), -40);
    EXPECT_EQ(combat::window_offset(400, 0, 1000, 10), -10);
    EXPECT_EQ(combat::window_offset(400, 0, 1000, 700), -100);
    // A span narrower than the view: centred on the span.
    EXPECT_EQ(combat::window_offset(400, 100, 300, 100), -100);
    // The span 100..300 has centre 200. The view starts at 200 - 200 = 0, which is 120 left of
    // camera 120.
    EXPECT_EQ(combat::window_offset(401, 100, 300, 120), -(20 + 100));

    Part p;
    p.c.input.view_width = 400;
    p.c.input.view_left = 0;
    p.c.input.view_right = 1000;
    // The test expects the widened window to take in an object at x -60.
    p.add(A, -60, 100);  // inside the wider window's left margin
    p.c.update_objects(160, 120, false, 40, 0, p.terrain);
    EXPECT_EQ(p.c.lists.enemies[0].state, ACTIVE);
}

TEST(UpdateObjects, SignalsCombatKeepsAndPassesOn) {
    Part p;
    p.add_active(A, 100, 100);
    p.kind(A).on_update = [](enemies::ctx::Ctx& ctx, Enemy&) {
        // FrontLayer is expected to set both front_layer and the weapon priority. The push box
        // lies over the default player position and starts a push with timer 48 from x 150.
        ctx.signals.push_back(hits::build(hits::signals::FrontLayer{}));
        ctx.signals.push_back(hits::build(hits::signals::PushBox{150, 110, 4, 4}));
        ctx.next_substage();
        ctx.marker = 10;
        ctx.contact = {1, 6};
    };
    const auto events = p.tick();
    // Of all the signals, only NextSubstage is passed on in the events.
    EXPECT_EQ(events.signals, std::vector<hits::Signal>{hits::build(hits::signals::NextSubstage{})});
    EXPECT_EQ(p.c.front_layer, 1);
    EXPECT_EQ(p.c.weapons.priority, 1);
    EXPECT_EQ(p.c.push_state, combat::PUSH_START);
    EXPECT_EQ(p.c.push_timer, 48);
    EXPECT_EQ(p.c.push_source_x, 150);
    // The marker is kept in the pending strike marks, so the events report 0.
    EXPECT_EQ(p.c.pending.strike_marks.marker, 10);
    EXPECT_EQ(events.marker, 0);
    // A forced contact: result 0 with the behaviours' damage, then cleared.
    EXPECT_EQ(p.c.pending.contact_result, hits::HIT_NORMAL);
    EXPECT_EQ(p.c.pending.contact_damage, 6);
    EXPECT_EQ(p.c.pending.behaviour_contact.flag, 0);

    // A push rectangle away from the player does nothing.
    Part q;
    q.add_active(A, 100, 100);
    q.kind(A).on_update = [](enemies::ctx::Ctx& ctx, Enemy&) {
        ctx.signals.push_back(hits::build(hits::signals::PushBox{150, 110, 4, 4}));
    };
    // With the player at x 300, the push box does not reach it and the push stays off.
    q.tick(300, 120);
    EXPECT_EQ(q.c.push_state, combat::PUSH_OFF);
}

TEST(BodyContact, WhichObjectTouchesThePlayer) {
    struct Case {
        const char* name;
        std::uint16_t code;
        std::uint8_t state;
        std::uint8_t reaction;
        std::uint8_t priority;
        std::int32_t x;
        std::uint8_t result;
    };
    constexpr std::uint8_t NONE = hits::HIT_NONE;
    // Answers 3 and 1 touch. Answers 0, 4 and 8 do not. Code 0x60 touches only with answer 1.
    // Spikes 0x8C touch with answer 4, while 0x90 with answer 0 does not. Another priority or the
    // dying state means no contact. Touching edges (x 176) do not count; one pixel of overlap (x
    // 175) does.
    const Case cases[] = {
        {"default answer", A, ACTIVE, 3, 0, 160, 0},
        {"answer 1", A, ACTIVE, 1, 0, 160, 0},
        {"answer 0", A, ACTIVE, 0, 0, 160, NONE},
        {"answer 4", A, ACTIVE, 4, 0, 160, NONE},
        {"answer 8", A, ACTIVE, 8, 0, 160, NONE},
        {"harmless code, default answer", 0x60, ACTIVE, 3, 0, 160, NONE},
        {"harmless code, answer 1", 0x60, ACTIVE, 1, 0, 160, 0},
        {"spikes, answer 4", 0x8C, ACTIVE, 4, 0, 160, 0},
        {"spikes, answer 0", 0x90, ACTIVE, 0, 0, 160, NONE},
        {"other layer", A, ACTIVE, 3, 1, 160, NONE},
        {"flashing", A, FLASHING, 3, 0, 160, 0},
        {"dying", A, DYING, 3, 0, 160, NONE},
        {"edge to edge", A, ACTIVE, 3, 0, 176, NONE},
        {"one pixel in", A, ACTIVE, 3, 0, 175, 0},
    };
    for (const Case& c : cases) {
        Part p;
        // The fourth argument is the contact damage that the expectations check (5).
        const std::size_t i = p.add_active(c.code, c.x, 110, 5);
        p.kind(c.code).reaction = c.reaction;
        p.c.lists.enemies[i].state = c.state;
        // Lingering 1 keeps the dying object present, so the state alone rules it out.
        p.c.lists.enemies[i].lingering = 1;
        p.c.lists.enemies[i].priority = c.priority;
        p.c.body_contact(combat::mapping::mapping_hitbox(p.c.loaded.mappings, support::combat_part::PLAYER, 160, 120, false));
        EXPECT_EQ(p.c.pending.contact_result, c.result) << c.name;
        if (c.result != NONE) {
            EXPECT_EQ(p.c.pending.contact_damage, 5) << c.name;
        }
    }
}

TEST(BodyContact, FirstObjectWinsAndShocks) {
    Part p;
    p.add_active(A, 160, 110, 3);
    p.add_active(B, 160, 110, 5);
    p.kind(B).shock = true;
    const auto box = combat::mapping::mapping_hitbox(p.c.loaded.mappings, support::combat_part::PLAYER, 160, 120, false);
    // The first touching object in list order wins, so its damage 3 is taken.
    p.c.body_contact(box);
    EXPECT_EQ(p.c.pending.contact_damage, 3);
    EXPECT_EQ(p.c.pending.contact_result, hits::HIT_NORMAL);
    p.c.lists.enemies[0].struck = 1;  // struck this tick: no contact
    p.c.body_contact(box);
    // Once object 0 has been struck, object 1 answers instead, giving a shock result and damage 5.
    EXPECT_EQ(p.c.pending.contact_damage, 5);
    EXPECT_EQ(p.c.pending.contact_result, hits::HIT_SHOCK);
    // Without a behaviour: answer 3, or 1 while flashing.
    Part q;
    q.add_active(0x0C, 160, 110, 2);
    q.c.body_contact(box);
    EXPECT_EQ(q.c.pending.contact_result, hits::HIT_NONE);
    q.c.lists.enemies[0].state = FLASHING;
    q.c.body_contact(box);
    EXPECT_EQ(q.c.pending.contact_result, hits::HIT_NORMAL);
    EXPECT_EQ(q.c.pending.contact_damage, 2);
}

TEST(BodyContact, ShotFallbackAndTheWholeUpdate) {
    Part p;
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    // The shot's contact is used only when no enemy touches the player. The shot stays in the list
    // afterwards.
    shot.contact = 1;
    shot.contact_damage = 9;
    // Over the player's box: the shot update arms its contact.
    shot.x = 160;
    shot.y = 104;
    shot.mapping = support::combat_part::BOXED;
    p.c.lists.projectiles.push_back(shot);
    p.tick();
    EXPECT_EQ(p.c.pending.contact_result, hits::HIT_NORMAL);
    EXPECT_EQ(p.c.pending.contact_damage, 9);
    EXPECT_EQ(p.c.lists.projectiles.size(), 1u);
    // An enemy touching first takes precedence.
    p.add_active(A, 160, 110, 4);
    p.tick();
    EXPECT_EQ(p.c.pending.contact_damage, 4);
    // Enemy A's damage 4 replaces the shot's 9, and contact_value is reset to 0.
    EXPECT_EQ(p.c.pending.contact_value, 0u);
}

TEST(UpdateEffects, RequestsBecomeHitEffects) {
    Part p;
    p.add_active(A, 100, 100);
    p.add_active(A, 120, 100);
    p.add_active(A, 140, 100);
    // Request 1 becomes a kind 6 big spark and request 0 a kind 5 spark. Both start at the first
    // frame of their list.
    p.c.lists.enemies[0].effect_request = 1;
    p.c.lists.enemies[0].effect_at = {10, 20};
    p.c.lists.enemies[1].effect_request = 0;
    p.c.lists.enemies[1].effect_at = {30, 40};
    hits::CombatEvents events;
    p.c.update_effects(160, 120, false, 0, 0, p.terrain, events);
    ASSERT_EQ(p.c.lists.effects.size(), 2u);
    EXPECT_EQ(p.c.lists.effects[0].kind, 6);
    EXPECT_EQ(p.c.lists.effects[0].mapping, p.c.loaded.shared.big_spark_frames.front());
    EXPECT_EQ(p.c.lists.effects[1].kind, 5);
    EXPECT_EQ(p.c.lists.effects[1].mapping, p.c.loaded.shared.spark_frames.front());
    // Both moved on in this tick's effect update already.
    EXPECT_NE(p.c.lists.effects[0].ticks, 0);
    for (const auto& e : p.c.lists.enemies) EXPECT_EQ(e.effect_request, play::objects::EFFECT_NONE);
    EXPECT_TRUE(events.signals.empty());
}

TEST(UpdateEffects, PushSignals) {
    for (const std::int32_t source : {100, 160, 200}) {
        Part p;
        p.c.push_state = combat::PUSH_START;
        p.c.push_source_x = source;
        std::vector<std::int32_t> values;
        for (int t = 0; t < 50; ++t) {
            hits::CombatEvents events;
            p.c.update_effects(160, 120, false, 0, 0, p.terrain, events);
            // Each tick's signals are read as Push values.
            for (const auto& s : events.signals) values.push_back(hits::read<hits::signals::Push>(s).value().value);
        }
        // In 50 calls there are 47 pushes. They start at 752 and fall by 16 each, down to
        // 752-16*46 = 16, and then the push turns off. A source at or right of player x 160 pushes
        // with a negative value.
        ASSERT_EQ(values.size(), 47u) << source;
        const std::int32_t sign = source < 160 ? 1 : -1;
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(values[k], sign * static_cast<std::int32_t>(752 - 16 * k)) << source << " " << k;
        EXPECT_EQ(p.c.push_state, combat::PUSH_OFF);
    }
}

TEST(UpdateAttacks, RunsTheEffectsUnlessFrozen) {
    Part p;
    p.c.push_state = combat::PUSH_START;
    // update_attacks runs the effect update, so a starting push yields one signal. While frozen,
    // it returns empty events.
    EXPECT_EQ(p.c.update_attacks(160, 120, false, 0, 0, p.terrain).signals.size(), 1u);
    p.c.input.frozen = 1;
    EXPECT_EQ(p.c.update_attacks(160, 120, false, 0, 0, p.terrain), hits::CombatEvents{});
}

}  // namespace
