/*
 * Lays the sound driver's data into a cartridge: header pointer tables for music and effect
 * commands, priorities, channel maps, FM frequencies, PSG periods, envelope pointers, DAC sample
 * descriptors and sound-test rows. Music and Effect values become header blobs through music_blob
 * and effect_blob, which share append_body to put voices and sequence bytes after the header and
 * then fill in the sequence offsets. Seq builds sequence bytes, turning targets into relative
 * offsets. default_sound gives a full set; write_sound writes any Sound, the image_with functions
 * build a US release image from it, and the "sound" preset registers the default.
 */
#include "support/cart/presets/sound.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "support/cart/addresses.hpp"

namespace support::sound {

namespace {

constexpr std::uint32_t MUSIC_HEADERS = 0x6CE3C;
constexpr std::uint32_t PRIORITIES = 0x6CEAC;
constexpr std::uint32_t EFFECT_HEADERS = 0x6CF2C;
constexpr std::uint32_t FM_CHANNELS = 0x69F34;
constexpr std::uint32_t PSG_CHANNELS = 0x69F3C;
constexpr std::uint32_t FM_FREQUENCIES = 0x6A55C;
constexpr std::uint32_t PSG_PERIODS = 0x6A71C;
constexpr std::uint32_t FM3_OFFSETS = 0x6AC22;
constexpr std::uint32_t PITCHED_RATES = 0x698E8;
constexpr std::uint32_t PITCH_ENVELOPES = 0x6CC48;
constexpr std::uint32_t PSG_ENVELOPES = 0x6CD0C;
constexpr std::uint32_t PAN_ENVELOPES = 0x69C3A;
constexpr std::uint32_t LOW_DESCRIPTORS = 0x6AEA9;
constexpr std::uint32_t LOW_BASE = 0x6AD3E;
constexpr std::uint32_t LOW_DATA = 0x6AF00;
constexpr std::uint32_t LOW_DATA_END = 0x6CC00;
constexpr std::uint32_t HIGH_DESCRIPTORS = 0x78D86;
constexpr std::uint32_t HIGH_BASE = 0x78D86;
constexpr std::uint32_t HIGH_DATA = 0x78E90;
constexpr std::uint32_t HIGH_DATA_END = 0x88D80;

// Big-endian word at `at`; the buffer must already hold at + 2 bytes.
void put_word(Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}

// Appends voices and sequences after a header; returns the sequence offsets.
std::vector<std::uint16_t> append_body(Bytes& blob, const std::vector<Voice>& voices,
                                       const std::vector<const Bytes*>& sequences) {
    // Word 0 of the header is the voices' offset, which is the header size at this point: one FM
    // channel and no PSG gives 6 + 4 = 10.
    put_word(blob, 0, static_cast<std::uint16_t>(blob.size()));
    for (const Voice& v : voices) blob.insert(blob.end(), v.begin(), v.end());
    std::vector<std::uint16_t> offsets;
    for (const Bytes* s : sequences) {
        // Offsets count from the start of the blob, in the order the sequences are given.
        offsets.push_back(static_cast<std::uint16_t>(blob.size()));
        blob.insert(blob.end(), s->begin(), s->end());
    }
    return offsets;
}

Bytes music_blob(const Music& m) {
    // Header: 6 bytes, then 4 per FM entry and 6 per PSG entry, zero-filled until the body is
    // appended.
    Bytes blob(6 + 4 * m.fm.size() + 6 * m.psg.size(), 0);
    // stored_fm_count lets a test store a count that differs from the number of FM entries
    // actually written.
    blob[2] = m.stored_fm_count.value_or(static_cast<std::uint8_t>(m.fm.size()));
    blob[3] = static_cast<std::uint8_t>(m.psg.size());
    blob[4] = m.timing;
    blob[5] = m.tempo;
    std::vector<const Bytes*> sequences;
    // FM sequences go first, so offsets[fm.size() + j] belongs to PSG entry j.
    for (const auto& c : m.fm) sequences.push_back(&c.sequence);
    for (const auto& c : m.psg) sequences.push_back(&c.sequence);
    const auto offsets = append_body(blob, m.voices, sequences);
    for (std::size_t i = 0; i < m.fm.size(); ++i) {
        const std::size_t e = 6 + 4 * i;
        put_word(blob, e, offsets[i]);
        blob[e + 2] = m.fm[i].transpose;
        blob[e + 3] = m.fm[i].attenuation;
    }
    for (std::size_t j = 0; j < m.psg.size(); ++j) {
        // With two FM entries, PSG entries start at 14 and 20.
        const std::size_t e = 6 + 4 * m.fm.size() + 6 * j;
        put_word(blob, e, offsets[m.fm.size() + j]);
        blob[e + 2] = m.psg[j].transpose;
        blob[e + 3] = m.psg[j].attenuation;
        blob[e + 4] = m.psg[j].pitch_envelope;
        blob[e + 5] = m.psg[j].psg_envelope;
    }
    return blob;
}

Bytes effect_blob(const Effect& fx) {
    // Effect header: 4 bytes with timing at 2 and the channel count at 3, then 6 bytes per
    // channel.
    Bytes blob(4 + 6 * fx.channels.size(), 0);
    blob[2] = fx.timing;
    blob[3] = fx.stored_count.value_or(static_cast<std::uint8_t>(fx.channels.size()));
    std::vector<const Bytes*> sequences;
    for (const auto& c : fx.channels) sequences.push_back(&c.sequence);
    const auto offsets = append_body(blob, fx.voices, sequences);
    for (std::size_t k = 0; k < fx.channels.size(); ++k) {
        // Channel entry: control, channel, sequence offset word, transpose, attenuation.
        const std::size_t e = 4 + 6 * k;
        blob[e] = fx.channels[k].control;
        blob[e + 1] = fx.channels[k].channel;
        put_word(blob, e + 2, offsets[k]);
        blob[e + 4] = fx.channels[k].transpose;
        blob[e + 5] = fx.channels[k].attenuation;
    }
    return blob;
}

void write_rows(Cartridge& cart, std::uint32_t base, const std::vector<std::pair<std::uint8_t, std::string>>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Each row is 16 bytes: the command byte, a 0, then the name, cut at 14 characters and
        // padded with spaces.
        Bytes row(16, ' ');
        row[0] = rows[k].first;
        row[1] = 0;
        for (std::size_t i = 0; i < rows[k].second.size() && i < 14; ++i) row[2 + i] = static_cast<std::uint8_t>(rows[k].second[i]);
        cart.bytes(static_cast<std::uint32_t>(base + 16 * k), row);
    }
}

template <std::size_t N>
void write_envelopes(Cartridge& cart, std::uint32_t table, const std::array<Bytes, N>& envelopes) {
    for (std::size_t i = 0; i < N; ++i) {
        // An empty envelope leaves its pointer slot as it was.
        if (envelopes[i].empty()) continue;
        cart.pointer(static_cast<std::uint32_t>(table + 4 * i), cart.place(envelopes[i]));
    }
}

void write_samples(Cartridge& cart, const Sound& sound) {
    for (const auto& [id, s] : sound.samples) {
        // Valid IDs are $81..$9D without $87; any other ID throws, after the headers written
        // before this call.
        if (id < 0x81 || id > 0x9D || id == 0x87) throw std::invalid_argument("no DAC descriptor for this ID");
        const bool low = id <= 0x86;
        // $81..$86 index the low table from $81, $88..$9D the high one from $88, 12 bytes apart;
        // ID $8A lands at HIGH_DESCRIPTORS + 24.
        const std::uint32_t descriptor = low ? LOW_DESCRIPTORS + 12u * (id - 0x81u) : HIGH_DESCRIPTORS + 12u * (id - 0x88u);
        const std::uint32_t base = low ? LOW_BASE : HIGH_BASE;
        std::uint32_t offset = 0;
        // A stored offset wins; otherwise the data is placed in its bank's data range and the
        // offset counts from that bank's base; with neither, the offset stays 0.
        if (s.stored_offset) {
            offset = *s.stored_offset;
        } else if (!s.dpcm.empty()) {
            offset = cart.place(s.dpcm, low ? LOW_DATA : HIGH_DATA, low ? LOW_DATA_END : HIGH_DATA_END) - base;
        }
        // The length defaults to the DPCM byte count, though stored_length may override it.
        const std::uint16_t length = s.stored_length.value_or(static_cast<std::uint16_t>(s.dpcm.size()));
        // Offset and length go low byte first, then the loop byte; the rate is at +11 and bytes
        // 5..10 are left alone.
        cart.bytes(descriptor, {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
                                static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8), s.loop});
        cart.byte(descriptor + 11, s.rate);
    }
}

}  // namespace

