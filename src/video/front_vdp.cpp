// The front-end loaders and CRAM fades.

#include "video/front_vdp.hpp"
#include "base/fatal.hpp"

#include "cart/compression.hpp"
#include "video/render.hpp"
#include "base/try.hpp"
#include "video/text.hpp"

#include <fmt/format.h>

namespace front_vdp {

namespace {

// Passed as the size limit to every decoder call in this file.
constexpr std::size_t DECODE_LIMIT = 0x10000;

// Cells of a width x height map from decoded bytes; missing ones are 0.
std::vector<std::uint16_t> byte_cells(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::vector<std::uint16_t> cells(count);
    // Bytes past count are ignored and cells past the byte count stay 0; each byte becomes the low
    // half of its cell.
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i) cells[i] = bytes[i];
    return cells;
}

// Moves each of the three low nibbles by one step. Fading in, it moves toward target; fading out,
// toward 0. The top nibble of word is never carried into the result. Fading in, a nibble unequal
// to its target always goes up, wrapping 15 to 0. Example: word 0x0240 toward 0x0444 gives 0x0341.
std::uint16_t nibble_step(std::uint16_t word, std::uint16_t target, bool in) {
    std::uint16_t out = 0;
    for (unsigned shift = 0; shift < 12; shift += 4) {
        unsigned n = (static_cast<unsigned>(word) >> shift) & 15u;
        const unsigned t = (static_cast<unsigned>(target) >> shift) & 15u;
        if (in) {
            if (n != t) n = (n + 1) & 15u;
        } else if (n != 0) {
            n -= 1;
        }
        out = static_cast<std::uint16_t>(out | n << shift);
    }
    return out;
}

// Decoding and header reads come before the write, so a failure returns before VRAM is touched.
Result<void> decoded_tiles(FrontVdp& f, rom::Image image, std::uint32_t address, std::uint16_t tile, Decoder decode) {
    const auto bytes = TRY(block_tiles(image, address, decode));
    f.vdp.write_tiles(tile, bytes);
    return {};
}

}  // namespace

// Header layout: a long at address that text::vram_address turns into the VRAM target, then the
// base, width - 1 and height - 1 words at +4, +6 and +8. Map data follows at +10, and width and
// height are always at least 1.
Result<MapHeader> map_header(rom::Image image, std::uint32_t address) {
    auto command = TRY(rom::raw_pointer(image, address));
    auto rest = TRY((rom::words<3>(image, std::size_t{address} + 4)));
    return MapHeader{text::vram_address(command), rest[0], std::size_t{rest[1]} + 1, std::size_t{rest[2]} + 1};
}

Result<std::vector<std::uint16_t>> text_cells(rom::Image image, std::span<const std::uint8_t> text) {
    // Requiring all 256 map bytes up front lets any character code index the map without a
    // per-byte check.
    if (image.size() < FONT_MAP + 256) return fail("font map truncated");
    std::vector<std::uint16_t> cells;
    cells.reserve(text.size());
    for (const std::uint8_t ch : text) cells.push_back(image[FONT_MAP + ch]);
    return cells;
}

Result<std::array<std::array<std::uint16_t, 16>, 4>> palette_set(rom::Image image, std::uint16_t set) {
    std::array<std::array<std::uint16_t, 16>, 4> lines{};
    for (std::size_t k = 0; k < 4; ++k) {
        auto p = TRY(rom::byte(image, PALETTE_SETS + 4 * std::size_t{set} + k));
        auto words = TRY((rom::words<16>(image, PALETTES + 32 * std::size_t{p})));
        lines[k] = words;
    }
    return lines;
}

Result<std::uint32_t> art(rom::Image image, std::uint32_t bank, std::uint32_t entry) {
    // bank and entry are added unscaled, as byte offsets, to the bank table and to the table it
    // points at.
    auto table = TRY(rom::pointer(image, std::size_t{ART_BANKS} + bank));
    return rom::pointer(image, std::size_t{table} + entry);
}

std::vector<std::uint8_t> tiles(std::vector<std::uint8_t> decoded, std::uint16_t last) {
    // For example, last 3 gives exactly 128 bytes, padding short output with zeros and cutting
    // longer output.
    decoded.resize((std::size_t{last} + 1) * 32, 0);
    return decoded;
}

