// Loading one stage part: its section, layout, metatiles and collision, art,
// colour lines, planes and scroll model.

#include <algorithm>

#include <fmt/format.h>

#include "cart/compression.hpp"
#include "cart/stage/data.hpp"
#include "base/try.hpp"

namespace stage::data {

namespace {

// Pointers per stage (16 per round, 4 per substage) to the metatile table's
// start and end; the collision table follows the metatiles.
constexpr std::uint32_t METATILE_TABLES = 0xFF23E;
// 2048 bytes is 256 metatiles of 8 bytes, as many as one layout byte can number.
constexpr std::size_t MAX_METATILE_BYTES = 2048;
constexpr std::size_t METATILE_BYTES = 8;
constexpr std::size_t COLLISION_BYTES = 256;
// This matches LAYOUT_ROW; load refuses any other stride.
constexpr std::uint16_t REQUIRED_STRIDE = 32;
constexpr std::size_t DECODE_LIMIT = 65536;

// The last boss's arena: a plane A map redrawn bottom row first, a plane B
// map and colour line 2.
constexpr std::uint32_t FINAL_ARENA_PLANE_A = 0x406FA;
constexpr std::uint32_t FINAL_ARENA_PLANE_B = 0x40780;
constexpr std::uint32_t FINAL_ARENA_LINE = 0x34F6;
// This is the VRAM address of the arena's bottom plane A row; each row above it lies ROW_BYTES
// lower.
constexpr std::uint32_t FINAL_ARENA_BOTTOM_ROW = 0xC680;
constexpr std::uint32_t FINAL_ARENA_ROWS = 14;
constexpr std::uint32_t FINAL_ARENA_COLUMNS = 20;
constexpr std::uint16_t FINAL_ARENA_TILE_BASE = 0x5200;

// Every one of the 256 rows starts with the pattern and holds metatile 0 in the rest. For example,
// a 16-byte pattern fills bytes 0..15 of each row and leaves bytes 16..31 zero.
Result<std::vector<std::uint8_t>> pattern_layout(rom::Image rom, id::StageId stage, const content::LayoutPattern& p) {
    if (p.length > LAYOUT_ROW)
        return fail(fmt::format("{}: layout pattern of {} bytes is longer than a layout row", stage, p.length));
    // Comparing against size minus address keeps address plus length from overflowing.
    if (p.address > rom.size() || p.length > rom.size() - p.address) return fail("short layout pattern");
    std::vector<std::uint8_t> layout(LAYOUT_CAPACITY, 0);
    for (std::size_t row = 0; row < LAYOUT_CAPACITY / LAYOUT_ROW; ++row)
        std::copy_n(rom.begin() + p.address, p.length, layout.begin() + static_cast<std::ptrdiff_t>(row * LAYOUT_ROW));
    return layout;
}

}  // namespace

std::string_view name(Orientation orientation) {
    return orientation == Orientation::Vertical ? "Vertical" : "Horizontal";
}

// A control byte c below $FF repeats the next byte c + 1 times, so 03 07 gives four 07s. $FF n
// copies n literal bytes, with n of 0 meaning 256, and $FF $FF ends the stream. Reaching 8192
// bytes stops early and marks the result truncated.
Result<RleLayout> layout_rle(rom::Image rom, std::uint32_t start) {
    RleLayout out;
    out.bytes.reserve(LAYOUT_CAPACITY);
    std::size_t at = start;
    for (;;) {
        const std::uint8_t c = TRY(rom::byte(rom, at));
        if (c != 0xFF) {
            const std::uint8_t v = TRY(rom::byte(rom, at + 1));
            at += 2;
            for (unsigned k = 0; k <= c; ++k) {
                if (out.bytes.size() == LAYOUT_CAPACITY) {
                    // Here end points past the pair whose run was cut, whether or not any of its
                    // copies fit.
                    out.end = static_cast<std::uint32_t>(at);
                    out.truncated = true;
                    return out;
                }
                out.bytes.push_back(v);
            }
            continue;
        }
        const std::uint8_t n = TRY(rom::byte(rom, at + 1));
        at += 2;
        if (n == 0xFF) {
            out.end = static_cast<std::uint32_t>(at);
            return out;
        }
        for (unsigned k = 0; k < (n == 0 ? 256u : n); ++k) {
            if (out.bytes.size() == LAYOUT_CAPACITY) {
                // Here at has not yet passed the literal that did not fit, so end falls just after
                // the last literal kept.
                out.end = static_cast<std::uint32_t>(at);
                out.truncated = true;
                return out;
            }
            out.bytes.push_back(TRY(rom::byte(rom, at)));
            ++at;
        }
    }
}

Result<StageData> StageData::load(rom::Image rom, id::StageId stage) {
    // Round and substage 0 wrap to index 255, as the cartridge's byte
    // arithmetic and the play path have it.
    const unsigned r = static_cast<std::uint8_t>(stage.round - 1u);
    const unsigned s = static_cast<std::uint8_t>(stage.substage - 1u);
    const auto list = TRY(sections::sections(rom, r, s));
    if (stage.part >= list.size()) return fail(fmt::format("{}: substage has {} parts", stage, list.size()));

    StageData d;
    d.stage = stage;
    d.parts = list.size();
    d.section = list[stage.part];
    // Section word 7 feeds both the stage plan and the run-time flags below, so it is read before
    // either.
    d.mode_flags = d.section.words[7];
    d.orientation = (d.section.words[4] & 1u) != 0 ? Orientation::Vertical : Orientation::Horizontal;
    d.autoscroll = d.section.words[13];

    const content::StagePlan plan = TRY(content::stage_plan(rom, stage, d.mode_flags));
    d.special_mode = flags::special_mode(d.mode_flags);

    d.bounds = TRY(scroll::CameraBounds::for_section(rom, d.section));
    if (d.bounds.stride != REQUIRED_STRIDE)
        return fail(fmt::format("{}: unsupported layout stride {}", stage, d.bounds.stride));

    if (plan.layout_pattern) {
        d.layout = TRY(pattern_layout(rom, stage, *plan.layout_pattern));
        d.layout_source = Pattern{plan.layout_pattern->address, plan.layout_pattern->length};
    } else {
        auto rle = TRY(layout_rle(rom, d.section.part_table));
        d.layout = std::move(rle.bytes);
        d.layout_source = Rle{d.section.part_table, rle.end, rle.truncated};
    }
    // A pattern layout is always whole rows, but an RLE stream can stop mid-row, and that case
    // fails here.
    if (d.layout.size() % LAYOUT_ROW != 0) return fail(fmt::format("{}: incomplete layout line", stage));
    // A stream that ends before its first line leaves a part no pixels
    // across, where the player's limits, 8 pixels in from each edge, cross.
    if (d.layout.empty()) return fail(fmt::format("{}: empty layout", stage));

    // The per-stage pointer leads to a pair of longwords, the metatile table's start and end, at
    // pair and pair + 4.
    const std::uint32_t pair = TRY(rom::pointer(rom, METATILE_TABLES + 16u * r + 4u * s));
    const std::uint32_t start = TRY(rom::pointer(rom, pair));
    const std::uint32_t end = TRY(rom::pointer(rom, std::size_t{pair} + 4));
    if (start > end || end - start > MAX_METATILE_BYTES) return fail(fmt::format("{}: invalid metatile table", stage));
    // A ragged last metatile takes its missing words from the collision table
    // that follows, as the cartridge's copy loop does.
    d.metatile_table = {start, end};
    // Each metatile is four words, so a table whose length is not a multiple of 8 reads its last
    // words past end.
    for (std::uint32_t at = start; at < end; at += METATILE_BYTES) d.metatiles.push_back(TRY(rom::words<4>(rom, at)));
    // Every layout byte must index a loaded metatile, so later lookups need no check.
    for (std::uint8_t m : d.layout)
        if (m >= d.metatiles.size()) return fail(fmt::format("{}: layout references unknown metatile", stage));

    if (end > rom.size() || COLLISION_BYTES > rom.size() - end) return fail("short collision table");
    d.collision_table = {end, end + static_cast<std::uint32_t>(COLLISION_BYTES)};
    std::copy_n(rom.begin() + end, COLLISION_BYTES, d.collision.begin());

    const id::StageRoutines routines = TRY(id::stage_routines(rom, r, s));
    d.scroll_routine = routines.scroll;
    d.plane_b_routine = routines.plane_b;
    d.palette_routine = routines.palette;
    d.animation_routine = routines.animation;
    d.scenery_routine = routines.scenery;

    d.boss_planes = TRY(planes::BossPlanes::load(rom, stage.round, stage.substage));
    d.scroll = TRY(scroll::ScrollModel::for_routine(routines.scroll, stage.part));

    const std::uint16_t m = d.mode_flags;
    // Word 4 keeps only its bits inside $8FCF. Mode bits 0..2 go to bits 12..14, mode bit 4 to bit
    // 5 and mode bit 8 to bit 4. For example, word 4 of $0001 with mode $0113 gives $0001 | $3000
    // | $0020 | $0010 = $3031.
    d.runtime_flags = static_cast<std::uint16_t>((d.section.words[4] & 0x8FCFu) | ((m & 7u) << 12) |
                                                 (((m >> 4) & 1u) << 5) | (((m >> 8) & 1u) << 4));

    TRY(d.load_art(rom));
    TRY(d.load_palettes(rom));

    d.plane_b.routine = routines.plane_b;
    d.plane_b.description = plan.plane_b_note;
    // Each plan source is loaded and applied to the same plane B table in the plan's order, and
    // its map is kept as well.
    for (const content::PlaneBSource& source : plan.plane_b_sources) {
        planes::PlaneMap map = TRY(planes::PlaneMap::load(rom, source.address, static_cast<planes::MapData>(source.kind)));
        TRY(map.apply(d.plane_b.table));
        d.plane_b.maps.push_back(std::move(map));
    }
    // This runs after runtime_flags is set, because it reads bit 5 from it.
    TRY(d.load_plane_a_overlay(rom, plan.overlays));
    return d;
}

Result<void> StageData::load_plane_a_overlay(rom::Image rom, std::span<const content::Overlay> overlays) {
    // Without bit 5 or any overlay, plane_a is left as it was.
    if ((runtime_flags & 0x20u) == 0 || overlays.empty()) return {};
    planes::NameTable table(planes::PLANE_A);
    for (const content::Overlay& o : overlays) {
        const auto decoded = TRY(assets::corlith(rom, o.data, DECODE_LIMIT));
        // The product is widened to 64 bits so width times height cannot wrap before the length
        // check.
        const std::uint64_t cells = std::uint64_t{o.width} * o.height;
        if (decoded.bytes.size() < cells) return fail("short plane A overlay");
        for (std::uint32_t a : o.destinations)
            for (std::uint32_t i = 0; i < o.height; ++i)
                for (std::uint32_t j = 0; j < o.width; ++j) {
                    // Each row advances one ROW_BYTES step and each cell two bytes from the
                    // destination; the same block is written at every destination.
                    const std::uint64_t v = std::uint64_t{a} + planes::ROW_BYTES * i + 2u * j;
                    // The word is base plus the cell byte, kept to 16 bits.
                    const auto word = static_cast<std::uint16_t>(o.base + decoded.bytes[std::size_t{i} * o.width + j]);
                    TRY(table.write(v, word));
                }
    }
    // plane_a is replaced only after every write has succeeded, so a failure leaves it untouched.
    plane_a = std::move(table);
    return {};
}

Result<void> StageData::final_boss_arena(rom::Image rom) {
    const auto map_a = TRY(planes::PlaneMap::load(rom, FINAL_ARENA_PLANE_A, planes::MapData::Compressed));
    // The redraw reads 14 rows of 20 cells from the map whatever its size.
    if (map_a.cells.size() < std::size_t{FINAL_ARENA_ROWS} * FINAL_ARENA_COLUMNS)
        return fail(fmt::format("final boss map at ${:06x} has {} cells, fewer than {}", FINAL_ARENA_PLANE_A,
                                map_a.cells.size(), FINAL_ARENA_ROWS * FINAL_ARENA_COLUMNS));
    planes::NameTable table_a(planes::PLANE_A);
    TRY(map_a.apply(table_a));
    // Map row e goes e rows above the bottom row, so the map's first row lands at the bottom. For
    // example, e = 1 and c = 3 write to $C680 - ROW_BYTES + 6.
    for (std::uint32_t e = 0; e < FINAL_ARENA_ROWS; ++e)
        for (std::uint32_t c = 0; c < FINAL_ARENA_COLUMNS; ++c) {
            const std::uint32_t v = FINAL_ARENA_BOTTOM_ROW - planes::ROW_BYTES * e + 2 * c;
            // Each cell gets the arena's tile base added.
            const auto word = static_cast<std::uint16_t>(map_a.cells[e * FINAL_ARENA_COLUMNS + c] + FINAL_ARENA_TILE_BASE);
            TRY(table_a.write(v, word));
        }
    auto map_b = TRY(planes::PlaneMap::load(rom, FINAL_ARENA_PLANE_B, planes::MapData::Compressed));
    planes::NameTable table_b(planes::PLANE_B);
    TRY(map_b.apply(table_b));
    const ColourLine line = TRY(rom::words<16>(rom, FINAL_ARENA_LINE));

    // Members change only after both maps and the colour line have loaded.
    plane_a = std::move(table_a);
    plane_b.table = std::move(table_b);
    plane_b.maps = {std::move(map_b)};
    cram[2] = line;
    return {};
}

}  // namespace stage::data