Seq& Seq::operator()(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

Seq& Seq::branch(std::size_t target) {
    // The offset is relative to the offset word's second byte: Seq of 8 bytes then jump(0) sees
    // size 9 after the flag, so 0 - 10 = $FFF6.
    const auto offset = static_cast<std::uint16_t>(static_cast<long>(target) - static_cast<long>(bytes_.size() + 1));
    return (*this)({static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset)});
}

Seq& Seq::jump(std::size_t target) { return (*this)({0xF6}).branch(target); }
Seq& Seq::call(std::size_t target) { return (*this)({0xF8}).branch(target); }
Seq& Seq::loop(std::uint8_t index, std::uint8_t count, std::size_t target) {
    return (*this)({0xF7, index, count}).branch(target);
}
// Writes the flag and an offset exactly as given, without making it relative.
Seq& Seq::branch_raw(std::uint8_t flag, std::uint16_t offset) {
    return (*this)({flag, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset)});
}

Voice sine_voice(std::uint8_t multiple) {
    Voice v{};
    v[0] = 0x07;  // algorithm 7, no feedback
    for (std::size_t k = 0; k < 4; ++k) {
        // Masking to the low nibble keeps detune at 0.
        v[1 + k] = multiple & 15;  // DT/MUL
        v[5 + k] = 0x1F;           // AR 31
        v[9 + k] = 0x00;           // no decay
        v[13 + k] = 0x00;
        v[17 + k] = 0x0F;          // SL 0, RR 15
        // Only operator 0 has total level 0; the others at $7F are fully attenuated, so one
        // operator sounds.
        v[21 + k] = k == 0 ? 0x00 : 0x7F;
    }
    return v;
}

