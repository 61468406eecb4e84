// Loading the HUD from the image and drawing the strip.

#include "video/hud.hpp"
#include "cart/addresses.hpp"

#include "cart/compression.hpp"
#include "cart/rom_regions.hpp"
#include "base/try.hpp"
#include "video/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace hud {

namespace {

// Glyphs of the font whose header is at text::FONT, eight bytes each.
constexpr std::uint32_t FONT_GLYPHS = 0x3A004;
constexpr std::uint32_t ICONS = 0x3C88A;
constexpr std::uint32_t PALETTE = rom::address::HUD_PALETTE;
// Seventeen colour words, one for each health value 0..16; draw puts the current one at palette
// index 15.
constexpr std::uint32_t HEALTH_COLORS = 0xA87E;
// Ten three-byte digits spaced four bytes apart; each byte is one map row of that digit's column.
constexpr std::uint32_t DIGITS = 0xAA2A;
// The lives box outside the Japanese region: a 1x1 header, then two words at +6.
constexpr std::uint32_t LIVES = 0xA424;
// Header of the bare frame, which must be 40x3; its 120 cell bytes start at FRAME_BYTES.
constexpr std::uint32_t FRAME_TABLE = 0xA34E;
constexpr std::uint32_t FRAME_BYTES = 0xA354;
constexpr std::uint32_t FRAME_WORDS = rom::address::HUD_FRAME_WORDS;
constexpr std::uint32_t CHAR_MAP = rom::address::CHARACTER_MAP;
// The six tile numbers from here on show the selected ninjutsu's icon, and load requires every
// icon block to start here.
constexpr std::uint16_t ICON_TILE = 0x72;
// Added to each digit and lives word written into the map. cell_tile keeps only the low 11 bits,
// so this never changes which tile is shown.
constexpr std::uint16_t HIGH = 0x8000;
// The cells the health bar is drawn with.
constexpr std::uint16_t BAR_EMPTY = 0x802E;
// Slot cells mark capacity, full and half cells mark health, and the odd variants serve the last
// cell when the capacity is odd.
constexpr std::uint16_t BAR_SLOT = 0x806D;
constexpr std::uint16_t BAR_FULL = 0x806F;
constexpr std::uint16_t BAR_HALF = 0x806E;
constexpr std::uint16_t BAR_ODD_SLOT = 0x8071;
constexpr std::uint16_t BAR_ODD_HALF = 0x8070;
constexpr std::size_t STRIP_LINES = 25;
// Tile rows of the strip's map, and one decoded line of it.
constexpr std::size_t STRIP_ROWS = 8 * MAP_HEIGHT;
using StripRow = std::array<std::uint8_t, 8 * MAP_WIDTH>;
// The first column of the strip's cell that repeats across a widened frame.
constexpr std::size_t REPEATED = 136;

// A block's image address, the map column and row it lands at, its expected size in cells, and
// whether its entries are words or bytes.
struct Table {
    std::uint32_t address;
    std::size_t column, row, width, height;
    bool words;
};
// The name-table blocks the cartridge lays over the bare frame.
constexpr std::array<Table, 6> TABLES{{
    {0xA3CC, 1, 0, 3, 3, true},
    {0xA3E8, 18, 0, 3, 3, true},
    {0xA404, 25, 0, 3, 3, true},
    {0xA442, 21, 0, 3, 3, true},
    {0xA47C, 5, 1, 4, 1, false},
    {0xA48A, 37, 1, 3, 1, false},
}};

struct Item {
    std::size_t first, last;  // cell columns [first, last)
    std::size_t lower;        // lines below centre
};
// The ranges never overlap, so draw re-places each strip column in at most one item.
constexpr std::array<Item, 10> ITEMS{{
    {1, 3, 0}, {3, 5, 1}, {5, 9, 0}, {9, 17, 0}, {18, 20, 0},
    {20, 24, 1}, {25, 27, 0}, {27, 29, 1}, {30, 37, 1}, {37, 40, 0},
}};

// The error for data that would lie past the end of the image.
std::unexpected<std::string> outside(std::uint32_t address) {
    return fail(fmt::format("HUD data ${:05x}.. outside ROM", address));
}

// Reads bytes 32k..32k+31; callers check the length first.
render::Tile tile_at(const std::vector<std::uint8_t>& bytes, std::size_t k) {
    render::Tile t;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(32 * k), 32, t.bytes.begin());
    return t;
}

