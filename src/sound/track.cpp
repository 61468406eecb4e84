/*
 * Plays one channel's sequence from ROM. Each tick counts down the current note. When a note runs
 * out, bytes are read until a duration or a note ends the step, and bytes from $E0 up go to the
 * coordination handlers. Grouped by family, these handlers change the track's settings, FM voice,
 * modulation, envelopes or read position, or the DriverFlags that all tracks share. Between notes,
 * the fill and pitch modulation count down. After each tick, a keyed FM or PSG track updates its
 * pitch and its PSG envelope or FM pan. Key-on resets every per-note counter and loads a DAC
 * track's sample.
 */
#include "sound/track.hpp"

#include <fmt/format.h>

#include "sound/bits.hpp"
#include "base/try.hpp"

namespace sound::track {

namespace {
// A voice record is 25 bytes: one algorithm/feedback byte, then 6 groups of 4 operator bytes.
constexpr std::uint32_t VOICE_SIZE = 25;

// The product wraps modulo 256. For example, 0x40 at timing 4 gives 0, which tick turns into a
// 256-tick note.
std::uint8_t scaled_duration(std::uint8_t value, std::uint8_t dividing_timing) {
    return static_cast<std::uint8_t>(value * dividing_timing);
}
}  // namespace

Track::Track(Kind kind_, std::uint8_t channel_, std::uint32_t position_, std::uint32_t voice_table_,
             std::uint8_t dividing_timing_, std::uint8_t transpose_, std::uint8_t attenuation_)
    : position(position_),
      voice_table(voice_table_),
      kind(kind_),
      channel(channel_),
      transpose(transpose_),
      attenuation(attenuation_),
      dividing_timing(dividing_timing_) {}

// Returns the byte at position and then advances; if the read fails, position is left as it was.
Result<std::uint8_t> Track::read(rom::Image image) {
    auto b = TRY(rom::byte(image, position));
    ++position;
    return b;
}

void Track::off() {
    keyed = false;
    voice.key_off();
}

std::uint32_t Track::voice_address_value() const {
    return (std::uint32_t{voice_address[0]} << 24) | (std::uint32_t{voice_address[1]} << 16) |
           (std::uint32_t{voice_address[2]} << 8) | voice_address[3];
}

Result<void> Track::key_on(rom::Image image, const dac::Samples& samples) {
    keyed = true;
    fill_counter = fill_value;
    psg_env_position = 0;
    psg_env_level = 0;
    pitch_env_position = 0;
    pitch_env_multiplier = 0;
    pitch_value = 0;
    mod_wait_counter = mod_wait;
    mod_speed_counter = mod_speed;
    mod_current_change = mod_change;
    // Modulation starts halfway through a sweep; for example, mod_steps 8 starts the counter at 4.
    mod_steps_counter = static_cast<std::uint8_t>(mod_steps / 2);
    mod_offset = 0;
    // A DAC track picks its sample by the note byte.
    if (kind == DAC) {
        auto loaded = TRY(dac::Dac::load(image, samples, note));
        sample = std::move(loaded.data);
        play_position = loaded.position;
        step = loaded.step;
    }
    return {};
}

void Track::between_notes() {
    // A nonzero fill keys the note off early: fill 3 keys it off on the third tick between notes.
    // A fill of zero never triggers.
    if (fill_counter != 0 && --fill_counter == 0) off();
    if (!mod_enabled) return;
    if (mod_wait_counter != 0) {
        --mod_wait_counter;
        return;
    }
    if (--mod_speed_counter != 0) return;
    mod_speed_counter = mod_speed;
    // Each time the speed counter expires, the change is added to the offset. Once the steps run
    // out, the counter reloads and the change reverses sign, so the pitch sweeps back and forth.
    if (mod_steps_counter != 0) {
        --mod_steps_counter;
        mod_offset = bits::add16(mod_offset, mod_current_change);
    } else {
        mod_steps_counter = mod_steps;
        mod_current_change = static_cast<std::int8_t>(-mod_current_change);
    }
}

Result<void> Track::tick(rom::Image image, const dac::Samples& samples, DriverFlags& flags) {
    if (!playing) return {};
    const std::uint16_t before = duration;
    if (duration > 0) --duration;
    // A new note is read when the duration was 0 or 1 before the decrement. A duration of 3
    // therefore reads the next note on its third tick.
    const bool new_note = before < 2;

    if (!new_note) {
        between_notes();
    } else {
        bool tied = false;
        std::uint8_t length = 0;
        // Bytes below $80 are a bare duration that repeats the previous note. Bytes $80 to $DF are
        // a note or a rest, with an optional duration. Bytes from $E0 up are flags.
        for (unsigned flags_run = 0;;) {
            const std::uint32_t at = position;
            auto b = TRY(read(image));
            if (b < 0x80) {
                length = scaled_duration(b, dividing_timing);
                saved_duration = length;
                break;
            }
            if (b < 0xE0) {
                note = b;
                // A rest is read like a note but is not one.
                if (b != REST) note_seen = true;
                auto next = TRY(rom::byte(image, position));
                // A following byte of $80 or more is the next note, so it is left unread and the
                // saved duration is reused.
                if (next >= 0x80) {
                    length = saved_duration;
                } else {
                    ++position;
                    length = scaled_duration(next, dividing_timing);
                    saved_duration = length;
                }
                break;
            }
            auto flow = TRY(coordination(image, b, at, flags));
            if (flow == Flow::End) return {};
            if (flow == Flow::Tie) tied = true;
            // Caps the flags read in a single step, so a sequence that loops through flags alone
            // fails instead of hanging.
            if (++flags_run >= MAX_FLAGS_PER_TICK) {
                return fail(fmt::format("sequence made no timed progress near ${:06x}", position));
            }
        }
        // A length of zero means 256 ticks.
        duration = length == 0 ? 256 : length;

        bool wanted = note != REST;
        // A PSG noise track resting before any real note still keys on, unless the noise mode's
        // low two bits are both set.
        if (!wanted && kind == PSG && noise && !note_seen && (noise_mode & 3) != 3) wanted = true;
        bool keyed_now = false;
        if (wanted) {
            // A tie carries the previous note on without a new key-on or envelope reset.
            if (!tied) {
                TRY(key_on(image, samples));
                keyed_now = true;
            }
        } else {
            off();
        }
        if (note != REST) {
            TRY(set_pitch(image));
            // The FM voice is keyed only after set_pitch, so it starts at the new block frequency.
            if (keyed_now && kind == FM) voice.key_on(block_frequency);
        }
    }

    // DAC tracks and keyed-off tracks skip the pitch, envelope and pan updates.
    if (kind == DAC || !keyed) return {};
    TRY(pitch_envelope_step(image));
    TRY(set_pitch(image));
    if (kind == PSG) TRY(psg_envelope_tick(image));
    if (kind == FM) TRY(pan_tick(image, new_note));
    return {};
}

Result<std::uint32_t> Track::branch_target(rom::Image image) {
    const std::uint32_t at = position;
    auto offset = TRY(rom::word(image, at));
    position = at + 2;
    // The signed offset counts from the second byte of the word. For example, $FFF0 stored at
    // $1000 gives a target of $0FF1.
    const std::uint32_t target = at + 1u + static_cast<std::uint32_t>(static_cast<std::int16_t>(offset));
    if (target >= image.size()) return fail("sequence branch outside ROM");
    return target;
}

Result<void> Track::load_voice(rom::Image image, std::uint8_t index) {
    // For example, voice 2 starts at voice_table + 50.
    const std::uint32_t at = voice_table + VOICE_SIZE * index;
    auto head = TRY(rom::byte(image, at));
    voice.algorithm = head & 7;
    voice.feedback = (head >> 3) & 7;
    for (std::uint32_t group = 0; group < 6; ++group) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Bytes are grouped by register across the four operators: first DT/MUL for operators
            // 0 to 3, then KS/AR, and so on, ending with TL.
            auto value = TRY(rom::byte(image, at + 1 + 4 * group + k));
            ym2612::Operator& op = voice.operators[k];
            std::uint8_t* fields[6] = {&op.phase.dt_mul, &op.envelope.ks_ar, &op.envelope.am_d1r,
                                       &op.envelope.d2r, &op.envelope.sl_rr, &op.tl};
            *fields[group] = value;
        }
    }
    return {};
}