Voice rich_voice() {
    return Voice{0x3C,                          // algorithm 4, feedback 7
                 0x71, 0x32, 0x04, 0x01,        // DT/MUL
                 0x5F, 0x1C, 0x9F, 0x14,        // KS/AR
                 0x85, 0x08, 0x07, 0x86,        // AM/D1R
                 0x02, 0x03, 0x01, 0x04,        // D2R
                 0x26, 0x17, 0x38, 0x29,        // SL/RR
                 0x1A, 0x00, 0x16, 0x00};       // TL
}

std::uint16_t psg_period(std::size_t k) {
    // Note k is 440 Hz at k = 56, 12 steps an octave; k = 56 gives 3579545 / 14080 = 254.2, stored
    // as 254, and every result is clamped to 1..1023.
    const double f = 440.0 * std::exp2((static_cast<double>(k) - 56.0) / 12.0);
    const double p = std::round(3579545.0 / (32.0 * f));
    return static_cast<std::uint16_t>(std::clamp(p, 1.0, 1023.0));
}

Sound default_sound() {
    Sound s;
    // Every command gets priority $40.
    s.priorities.fill(0x40);
    s.fm_frequencies = {644, 682, 723, 766, 811, 859, 910, 965, 1022, 1084, 1148, 1216};
    for (std::size_t k = 0; k < s.psg_periods.size(); ++k) s.psg_periods[k] = psg_period(k);
    s.fm3_offsets = {0x0000, 0x0010, 0x0020, 0xFFF0};
    s.pitched_rates = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

    s.pitch_envelopes[0] = {0x84, 0x01, 0x00, 0x01, 0x02, 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x80};  // vibrato
    s.pitch_envelopes[1] = {0x84, 0x02, 0x05, 0x81};                                          // held +10
    for (std::size_t i = 2; i < 8; ++i) s.pitch_envelopes[i] = {0x00, 0x81};
    s.psg_envelopes[0] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x81};          // fade
    s.psg_envelopes[1] = {0, 0, 2, 2, 4, 0x83};                                               // blip
    for (std::size_t i = 2; i < 10; ++i) s.psg_envelopes[i] = {0x00, 0x81};
    s.pan_envelopes[0] = {0xC0, 0x80, 0x40, 0x80};
    s.pan_envelopes[1] = {0x80, 0x40};
    s.pan_envelopes[2] = {0x40, 0xC0, 0x80};

    // One sample for each valid ID; its length is 24 plus the ID's low nibble and its rate is ID -
    // $7F, so $8A gets 34 bytes at rate 11.
    for (unsigned id = 0x81; id <= 0x9D; ++id) {
        if (id == 0x87) continue;
        DacSample sample;
        for (unsigned i = 0; i < 24 + (id & 15); ++i) sample.dpcm.push_back(static_cast<std::uint8_t>((i * 0x35 + id) & 0xFF));
        sample.rate = static_cast<std::uint8_t>(id - 0x7F);
        s.samples[static_cast<std::uint8_t>(id)] = sample;
    }

    // A song for every channel: DAC drums, six FM voices and three PSG tones.
    Music song;
    song.timing = 2;
    song.voices = {sine_voice(), rich_voice()};
    song.fm.push_back({Seq{0x81, 6, 0x88, 6, 0x82, 3, 0x8A, 3}.jump(0)});
    for (std::uint8_t k = 0; k < 6; ++k) {
        // The byte after $EF alternates 0 and 1, the indexes of the song's two voices.
        Seq seq{0xEF, static_cast<std::uint8_t>(k % 2), 0xF0, 4, 1, 2, 8};
        // `top` marks the first note after the setup bytes, so the loop repeats only the notes.
        const std::size_t top = seq.here();
        seq({static_cast<std::uint8_t>(A4 - 12 + 2 * k), 6, static_cast<std::uint8_t>(A4 + k), 3, 0xE7,
             static_cast<std::uint8_t>(A4 + k + 2), 3, 0x80, 3})
            .jump(top);
        // FM entry k gets transpose 0 and attenuation 4k.
        song.fm.push_back({seq, 0, static_cast<std::uint8_t>(4 * k)});
    }
    for (std::uint8_t j = 0; j < 3; ++j) {
        // PSG entry j: transpose 0, attenuation j, pitch envelope 1, PSG envelope 1.
        song.psg.push_back({Seq{static_cast<std::uint8_t>(A4 + 3 * j), 5, static_cast<std::uint8_t>(A4 + 5), 5, 0x80, 2}.jump(0),
                            0, j, 1, 1});
    }
    s.music[0x81] = song;
    // The same song serves two commands; write_sound places a separate copy for each.
    s.music[0x93] = song;

    // Effects: a single FM blip, a quiet one, a PSG blip and one on three channels.
    Effect blip;
    blip.voices = {sine_voice()};
    blip.channels.push_back({0x80, 4, Seq{0xEF, 0, A4, 8, A4 + 7, 8, 0xE3}});
    s.effects[0x9D] = blip;
    s.effects[0xA5] = blip;
    Effect beep;
    beep.channels.push_back({0x80, 0xC0, Seq{0xF5, 0x01, A4, 0x20, 0xE3}});
    s.effects[0xB0] = beep;
    Effect triple;
    triple.voices = {rich_voice()};
    // jump(2) goes past the two setup bytes, so the voice selection runs once and only the note
    // repeats.
    triple.channels.push_back({0x80, 4, Seq{0xEF, 0, A4 - 5, 4}.jump(2)});
    triple.channels.push_back({0x80, 5, Seq{0xEF, 0, A4 + 2, 4}.jump(2)});
    // This channel has no setup bytes, so it loops from 0.
    triple.channels.push_back({0x80, 0xA0, Seq{A4 + 9, 4}.jump(0)});
    s.effects[0x9E] = triple;

    for (std::uint8_t k = 0; k < 29; ++k) {
        // 29 rows; the first 28 name $81..$9C and the last repeats $81.
        s.music_rows.emplace_back(static_cast<std::uint8_t>(k < 28 ? 0x81 + k : 0x81), "TRACK " + std::to_string(k));
    }
    for (std::uint8_t k = 0; k < 65; ++k) {
        // The first 60 rows name $9D..$D8 and the other five $DA..$DE.
        s.effect_rows.emplace_back(static_cast<std::uint8_t>(k < 60 ? 0x9D + k : 0xDA + (k - 60)), "SFX " + std::to_string(k));
    }
    // 22 voice rows, commands $DA..$EF.
    for (std::uint8_t k = 0; k < 22; ++k) s.voice_rows.emplace_back(static_cast<std::uint8_t>(0xDA + k), "VOICE " + std::to_string(k));
    return s;
}