// Decimal places of v, at least `minimum`.
std::size_t decimal_digits(std::uint32_t v, std::size_t minimum) {
    // For example, 0 has 1 place and 1234 has 4; a larger minimum makes callers print leading
    // zeros.
    std::size_t n = 1;
    for (; v >= 10; v /= 10) ++n;
    return std::max(n, minimum);
}

// Decimal digit `place` of v (0: units).
unsigned digit_of(std::uint32_t v, std::size_t place) {
    // For example, digit_of(1234, 1) is 3.
    for (; place > 0; --place) v /= 10;
    return v % 10;
}

void put_digit(const Renderer& r, Map& map, std::size_t column, unsigned digit) {
    for (std::size_t row = 0; row < MAP_HEIGHT; ++row) {
        // The digit's three bytes fill the three rows of the column, with HIGH added to each.
        map[row * MAP_WIDTH + column] = static_cast<std::uint16_t>(r.digits[digit][row] + HIGH);
    }
}

// The tile a strip cell word shows, none for a blank cell.
const render::Tile* cell_tile(const Renderer& r, std::uint16_t word, std::uint8_t ninjutsu) {
    const unsigned n = word & 0x7FF;
    // Ninjutsu values above 3 use icon set 3. Below art_first the font answers, leaving tile 0 and
    // glyph-less numbers blank, and above it the HUD art does.
    if (n >= ICON_TILE && n < ICON_TILE + 6u) return &r.icons[std::min<unsigned>(ninjutsu, 3)][n - ICON_TILE];
    if (n < r.art_first) return (n < r.font.size() && r.font[n]) ? &*r.font[n] : nullptr;
    const unsigned k = n - r.art_first;
    return k < r.art.size() ? &r.art[k] : nullptr;
}

// The colour indices of strip line y of `map`.
void strip_row(const Renderer& r, const Map& map, std::size_t y, std::uint8_t ninjutsu, StripRow& out) {
    for (std::size_t cell = 0; cell < MAP_WIDTH; ++cell) {
        // All eight lines of a tile row read the same map row.
        const std::uint16_t word = map[(y / 8) * MAP_WIDTH + cell];
        const render::Tile* tile = cell_tile(r, word, ninjutsu);
        std::uint64_t row = 0;
        if (tile != nullptr) {
            // Bit $1000 reads the tile bottom up, and bit $0800 goes to row_word as the horizontal
            // flag.
            const std::size_t ty = (word & 0x1000) ? 7 - (y & 7) : (y & 7);
            row = tile->row_word(static_cast<unsigned>(ty), (word & 0x0800) != 0);
        }
        // Pixel k is bits 8k..8k+7: stored as one word, little-endian.
        if constexpr (std::endian::native == std::endian::big) row = std::byteswap(row);
        std::memcpy(out.data() + 8 * cell, &row, 8);
    }
}

