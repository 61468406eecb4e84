// Per-tick pitch, envelope and pan steps of a keyed track.

#include <fmt/format.h>

#include "sound/bits.hpp"
#include "sound/track.hpp"
#include "base/try.hpp"

namespace sound::track {

namespace {
// Number of entries in each envelope pointer table. An index above its count is refused before any
// pointer is read.
constexpr std::uint8_t PITCH_ENVELOPE_COUNT = 8;
constexpr std::uint8_t PSG_ENVELOPE_COUNT = 10;
constexpr std::uint8_t PAN_ENVELOPE_COUNT = 3;

// Start address of envelope `index` (1-based) of a pointer table.
Result<std::uint32_t> envelope_start(rom::Image image, std::uint32_t table, std::uint8_t index) {
    // The index is 1-based, so index 1 reads the pointer at table+0 and index 3 the one at
    // table+8. Each caller rejects 0 first, because index-1 would wrap to a huge offset.
    return rom::pointer(image, table + 4u * (index - 1u));
}
}  // namespace

// The offset adds detune, the pitch envelope value and, when enabled, modulation, all with 16-bit
// wraparound. For FM, note+transpose is cut to 7 bits and the octave n/12 (3 bits) goes above bit
// 11 of the table's number for n%12: n=30 gives 2*2048 plus entry 6. PSG takes a period from its
// own table instead.
Result<void> Track::set_pitch(rom::Image image) {
    std::uint16_t offset = static_cast<std::uint16_t>(detune);
    offset = bits::add16(offset, pitch_value);
    if (mod_enabled) offset = bits::add16(offset, mod_offset);
    const unsigned raised = static_cast<unsigned>(note) + transpose;
    if (kind == FM) {
        const unsigned n = raised & 0x7F;
        auto number = TRY(rom::word(image, FM_FREQUENCIES + 2 * (n % 12)));
        block_frequency = bits::add16(static_cast<std::uint16_t>(((n / 12) & 7) * 2048 + number), offset);
    } else if (kind == PSG) {
        // This is byte offset 2*(raised-1) kept within 128 words. Raised 1 reads the first word,
        // and raised 0 wraps to byte 0xFE.
        auto period = TRY(rom::word(image, PSG_PERIODS + ((2 * raised - 2) & 0xFE)));
        // A period with its top bit set keys the track off and leaves psg_frequency as it was.
        if (period & 0x8000) {
            off();
            return {};
        }
        const unsigned sum = bits::add16(period, offset);
        // The period is cut to 10 bits, and both 0 and 1 become 1 so the division never sees zero.
        // For example, p=254 gives 3579545/8128 ≈ 440.4 Hz.
        const unsigned p = (sum & 0x3FE) == 0 ? 1 : (sum & 0x3FF);
        psg_frequency = 3579545.0 / (32.0 * p);
    }
    return {};
}

// Bytes are read from the saved position until a plain value byte sets pitch_value. The control
// bytes 0x80 to 0x84 restart, step back, jump, key off, or adjust the multiplier.
// MAX_ENVELOPE_BYTES bounds the pass, so a run of control bytes alone fails instead of looping
// forever.
Result<void> Track::pitch_envelope_step(rom::Image image) {
    const std::uint8_t index = pitch_env_index & 0x7F;
    if (index == 0) {
        pitch_value = 0;
        return {};
    }
    if (index > PITCH_ENVELOPE_COUNT) return fail(fmt::format("unverified pitch envelope {}", index));
    auto start = TRY(envelope_start(image, PITCH_ENVELOPES, index));
    for (unsigned n = 0; n < MAX_ENVELOPE_BYTES; ++n) {
        const std::uint8_t at = pitch_env_position;
        auto b = TRY(rom::byte(image, std::size_t{start} + at));
        pitch_env_position = static_cast<std::uint8_t>(at + 1);
        switch (b) {
        case 0x80: pitch_env_position = 0; break;
        // Position moves to the byte before the 0x81 and the loop goes on, so that earlier value
        // is read again and the pitch holds on every tick.
        case 0x81: pitch_env_position = static_cast<std::uint8_t>(at - 1); break;
        case 0x82: {
            // The byte after 0x82 is the new position within the envelope.
            auto target = TRY(rom::byte(image, std::size_t{start} + pitch_env_position));
            pitch_env_position = target;
            break;
        }
        case 0x83: off(); return {};
        case 0x84: {
            auto m = TRY(rom::byte(image, std::size_t{start} + pitch_env_position));
            // The byte after 0x84 is added to the multiplier with 8-bit wraparound and then
            // skipped.
            pitch_env_multiplier = static_cast<std::int8_t>(bits::add8(static_cast<std::uint8_t>(pitch_env_multiplier), m));
            pitch_env_position = static_cast<std::uint8_t>(pitch_env_position + 1);
            break;
        }
        default:
            // The value byte is read as signed, so 0xFE (−2) with multiplier 3 gives −6.
            pitch_value = static_cast<std::int16_t>(static_cast<std::int8_t>(b) * pitch_env_multiplier);
            return {};
        }
    }
    return fail("pitch envelope has no timed progress");
}

// This uses the same byte language as the pitch envelope, without 0x84. Here 0x81 returns at once
// with the level unchanged and the position on the previous byte, so the level holds from tick to
// tick.
Result<void> Track::psg_envelope_tick(rom::Image image) {
    const std::uint8_t index = psg_env_index;
    if (index == 0) {
        psg_env_level = 0;
        return {};
    }
    if (index > PSG_ENVELOPE_COUNT) return fail("unverified PSG envelope index");
    auto start = TRY(envelope_start(image, PSG_ENVELOPES, index));
    for (unsigned n = 0; n < MAX_ENVELOPE_BYTES; ++n) {
        const std::uint8_t at = psg_env_position;
        auto b = TRY(rom::byte(image, std::size_t{start} + at));
        psg_env_position = static_cast<std::uint8_t>(at + 1);
        switch (b) {
        case 0x80: psg_env_position = 0; break;
        case 0x81: psg_env_position = static_cast<std::uint8_t>(at - 1); return {};
        case 0x82: {
            auto target = TRY(rom::byte(image, std::size_t{start} + psg_env_position));
            psg_env_position = target;
            break;
        }
        case 0x83: off(); return {};
        default: psg_env_level = b; return {};
        }
    }
    return fail("PSG envelope has no timed progress");
}

// Mode 0 does nothing, and mode 1 advances only on a new note. Other modes restart at step 0 on a
// new note and advance once every pan_delay calls.
Result<void> Track::pan_tick(rom::Image image, bool new_note) {
    if (pan_mode == 0) return {};
    if (pan_mode == 1 && !new_note) return {};
    if (pan_mode != 1 && new_note) {
        pan_step = 0;
        pan_delay_counter = pan_delay;
    }
    if (pan_delay_counter == pan_delay) {
        // The test comes before the increment, so steps run from 1 to pan_last+1. With pan_last 2
        // that is 1, 2, 3, 1, and mode 2 stays on 3.
        if (pan_last < pan_step) {
            if (pan_mode == 2) return {};
            pan_step = 0;
        }
        ++pan_step;
        pan_delay_counter = 1;
    } else {
        ++pan_delay_counter;
    }
    // Step 0 would address the byte just before the envelope's start.
    if (pan_index < 1 || pan_index > PAN_ENVELOPE_COUNT || pan_step == 0) return fail("invalid panning envelope");
    auto start = TRY(envelope_start(image, PAN_ENVELOPES, pan_index));
    auto b = TRY(rom::byte(image, std::size_t{start} + pan_step - 1));
    // Only the two bits that render and mix read are kept: 0x80 for the left side and 0x40 for the
    // right.
    pan = b & 0xC0;
    voice_address[1] = pan_step;
    return {};
}

}  // namespace sound::track
