// Loading, reporting and ticking the stage objects of a part.

#include "combat/stage_objects.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "base/try.hpp"
#include "play/spawns.hpp"
#include "combat/stage_objects/hazards.hpp"
#include "combat/stage_objects/pass.hpp"
#include "combat/stage_objects/terrain.hpp"

namespace stage_objects {

namespace {

constexpr std::uint16_t MODE_BOSS = 0x1000;
// Activation runs while fewer objects than this are live.
constexpr std::size_t MAX_LIVE = 24;
constexpr std::int32_t CONSOLE_WIDTH = 320;

// The parts whose objects carry over from the part before: only the records
// change.
bool carries_objects(stage::id::StageId stage) {
    return (stage.round == 7 && stage.substage == 1 && stage.part == 1) ||
           (stage.round == 2 && stage.substage == 2 && stage.part != 0);
}

// Masking to 31 keeps the shift within 32 bits; with at most 32 records, each has its own bit.
std::uint32_t bit(std::size_t record) { return std::uint32_t{1} << (record & 31u); }

// Whether the record's window lies near the view [left, left + width) and the
// camera's row.
bool near_view(const records::Record& r, std::int64_t left, std::int64_t width, std::int32_t camera_y) {
    // The margins differ: 64 pixels before x0 and 65 past x1; the camera may be up to 320 above y0
    // and 65 below y1. A view at 0, 320 wide, reaches a window whose x0 is up to 384.
    return left + width >= std::int64_t{r.x0} - 64 && left <= std::int64_t{r.x1} + 65 &&
           std::int64_t{camera_y} >= std::int64_t{r.y0} - 320 && std::int64_t{camera_y} <= std::int64_t{r.y1} + 65;
}

// The crumbling platform's mapping by its param's high byte.
constexpr std::uint16_t CRUMBLING_MAPPINGS[] = {246, 246, 254, 255, 257, 258, 260, 264};

}  // namespace

namespace pass {

// Built once per tick: it fills the reused attack buffer with the player's attacks, empties the
// spent-shot list, and works out the player's hitbox, layer and view for every object update that
// follows.
Pass::Pass(const TickContext& tick, const tables::Tables& t, ObjectEvents& out, std::vector<PlayerAttack>& attack_room,
           std::vector<std::pair<std::uint64_t, std::uint64_t>>& spent_room)
    : context(tick), tables(t), events(out), attacks(attack_room), spent(spent_room) {
    combat::Combat& c = tick.combat;
    c.player_attacks(attacks);
    spent.clear();
    // An out-of-range mapping index falls back to mapping 0 rather than reading past the list.
    const std::uint16_t mapping =
        c.input.player_mapping_index < c.loaded.player_mappings.size()
            ? c.loaded.player_mappings[c.input.player_mapping_index]
            : 0;
    const auto [x, y] = tick.player.position();
    player_box = combat::mapping::mapping_hitbox(c.loaded.mappings, mapping, x, y, tick.player.facing != 0);
    player_layer = c.weapons.priority;
    // The view width is clamped to the int32 range before the narrowing cast.
    view_width = static_cast<std::int32_t>(std::min<std::size_t>(c.input.view_width, 0x7FFFFFFF));
    view_left = wrap::add32(tick.camera_x, combat::window_offset(c.input.view_width, c.input.view_left, c.input.view_right,
                                                                 tick.camera_x));
}

void Pass::play(std::size_t n) {
    // Index 0 and indexes past the table play nothing; others queue the table's sound as an event.
    if (n != 0 && n < tables.sounds.size()) events.sounds.push_back(tables.sounds[n]);
}

void Pass::carry(std::int32_t y, std::uint16_t fy, std::int32_t v) const {
    // Same 16.16 to 24.8 sum as `top` in the platforms, with no height: the player's feet go to
    // the object's position after one tick of v.
    const std::int64_t at = (std::int64_t{y} * 65536 + fy + v) >> 8;
    context.player.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(at));
}

std::optional<PlayerAttack> Pass::strike(std::uint8_t layer, const Box& box) {
    namespace at = combat::weapons::attacks;
    // Returns the first attack on `layer` whose box overlaps; a melee attack can hit many objects
    // in one tick, while each shot hits at most one, since it is recorded in spent and consumed.
    for (const PlayerAttack& a : attacks) {
        const bool shot = a.kind == at::SHURIKEN || a.kind == at::SPREAD;
        if (shot && std::find(spent.begin(), spent.end(), std::pair{a.kind, a.index}) != spent.end()) continue;
        if (a.priority != layer || !box.overlaps(Box{a.x, a.y, a.half_width, a.half_height})) continue;
        if (!shot) return a;
        spent.emplace_back(a.kind, a.index);
        combat::Combat& c = combat();
        bool in_range = false;
        // A shuriken is marked dead and a spread shot aged to 0xFFFF, which tick erases after the
        // updates.
        if (a.kind == at::SHURIKEN && a.index < c.lists.projectiles.size()) {
            c.lists.projectiles[a.index].alive = 0;
            in_range = true;
        } else if (a.kind == at::SPREAD && a.index < c.weapons.spread_shots.size()) {
            c.weapons.spread_shots[a.index].age = 0xFFFF;
            in_range = true;
        }
        // The hit sound plays only when the shot's index was in range and the shared sound table
        // has the entry.
        if (in_range && SHOT_HIT_SOUND < c.loaded.shared.sound_table.size())
            events.sounds.push_back(c.loaded.shared.sound_table[SHOT_HIT_SOUND]);
        return a;
    }
    return std::nullopt;
}

std::array<std::int32_t, 4> hitbox_of(const combat::Combat& combat, std::uint16_t mapping) {
    // Taken at the origin and unflipped, so the result is an offset box the caller places at the
    // object.
    const Box b = combat::mapping::mapping_hitbox(combat.loaded.mappings, mapping, 0, 0, false);
    return {b.x, b.y, b.half_width, b.half_height};
}

}  // namespace pass