void Track::fm_register(std::uint8_t reg, std::uint8_t value) {
    // Writes to registers matching $B4 under the mask $F4 also copy their top two bits into pan,
    // so pan_tick sees them.
    if ((reg & 0xF4) == 0xB4) pan = value & 0xC0;
    ym2612::write_register(voice, reg, value);
}

// The coordination flags, by family; flags without a meaning are skipped.
Result<Track::Flow> Track::coordination(rom::Image image, std::uint8_t flag, std::uint32_t flag_address,
                                        DriverFlags& flags) {
    // Any flag not listed, including ones with no meaning, goes to channel_command, whose default
    // does nothing.
    switch (flag) {
    case 0xE3:
    case 0xF2:
    case 0xE7:
    case 0xF6:
    case 0xF7:
    case 0xF8:
    case 0xF9:
        return flow_command(image, flag);
    case 0xE2:
    case 0xEA:
    case 0xEB:
    case 0xFF:
        return driver_command(image, flag, flag_address, flags);
    case 0xE9:
    case 0xED:
    case 0xEE:
    case 0xEF:
    case 0xFE:
        return voice_command(image, flag, flags);
    case 0xF0:
    case 0xF1:
    case 0xF4:
    case 0xF5:
    case 0xFC:
    case 0xFD:
        return modulation_command(image, flag);
    default:
        return channel_command(image, flag);
    }
}

