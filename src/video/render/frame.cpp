// Frame construction, palette interning, CRAM changes, baking and output.

#include "video/render.hpp"
#include "base/fatal.hpp"
#include "video/render/entry.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace render {

// `width` must be at least WIDTH and fit an i32. `origin_x_` centres the native WIDTH columns: a
// width of WIDTH + 10 gives an origin of 5. Pixels start as direct black entries with no marks,
// and `end_` covers the whole picture, so no line clip applies.
Frame::Frame(std::size_t width) : width_(width) {
    if (width < WIDTH || width > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fatal("assertion failed: width >= WIDTH && width <= i32::MAX as usize");
    }
    origin_x_ = static_cast<std::int32_t>((width - WIDTH) / 2);
    pixels_.assign(width * HEIGHT, entry::direct(Color{}));
    high_.assign(width * HEIGHT, 0);
    end_ = width * HEIGHT;
}

// Returns the position of the matching (cram line, colours) pair in `slots_`. Entries hold `slot
// << 4 | index`, so the slot count is capped.
Slot Frame::slot(const PaletteRef& palette) {
    const auto cram = palette.cram_line();
    const Palette& colors = palette.colors();
    // Newest first: consecutive draws usually reuse the palette interned last.
    for (std::size_t i = slots_.size(); i-- > 0;) {
        if (slots_[i].cram == cram && slots_[i].colors == colors) return static_cast<Slot>(i);
    }
    // At the cap, an identity bake turns every pixel into a direct colour and empties `slots_`, so
    // the new palette becomes slot 0.
    if (slots_.size() >= SLOT_LIMIT) {
        std::array<std::uint8_t, 256> identity{};
        for (std::size_t v = 0; v < identity.size(); ++v) identity[v] = static_cast<std::uint8_t>(v);
        bake(identity);
    }
    slots_.push_back(SlotPalette{colors, cram});
    return static_cast<Slot>(slots_.size() - 1);
}

void Frame::change_cram_line(const CramChange& change) {
    // After every change at or above its line: equal lines apply in the order added.
    const auto at = std::upper_bound(changes_.begin(), changes_.end(), change.line,
                                     [](std::size_t line, const CramChange& c) { return line < c.line; });
    changes_.insert(at, change);
    // The change recolours later lines, so the cached picture no longer matches.
    invalidate();
}

// Resolves the picture through the slots, then rewrites every entry as a direct colour whose
// channels pass through `map`. Both resolves must run before `slots_` is cleared, because each one
// rebuilds its colour table from `slots_`.
void Frame::bake(const std::array<std::uint8_t, 256>& map) {
    // Entry i reads bytes 3i..3i+2. `resolve_pixels` sizes `rgb` to three bytes per entry.
    const auto to_direct = [&](std::vector<std::uint32_t>& entries, const std::vector<std::uint8_t>& rgb) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint8_t* c = &rgb[3 * i];
            entries[i] = entry::direct(Color{map[c[0]], map[c[1]], map[c[2]]});
        }
    };
    if (hd_) {
        resolve_hd();
        resolve();
        to_direct(hd_->pixels, hd_->rgb);
    } else {
        resolve();
    }
    to_direct(pixels_, rgb_);
    invalidate();
    slots_.clear();
    blends_.clear();
    reset_art_cache();
    // The CRAM changes stay: slots interned after the bake still follow them.
}

std::span<const std::uint8_t> Frame::rgb() const {
    resolve();
    return rgb_;
}

// Gives the high-resolution picture when a pack is present, otherwise the native one.
std::span<const std::uint8_t> Frame::presentation_rgb() const {
    if (!hd_) return rgb();
    resolve_hd();
    return hd_->rgb;
}

// A 64-bit FNV-1a hash, always taken over the native picture, even when a pack is present.
std::uint64_t Frame::checksum() const {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : rgb()) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Writes a binary P6 header followed by the presentation bytes. Each step runs only while the
// stream is still good.
Result<void> Frame::write_ppm(std::ostream& out) const {
    const auto picture = presentation_rgb();
    // Cleared so that a failure reports the stream's own errno, if it set one, instead of an older
    // value.
    errno = 0;
    out << fmt::format("P6\n{} {}\n255\n", output_width(), output_height());
    if (out) out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    if (out) out.flush();
    if (!out) return fail(errno != 0 ? std::string(std::strerror(errno)) : std::string("write failed"));
    return {};
}

}  // namespace render
