/*
 * Runs the boot-logo screen. with_variant builds the animation and queues its opening sound
 * commands, tick feeds Start to it each frame and reports the next screen once it ends, draw shows
 * it, and take_audio drains the queued bytes for the caller.
 */
#include "front/boot_logo.hpp"

#include <utility>

#include "play/random.hpp"

namespace front_end {

std::uint8_t BootLogo::next_variant(std::uint16_t& seed) {
    // The variant comes from bit 2 of the seed as it was before stepping.
    const auto variant = static_cast<std::uint8_t>((seed >> 2) & 1u);
    enemies::random::next(seed);
    return variant;
}

BootLogo BootLogo::with_variant(rom::Image image, std::uint8_t variant, std::uint16_t frame_counter) {
    BootLogo out;
    if (auto logo = tohl_logo::Logo::create(image, variant, frame_counter)) out.logo.emplace(*std::move(logo));
    // Room for the skip's second stop command, so no tick allocates.
    out.audio.reserve(3);
    out.audio.push_back(STOP_SOUND);
    // If the sound byte cannot be read, only the stop command is queued.
    if (const auto sound = rom::byte(image, LOGO_SOUND)) out.audio.push_back(*sound);
    return out;
}

std::optional<ScreenCode> BootLogo::tick(const input::Input& input, std::uint16_t& speed_mask,
                                         std::uint16_t& frame_counter, std::optional<std::uint8_t>& music) {
    // Without a logo, speed_mask and frame_counter are left untouched.
    if (!logo) return ScreenCode::Intro;
    const auto outcome = logo->tick(input.newly(input::Button::Start));
    if (outcome == tohl_logo::Outcome::Running) return std::nullopt;
    if (outcome == tohl_logo::Outcome::Skipped) {
        audio.push_back(STOP_SOUND);
        music.reset();
    }
    speed_mask = logo->video.speed;
    frame_counter = logo->video.frame;
    // Only a skip leads to the title; a normal end goes to the intro.
    return outcome == tohl_logo::Outcome::Skipped ? ScreenCode::Title : ScreenCode::Intro;
}

void BootLogo::draw(render::Frame& frame) const {
    if (!logo) {
        frame.clear(render::Color{});
        return;
    }
    logo->video.vdp.render(frame, render::Fade::In(render::FADE_STEPS));
}

std::vector<std::uint8_t> BootLogo::take_audio() { return std::exchange(audio, {}); }

}  // namespace front_end
