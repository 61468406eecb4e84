#include "stage_objects/terrain.hpp"

#include <cstdlib>

namespace stage_objects::terrain {

namespace {

// Records 0..31 own one bit each of the standing mask (the hands are 30 and 31).
std::uint32_t record_bit(const Object& object) {
    return std::uint32_t{1} << (object.record & 31u);
}

bool within(std::int64_t centre, std::int32_t point, std::int32_t half) {
    return std::llabs(centre - point) <= std::int64_t{half};
}

}  // namespace

bool ObjectTerrain::covers(const Object& object, std::int32_t x, std::int32_t y) const {
    if (!object.solid || object.layer != priority) return false;
    // A lift the player already stands on is not met again until its flag clears.
    if (object.kind == KIND_LIFT && object.touched) return false;
    return within(std::int64_t{object.x} + object.hitbox[0], x, object.hitbox[2]) &&
           within(std::int64_t{object.y} + object.hitbox[1], y, object.hitbox[3]);
}

// $55BE and $5ABE are the cartridge's solid masks of the two layers.
bool ObjectTerrain::stage_solid(std::int32_t x, std::int32_t y, std::uint8_t& nibble) const {
    nibble = stage.material_at(x, y) & 0x0F;
    return game::terrain::object_solid(nibble, priority);
}

std::uint8_t ObjectTerrain::material_at(std::int32_t x, std::int32_t y) const {
    std::uint8_t nibble = 0;
    if (stage_solid(x, y, nibble)) return nibble;
    const Object* first = nullptr;
    for (const Object& object : objects) {
        if (!covers(object, x, y)) continue;
        if (first == nullptr) {
            first = &object;
            touched |= record_bit(object);
        } else if (object.kind == KIND_TRIGGER) {
            touched |= record_bit(object);
        }
    }
    if (first == nullptr) return nibble;
    return first->material & 0x0F;
}

bool ObjectTerrain::object_at(std::int32_t x, std::int32_t y) const {
    std::uint8_t nibble = 0;
    if (stage_solid(x, y, nibble)) return false;
    for (const Object& object : objects) {
        if (covers(object, x, y)) return true;
    }
    return false;
}

}  // namespace stage_objects::terrain