void write_sound(Cartridge& cart, const Sound& sound) {
    // Headers without tracks for every cue the sound leaves out.
    const std::uint32_t empty_music = cart.place(Bytes{0x00, 0x06, 0x00, 0x00, 0x01, 0x00});
    const std::uint32_t empty_effect = cart.place(Bytes{0x00, 0x04, 0x01, 0x00});
    // Music commands $81..$9C, 28 slots; a raw header pointer wins over a Music value, and
    // anything else gets the empty header.
    for (unsigned c = 0x81; c <= 0x9C; ++c) {
        const auto command = static_cast<std::uint8_t>(c);
        std::uint32_t header = empty_music;
        if (auto raw = sound.header_pointers.find(command); raw != sound.header_pointers.end()) {
            header = raw->second;
        } else if (auto m = sound.music.find(command); m != sound.music.end()) {
            header = cart.place(music_blob(m->second));
        }
        cart.pointer(MUSIC_HEADERS + 4 * (c - 0x81), header);
    }
    // Effect commands $9D..$D8, 60 slots, chosen in the same order as the music ones.
    for (unsigned c = 0x9D; c <= 0xD8; ++c) {
        const auto command = static_cast<std::uint8_t>(c);
        std::uint32_t header = empty_effect;
        if (auto raw = sound.header_pointers.find(command); raw != sound.header_pointers.end()) {
            header = raw->second;
        } else if (auto fx = sound.effects.find(command); fx != sound.effects.end()) {
            header = cart.place(effect_blob(fx->second));
        }
        cart.pointer(EFFECT_HEADERS + 4 * (c - 0x9D), header);
    }
    cart.bytes(PRIORITIES, sound.priorities);
    cart.bytes(FM_CHANNELS, sound.fm_channels);
    cart.bytes(PSG_CHANNELS, sound.psg_channels);
    cart.words(FM_FREQUENCIES, sound.fm_frequencies);
    cart.words(PSG_PERIODS, sound.psg_periods);
    cart.words(FM3_OFFSETS, sound.fm3_offsets);
    cart.bytes(PITCHED_RATES, sound.pitched_rates);
    write_envelopes(cart, PITCH_ENVELOPES, sound.pitch_envelopes);
    write_envelopes(cart, PSG_ENVELOPES, sound.psg_envelopes);
    write_envelopes(cart, PAN_ENVELOPES, sound.pan_envelopes);
    // Samples come after the headers, so an invalid sample ID throws with the header tables
    // already written.
    write_samples(cart, sound);
    write_rows(cart, address::MUSIC_ROWS, sound.music_rows);
    write_rows(cart, address::EFFECT_ROWS, sound.effect_rows);
    write_rows(cart, address::VOICE_ROWS, sound.voice_rows);
}

std::vector<std::uint8_t> image_with(const Sound& sound) {
    // The same image as the two-argument form with no extra step.
    return image_with(sound, [](Cartridge&) {});
}

std::vector<std::uint8_t> image_with(const Sound& sound, const std::function<void(Cartridge&)>& extra) {
    Cartridge cart;
    write_sound(cart, sound);
    // `extra` runs after the sound, so it can overwrite any of the sound's bytes.
    extra(cart);
    return cart.image(Release::us);
}

std::vector<std::uint8_t> image_with_presets(const Sound& sound, std::initializer_list<std::string_view> presets) {
    Cartridge cart;
    // The given sound is written under the preset name "sound" before any listed preset is
    // applied.
    cart.preset_as("sound", [&](Cartridge& c) { write_sound(c, sound); });
    for (const std::string_view name : presets) cart.preset(name);
    return cart.image(Release::us);
}

// The "sound" preset always writes default_sound().
void sound_preset(Cartridge& cart) { write_sound(cart, default_sound()); }
SUPPORT_CARTRIDGE_PRESET("sound", "music and effect headers, sequences, voices, envelopes, DAC samples, sound-test rows",
                         sound_preset);

}  // namespace support::sound
