// Bombs, the flames of a burst and the fires along a burnable floor, and the
// list of metatiles fire burns.

#include "combat/stage_objects/hazards.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "combat/stage_objects/pass.hpp"
#include "enemies/ctx.hpp"

namespace stage_objects::hazards {

namespace {

// A byte per round and substage, indexed by 2 round + substage, and 8-byte
// lists by that byte.
constexpr std::uint32_t LIST_INDEX = 0x374BB;
constexpr std::uint32_t LISTS = 0x374A6;
constexpr std::size_t MAX_METATILES = 8;

}  // namespace

// Reads the substage's index byte; for example, round 3 substage 1 is at LIST_INDEX + 7. A byte of
// 0 gives an empty list. Otherwise up to eight bytes are read, and the first 0 ends the list
// early. A failed read returns its error through TRY.
Result<std::vector<std::uint8_t>> flammable_metatiles(rom::Image image, stage::id::StageId stage) {
    const std::uint8_t b = TRY(rom::byte(image, LIST_INDEX + 2u * stage.round + stage.substage));
    std::vector<std::uint8_t> out;
    if (b == 0) return out;
    for (std::size_t i = 0; i < MAX_METATILES; ++i) {
        const std::uint8_t metatile = TRY(rom::byte(image, LISTS + 8u * b + i));
        if (metatile == 0) break;
        out.push_back(metatile);
    }
    return out;
}

}  // namespace stage_objects::hazards

namespace stage_objects {

namespace {

// A burst is heard up to 351 pixels right of and below the view's corner.
constexpr std::uint32_t HEARD = 352;

// Gives 16-pixel cells by arithmetic shift, so negative values round down: 31 is cell 1 and -1 is
// cell -1.
std::int32_t cell(std::int32_t v) { return wrap::asr(v, 4); }

}  // namespace

void StageObjects::ignite(std::int32_t x, std::int32_t y, std::uint8_t layer, std::int32_t camera_x,
                          std::int32_t camera_y, ObjectEvents& events) {
    const auto& sine = tables.sine.values;
    // Pushes one flame per angle, from the last angle to the first; an empty table pushes none.
    for (std::size_t k = tables.flame_angles.size(); k-- > 0;) {
        const std::int32_t a = tables.flame_angles[k];
        const std::int32_t s = sine[static_cast<std::size_t>(a & 1023)];
        // The cosine is the sine a quarter turn on, 256 of 1024 steps, with both indices masked to
        // the table.
        const std::int32_t c = sine[static_cast<std::size_t>((a + 256) & 1023)];
        // Eight times the cosine plus half of it rounded down to even: c = 100 gives 800 + 50 =
        // 850, and c = -3 gives -24 - 2 = -26. The same value is the spread speed, so the flame's
        // sway widens at its horizontal speed.
        const std::int32_t vx = 8 * c + (wrap::asr(c, 1) & ~1);
        // Age starts at 3, so tick_flames reaches age 4 on the first tick and sets the first
        // animation frame at once.
        flames.push_back(hazards::Flame{.step = 0,
                                        .base_x = x,
                                        .x = x,
                                        .y = wrap::add32(y, tables.flame_rise),
                                        .vx = vx,
                                        .vy = 16 * s,
                                        .ax = 0,
                                        .ay = tables.flame_gravity,
                                        .spread_speed = vx,
                                        .age = 3,
                                        .layer = layer});
    }
    // Unsigned differences wrap for positions left of or above the camera, so one comparison per
    // axis rejects both sides: 10 pixels to the left gives 2^32 - 10. Each burst queues one sound,
    // however many flames it has.
    const auto dx = static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(camera_x);
    const auto dy = static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(camera_y);
    if (dx < HEARD && dy < HEARD) events.sounds.push_back(tables.explosion_sound);
}

}  // namespace stage_objects

