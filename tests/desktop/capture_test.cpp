// Screenshots: the PNG writer with its names and failures, the writer thread
// and its outcomes, and the picture as shown in a real GL window.

#include "desktop/capture.hpp"

#include <gtest/gtest.h>

#include <png.h>
#include <pthread.h>
#include <sys/stat.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop/transfer.hpp"
#include "support/common/process.hpp"
#include "support/desktop/gl_window.hpp"

namespace {

namespace fs = std::filesystem;
using desktop::capture::Capture;
using desktop::capture::Stamp;
using desktop::capture::save_png;

// A fixed clock reading in nanoseconds and a fixed process id, so every expected file name can be
// spelled out in full. Attempt 0 gives tavrel-1700000000123456789-4242-0.png.
constexpr Stamp STAMP{1700000000123456789, 4242};

// A decoded image: its width and height, and rgb packed row after row at 3 bytes a pixel, so pixel
// (x, y) starts at (y * width + x) * 3.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// The file as libpng reads it, converted to RGB24.
Decoded read_png(const fs::path& path) {
    // The simplified libpng API needs a zeroed png_image with version set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    // Set after begin_read has filled in the file's own format, so finish_read converts to 8-bit
    // RGB. PNG_IMAGE_SIZE below then sizes the buffer as width * height * 3.
    image.format = PNG_FORMAT_RGB;
    Decoded decoded{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 lets libpng use the packed stride, which matches the layout Decoded
    // promises.
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    return decoded;
}

// Pixel (x, y) is (x * 17, y * 29, x ^ y), each truncated to 8 bits, so neighbouring pixels differ
// and any shift or swap shows up. For example, (3, 2) gives 51, 58, 1.
std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(x * 17));
            rgb.push_back(static_cast<std::uint8_t>(y * 29));
            rgb.push_back(static_cast<std::uint8_t>(x ^ y));
        }
    }
    return rgb;
}

// Lists one folder without recursing, in no fixed order. The tests only use the count or a single
// entry.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// Creates or truncates the file and writes "taken", so a test can later prove the file was not
// overwritten.
void touch(const fs::path& path) { std::ofstream(path) << "taken"; }

