// Loading the font and text blocks from the image, and drawing glyphs.

#include "video/text.hpp"

#include "cart/compression.hpp"
#include "cart/rom_regions.hpp"
#include "base/try.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace text {

namespace {

// The frame corners and edge of the HUD, borrowed from its art.
constexpr std::array<std::uint16_t, 3> FRAME_GLYPHS{87, 88, 89};

}  // namespace

// The two header words give the first tile and the last tile index; decoding starts four bytes
// past where the image keeps HUD_ART.
Result<HudArt> hud_art(rom::Image image) {
    auto head = TRY((rom::words<2>(image, HUD_ART)));
    auto decoded = TRY(assets::corlith(image, rom::regions::source(image, HUD_ART) + 4, 0x10000));
    return HudArt{head[0], head[1], std::move(decoded.bytes)};
}

Result<Font> Font::load(rom::Image image) {
    Font font;
    // The character map is 128 bytes, checked against the image size before copying.
    if (image.size() < CHAR_MAP + 128) return fail("font map outside ROM");
    std::copy_n(image.begin() + CHAR_MAP, 128, font.char_map.begin());

    auto head = TRY((rom::words<2>(image, FONT)));
    const std::uint32_t first = head[0];
    // The second header word is the last index, so 95 means 96 glyphs, each 8 bytes after the
    // 4-byte header.
    const std::uint32_t count = std::uint32_t{head[1]} + 1;
    if (image.size() < FONT + 4 + 8 * std::size_t{count}) return fail("font art truncated");
    // Glyphs that would land past index 127 are dropped, though the size check covered their
    // bytes.
    for (std::uint32_t i = 0; i < count && first + i < 128; ++i) {
        Glyph g;
        std::copy_n(image.begin() + FONT + 4 + 8 * i, 8, g.begin());
        font.glyphs[first + i] = g;
    }
    // Cleared after the copy, so draw_tile skips tile 0 even if the art places a glyph there.
    font.glyphs[0].reset();  // tile 0 is always blank

    auto art = TRY(hud_art(image));
    // HUD tiles are 32 bytes each (8 rows of 4 bytes), and tiles first through first + last must
    // all be present.
    if (art.bytes.size() < 32 * (std::size_t{art.last} + 1)) return fail("HUD art truncated");
    for (const std::uint16_t t : FRAME_GLYPHS) {
        if (t < art.first || t - art.first > art.last) return fail("frame tile outside HUD art");
        const std::size_t at = 32 * std::size_t{static_cast<unsigned>(t - art.first)};
        Glyph g{};
        for (unsigned r = 0; r < 8; ++r) {
            for (unsigned c = 0; c < 8; ++c) {
                const std::uint8_t b = art.bytes[at + 4 * r + c / 2];
                // Two pixels per byte, high nibble on the left; any nonzero colour becomes ink, so
                // byte 0x30 inks column 0 and leaves column 1 blank.
                const unsigned v = (c & 1) ? (b & 15u) : (b >> 4);
                if (v != 0) g[r] = static_cast<std::uint8_t>(g[r] | (0x80u >> c));
            }
        }
        // The frame glyph replaces any font glyph at the same index.
        font.glyphs[t] = g;
    }

    auto words = TRY((rom::words<9>(image, FRAME_WORDS)));
    font.words = words;
    auto paper = TRY(rom::word(image, PAPER_COLOR));
    auto ink = TRY(rom::word(image, INK_COLOR));
    // Kept in paper, ink order.
    font.colors = {render::orrisk_color(paper), render::orrisk_color(ink)};
    return font;
}

void Font::draw_tile(render::Frame& frame, std::uint16_t cell, std::int32_t x, std::int32_t y,
                     const TileStyle& style) const {
    const std::uint16_t tile = cell & 0x7FF;
    // A missing or out-of-range glyph draws nothing, not even its background.
    if (tile >= glyphs.size() || !glyphs[tile]) return;
    const Glyph& g = *glyphs[tile];
    // Each glyph pixel becomes an s by s rectangle at origin + s * column, worked out in 64 bits.
    const std::int32_t s = style.scale < 1 ? 1 : style.scale;
    const auto at = [](std::int32_t origin, std::int32_t scale, int k) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(origin) + std::int64_t{scale} * k);
    };
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const bool ink = (g[static_cast<std::size_t>(r)] >> (7 - c)) & 1;
            // Without a background, paper pixels leave the frame untouched.
            if (!ink && !style.background) continue;
            // Mirroring moves the destination cell; the bit read stays the same.
            const int cc = (cell & 0x0800) ? 7 - c : c;
            const int rr = (cell & 0x1000) ? 7 - r : r;
            frame.rect(at(x, s, cc), at(y, s, rr), s, s, ink ? style.color : *style.background);
        }
    }
}

Result<TextBlock> TextBlock::read(rom::Image image, std::uint32_t address) {
    auto command = TRY(rom::pointer(image, address));
    // The VDP command sits at the address, the width less one at +6 and the height less one at +8;
    // with 31 and 1, 64 bytes follow from +10.
    auto w = TRY(rom::word(image, std::size_t{address} + 6));
    auto h = TRY(rom::word(image, std::size_t{address} + 8));
    TextBlock block;
    block.vram = vram_address(command);
    block.width = std::size_t{w} + 1;
    block.height = std::size_t{h} + 1;
    const std::size_t start = std::size_t{address} + 10;
    const std::size_t n = block.width * block.height;
    // Comparing n with size - start keeps start + n from overflowing.
    if (start > image.size() || n > image.size() - start) return fail(fmt::format("text block ${:05X} truncated", address));
    block.bytes.assign(image.begin() + static_cast<std::ptrdiff_t>(start),
                       image.begin() + static_cast<std::ptrdiff_t>(start + n));
    return block;
}

std::string blank_zeros(std::uint32_t value, std::uint16_t digits) {
    // With 42 and 5 digits this gives "00042", shown as "   42"; with 123456 and 4 digits the
    // front is cut to "3456". A zero value comes out all blanks.
    std::string s = fmt::format("{:0{}}", value, digits);
    if (s.size() > digits) s.erase(0, s.size() - digits);
    for (char& ch : s) {
        if (ch != '0') break;
        ch = ' ';
    }
    return s;
}

}  // namespace text
