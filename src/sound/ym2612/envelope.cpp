/*
 * Key-on restarts attack, ending it at once when the effective attack rate is 62 or more; key-off
 * enters release, first turning an inverted SSG-EG level into plain attenuation, as level()
 * reports it.
 */
#include "sound/ym2612/envelope.hpp"

namespace sound::ym2612 {

void Envelope::key_on(std::uint8_t kc) {
    inverted = false;
    phase = ATTACK;
    const std::uint8_t ar = ks_ar & 31;
    if (ar != 0 && effective_rate(ar, kc, ks_ar) >= 62) {
        attenuation = 0;
        end_attack();
    }
}

void Envelope::key_off() {
    if (phase == RELEASE) return;
    if (ssg_enabled(ssg_eg) && inverted != ssg_attack(ssg_eg)) {
        attenuation = static_cast<std::uint16_t>((0x200u - attenuation) & 0x3FFu);
    }
    inverted = false;
    phase = RELEASE;
}

}  // namespace sound::ym2612
