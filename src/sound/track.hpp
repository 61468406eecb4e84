#pragma once

// One channel of a running music or effect: its sequence reader, pitch,
// envelopes and the state its synthesis needs.

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "sound/dac.hpp"
#include "sound/ym2612.hpp"

namespace sound {

// The driver's flag bytes that sequences write through coordination flags
// and the player reads in its tick.
struct DriverFlags {
    std::uint8_t music_paused = 0;
    std::uint8_t pending_command_present = 0;
    std::uint8_t pending_command = 0;
    std::uint8_t tempo_change_pending = 0;
    std::uint8_t tempo_change = 0;
    std::uint8_t volume_change_pending = 0;
    std::uint8_t volume_fm = 0;
    std::uint8_t volume_psg = 0;
    std::uint8_t tempo_modifier = 0;
    std::uint8_t tempo_counter = 0;
    std::uint8_t communication = 0;
    std::uint8_t fade_steps = 0;
    std::uint8_t fade_delay = 0;
    std::uint8_t lfo_register = 0;
    std::uint8_t stem = 0;  // 0 mix, 1 FM and DAC only, 2 PSG only
    std::uint8_t effect_priority = 0;
};

namespace track {

enum Kind : std::uint8_t { DAC = 0, FM = 1, PSG = 2 };

// Sequence bytes.
inline constexpr std::uint8_t REST = 0x80;
inline constexpr std::uint8_t NOISE_CHANNEL = 0xE0;
// The noise channel counts as the third tone channel for channel sharing.
constexpr std::uint8_t channel_key(std::uint8_t channel) { return channel == NOISE_CHANNEL ? 0xC0 : channel; }

// Image tables the tracks read.
inline constexpr std::uint32_t FM_FREQUENCIES = 0x6A55C;
inline constexpr std::uint32_t PSG_PERIODS = 0x6A71C;
inline constexpr std::uint32_t PITCH_ENVELOPES = 0x6CC48;
inline constexpr std::uint32_t PSG_ENVELOPES = 0x6CD0C;
inline constexpr std::uint32_t PAN_ENVELOPES = 0x69C3A;
inline constexpr std::uint32_t FM3_OFFSETS = 0x6AC22;
inline constexpr unsigned MAX_FLAGS_PER_TICK = 1024;
inline constexpr unsigned MAX_ENVELOPE_BYTES = 1024;
inline constexpr std::size_t CALL_DEPTH = 8;

// PSG output levels: 2 dB steps from 0.1, level 15 silent.
const std::array<double, 16>& psg_amplitude();

// The PSG's internal clock, 3579545 / 16 Hz.
inline constexpr double PSG_CLOCK = 223721.5625;

// The gain a track is mixed with: one per chip sample, or one for all.
struct Gain {
    const double* per_sample = nullptr;
    double constant = 1.0;
};

struct Track {
    std::array<std::uint32_t, CALL_DEPTH> call_stack{};
    std::uint8_t call_depth = 0;
    std::uint32_t position = 0;
    std::uint32_t voice_table = 0;
    double gain = 1.0;
    std::array<std::uint8_t, 8> loop_counters{};

    double psg_time = 0.0;       // PSG ticks to the next output transition
    double psg_frequency = 0.0;  // Hz

    dac::SampleData sample;
    double play_position = 0.0;
    double step = 0.0;  // Hz

    // Modulation ($F0) and its running counters.
    std::uint8_t mod_wait = 0;
    std::uint8_t mod_speed = 0;
    std::int8_t mod_change = 0;
    std::uint8_t mod_steps = 0;
    std::uint8_t mod_wait_counter = 0;
    std::uint8_t mod_speed_counter = 0;
    std::uint8_t mod_steps_counter = 0;
    std::int8_t mod_current_change = 0;
    std::uint16_t mod_offset = 0;
    bool mod_enabled = false;

    ym2612::Voice voice;
    std::array<std::uint8_t, 4> voice_address{};  // big-endian longword

    bool noise = false;
    std::uint8_t noise_mode = 0;
    std::uint16_t duration = 1;
    std::int16_t pitch_value = 0;
    std::uint16_t noise_register = 0x8000;
    std::uint16_t block_frequency = 0;

    bool playing = true;
    bool keyed = false;
    bool note_seen = false;
    bool psg_output = false;
    bool finished = false;

    Kind kind = FM;
    std::uint8_t channel = 0;
    std::uint8_t transpose = 0;
    std::uint8_t attenuation = 0;
    std::uint8_t dividing_timing = 0;
    std::uint8_t saved_duration = 0;
    std::uint8_t note = REST;
    std::uint8_t fill_value = 0;
    std::uint8_t fill_counter = 0;
    std::int8_t detune = 0;

    std::uint8_t psg_env_index = 0;
    std::uint8_t psg_env_position = 0;
    std::uint8_t psg_env_level = 0;
    std::uint8_t pitch_env_index = 0;
    std::uint8_t pitch_env_position = 0;
    std::int8_t pitch_env_multiplier = 0;

    std::uint8_t pan = 0xC0;  // bit 7 left, bit 6 right
    std::uint8_t pan_mode = 0;
    std::uint8_t pan_index = 0;
    std::uint8_t pan_start = 0;
    std::uint8_t pan_last = 0;
    std::uint8_t pan_delay = 0;
    std::uint8_t pan_step = 0;
    std::uint8_t pan_delay_counter = 0;

    Track(Kind kind, std::uint8_t channel, std::uint32_t position, std::uint32_t voice_table,
          std::uint8_t dividing_timing, std::uint8_t transpose, std::uint8_t attenuation);

    // One driver tick.
    Result<void> tick(rom::Image image, const dac::Samples& samples, DriverFlags& flags);
    // The byte at the position; the position advances.
    Result<std::uint8_t> read(rom::Image image);
    void off();

    Result<void> set_pitch(rom::Image image);
    Result<void> pitch_envelope_step(rom::Image image);
    Result<void> psg_envelope_tick(rom::Image image);
    Result<void> pan_tick(rom::Image image, bool new_note);

    // One chip sample: (left, right).
    std::pair<double, double> render(const ym2612::ChipClocks& clocks);
    // One chip sample per entry of `clocks`, as render gives them; those from
    // `heard_from` on are added to the mix times the gain, the earlier ones
    // (masked or muted) only move the track on.
    void mix(std::span<const ym2612::ChipClocks> clocks, std::size_t heard_from, Gain mix_gain, double* left,
             double* right);

    std::uint32_t voice_address_value() const;

private:
    enum class Flow { Continue, Tie, End };
    Result<Flow> coordination(rom::Image image, std::uint8_t flag, std::uint32_t flag_address, DriverFlags& flags);
    Result<Flow> channel_command(rom::Image image, std::uint8_t flag);
    Result<Flow> voice_command(rom::Image image, std::uint8_t flag, DriverFlags& flags);
    Result<Flow> modulation_command(rom::Image image, std::uint8_t flag);
    Result<Flow> flow_command(rom::Image image, std::uint8_t flag);
    Result<Flow> driver_command(rom::Image image, std::uint8_t flag, std::uint32_t flag_address, DriverFlags& flags);
    Result<std::uint32_t> branch_target(rom::Image image);
    Result<void> load_voice(rom::Image image, std::uint8_t index);
    void fm_register(std::uint8_t reg, std::uint8_t value);
    Result<void> key_on(rom::Image image, const dac::Samples& samples);
    void between_notes();
    double render_psg();
};

}  // namespace track
}  // namespace sound
