#pragma once

// The game's sound driver: one-byte commands in, 60 Hz driver ticks over the
// cartridge's music and effect sequences, FM, PSG and DAC synthesis out as
// interleaved stereo 16-bit samples.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cart/addresses.hpp"
#include "base/result.hpp"
#include "cart/rom.hpp"
#include "sound/dac.hpp"
#include "sound/track.hpp"
#include "sound/ym2612.hpp"

// Interleaved stereo 16-bit samples of one 60 Hz tick at 48000 Hz.
inline constexpr std::size_t TICK_SAMPLES = 1600;

namespace sound {

// Stem selections of the mix.
inline constexpr std::uint8_t STEM_MIX = 0;
inline constexpr std::uint8_t STEM_FM = 1;  // FM and DAC
inline constexpr std::uint8_t STEM_PSG = 2;

// Cartridge tables the driver starts cues from.
inline constexpr std::uint32_t MUSIC_HEADERS = rom::address::MUSIC_HEADERS;
inline constexpr std::uint32_t EFFECT_HEADERS = rom::address::EFFECT_HEADERS;
inline constexpr std::uint32_t PRIORITIES = 0x6CEAC;
inline constexpr std::uint32_t MUSIC_FM_CHANNELS = 0x69F34;
inline constexpr std::uint32_t MUSIC_PSG_CHANNELS = 0x69F3C;

inline constexpr std::size_t QUEUE_CAPACITY = 32;
// Chip samples mixed at a time: more than one 60 Hz tick's worth.
inline constexpr std::size_t CHUNK = 1024;
inline constexpr std::uint8_t FADE_STEPS = 40;

// The fourth-order output low-pass: two biquads in transposed direct form II.
struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::array<double, 2> z1{}, z2{};  // left, right

    static Biquad low_pass(double cutoff, double k);
};

// Catmull-Rom interpolation between p1 (t = 0) and p2 (t = 1).
double catmull_rom(double p0, double p1, double p2, double p3, double t);
// A mixed value in −1..1 as a signed 16-bit sample scaled by 28000.
std::int16_t to_pcm(double value);

class SoundPlayer {
public:
    // Validates the image's sound tables, then decodes its DAC samples.
    static Result<SoundPlayer> create(rom::Image image, std::uint32_t output_rate);

    Result<void> play_music(std::uint8_t command);
    Result<void> play_sfx(std::uint8_t command);
    // The effect priority test; true when the command may sound.
    Result<bool> admit(std::uint8_t command);
    void stop();
    // Queues a command for the next driver tick, dropping the oldest of 32.
    void play_command(std::uint8_t command);
    void set_music_gain(double gain);
    // Runs due driver ticks and fills the interleaved stereo buffer.
    Result<void> render(std::span<std::int16_t> samples);

    std::optional<std::uint8_t> current_music() const;
    std::uint8_t communication() const { return flags_.communication; }
    // Reads and clears the byte the driver raised for the game.
    std::uint8_t take_communication();
    void set_stem(std::uint8_t stem) { flags_.stem = stem; }

    // Inspection.
    std::span<const track::Track> music_tracks() const { return music_; }
    std::span<const track::Track> effect_tracks() const { return effects_; }
    const DriverFlags& flags() const { return flags_; }
    std::size_t queued_commands() const { return queue_size_; }
    const dac::Samples& samples() const { return samples_; }
    std::uint32_t output_rate() const { return rate_; }
    double music_gain() const { return gain_; }

private:
    SoundPlayer() = default;
    Result<void> driver_tick();
    Result<void> dac_cue(std::uint8_t command);
    void fade_step();
    void start_fade();
    void clear_driver_state();
    // Output frames in which no driver tick falls.
    void output_frames(std::span<std::int16_t> out);
    // Mixes n chip samples into left and right.
    void mix_chunk(std::size_t n, double* left, double* right);
    // Of the next n chip samples, how many begin with the effect holding its
    // channel.
    std::size_t busy_for(const track::Track& effect, std::size_t n) const;
    Result<std::uint8_t> priority(std::uint8_t command) const;

    std::vector<std::uint8_t> image_;
    dac::Samples samples_;
    std::vector<track::Track> music_;
    std::vector<track::Track> effects_;
    std::vector<track::Track> staged_;  // tracks of a cue being started
    std::array<std::uint8_t, QUEUE_CAPACITY> queue_{};
    std::size_t queue_head_ = 0;
    std::size_t queue_size_ = 0;
    std::uint32_t accumulator_ = 0;

    ym2612::ClockState clocks_;
    std::uint8_t lfo_copy_ = 0;
    double chip_phase_ = 0.0;
    std::array<std::array<double, 2>, 4> history_{};  // oldest first
    std::array<Biquad, 2> filter_{};

    double gain_ = 1.0;
    double gain_target_ = 1.0;
    std::uint32_t rate_ = 0;
    std::optional<std::uint8_t> current_music_;
    DriverFlags flags_;
};

// Renders one music or effect command offline with a private player.
Result<std::vector<std::int16_t>> render_cue(rom::Image image, std::uint8_t cue, std::uint64_t ticks,
                                             std::uint32_t rate, std::uint8_t stem);
// Whether a WAV file can hold this many 16-bit samples.
bool wav_fits(std::uint64_t sample_count);
inline constexpr std::size_t WAV_HEADER_SIZE = 44;
// The RIFF/WAVE header of a file holding this many interleaved stereo 16-bit
// samples.
Result<std::array<std::uint8_t, WAV_HEADER_SIZE>> wav_header(std::uint64_t sample_count, std::uint32_t rate);
// The samples as the file's little-endian bytes; `out` holds two per sample.
void wav_pcm(std::span<const std::int16_t> samples, std::span<std::uint8_t> out);
// A RIFF/WAVE file image of interleaved stereo 16-bit samples.
Result<std::vector<std::uint8_t>> wav_bytes(std::span<const std::int16_t> samples, std::uint32_t rate);

}  // namespace sound
