/*
 * Runs one enemy object's tick by its state. A waiting object wakes once its spawn is in range and
 * there is room; a dying one gets its score and its behaviour's dying step; a live one gets its
 * behaviour's update. Codes without a behaviour fall back to an instant explosion and a hurt
 * flash. Motion is integrated only for behaviours that ask for it.
 */
#include "enemies/run.hpp"

#include <limits>

#include "enemies/idioms.hpp"
#include "enemies/priority_terrain.hpp"

namespace enemies {

namespace {

using play::objects::Enemy;
namespace st = play::objects;

// Spawn flag bits.
constexpr std::uint16_t ON_TICK_64 = 0x1000;
constexpr std::uint16_t FRONT_PLANE = 0x4000;
constexpr std::uint16_t NEVER = 0x8000;
// The samurai leader waits for a fixed 320-pixel window.
constexpr std::uint16_t LEADER = 0xB8;

bool in_window(const ctx::Ctx& ctx, const play::spawns::Spawn& spawn) {
    const std::int64_t x = spawn.x;
    const std::int64_t camera = ctx.camera_x;
    const bool across = spawn.code == LEADER
                            ? camera - 64 < x && x < camera + 384
                            : camera + ctx.window_left - 64 < x && x < camera + ctx.window_right + 64;
    return across && distance(std::int64_t{ctx.camera_y} + 112, spawn.y) <= 143;
}

bool stays_waiting(const ctx::Ctx& ctx, const play::spawns::Spawn& spawn, std::uint64_t frame_counter) {
    // With ON_TICK_64 set, waking is tried only on frames divisible by 64, and nothing wakes while
    // the live count plus children exceeds OBJECT_LIMIT.
    return (spawn.flags & NEVER) != 0 || !in_window(ctx, spawn) ||
           ((spawn.flags & ON_TICK_64) != 0 && frame_counter % 64 != 0) ||
           ctx.live_count + ctx.children.size() > ctx::OBJECT_LIMIT;
}

void wake(Enemy& e) {
    e.flash_timer = e.timer_b = 0;
    e.sub_state = e.spare_a = 0;
    e.routine = 0;
    e.work = {};
    e.vx = e.vy = e.ax = e.ay = 0;
    e.x_fraction = e.y_fraction = 0;
    e.home_x = e.x;
}

void count_down(Enemy& e) {
    ++e.age;
    if (e.cooldown != 0) --e.cooldown;
}

void integrate(const ctx::Ctx& ctx, Enemy& e) {
    e.vx = st::accelerate(e.vx, e.ax);
    e.vy = st::accelerate(e.vy, e.ay);
    st::advance(e.x, e.x_fraction, e.vx);
    st::advance(e.y, e.y_fraction, e.vy);
    const std::int64_t camera = ctx.camera_x;
    // The off-screen band has 96-pixel margins at the sides and 255 vertically, wider than the
    // waking window, so an object woken near that window's edge is not off screen at once.
    const bool seen = camera + ctx.window_left - 96 < e.x && e.x < camera + ctx.window_right + 96 &&
                      distance(std::int64_t{ctx.camera_y} + 112, e.y) <= 255;
    e.off_screen = static_cast<std::uint8_t>(!seen);
}

void award(ctx::Ctx& ctx, Enemy& e) {
    const std::uint32_t score = e.score;
    // The score is cleared before the no_score test, so it is paid at most once and is lost when
    // scoring is off; the total stops at the 32-bit maximum.
    e.score = 0;
    if ((ctx.no_score & 1) != 0) return;
    const std::uint64_t sum = std::uint64_t{ctx.stage_score} + score;
    ctx.stage_score = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

// An unported object killed: it explodes and is gone in its first dying tick.
void vanish(ctx::Ctx& ctx, Enemy& e) {
    const std::uint8_t result = e.hit_result;
    e.hit_result = st::HIT_NONE;
    if (result == st::HIT_KILLED) {
        e.sub_state = 0;
        e.flash_timer = e.timer_b = 0;
        if (e.sparks != 0) ctx.spark(e, true);
        ctx.explode(e.x, e.y, ctx.shared.explosion);
        e.mapping = 0;
    }
    // With lingering at 0, every later dying tick returns early in run.
    e.lingering = 0;
    e.vx = e.vy = e.ax = e.ay = 0;
    e.damage_taken = 0;
}

// An unported object hurt flashes for 16 ticks.
void flash(ctx::Ctx& ctx, Enemy& e) {
    const std::uint8_t result = e.hit_result;
    e.hit_result = st::HIT_NONE;
    if (result == st::HIT_HURT) {
        ctx.spark(e, false);
        e.cooldown = 8;
        e.flash_timer = 16;
        e.state = st::FLASHING;
    } else {
        if (result == st::HIT_DEFLECTED) {
            ctx.sounds.push_back(ctx.shared.hit_sound);
            ctx.spark(e, false);
        }
        if (e.state == st::FLASHING) {
            const std::uint16_t before = e.flash_timer;
            if (before != 0) --e.flash_timer;
            // The flash ends on the tick the timer was 1 or 0: from 16, that is the sixteenth
            // following tick.
            if (before <= 1) e.state = st::ACTIVE;
        }
    }
    e.damage_taken = 0;
}

}  // namespace

void run(const Roster& roster, ctx::Ctx& ctx, Enemy& object, const play::spawns::Spawn& spawn,
         std::uint64_t frame_counter, const game::terrain::Terrain& terrain) {
    const Behavior* behaviour = roster.find(spawn.code);
    ctx.spawn_flags = spawn.flags;

    if (object.state == st::WAITING) {
        // The plane flag is copied from the spawn on every waiting tick, so a woken object starts
        // on that plane.
        object.priority = static_cast<std::uint8_t>((spawn.flags & FRONT_PLANE) != 0);
        if (stays_waiting(ctx, spawn, frame_counter)) return;
        wake(object);
        if (behaviour != nullptr) {
            behaviour->activate(ctx, object, spawn);
            // Only an object still live after activate counts toward the live total.
            if (object.live()) ++ctx.live_count;
        } else {
            object.mapping = spawn.placeholder;
            object.state = st::ACTIVE;
            ++ctx.live_count;
        }
    } else if (object.state == st::DYING) {
        if (object.lingering == 0) return;
        // award must run before vanish, which clears hit_result; it pays only on a kill, for
        // objects without a behaviour or with one whose scores() is true.
        if (object.hit_result == st::HIT_KILLED && (behaviour == nullptr || behaviour->scores())) award(ctx, object);
        count_down(object);
        if (behaviour == nullptr) {
            vanish(ctx, object);
            return;
        }
        behaviour->dying(ctx, object, spawn, PriorityTerrain(terrain, object.priority));
        object.damage_taken = 0;
        if (behaviour->integrates() && object.live()) integrate(ctx, object);
        return;
    }

    count_down(object);
    if (behaviour != nullptr) {
        behaviour->update(ctx, object, spawn, PriorityTerrain(terrain, object.priority));
        object.damage_taken = 0;
        if (behaviour->integrates() && object.live()) integrate(ctx, object);
    } else {
        flash(ctx, object);
    }
    // Live objects with an art word take their priority from its top bit each tick; dying ones
    // return earlier and keep theirs.
    if (object.art_word) object.priority = static_cast<std::uint8_t>(*object.art_word >> 15);
}

}  // namespace enemies