Result<StageObjects> StageObjects::load(rom::Image image, stage::id::StageId stage) {
    // Any failing read returns its error through TRY, and nothing is returned half-built.
    StageObjects s;
    s.records = TRY(records::stage_records(image, stage));
    s.flammable = TRY(hazards::flammable_metatiles(image, stage));
    s.boss_part = (TRY(play::spawns::mode_flags(image, stage)) & MODE_BOSS) != 0;
    s.tables = TRY(tables::Tables::load(image));
    s.laser = TRY(laser::Constants::load(image));
    s.stage = stage;
    return s;
}

Result<bool> StageObjects::enter_part(rom::Image image, stage::id::StageId next) {
    // Carrying parts keep everything but records and stage, including live objects and the spawned
    // mask, whose bits now index the new records, and return true; other parts replace the whole
    // state with a fresh load and return false. A failing read leaves the current state unchanged.
    if (carries_objects(next)) {
        records = TRY(records::stage_records(image, next));
        stage = next;
        return true;
    }
    *this = TRY(load(image, next));
    return false;
}

void StageObjects::activate(pass::Pass& pass) {
    const TickContext& context = pass.context;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Already spawned records are skipped; a record whose build declines stays unspawned and
        // is retried on a later activation.
        if ((spawned & bit(i)) != 0) continue;
        const records::Record& r = records[i];
        // The mounted object waits for the console's own view.
        const bool plain = r.kind == KIND_MOUNTED;
        // The mounted kind is tested against the camera and a 320-pixel width, other kinds against
        // the pass's view.
        if (!near_view(r, plain ? context.camera_x : pass.view_left, plain ? CONSOLE_WIDTH : pass.view_width,
                       context.camera_y))
            continue;
        // Returning, not continuing: once 24 objects are live no later record is tried until a
        // later activation.
        if (objects.size() >= MAX_LIVE) return;
        if (auto object = build(i, pass)) {
            objects.push_back(std::move(*object));
            spawned |= bit(i);
            // The laser room's sound plays once, when its object is built.
            if (r.kind == KIND_LASER) pass.play(laser.room_sound);
        }
    }
}

