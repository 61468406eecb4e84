// The title's fade-in and the timeline that follows it: the logo's colours
// shade over, flash, and the logo sprites slide one pixel at a time while
// colour 27 cycles with the frame counter.

#include "front/title_art.hpp"

#include "base/wrap.hpp"
#include "video/render.hpp"

#include <algorithm>

namespace title_art {

namespace {

// Timeline marks, in animation ticks.
constexpr std::uint16_t SHADE_FROM = 65;
// Timeline from tick 65: shade steps on multiples of 16 up to 320 (80 to 320, so 16 steps), then
// 32 ticks of flash to 352, then a slide on even ticks up to 376.
constexpr std::uint16_t SHADE_TO = 320;
constexpr std::uint16_t FLASH_TO = 352;
constexpr std::uint16_t SLIDE_TO = 376;
// Colour 45 fades one step toward this on each slide tick, and is forced to it after the slide.
constexpr std::uint16_t SLIDE_COLOR = 0x000E;
// The scanlines whose first scroll value moves during the slide.
constexpr std::size_t SLIDING_LINES = 136;

// Whether something changed is judged against the colour's low 12 bits.
bool step_toward(std::uint16_t& color, std::uint16_t target) {
    const std::uint16_t next = render::fade_step(color, target);
    const bool changed = next != (color & 0x0FFF);
    color = next;
    return changed;
}

}  // namespace

bool TitleArt::fade_in() {
    bool changed = false;
    // step_toward sits left of ||, so all 64 entries step on every call even after one has
    // changed.
    for (std::size_t i = 0; i < vdp.cram.size(); ++i) changed = step_toward(vdp.cram[i], target[i]) || changed;
    return changed;
}

void TitleArt::animate(std::uint16_t frame_counter) {
    // The counter is read before it is incremented, so the first call runs tick 0; it wraps at 16
    // bits.
    const std::uint16_t k = counter;
    counter = wrap::add16(counter, 1);
    auto& sprites = vdp.sprites;
    if (k >= SHADE_FROM && k <= SHADE_TO) {
        if (k % 16 == 0) {
            for (std::size_t i = 0; i < shade.size(); ++i) step_toward(vdp.cram[16 + i], shade[i]);
        }
    } else if (k > SHADE_TO && k <= FLASH_TO) {
        // Bit 15 of the tile word is set on sprites 6 to 14 for the whole flash.
        for (std::size_t e = 6; e <= 14; ++e) sprites[e][2] |= 0x8000;
        std::copy(flash.begin(), flash.end(), vdp.cram.begin() + 16);
        std::copy(flash.begin(), flash.end(), vdp.cram.begin() + 32);
    } else if (k > FLASH_TO && k <= SLIDE_TO) {
        if (k % 2 == 0) {
            step_toward(vdp.cram[45], SLIDE_COLOR);
            for (std::size_t e = 6; e <= 20; ++e) {
                sprites[e][2] |= 0x8000;
                // Twelve slide ticks (354 to 376) move sprites 6 to 20 twelve pixels left, while
                // the first 136 lines' scroll grows by 12.
                sprites[e][3] = wrap::add16(sprites[e][3], -1);
            }
            // Sprite 14's link byte is set to 15; its size byte is kept.
            sprites[14][1] = static_cast<std::uint16_t>((sprites[14][1] & 0xFF00) | 15);
            for (std::size_t line = 0; line < SLIDING_LINES; ++line) {
                vdp.hscroll[line][0] = static_cast<std::int16_t>(wrap::add16(static_cast<std::uint16_t>(vdp.hscroll[line][0]), 1));
            }
        }
    } else if (k > SLIDE_TO) {
        vdp.cram[45] = SLIDE_COLOR;
    }
    // Runs on every tick whatever the phase: the index advances every second frame and repeats
    // every 32 frames.
    vdp.cram[27] = cycle[(frame_counter >> 1) & 15];
}

}  // namespace title_art
