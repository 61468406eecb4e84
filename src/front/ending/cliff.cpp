// The cliff's timeline, tick by tick: plane slide, colour cycling, the fades
// to and from white, the figure with its trail, then the sparkles.

#include "front/ending/cliff.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "video/front_vdp.hpp"

namespace ending::cliff {

namespace {

constexpr std::uint16_t WHITE = 0x0EEE;
// Ticks of the timeline in rising order; each window covers its start tick up to, not including,
// its end tick.
constexpr std::uint32_t FADE_IN_START = 33;
constexpr std::uint32_t FADE_IN_END = 47;
constexpr std::uint32_t SLIDE_START = 78;
constexpr std::uint32_t FIGURE_START = 334;
constexpr std::uint32_t WHITE_START = 903;
constexpr std::uint32_t WHITE_FADE_END = 931;
constexpr std::uint32_t SPARKLE_START = 1052;
constexpr std::uint32_t RETURN_END = 1108;
// Every second particle slot, 30 in all.
constexpr std::int64_t TRAIL = 60;

constexpr std::array<std::uint16_t, 4> TRAIL_TILES{0x40FD, 0x40FF, 0x40FE, 0x40FF};
constexpr std::array<std::uint16_t, 8> SPARKLE_TILES{0x40FD, 0x40FF, 0x40FE, 0x40FF, 0x610A, 0x690A, 0x60CB, 0x60CF};

// The plane's scroll is -80 until SLIDE_START, then gains 5/16 pixel a tick in integer steps. At c
// = 78 the offset is (390 - 390) / 16 = 0, giving -80; at c = 334 it is 1280 / 16 = 80, giving 0,
// and the min holds it there.
std::int16_t slide(std::uint32_t c) {
    if (c < SLIDE_START) return -80;
    const std::int64_t moved = std::min<std::int64_t>((5 * std::int64_t{c} - 390) / 16, 80);
    return static_cast<std::int16_t>(moved - 80);
}

// Fade steps fall on every 2nd tick of the fade-in, every 4th towards white
// and every 8th on the way back; outside the windows there is none.
bool fading(std::uint32_t c, bool& step) {
    // Each window yields seven steps: ticks 34..46 in the fade-in, 904..928 towards white and
    // 1056..1104 on the way back.
    if (c >= FADE_IN_START && c < FADE_IN_END) {
        step = c % 2 == 0;
        return true;
    }
    if (c >= WHITE_START && c < WHITE_FADE_END) {
        step = c % 4 == 0;
        return true;
    }
    if (c >= SPARKLE_START && c < RETURN_END) {
        step = c % 8 == 0;
        return true;
    }
    return false;
}

// Offsets each piece of a mapping by (x, y) and adds `tile` to its tile word, placing the pieces
// in mapping order.
void place_all(SpriteWriter& out, const std::vector<rom::SpritePiece>& pieces, std::int64_t x, std::int64_t y,
               std::uint16_t tile) {
    for (const rom::SpritePiece& p : pieces) {
        out.place(p, p.x + x, p.y + y, static_cast<std::uint16_t>(p.tile + tile));
    }
}

// The figure moves one pixel right every 8 ticks and one down every 4, from (272, 128). Trail
// particle i drifts the same way i ticks late, from x 257 less i / 4 and y 128 less i / 2, plus a
// jitter (13 * m) % 31 of 0..30 pixels. It is skipped until it has started.
void figure_and_trail(const Cliff& cliff, SpriteWriter& out, std::int64_t c) {
    const std::int64_t m0 = c - FIGURE_START;
    place_all(out, cliff.figure, m0 / 8 + 144 + 128, m0 / 4 + 128, 0x6000);
    for (std::int64_t i = 0; i < TRAIL; i += 2) {
        const std::int64_t m = c - FIGURE_START - i;
        if (m < 0) continue;
        place_all(out, cliff.particles[0], (13 * m) % 31 + m / 8 - i / 4 + 257, m / 4 - i / 2 + 128,
                  TRAIL_TILES[static_cast<std::size_t>((i / 4) % 4)]);
    }
}

// Sparkle i starts i ticks after SPARKLE_START and jitters within 31 by 15 pixels of a fixed point
// without drifting. Higher i sit further up by i * i / 128 lines, 26 for i = 58. g = (i / 4) % 8
// picks the tile word, and g of 6 or 7 takes the second particle mapping.
void sparkles(const Cliff& cliff, SpriteWriter& out, std::int64_t c) {
    for (std::int64_t i = 0; i < TRAIL; i += 2) {
        const std::int64_t a = c - SPARKLE_START - i;
        if (a < 0) continue;
        const auto g = static_cast<std::size_t>((i / 4) % 8);
        place_all(out, cliff.particles[g >= 6 ? 1 : 0], (13 * a) % 31 + 208 - i / 8 + 128,
                  (7 * a) % 15 + 144 - i * i / 128 + 128, SPARKLE_TILES[g]);
    }
}

}  // namespace

// Any failed read returns its error at once. The tiles come from the table's first pointer and the
// first map from the pointer at table + 8. The colours are kept whole in `palette` as four lines
// of 16.
Result<Cliff> Cliff::load(rom::Image image) {
    front_vdp::FrontVdp f;
    const std::uint32_t table = TRY(rom::pointer(image, ART_TABLE));
    const std::uint32_t tiles = TRY(rom::pointer(image, table));
    TRY(f.lz_tiles(image, tiles));
    const std::uint32_t map_a = TRY(rom::pointer(image, std::size_t{table} + 8));
    TRY(f.lz_byte_map(image, map_a));
    // The second map is art bank 40's entry 12: the same table.
    const std::uint32_t map_b = TRY(front_vdp::art(image, 40, 12));
    TRY(f.lz_byte_map(image, map_b));
    const auto lines = TRY(front_vdp::palette_set(image, PALETTE_SET));
    Cliff cliff;
    cliff.vdp = f.vdp;
    for (std::size_t n = 0; n < 4; ++n) std::copy(lines[n].begin(), lines[n].end(), cliff.palette.begin() + 16 * static_cast<std::ptrdiff_t>(n));
    cliff.vdp.cram = cliff.palette;
    cliff.figure = TRY(rom::sprite_mapping(image, FIGURE_MAPPING)).pieces;
    for (std::size_t k = 0; k < PARTICLE_MAPPINGS.size(); ++k) {
        cliff.particles[k] = TRY(rom::sprite_mapping(image, PARTICLE_MAPPINGS[k])).pieces;
    }
    cliff.masks = TRY(sprite_masks(image));
    // Brings the picture to its tick-0 state: scroll -80, all colours black, only the mask
    // sprites. Tick 0 also rotates the cycling entries once, as every tick divisible by 4 does.
    tick(cliff, 0);
    return cliff;
}

// The rotation and the fade steps build on what earlier calls left in `palette` and `cram`, so a
// tick's picture depends on the calls before it. Repeating a tick divisible by 4 rotates the cycle
// again.
void tick(Cliff& cliff, std::uint32_t c) {
    const std::int16_t a = slide(c);
    for (auto& line : cliff.vdp.hscroll) line[0] = a;

    // Left rotation of entries 40..44: 41..44 move down one and 40 goes to 44.
    if (c % 4 == 0) std::rotate(cliff.palette.begin() + 40, cliff.palette.begin() + 41, cliff.palette.begin() + 45);

    // Covers the fade to white and the hold at white, ticks 903..1051.
    const bool towards_white = c >= WHITE_START && c < SPARKLE_START;
    auto& cram = cliff.vdp.cram;
    bool step = false;
    if (fading(c, step)) {
        if (step) {
            for (std::size_t i = 0; i < cram.size(); ++i) {
                // Each step moves every colour one level towards its target. On the way back the
                // target is the cycling palette, so the rotation carries into the returning
                // colours.
                cram[i] = render::fade_level_step(cram[i], towards_white ? WHITE : cliff.palette[i]);
            }
        }
    } else if (c < FADE_IN_START) {
        // Before the fade-in the screen is black and no pieces are placed.
        cram.fill(0);
        SpriteWriter(cliff.vdp.sprites, cliff.masks).finish();
        return;
    } else if (towards_white) {
        cram.fill(WHITE);
    } else {
        // Ticks 47..902 and from 1108 on show the palette directly, cycling included.
        cram = cliff.palette;
    }

    SpriteWriter out(cliff.vdp.sprites, cliff.masks);
    // The figure shows from tick 334 to 1051 and the sparkles from 1052 on, never both at once;
    // the writer starts each tick from the masks alone.
    if (c >= FIGURE_START && c < SPARKLE_START) figure_and_trail(cliff, out, c);
    if (c >= SPARKLE_START) sparkles(cliff, out, c);
    out.finish();
}

}  // namespace ending::cliff