// Frame columns [x0, x1) of line y, each showing its strip column of `row`:
// the 8-pixel column 136..143 repeats across the widening, so the frame
// columns left of it and those right of it are runs of the strip row, and
// the repeated cell's eight columns a pattern between them.
void put_strip(render::Frame& frame, render::Slot slot, std::size_t y, const StripRow& row, std::size_t x0,
               std::size_t x1) {
    const std::size_t extra = frame.width() - render::WIDTH;
    const std::int32_t origin = frame.origin_x();
    const auto put = [&](std::size_t x, std::span<const std::uint8_t> indices) {
        // Frame columns, whatever the origin.
        frame.index_pixels(static_cast<std::int32_t>(static_cast<std::int64_t>(x) - origin),
                           static_cast<std::int32_t>(y), slot, indices);
    };
    // Frame columns below 144 show the same strip column.
    const std::size_t left_end = std::min(x1, REPEATED + 8);
    if (x0 < left_end) put(x0, std::span<const std::uint8_t>(row).subspan(x0, left_end - x0));
    const std::size_t repeat_begin = std::max(x0, REPEATED + 8);
    // With extra 16, frame columns 144..159 repeat the cell; column 150 shows strip column 136 +
    // (150 & 7) = 142.
    const std::size_t repeat_end = std::min(x1, REPEATED + 8 + extra);
    if (repeat_begin < repeat_end) {
        // Whole cells of the pattern, so every chunk starts at the same column of it.
        std::array<std::uint8_t, 512> chunk{};
        // 144 is a multiple of 8, so frame column x takes phase x & 7, and 512 is a multiple of 8,
        // so each later chunk starts at the same phase.
        for (std::size_t k = 0; k < chunk.size(); ++k) chunk[k] = row[REPEATED + ((repeat_begin + k) & 7)];
        for (std::size_t x = repeat_begin; x < repeat_end;) {
            const std::size_t n = std::min(chunk.size(), repeat_end - x);
            put(x, std::span<const std::uint8_t>(chunk.data(), n));
            x += n;
        }
    }
    const std::size_t right_begin = std::max(x0, REPEATED + 8 + extra);
    // Past the repeat, frame column x shows strip column x - extra; with extra 16, column 170
    // shows 154.
    if (right_begin < x1) put(right_begin, std::span<const std::uint8_t>(row).subspan(right_begin - extra, x1 - right_begin));
}

}  // namespace

Result<Header> header(rom::Image image, std::uint32_t address) {
    auto w = TRY((rom::words<3>(image, address)));
    // Width and height are stored minus one.
    return Header{w[0], std::size_t{w[1]} + 1, std::size_t{w[2]} + 1};
}

Result<std::array<std::uint8_t, 3>> bytes(rom::Image image, std::uint32_t address) {
    // Testing size < 3 first keeps size - 3 from wrapping.
    if (image.size() < 3 || address > image.size() - 3) return outside(address);
    return std::array<std::uint8_t, 3>{image[address], image[address + 1], image[address + 2]};
}

Result<std::vector<std::optional<render::Tile>>> font_tiles(rom::Image image, std::uint16_t art_first) {
    // The header gives the first tile number and the glyph count minus one.
    auto head = TRY((rom::words<2>(image, text::FONT)));
    const std::size_t first = head[0];
    const std::size_t count = std::size_t{head[1]} + 1;
    if (image.size() < FONT_GLYPHS || 8 * count > image.size() - FONT_GLYPHS) return outside(FONT_GLYPHS);
    // Sized to art_first so every lower tile number has a slot. Tile 0, numbers from art_first up
    // and numbers without a glyph stay empty.
    std::vector<std::optional<render::Tile>> out(art_first);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t t = first + i;
        if (t == 0 || t >= art_first) continue;
        render::Tile tile;
        for (std::size_t r = 0; r < 8; ++r) {
            const std::uint8_t row = image[FONT_GLYPHS + 8 * i + r];
            for (unsigned c = 0; c < 8; c += 2) {
                // Set bits become index 11 and clear bits index 9, two pixels a byte, with the
                // left pixel in the high nibble.
                const std::uint8_t left = (row >> (7 - c)) & 1 ? 11 : 9;
                const std::uint8_t right = (row >> (6 - c)) & 1 ? 11 : 9;
                tile.bytes[4 * r + c / 2] = static_cast<std::uint8_t>(left << 4 | right);
            }
        }
        out[t] = tile;
    }
    return out;
}

