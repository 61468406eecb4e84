// CRAM colour conversion and palette fades as the cartridge runs them.

#include "video/render.hpp"
#include "video/render/entry.hpp"

#include <algorithm>

namespace render {

Color orrisk_color(std::uint16_t word) {
    const auto level = [](unsigned bits) { return static_cast<std::uint8_t>((bits & 7u) * 255u / 7u); };
    return Color{level(word >> 1), level(word >> 5), level(word >> 9)};
}

std::array<Palette, 4> cram_palettes(const std::array<std::array<std::uint16_t, 16>, 4>& words) {
    std::array<Palette, 4> out{};
    for (std::size_t line = 0; line < 4; ++line) {
        for (std::size_t i = 0; i < 16; ++i) out[line][i] = orrisk_color(words[line][i]);
    }
    return out;
}

Lines cram_lines(const std::array<Palette, 4>& palettes) {
    Lines lines;
    for (std::size_t n = 0; n < 4; ++n) lines[n] = PaletteRef::Cram(static_cast<std::uint8_t>(n), palettes[n]);
    return lines;
}

std::uint16_t fade_step(std::uint16_t current, std::uint16_t target) {
    std::uint16_t out = 0;
    for (const std::uint16_t unit : {std::uint16_t{0x100}, std::uint16_t{0x010}, std::uint16_t{0x001}}) {
        const std::uint16_t mask = static_cast<std::uint16_t>(unit * 0xF);
        std::uint16_t nibble = current & mask;
        const std::uint16_t goal = target & mask;
        if (nibble < goal) nibble = static_cast<std::uint16_t>(nibble + unit);
        if (nibble > goal) nibble = static_cast<std::uint16_t>(nibble - unit);
        out |= nibble;
    }
    return out;
}

std::uint16_t fade_level_step(std::uint16_t current, std::uint16_t target) {
    std::uint16_t out = 0;
    for (unsigned shift = 0; shift < 12; shift += 4) {
        const unsigned nibble = (static_cast<unsigned>(current) >> shift) & 15u;
        const unsigned goal = (static_cast<unsigned>(target) >> shift) & 15u;
        unsigned next = nibble;
        if (nibble < goal) next = nibble + std::min(2u, goal - nibble);
        if (nibble > goal) next = nibble - std::min(2u, nibble - goal);
        out = static_cast<std::uint16_t>(out | next << shift);
    }
    return out;
}

Fade& Fade::advance() {
    if (step < FADE_STEPS) ++step;
    return *this;
}

std::uint8_t Fade::channel(std::uint8_t v) const {
    // The nearest 3-bit level as an even CRAM nibble.
    const unsigned nibble = (v * 7u + 127u) / 255u * 2u;
    const unsigned faded = kind == Kind::Out ? (nibble > step ? nibble - step : 0u) : std::min<unsigned>(nibble, step);
    // The hardware ignores nibble bit 0: an odd nibble shows the level below.
    return static_cast<std::uint8_t>(faded / 2u * 255u / 7u);
}

std::array<std::uint8_t, 256> Fade::table() const {
    std::array<std::uint8_t, 256> out{};
    for (unsigned v = 0; v < 256; ++v) out[v] = channel(static_cast<std::uint8_t>(v));
    return out;
}

void Frame::fade(const Fade& fade) {
    if (fade == Fade::In(FADE_STEPS) || fade == Fade::Out(0)) return;
    const auto map = fade.table();
    if (2 * slots_.size() > SLOT_LIMIT) {
        bake(map);
        return;
    }
    invalidate();
    // Encoded art names the unfaded slots: it is built again for whatever is
    // drawn after the fade, and dropped with its tints at the next clear.
    art_entries_.clear();
    tint_entries_.clear();
    art_cache_dirty_ = true;
    // Each slot gets a faded copy under the same CRAM line, so a CRAM change
    // of that line still replaces the colours from its display line down.
    const std::size_t n = slots_.size();
    for (std::size_t k = 0; k < n; ++k) {
        SlotPalette copy = slots_[k];
        for (Color& c : copy.colors) c = Color{map[c.r], map[c.g], map[c.b]};
        slots_.push_back(copy);
    }
    const auto shift = static_cast<std::uint32_t>(n * 16);
    const auto faded = [&](std::uint32_t e) -> std::uint32_t {
        if (e & entry::DIRECT) {
            const Color c = entry::direct_color(e);
            return entry::direct(Color{map[c.r], map[c.g], map[c.b]});
        }
        if (e & (entry::BLEND | entry::TINT)) return e;
        return e + shift;
    };
    for (PixelTint& tint : tints_) tint.entry = faded(tint.entry);
    for (PixelBlend& blend : blends_) {
        for (std::uint32_t& e : blend.entries) e = faded(e);
    }
    for (std::uint32_t& e : pixels_) e = faded(e);
    if (hd_) {
        for (std::uint32_t& e : hd_->pixels) e = faded(e);
    }
}

}  // namespace render
