#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/entry.hpp"
#include "base/result.hpp"
#include "input/input.hpp"
#include "video/render.hpp"
#include "game/scene.hpp"
#include "sound/sound.hpp"

// The rate of every sound player and WAV file the entry makes.
inline constexpr std::uint32_t OUTPUT_RATE = 48000;
// The sound demo's music, which Start restarts, and the effect Attack plays.
inline constexpr std::uint8_t DEMO_MUSIC = 0x93;
inline constexpr std::uint8_t DEMO_EFFECT = 0x9D;

inline constexpr std::string_view TRACE_HEADER =
    "tick,part,x_fixed,y_fixed,vy,camera_x,camera_y,grounded,complete,round,substage,health,score,lives\n";

// The per-tick trace file behind an 8192-byte buffer, so rows reach the file
// in blocks. Messages are "{path}: {system text}".
class TraceWriter {
public:
    // Creates (or truncates) the file and writes the header line.
    static Result<TraceWriter> create(const std::filesystem::path& path);

    TraceWriter(TraceWriter&& other) noexcept;
    TraceWriter& operator=(TraceWriter&&) = delete;
    TraceWriter(const TraceWriter&) = delete;
    ~TraceWriter();

    Result<void> write(std::string_view text);
    Result<void> flush();

private:
    TraceWriter(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
    std::size_t used_ = 0;
    std::array<char, 8192> buffer_{};
};

// One trace row of tick t: the running game's values, or the tick and the
// ending flag between empty fields; nothing outside play.
Result<void> write_trace_row(TraceWriter& trace, const Scene& scene, std::uint64_t t);

// The sound demo's scripted input: Attack held and pressed every 120 ticks.
input::Input sound_demo_input(std::uint64_t tick);

// Turns the scene's sound requests into one tick of audio. False when there
// is no sound player: nothing is rendered and samples stay as they were.
Result<bool> render_sound_tick(sound::SoundPlayer* soundtrack, Scene& scene, const input::Input& input,
                               bool sound_demo, std::span<std::int16_t, TICK_SAMPLES> samples);

// A 48000 Hz WAV file written as a run renders it, so memory stays flat
// however long the run: the header gives the number of samples the run will
// reach, and the samples go out through a 64 KiB buffer. Messages are
// "{path}: {system text}".
class WavWriter {
public:
    // Creates (or truncates) the file for `samples` samples; the count is
    // refused as `sound::wav_header` refuses it, before the file is touched.
    static Result<WavWriter> create(const std::filesystem::path& path, std::uint64_t samples);

    WavWriter(WavWriter&& other) noexcept;
    WavWriter& operator=(WavWriter&&) = delete;
    WavWriter(const WavWriter&) = delete;
    // A file left unfinished by a failed run keeps what reached it, with the
    // header made to match.
    ~WavWriter();

    Result<void> write(std::span<const std::int16_t> samples);
    // Writes out the buffer, makes the header match the samples written, and
    // closes the file.
    Result<void> finish();

private:
    WavWriter(std::filesystem::path path, int fd, std::uint64_t samples);
    Result<void> flush();
    // The header for the samples that reached the file, when it announced another count.
    Result<void> match_header();
    Result<void> failure(int error);

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t announced_ = 0;  // samples the header gives
    std::uint64_t written_ = 0;    // bytes that reached the file
    bool failed_ = false;
    std::size_t used_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// Writes the samples as a 48000 Hz WAV file, replacing any file at path.
Result<void> write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples);

// The number of ticks a headless run lasts.
std::uint64_t tick_count(const Options& options, const input::Tape* tape);

// Runs the scene without a window for tick_count ticks, then writes the
// final outputs.
Result<void> run_headless(const Options& options, Scene& scene, render::Frame& frame,
                          sound::SoundPlayer* soundtrack, const input::Tape* tape, TraceWriter* trace);

// The --capture file and the summary line on standard output, after a
// headless or a desktop run of `ticks` ticks; the frame holds the final picture.
Result<void> finish_run(const Options& options, const Scene& scene, const render::Frame& frame,
                        std::uint64_t ticks);

// The summary line, without its newline.
std::string summary_line(const Options& options, const Scene& scene, const render::Frame& frame,
                         std::uint64_t ticks);
