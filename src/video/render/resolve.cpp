// Reading the picture out: each display line resolved through the palettes in
// effect on that line.

#include "video/render.hpp"
#include "video/render/entry.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace render {

namespace {

// A colour as the word whose first three bytes in memory are red, green and
// blue: one 4-byte store writes a pixel, and the next pixel's store
// overwrites the fourth byte.
constexpr std::uint32_t packed(Color c) {
    if constexpr (std::endian::native == std::endian::little) {
        return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16;
    } else {
        return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8;
    }
}

// One row of `width` entries into `dst` (3 bytes a pixel): the entries below
// `table_size` through the packed table with one 4-byte store each, four
// pixels at a time while all four are; the others, and the row's last pixel,
// whose store would pass the row's end, through `slow`.
template <class Slow>
void resolve_row(const std::uint32_t* row, std::size_t width, std::uint8_t* dst, const std::uint32_t* table,
                 std::size_t table_size, Slow&& slow) {
    const auto one = [&](std::uint32_t e, std::uint8_t* at) {
        if (e < table_size) {
            std::memcpy(at, &table[e], 4);
        } else {
            slow(e, at);
        }
    };
    std::size_t x = 0;
    for (; x + 4 < width; x += 4, dst += 12) {
        const std::uint32_t e0 = row[x], e1 = row[x + 1], e2 = row[x + 2], e3 = row[x + 3];
        if (std::max(std::max(e0, e1), std::max(e2, e3)) < table_size) {
            std::memcpy(dst, &table[e0], 4);
            std::memcpy(dst + 3, &table[e1], 4);
            std::memcpy(dst + 6, &table[e2], 4);
            std::memcpy(dst + 9, &table[e3], 4);
            continue;
        }
        for (std::size_t k = 0; k < 4; ++k) one(row[x + k], dst + 3 * k);
    }
    for (; x + 1 < width; ++x, dst += 3) one(row[x], dst);
    slow(row[width - 1], dst);
}

}  // namespace

void Frame::resolve() const {
    if (rgb_valid_) return;
    resolve_pixels(pixels_, width_, 1, rgb_);
    rgb_valid_ = true;
}

void Frame::resolve_hd() const {
    if (hd_->rgb_valid) return;
    resolve_pixels(hd_->pixels, width_ * hd_->scale, hd_->scale, hd_->rgb);
    hd_->rgb_valid = true;
}

void Frame::resolve_tints() const {
    tint_colors_.resize(tints_.size());
    const std::size_t table_size = table_.size();
    for (std::size_t i = 0; i < tints_.size(); ++i) {
        const PixelTint& t = tints_[i];
        // Art cached in an earlier picture may name a slot this one lacks.
        const Color live = t.entry < table_size ? table_[t.entry] : Color{};
        const std::array<unsigned, 3> color{t.color.r, t.color.g, t.color.b};
        const std::array<unsigned, 3> reference{t.reference.r, t.reference.g, t.reference.b};
        const std::array<unsigned, 3> now{live.r, live.g, live.b};
        const unsigned total = std::max(reference[0] + reference[1] + reference[2], 1u);
        const unsigned live_total = now[0] + now[1] + now[2];
        std::array<std::uint8_t, 3> out{};
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned v = reference[c] != 0 ? color[c] * now[c] / reference[c] : color[c] * live_total / total;
            out[c] = static_cast<std::uint8_t>(std::min(v, 255u));
        }
        tint_colors_[i] = Color{out[0], out[1], out[2]};
    }
}

void Frame::resolve_pixels(std::span<const std::uint32_t> entries, std::size_t row_width, std::size_t scale,
                           std::vector<std::uint8_t>& out) const {
    table_.clear();
    for (const SlotPalette& s : slots_) table_.insert(table_.end(), s.colors.begin(), s.colors.end());
    const std::size_t table_size = table_.size();
    packed_table_.resize(table_size);
    for (std::size_t i = 0; i < table_size; ++i) packed_table_[i] = packed(table_[i]);
    const std::uint32_t* table = packed_table_.data();

    out.resize(entries.size() * 3);
    std::uint8_t* dst = out.data();
    const std::size_t rows = entries.size() / row_width;
    std::size_t next_change = 0;
    resolve_tints();
    // Anything but an indexed entry of the table, and the row's last pixel,
    // whose 4-byte store would pass the end of the picture.
    const auto slow = [&](std::uint32_t e, std::uint8_t* at) {
        const Color c = (e & entry::DIRECT) ? entry::direct_color(e) : resolve_entry(e);
        at[0] = c.r;
        at[1] = c.g;
        at[2] = c.b;
    };
    for (std::size_t y = 0; y < rows; ++y) {
        bool changed = false;
        while (next_change < changes_.size() && changes_[next_change].line <= y / scale) {
            const CramChange& change = changes_[next_change++];
            for (std::size_t s = 0; s < slots_.size(); ++s) {
                if (slots_[s].cram == change.cram_line) {
                    std::copy(change.colors.begin(), change.colors.end(), table_.begin() + static_cast<std::ptrdiff_t>(16 * s));
                    for (std::size_t i = 0; i < 16; ++i) packed_table_[16 * s + i] = packed(change.colors[i]);
                }
            }
            changed = true;
        }
        if (changed && !tints_.empty()) resolve_tints();
        resolve_row(entries.data() + y * row_width, row_width, dst, table, table_size, slow);
        dst += 3 * row_width;
    }
}

Color Frame::resolve_entry(std::uint32_t e) const {
    if ((e & (entry::TINT | entry::DIRECT | entry::BLEND)) == entry::TINT) {
        const std::size_t index = e & ~entry::TINT;
        return index < tint_colors_.size() ? tint_colors_[index] : Color{};
    }
    if (e & entry::DIRECT) return entry::direct_color(e);
    if (e & entry::BLEND) {
        const std::size_t index = e & ~entry::BLEND;
        if (index >= blends_.size()) return Color{};
        const PixelBlend& blend = blends_[index];
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (std::size_t tap = 0; tap < 4; ++tap) {
            const float w = blend.weights[tap];
            if (w == 0.0f) continue;
            const Color c = resolve_entry(blend.entries[tap]);
            sum[0] += static_cast<float>(c.r) * w;
            sum[1] += static_cast<float>(c.g) * w;
            sum[2] += static_cast<float>(c.b) * w;
        }
        std::uint8_t out[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const float v = std::round(sum[i]);
            out[i] = !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
        }
        return Color{out[0], out[1], out[2]};
    }
    // An indexed entry outside the table names a slot this frame no longer
    // has (a stale slot number kept across a bake or clear): black, not a
    // read past the table.
    if (e < table_.size()) return table_[e];
    return Color{};
}

}  // namespace render