Result<Map> draw_frame_table(rom::Image image) {
    auto h = TRY(header(image, FRAME_TABLE));
    if (h.width != MAP_WIDTH || h.height != MAP_HEIGHT) {
        return fail(fmt::format("HUD frame is {}x{}, expected 40x3", h.width, h.height));
    }
    if (image.size() < FRAME_BYTES + 120) return outside(FRAME_BYTES);
    Map map{};
    for (std::size_t i = 0; i < map.size(); ++i) {
        const std::uint8_t b = image[FRAME_BYTES + i];
        std::uint16_t tile = 0;
        // Bytes below 97 go through the character map, and from 97 on they index words; byte 99
        // reads the word at FRAME_WORDS + 4. The header base is added in both cases.
        if (b < 97) {
            auto t = TRY(rom::byte(image, CHAR_MAP + std::size_t{b}));
            tile = t;
        } else {
            auto t = TRY(rom::word(image, FRAME_WORDS + 2 * (std::size_t{b} - 97)));
            tile = t;
        }
        map[i] = static_cast<std::uint16_t>(h.base + tile);
    }
    return map;
}

Result<void> draw_table(rom::Image image, Map& map, std::uint32_t address, std::size_t column, std::size_t row,
                        std::size_t width, std::size_t height, bool words) {
    // The header sits at address + 4 and the entries start at address + 10.
    auto h = TRY(header(image, address + 4));
    if (h.width != width || h.height != height) {
        return fail(fmt::format("HUD table ${:05x} is {}x{}, expected {}x{}", address, h.width, h.height, width, height));
    }
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t i = r * width + c;
            std::uint16_t entry = 0;
            if (words) {
                auto e = TRY(rom::word(image, std::size_t{address} + 10 + 2 * i));
                entry = e;
            } else {
                auto e = TRY(rom::byte(image, std::size_t{address} + 10 + i));
                entry = e;
            }
            // The map index is unchecked, so callers must keep column + width ≤ 40 and row +
            // height ≤ 3, as each TABLES entry does.
            map[(row + r) * MAP_WIDTH + column + c] = static_cast<std::uint16_t>(h.base + entry);
        }
    }
    return {};
}

Result<Renderer> Renderer::load(rom::Image image) {
    Renderer r;
    auto art = TRY(text::hud_art(image));
    const std::size_t count = std::size_t{art.last} + 1;
    // Each 4-bit tile takes 32 bytes.
    if (art.bytes.size() < 32 * count) return fail("truncated HUD art");
    // The art must start at or below tile 64 and reach past tile 113; for example, first 64 with
    // count 50.
    if (art.first > 64 || art.first + count < 114) return fail("HUD art does not cover tiles $40..$71");
    r.art_first = art.first;
    r.art.reserve(count);
    // art[k] is tile art_first + k, matching the lookup in cell_tile.
    for (std::size_t k = 0; k < count; ++k) r.art.push_back(tile_at(art.bytes, k));

    // The font fills only the numbers below art_first, so font and art never share a tile number.
    auto font = TRY(font_tiles(image, r.art_first));
    r.font = std::move(font);

    for (std::size_t k = 0; k < r.icons.size(); ++k) {
        // Four icon pointers four bytes apart; each block's header must name tile ICON_TILE and
        // six tiles.
        auto at = TRY(rom::pointer(image, ICONS + 4 * k));
        auto head = TRY((rom::words<2>(image, at)));
        if (head[0] != ICON_TILE || head[1] != 5) {
            return fail(fmt::format("ninjutsu icon {} is tiles ${:02x}.., count {}", k, head[0], head[1] + 1));
        }
        auto decoded = TRY(assets::corlith(image, std::size_t{at} + 4, 0x10000));
        if (decoded.bytes.size() < 6 * 32) return fail("truncated ninjutsu icon");
        for (std::size_t j = 0; j < 6; ++j) r.icons[k][j] = tile_at(decoded.bytes, j);
    }

    auto palette = TRY((rom::words<16>(image, PALETTE)));
    for (std::size_t i = 0; i < 16; ++i) r.palette[i] = render::orrisk_color(palette[i]);
    auto health = TRY((rom::words<17>(image, HEALTH_COLORS)));
    // Kept as raw words and converted when each frame is drawn.
    r.health_colors = health;

    for (std::size_t k = 0; k < r.digits.size(); ++k) {
        auto d = TRY(bytes(image, DIGITS + 4 * static_cast<std::uint32_t>(k)));
        r.digits[k] = d;
    }

    auto region = TRY(rom::regions::identify(image));
    // Japanese images use one word, the sum of two words at fixed addresses, for both lives
    // ranges.
    if (region == rom::regions::Region::Japanese) {
        auto a = TRY(rom::word(image, 0xA408));
        auto b = TRY(rom::word(image, 0xA418));
        const auto w = static_cast<std::uint16_t>(a + b);
        r.lives_words = {w, w};
    } else {
        auto h = TRY(header(image, LIVES));
        if (h.width != 1 || h.height != 1) return fail("HUD lives box is not 1x1");
        auto w = TRY((rom::words<2>(image, LIVES + 6)));
        // Entry 0 serves fewer than 10 lives and entry 1 the rest, as tilemap picks.
        r.lives_words = {static_cast<std::uint16_t>(h.base + w[0]), static_cast<std::uint16_t>(h.base + w[1])};
    }

    auto frame = TRY(draw_frame_table(image));
    r.frame_map = frame;
    // frame_map stays bare. tilemap restores shuriken columns from it, and draw compares against
    // it to find items.
    r.box_map = frame;
    for (const Table& t : TABLES) {
        // A later table overwrites an earlier one where they overlap.
        TRY(draw_table(image, r.box_map, t.address, t.column, t.row, t.width, t.height, t.words));
    }
    return r;
}

