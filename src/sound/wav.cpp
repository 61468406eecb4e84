// Offline cue rendering and RIFF/WAVE file images.

#include <fmt/format.h>
#include <limits>

#include "sound/sound.hpp"
#include "base/try.hpp"

namespace sound {

namespace {
constexpr std::uint64_t RIFF_DATA_LIMIT = 0xFFFFFFDC;  // leaves room for the 36 header bytes

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool wav_fits(std::uint64_t sample_count) {
    return sample_count < RIFF_DATA_LIMIT / 2;
}

Result<std::vector<std::int16_t>> render_cue(rom::Image image, std::uint8_t cue, std::uint64_t ticks,
                                             std::uint32_t rate, std::uint8_t stem) {
    auto player = TRY(SoundPlayer::create(image, rate));
    player.set_stem(stem);
    if (cue >= 0x81 && cue <= 0x9C) {
        TRY(player.play_music(cue));
    } else if (cue >= 0x9D && cue <= 0xD8) {
        TRY(player.play_sfx(cue));
    } else {
        return fail(fmt::format("${:02x} is not a music or SFX command", cue));
    }
    // Refuse a length no WAV file can hold before allocating for it.
    if (ticks > std::numeric_limits<std::uint64_t>::max() / rate) return fail("WAV exceeds RIFF size limit");
    const std::uint64_t frames = ticks * rate / 60;
    if (frames > std::numeric_limits<std::uint64_t>::max() / 2 || !wav_fits(2 * frames)) {
        return fail("WAV exceeds RIFF size limit");
    }
    std::vector<std::int16_t> samples(2 * frames);
    TRY(player.render(samples));
    return samples;
}

Result<std::vector<std::uint8_t>> wav_bytes(std::span<const std::int16_t> samples, std::uint32_t rate) {
    if (samples.size() % 2 != 0) return fail("PCM buffer must contain complete stereo frames");
    if (!wav_fits(samples.size())) return fail("WAV exceeds RIFF size limit");
    const auto data_size = static_cast<std::uint32_t>(2 * samples.size());
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_size);
    put_tag(out, "RIFF");
    put32(out, data_size + 36);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // channels
    put32(out, rate);
    put32(out, rate * 4);
    put16(out, 4);   // block size
    put16(out, 16);  // bits per sample
    put_tag(out, "data");
    put32(out, data_size);
    for (const std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace sound
