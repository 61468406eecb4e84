// Starting music, effects and DAC cues from the cartridge's headers.

#include <algorithm>
#include <fmt/format.h>

#include "sound/sound.hpp"
#include "base/try.hpp"

namespace sound {

namespace {
// Upper bounds on the channel counts a header may declare: music allows up to 7 FM entries (the
// first becomes the DAC track) and 3 PSG entries, effects up to 6 channels.
constexpr std::uint8_t MAX_MUSIC_FM = 7;
constexpr std::uint8_t MAX_MUSIC_PSG = 3;
constexpr std::uint8_t MAX_EFFECT_CHANNELS = 6;
// A DAC cue's track is always placed on channel 6.
constexpr std::uint8_t DAC_CHANNEL = 6;
// Effect $A5 is mixed quieter than the rest.
constexpr std::uint8_t QUIET_EFFECT = 0xA5;
// Set as the gain on every track of effect $A5, whatever its channel.
constexpr double QUIET_GAIN = 0.7;
// A DAC cue's command minus this is its sample ID.
constexpr std::uint8_t DAC_CUE_BIAS = 0x52;
// Priorities of $80 and above pass any latched priority without latching.
constexpr std::uint8_t UNLATCHED_PRIORITY = 0x80;
}  // namespace

// The priority table is indexed by command minus one, masked to 7 bits. For example, command $9D
// reads PRIORITIES + $1C, and commands $81 and $01 share one entry.
Result<std::uint8_t> SoundPlayer::priority(std::uint8_t command) const {
    return rom::byte(image_, PRIORITIES + ((command - 1u) & 0x7Fu));
}

// A command below the latched priority is refused. A passing priority under $80 becomes the new
// latch. For example, with the latch at $40: $30 is refused, $50 passes and is latched, and $90
// passes while the latch stays $50.
Result<bool> SoundPlayer::admit(std::uint8_t command) {
    auto p = TRY(priority(command));
    if (p < flags_.effect_priority) return false;
    if (p < UNLATCHED_PRIORITY) flags_.effect_priority = p;
    return true;
}

Result<void> SoundPlayer::play_music(std::uint8_t command) {
    // Music commands run from $81 through $9C; each has a 4-byte header pointer, so $85 reads the
    // pointer at MUSIC_HEADERS + 16.
    if (command < 0x81 || command > 0x9C) return fail(fmt::format("invalid music command ${:02x}", command));
    const rom::Image image{image_};
    auto h = TRY(rom::pointer(image, MUSIC_HEADERS + 4u * (command - 0x81u)));
    auto voices = TRY(rom::word(image, h));
    auto fm_count = TRY(rom::byte(image, std::size_t{h} + 2));
    auto psg_count = TRY(rom::byte(image, std::size_t{h} + 3));
    auto timing = TRY(rom::byte(image, std::size_t{h} + 4));
    auto tempo = TRY(rom::byte(image, std::size_t{h} + 5));
    if (fm_count > MAX_MUSIC_FM || psg_count > MAX_MUSIC_PSG) return fail("invalid music channel count");

    // Tracks are built in staged_ and swapped in only after every read succeeds, so a failing
    // header leaves the current music playing.
    staged_.clear();
    // The voice table offset and each track offset are relative to the header address h.
    const std::uint32_t voice_table = h + voices;
    for (std::uint32_t m = 0; m < fm_count; ++m) {
        // FM entries are 4 bytes long and follow the 6-byte header: an offset word, a transpose
        // byte and an attenuation byte. The channel number comes from MUSIC_FM_CHANNELS by slot.
        const std::size_t entry = std::size_t{h} + 6 + 4 * m;
        auto channel = TRY(rom::byte(image, MUSIC_FM_CHANNELS + m));
        auto offset = TRY(rom::word(image, entry));
        auto transpose = TRY(rom::byte(image, entry + 2));
        auto attenuation = TRY(rom::byte(image, entry + 3));
        // The first FM slot is the DAC channel.
        staged_.emplace_back(m == 0 ? track::DAC : track::FM, channel, h + offset, voice_table, timing, transpose,
                             attenuation);
    }
    for (std::uint32_t j = 0; j < psg_count; ++j) {
        // PSG entries are 6 bytes long and follow all FM entries. For example, with 6 FM entries,
        // PSG entry 1 starts at h + 6 + 24 + 6 = h + 36.
        const std::size_t entry = std::size_t{h} + 6 + 4u * fm_count + 6 * j;
        auto channel = TRY(rom::byte(image, MUSIC_PSG_CHANNELS + j));
        auto offset = TRY(rom::word(image, entry));
        auto transpose = TRY(rom::byte(image, entry + 2));
        auto attenuation = TRY(rom::byte(image, entry + 3));
        auto pitch_envelope = TRY(rom::byte(image, entry + 4));
        auto psg_envelope = TRY(rom::byte(image, entry + 5));
        auto& t = staged_.emplace_back(track::PSG, channel, h + offset, voice_table, timing, transpose, attenuation);
        t.pitch_env_index = pitch_envelope;
        t.psg_env_index = psg_envelope;
    }

    // After the swap, staged_ holds the old music until the next play call clears it.
    std::swap(music_, staged_);
    current_music_ = command;
    // Starting music drops every effect and resets the driver state. The tempo counter starts
    // equal to the modifier.
    effects_.clear();
    clear_driver_state();
    flags_.tempo_modifier = tempo;
    flags_.tempo_counter = tempo;
    accumulator_ = 0;
    return {};
}

Result<void> SoundPlayer::play_sfx(std::uint8_t command) {
    // Effect commands run from $9D through $D8; the header holds a voice offset word, a timing
    // byte and a channel count.
    if (command < 0x9D || command > 0xD8) return fail(fmt::format("invalid SFX command ${:02x}", command));
    const rom::Image image{image_};
    auto h = TRY(rom::pointer(image, EFFECT_HEADERS + 4u * (command - 0x9Du)));
    auto voices = TRY(rom::word(image, h));
    auto timing = TRY(rom::byte(image, std::size_t{h} + 2));
    auto count = TRY(rom::byte(image, std::size_t{h} + 3));
    if (count > MAX_EFFECT_CHANNELS) return fail("invalid SFX channel count");

    staged_.clear();
    const std::uint32_t voice_table = h + voices;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Effect entries are 6 bytes long and follow the 4-byte header: control, channel, an
        // offset word, transpose and attenuation.
        const std::size_t entry = std::size_t{h} + 4 + 6 * k;
        auto control = TRY(rom::byte(image, entry));
        auto channel = TRY(rom::byte(image, entry + 1));
        auto offset = TRY(rom::word(image, entry + 2));
        auto transpose = TRY(rom::byte(image, entry + 4));
        auto attenuation = TRY(rom::byte(image, entry + 5));
        // Bit 7 of the channel byte selects a PSG track; otherwise the track is FM.
        auto& t = staged_.emplace_back((channel & 0x80) ? track::PSG : track::FM, channel, h + offset, voice_table,
                                       timing, transpose, attenuation);
        // Only entries whose control byte has bit 7 set start out playing.
        t.playing = (control & 0x80) != 0;
        if (command == QUIET_EFFECT) t.gain = QUIET_GAIN;
        // Stores the voice table address big-endian, the byte order Track::voice_address_value
        // reads back.
        t.voice_address = {static_cast<std::uint8_t>(voice_table >> 24), static_cast<std::uint8_t>(voice_table >> 16),
                           static_cast<std::uint8_t>(voice_table >> 8), static_cast<std::uint8_t>(voice_table)};
    }