Map Renderer::tilemap(const HudState& s) const {
    Map map = box_map;
    // Lives.
    map[1 * MAP_WIDTH + 3] = static_cast<std::uint16_t>(lives_words[s.lives < 10 ? 0 : 1] + HIGH);
    // From 10 lives on, the second lives word shows and the digit stays at 9.
    put_digit(*this, map, 4, std::min<unsigned>(s.lives, 9));
    // Shurikens.
    if (s.melee_only) {
        for (std::size_t row = 0; row < MAP_HEIGHT; ++row) {
            // Without shurikens, columns 18..24 go back to the bare frame, dropping the tables
            // laid over them.
            for (std::size_t c = 18; c <= 24; ++c) map[row * MAP_WIDTH + c] = frame_map[row * MAP_WIDTH + c];
        }
    } else {
        const unsigned n = s.infinite ? 999u : std::min<unsigned>(s.shurikens, 999);
        const std::size_t count = decimal_digits(n, 1);
        // Digits run left to right from column 21, so 45 puts 4 at 21 and 5 at 22; infinite shows
        // 999.
        for (std::size_t i = 0; i < count; ++i) put_digit(*this, map, 21 + i, digit_of(n, count - 1 - i));
    }
    // Ninjutsu count.
    put_digit(*this, map, 28, std::min<unsigned>(s.ninjutsu_count, 9));
    // Score: tens and units always shown.
    const std::uint32_t score = std::min<std::uint32_t>(s.score, 9999999);
    const std::size_t places = decimal_digits(score, 2);
    // Digits run right to left from column 36, so 7 becomes 0 at 35 and 7 at 36; seven places
    // reach column 30.
    for (std::size_t i = 0; i < places; ++i) put_digit(*this, map, 36 - i, digit_of(score, i));
    // Health bar: two points a cell.
    std::uint16_t* bar = &map[1 * MAP_WIDTH + 9];
    std::fill_n(bar, 8, BAR_EMPTY);
    const unsigned m = std::min<unsigned>(s.max_health, 16);
    // Example: max 7 and health 5 give slots in cells 0..2, an odd slot in cell 3, then full cells
    // 0..1 and a half in cell 2.
    std::fill_n(bar, m / 2, BAR_SLOT);
    if (m & 1) bar[m / 2] = BAR_ODD_SLOT;
    const unsigned f = std::min<unsigned>(m, s.health);
    std::fill_n(bar, f / 2, BAR_FULL);
    // The odd half appears only when health equals an odd capacity, since only then is the cell
    // the odd slot.
    if (f & 1) bar[f / 2] = bar[f / 2] == BAR_SLOT ? BAR_HALF : BAR_ODD_HALF;
    return map;
}

