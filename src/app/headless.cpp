/*
 * Runs a scene without a window for a fixed number of ticks. Each tick's input comes from a tape,
 * the sound demo script or the scene itself. After each tick it appends a trace row, stops if the
 * status line newly changes, renders one tick of audio into a WAV file and can dump the frame.
 * After the last tick it draws the final frame, flushes the trace, finishes the WAV and then
 * writes the capture and summary line. TraceWriter and WavWriter both gather bytes in a buffer and
 * send them to a raw descriptor through write_all, adding the path to every error message.
 */
#include "app/headless.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_io.hpp"
#include "game/game.hpp"

namespace {

// Loops because write may take only part of the data, and retries calls interrupted by a signal.
// The message carries no path; each caller adds its own.
Result<void> write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(file_io::system_text(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Creates the file and writes the frame as PPM into it; either failure is
// "{path}: {system text}".
Result<void> write_ppm_file(const std::filesystem::path& path, const render::Frame& frame) {
    // An ofstream that fails to open need not set errno, so it is cleared first; EIO stands in
    // when it stays 0.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        const int error = errno != 0 ? errno : EIO;
        return fail(fmt::format("{}: {}", path.string(), file_io::system_text(error)));
    }
    if (auto written = frame.write_ppm(out); !written) {
        return fail(fmt::format("{}: {}", path.string(), written.error()));
    }
    return {};
}

// The mode stack's status line: where a run that could not load its next
// stage, continue or start a new game says why (empty outside play).
std::string_view status_line(const Scene& scene) {
    // A null mode stack pointer is not checked; every Play scene is assumed to hold one.
    const auto* play = std::get_if<Scene::Play>(&scene.value);
    return play ? std::string_view(play->modes->progress().status) : std::string_view();
}

}  // namespace

Result<TraceWriter> TraceWriter::create(const std::filesystem::path& path) {
    // Mode 0644 applies only when the file is created; an existing file is truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(fmt::format("{}: {}", path.string(), file_io::system_text(errno)));
    TraceWriter writer(path, fd);
    // The header only enters the buffer and reaches the file with the first flush, since it is far
    // smaller than 8192 bytes.
    if (auto w = writer.write(TRACE_HEADER); !w) return fail(w.error());
    return writer;
}

// Leaving the source with fd -1 stops its destructor from closing the shared descriptor. The
// buffer array is copied along with used_.
TraceWriter::TraceWriter(TraceWriter&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), used_(other.used_), buffer_(other.buffer_) {
    other.fd_ = -1;
    other.used_ = 0;
}

// Closes without flushing, so rows still buffered are lost unless flush was called first.
TraceWriter::~TraceWriter() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void> TraceWriter::write(std::string_view text) {
    while (!text.empty()) {
        // Flushes only a full buffer, so the file receives whole 8192-byte blocks until the final
        // flush.
        if (used_ == buffer_.size()) {
            if (auto f = flush(); !f) return f;
        }
        // With used_ at 8000 and a 300-byte row, 192 bytes fill the buffer and are flushed, then
        // the other 108 are copied in.
        const std::size_t n = std::min(text.size(), buffer_.size() - used_);
        std::copy_n(text.data(), n, buffer_.data() + used_);
        used_ += n;
        text.remove_prefix(n);
    }
    return {};
}

Result<void> TraceWriter::flush() {
    const std::size_t size = used_;
    // Cleared before writing, so a failed flush drops those bytes instead of sending them again on
    // the next call.
    used_ = 0;
    if (auto w = write_all(fd_, buffer_.data(), size); !w) {
        return fail(fmt::format("{}: {}", path_.string(), w.error()));
    }
    return {};
}

Result<void> write_trace_row(TraceWriter& trace, const Scene& scene, std::uint64_t t) {
    const auto* play = std::get_if<Scene::Play>(&scene.value);
    if (!play) return {};
    // format_to_n stops at 256 characters but reports the full length in out.size, so the view is
    // clamped to the array.
    std::array<char, 256> row;
    const game::Game* g = play->modes->game();
    fmt::format_to_n_result<char*> out;
    if (g) {
        // "complete": the stage clear of this stage has been booked.
        out = fmt::format_to_n(row.data(), row.size(), "{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", t, g->stage.part,
                               g->player.x, g->player.y, g->player.vy, g->player.camera_x, g->player.camera_y,
                               g->player.grounded != 0, g->run.stage_recorded, g->stage.round, g->stage.substage,
                               g->combat.status.health, g->combat.status.stage_score, g->combat.status.lives);
    } else {
        // With no running game, 14 fields are still written so columns line up. The ending flag
        // sits in the ninth field, the "complete" column.
        out = fmt::format_to_n(row.data(), row.size(), "{},,,,,,,,{},,,,,\n", t, play->modes->name() == "Ending");
    }
    return trace.write(std::string_view(row.data(), std::min(out.size, row.size())));
}

input::Input sound_demo_input(std::uint64_t tick) {
    // Ticks 0, 120, 240 and so on get Attack both held and newly pressed; every other tick has no
    // buttons.
    if (tick % 120 != 0) return {};
    const auto attack = input::mask(input::Button::Attack);
    return {attack, attack};
}

Result<bool> render_sound_tick(sound::SoundPlayer* soundtrack, Scene& scene, const input::Input& input,
                               bool sound_demo, std::span<std::int16_t, TICK_SAMPLES> samples) {
    // The caller skips the WAV when this returns false, so untouched samples are never written.
    if (soundtrack == nullptr) return false;
    // Outside play, Start restarts the demo music.
    if (!scene.is_play() && input.newly(input::Button::Start)) {
        soundtrack->stop();
        if (auto started = soundtrack->play_music(DEMO_MUSIC); !started) return fail(started.error());
    }
    if (sound_demo && input.newly(input::Button::Attack)) {
        if (auto started = soundtrack->play_sfx(DEMO_EFFECT); !started) return fail(started.error());
    }
    auto* play = std::get_if<Scene::Play>(&scene.value);
    if (play) {
        soundtrack->set_music_gain(play->modes->music_gain());
        // The mode stack's queued sound commands go to the driver in order before rendering, so
        // this tick's samples already include them.
        for (std::uint8_t command : play->modes->take_audio()) soundtrack->play_command(command);
    }
    if (auto rendered = soundtrack->render(samples); !rendered) return fail(rendered.error());
    // The driver's byte for the game; only the mode stack listens to it.
    const std::uint8_t communication = soundtrack->take_communication();
    // A zero byte means the driver has nothing to report and is not passed on.
    if (communication != 0 && play) play->modes->sound_communication(communication);
    return true;
}

namespace {
// 65536 bytes hold 32768 16-bit samples.
constexpr std::size_t WAV_BUFFER = 65536;
}  // namespace

Result<WavWriter> WavWriter::create(const std::filesystem::path& path, std::uint64_t samples) {
    // Building the header first means a sample count it refuses never creates or truncates the
    // file.
    const auto header = sound::wav_header(samples, OUTPUT_RATE);
    if (!header) return fail(header.error());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(fmt::format("{}: {}", path.string(), file_io::system_text(errno)));
    WavWriter writer(path, fd, samples);
    // The header goes in the buffer rather than straight to the file, so written_ counts header
    // bytes as well as sample bytes.
    std::copy(header->begin(), header->end(), writer.buffer_.begin());
    writer.used_ = header->size();
    return writer;
}

WavWriter::WavWriter(std::filesystem::path path, int fd, std::uint64_t samples)
    : path_(std::move(path)), fd_(fd), announced_(samples), buffer_(WAV_BUFFER) {}

WavWriter::WavWriter(WavWriter&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), announced_(other.announced_), written_(other.written_),
      failed_(other.failed_), used_(other.used_), buffer_(std::move(other.buffer_)) {
    other.fd_ = -1;
}

WavWriter::~WavWriter() {
    if (fd_ < 0) return;
    // The header is patched only if nothing has failed and the last flush succeeds; errors cannot
    // be reported from here.
    if (!failed_ && flush()) (void)match_header();
    ::close(fd_);
}

Result<void> WavWriter::failure(int error) {
    failed_ = true;
    return fail(fmt::format("{}: {}", path_.string(), file_io::system_text(error)));
}

Result<void> WavWriter::flush() {
    const std::size_t size = used_;
    used_ = 0;
    if (auto w = write_all(fd_, reinterpret_cast<const char*>(buffer_.data()), size); !w) {
        failed_ = true;
        return fail(fmt::format("{}: {}", path_.string(), w.error()));
    }
    written_ += size;
    return {};
}

Result<void> WavWriter::write(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        if (used_ == buffer_.size()) {
            if (auto f = flush(); !f) return f;
        }
        // Halving the free space turns bytes into samples. With 10 bytes free and 7 samples
        // waiting, 5 are converted and the other 2 wait for the flush.
        const std::size_t n = std::min(samples.size(), (buffer_.size() - used_) / 2);
        sound::wav_pcm(samples.first(n), std::span(buffer_).subspan(used_, 2 * n));
        used_ += 2 * n;
        samples = samples.subspan(n);
    }
    return {};
}