// The process's file-creation mask for one scope.
class Umask {
public:
    // umask returns the previous mask, which the destructor puts back. Copying is deleted so the
    // mask is restored exactly once.
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

TEST(SavePng, NamesTheFileAfterTheClockAndProcess) {
    // The attempt number comes last, after the nanoseconds and the process id. The second case
    // shows small values are written without padding.
    EXPECT_EQ(desktop::capture::file_name(STAMP, 0), "tavrel-1700000000123456789-4242-0.png");
    EXPECT_EQ(desktop::capture::file_name({0, 1}, 999), "tavrel-0-1-999.png");
}

TEST(SavePng, WritesTheRgbPixelsInNewFolders) {
    const support::TempDir dir;
    const fs::path folder = dir / "a" / "screenshots";
    const auto pixels = gradient(7, 5);
    // Under mask 027 a file created with mode 0666 ends up 0666 & ~027 = 0640, which the
    // permissions check below expects. The folders "a" and "screenshots" do not exist yet and must
    // be made.
    const Umask mask(027);
    const auto saved = save_png(folder, 7, 5, pixels, STAMP);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(*saved, folder / "tavrel-1700000000123456789-4242-0.png");
    EXPECT_EQ(fs::status(*saved).permissions(), fs::perms(0640));
    const Decoded decoded = read_png(*saved);
    EXPECT_EQ(decoded.width, 7u);
    EXPECT_EQ(decoded.height, 5u);
    // The bytes must survive the round trip exactly, with no conversion or loss.
    EXPECT_TRUE(decoded.rgb == pixels);
}

TEST(SavePng, TakesTheFirstFreeName) {
    const support::TempDir dir;
    // Attempts 0 and 1 are taken, so the writer must pass over both and settle on attempt 2.
    touch(dir / desktop::capture::file_name(STAMP, 0));
    touch(dir / desktop::capture::file_name(STAMP, 1));
    const auto saved = save_png(dir.path(), 2, 2, gradient(2, 2), STAMP);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(saved->filename(), "tavrel-1700000000123456789-4242-2.png");
    // The names taken before are left alone.
    EXPECT_EQ(support::read_file(dir / desktop::capture::file_name(STAMP, 0)), "taken");
}

TEST(SavePng, AllThousandNamesTaken) {
    const support::TempDir dir;
    // Fills attempts 0 through 999, every name this stamp can give.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) touch(dir / desktop::capture::file_name(STAMP, attempt));
    const auto saved = save_png(dir.path(), 2, 2, gradient(2, 2), STAMP);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Screenshot filename space exhausted");
    // Still exactly the 1000 touched files: the failed save created nothing.
    EXPECT_EQ(files_in(dir.path()).size(), 1000u);
    // Another nanosecond has names again.
    EXPECT_TRUE(save_png(dir.path(), 2, 2, gradient(2, 2), {STAMP.unix_ns + 1, STAMP.pid}).has_value());
}

TEST(SavePng, FailuresLeaveNoFileBehind) {
    const support::TempDir dir;
    touch(dir / "file");
    struct Case {
        const char* name;
        fs::path folder;
        std::uint32_t width;
        std::uint32_t height;
        // The length of the pixel buffer handed over. A 2 x 2 image needs exactly 12.
        std::size_t bytes;
        const char* error;  // none: the system's or the PNG writer's own text
    };
    // The first two cases fail on the folder and the last fails inside the PNG writer, so their
    // text is not fixed. The middle three are caught by the size check.
    const Case cases[] = {
        {"folder is a file", dir / "file", 2, 2, 12, nullptr},
        {"folder below a file", dir / "file" / "shots", 2, 2, 12, nullptr},
        {"fewer bytes than pixels", dir / "short", 2, 2, 11, "Screenshot pixels do not match the image size"},
        {"more bytes than pixels", dir / "long", 2, 2, 13, "Screenshot pixels do not match the image size"},
        {"size overflows", dir / "huge", 0xFFFFFFFF, 0xFFFFFFFF, 3, "Screenshot pixels do not match the image size"},
        // The file exists before the PNG writer refuses the header.
        {"zero width", dir / "empty", 0, 4, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> pixels(c.bytes, 0x55);
        // A lone SCOPED_TRACE names the failing case, because ASSERT_FALSE ends the whole test on
        // the first failure.
        const auto saved = save_png(c.folder, c.width, c.height, pixels, STAMP);
        ASSERT_FALSE(saved.has_value());
        if (c.error != nullptr) {
            EXPECT_EQ(saved.error(), c.error);
        } else {
            EXPECT_FALSE(saved.error().empty());
            EXPECT_NE(saved.error(), "Screenshot pixels do not match the image size");
        }
        // When the check failed before any folder was made, there is nothing to list. Where a
        // folder does exist, it must hold no partial file.
        if (fs::is_directory(c.folder)) {
            EXPECT_TRUE(files_in(c.folder).empty());
        }
    }
    // The blocking file is neither replaced nor written into.
    EXPECT_EQ(support::read_file(dir / "file"), "taken");
}

// A software renderer whose picture is a known 6 x 4 gradient.
class SoftwareCanvas {
public:
    // A 6 x 4 RGBA8888 surface where pixel (x, y) is (x * 40, y * 60, 90). For example, (5, 3)
    // gives 200, 180, 90, and every value stays below 256.
    SoftwareCanvas() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGBA8888);
        if (surface_ == nullptr) throw std::runtime_error(SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_ == nullptr) throw std::runtime_error(SDL_GetError());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                SDL_SetRenderDrawColor(renderer_, static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                                       90, 255);
                SDL_RenderDrawPoint(renderer_, x, y);
            }
        }
    }
    // The renderer draws into the surface, so it is destroyed first.
    ~SoftwareCanvas() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Polls as the loop does, each pass without waiting, until an outcome comes.
// The writer's report, waited for up to a minute by the clock: a loaded
// machine may keep the writer thread waiting, but never that long.
std::optional<std::string> poll_until_done(Capture& capture) {
    // poll returns at once, so the loop re-checks every 5 ms until a message arrives or the
    // steady-clock minute runs out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto message = capture.poll()) return message;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On timeout the caller gets nullopt, and its has_value or equality check fails.
    return std::nullopt;
}