// The channel's own settings: pan and its sweep, detune, attenuation, the
// fill, noise, the dividing timing and transposition.
Result<Track::Flow> Track::channel_command(rom::Image image, std::uint8_t flag) {
    switch (flag) {
    case 0xE0: {
        auto p = TRY(read(image));
        pan = p & 0xC0;
        break;
    }
    case 0xE1: {
        auto d = TRY(read(image));
        detune = static_cast<std::int8_t>(d);
        break;
    }
    case 0xE4: {
        auto m = TRY(read(image));
        pan_mode = m;
        // Mode zero keeps the old parameters but restarts the step and the delay counter. The four
        // bytes are also kept in voice_address, which flag $E9 reads as an address.
        if (m != 0) {
            std::array<std::uint8_t, 4> p{};
            for (auto& b : p) {
                auto v = TRY(read(image));
                b = v;
            }
            pan_index = p[0];
            pan_start = p[1];
            pan_last = p[2];
            pan_delay = p[3];
            voice_address = p;
        }
        pan_step = pan_start;
        pan_delay_counter = pan_delay;
        break;
    }
    case 0xE5: {
        auto p = TRY(read(image));
        auto f = TRY(read(image));
        // The flag carries one value for PSG and one for FM, and the track adds only its own
        // kind's value to its attenuation.
        attenuation = bits::add8(attenuation, kind == PSG ? p : f);
        break;
    }
    case 0xE6:
    case 0xEC: {
        auto v = TRY(read(image));
        attenuation = bits::add8(attenuation, v);
        break;
    }
    case 0xE8: {
        auto n = TRY(read(image));
        fill_value = n;
        // The fill also starts counting at once, not only from the next key-on.
        fill_counter = n;
        break;
    }
    case 0xF3: {
        auto m = TRY(read(image));
        noise = true;
        noise_mode = m;
        break;
    }
    case 0xFA: {
        auto t = TRY(read(image));
        dividing_timing = t;
        break;
    }
    case 0xFB: {
        auto t = TRY(read(image));
        transpose = bits::add8(transpose, t);
        break;
    }
    default: break;
    }
    return Flow::Continue;
}

// The FM voice: the LFO enables, single registers, a voice from the table and
// the FM3 pitch offsets.
Result<Track::Flow> Track::voice_command(rom::Image image, std::uint8_t flag, DriverFlags& flags) {
    switch (flag) {
    case 0xE9: {
        auto a = TRY(read(image));
        auto b = TRY(read(image));
        const std::uint32_t source = voice_address_value();
        for (std::size_t k = 0; k < 4; ++k) {
            // Bit 7 of a selects operator 0 and bit 4 operator 3. Each selected operator gets the
            // AM bit set on the byte at voice_address + k, or on its current value when that
            // address lies outside the ROM.
            if (!(a & (0x80u >> k))) continue;
            ym2612::Operator& op = voice.operators[k];
            const auto at = std::uint64_t{source} + k;
            const std::uint8_t base = at < image.size() ? image[at] : op.envelope.am_d1r;
            op.envelope.am_d1r = base | 0x80;
        }
        flags.lfo_register = a;
        // Only the AMS and FMS bits, mask $37, are kept.
        voice.ams_fms = b & 0x37;
        break;
    }
    case 0xED: {
        auto r = TRY(read(image));
        auto v = TRY(read(image));
        if (kind == FM) fm_register(r, v);
        break;
    }
    case 0xEE: {
        auto r = TRY(read(image));
        auto v = TRY(read(image));
        // Only register $22 is acted on; both bytes are consumed for any other register.
        if (r == 0x22) flags.lfo_register = v;
        break;
    }
    case 0xEF: {
        auto i = TRY(read(image));
        TRY(load_voice(image, i));
        break;
    }
    case 0xFE:
        for (std::size_t k = 0; k < 4; ++k) {
            auto index = TRY(read(image));
            // The index selects one of the four words at FM3_OFFSETS.
            if (index > 3) return fail("invalid FM3 pitch index");
            auto offset = TRY(rom::word(image, FM3_OFFSETS + 2u * index));
            voice.fm3_offsets[k] = offset;
        }
        break;
    default: break;
    }
    return Flow::Continue;
}