Result<void> WavWriter::match_header() {
    // Fewer bytes than a header means not even the header reached the file, so nothing is patched.
    if (written_ < sound::WAV_HEADER_SIZE) return {};
    // A run announced for 600 ticks that ends after 10 has written 16000 samples (10 × 1600), so
    // the header is rewritten to give 16000.
    const std::uint64_t samples = (written_ - sound::WAV_HEADER_SIZE) / 2;
    if (samples == announced_) return {};
    const auto header = sound::wav_header(samples, OUTPUT_RATE);
    if (!header) return fail(header.error());
    errno = 0;
    // pwrite at offset 0 leaves the file offset alone. A short write counts as failure and falls
    // back to EIO when errno stays 0.
    if (::pwrite(fd_, header->data(), header->size(), 0) != static_cast<ssize_t>(header->size())) {
        return failure(errno != 0 ? errno : EIO);
    }
    announced_ = samples;
    return {};
}

Result<void> WavWriter::finish() {
    if (auto f = flush(); !f) return f;
    if (auto m = match_header(); !m) return m;
    // fd_ is cleared before close, so the destructor never closes the descriptor again, even when
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return failure(errno);
    return {};
}

Result<void> write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples) {
    auto writer = WavWriter::create(path, samples.size());
    if (!writer) return fail(writer.error());
    if (auto w = writer->write(samples); !w) return w;
    return writer->finish();
}