TEST(Capture, SavesTheRectangleAsShown) {
    const support::TempDir dir;
    const SoftwareCanvas canvas;
    Capture capture;
    // Before any request there is nothing to report.
    EXPECT_EQ(capture.poll(), std::nullopt);
    // The rectangle {1, 2, 4, 2} selects canvas columns 1 to 4 and rows 2 to 3. That offset is why
    // the expected values below are (x + 1) * 40 and (y + 2) * 60.
    ASSERT_TRUE(capture.request(canvas.renderer(), {1, 2, 4, 2}, dir / "shots").has_value());
    const auto message = poll_until_done(capture);
    ASSERT_TRUE(message.has_value());
    // Once the outcome has been polled, the capture is free again.
    EXPECT_FALSE(capture.in_flight());
    const auto files = files_in(dir / "shots");
    ASSERT_EQ(files.size(), 1u);
    // The success message carries the full path of the file written.
    EXPECT_EQ(*message, "Screenshot saved: " + files[0].string());
    EXPECT_TRUE(files[0].filename().string().starts_with("tavrel-"));
    const Decoded decoded = read_png(files[0]);
    ASSERT_EQ(decoded.width, 4u);
    ASSERT_EQ(decoded.height, 2u);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::size_t at = (y * 4 + x) * 3;
            // Screenshot pixel (0, 0) is canvas pixel (1, 2), that is 40, 120, 90.
            EXPECT_EQ(decoded.rgb[at], (x + 1) * 40);
            EXPECT_EQ(decoded.rgb[at + 1], (y + 2) * 60);
            EXPECT_EQ(decoded.rgb[at + 2], 90);
        }
    }
}

TEST(Capture, OneInFlightAtATime) {
    const support::TempDir dir;
    const SoftwareCanvas canvas;
    Capture capture;
    // The promise holds the writer inside its job until the test releases it. The second promise
    // reports the thread's name from inside that thread.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::string> thread_name;
    auto named = thread_name.get_future();
    ASSERT_TRUE(capture
                    .start([&thread_name, released]() -> Result<fs::path> {
                        // Linux thread names are at most 15 characters plus the terminator, hence
                        // 16 bytes.
                        char name[16] = {};
                        pthread_getname_np(pthread_self(), name, sizeof name);
                        thread_name.set_value(name);
                        released.wait();
                        return fs::path("first.png");
                    })
                    .has_value());
    // get blocks until the job is running, so the capture is surely busy for the checks below.
    EXPECT_EQ(named.get(), "screenshot");

    // The game goes on meanwhile: nothing to report, and no second one.
    EXPECT_EQ(capture.poll(), std::nullopt);
    EXPECT_TRUE(capture.in_flight());
    // While the first job is held, a real request is refused and writes nothing.
    const auto second = capture.request(canvas.renderer(), {0, 0, 6, 4}, dir.path());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "A screenshot is still being saved");
    EXPECT_TRUE(files_in(dir.path()).empty());

    release.set_value();
    // The message repeats the path exactly as the job returned it.
    EXPECT_EQ(poll_until_done(capture), "Screenshot saved: first.png");
    EXPECT_TRUE(capture.request(canvas.renderer(), {0, 0, 6, 4}, dir.path()).has_value());
    // finish blocks on the writer and prints its outcome to stderr with a newline, instead of
    // leaving it for poll.
    testing::internal::CaptureStderr();
    capture.finish();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto files = files_in(dir.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(err, "Screenshot saved: " + files[0].string() + "\n");
}

TEST(Capture, UnwritableFolderNamesTheFolder) {
    const support::TempDir dir;
    // A plain file named "shots" stands where the folder must go, so creating the folder fails on
    // the writer thread. The message names the folder, then gives the system's text.
    touch(dir / "shots");
    const SoftwareCanvas canvas;
    Capture capture;
    ASSERT_TRUE(capture.request(canvas.renderer(), {0, 0, 6, 4}, dir / "shots").has_value());
    const auto message = poll_until_done(capture);
    ASSERT_TRUE(message.has_value());
    const std::string prefix = "Could not save screenshot in " + (dir / "shots").string() + ": ";
    EXPECT_TRUE(message->starts_with(prefix)) << *message;
    EXPECT_GT(message->size(), prefix.size());
    EXPECT_FALSE(capture.in_flight());
}

