/*
 * Writes PNG fixtures into strings. `encode_png` drives libpng with in-memory write callbacks,
 * honouring the image's bit depth, colour type, interlacing, palette and transparency. `rgba_png`
 * flattens colour values into byte rows for it. `png_header_only` builds the byte stream by hand,
 * producing a signature, a valid-looking header and an empty data chunk with no image data.
 */
#include "support/art_pack/png_writer.hpp"

#include <zlib.h>

#include <stdexcept>

namespace support {
namespace {

// libpng hands each encoded block here. The io pointer is the output string registered in
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// There is nothing to flush because everything goes straight into a string.
void flush(png_structp) {}

// Writes the value big-endian, most significant byte first, as PNG requires.
void put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// A chunk is length, type, data, then a CRC-32 taken over the type and data but not the length.
void chunk(std::string& out, const std::string& type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encode_png(const PngImage& image) {
    // Everything with a destructor exists before setjmp, so a jump back from
    // libpng skips none of them.
    std::string out;
    std::vector<png_color> palette;
    for (const auto& c : image.palette) palette.push_back(png_color{c[0], c[1], c[2]});
    png_color_16 transparent{};
    if (image.transparent) {
        // For grey images libpng reads only the gray field, which takes the first component.
        transparent.gray = (*image.transparent)[0];
        transparent.red = (*image.transparent)[0];
        transparent.green = (*image.transparent)[1];
        transparent.blue = (*image.transparent)[2];
    }
    // This is a copy, because libpng takes non-const row pointers.
    std::vector<std::uint8_t> data = image.rows;
    // Every row is assumed to be the same size. For example, 24 bytes over 2 rows gives a stride
    // of 12.
    const std::size_t stride = data.size() / image.height;
    std::vector<png_bytep> rows(image.height);
    for (std::size_t y = 0; y < image.height; ++y) rows[y] = data.data() + y * stride;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The struct is freed before the exception
    // replaces the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, image.width, image.height, image.bit_depth, image.color_type,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // tRNS is written only when there is palette alpha or a transparent colour. Each part is
    // passed only if present.
    if (!image.palette_alpha.empty() || image.transparent) {
        png_set_tRNS(png, info, image.palette_alpha.empty() ? nullptr : image.palette_alpha.data(),
                     static_cast<int>(image.palette_alpha.size()), image.transparent ? &transparent : nullptr);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string rgba_png(std::uint32_t width, std::uint32_t height, const std::vector<art_pack::Rgba>& pixels,
                     bool interlaced) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.interlaced = interlaced;
    // Each pixel's channels are appended in order, row by row from the top.
    for (const auto& p : pixels) image.rows.insert(image.rows.end(), p.begin(), p.end());
    return encode_png(image);
}

std::string png_header_only(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, width);
    put32(header, height);
    header += static_cast<char>(bit_depth);
    header += static_cast<char>(color_type);
    // Compression, filter and interlace method bytes are all zero.
    header += std::string(3, '\0');
    chunk(out, "IHDR", header);
    // The data chunk is empty, so a reader gets the header but no pixels to decode.
    chunk(out, "IDAT", "");
    chunk(out, "IEND", "");
    return out;
}

}  // namespace support
