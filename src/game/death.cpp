/*
 * Death::update steps a 16-bit counter by 32 on each call and acts on the value it had before the
 * step. That value triggers a fade cue at 0x0020, a frame hold below 0x0500 for any pose but a
 * fall, and the jingle at 0x0800. The death ends anywhere in 0x2B00..0x2BFF, or earlier on a
 * button once lives remain.
 */
#include "game/death.hpp"

#include "sound/sound_events.hpp"

namespace death {

Step Death::update(std::uint8_t lives, bool button) {
    using sound_events::SoundEvent;
    const std::uint16_t c = counter;
    counter = static_cast<std::uint16_t>(counter + 32u);
    Step step;
    if (c == 0x0800) {
        step.events.push_back(lives != 0 ? SoundEvent::DEATH_JINGLE : SoundEvent::DEATH_JINGLE_LAST);
    } else if (c == 0x0020) {
        step.events.push_back(SoundEvent::FADE_OUT);
    } else if (c >= 0x2B00 && c <= 0x2BFF) {
        step.events.push_back(SoundEvent::FADE_OUT);
        step.finished = true;
    } else if (c < 0x0500) {
        step.hold = pose != FALL;
    } else if (lives != 0 && button) {
        step.events.push_back(SoundEvent::FADE_OUT);
        step.finished = true;
    }
    return step;
}

}  // namespace death