namespace {

// The fields every object takes from its record; solid until its kind says
// otherwise.
Object from_record(const records::Record& r, std::size_t index) {
    Object o;
    // record is the list index, used later to clear the spawned bit of an object that ends.
    o.record = index;
    o.kind = r.kind;
    o.x = r.x;
    o.y = r.y;
    o.x0 = r.x0;
    o.x1 = r.x1;
    o.y0 = r.y0;
    o.y1 = r.y1;
    o.param = r.param;
    o.solid = true;
    return o;
}

// The art, material and start of the platforms the player stands on.
void dress_platform(Object& o, const records::Record& r) {
    switch (r.kind) {
    case KIND_MOVING_PLATFORM:
        o.mapping = 255;
        o.material = 7;
        break;
    case KIND_CRUMBLING_PLATFORM:
        // The param's high byte picks the mapping, clamped to 7, and its low byte is the shake
        // time: param 0x0A10 gives mapping 264 and timer 16.
        o.mapping = CRUMBLING_MAPPINGS[std::min<std::size_t>(r.param >> 8, 7)];
        o.timer = r.param & 0xFF;
        o.material = 7;
        break;
    case KIND_ROUTE_PLATFORM:
        o.mapping = 257;
        // A route platform starts in its blinking state 1 for 64 ticks.
        o.state = 1;
        o.timer = 64;
        o.material = 7;
        break;
    case KIND_FALLING_PLATFORM:
        o.mapping = 256;
        o.material = 1;
        break;
    case KIND_RISING_PLATFORM:
        o.mapping = (r.param & 0x100u) != 0 ? 265 : 264;
        o.material = 7;
        o.layer = true;
        break;
    case KIND_COLLAPSING_FLOOR:
        o.mapping = 293;
        // The param is the collapse delay; count 512 drives the mapping as the floor crumbles.
        o.timer = r.param;
        o.count = 512;
        o.material = 1;
        break;
    default:
        break;
    }
}

// The art, material and start of the moving traps and the fused block.
void dress_trap(Object& o, const records::Record& r) {
    switch (r.kind) {
    case KIND_FUSED_BLOCK:
        o.mapping = 247;
        o.timer = r.param;
        o.material = 2;
        break;
    case KIND_MOVING_TRAP:
        o.mapping = r.param < 0x100 ? 267 : 259;
        // The low byte is a signed speed times 2048: 0xF0, -16, gives vx -32768.
        o.vx = std::int32_t{static_cast<std::int8_t>(r.param & 0xFFu)} * 2048;
        o.material = 1;
        break;
    case KIND_CRUSHER:
        o.mapping = 261;
        o.material = 1;
        break;
    case KIND_BOUNCER: {
        // Bit 9 picks the low mapping with top height 0, otherwise 80; bit 8 negates the low
        // byte's speed, so 0x0105 gives timer -20480; aux1 keeps y0 as the rest height for
        // bobbing.
        const bool low = (r.param & 0x200u) != 0;
        o.mapping = low ? 266 : 261;
        const std::int32_t speed = std::int32_t{r.param & 0xFF} * 4096;
        o.timer = (r.param & 0x100u) != 0 ? -speed : speed;
        o.count = low ? 0 : 80;
        o.aux1 = r.y0;
        o.material = 1;
        break;
    }
    default:
        break;
    }
}

// The item box's art and body; an inert box (param bit 8) is neither solid
// nor a material.
std::array<std::int32_t, 4> dress_item_box(Object& o, const records::Record& r, const tables::Tables& tables) {
    const bool inert = (r.param & 0x100u) != 0;
    // An inert box uses the next mapping after the table's box mapping; bit 15 sets the layer and
    // is cleared from the kept param.
    o.mapping = static_cast<std::uint16_t>(tables.box_mapping + (inert ? 1u : 0u));
    o.param = static_cast<std::uint16_t>(r.param & 0x7FFFu);
    o.material = inert ? 0 : tables.box_material;
    o.solid = !inert;
    o.layer = (r.param & 0x8000u) != 0;
    return tables.box_body;
}

}  // namespace

std::optional<Object> StageObjects::build(std::size_t index, const pass::Pass& pass) const {
    const combat::Combat& combat = pass.combat();
    const records::Record& r = records[index];
    Object o = from_record(r, index);
    // Kinds that set no box take the mapping's hitbox.
    std::optional<std::array<std::int32_t, 4>> box;
    switch (r.kind) {
    case KIND_MOVING_PLATFORM:
    case KIND_CRUMBLING_PLATFORM:
    case KIND_ROUTE_PLATFORM:
    case KIND_FALLING_PLATFORM:
    case KIND_RISING_PLATFORM:
    case KIND_COLLAPSING_FLOOR:
        dress_platform(o, r);
        break;
    case KIND_FUSED_BLOCK:
    case KIND_MOVING_TRAP:
    case KIND_CRUSHER:
    case KIND_BOUNCER:
        dress_trap(o, r);
        break;
    case KIND_LIFT:
        // The cartridge tests record 0's spawned bit here, whatever the lift's own.
        if ((spawned & 1u) != 0 || (r.param >> 8) != stage.part) return std::nullopt;
        o.mapping = (r.param & 1u) != 0 ? 262 : 244;
        // param 1 puts the lift in its waiting state, not arrived, whatever the record held.
        o.param = 1;
        o.material = 1;
        o.layer = (r.param & 1u) == 0;
        break;
    case KIND_MOUNTED:
        o.mapping = r.param >= 0x100 ? 243 : 242;
        o.timer = 512;
        o.material = 0;
        o.layer = r.param < 0x100;
        break;
    case KIND_TRIGGER:
        o.mapping = 0;
        box = std::array<std::int32_t, 4>{0, -4, 8, 4};
        o.material = 0;
        break;
    case KIND_ITEM_BOX:
        box = dress_item_box(o, r, tables);
        break;
    case KIND_FALLING_DEBRIS:
        o.mapping = 0;
        box = pass::hitbox_of(combat, 248);
        o.timer = r.param;
        o.material = 1;
        break;
    case KIND_LASER: {
        // A room is made only for a player inside it.
        const std::int32_t px = pass.px();
        const std::int32_t py = pass.py();
        // The window test is inclusive on all four edges.
        if (px < r.x0 || px > r.x1 || py < r.y0 || py > r.y1) return std::nullopt;
        o.mapping = 262;
        o.material = 0;
        o.solid = false;
        o.room = laser::make_room(laser);
        break;
    }
    default:
        // Kinds 7 and 14 do not exist, and anything above 17 is no stage
        // object.
        return std::nullopt;
    }
    o.hitbox = box.value_or(pass::hitbox_of(combat, o.mapping));
    return o;
}