namespace stage_objects::pass {

// Burns recorded earlier in this pass override the terrain: the newest burned record in the same
// 16-pixel cell wins. Floor fires record metatile 0, so a cell burns only once per pass. No
// metatile, metatile 0, or a metatile off the stage's list counts as not flammable.
bool flammable_at(const Pass& pass, const StageObjects& objects, std::int32_t x, std::int32_t y) {
    std::optional<std::uint8_t> metatile;
    const auto& burned = pass.events.burned;
    const auto same_cell = [&](const ObjectEvents::Burned& b) {
        return cell(b.x) == cell(x) && cell(b.y) == cell(y);
    };
    if (const auto it = std::find_if(burned.rbegin(), burned.rend(), same_cell); it != burned.rend()) {
        metatile = it->metatile;
    } else {
        metatile = pass.context.terrain.metatile_at(x, y);
    }
    return metatile && *metatile != 0 &&
           std::find(objects.flammable.begin(), objects.flammable.end(), *metatile) != objects.flammable.end();
}

void tick_bombs(Pass& pass, StageObjects& objects) {
    const tables::Tables& t = pass.tables;
    // Starts a floor fire at the bomb's x plus dx, fire_drop below the bomb, which moves by step
    // each time it burns out.
    const auto fire = [&](const hazards::Bomb& b, std::int32_t dx, std::int32_t step) {
        objects.floor_fires.push_back(hazards::FloorFire{.x = wrap::add32(b.x, dx),
                                                         .y = wrap::add32(b.y, t.fire_drop),
                                                         .step = step,
                                                         .counter = t.fire_time,
                                                         .mapping = 0,
                                                         .state = 0});
    };
    for (hazards::Bomb& b : objects.bombs) {
        switch (b.state) {
        // A new bomb takes its fuse and falls through, so the fuse starts counting on its first
        // tick.
        case 1:
            b.mapping = t.bomb_mapping;
            b.timer = t.bomb_fuse;
            b.state = 2;
            [[fallthrough]];
        case 2:
            // Decrements, then tests for below 0: a fuse of 2 runs the timer through 1, 0 and -1,
            // three ticks.
            if (--b.timer < 0) {
                b.timer = b.step_length = t.bomb_step;
                b.steps_left = 5;
                b.state = 3;
            }
            break;
        case 3: {
            const Box box = placed(pass.hitbox(b.mapping), b.x, b.y);
            // When the bomb is on the player's layer and touching the player, the step shortens to
            // bomb_step_touched; the inequality sets it once, instead of restarting the timer
            // every tick.
            if (b.layer == pass.player_layer && touching(box, pass.player_box) &&
                b.step_length != t.bomb_step_touched)
                b.timer = b.step_length = t.bomb_step_touched;
            // A struck bomb skips the rest of its count: with timer 0 it shows one flash frame on
            // the next tick and then bursts.
            if (pass.strike(b.layer, box)) {
                b.timer = 0;
                b.state = 4;
                break;
            }
            // The frame is picked by steps left, from 5 down to 0, clamped to indices 0 to 5.
            b.mapping = static_cast<std::uint16_t>(t.bomb_frames[static_cast<std::size_t>(std::clamp(b.steps_left, 0, 5))]);
            if (--b.timer < 0) {
                b.timer = b.step_length;
                // Each step lasts step_length + 1 ticks; after the step with steps_left 0, the
                // bomb starts flashing.
                if (--b.steps_left < 0) {
                    b.timer = t.bomb_flash_time;
                    b.state = 4;
                }
            }
            break;
        }
        case 4:
            // Odd timer values give mapping 0, which Painter skips, so the bomb blinks.
            b.mapping = (b.timer & 1) != 0 ? 0 : t.bomb_flash_mapping;
            if (--b.timer < 0) {
                b.state = 5;
                // If the stage has no flammable metatiles, the bomb ends at the burst; otherwise
                // it goes on to light the floor. Either way it bursts into flames.
                if (!objects.flammable.empty()) {
                    b.state = 6;
                } else {
                    b.alive = false;
                }
                objects.ignite(b.x, b.y, b.layer, pass.context.camera_x, pass.context.camera_y, pass.events);
            }
            break;
        case 6:
            // Checks the floor fire_drop below the bomb. If it burns, one fire starts fire_step
            // away, moving that way; on the next tick another starts at the bomb's x, moving the
            // other way.
            if (flammable_at(pass, objects, b.x, wrap::add32(b.y, t.fire_drop))) {
                fire(b, t.fire_step, t.fire_step);
                b.state = 7;
            } else {
                b.alive = false;
            }
            break;
        case 7:
            fire(b, 0, wrap::neg32(t.fire_step));
            b.state = 8;
            break;
        default: b.alive = false; break;
        }
    }
    compact(objects.bombs);
}

void tick_flames(std::vector<hazards::Flame>& flames, const tables::Tables& tables) {
    for (hazards::Flame& f : flames) {
        // The age before the increment chooses the side: the flame jumps between base_x plus the
        // sway and base_x minus the sway each tick, and flips as it goes.
        const std::uint16_t a = f.age++;
        f.spread = wrap::add32(f.spread, f.spread_speed);
        // spread is 16.16, so its integer part is the sway in pixels: a spread_speed of 0x10000
        // sways 1, 2 and 3 pixels on successive ticks.
        const std::int32_t sway = wrap::asr(f.spread, 16);
        f.x = (a & 1u) != 0 ? wrap::add32(f.base_x, sway) : wrap::sub32(f.base_x, sway);
        f.flipped = !f.flipped;
        // The frame advances every fourth tick; the first fourth tick after the last frame ends
        // the flame.
        if (f.age % 4 == 0) {
            if (f.step < tables.flame_anim.size()) {
                f.mapping = tables.flame_anim[f.step];
            } else {
                f.alive = false;
            }
            ++f.step;
        }
    }
    compact(flames);
}

void tick_floor_fires(Pass& pass, StageObjects& objects) {
    const tables::Tables& t = pass.tables;
    auto& fires = objects.floor_fires;
    // Fires started during the pass burn in it too.
    for (std::size_t i = 0; i < fires.size(); ++i) {
        // The loop is indexed, not range-based, because push_back may reallocate; fires pushed by
        // the spreading case are still reached in this same loop.
        hazards::FloorFire& f = fires[i];
        switch (f.state) {
        case 0:
            // The counter counts down the wait; once it drops below 0 the fire starts burning,
            // with the counter reused as the frame index.
            if (--f.counter >= 0) break;
            f.counter = 0;
            f.state = 1;
            [[fallthrough]];
        case 1:
            if (f.counter >= 0 && static_cast<std::size_t>(f.counter) < t.fire_anim.size()) {
                f.mapping = t.fire_anim[static_cast<std::size_t>(f.counter++)];
            } else if (flammable_at(pass, objects, f.x, f.y)) {
                // Metatile 0 marks the cell as burnt for flammable_at, so no fire burns it again
                // this pass.
                pass.events.burned.push_back({f.x, f.y, 0});
                f.x = wrap::add32(f.x, f.step);
                f.state = 2;
            } else {
                f.alive = false;
            }
            break;
        case 2: {
            // The state and the successor are both set from f before push_back, because f may no
            // longer be valid afterwards.
            f.state = 3;
            // The successor waits fire_spread_delay ticks, then burns and moves on in the same
            // way; the spent fire ends with a small blast on the next tick.
            const hazards::FloorFire next{.x = f.x,
                                          .y = f.y,
                                          .step = f.step,
                                          .counter = t.fire_spread_delay,
                                          .mapping = 0,
                                          .state = 0};
            fires.push_back(next);
            break;
        }
        case 3: {
            combat::Combat& c = pass.combat();
            enemies::ctx::small_blast(c.loaded.shared, c.random, c.lists.effects, pass.events.sounds, pass.context.camera_x,
                                      pass.context.camera_y, f.x, f.y);
            f.alive = false;
            break;
        }
        default: f.alive = false; break;
        }
    }
    compact(fires);
}

}  // namespace stage_objects::pass
