#pragma once

// Sound data for synthetic cartridges: cue headers with their voices and
// sequences, priorities, channel tables, frequency and period tables,
// envelopes, DAC descriptors with DPCM data, and the sound-test rows.
//
// A test starts from `default_sound()`, changes what it needs and writes it
// with `write_sound`; the "sound" preset writes the default unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::sound {

using Bytes = std::vector<std::uint8_t>;
using Voice = std::array<std::uint8_t, 25>;

// A sequence under construction; branch offsets are relative, so a sequence
// works wherever it is placed.
class Seq {
public:
    Seq() = default;
    Seq(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}

    Seq& operator()(std::initializer_list<std::uint8_t> bytes);
    std::size_t here() const { return bytes_.size(); }
    // $F6 jump, $F8 call to a byte of this sequence.
    Seq& jump(std::size_t target);
    Seq& call(std::size_t target);
    // $F7 loop i n to a byte of this sequence.
    Seq& loop(std::uint8_t index, std::uint8_t count, std::size_t target);
    // A flag whose 16-bit offset is given raw.
    Seq& branch_raw(std::uint8_t flag, std::uint16_t offset);

    const Bytes& bytes() const { return bytes_; }
    operator const Bytes&() const { return bytes_; }

private:
    Seq& branch(std::size_t target);
    Bytes bytes_;
};

struct Channel {
    Bytes sequence;
    std::uint8_t transpose = 0;
    std::uint8_t attenuation = 0;
    std::uint8_t pitch_envelope = 0;  // PSG entries of music only
    std::uint8_t psg_envelope = 0;
};

struct Music {
    std::uint8_t timing = 1;
    std::uint8_t tempo = 0;
    std::vector<Channel> fm;  // slot 0 is the DAC track
    std::vector<Channel> psg;
    std::vector<Voice> voices;
    std::optional<std::uint8_t> stored_fm_count;  // a count other than fm.size()
};

struct EffectChannel {
    std::uint8_t control = 0x80;
    std::uint8_t channel = 0;
    Bytes sequence;
    std::uint8_t transpose = 0;
    std::uint8_t attenuation = 0;
};

struct Effect {
    std::uint8_t timing = 1;
    std::vector<EffectChannel> channels;
    std::vector<Voice> voices;
    std::optional<std::uint8_t> stored_count;
};

struct DacSample {
    Bytes dpcm;
    std::uint8_t rate = 0;
    std::uint8_t loop = 0;
    std::optional<std::uint16_t> stored_length;  // a length other than dpcm.size()
    std::optional<std::uint16_t> stored_offset;  // place no data; store this offset
};

struct Sound {
    std::map<std::uint8_t, Music> music;    // commands without an entry get a header without tracks
    std::map<std::uint8_t, Effect> effects;
    // Raw header pointers replacing a cue's header (for corrupt images).
    std::map<std::uint8_t, std::uint32_t> header_pointers;
    std::array<std::uint8_t, 128> priorities{};  // by command − $81
    std::array<std::uint8_t, 7> fm_channels{6, 0, 1, 2, 4, 5, 6};
    std::array<std::uint8_t, 3> psg_channels{0x80, 0xA0, 0xC0};
    std::array<std::uint16_t, 12> fm_frequencies{};
    std::array<std::uint16_t, 128> psg_periods{};
    std::array<std::uint16_t, 4> fm3_offsets{};
    std::array<std::uint8_t, 8> pitched_rates{};
    std::array<Bytes, 8> pitch_envelopes;
    std::array<Bytes, 10> psg_envelopes;
    std::array<Bytes, 3> pan_envelopes;
    std::map<std::uint8_t, DacSample> samples;  // IDs without an entry have empty descriptors
    // Sound-test rows: command and name.
    std::vector<std::pair<std::uint8_t, std::string>> music_rows, effect_rows, voice_rows;
};

// A voice of algorithm 7 in which only operator 1 sounds: a pure sine at
// full level with an instant attack, no decay and the fastest release.
Voice sine_voice(std::uint8_t multiple = 1);
// A four-operator voice with feedback, decay and LFO sensitivity.
Voice rich_voice();

// FM note playing frequency number 1084 at block 4 (440.5 Hz) and PSG note
// playing period 254 (440.4 Hz) with transpose 0.
inline constexpr std::uint8_t A4 = 0xB9;
// PSG period of the note at table index k: 254 at A4, clamped to 10 bits.
std::uint16_t psg_period(std::size_t k);

Sound default_sound();
void write_sound(Cartridge& cart, const Sound& sound);

// A cartridge with `sound` written and the North-American CRC.
std::vector<std::uint8_t> image_with(const Sound& sound);
// The same, with `extra` writing further bytes before the image is taken.
std::vector<std::uint8_t> image_with(const Sound& sound, const std::function<void(Cartridge&)>& extra);
// A cartridge with `sound` written as the "sound" preset, then the presets
// named (a game run with a sound of the test's own), and the North-American CRC.
std::vector<std::uint8_t> image_with_presets(const Sound& sound, std::initializer_list<std::string_view> presets);

}  // namespace support::sound
