// Offline cue rendering and RIFF/WAVE file images.

#include <algorithm>
#include <fmt/format.h>
#include <limits>

#include "sound/sound.hpp"
#include "base/try.hpp"

namespace sound {

namespace {
constexpr std::uint64_t RIFF_DATA_LIMIT = 0xFFFFFFDC;  // leaves room for the 36 header bytes

// Writes little-endian, low byte first, and returns the next free byte so writes chain.
std::uint8_t* put32(std::uint8_t* out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<std::uint8_t>(v >> shift);
    return out;
}
std::uint8_t* put16(std::uint8_t* out, std::uint16_t v) {
    *out++ = static_cast<std::uint8_t>(v);
    *out++ = static_cast<std::uint8_t>(v >> 8);
    return out;
}
std::uint8_t* put_tag(std::uint8_t* out, const char* tag) { return std::copy_n(tag, 4, out); }
}  // namespace

bool wav_fits(std::uint64_t sample_count) {
    // The count is in 16-bit samples, so data bytes are below 0xFFFFFFDC and data size plus 36
    // fits 32 bits: the largest accepted count, 2147483629, gives 4294967258 + 36 = 4294967294.
    return sample_count < RIFF_DATA_LIMIT / 2;
}

Result<std::vector<std::int16_t>> render_cue(rom::Image image, std::uint8_t cue, std::uint64_t ticks,
                                             std::uint32_t rate, std::uint8_t stem) {
    auto player = TRY(SoundPlayer::create(image, rate));
    player.set_stem(stem);
    // $81..$9C start music and $9D..$D8 start an effect; any other cue fails before anything is
    // rendered.
    if (cue >= 0x81 && cue <= 0x9C) {
        TRY(player.play_music(cue));
    } else if (cue >= 0x9D && cue <= 0xD8) {
        TRY(player.play_sfx(cue));
    } else {
        return fail(fmt::format("${:02x} is not a music or SFX command", cue));
    }
    // Refuse a length no WAV file can hold before allocating for it.
    if (ticks > std::numeric_limits<std::uint64_t>::max() / rate) return fail("WAV exceeds RIFF size limit");
    // Ticks run at 60 per second and the division truncates: 600 ticks at 44100 Hz give 441000
    // frames.
    const std::uint64_t frames = ticks * rate / 60;
    // The first test keeps 2 * frames from overflowing before wav_fits sees it.
    if (frames > std::numeric_limits<std::uint64_t>::max() / 2 || !wav_fits(2 * frames)) {
        return fail("WAV exceeds RIFF size limit");
    }
    // Stereo is interleaved, two samples per frame.
    std::vector<std::int16_t> samples(2 * frames);
    TRY(player.render(samples));
    return samples;
}

Result<std::array<std::uint8_t, WAV_HEADER_SIZE>> wav_header(std::uint64_t sample_count, std::uint32_t rate) {
    // An odd count would leave a half frame.
    if (sample_count % 2 != 0) return fail("PCM buffer must contain complete stereo frames");
    if (!wav_fits(sample_count)) return fail("WAV exceeds RIFF size limit");
    // Two bytes per sample; wav_fits has just kept this and the +36 below within 32 bits.
    const auto data_size = static_cast<std::uint32_t>(2 * sample_count);
    std::array<std::uint8_t, WAV_HEADER_SIZE> header{};
    std::uint8_t* out = header.data();
    out = put_tag(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the data.
    out = put32(out, data_size + 36);
    out = put_tag(out, "WAVE");
    out = put_tag(out, "fmt ");
    out = put32(out, 16);
    out = put16(out, 1);  // PCM
    out = put16(out, 2);  // channels
    out = put32(out, rate);
    // Byte rate: two channels of two bytes each per frame.
    out = put32(out, rate * 4);
    out = put16(out, 4);   // block size
    out = put16(out, 16);  // bits per sample
    out = put_tag(out, "data");
    put32(out, data_size);
    return header;
}

void wav_pcm(std::span<const std::int16_t> samples, std::span<std::uint8_t> out) {
    std::uint8_t* at = out.data();
    // Each sample goes out as two little-endian bytes, so `out` must hold at least 2 *
    // samples.size() bytes.
    for (const std::int16_t s : samples) at = put16(at, static_cast<std::uint16_t>(s));
}

Result<std::vector<std::uint8_t>> wav_bytes(std::span<const std::int16_t> samples, std::uint32_t rate) {
    const auto header = TRY(wav_header(samples.size(), rate));
    std::vector<std::uint8_t> out(WAV_HEADER_SIZE + 2 * samples.size());
    std::copy(header.begin(), header.end(), out.begin());
    wav_pcm(samples, std::span(out).subspan(WAV_HEADER_SIZE));
    return out;
}

}  // namespace sound
