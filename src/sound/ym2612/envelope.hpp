#pragma once

// An operator's envelope generator: a 10-bit attenuation that falls through
// attack and rises through decay, sustain and release, one step per tick of
// the chip's envelope clock at rates the key code scales; SSG-EG repeats,
// alternates or holds it.

#include <algorithm>
#include <array>
#include <cstdint>

#include "sound/bits.hpp"

namespace sound::ym2612 {

enum EnvelopePhase : std::uint8_t { ATTACK = 1, DECAY = 2, SUSTAIN = 3, RELEASE = 4 };

// Rows 0..3 serve rates below 48 by their low two bits, rows 4..16 rates
// 48..60, row 17 is never selected and row 18 serves rates 0 and 1.
inline constexpr std::array<std::array<std::uint8_t, 8>, 19> ENVELOPE_INCREMENTS{{
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8}, {16, 16, 16, 16, 16, 16, 16, 16}, {0, 0, 0, 0, 0, 0, 0, 0},
}};

// The envelope counter bits that must be clear for a step at each rate.
inline constexpr std::array<std::uint16_t, 64> RATE_MASK = [] {
    std::array<std::uint16_t, 64> masks{};
    for (unsigned r = 0; r < 48; ++r) masks[r] = static_cast<std::uint16_t>((1u << (11u - (r >> 2))) - 1u);
    return masks;
}();

// Effective 6-bit rate for a 5-bit base rate.
inline std::uint8_t effective_rate(std::uint8_t base, std::uint8_t kc, std::uint8_t ks_ar) {
    if (base == 0) return 0;
    const unsigned ks = ks_ar >> 6;
    const unsigned r = (2u * base + (static_cast<unsigned>(kc) >> (3 - ks))) & 255u;
    return static_cast<std::uint8_t>(std::min(63u, r));
}

// Increment of an envelope step at `counter` for effective rate r, or 0 when
// no step is due.
inline std::uint8_t envelope_increment(std::uint8_t r, std::uint16_t counter) {
    const unsigned shift = r < 48 ? 11u - (r >> 2) : 0u;
    if ((counter & ((1u << shift) - 1u)) != 0) return 0;
    const unsigned row = r < 2 ? 18u : r < 48 ? (r & 3u) : std::min<unsigned>(r, 60) - 44u;
    return ENVELOPE_INCREMENTS[row][(static_cast<unsigned>(counter) >> shift) & 7u];
}

// The chip's envelope clock, shared by every operator: every third chip
// sample is an envelope tick, which moves the counter on.
struct EnvelopeClock {
    std::uint16_t counter = 0;  // 1..4095 once running
    std::uint8_t sub = 0;       // chip samples since the last tick

    // One chip sample; true when it is an envelope tick.
    bool advance() {
        if (sub == 2) {
            sub = 0;
            counter = static_cast<std::uint16_t>(counter % 4095 + 1);
            return true;
        }
        ++sub;
        return false;
    }
};

// Effective rate by envelope phase (entries 1..4), for one key code.
using EnvelopeRates = std::array<std::uint8_t, 8>;

struct Envelope {
    std::uint16_t attenuation = 0x3FF;  // 10 bits, 0 loudest
    std::uint8_t phase = RELEASE;
    bool inverted = false;  // SSG-EG alternate
    std::uint8_t ks_ar = 0;
    std::uint8_t am_d1r = 0;  // bit 7 turns the LFO's AM on for the operator's level
    std::uint8_t d2r = 0;
    std::uint8_t sl_rr = 0;
    std::uint8_t ssg_eg = 0;  // low 4 bits

    void key_on(std::uint8_t kc);
    void key_off();
    // Leaves attack (or an instant attack) for sustain or decay.
    void end_attack() { phase = sl_rr < 16 ? SUSTAIN : DECAY; }
    // The 5-bit base rate of an envelope phase.
    std::uint8_t base_rate(std::uint8_t envelope_phase) const;
    EnvelopeRates rates(std::uint8_t kc) const;
    // An envelope tick at `counter`. A released envelope at the silent level
    // stays there; off its rate's beat a step changes nothing, except that
    // decay still checks the sustain level.
    void tick(const EnvelopeRates& rate, std::uint16_t counter);
    // The envelope step of an envelope tick, given the effective rate of the
    // current phase.
    void step(std::uint8_t rate, std::uint16_t counter);
    // Decay ends on reaching the sustain level.
    void check_sustain();
    // SSG-EG, every chip sample; true when the operator's phase counter
    // restarts.
    bool ssg_eg_step(std::uint8_t kc);
    // The level the output sees, with SSG-EG inversion.
    std::uint16_t level() const;
    // Released at the silent level: nothing but a key-on moves it.
    bool silent() const { return phase == RELEASE && attenuation == 0x3FF; }
    // Whether envelope ticks leave it exactly as it is, SSG-EG aside.
    bool settled(const EnvelopeRates& rate) const;
};