void Renderer::draw(render::Frame& frame, const HudState& s) const {
    render::Palette colors = palette;
    // Health above 16 uses the last colour.
    colors[15] = render::orrisk_color(health_colors[std::min<unsigned>(s.health, 16)]);
    const render::Slot slot = frame.slot(render::PaletteRef::Fixed(colors));
    const std::size_t width = frame.width();

    // Every line of the bare frame and of the map of the moment, decoded once.
    std::array<StripRow, STRIP_ROWS> frame_rows;
    std::array<StripRow, STRIP_ROWS> map_rows;
    const Map map = tilemap(s);
    for (std::size_t row = 0; row < STRIP_ROWS; ++row) {
        strip_row(*this, frame_map, row, s.ninjutsu, frame_rows[row]);
        strip_row(*this, map, row, s.ninjutsu, map_rows[row]);
    }

    for (std::size_t y = 0; y < STRIP_LINES; ++y) {
        const std::size_t r = y <= 22 ? y : y - 1;  // row 22 shows twice
        put_strip(frame, slot, y, frame_rows[r], 0, width);
    }

    const std::size_t extra = width - render::WIDTH;
    // After the bare frame, each item's changed rows are drawn again, centred on the strip by
    // their own height.
    for (const Item& item : ITEMS) {
        const std::size_t left = 8 * item.first;
        const std::size_t right = 8 * item.last;
        std::optional<std::size_t> top;
        std::size_t bottom = 0;
        for (std::size_t row = 0; row < STRIP_ROWS; ++row) {
            for (std::size_t c = left; c < right; ++c) {
                const std::uint8_t p = map_rows[row][c];
                // A row belongs to the item if a pixel in the range is non-zero, differs in colour
                // from index 9, and differs from the bare frame.
                if (p != 0 && colors[p] != colors[9] && p != frame_rows[row][c]) {
                    if (!top) top = row;
                    bottom = row;
                    break;
                }
            }
        }
        if (!top) continue;
        const auto l = static_cast<std::int64_t>(*top);
        const std::int64_t h = static_cast<std::int64_t>(bottom) - l + 1;
        // floor((23 - h) / 2): h may be 24.
        const std::int64_t centre = (23 - h) >= 0 ? (23 - h) / 2 : -1;
        const std::int64_t d = ((h - 1) & 1) + centre + static_cast<std::int64_t>(item.lower) + 1 - l;
        // The frame columns whose strip columns fall in [left, right): items
        // lie on whole cells, so the repeated cell is in one wholly or not at all.
        const std::size_t x0 = left <= REPEATED ? left : left + extra;
        const std::size_t x1 = right <= REPEATED ? right : right + extra;
        for (std::int64_t row = l; row <= static_cast<std::int64_t>(bottom); ++row) {
            const std::int64_t line = row + d;
            // Lines outside the frame's height are skipped.
            if (line < 0 || line >= static_cast<std::int64_t>(render::HEIGHT)) continue;
            put_strip(frame, slot, static_cast<std::size_t>(line), map_rows[static_cast<std::size_t>(row)], x0, x1);
        }
    }
}

void window_masks(render::Frame& frame) {
    // Nothing is added unless the frame is recording sprites.
    if (!frame.recording_sprites()) return;
    // Data_00B754: entries 0..5 of the window, alternating table X 0 and 1.
    for (const std::int32_t x : {-128, -127, -128, -127, -128, -127}) {
        frame.sprite(render::HwSprite{x, -7, 1, 4, render::SatWriter::Exact}, render::PaletteRef::Fixed(render::Palette{}),
                     {});
    }
}

}  // namespace hud
