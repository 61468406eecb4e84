/*
 * Loads health palettes from the image and sends every colour change through the context. The
 * flasher takes its colours from the first palette of set 0. Its step alternates those colours
 * with the current health palette, using a counter kept by the boss.
 */
#include "enemies/palette.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace enemies::palette {

namespace {

using play::hits::PaletteOp;

constexpr std::uint8_t FLASH_LINE = 1;
constexpr std::uint32_t PALETTE_BYTES = 32;

}  // namespace

Result<HealthPalette> HealthPalette::table(rom::Image image, std::uint8_t line, std::uint32_t start,
                                           std::size_t count) {
    return load(count, line, [&](std::size_t i) { return rom::words<16>(image, start + PALETTE_BYTES * i); });
}

Result<HealthPalette> HealthPalette::flasher(rom::Image image, std::uint16_t index) {
    const std::uint32_t set = TRY(rom::pointer(image, PALETTE_SETS + 4u * index));
    // The word holds the count less one, so 0 gives one palette. The palettes follow directly
    // after that word.
    const std::size_t count = std::size_t{TRY(rom::word(image, set))} + 1;
    return table(image, FLASH_LINE, set + 2, count);
}

const Colours& HealthPalette::at(std::uint32_t level) const {
    // Levels past the end take the last palette. The vector is never empty, so size() - 1 cannot
    // underflow.
    return palettes[std::min<std::size_t>(level, palettes.size() - 1)];
}

void HealthPalette::show(enemies::ctx::Ctx& ctx, std::uint32_t level) const {
    ctx.palette_op(PaletteOp::set_line(at(level), line));
}

void HealthPalette::fade(enemies::ctx::Ctx& ctx, std::uint32_t level) const {
    ctx.palette_op(PaletteOp::step_line(at(level), line));
}

Result<Flasher> Flasher::load(rom::Image image) {
    const HealthPalette set = TRY(HealthPalette::flasher(image, 0));
    return Flasher{set.palettes.front()};
}

void Flasher::step(enemies::ctx::Ctx& ctx, std::int32_t& counter, const HealthPalette& health,
                   std::uint32_t level) const {
    if (counter == 0) return;
    const auto length = static_cast<std::uint32_t>(counter) & 0xFFFF;
    // The high half as the cartridge shifts it: arithmetically.
    const std::int32_t done = wrap::asr(counter, 16);
    // For example, with length 4: done 0 shows flash, 1 shows health, 2 shows flash. At done 3, 3
    // + 1 equals 4, so health is shown and the counter cleared.
    if (done + 1 == static_cast<std::int32_t>(length)) {
        health.show(ctx, level);
        counter = 0;
        return;
    }
    if ((done & 1) != 0)
        health.show(ctx, level);
    else
        ctx.palette_op(PaletteOp::set_line(colours, health.line));
    // The length stays in the low half, and the ticks flashed go up by one in the high half.
    counter = static_cast<std::int32_t>(length | (static_cast<std::uint32_t>(done) + 1) << 16);
}

void fade_lines(enemies::ctx::Ctx& ctx, std::uint8_t first, std::span<const Colours> palettes) {
    std::uint8_t line = first;
    for (const Colours& colours : palettes) {
        ctx.fade_palette(line, colours);
        line = static_cast<std::uint8_t>(line + 1);
    }
}

void fade_white_lines(enemies::ctx::Ctx& ctx, std::uint8_t a, std::uint8_t b) {
    for (unsigned line = a; line <= b; ++line) ctx.palette_op(PaletteOp::whiten(static_cast<std::uint8_t>(line)));
}

}  // namespace enemies::palette