inline bool ssg_enabled(std::uint8_t ssg) { return (ssg & 8) != 0; }
inline bool ssg_attack(std::uint8_t ssg) { return (ssg & 4) != 0; }

// The per-sample steps are defined here so that the voice's render loop
// inlines them.

inline std::uint8_t Envelope::base_rate(std::uint8_t envelope_phase) const {
    switch (envelope_phase) {
    case ATTACK: return ks_ar & 31;
    case DECAY: return am_d1r & 31;
    case SUSTAIN: return d2r & 31;
    default: return static_cast<std::uint8_t>(2 * (sl_rr & 15) + 1);
    }
}

inline EnvelopeRates Envelope::rates(std::uint8_t kc) const {
    EnvelopeRates rate{};
    for (std::uint8_t e = 0; e < 8; ++e) rate[e] = effective_rate(base_rate(e), kc, ks_ar);
    return rate;
}

[[gnu::always_inline]] inline void Envelope::tick(const EnvelopeRates& rate, std::uint16_t counter) {
    if (silent()) return;
    const std::uint8_t r = rate[phase & 7u];
    if ((counter & RATE_MASK[r]) == 0) {
        step(r, counter);
    } else if (phase == DECAY) {
        check_sustain();
    }
}

inline void Envelope::step(std::uint8_t r, std::uint16_t counter) {
    if (phase == ATTACK) {
        if (r >= 62) {
            attenuation = 0;
            end_attack();
            return;
        }
        const std::uint8_t inc = envelope_increment(r, counter);
        if (inc == 0) return;
        const std::int32_t a = attenuation;
        const std::int32_t next = a + bits::asr(~a * inc, 4);
        if (next < 1) {
            attenuation = 0;
            end_attack();
        } else {
            attenuation = static_cast<std::uint16_t>(next);
        }
        return;
    }
    unsigned inc = envelope_increment(r, counter);
    // No step due: the level stays, and only decay has a check to make.
    if (inc == 0 && phase != DECAY) return;
    if (ssg_enabled(ssg_eg) && phase != RELEASE) inc = attenuation < 0x200 ? 4 * inc : 0;
    attenuation = static_cast<std::uint16_t>(std::min(0x3FFu, attenuation + inc));
    if (phase == DECAY) check_sustain();
}

inline void Envelope::check_sustain() {
    const unsigned sl = sl_rr >> 4;
    const unsigned sustain_level = sl == 15 ? 0x3E0u : sl * 32u;
    if (attenuation >= sustain_level) phase = SUSTAIN;
}

inline bool Envelope::ssg_eg_step(std::uint8_t kc) {
    if (!ssg_enabled(ssg_eg) || attenuation < 0x200 || phase == RELEASE) return false;
    bool restart = false;
    if ((ssg_eg & 1) == 0) {
        if (ssg_eg & 2) {
            inverted = !inverted;
        } else {
            restart = true;
        }
        if (phase != ATTACK) {
            const std::uint8_t ar = ks_ar & 31;
            if (ar == 0 || effective_rate(ar, kc, ks_ar) < 62) {
                phase = ATTACK;
            } else {
                attenuation = 0;
                end_attack();
            }
        }
    } else {
        if (ssg_eg & 2) inverted = true;
        if (phase != ATTACK && inverted == ssg_attack(ssg_eg)) attenuation = 0x3FF;
    }
    return restart;
}

inline std::uint16_t Envelope::level() const {
    if (ssg_enabled(ssg_eg) && phase != RELEASE && inverted != ssg_attack(ssg_eg)) {
        return static_cast<std::uint16_t>((0x200u - attenuation) & 0x3FFu);
    }
    return attenuation;
}

// Outside decay (which checks the sustain level on every tick): either at the
// silent level past attack, where a step adds to a level already at its
// ceiling, or at a rate below 2, whose steps add nothing.
inline bool Envelope::settled(const EnvelopeRates& rate) const {
    if (phase == DECAY) return false;
    if (phase != ATTACK && attenuation == 0x3FF) return true;
    return rate[phase & 7u] < 2;
}

}  // namespace sound::ym2612
