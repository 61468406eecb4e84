// The sound driver's per-tick costs: sequence ticks of 16 tracks, and one
// 60 Hz tick of synthesis with a full song and a three-channel effect.

#include <benchmark/benchmark.h>

#include <array>
#include <stdexcept>

#include "sound/sound.hpp"
#include "support/cart/presets/sound.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using namespace support::sound;

constexpr std::uint8_t SONG = 0x81;    // DAC, six FM and three PSG tracks
constexpr std::uint8_t TRIPLE = 0x9E;  // two FM and one PSG effect track
constexpr std::uint8_t BUSY = 0xA0;    // three more effect tracks

Sound bench_sound() {
    Sound s = default_sound();
    Effect busy;
    busy.voices = {rich_voice()};
    busy.channels.push_back({0x80, 1, Seq{0xEF, 0, 0xE4, 0x03, 0x01, 0x01, 0x03, 0x02, 0xF0, 1, 1, 3, 6, A4, 2}.jump(13)});
    busy.channels.push_back({0x80, 2, Seq{0xEF, 0, 0xF4, 0x01, A4 - 3, 3, A4 + 4, 3}.jump(4)});
    busy.channels.push_back({0x80, 0xE0, Seq{0xF3, 0x04, 0xF5, 0x01, 0x80, 3}.jump(4)});
    s.effects[BUSY] = busy;
    return s;
}

const std::vector<std::uint8_t>& bench_image() {
    static const std::vector<std::uint8_t> image = image_with(bench_sound());
    return image;
}

sound::SoundPlayer playing_player(bool both_effects) {
    auto player = sound::SoundPlayer::create(bench_image(), 48000);
    if (!player) throw std::runtime_error(player.error());
    if (!player->play_music(SONG) || !player->play_sfx(TRIPLE)) throw std::runtime_error("cue");
    if (both_effects && !player->play_sfx(BUSY)) throw std::runtime_error("cue");
    return std::move(*player);
}

// Chip samples in one 60 Hz tick, carried over between ticks as the
// player's resampler does.
struct ChipSamples {
    double carry = 0.0;
    int next() {
        carry += sound::ym2612::CHIP_RATE / 60.0;
        const int whole = static_cast<int>(carry);
        carry -= whole;
        return whole;
    }
};

// Sequence work of a driver tick: 16 tracks read, pitched and enveloped.
void driver_tick_16_tracks(benchmark::State& state) {
    sound::SoundPlayer player = playing_player(true);
    std::vector<sound::track::Track> tracks(player.music_tracks().begin(), player.music_tracks().end());
    tracks.insert(tracks.end(), player.effect_tracks().begin(), player.effect_tracks().end());
    if (tracks.size() != 16) throw std::runtime_error("expected 16 tracks");
    const rom::Image image = bench_image();
    sound::DriverFlags flags;
    const support::AllocationCount allocations;
    for (auto _ : state) {
        for (auto& t : tracks) {
            if (auto r = t.tick(image, player.samples(), flags); !r) state.SkipWithError(r.error().c_str());
        }
        benchmark::DoNotOptimize(tracks.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.count());
}
BENCHMARK(driver_tick_16_tracks);

// One 60 Hz tick at 48000 Hz: six FM, three PSG and the DAC track of music
// plus three effect tracks.
void render_tick(benchmark::State& state) {
    sound::SoundPlayer player = playing_player(false);
    std::vector<std::int16_t> buffer(TICK_SAMPLES);
    const support::AllocationCount allocations;
    for (auto _ : state) {
        if (!player.render(buffer)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.count());
}
BENCHMARK(render_tick)->Unit(benchmark::kMicrosecond);

// The same score's six FM voices alone at the chip's rate, their sequences
// ticked as in play: what the whole tick above is measured against.
void render_fm_voices(benchmark::State& state) {
    const sound::SoundPlayer player = playing_player(false);
    std::vector<sound::track::Track> voices;
    for (const auto& t : player.music_tracks()) {
        if (t.kind == sound::track::FM) voices.push_back(t);
    }
    if (voices.size() != 6) throw std::runtime_error("expected six FM voices");
    const rom::Image image = bench_image();
    sound::DriverFlags flags;
    sound::ym2612::ClockState clock;
    ChipSamples chip;
    std::array<sound::ym2612::ChipClocks, sound::CHUNK> clocks;
    std::array<std::int32_t, sound::CHUNK> sums;
    const support::AllocationCount allocations;
    for (auto _ : state) {
        for (auto& t : voices) {
            if (auto r = t.tick(image, player.samples(), flags); !r) state.SkipWithError(r.error().c_str());
        }
        const auto n = static_cast<std::size_t>(chip.next());
        clock.advance(flags.lfo_register, std::span(clocks).first(n));
        for (auto& t : voices) {
            t.voice.render(std::span(clocks).first(n), t.block_frequency, t.attenuation, std::span(sums).first(n));
            benchmark::DoNotOptimize(sums.data());
        }
    }
    state.counters["allocs"] = static_cast<double>(allocations.count());
}
BENCHMARK(render_fm_voices)->Unit(benchmark::kMicrosecond);

// A tick with nothing playing, some time after the music stopped: the output
// stage alone, its filter long decayed.
void render_idle_tick(benchmark::State& state) {
    sound::SoundPlayer player = playing_player(true);
    std::vector<std::int16_t> buffer(TICK_SAMPLES);
    for (int t = 0; t < 60; ++t) {
        if (t == 30) player.stop();
        if (!player.render(buffer)) throw std::runtime_error("render failed");
    }
    const support::AllocationCount allocations;
    for (auto _ : state) {
        if (!player.render(buffer)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.count());
}
BENCHMARK(render_idle_tick)->Unit(benchmark::kMicrosecond);

}  // namespace
