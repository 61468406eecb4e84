// The staff-roll scene: built from the ending art table, ticked with the
// roll's progress.

#include "front/ending/scene.hpp"

#include <algorithm>
#include <span>

#include "base/try.hpp"
#include "front/ending/cliff.hpp"
#include "video/front_vdp.hpp"

namespace ending::scene {

namespace {

constexpr std::uint16_t PLANE_A = 0xC000;
constexpr std::uint16_t PLANE_B = 0xE000;
constexpr std::size_t ROW_BYTES = 128;
constexpr std::size_t PLANE_ROWS = 64;
constexpr std::uint16_t PRIORITY = 0x8000;
// Plane A shows through the window of lines 33..189 only.
constexpr std::size_t WINDOW_TOP = 33;
constexpr std::size_t WINDOW_BOTTOM = 189;
constexpr std::int16_t OUTSIDE_WINDOW = 256;
// The ripple runs up plane B's lines 31..159, the water bands below it.
constexpr std::size_t RIPPLE_TOP = 31;
constexpr std::size_t RIPPLE_LINE = 159;

// Cell addresses are plane + 128 bytes a row + 2 a column, kept to 16 bits: plane B row 20 column
// 3 is 0xE000 + 2560 + 6 = 0xEA06.
void cell(vdp::Vdp& v, std::uint16_t plane, std::size_t row, std::size_t column, std::uint16_t word) {
    v.write_word(static_cast<std::uint16_t>(plane + row * ROW_BYTES + 2 * column), word);
}

}  // namespace

// Any failed read returns its error. Art comes from the table's pointers at +4 and +20, and the
// font and water cells from fixed addresses. The four colour lines go straight into CRAM.
Result<Scene> Scene::load(rom::Image image, const std::vector<std::string>& staff) {
    front_vdp::FrontVdp f;
    const std::uint32_t table = TRY(rom::pointer(image, cliff::ART_TABLE));
    const std::uint32_t art = TRY(rom::pointer(image, std::size_t{table} + 4));
    TRY(f.lz_tiles(image, art));
    TRY(f.one_bpp_tiles(image, FONT_ART, 0, 1));
    const std::uint32_t map = TRY(rom::pointer(image, std::size_t{table} + 20));
    TRY(f.lz_byte_map(image, map));
    const auto lines = TRY(front_vdp::palette_set(image, PALETTE_SET));
    const auto water = TRY((rom::bytes<8>(image, WATER_CELLS)));

    Scene scene;
    scene.vdp = f.vdp;
    for (std::size_t n = 0; n < 4; ++n) std::copy(lines[n].begin(), lines[n].end(), scene.vdp.cram.begin() + 16 * static_cast<std::ptrdiff_t>(n));
    // n = 0 takes water[7], n = 7 water[0] and n = 8 water[7] again.
    for (std::size_t n = 0; n < 64; ++n) {
        // The eight bytes repeat in reverse order along the row.
        cell(scene.vdp, PLANE_B, 20, n, static_cast<std::uint16_t>(0x2140 + water[7 - n % 8]));
        cell(scene.vdp, PLANE_B, 21, n, 0x21F2);
        cell(scene.vdp, PLANE_B, 22, n, 0x21F3);
    }
    for (std::size_t y = 0; y < scene.vdp.hscroll.size(); ++y) {
        scene.vdp.hscroll[y][0] = y >= WINDOW_TOP && y <= WINDOW_BOTTOM ? 0 : OUTSIDE_WINDOW;
    }
    scene.staff_tiles.reserve(staff.size());
    for (const std::string& line : staff) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
        const auto cells = TRY(front_vdp::text_cells(image, std::span(bytes, line.size())));
        std::array<std::uint16_t, STAFF_CELLS> tiles{};
        // Lines past 19 cells are cut and shorter ones padded with zero words.
        std::copy_n(cells.begin(), std::min(cells.size(), STAFF_CELLS), tiles.begin());
        scene.staff_tiles.push_back(tiles);
    }
    for (std::size_t k = 0; k < HERO_MAPPINGS.size(); ++k) {
        scene.hero[k] = TRY(rom::sprite_mapping(image, HERO_MAPPINGS[k])).pieces;
    }
    scene.sine = TRY(rom::Sine::load(image));
    scene.closing_palette = TRY((rom::words<16>(image, CLOSING_COLOURS)));
    scene.masks = TRY(sprite_masks(image));
    return scene;
}