// Pitch modulation and the pitch and PSG envelopes.
Result<Track::Flow> Track::modulation_command(rom::Image image, std::uint8_t flag) {
    switch (flag) {
    case 0xF0: {
        std::array<std::uint8_t, 4> p{};
        for (auto& b : p) {
            auto v = TRY(read(image));
            b = v;
        }
        mod_wait = p[0];
        mod_speed = p[1];
        mod_change = static_cast<std::int8_t>(p[2]);
        mod_steps = p[3];
        mod_enabled = true;
        mod_wait_counter = mod_wait;
        mod_speed_counter = mod_speed;
        mod_current_change = mod_change;
        // The counters restart exactly as they do at key-on.
        mod_steps_counter = static_cast<std::uint8_t>(mod_steps / 2);
        mod_offset = 0;
        break;
    }
    case 0xF1: {
        auto p = TRY(read(image));
        auto f = TRY(read(image));
        // As with $E5, the track takes only the value for its own kind.
        pitch_env_index = kind == PSG ? p : f;
        break;
    }
    case 0xF4: {
        auto e = TRY(read(image));
        pitch_env_index = e;
        break;
    }
    case 0xF5: {
        auto e = TRY(read(image));
        psg_env_index = e;
        break;
    }
    // $FC and $FD switch modulation on and off without resetting its counters.
    case 0xFC: mod_enabled = true; break;
    case 0xFD: mod_enabled = false; break;
    default: break;
    }
    return Flow::Continue;
}

// Where the sequence goes: its end, a tie, jumps, loops, calls and returns.
Result<Track::Flow> Track::flow_command(rom::Image image, std::uint8_t flag) {
    switch (flag) {
    case 0xE3:
    case 0xF2:
        // Both end flags stop the track, mark it finished and key it off; tick then returns at
        // once.
        playing = false;
        finished = true;
        off();
        return Flow::End;
    case 0xE7: return Flow::Tie;
    case 0xF6: {
        auto target = TRY(branch_target(image));
        position = target;
        break;
    }
    case 0xF7: {
        auto i = TRY(read(image));
        if (i > 7) return fail("sequence loop index exceeds track storage");
        auto n = TRY(read(image));
        auto target = TRY(branch_target(image));
        std::uint8_t& counter = loop_counters[i];
        // The counter is loaded on the first pass and the loop jumps back while its value before
        // the decrement isn't 1. With n = 3, the body plays three times and the counter ends at
        // zero, ready to reload.
        if (counter == 0) counter = n;
        const std::uint8_t was = counter--;
        if (was != 1) position = target;
        break;
    }
    case 0xF8: {
        // The depth is checked before the branch word is read, so a failed call leaves position
        // unchanged.
        if (call_depth >= CALL_DEPTH) return fail("sequence call stack overflow");
        auto target = TRY(branch_target(image));
        // branch_target has already advanced past the offset word, so the return address is the
        // byte after the call.
        call_stack[call_depth++] = position;
        position = target;
        break;
    }
    case 0xF9:
        if (call_depth == 0) return fail("sequence return with empty stack");
        position = call_stack[--call_depth];
        break;
    default: break;
    }
    return Flow::Continue;
}

// The driver's shared flags: the communication byte, tempo, a queued command
// and the extended commands.
Result<Track::Flow> Track::driver_command(rom::Image image, std::uint8_t flag, std::uint32_t flag_address,
                                           DriverFlags& flags) {
    switch (flag) {
    case 0xE2: {
        auto c = TRY(read(image));
        flags.communication = c;
        break;
    }
    case 0xEA: {
        auto t = TRY(read(image));
        flags.tempo_modifier = t;
        flags.tempo_counter = t;
        break;
    }
    case 0xEB: {
        auto c = TRY(read(image));
        flags.pending_command = c;
        // Only queued here, with a presence flag; this code does not run the command.
        flags.pending_command_present = 1;
        break;
    }
    case 0xFF: {
        auto s = TRY(read(image));
        switch (s) {
        case 0x00:
            // Sub-command $00 reads one byte per operator and sets that operator's SSG-EG and
            // attack rate.
            for (auto& op : voice.operators) {
                auto v = TRY(read(image));
                op.envelope.ssg_eg = v & 0x0F;
                op.envelope.ks_ar = 0x1F;
            }
            break;
        case 0x01: {
            auto p = TRY(read(image));
            flags.music_paused = p != 0 ? 1 : 0;
            break;
        }
        case 0x02: {
            auto t = TRY(read(image));
            flags.tempo_change_pending = 1;
            flags.tempo_change = t;
            break;
        }
        case 0x03: {
            auto f = TRY(read(image));
            auto p = TRY(read(image));
            flags.volume_change_pending = 1;
            flags.volume_fm = f;
            flags.volume_psg = p;
            break;
        }
        case 0x04: flags.volume_change_pending = 0; break;
        // An unknown sub-command fails, reporting the address of the $FF flag itself.
        default: return fail(fmt::format("unknown extended sound command ${:02x} at ${:06x}", s, flag_address));
        }
        break;
    }
    default: break;
    }
    return Flow::Continue;
}

}  // namespace sound::track
