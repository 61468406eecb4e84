#include "bosses/boss3/parts.hpp"

#include "base/try.hpp"

namespace bosses::boss3::parts {

namespace {

// The box of a sprite mapping: only its header is kept.
Result<combat::mapping::Box> box_of(rom::Image image, std::uint16_t id) {
    const combat::mapping::Mapping m = TRY(combat::mapping::Mapping::load(image, id));
    return combat::mapping::Box{m.box_x, m.box_y, static_cast<std::int32_t>(m.box_half_width),
                                static_cast<std::int32_t>(m.box_half_height)};
}

}  // namespace

Result<Puppet> Puppet::load(rom::Image image) {
    Puppet p;
    for (std::size_t k = 0; k < p.segments.size(); ++k) p.segments[k] = TRY(Record::load(image, SEGMENT_RECORDS[k]));
    p.head_mapping = TRY(rom::word(image, HEAD_MAPPING));
    p.mouth = TRY(Record::load(image, MOUTH_RECORD));
    p.head = TRY(Record::load(image, HEAD_RECORD));
    p.puppet = TRY(Record::load(image, PUPPET_RECORD));
    for (std::size_t k = 0; k < p.segments.size(); ++k) p.segment_boxes[k] = TRY(box_of(image, p.segments[k].mapping));
    p.head_box = TRY(box_of(image, p.head_mapping));
    return p;
}

std::string Puppet::label(std::uint16_t) const { return "Boss3_Hydra $2BFF2 part"; }

// The parts follow the Hydra once its fight is ported; until then they stay
// where they were spawned.
void Puppet::update(enemies::ctx::Ctx&, combat::objects::Enemy&, const combat::spawns::Spawn&,
                    const game::terrain::Terrain&) const {}

std::uint8_t Puppet::hit(const combat::objects::Enemy& object) const { return hit_by(object, 0x78, 0); }

std::uint8_t Puppet::hit_by(const combat::objects::Enemy& object, std::uint16_t, std::uint8_t) const {
    switch (object.work[0]) {
    case SEGMENT_A:
    case SEGMENT_B: return 2;
    case HEAD: return object.stored_box ? 1 : 0;
    case THROWN: return 8;
    default: return 0;
    }
}

}  // namespace bosses::boss3::parts