// The counter rises first, so the first tick runs with counter 1. Only staff lines from
// `lines_written` up to `lines` are written, so an unchanged `lines` writes nothing. Indices past
// the staff list write blank text.
void tick(Scene& scene, std::size_t lines, std::uint16_t scroll, bool closing, std::int32_t x) {
    vdp::Vdp& v = scene.vdp;
    ++scene.counter;

    // Each staff line takes two plane rows; the three rows after it are
    // blanked, clearing text left from 32 lines earlier.
    for (std::size_t j = scene.lines_written; j < lines; ++j) {
        const std::array<std::uint16_t, STAFF_CELLS> none{};
        const auto& tiles = j < scene.staff_tiles.size() ? scene.staff_tiles[j] : none;
        for (std::size_t k = 0; k < STAFF_CELLS; ++k) {
            cell(v, PLANE_A, 2 * j % PLANE_ROWS, STAFF_COLUMN + k, static_cast<std::uint16_t>(PRIORITY | tiles[k]));
            for (std::size_t r = 1; r <= 3; ++r) cell(v, PLANE_A, (2 * j + r) % PLANE_ROWS, STAFF_COLUMN + k, PRIORITY);
        }
    }
    scene.lines_written = lines;

    // The roll position plus 304, wrapping at 16 bits.
    v.vscroll[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(scroll + 304u));

    for (std::size_t y = RIPPLE_TOP; y < RIPPLE_LINE; ++y) v.hscroll[y][1] = v.hscroll[y + 1][1];
    // 576 is nine steps of 64 in 1024, so the index visits all 16 multiples of 64 every 16 ticks:
    // counter 1 gives 832, counter 2 gives 384.
    const std::int32_t s = scene.sine.values[((576u * scene.counter + 256u) % 1024u) & ~63u];
    // s >> 2 as the cartridge's arithmetic shift: rounded toward minus infinity.
    const std::int32_t quarter = s >= 0 ? s / 4 : -((3 - s) / 4);
    // For s = -5 the quarter is -((3 + 5) / 4) = -2, as -5 >> 2 gives. `wave` grows by quarter + 4
    // * s, about 4.25 s a tick, wrapping at 32 bits.
    const std::uint32_t wave = static_cast<std::uint32_t>(scene.wave) + static_cast<std::uint32_t>(quarter) +
                               4u * static_cast<std::uint32_t>(s);
    scene.wave = static_cast<std::int32_t>(wave);
    v.hscroll[RIPPLE_LINE][1] = static_cast<std::int16_t>(static_cast<std::uint16_t>((wave >> 16) - 16u));

    // About -1.5 and -2.5 pixels a tick.
    const auto near_band = static_cast<std::int16_t>(static_cast<std::uint16_t>((scene.counter * 131069u) >> 1));
    // Each product is 2^17 less 3 or 5 times the counter, halved. After two ticks the band above
    // is at -3 and this one at -5.
    const auto far_band = static_cast<std::int16_t>(static_cast<std::uint16_t>((scene.counter * 131067u) >> 1));
    for (std::size_t y = 160; y <= 164; ++y) v.hscroll[y][1] = near_band;
    for (std::size_t y = 165; y <= 168; ++y) v.hscroll[y][1] = far_band;

    if (closing && scene.counter % 4 == 0) {
        for (std::size_t i = 0; i < 16; ++i) v.cram[16 + i] = render::fade_level_step(v.cram[16 + i], scene.closing_palette[i]);
    }

    SpriteWriter out(v.sprites, scene.masks);
    // The hero's frame changes every 8 ticks through the four mappings. x is measured from the
    // screen's left edge, which is 128 in sprite coordinates.
    for (const rom::SpritePiece& p : scene.hero[(scene.counter / 8) % 4]) {
        out.place(p, std::int64_t{p.x} + x + 128, std::int64_t{p.y} + 290, static_cast<std::uint16_t>(p.tile + 0x2000));
    }
    out.finish();
}

}  // namespace ending::scene