ObjectEvents StageObjects::tick(const TickContext& context) {
    ObjectEvents events;
    // The pass borrows buffers kept in the object so they are reused across ticks.
    pass::Pass pass(context, tables, events, attack_room_, spent_room_);
    combat::Combat& c = context.combat;

    // Bombs and flames, then the barrel bursts.
    pass::tick_bombs(pass, *this);
    pass::tick_flames(flames, tables);
    debris::tick_bursts(bursts);
    // Records near the view become objects every other tick.
    if (ticks % 2 == 0) activate(pass);
    ++ticks;
    // What the player stands on; a lift keeps a touch until its own update takes it.
    for (Object& o : objects) {
        const bool touched = (context.standing & terrain::record_bit(o)) != 0;
        // Other kinds lose the touch as soon as their bit leaves the standing mask.
        o.touched = touched || (o.kind == KIND_LIFT && o.touched);
    }
    // Every object's own update; the finished ones go.
    pass::retain(objects, [&](Object& o) { return update(pass, o); });
    // Pickups (none in a boss part), debris and floor fires, particles and
    // smoke.
    if (!boss_part) pass::tick_pickups(pass, pickups, debris);
    debris::tick_debris(debris, tables);
    pass::tick_floor_fires(pass, *this);
    debris::tick_particles(particles);
    debris::tick_smoke(smoke, tables);
    // Shots spent on objects leave the combat state.
    for (play::objects::Projectile& p : c.lists.projectiles) {
        // A shot consumed by an object this tick loses its contact arming unless keep_contact
        // holds it, before the dead shots are removed.
        if (p.alive == 0 && p.keep_contact == 0) p.contact_armed = 0;
    }
    combat::retain_projectiles(c.lists.projectiles, true, c.lists.free_tiles);
    // 0xFFFF is the age strike gives a spread shot it consumed.
    std::erase_if(c.weapons.spread_shots, [](const combat::weapons::SpreadShot& s) { return s.age == 0xFFFF; });
    // Everything moves by its speed.
    for (Object& o : objects) pass::move(o);
    for (play::pickups::Pickup& p : pickups) pass::move(p);
    for (debris::Debris& d : debris) pass::move(d);
    for (debris::DeviceParticle& p : particles) pass::move(p);
    for (debris::BarrelSmoke& puff : smoke) puff.y = wrap::sub32(puff.y, 1);
    for (debris::BarrelBurst& b : bursts) pass::move(b);
    for (hazards::Flame& f : flames) pass::move(f);
    // The first flame on the player's layer that reaches the player.
    for (const hazards::Flame& f : flames) {
        if (f.layer != pass.player_layer) continue;
        auto box = pass.hitbox(f.mapping);
        // A flipped flame mirrors its hitbox's x offset.
        if (f.flipped) box[0] = wrap::neg32(box[0]);
        if (!pass::touching(pass::placed(box, f.x, f.y), pass.player_box)) continue;
        // An earlier pending contact is never overwritten, and the loop stops at the first
        // touching flame even when no damage is set.
        if (tables.flame_damage != 0 && c.pending.object_contact.kind == play::hits::HitCandidate::NONE) {
            c.pending.object_contact.value = play::hits::from_x(f.x);
            c.pending.object_contact.damage = tables.flame_damage;
            c.pending.object_contact.kind = 0;
        }
        break;
    }
    // The first burst piece that reaches a player off the priority layer.
    if (c.pending.object_contact.kind == play::hits::HitCandidate::NONE && pass.player_layer == 0) {
        for (const debris::BarrelBurst& b : bursts) {
            // Pieces whose previous_mapping is 0 are skipped.
            if (b.previous_mapping == 0) continue;
            if (!pass::touching(pass::placed(pass.hitbox(b.previous_mapping), b.x, b.y), pass.player_box)) continue;
            c.pending.object_contact.value = play::hits::from_x(b.x);
            c.pending.object_contact.damage = 1;
            c.pending.object_contact.kind = 0;
            break;
        }
    }
    // Objects far outside the view are hidden.
    const std::int64_t left = pass.view_left;
    const std::int64_t right = left + pass.view_width;
    for (Object& o : objects) {
        // Hidden means x beyond 96 pixels outside the view or y more than 255 from the camera row
        // plus 112: a view at 0, 320 wide, hides x <= -96 or x >= 416.
        o.hidden = o.x <= left - 96 || o.x >= right + 96 ||
                   std::llabs(std::int64_t{context.camera_y} + 112 - o.y) > 255;
    }
    return events;
}