// A configuration folder, or the screenshot folder itself, linked to a
// folder not made yet (a dotfiles folder not checked out): the message names
// the link and the folder it misses, and nothing is made where it leads.
TEST(Capture, AFolderLinkedToAMissingFolderIsNamed) {
    const support::TempDir dir;
    // Neither "dotfiles" nor anything under it is ever made, so both links dangle.
    const fs::path gone = dir / "dotfiles" / "tavrel";
    fs::create_symlink(gone, dir / "config");
    fs::create_symlink(gone / "shots", dir / "shots");
    const struct {
        const char* name;
        fs::path folder;
        fs::path link;
        std::string message;
    } cases[] = {
        {"the configuration folder", dir / "config" / "screenshots", dir / "config",
         "Could not save screenshot in " + (dir / "config" / "screenshots").string() + ": " +
             (dir / "config").string() + ": the folder it links to is missing (" + gone.string() + ")"},
        {"the screenshot folder", dir / "shots", dir / "shots",
         "Could not save screenshot in " + (dir / "shots").string() + ": the folder it links to is missing (" +
             (gone / "shots").string() + ")"},
    };
    const SoftwareCanvas canvas;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture;
        ASSERT_TRUE(capture.request(canvas.renderer(), {0, 0, 6, 4}, c.folder).has_value());
        EXPECT_EQ(poll_until_done(capture), c.message);
        // The missing target was not created through the link.
        EXPECT_FALSE(fs::exists(dir / "dotfiles"));
        // The link itself is left in place as a link.
        EXPECT_TRUE(fs::is_symlink(c.link));
    }
}

TEST(Capture, WriterEndingWithoutAnOutcome) {
    Capture capture;
    // The job throws instead of returning a Result. The capture reports a fixed message and stops
    // being busy.
    ASSERT_TRUE(capture.start([]() -> Result<fs::path> { throw std::runtime_error("lost"); }).has_value());
    EXPECT_EQ(poll_until_done(capture), "Screenshot writer stopped unexpectedly");
    EXPECT_FALSE(capture.in_flight());

    ASSERT_TRUE(capture.start([]() -> Result<fs::path> { throw std::runtime_error("lost"); }).has_value());
    // Through finish, the same loss goes to stderr under "Screenshot writer: ". The text after
    // that prefix is not fixed.
    testing::internal::CaptureStderr();
    capture.finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("Screenshot writer: ")) << err;
    EXPECT_FALSE(capture.in_flight());
}

