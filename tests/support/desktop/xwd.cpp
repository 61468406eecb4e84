/*
 * Decodes an xwd window dump into RGB rows, top to bottom. parse_xwd reads the 25 big-endian
 * header words and rejects any dump it cannot index within its bytes. It then builds each pixel
 * from its bytes in the dump's byte order and scales each channel by its mask. read_xwd only loads
 * a file and hands its bytes to parse_xwd.
 */
#include "support/desktop/xwd.hpp"

#include <fmt/format.h>

#include <bit>

#include "base/file_io.hpp"

namespace support {

namespace {

// The header's fields, 32-bit big-endian words, in file order.
enum Field : std::size_t {
    HEADER_SIZE, FILE_VERSION, PIXMAP_FORMAT, PIXMAP_DEPTH, WIDTH, HEIGHT, X_OFFSET, IMAGE_BYTE_ORDER, BITMAP_UNIT,
    BIT_ORDER, BITMAP_PAD, BITS_PER_PIXEL, BYTES_PER_LINE, VISUAL_CLASS, RED_MASK, GREEN_MASK, BLUE_MASK,
    // Words 20 to 24 are read but have no name; FIELDS also sets the 100-byte minimum header.
    BITS_PER_RGB, COLORMAP_ENTRIES, NCOLORS, FIELDS = 25,
};
constexpr std::uint32_t ZPIXMAP = 2;
constexpr std::size_t COLOR_SIZE = 12;

// Scales a masked channel to 0..255 by the mask's own width. Mask 0xFF0000 on pixel 0x808080 gives
// 0x80 over 0xFF, so 128. A 5-bit mask 0xF800 at its top value 31 gives 255. A zero mask gives 0.
// The 64-bit product keeps a full 32-bit channel times 255 from overflowing.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const std::uint64_t shifted = (pixel & mask) >> std::countr_zero(mask);
    const std::uint64_t top = mask >> std::countr_zero(mask);
    return static_cast<std::uint8_t>(shifted * 255u / top);
}

}  // namespace

Result<XwdImage> parse_xwd(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4 * FIELDS) return fail("xwd: truncated header");
    std::array<std::uint32_t, FIELDS> h{};
    for (std::size_t i = 0; i < FIELDS; ++i) {
        h[i] = std::uint32_t{bytes[4 * i]} << 24 | std::uint32_t{bytes[4 * i + 1]} << 16 |
               std::uint32_t{bytes[4 * i + 2]} << 8 | std::uint32_t{bytes[4 * i + 3]};
    }
    if (h[FILE_VERSION] != 7) return fail(fmt::format("xwd: version {}", h[FILE_VERSION]));
    if (h[PIXMAP_FORMAT] != ZPIXMAP) return fail("xwd: not a ZPixmap");
    if (h[BITS_PER_PIXEL] != 24 && h[BITS_PER_PIXEL] != 32)
        return fail(fmt::format("xwd: {} bits a pixel", h[BITS_PER_PIXEL]));
    if (h[WIDTH] == 0 || h[HEIGHT] == 0 || h[WIDTH] > 16384 || h[HEIGHT] > 16384) return fail("xwd: bad size");
    const std::size_t per_pixel = h[BITS_PER_PIXEL] / 8;
    const std::size_t line = h[BYTES_PER_LINE];
    if (line < per_pixel * h[WIDTH]) return fail("xwd: lines too short");
    // This is summed in std::size_t, so a huge header size or colour count lands past the end
    // instead of wrapping into range.
    const std::size_t start = std::size_t{h[HEADER_SIZE]} + std::size_t{h[NCOLORS]} * COLOR_SIZE;
    if (h[HEADER_SIZE] < 4 * FIELDS) return fail("xwd: bad header size");
    // Dividing, rather than multiplying line by height, avoids overflow, and line is at least 3
    // here. Each line must be whole, its padding included.
    if (start > bytes.size() || (bytes.size() - start) / line < h[HEIGHT]) return fail("xwd: truncated pixels");

    XwdImage image;
    image.width = h[WIDTH];
    image.height = h[HEIGHT];
    image.pixels.reserve(std::size_t{image.width} * image.height);
    // With byte order 1 the first byte is the highest: 24-bit bytes FF 00 00 read as 0xFF0000, and
    // in any other order as 0x0000FF.
    const bool msb = h[IMAGE_BYTE_ORDER] == 1;
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = bytes.data() + start + y * line + x * per_pixel;
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < per_pixel; ++b) {
                const std::size_t shift = 8 * (msb ? per_pixel - 1 - b : b);
                pixel |= std::uint32_t{p[b]} << shift;
            }
            image.pixels.push_back(
                {channel(pixel, h[RED_MASK]), channel(pixel, h[GREEN_MASK]), channel(pixel, h[BLUE_MASK])});
        }
    }
    return image;
}

Result<XwdImage> read_xwd(const std::filesystem::path& path) {
    // The 2^28-byte (256 MiB) bound is passed along; a read error comes back as the result's
    // message, like a parse failure.
    auto bytes = file_io::read_bounded(path, std::size_t{1} << 28, "too large");
    if (!bytes) return fail(bytes.error());
    return parse_xwd(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

}  // namespace support