bool StageObjects::update(pass::Pass& pass, Object& o) {
    // Kinds without a case stay live forever with no update.
    switch (o.kind) {
    case KIND_MOVING_PLATFORM: return pass::moving_platform(pass, o);
    case KIND_LIFT: return pass::lift(pass, o);
    case KIND_CRUMBLING_PLATFORM: return pass::crumbling_platform(pass, o);
    case KIND_ROUTE_PLATFORM: return pass::route_platform(pass, o, spawned);
    case KIND_FALLING_PLATFORM: return pass::falling_platform(pass, o);
    case KIND_ITEM_BOX: return pass::item_box(pass, o, *this);
    case KIND_BOUNCER: return pass::bouncer(pass, o);
    case KIND_RISING_PLATFORM: return pass::rising_platform(pass, o);
    case KIND_COLLAPSING_FLOOR: return pass::collapsing_floor(pass, o);
    case KIND_MOUNTED: return pass::mounted(pass, o, particles);
    case KIND_TRIGGER: return pass::trigger(pass, o);
    case KIND_FUSED_BLOCK: return pass::fused_block(pass, o, *this);
    case KIND_FALLING_DEBRIS: return pass::falling_debris(pass, o, *this);
    case KIND_MOVING_TRAP: return pass::moving_trap(pass, o);
    case KIND_CRUSHER: return pass::crusher(pass, o);
    case KIND_LASER: return update_laser(pass, o);
    // The mechanical hands have no update.
    default: return true;
    }
}

bool StageObjects::update_laser(pass::Pass& pass, Object& o) {
    // A laser with no room is removed at once.
    if (!o.room) return false;
    const TickContext& context = pass.context;
    combat::Combat& c = context.combat;
    const laser::View view{.px = pass.px(),
                           .py = pass.py(),
                           .camera_x = context.camera_x,
                           .camera_y = context.camera_y,
                           .ticks = ticks,
                           .random = c.random,
                           .x0 = o.x0,
                           .x1 = o.x1,
                           .y0 = o.y0,
                           .y1 = o.y1};
    // The output buffer is reused across ticks and cleared before each room update.
    laser_out_.clear();
    const bool stays = laser::update_laser(*o.room, laser, tables.sine, view, laser_out_);
    // Sounds go through play, so index 0 and out-of-range ones are dropped.
    for (const std::uint8_t n : laser_out_.sounds) pass.play(n);
    pass.events.palette_ops.insert(pass.events.palette_ops.end(), laser_out_.palette_ops.begin(),
                                   laser_out_.palette_ops.end());
    // Several rooms in one tick leave the largest damage, not a sum.
    c.pending.laser_damage = std::max(c.pending.laser_damage, laser_out_.laser_damage);
    // A room that wound down frees its record for the next visit.
    if (!stays) spawned &= ~bit(o.record);
    return stays;
}

std::string StageObjects::report() const {
    // One line per record: address as five hex digits, param as four.
    std::string out = fmt::format("Stage objects ($27178): {} records\n", records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        out += fmt::format("  #{:2} ${:05x}: type {:2} window x {}..{} y {}..{} at ({},{}) param ${:04x}\n", i,
                           r.address, r.kind, r.x0, r.x1, r.y0, r.y1, r.x, r.y, r.param);
    }
    return out;
}

}  // namespace stage_objects
