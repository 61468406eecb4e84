/*
 * Assembles a stage-object world for tests. The default build's tables and laser constants are
 * loaded once and copied into each `World`, records are added with a fixed window around their
 * position, and `tick` packs the combat state, player, terrain, camera, animation phase and
 * standing mask into a `TickContext`.
 */
#include "support/combat/objects_world.hpp"

#include "support/cart/presets/combat.hpp"

namespace support::objects_world {

namespace {

const stage_objects::tables::Tables& default_tables() {
    // A function-local static loads once, on first use; a failed load throws `runtime_error` with
    // the loader's message, and the next call tries again because initialisation did not finish.
    static const stage_objects::tables::Tables tables = [] {
        auto t = stage_objects::tables::Tables::load(combat::default_build().image);
        if (!t) throw std::runtime_error(t.error());
        return *std::move(t);
    }();
    return tables;
}

const stage_objects::laser::Constants& default_laser() {
    static const stage_objects::laser::Constants laser = [] {
        auto l = stage_objects::laser::Constants::load(combat::default_build().image);
        if (!l) throw std::runtime_error(l.error());
        return *l;
    }();
    return laser;
}

}  // namespace

World::World() {
    objects.tables = default_tables();
    objects.laser = default_laser();
    // Distinct commands, so a test can tell which sound index played.
    for (std::size_t i = 0; i < objects.tables.sounds.size(); ++i)
        objects.tables.sounds[i] = static_cast<std::uint8_t>(0x9D + i);
    objects.stage = ::stage::id::StageId{1, 1, 0};
    // Puts the player's feet at (160, 200) in pixels, the same point `player` is constructed with.
    put(160, 200);
}

std::size_t World::record(std::uint16_t kind, std::int32_t x, std::int32_t y, std::uint16_t param) {
    stage_objects::records::Record r;
    // Record addresses step by 16 from $30000.
    r.address = 0x30000 + 16 * objects.records.size();
    r.kind = kind;
    r.x = x;
    r.y = y;
    // The window spans 100 pixels on each side; a record at (300, 50), for example, spans x 200 to
    // 400 and y −50 to 150.
    r.x0 = x - 100;
    r.x1 = x + 100;
    r.y0 = y - 100;
    r.y1 = y + 100;
    r.param = param;
    objects.records.push_back(r);
    return objects.records.size() - 1;
}

void World::boxed_mapping(std::uint16_t id, std::int32_t x, std::int32_t y, std::uint32_t half_width,
                          std::uint32_t half_height) {
    ::combat::mapping::Mapping m;
    m.box_x = x;
    m.box_y = y;
    m.box_half_width = half_width;
    m.box_half_height = half_height;
    combat().loaded.mappings[id] = m;
}

void World::put(std::int32_t x, std::int32_t y) {
    // Pixels are converted to the player's fixed-point position.
    player.x = movement::player::fixed(x);
    player.y = movement::player::fixed(y);
}

stage_objects::ObjectEvents World::tick(std::uint32_t standing) {
    const stage_objects::TickContext context{combat(), player, part.terrain, camera_x, camera_y, anim_phase, standing};
    return objects.tick(context);
}

stage_objects::Object* World::object(std::size_t index) {
    // Searches the live objects linearly and returns null when no live object comes from this
    // record.
    for (auto& o : objects.objects)
        if (o.record == index) return &o;
    return nullptr;
}

}  // namespace support::objects_world
