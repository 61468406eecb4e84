// The boot logo's drawing routines: letter art laid out as sprite cells, and
// the letters written as plane cells of solid tiles at several sizes.

#include "front/tohl_logo.hpp"

#include <algorithm>

namespace tohl_logo {

namespace {

// Cell words of the solid tiles 240..255 with priority, colour line 0.
constexpr std::uint16_t SOLID = 0x80F0;
// Cell words of the half-cell tiles 256..511.
constexpr std::uint16_t HALF = 0x8100;
constexpr std::uint16_t BAR_START = 0xC0BE;
constexpr std::array<std::uint16_t, 2> HALF_ROWS = {0xD42A, 0xF42A};  // plane A, plane B

}  // namespace

// Each chunk of 4 * height bytes is one pixel row of height 8-pixel units; unit u of row b goes to
// byte 4 * (b % 32) + 128u of band b / 32, bands 128 * height bytes apart, so every 32 rows become
// height columns of four cells. Height 4, row 5 of letter 1: b = 37, 512 + 20, unit 2 lands at
// 788.
void columns(std::span<const std::uint8_t> source, std::size_t height, std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), 0);
    const std::size_t chunk = 4 * height;
    if (chunk == 0) return;
    for (std::size_t b = 0; b * chunk < source.size(); ++b) {
        const std::size_t base = 128 * height * (b / 32) + 4 * (b % 32);
        // A short final chunk keeps only whole 4-byte units.
        const std::size_t units = std::min(chunk, source.size() - b * chunk) / 4;
        for (std::size_t u = 0; u < units; ++u) {
            const std::size_t at = base + 128 * u;
            // Units past the end of `out` are skipped and stay zero.
            if (at + 4 > out.size()) continue;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(b * chunk + 4 * u), 4,
                        out.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// Rows are 256 bytes apart, one row of the 128-cell plane, 8 cells each.
void Logo::bar(std::uint16_t word) {
    for (std::uint32_t r = 0; r < 32; ++r) {
        for (std::uint32_t c = 0; c < 8; ++c) video.vdp.write_word(static_cast<std::uint16_t>(BAR_START + 256 * r + 2 * c), word);
    }
}

std::array<std::uint16_t, 32> Logo::row_pixels(std::span<const std::uint8_t, 16> row) {
    std::array<std::uint16_t, 32> out{};
    for (std::size_t b = 0; b < row.size(); ++b) {
        // High nibble first; pixel colour c becomes tile 240 + c, solid in that colour, so byte
        // 0x3A gives 0x80F3 and 0x80FA.
        out[2 * b] = static_cast<std::uint16_t>(SOLID | row[b] >> 4);
        out[2 * b + 1] = static_cast<std::uint16_t>(SOLID | (row[b] & 15));
    }
    return out;
}

std::array<std::uint16_t, 64> Logo::zoom16(std::span<const std::uint8_t, 16> row) {
    std::array<std::uint16_t, 64> out{};
    const auto pixels = row_pixels(row);
    for (std::size_t p = 0; p < pixels.size(); ++p) out[2 * p] = out[2 * p + 1] = pixels[p];
    return out;
}

void Logo::cells(std::size_t src, std::uint16_t vram, std::uint16_t stride) {
    for (std::size_t r = 0; r < 32; ++r) {
        // Four blank cells either side of the 32 pixels.
        std::array<std::uint16_t, 40> line{};
        const auto pixels = row_pixels(letter_row(src + 16 * r));
        std::copy(pixels.begin(), pixels.end(), line.begin() + 4);
        // All 40 words are written, so the blank margins overwrite whatever lay beside the letter.
        for (std::size_t i = 0; i < line.size(); ++i) video.vdp.write_word(static_cast<std::uint16_t>(vram + 2 * i), line[i]);
        vram = static_cast<std::uint16_t>(vram + stride);
    }
}

void Logo::half_cells(std::size_t letter) {
    for (std::size_t row = 0; row < 16; ++row) {
        for (std::size_t h = 0; h < 2; ++h) {
            for (std::size_t c = 0; c < 16; ++c) {
                // h = 0 reads even letter row 2 * row and h = 1 the odd one; byte b picks half
                // tile 256 + b, whose left and right halves are b's two pixel colours.
                const std::uint8_t b = letters[512 * letter + 32 * row + 16 * h + c];
                video.vdp.write_word(static_cast<std::uint16_t>(HALF_ROWS[h] + 128 * row + 2 * c),
                                     static_cast<std::uint16_t>(HALF | b));
            }
        }
    }
}

void Logo::build_art(std::span<const std::uint8_t, LETTER_BYTES> letters, std::span<std::uint8_t, ZOOMED_BYTES> out) {
    std::size_t at = 0;
    for (std::size_t chunk = 0; chunk < LETTER_BYTES; chunk += 16) {
        std::array<std::uint8_t, 32> wide{};
        for (std::size_t i = 0; i < 16; ++i) {
            const std::uint8_t b = letters[chunk + i];
            // Each 4-bit pixel becomes a byte with it in both nibbles: 0x3A becomes 0x33, 0xAA;
            // 128 rows of 16 bytes, widened to 32 and written twice, fill all 8192 output bytes.
            wide[2 * i] = static_cast<std::uint8_t>((b >> 4) * 0x11);
            wide[2 * i + 1] = static_cast<std::uint8_t>((b & 15) * 0x11);
        }
        // Every row twice.
        for (std::size_t copy = 0; copy < 2; ++copy) {
            std::copy(wide.begin(), wide.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
            at += wide.size();
        }
    }
}

}  // namespace tohl_logo