Result<std::vector<std::uint8_t>> block_tiles(rom::Image image, std::uint32_t address, Decoder decode) {
    auto decoded = TRY(decode(image, std::size_t{address} + 4, DECODE_LIMIT));
    // The word at address + 2 is the last tile index. The word at address itself is the
    // destination tile, which the *_tiles loaders read and this function does not.
    auto last = TRY(rom::word(image, std::size_t{address} + 2));
    return tiles(std::move(decoded.bytes), last);
}

Result<OneBpp> one_bpp(rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg) {
    auto tile = TRY(rom::word(image, address));
    auto count = TRY(rom::word(image, std::size_t{address} + 2));
    const std::size_t start = std::size_t{address} + 4;
    // count holds tiles - 1 and a 1-bit tile is 8 bytes, so count 1 reads 16 bytes.
    const std::size_t n = 8 * (std::size_t{count} + 1);
    // Testing start first keeps image.size() - start from wrapping.
    if (start > image.size() || n > image.size() - start) {
        return fail(fmt::format("1bpp art ${:06x} truncated", address));
    }
    OneBpp out{tile, std::vector<std::uint8_t>(4 * n)};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = image[start + i];
        // Each source byte gives four output bytes of two pixels each, most significant bit first,
        // so 8 source bytes make one 32-byte tile. Example: 0x80 with bg 0 and fg 15 gives 0xF0,
        // 0x00, 0x00, 0x00.
        for (unsigned pair = 0; pair < 4; ++pair) {
            const unsigned hi = (b >> (7 - 2 * pair)) & 1;
            const unsigned lo = (b >> (6 - 2 * pair)) & 1;
            out.bytes[4 * i + pair] = static_cast<std::uint8_t>((hi ? fg : bg) << 4 | ((lo ? fg : bg) & 15));
        }
    }
    return out;
}

Result<void> FrontVdp::one_bpp_tiles(rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg) {
    auto block = TRY(one_bpp(image, address, bg, fg));
    // The first glyph stays transparent over a coloured paper.
    if (bg != 0) std::fill_n(block.bytes.begin(), std::min<std::size_t>(32, block.bytes.size()), 0);
    // The block's own header word picks the destination tile.
    vdp.write_tiles(block.tile, block.bytes);
    return {};
}

Result<void> FrontVdp::kosinski_tiles(rom::Image image, std::uint32_t address) {
    // The destination is the block's first word; kosinski_tiles_at lets a caller put the same
    // block at another tile.
    auto tile = TRY(rom::word(image, address));
    return kosinski_tiles_at(image, address, tile);
}

Result<void> FrontVdp::kosinski_tiles_at(rom::Image image, std::uint32_t address, std::uint16_t tile) {
    return decoded_tiles(*this, image, address, tile, assets::kosinski);
}

Result<void> FrontVdp::lz_tiles(rom::Image image, std::uint32_t address) {
    auto tile = TRY(rom::word(image, address));
    return lz_tiles_at(image, address, tile);
}

Result<void> FrontVdp::lz_tiles_at(rom::Image image, std::uint32_t address, std::uint16_t tile) {
    return decoded_tiles(*this, image, address, tile, assets::corlith);
}

Result<void> FrontVdp::byte_map(rom::Image image, std::uint32_t address) {
    auto h = TRY(map_header(image, address));
    // Raw cell bytes follow the 10-byte header.
    const std::size_t start = std::size_t{address} + 10;
    const std::size_t n = h.width * h.height;
    // Width and height come from the image, so the whole map must fit before anything reaches
    // VRAM.
    if (start > image.size() || n > image.size() - start) {
        return fail(fmt::format("byte map ${:06x} truncated", address));
    }
    const std::vector<std::uint8_t> bytes(image.begin() + static_cast<std::ptrdiff_t>(start),
                                          image.begin() + static_cast<std::ptrdiff_t>(start + n));
    vdp.write_map(h.vram, h.width, h.base, byte_cells(bytes, n));
    return {};
}