std::uint64_t tick_count(const Options& options, const input::Tape* tape) {
    // An explicit --frames wins, then the tape's length, then a single tick for the asset viewer,
    // otherwise 600.
    if (options.frames) return *options.frames;
    if (tape) return tape->size();
    if (options.assets) return 1;
    return 600;
}

Result<void> run_headless(const Options& options, Scene& scene, render::Frame& frame,
                          sound::SoundPlayer* soundtrack, const input::Tape* tape, TraceWriter* trace) {
    const std::uint64_t count = tick_count(options, tape);
    std::array<std::int16_t, TICK_SAMPLES> samples{};
    // Every tick with a sound player adds 1600 samples to the WAV, written as
    // they come; a run whose WAV could never be written fails before it starts.
    std::optional<WavWriter> wav;
    if (options.wav) {
        const bool collect = soundtrack != nullptr;
        // Checks that count × TICK_SAMPLES fits in 64 bits before the multiplication is done.
        if (collect && count > std::numeric_limits<std::uint64_t>::max() / TICK_SAMPLES) {
            return fail("WAV exceeds RIFF size limit");
        }
        // Without a sound player the file is still created, announcing zero samples, and receives
        // none.
        auto created = WavWriter::create(*options.wav, collect ? count * TICK_SAMPLES : 0);
        if (!created) return fail(created.error());
        wav.emplace(std::move(*created));
    }

    for (std::uint64_t t = 0; t < count; ++t) {
        input::Input in;
        // A tape overrides both scripts; the sound demo script applies only to a scripted --sound
        // run.
        if (tape) in = tape->at(t);
        else if (options.sound && options.scripted) in = sound_demo_input(t);
        else in = scene.scripted_input(t);

        // Copied because the view points into the scene, which tick may change.
        const std::string status_before(status_line(scene));
        scene.tick(in, frame.width());

        if (trace) {
            if (auto w = write_trace_row(*trace, scene, t); !w) return w;
        }
        // A failure the desktop shows on the title's status line ends a
        // headless run: no summary claims it went well. The trace keeps its
        // rows up to here.
        if (const std::string_view status = status_line(scene); !status.empty() && status != status_before) {
            // The flush result is ignored so the status message is the error returned.
            if (trace) static_cast<void>(trace->flush());
            return fail(std::string(status));
        }

        auto rendered = render_sound_tick(soundtrack, scene, in, options.sound, samples);
        if (!rendered) return fail(rendered.error());
        // Samples are written only when a sound player rendered them this tick.
        if (*rendered && wav) {
            if (auto w = wav->write(samples); !w) return w;
        }

        if (options.dump_frames) {
            scene.draw(frame);
            // Names are 1-based and zero-padded to six digits: tick 0 writes frame000001.ppm.
            auto path = *options.dump_frames / fmt::format("frame{:06}.ppm", t + 1);
            if (auto w = write_ppm_file(path, frame); !w) return w;
        }
    }

    // Drawn again whether or not frames were dumped, so the capture and checksum show the state
    // after the last tick.
    scene.draw(frame);
    if (trace) {
        if (auto f = trace->flush(); !f) return f;
    }
    if (wav) {
        if (auto w = wav->finish(); !w) return w;
    }
    return finish_run(options, scene, frame, count);
}

