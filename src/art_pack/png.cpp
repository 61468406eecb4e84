#include "art_pack/png.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/file_io.hpp"
#include "base/try.hpp"

namespace art_pack {
namespace {

// What libpng's callbacks reach, reading or writing. Trivially destructible,
// because libpng leaves its frames by longjmp; messages are copied into it
// before the jump.
struct Reader {
    char message[256];
    std::size_t held;  // bytes libpng holds right now
    const std::uint8_t* data;  // the PNG in memory, or
    std::size_t size;
    std::size_t offset;
    std::FILE* file;  // the PNG file, read or written
};

constexpr std::size_t BLOCK_HEADER = alignof(std::max_align_t);

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng's allocations, counted against PNG_READER_MEMORY; a refused one
// ends decoding with libpng's "Out of memory".
png_voidp allocate(png_structp png, png_alloc_size_t size) {
    auto* reader = static_cast<Reader*>(png_get_mem_ptr(png));
    if (size > PNG_READER_MEMORY - reader->held) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + BLOCK_HEADER));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    reader->held += size;
    return block + BLOCK_HEADER;
}

void release(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    auto* reader = static_cast<Reader*>(png_get_mem_ptr(png));
    auto* block = static_cast<unsigned char*>(pointer) - BLOCK_HEADER;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    reader->held -= size;
    std::free(block);
}

void read_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) png_error(png, "Read Error");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

void read_file(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (std::fread(out, 1, count, reader->file) == count) return;
    const int error = errno;
    if (std::ferror(reader->file)) png_error(png, std::strerror(error));
    png_error(png, "Read Error");
}

void write_file(png_structp png, png_bytep data, png_size_t count) {
    auto* writer = static_cast<Reader*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, count, writer->file) != count) png_error(png, std::strerror(errno));
}

void flush_file(png_structp png) {
    auto* writer = static_cast<Reader*>(png_get_io_ptr(png));
    if (std::fflush(writer->file) != 0) png_error(png, std::strerror(errno));
}

// Runs one stretch of libpng calls; false when libpng reported an error. Only
// trivially destructible objects live between here and libpng's longjmp.
using Step = void (*)(png_structp, png_infop, void*);
bool guarded(png_structp png, png_infop info, Step step, void* argument) {
    if (setjmp(png_jmpbuf(png))) return false;
    step(png, info, argument);
    return true;
}

struct Handles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    explicit Handles(bool writes = false) : writing(writes) {}
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        if (!png) return;
        if (writing) {
            png_destroy_write_struct(&png, info ? &info : nullptr);
        } else {
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        }
    }
};

// What the encoding step hands libpng: the image's size and rows.
struct Encoding {
    std::uint32_t width;
    std::uint32_t height;
    png_bytepp rows;
};

Result<void> encode(Reader& writer, const Encoding& encoding) {
    Handles h(true);
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, on_error, on_warning);
    if (!h.png) return fail("Out of memory");
    h.info = png_create_info_struct(h.png);
    if (!h.info) return fail("Out of memory");
    png_set_write_fn(h.png, &writer, write_file, flush_file);
    const Step steps = [](png_structp png, png_infop info, void* argument) {
        const auto* e = static_cast<const Encoding*>(argument);
        // Sheets are enlarged by whole factors, so rows repeat: the "up"
        // filter turns each repeat into zeros, for smaller files in a fraction
        // of the time the adaptive choice between all five filters takes.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_IHDR(png, info, e->width, e->height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, e->rows);
        png_write_end(png, info);
    };
    if (!guarded(h.png, h.info, steps, const_cast<Encoding*>(&encoding))) return fail(writer.message);
    return {};
}

Result<DecodedPng> decode(Reader& reader) {
    Handles h;
    h.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning, &reader, allocate,
                                     release);
    if (!h.png) return fail(reader.message[0] ? reader.message : "Out of memory");
    h.info = png_create_info_struct(h.png);
    if (!h.info) return fail("Out of memory");
    png_set_read_fn(h.png, &reader, reader.file ? read_file : read_memory);
    // The pixel limit below is the rule; libpng's own default limit of a
    // million pixels a side would refuse long narrow images it allows.
    png_set_user_limits(h.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(h.png, PNG_READER_MEMORY);

    if (!guarded(h.png, h.info, [](png_structp png, png_infop info, void*) { png_read_info(png, info); }, nullptr)) {
        return fail(reader.message);
    }
    const std::uint32_t width = png_get_image_width(h.png, h.info);
    const std::uint32_t height = png_get_image_height(h.png, h.info);
    if (std::uint64_t{width} * height > PNG_PIXEL_LIMIT) return fail("PNG exceeds 64 MiB decoded RGBA size");

    // Expansion (palette to RGB, grey below 8 bits to 8 bits, a transparency
    // chunk to alpha) and 16-bit samples cut to their high byte; then grey
    // widened to RGB and opaque alpha added where there is none, so every
    // form arrives as 8-bit RGBA: v -> v v v 255, v a -> v v v a, r g b -> r g b 255.
    const Step transforms = [](png_structp png, png_infop info, void*) {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
    };
    if (!guarded(h.png, h.info, transforms, nullptr)) return fail(reader.message);
    if (png_get_rowbytes(h.png, h.info) != std::size_t{width} * 4 || png_get_bit_depth(h.png, h.info) != 8) {
        return fail("PNG transformation did not give 8-bit RGBA");
    }

    DecodedPng decoded{width, height, std::vector<Rgba>(std::size_t{width} * height)};
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y) rows[y] = decoded.pixels[y * width].data();
    const Step image = [](png_structp png, png_infop, void* argument) {
        png_read_image(png, static_cast<png_bytepp>(argument));
    };
    if (!guarded(h.png, h.info, image, rows.data())) return fail(reader.message);
    return decoded;
}

}  // namespace

Result<DecodedPng> decode_png(std::span<const std::uint8_t> bytes) {
    Reader reader{};
    reader.data = bytes.data();
    reader.size = bytes.size();
    return decode(reader);
}

Result<DecodedPng> read_png(const std::filesystem::path& path) {
    // Opening without waiting: a FIFO then reads as empty instead of blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(file_io::system_text(errno));
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        return fail(file_io::system_text(error));
    }
    const auto close = [](std::FILE* f) { std::fclose(f); };
    const std::unique_ptr<std::FILE, decltype(close)> owner(file, close);
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    Reader reader{};
    reader.file = file;
    return decode(reader);
}

Result<void> write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                       std::span<const Rgba> pixels) {
    if (pixels.size() != std::size_t{width} * height) return fail("PNG pixels do not match the image size");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(file_io::system_text(errno));
    const auto close = [](std::FILE* f) { std::fclose(f); };
    std::unique_ptr<std::FILE, decltype(close)> owner(file, close);
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    std::vector<png_bytep> rows(height);
    // libpng takes rows as writable pointers but only reads them.
    auto* first = const_cast<std::uint8_t*>(pixels.empty() ? nullptr : pixels.front().data());
    for (std::size_t y = 0; y < height; ++y) rows[y] = first + y * std::size_t{width} * 4;
    Reader writer{};
    writer.file = file;
    TRY(encode(writer, Encoding{width, height, rows.data()}));
    if (std::fclose(owner.release()) != 0) return fail(file_io::system_text(errno));
    return {};
}

}  // namespace art_pack
