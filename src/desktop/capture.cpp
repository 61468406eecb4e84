/*
 * Saves RGB24 pixels as PNG files under names that never overwrite an existing file, and runs that
 * save on a worker thread. save_png checks the buffer size and creates the folder. It then claims
 * a name with an exclusive create and hands the descriptor to write_png, which drives libpng
 * through encode; a failed write deletes the half-written file. Capture::request reads the pixels
 * on the calling thread and passes a job to start, which runs it in run_writer on its own thread
 * and delivers the result through a promise. poll or finish later takes the single Pending, joins
 * the thread and turns the result into text.
 */
#include "desktop/capture.hpp"

#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/checked.hpp"
#include "base/file_io.hpp"

namespace desktop::capture {
namespace {

// How many numbered names are tried for one stamp: suffixes 0 through 999.
constexpr unsigned ATTEMPTS = 1000;

// What libpng's error handler reaches. Trivially destructible: libpng leaves
// its frames by longjmp, and the message is copied here before the jump.
struct PngError {
    // Fixed size so the struct survives a longjmp; snprintf cuts longer messages to 255 characters
    // plus the terminator.
    char message[256];
};

// libpng calls this on any error. The text goes into the PngError registered as the error pointer,
// then control jumps back to the setjmp in encode, so this never returns.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message != nullptr ? message : "PNG error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a write.
void on_warning(png_structp, png_const_charp) {}

struct Image {
    std::uint32_t width;
    std::uint32_t height;
    const std::uint8_t* rgb;
};

// Header, image data and end; false when libpng reported an error. Nothing
// with a destructor lives here, for libpng's longjmp skips destructors.
bool encode(png_structp png, png_infop info, std::FILE* file, const Image& image) {
    // setjmp returns nonzero only when on_error jumps back here, and the caller then cleans up.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Bytes per row. For example, 320 pixels wide gives 960 bytes; size_t keeps large widths from
    // wrapping.
    const std::size_t stride = std::size_t{image.width} * 3;
    for (std::size_t y = 0; y < image.height; ++y) png_write_row(png, image.rgb + y * stride);
    png_write_end(png, nullptr);
    return true;
}

// Writes the PNG to the freshly created file and closes it.
Result<void> write_png(int fd, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
    // On success the FILE owns fd, so fclose closes both. On failure fd is still open and must be
    // closed here.
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // errno is saved before close can overwrite it.
        const int error = errno;
        close(fd);
        return fail(file_io::system_text(error));
    }
    PngError error{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool created = info != nullptr;
    const bool written = created && encode(png, info, file, Image{width, height, pixels.data()});
    // Runs whether or not encoding succeeded, and before fclose. info is passed only when it
    // exists.
    if (png != nullptr) png_destroy_write_struct(&png, created ? &info : nullptr);
    if (!written) {
        std::fclose(file);
        // With no structs created, libpng never wrote a message, so a fixed text stands in.
        return fail(created ? std::string(error.message) : std::string("Out of memory"));
    }
    // Buffered bytes reach the disk here; a full disk may first show now.
    if (std::fclose(file) != 0) return fail(file_io::system_text(errno));
    return {};
}

// The "screenshot" thread's body: the outcome goes to the main thread when
// this thread ends. Should the job throw, the promise dies unsent and the
// main thread hears that the writer stopped.
void run_writer(std::promise<Result<std::filesystem::path>> sending, const Capture::Writer& writer) {
#if defined(__APPLE__)
    pthread_setname_np("screenshot");
#else
    pthread_setname_np(pthread_self(), "screenshot");
#endif
    try {
        // The future becomes ready only as this thread exits. If writer() throws, the promise is
        // destroyed unset and the future reports a broken promise.
        sending.set_value_at_thread_exit(writer());
    } catch (...) {
    }
}

}  // namespace

Stamp stamp_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // A clock before the epoch gives 0 rather than a wrapped huge number.
    return Stamp{ns > 0 ? static_cast<std::uint64_t>(ns) : 0, static_cast<std::uint64_t>(getpid())};
}

std::string file_name(const Stamp& stamp, unsigned attempt) {
    return fmt::format("tavrel-{}-{}-{}.png", stamp.unix_ns, stamp.pid, attempt);
}

Result<std::filesystem::path> save_png(const std::filesystem::path& folder, std::uint32_t width,
                                       std::uint32_t height, std::span<const std::uint8_t> pixels) {
    return save_png(folder, width, height, pixels, stamp_now());
}

