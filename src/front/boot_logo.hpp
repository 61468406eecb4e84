#pragma once

// The boot-logo screen around the animation: the sounds it opens with, Start
// fed to the animation, and what it hands on when the animation ends (the
// successor, the logo's fade speed mask and frame counter, the stopped music).
// The screen mode holds one beside its front-end state.

#include "cart/rom.hpp"
#include "front/screen_code.hpp"
#include "front/tohl_logo.hpp"
#include "input/input.hpp"
#include "sound/sound_events.hpp"
#include "video/render.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace front_end {

// The cartridge's sound byte that accompanies the logo.
inline constexpr std::uint32_t LOGO_SOUND = 0x6046;
// The sound driver's stop command: ends any music and effects.
inline constexpr std::uint8_t STOP_SOUND = sound_events::STOP_COMMAND;

struct BootLogo {
    std::vector<std::uint8_t> audio;  // sound command bytes not yet handed over
    std::optional<tohl_logo::Logo> logo;  // none when its art failed to load

    // The variant the seed picks ((x >> 2) & 1), stepping the seed to x * 5 + 1.
    static std::uint8_t next_variant(std::uint16_t& seed);
    // The animation from `frame_counter` on (a failure leaves it out), the
    // stop command queued and then the logo's sound when the image holds it.
    // The front's music is none from here on.
    static BootLogo with_variant(rom::Image image, std::uint8_t variant, std::uint16_t frame_counter);

    // One tick; the successor once the animation has ended. Without a logo
    // that is the intro at once. On the end, the logo's fade speed mask and
    // frame counter are carried into `speed_mask` and `frame_counter`; a skip
    // queues the stop command again and records `music` as none.
    std::optional<ScreenCode> tick(const input::Input& input, std::uint16_t& speed_mask,
                                   std::uint16_t& frame_counter, std::optional<std::uint8_t>& music);
    // Black without a logo, else the logo's picture with the fade complete.
    void draw(render::Frame& frame) const;
    // The queued bytes; the queue is left empty.
    std::vector<std::uint8_t> take_audio();
};

}  // namespace front_end