    // The priority check comes after the tracks are built, so a bad header fails even when the
    // effect would be refused. A refused effect returns success and changes nothing.
    auto admitted = TRY(admit(command));
    if (!admitted) return {};
    for (auto& t : staged_) {
        const std::uint8_t key = track::channel_key(t.channel);
        // Each new track replaces any effect on the same channel key, so effects on other channels
        // keep running.
        std::erase_if(effects_, [key](const track::Track& e) { return track::channel_key(e.channel) == key; });
        effects_.push_back(std::move(t));
    }
    return {};
}

Result<void> SoundPlayer::dac_cue(std::uint8_t command) {
    // This is the same gate as admit, but a refused cue returns success without playing.
    auto p = TRY(priority(command));
    if (p < flags_.effect_priority) return {};
    if (p < UNLATCHED_PRIORITY) flags_.effect_priority = p;
    // The sample ID is the command minus $52; for example, command $81 gives $2F.
    const auto id = static_cast<std::uint8_t>(command - DAC_CUE_BIAS);
    const dac::Sample* sample = samples_.find(id);
    if (sample == nullptr) return fail(fmt::format("invalid DAC sample ID ${:02x}", id));
    track::Track t(track::DAC, DAC_CHANNEL, 0, 0, 1, 0, 0);
    t.playing = false;
    t.sample = sample->data;
    t.step = dac::playback_rate(sample->rate);
    // A new cue replaces any DAC track already among the effects.
    std::erase_if(effects_, [](const track::Track& e) { return e.kind == track::DAC; });
    effects_.push_back(std::move(t));
    return {};
}

}  // namespace sound