Result<void> finish_run(const Options& options, const Scene& scene, const render::Frame& frame,
                        std::uint64_t ticks) {
    if (options.capture) {
        if (auto w = write_ppm_file(*options.capture, frame); !w) return w;
    }
    // The newline is added here because summary_line returns the line without one.
    const std::string line = summary_line(options, scene, frame, ticks) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return {};
}

std::string summary_line(const Options& options, const Scene& scene, const render::Frame& frame,
                         std::uint64_t ticks) {
    if (const auto* a = std::get_if<Scene::Assets>(&scene.value)) {
        // In an asset scene, --sound turns the summary into the sound demo's line.
        if (options.sound) return fmt::format("Sound demo: ticks={} frame={:016x}", ticks, frame.checksum());
        const viewer::Viewer& v = *a->viewer;
        const auto& id = v.assets().data.stage;
        return fmt::format("Asset viewer: round={}-{} part={} view={} page={} ticks={} frame={:016x} camera=({}, {})",
                           id.round, id.substage, id.part, viewer::name(v.view), v.page + 1, ticks, frame.checksum(),
                           v.camera.first, v.camera.second);
    }
    if (const auto* play = std::get_if<Scene::Play>(&scene.value)) {
        const modes::Modes& m = *play->modes;
        const game::Game* g = m.game();
        // Between games, such as on a title or ending mode, only the mode's name is reported.
        if (!g) return fmt::format("Game: ticks={} frame={:016x} mode={}", ticks, frame.checksum(), m.name());
        const auto [x, y] = g->player.position();
        return fmt::format(
            "Game: round={}-{} part={} ticks={} frame={:016x} position=({}, {}) camera=({}, {}) grounded={} "
            "music=${:02x} mode={}",
            g->stage.round, g->stage.substage, g->stage.part, ticks, frame.checksum(), x, y, g->player.camera_x,
            g->player.camera_y, g->player.grounded != 0, g->current_music, m.name());
    }
    // Any scene that is neither Assets nor Play is taken as Demo; std::get throws
    // bad_variant_access if it is not.
    const auto& d = std::get<Scene::Demo>(scene.value).demo;
    return fmt::format("Engine demo: ticks={} frame={:016x} position=({}, {})", ticks, frame.checksum(), d.x,
                       d.y);
}
