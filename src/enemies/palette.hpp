#pragma once

// Boss colours: a palette chosen by the boss's health, the hit flash that
// alternates the health colours with the flash colours, fades of colour lines
// toward new colours and whitening. Every change goes out as a palette
// signal through the context.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/hits.hpp"
#include "enemies/ctx.hpp"

namespace enemies::palette {

using Colours = play::hits::PaletteOp::Colours;

// Pointers to palette sets: a word holding the number of palettes less one,
// then the palettes, 32 bytes each.
inline constexpr std::uint32_t PALETTE_SETS = 0x362A4;

struct HealthPalette {
    // One per health step, palette 0 for health 1; never empty.
    std::vector<Colours> palettes;
    // The colour line they go to.
    std::uint8_t line = 0;

    // Palettes 0..count-1, each `read(i)`, stopping at the first message;
    // none at all fails with "empty boss health palette".
    template <typename Read>
    static Result<HealthPalette> load(std::size_t count, std::uint8_t line, Read&& read) {
        HealthPalette h;
        h.line = line;
        for (std::size_t i = 0; i < count; ++i) {
            auto palette = read(i);
            if (!palette) return fail(std::move(palette).error());
            h.palettes.push_back(*palette);
        }
        if (h.palettes.empty()) return fail("empty boss health palette");
        return h;
    }
    // `count` palettes from `start`, 32 bytes apart.
    static Result<HealthPalette> table(rom::Image image, std::uint8_t line, std::uint32_t start, std::size_t count);
    // Set `index` of the table at $362A4, for colour line 1.
    static Result<HealthPalette> flasher(rom::Image image, std::uint16_t index);

    // Shows the palette of a level (health - 1) at once, or fades toward it;
    // a level past the last palette takes the last.
    void show(enemies::ctx::Ctx& ctx, std::uint32_t level) const;
    void fade(enemies::ctx::Ctx& ctx, std::uint32_t level) const;
    const Colours& at(std::uint32_t level) const;
};

// The hit flash's colours.
struct Flasher {
    Colours colours{};

    // The first palette of set 0, read whole as `HealthPalette::flasher` does.
    static Result<Flasher> load(rom::Image image);

    // One tick of the hit flash. The counter is a work word of the boss: its
    // low half the flash length, its high half the ticks flashed, 0 for no
    // flash. A flash of length L alternates flash and health colours for
    // L - 1 ticks, shows the health colours on tick L and clears the counter.
    void step(enemies::ctx::Ctx& ctx, std::int32_t& counter, const HealthPalette& health, std::uint32_t level) const;
};

// Fades lines first, first + 1, ... toward the palettes, in order.
void fade_lines(enemies::ctx::Ctx& ctx, std::uint8_t first, std::span<const Colours> palettes);
// Whitens lines a..b (inclusive) in increasing order; nothing when a > b.
void fade_white_lines(enemies::ctx::Ctx& ctx, std::uint8_t a, std::uint8_t b);

}  // namespace enemies::palette

// The name the bosses use.
namespace bosses {
namespace palette = ::enemies::palette;
}  // namespace bosses
