// The asset report: what was read for one stage part, line by line.

#include <iterator>
#include <string>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "cart/stage/data.hpp"

namespace stage::data {

namespace {

// Formats two values as "(x, y)"; the report uses it for the autoscroll velocity and for each
// position pair.
template <typename T>
std::string pair(T x, T y) {
    return fmt::format("({}, {})", x, y);
}

// The auto-scroll speed of section word 13: bit 0 enables it, bits 2 and 3
// move along x and y, bits 4 and 5 reverse them, bits 8..15 the speed.
std::pair<std::int32_t, std::int32_t> autoscroll_velocity(std::uint16_t a) {
    // Bit 0 clear, or neither axis bit 2 nor bit 3 set, gives zero velocity even when the speed
    // byte is non-zero.
    if ((a & 1u) == 0 || (a & 0x0Cu) == 0) return {0, 0};
    // Worked example: a = 0x0215 has bit 0, bit 2 and bit 4 set and speed byte 2, so s = 8192, x =
    // -8192 (bit 4 reverses it) and y = 0 (bit 3 clear).
    const std::int32_t s = static_cast<std::int32_t>((a >> 8) & 0xFFu) * 4096;
    const std::int32_t x = (a & 0x04u) == 0 ? 0 : ((a & 0x10u) != 0 ? -s : s);
    const std::int32_t y = (a & 0x08u) == 0 ? 0 : ((a & 0x20u) != 0 ? -s : s);
    return {x, y};
}

// Anything that is not Rle is read as Pattern; std::get throws std::bad_variant_access if the
// variant holds some other alternative.
std::string source_text(const LayoutSource& source) {
    if (const auto* rle = std::get_if<Rle>(&source))
        return fmt::format("Rle {{ start: {}, end: {}, truncated: {} }}", rle->start, rle->end, rle->truncated);
    const auto& p = std::get<Pattern>(source);
    return fmt::format("Pattern {{ start: {}, rows: {} }}", p.start, p.rows);
}

std::size_t written(const planes::NameTable& table) { return table.written(); }

// Tries Corridor, then MechBody; any remaining kind is read as GunboatHull, and std::get throws if
// it is not one.
std::string boss_line(const planes::BossPlanes& boss) {
    if (const auto* c = std::get_if<planes::Corridor>(&boss.kind))
        return fmt::format("Boss planes: 3-3 corridor {} cells, Hydra head {} cells", written(c->plane_a), written(c->hydra));
    if (const auto* m = std::get_if<planes::MechBody>(&boss.kind))
        return fmt::format("Boss planes: 5-3 mech body {} cells, post-fade palettes", written(m->plane_b));
    const auto& g = std::get<planes::GunboatHull>(boss.kind);
    return fmt::format("Boss planes: 4-3 gunboat hull {} cells on a cleared plane A", written(g.plane_a));
}

}  // namespace

// Halves the byte length, then clears the low four bits so the result is a multiple of 16: 1000
// bytes give 500, then 496.
std::int32_t layout_extent(std::size_t length) { return static_cast<std::int32_t>((length / 2) & ~std::size_t{15}); }

// Builds the report as text, one newline-terminated line per call of `line`, in the order the
// statements run.
std::string StageData::report() const {
    std::string out;
    // The format string is checked only at run time through vformat_to, so a placeholder without a
    // matching argument makes fmt throw format_error here rather than fail the build.
    auto line = [&out](fmt::string_view format, auto&&... args) {
        fmt::vformat_to(std::back_inserter(out), format, fmt::make_format_args(args...));
        out.push_back('\n');
    };
    // The layout extent is the width of a horizontal stage and the height of a vertical one; the
    // other dimension is always printed as 512.
    const bool vertical = orientation == Orientation::Vertical;
    const std::int32_t extent = layout_extent(layout.size());

    line("Native ROM view - round {}", stage);
    line("Part record ${:06x}: [{:04x}]", section.address, fmt::join(section.words, ", "));
    const auto [vx, vy] = autoscroll_velocity(autoscroll);
    // The VDP value is bits 8..10 of runtime_flags, so 0x0500 prints as 05.
    line("Parts: {}; special mode {}; mode flags ${:04x}; runtime flags ${:04x} ({}, VDP $0B={:02x}); autoscroll ${:04x} "
         "velocity {}",
         parts, flags::name(special_mode), mode_flags, runtime_flags, name(orientation), (runtime_flags >> 8) & 7u,
         autoscroll, pair(vx, vy));
    line("Camera start {}, player start {}, exit {}, bounds {}", pair(section.values[0], section.values[1]),
         pair(section.values[2], section.values[3]), pair(section.exit.first, section.exit.second), bounds);
    line("Layout {}: {}x{} pixels; metatiles ${:06x}..${:06x} ({}); collision ${:06x}..${:06x}", source_text(layout_source),
         vertical ? 512 : extent, vertical ? extent : 512, metatile_table.first, metatile_table.second, metatiles.size(),
         collision_table.first, collision_table.second);
    line("Routines: scroll ${:04x}, plane B ${:04x}, palette ${:04x}, animation ${:06x}, scenery ${:06x}", scroll_routine,
         plane_b_routine, palette_routine, animation_routine, scenery_routine);
    line("Palettes ${:06x}: IDs [{:02x}]", palette_set, fmt::join(palette_ids, ", "));
    // The tile range end is first + count, one past the last tile.
    for (const TileUpload& u : uploads)
        line("{} {}: ROM ${:06x}..${:06x}, tiles ${:03x}..${:03x} ({}), remap={}, missing bytes={}", name(u.kind), u.name,
             u.start, u.end, u.first, u.first + u.count, u.count, u.remap, u.missing);
    for (const planes::PlaneMap& m : plane_b.maps)
        line("Plane B map ${:06x} {}: {}x{} stream ${:06x}..${:06x}, {} placements", m.address, planes::name(m.data), m.width,
             m.height, m.stream_start, m.stream_end, m.placements.size());
    if (plane_b.description) line("Plane B: {}", *plane_b.description);
    if (boss_planes) line("{}", boss_line(*boss_planes));
    // Object records are joined by hand as "[a, b], [c, d]" so that each record keeps its own
    // brackets inside the outer list.
    std::string records;
    for (const Record& r : object_records) {
        if (!records.empty()) records += ", ";
        records += fmt::format("[{:04x}]", fmt::join(r, ", "));
    }
    line("Object records [{}]; {} spawn records", records, spawn_records.size());
    return out;
}

}  // namespace stage::data