TEST(Capture, FinishWaitsAndPrintsTheOutcome) {
    struct Case {
        // The Result the job returns as is: a path for success, or an error made by fail.
        Result<fs::path> outcome;
        std::string printed;
    };
    const Case cases[] = {
        {fs::path("shots/last.png"), "Screenshot saved: shots/last.png\n"},
        {fail("Could not save screenshot in shots: Disk full"), "Could not save screenshot in shots: Disk full\n"},
    };
    for (const auto& c : cases) {
        Capture capture;
        ASSERT_TRUE(capture
                        .start([outcome = c.outcome]() {
                            // The delay means finish really has to wait for the thread rather than
                            // find the job already done.
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                            return outcome;
                        })
                        .has_value());
        testing::internal::CaptureStderr();
        capture.finish();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_FALSE(capture.in_flight());
        // finish has used up the outcome, so poll has nothing left to give.
        EXPECT_EQ(capture.poll(), std::nullopt);
    }
    // Nothing in flight: nothing printed.
    Capture idle;
    testing::internal::CaptureStderr();
    idle.finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The picture exactly as the window shows it, through either path, in a
// scale-3 window without widescreen.
class WindowScreenshot : public ::testing::Test {
protected:
    // 320 x 224 frames at scale 3 give 960 x 672.
    static constexpr int WIDTH = 960;
    static constexpr int HEIGHT = 672;

    // One window is shared by the whole suite, so each SetUp clears it and resets the settings it
    // relies on.
    static void SetUpTestSuite() { window_ = std::make_unique<support::GlWindow>(WIDTH, HEIGHT); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        // A window that could not be made reports why through error(), which ends each test here.
        ASSERT_TRUE(window_->error().empty()) << window_->error();
        window_->clear();
        settings_.scale = 3;
        settings_.widescreen = false;
        settings_.scanlines = 0;
        // A streaming RGB24 texture at the frame's 320 x 224, made anew for each test.
        texture_ = SDL_CreateTexture(window_->renderer(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320,
                                     224);
        ASSERT_NE(texture_, nullptr) << SDL_GetError();
        auto crt = desktop::crt::Crt::create(window_->renderer());
        ASSERT_TRUE(crt.has_value()) << crt.error();
        crt_.emplace(std::move(crt));
    }

    void TearDown() override {
        // The pass is released before the texture, the reverse of the order they were made.
        crt_.reset();
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    }

    // Uploads and draws the frame, takes the screenshot and waits for it.
    Decoded shoot(const fs::path& folder) {
        SDL_Renderer* renderer = window_->renderer();
        const auto sent = buffers_.upload(renderer, texture_, *crt_, frame_, settings_, true);
        EXPECT_TRUE(sent.has_value()) << sent.error();
        const auto drawn = desktop::transfer::draw(renderer, texture_, *crt_, frame_, settings_, true, buffers_);
        EXPECT_TRUE(drawn.has_value()) << drawn.error();
        // At scale 3 without widescreen, the game fills the whole 960 x 672 window.
        const auto rect = desktop::presentation::game_rect(renderer, settings_);
        EXPECT_TRUE(rect.has_value()) << rect.error();
        EXPECT_EQ(*rect, (desktop::presentation::Rect{0, 0, WIDTH, HEIGHT}));
        // A fresh Capture for each shot. finish waits for the writer, so the file is on disk
        // before the folder is listed.
        Capture capture;
        const auto requested = capture.request(renderer, *rect, folder);
        EXPECT_TRUE(requested.has_value()) << requested.error();
        testing::internal::CaptureStderr();
        capture.finish();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with("Screenshot saved: " + folder.string())) << err;
        const auto files = files_in(folder);
        // A throw instead of ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        if (files.size() != 1) throw std::runtime_error("expected one screenshot");
        return read_png(files[0]);
    }

    static inline std::unique_ptr<support::GlWindow> window_;
    settings::Settings settings_;
    render::Frame frame_;
    SDL_Texture* texture_ = nullptr;
    std::optional<desktop::transfer::CrtPass> crt_;
    desktop::transfer::Buffers buffers_;
};

TEST_F(WindowScreenshot, FlatPictureIsTheFrameEnlarged) {
    for (std::int32_t y = 0; y < 224; ++y) {
        for (std::int32_t x = 0; x < 320; ++x) {
            // Pixel (x, y) is (x, y, (x + y) * 7), with the last value truncated to 8 bits.
            frame_.pixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                static_cast<std::uint8_t>((x + y) * 7)});
        }
    }
    settings_.crt = false;
    const support::TempDir dir;
    const Decoded shot = shoot(dir / "screenshots");
    ASSERT_EQ(shot.width, 960u);
    ASSERT_EQ(shot.height, 672u);
    // The expected picture is the frame as presented, not the raw values set above. Screen pixel
    // (x, y) maps to frame pixel (x / 3, y / 3), so (959, 671) reads frame (319, 223).
    const auto frame = frame_.presentation_rgb();
    for (std::size_t y = 0; y < 672; ++y) {
        for (std::size_t x = 0; x < 960; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                ASSERT_EQ(shot.rgb[(y * 960 + x) * 3 + c], frame[((y / 3) * 320 + x / 3) * 3 + c])
                    << "(" << x << ", " << y << ") channel " << c;
            }
        }
    }
}

TEST_F(WindowScreenshot, CrtPictureHasBlackCornersAndTheFrameInTheMiddle) {
    // An all-green frame through the CRT path, where exact values are not fixed. The test checks
    // black at the corner and strong pure green at the centre.
    frame_.clear({0, 255, 0});
    settings_.crt = true;
    settings_.scanlines = 35;
    const support::TempDir dir;
    const Decoded shot = shoot(dir / "screenshots");
    ASSERT_EQ(shot.width, 960u);
    ASSERT_EQ(shot.height, 672u);
    EXPECT_EQ(shot.rgb[0], 0);
    EXPECT_EQ(shot.rgb[1], 0);
    EXPECT_EQ(shot.rgb[2], 0);
    // The centre is (480, 336), which starts at byte (336 * 960 + 480) * 3.
    const std::size_t centre = (336 * 960 + 480) * 3;
    EXPECT_EQ(shot.rgb[centre], 0);
    EXPECT_GT(shot.rgb[centre + 1], 150);
    EXPECT_EQ(shot.rgb[centre + 2], 0);
    // The pass is still held after the shot.
    ASSERT_TRUE(crt_->has_value());
}

}  // namespace
