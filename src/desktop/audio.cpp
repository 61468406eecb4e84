/*
 * Opens an SDL playback device whose callback pulls float stereo from a ring's consumer, turns
 * each tick of 16-bit samples into floats with a fading demo beep mixed in, and names the music
 * track from a table in the cartridge image. open_audio makes the PullAudio first and passes its
 * address as userdata. It opens the device paused, builds the ring at the rate the device gives,
 * and swaps the consumer in before unpausing. Device then owns both and closes the device when it
 * goes.
 */
#include "desktop/audio.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>
#include <numbers>

#include "base/utf8.hpp"
#include "sound/sound_events.hpp"

namespace desktop::audio {

namespace {

// Returns an empty view when every character is whitespace. Otherwise it keeps the first to the
// last non-space character inclusive, so "  Ab " gives first 2 and length 3 - 2 + 1 = 2, that is
// "Ab".
std::string_view trim(std::string_view s) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

void PullAudio::callback(void* self, Uint8* stream, int length) {
    // A negative byte count is treated as zero. Bytes become floats at four bytes each.
    const std::size_t count = static_cast<std::size_t>(length > 0 ? length : 0) / sizeof(float);
    // The float count is rounded down to even so the span holds only whole stereo frames: 2052
    // bytes give 513 floats, rendered as 512.
    static_cast<PullAudio*>(self)->consumer.render(std::span<float>(reinterpret_cast<float*>(stream), count & ~std::size_t{1}));
}

// The current device is closed before its PullAudio is replaced, so its callback has stopped
// before that object is freed. Zeroing the other id keeps the other's destructor from closing the
// moved device.
Device& Device::operator=(Device&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        id_ = std::exchange(other.id_, 0);
        pull_ = std::move(other.pull_);
    }
    return *this;
}

Device::~Device() {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
}

void Device::set_paused(bool paused) const {
    if (id_ != 0) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

Result<AudioOutput> open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &PullAudio::callback;
    // The callback object exists before the device so that its address can
    // be handed over; its consumer is made for the rate the device gives.
    auto pull = std::make_unique<PullAudio>(PullAudio{audio_output::AudioConsumer(nullptr, 48000.0)});
    wanted.userdata = pull.get();
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) return fail(SDL_GetError());
    // Paused from opening until here, so the callback has not run yet.
    auto [producer, consumer] = audio_output::audio_ring(static_cast<std::uint32_t>(obtained.freq > 0 ? obtained.freq : 48000));
    // This swap happens while the device is still paused, so the callback never renders from the
    // first consumer.
    pull->consumer = std::move(consumer);
    // The Device is built before the stereo check, so failing there still closes the device
    // through its destructor.
    Device device(id, std::move(pull));
    if (obtained.channels != 2) return fail("audio device must support stereo output");
    device.set_paused(false);
    return AudioOutput(std::move(producer), std::move(device));
}

bool AudioOutput::push_tick(std::span<const std::int16_t> samples, bool rendered, float gain,
                            std::vector<float>& floats) {
    floats.clear();
    // Samples are interleaved left and right; an odd trailing sample is ignored.
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        float beep = 0.0f;
        if (demo_remaining > 0) {
            const double c = demo_remaining;
            // This is a 660 Hz sine timed at a fixed 48000 frames per second, with its amplitude
            // falling linearly from 0.08. At 2400 frames left the phase is 0 and the amplitude
            // 0.08; at 1200 left the amplitude is 0.04.
            beep = static_cast<float>(std::sin((DEMO_BEEP_FRAMES - c) * 660.0 * 2.0 * std::numbers::pi / 48000.0) * c /
                                      DEMO_BEEP_FRAMES * 0.08);
            --demo_remaining;
        }
        if (rendered) {
            // Dividing by 32768 maps -32768 to -1.0. Gain scales the beep and the sample together.
            floats.push_back(gain * (beep + static_cast<float>(samples[2 * f]) / 32768.0f));
            floats.push_back(gain * (beep + static_cast<float>(samples[2 * f + 1]) / 32768.0f));
        } else {
            floats.push_back(gain * beep);
            floats.push_back(gain * beep);
        }
    }
    // The result is the ring's answer for the whole tick; the caller's vector is reused and
    // cleared on each call.
    return producer.push(floats);
}

std::string track_name(std::span<const std::uint8_t> image, std::optional<std::uint8_t> music) {
    if (!music) return "None";
    // Only rows lying wholly inside the image are read. The first row whose first byte equals the
    // command wins.
    for (std::size_t k = 0; k < sound_events::MUSIC_ROW_COUNT; ++k) {
        const std::size_t row = sound_events::MUSIC_ROWS + sound_events::ROW_SIZE * k;
        if (row + sound_events::ROW_SIZE > image.size()) continue;
        if (image[row] != *music) continue;
        // The name starts two bytes into the row and is decoded lossily as UTF-8 and trimmed,
        // giving for example "Title ($1A)".
        const std::string_view bytes(reinterpret_cast<const char*>(image.data() + row + 2), sound_events::ROW_SIZE - 2);
        return fmt::format("{} (${:02X})", trim(utf8::lossy(bytes)), *music);
    }
    // When no row matches, only the command is shown, as in "$1A".
    return fmt::format("${:02X}", *music);
}

}  // namespace desktop::audio