Result<std::filesystem::path> save_png(const std::filesystem::path& folder, std::uint32_t width,
                                       std::uint32_t height, std::span<const std::uint8_t> pixels,
                                       const Stamp& stamp) {
    // An empty result counts as a size mismatch. For example, 320 by 224 needs exactly 215040
    // bytes.
    const auto count = checked::mul(width, height);
    if (!count || checked::mul(*count, 3) != pixels.size()) return fail("Screenshot pixels do not match the image size");
    if (auto made = file_io::make_folders(folder); !made) return fail(std::move(made).error());
    // O_EXCL fails with EEXIST when the name is taken, so two saves with the same stamp never
    // share a file; the next suffix is tried.
    for (unsigned attempt = 0; attempt < ATTEMPTS; ++attempt) {
        std::filesystem::path path = folder / file_name(stamp, attempt);
        // Read-write for everyone, less the process's file-creation mask.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            // Any error other than a taken name ends the search at once.
            return fail(file_io::system_text(errno));
        }
        if (auto written = write_png(fd, width, height, pixels); !written) {
            std::error_code ec;
            // The non-throwing overload, so a failed removal still returns the write's own error.
            std::filesystem::remove(path, ec);
            return fail(std::move(written).error());
        }
        return path;
    }
    return fail("Screenshot filename space exhausted");
}

// Joins any writer thread. Destroying a joinable std::thread would terminate the program.
Capture::~Capture() { finish(); }

Result<void> Capture::request(SDL_Renderer* renderer, const presentation::Rect& rect,
                              const std::filesystem::path& folder) {
    // Checked before the readback so no pixels are copied for a request that is refused anyway.
    if (in_flight()) return fail("A screenshot is still being saved");
    const SDL_Rect area = rect.sdl();
    // Row pitch is area.w * 3 with no padding, matching the buffer size computed here.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) * 3);
    if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGB24, pixels.data(), area.w * 3) != 0) {
        return fail(SDL_GetError());
    }
    const auto width = static_cast<std::uint32_t>(area.w);
    const auto height = static_cast<std::uint32_t>(area.h);
    // The job owns copies of folder and pixels, so the caller can keep drawing while the thread
    // writes.
    return start([folder, width, height, pixels = std::move(pixels)]() -> Result<std::filesystem::path> {
        auto saved = save_png(folder, width, height, pixels);
        if (!saved) return fail(fmt::format("Could not save screenshot in {}: {}", folder.string(), saved.error()));
        return saved;
    });
}

Result<void> Capture::start(Writer writer) {
    if (in_flight()) return fail("A screenshot is still being saved");
    std::promise<Result<std::filesystem::path>> sending;
    auto receiving = sending.get_future();
    try {
        // The thread takes ownership of the promise. If the thread cannot start, the error text is
        // returned and pending_ stays empty.
        std::thread thread(run_writer, std::move(sending), std::move(writer));
        pending_.emplace(Pending{std::move(receiving), std::move(thread)});
    } catch (const std::system_error& e) {
        return fail(e.code().message());
    }
    return {};
}

std::optional<std::string> Capture::poll() {
    // A zero wait makes this a check that never blocks.
    if (!pending_ || pending_->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    // pending_ is cleared before join and get, so in_flight() is false afterwards even if get
    // throws.
    Pending done = std::move(*pending_);
    pending_.reset();
    // The value is set only at thread exit, so this join waits at most for the thread to finish
    // exiting.
    done.writer.join();
    try {
        auto saved = done.result.get();
        if (!saved) return std::move(saved).error();
        return fmt::format("Screenshot saved: {}", saved->string());
    } catch (const std::future_error&) {
        return "Screenshot writer stopped unexpectedly";
    }
}

void Capture::finish() {
    // With nothing in flight this returns at once, so the destructor can call it again after an
    // explicit finish.
    if (!pending_) return;
    Pending done = std::move(*pending_);
    pending_.reset();
    // Unlike poll, this blocks until the write is complete.
    done.writer.join();
    try {
        auto saved = done.result.get();
        if (saved) {
            fmt::print(stderr, "Screenshot saved: {}\n", saved->string());
        } else {
            fmt::print(stderr, "{}\n", saved.error());
        }
    } catch (const std::future_error& e) {
        fmt::print(stderr, "Screenshot writer: {}\n", e.code().message());
    }
}

}  // namespace desktop::capture