Result<void> FrontVdp::lz_byte_map(rom::Image image, std::uint32_t address) {
    auto h = TRY(map_header(image, address));
    // Decoded output shorter than width x height leaves the remaining cells 0; longer output is
    // ignored.
    auto decoded = TRY(assets::corlith(image, std::size_t{address} + 10, DECODE_LIMIT));
    vdp.write_map(h.vram, h.width, h.base, byte_cells(decoded.bytes, h.width * h.height));
    return {};
}

Result<void> FrontVdp::lz_word_map(rom::Image image, std::uint32_t address) {
    auto h = TRY(map_header(image, address));
    return lz_words_to(image, address + 10, h.vram, h.base, h.width, h.height);
}

Result<void> FrontVdp::lz_words_to(rom::Image image, std::uint32_t address, std::uint16_t vram_address,
                                   std::uint16_t base, std::size_t width, std::size_t height) {
    auto decoded = TRY(assets::corlith(image, address, DECODE_LIMIT));
    std::vector<std::uint16_t> cells(width * height);
    const auto& b = decoded.bytes;
    // Cells are big-endian byte pairs. A trailing odd byte is dropped, and cells past the decoded
    // data stay 0.
    for (std::size_t i = 0; i < cells.size() && 2 * i + 1 < b.size(); ++i) {
        cells[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
    }
    vdp.write_map(vram_address, width, base, cells);
    return {};
}

void FrontVdp::clear_plane_a() {
    // Zeroes VRAM bytes $C000..$DFFF; clear_plane_b zeroes from $E000 to the end.
    std::fill(vdp.vram.begin() + 0xC000, vdp.vram.begin() + 0xE000, 0);
}

void FrontVdp::clear_plane_b() {
    std::fill(vdp.vram.begin() + 0xE000, vdp.vram.end(), 0);
}

void FrontVdp::fade_toward(std::size_t first, std::span<const std::uint16_t> colors) {
    // first equal to 64 passes and changes no entry; colors running past the end of CRAM are
    // clipped.
    if (first > cram.size()) fatal("assertion failed: first <= 64");
    for (std::size_t i = 0; i < colors.size() && first + i < cram.size(); ++i) {
        cram[first + i] = render::fade_step(cram[first + i], colors[i]);
    }
    cram_dirty = true;
}

bool FrontVdp::fade_in() {
    // With speed 3 only frames 0, 4, 8 and so on act. Skipped ticks return true, so a caller
    // waiting for false keeps going.
    if ((frame & speed) != 0) return true;
    bool differed = false;
    for (std::size_t i = 0; i < cram.size(); ++i) {
        // The test runs before the step, so the call that makes the last change still returns true
        // and only the next one returns false.
        if ((cram[i] & 0x0FFF) != (target[i] & 0x0FFF)) differed = true;
        cram[i] = nibble_step(cram[i], target[i], true);
    }
    cram_dirty = true;
    return differed;
}

bool FrontVdp::fade_out() {
    if ((frame & speed) != 0) return true;
    bool lit = false;
    for (std::uint16_t& w : cram) {
        // As in fade_in, the test runs before the step, so false comes one call after the last
        // change.
        if ((w & 0x0FFF) != 0) lit = true;
        w = nibble_step(w, 0, false);
    }
    cram_dirty = true;
    return lit;
}

bool FrontVdp::brighten(std::size_t first) {
    // Keeping first at or below 48 holds the 16 words inside the 64-entry CRAM.
    if (first > 48) fatal("assertion failed: first <= 48");
    bool changed = false;
    for (std::size_t i = first; i < first + 16; ++i) {
        const std::uint16_t next = render::fade_step(cram[i], 0x0FFF);
        // Unlike fade_in and fade_out, this reports whether this step changed anything, not
        // whether anything differed before it.
        changed = changed || next != cram[i];
        cram[i] = next;
    }
    cram_dirty = true;
    return changed;
}

void FrontVdp::commit() {
    // Sprites and scroll are handed over every tick, and CRAM only when a fade has marked it
    // dirty.
    vdp.sprites = sprites;
    // Both hscroll values go to every line, so the whole screen gets one scroll.
    for (auto& line : vdp.hscroll) line = hscroll;
    vdp.vscroll = vscroll;
    if (cram_dirty) {
        vdp.cram = cram;
        cram_dirty = false;
    }
    // Wraps to 0 after $FFFF.
    frame = static_cast<std::uint16_t>(frame + 1);
}

}  // namespace front_vdp
