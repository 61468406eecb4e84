// Loading, reporting and ticking the stage objects of a part.

#include "combat/stage_objects.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "combat/spawns.hpp"
#include "combat/stage_objects/hazards.hpp"

namespace stage_objects {

namespace {

constexpr std::uint16_t MODE_BOSS = 0x1000;

// The parts whose objects carry over from the part before: only the records
// change.
bool carries_objects(stage::id::StageId stage) {
    return (stage.round == 7 && stage.substage == 1 && stage.part == 1) ||
           (stage.round == 2 && stage.substage == 2 && stage.part != 0);
}

}  // namespace

Result<StageObjects> StageObjects::load(rom::Image image, stage::id::StageId stage) {
    StageObjects s;
    s.records = TRY(records::stage_records(image, stage));
    s.flammable = TRY(hazards::flammable_metatiles(image, stage));
    s.boss_part = (TRY(combat::spawns::mode_flags(image, stage)) & MODE_BOSS) != 0;
    s.tables = TRY(tables::Tables::load(image));
    s.stage = stage;
    return s;
}

Result<bool> StageObjects::enter_part(rom::Image image, stage::id::StageId next) {
    if (carries_objects(next)) {
        records = TRY(records::stage_records(image, next));
        stage = next;
        return true;
    }
    *this = TRY(load(image, next));
    return false;
}

ObjectEvents StageObjects::tick(const TickContext&) {
    ++ticks;
    return {};
}

void StageObjects::place_mech_hands(const std::optional<std::array<std::int32_t, 4>>&, combat::Combat&) {}

void StageObjects::draw_list(render::Frame&, const combat::Combat&, std::uint8_t, const render::Lines&,
                             std::span<const render::Tile>, std::int32_t, std::int32_t) const {}

std::string StageObjects::report() const {
    std::string out = fmt::format("Stage objects ($27178): {} records\n", records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        out += fmt::format("  #{:2} ${:05x}: type {:2} window x {}..{} y {}..{} at ({},{}) param ${:04x}\n", i,
                           r.address, r.kind, r.x0, r.x1, r.y0, r.y1, r.x, r.y, r.param);
    }
    return out;
}

}  // namespace stage_objects
