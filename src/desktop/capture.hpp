#pragma once

// Screenshots: the game picture read back on the main thread at the moment
// of the repaint, then encoded and written as a PNG by a short-lived
// "screenshot" thread, so the game never waits for the disk. At most one is
// in flight; its outcome comes back over a one-shot channel.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "base/result.hpp"
#include "desktop/presentation.hpp"

namespace desktop::capture {

// What names a screenshot besides its attempt number: the system time in
// nanoseconds since the Unix epoch and the process id.
struct Stamp {
    std::uint64_t unix_ns = 0;
    std::uint64_t pid = 0;
};

// Now, for this process (0 nanoseconds when the clock is before the epoch).
Stamp stamp_now();

// "tavrel-{unix ns}-{pid}-{attempt}.png".
std::string file_name(const Stamp& stamp, unsigned attempt);

// Writes `pixels` (RGB24 rows, `width` x `height`) as a PNG in `folder`,
// created with its missing parents, under the first free name of attempts 0
// to 999; the path written, or the system's or the PNG writer's error text.
// A partly written file is removed. With all 1000 names taken:
// "Screenshot filename space exhausted".
Result<std::filesystem::path> save_png(const std::filesystem::path& folder, std::uint32_t width,
                                       std::uint32_t height, std::span<const std::uint8_t> pixels);
Result<std::filesystem::path> save_png(const std::filesystem::path& folder, std::uint32_t width,
                                       std::uint32_t height, std::span<const std::uint8_t> pixels,
                                       const Stamp& stamp);

class Capture {
public:
    // What the writer thread runs: the saved path, or the message to show.
    using Writer = std::function<Result<std::filesystem::path>()>;

    Capture() = default;
    // Waits for a screenshot in flight, as `finish` does.
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Reads the renderer's pixels inside `rect` and starts writing them in
    // `folder`. Fails while another screenshot is in flight, or with SDL's
    // or the system's text.
    Result<void> request(SDL_Renderer* renderer, const presentation::Rect& rect, const std::filesystem::path& folder);
    // Starts `writer` on the "screenshot" thread; `request` with its job.
    Result<void> start(Writer writer);

    // The outcome of a finished screenshot, without waiting: "Screenshot
    // saved: {path}", the writer's message, or "Screenshot writer stopped
    // unexpectedly". Nothing while none is in flight or it is not done yet.
    std::optional<std::string> poll();
    // Waits for a screenshot in flight and prints its outcome on standard
    // error. Called once when the loop ends.
    void finish();

    bool in_flight() const { return pending_.has_value(); }

private:
    struct Pending {
        std::future<Result<std::filesystem::path>> result;
        std::thread writer;
    };

    std::optional<Pending> pending_;
};

}  // namespace desktop::capture
