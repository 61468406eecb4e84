// High-resolution art: the enlarged picture beside the native one, replaced
// tiles encoded as pixel entries of their slot (exact palette colours, or
// tints that follow the colour they were matched to), and the writers that
// put art into the enlarged picture.

#include "video/render.hpp"
#include "video/render/entry.hpp"
#include "video/render/hd_span.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace render {

namespace {

// row_alpha summaries. Writers skip TRANSPARENT rows, and only OPAQUE rows may take the straight
// copy.
constexpr std::uint8_t OPAQUE = 255;
constexpr std::uint8_t TRANSPARENT = 0;
constexpr std::uint8_t MIXED = 128;
// What the cache accounts per texel, per texel row and per tint.
constexpr std::size_t TEXEL_BYTES = 12;
constexpr std::size_t TINT_BYTES = 48;

// Xors in v, multiplies by an odd constant, then folds the high half into the low half.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

// Packs the colour as 0xRRGGBB.
std::uint32_t packed(Color c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

// The nearest of the reference colours 1..15 that are not black; the lowest
// index on a tie, index 1 when all fifteen are black.
std::uint8_t nearest_index(const Palette& palette, Color c) {
    // Squared RGB distance is used. The lambda subtracts the smaller byte from the larger, so the
    // unsigned difference cannot wrap.
    std::uint8_t best = 1;
    std::uint32_t best_distance = std::numeric_limits<std::uint32_t>::max();
    for (std::uint8_t i = 1; i < 16; ++i) {
        const Color p = palette[i];
        if (p == Color{}) continue;
        const auto d = [](std::uint8_t a, std::uint8_t b) {
            const std::uint32_t v = a > b ? a - b : b - a;
            return v * v;
        };
        const std::uint32_t distance = d(c.r, p.r) + d(c.g, p.g) + d(c.b, p.b);
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Hashes the two packed colours and the entry together, so tints differing in any field usually
// hash apart.
std::size_t Frame::TintHash::operator()(const PixelTint& t) const noexcept {
    return static_cast<std::size_t>(mix(mix(0x9E3779B97F4A7C15ull, packed(t.color)) ^ packed(t.reference), t.entry));
}

std::size_t Frame::ArtKeyHash::operator()(const ArtKey& k) const noexcept {
    return static_cast<std::size_t>(
        mix(mix(reinterpret_cast<std::uintptr_t>(k.art), k.slot), static_cast<std::uint64_t>(k.scale)));
}

void Frame::set_art_pack(std::shared_ptr<const ArtSource> pack) {
    // The cache is keyed by slot and scale, so it is dropped before the pack and picture change.
    reset_art_cache();
    art_pack_ = std::move(pack);
    if (art_pack_) {
        Hd hd;
        // A pack reporting scale 0 still gets scale 1.
        hd.scale = std::max<std::size_t>(art_pack_->art_scale(), 1);
        // Each native pixel becomes scale x scale physical pixels. Width 320 at scale 2 gives 640
        // x 448 entries.
        const std::size_t size = width_ * HEIGHT * hd.scale * hd.scale;
        hd.pixels.assign(size, entry::direct(Color{}));
        hd.high.assign(size, 0);
        hd_ = std::move(hd);
    } else {
        hd_.reset();
    }
    // clear also empties slots, blends and marks, so nothing refers to entries of the old picture.
    clear(Color{});
}

bool Frame::set_output_scale(std::size_t scale) {
    if (!hd_) return false;
    // The scale may not exceed the pack's own. With a pack of scale 4, a request of 9 becomes 4
    // and a request of 0 becomes 1.
    const std::size_t s = std::clamp<std::size_t>(scale, 1, std::max<std::size_t>(art_pack_->art_scale(), 1));
    if (s == hd_->scale) return false;
    const std::size_t size = width_ * HEIGHT * s * s;
    hd_->scale = s;
    hd_->pixels.assign(size, entry::direct(Color{}));
    hd_->high.assign(size, 0);
    // Drops the old-size presentation buffer so that it is rebuilt at the new size.
    hd_->rgb.clear();
    hd_->rgb_valid = false;
    clear(Color{});
    return true;
}

Art Frame::replacement(const Tile& tile, Slot slot) const {
    // An unknown slot and a fixed palette (no CRAM line) both yield no art.
    if (!art_pack_ || slot >= slots_.size()) return nullptr;
    const auto cram = slots_[slot].cram;
    if (!cram) return nullptr;
    return art_pack_->replacement(tile, cram);
}

void Frame::reset_art_cache() {
    tints_.clear();
    tint_entries_.clear();
    art_entries_.clear();
    art_cache_bytes_ = 0;
    art_cache_dirty_ = false;
}

bool Frame::art_cache_expired() const {
    return art_cache_dirty_ || art_cache_bytes_ + TINT_BYTES * tints_.size() > ART_CACHE_BYTES;
}

// Equal tints share one entry. A new tint's entry is the TINT flag with its position in tints_.
std::uint32_t Frame::tint_entry(const PixelTint& tint) {
    const auto [at, added] = tint_entries_.try_emplace(tint, 0);
    if (added) {
        tints_.push_back(tint);
        at->second = entry::TINT | static_cast<std::uint32_t>(tints_.size() - 1);
    }
    return at->second;
}

const Frame::EncodedArt& Frame::replacement_entries(Slot slot, const Art& art, std::size_t scale) {
    const ArtKey key{art.get(), slot, scale};
    // The key holds the art's address, slot and scale. CachedArt keeps the art alive, so the
    // address stays unique while cached.
    if (const auto at = art_entries_.find(key); at != art_entries_.end()) return *at->second.encoded;

    const std::size_t side = 8 * scale;
    const std::size_t own = art->scale;
    const std::size_t own_side = 8 * own;
    auto encoded = std::make_shared<EncodedArt>();
    encoded->scale = scale;
    encoded->pixels.resize(side * side);
    encoded->values.resize(side * side);
    encoded->row_alpha.resize(side);
    // Each distinct colour of the picture is matched once.
    std::unordered_map<std::uint32_t, Texel> seen;
    for (std::size_t y = 0; y < side; ++y) {
        bool opaque = true;
        bool transparent = true;
        for (std::size_t x = 0; x < side; ++x) {
            // Nearest-neighbour resampling from the art's own scale. With own 4 and scale 2, texel
            // x=5 reads source column 10.
            const std::size_t sx = x * own / scale;
            const std::size_t sy = y * own / scale;
            const std::size_t at = sy * own_side + sx;
            // Texels past the art's pixel list read as all-zero RGBA, which is transparent.
            const Rgba rgba = at < art->pixels.size() ? art->pixels[at] : Rgba{};
            std::uint32_t value = 0;
            // The four RGBA bytes form the key, so each distinct colour and alpha is matched to
            // the palette only once.
            std::memcpy(&value, rgba.data(), sizeof value);
            auto [found, added] = seen.try_emplace(value);
            if (added) {
                Texel& t = found->second;
                t.alpha = rgba[3];
                // Fully transparent texels keep entry 0, and writers skip them by alpha.
                if (rgba[3] != 0) {
                    const Color color{rgba[0], rgba[1], rgba[2]};
                    const std::uint8_t index = nearest_index(art->palette, color);
                    const std::uint32_t indexed = entry::indexed(slot, index);
                    const Color reference = art->palette[index];
                    // A colour equal to its matched reference is stored as a plain indexed entry.
                    // Any other colour becomes a tint that follows how that palette entry changes.
                    t.entry = color == reference ? indexed : tint_entry(PixelTint{color, reference, indexed});
                }
            }
            const Texel texel = found->second;
            encoded->pixels[y * side + x] = texel;
            encoded->values[y * side + x] = texel.entry;
            opaque = opaque && texel.alpha == OPAQUE;
            transparent = transparent && texel.alpha == 0;
        }
        // A row is OPAQUE only when every texel has alpha 255 and TRANSPARENT only when every
        // alpha is 0. Anything else is MIXED.
        encoded->row_alpha[y] = opaque ? OPAQUE : transparent ? TRANSPARENT : MIXED;
    }
    // Adds 12 bytes per texel plus one per row. Scale 2 gives 16x16 texels, so 12*256+16 = 3088
    // bytes.
    art_cache_bytes_ += TEXEL_BYTES * side * side + side;
    const auto [at, added] = art_entries_.emplace(key, CachedArt{art, std::move(encoded)});
    return *at->second.encoded;
}

void Frame::put_hd_at(std::size_t index, Texel texel) {
    if (texel.alpha == 0) return;
    // While drawing behind high sprites, marked physical pixels are left alone.
    if (behind_ && hd_->high[index]) return;
    std::uint32_t& pixel = hd_->pixels[index];
    if (texel.alpha == OPAQUE) {
        pixel = texel.entry;
    } else {
        const float a = static_cast<float>(texel.alpha) / 255.0f;
        // Partial alpha stores a blend of the new entry over what was there. Alpha 128 gives
        // weights of about 0.502 and 0.498.
        pixel = add_blend(PixelBlend{{texel.entry, pixel, 0, 0}, {a, 1.0f - a, 0.0f, 0.0f}});
    }
    hd_->high[index] = marking_;
}

void Frame::copy_hd_opaque(std::size_t index, std::span<const std::uint32_t> entries) {
    std::uint32_t* pixels = hd_->pixels.data() + index;
    std::uint8_t* high = hd_->high.data() + index;
    const std::size_t n = entries.size();
    // When no pixel of the run is protected, the whole run is copied and marked at once. Otherwise
    // each marked pixel is skipped individually.
    if (!behind_ || std::none_of(high, high + n, [](std::uint8_t h) { return h != 0; })) {
        std::copy(entries.begin(), entries.end(), pixels);
        std::fill_n(high, n, static_cast<std::uint8_t>(marking_));
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (high[i]) continue;
        pixels[i] = entries[i];
        high[i] = marking_;
    }
}

void Frame::put_hd_block(std::size_t index, std::uint32_t e) {
    const std::size_t s = hd_->scale;
    const std::size_t w = width_ * s;
    const std::size_t y = index / width_;
    const std::size_t x = index % width_;
    // Maps a native index to the top-left corner of its physical block. With width 320, scale 2
    // and index 641 (row 2, column 1), at = 2*2*640 + 2 = 2562.
    std::size_t at = y * s * w + x * s;
    const auto mark = static_cast<std::uint8_t>(marking_);
    // Steps one enlarged row (w) per sy, writing an s x s block that honours behind and marks.
    for (std::size_t sy = 0; sy < s; ++sy, at += w) {
        std::uint32_t* pixels = hd_->pixels.data() + at;
        std::uint8_t* high = hd_->high.data() + at;
        for (std::size_t sx = 0; sx < s; ++sx) {
            if (behind_ && high[sx]) continue;
            pixels[sx] = e;
            high[sx] = mark;
        }
    }
}

void Frame::art_tile_rows(const Art& art, Slot slot, std::int32_t x, std::int32_t y, Flip flip,
                          std::uint8_t row_mask) {
    const auto s = static_cast<std::int64_t>(hd_->scale);
    // Encodes at the picture's current scale, so one texel corresponds to one physical pixel here.
    const EncodedArt& encoded = replacement_entries(slot, art, hd_->scale);
    invalidate();
    const std::int64_t side = 8 * s;
    const std::int64_t px = column(x) * s;
    const std::int64_t py = std::int64_t{y} * s;
    const auto width = static_cast<std::int64_t>(width_);
    const std::int64_t w = width * s;
    // The tile's physical columns [dx0, dx1) and rows [dy0, dy1) that fall inside the enlarged
    // picture.
    const std::int64_t dx0 = std::clamp<std::int64_t>(-px, 0, side);
    const std::int64_t dx1 = std::clamp<std::int64_t>(w - px, 0, side);
    const std::int64_t dy0 = std::clamp<std::int64_t>(-py, 0, side);
    const std::int64_t dy1 = std::clamp<std::int64_t>(static_cast<std::int64_t>(HEIGHT) * s - py, 0, side);
    const auto end = static_cast<std::int64_t>(end_);
    for (std::int64_t dy = dy0; dy < dy1; ++dy) {
        // row_mask counts native rows, so physical row dy belongs to native row dy / s.
        if (!(row_mask >> (dy / s) & 1)) continue;
        const std::int64_t ty = flip.y ? side - 1 - dy : dy;
        const std::uint8_t alpha = encoded.row_alpha[static_cast<std::size_t>(ty)];
        if (alpha == TRANSPARENT) continue;
        // The line clip, once per row: the physical columns whose native
        // pixel lies before `end`.
        const std::int64_t row = py + dy;
        // The line clip is checked once per row. Native rows before end_ give the full width and
        // rows past it give 0. With s=2 and end_ = 100*320, physical row 199 is drawn and row 200
        // is skipped.
        const std::int64_t room = std::clamp<std::int64_t>(end - row / s * width, 0, width) * s;
        const std::int64_t last = std::min(dx1, room - px);
        if (dx0 >= last) continue;
        const std::size_t out = static_cast<std::size_t>(row * w + px);
        const std::size_t texels = static_cast<std::size_t>(ty * side);
        // An opaque, unmirrored row is a straight copy of the precomputed entries. Every other row
        // goes texel by texel.
        if (alpha == OPAQUE && !flip.x) {
            copy_hd_opaque(out + static_cast<std::size_t>(dx0),
                           std::span<const std::uint32_t>(encoded.values)
                               .subspan(texels + static_cast<std::size_t>(dx0), static_cast<std::size_t>(last - dx0)));
            continue;
        }
        for (std::int64_t dx = dx0; dx < last; ++dx) {
            const std::int64_t tx = flip.x ? side - 1 - dx : dx;
            put_hd_at(out + static_cast<std::size_t>(dx), encoded.pixels[texels + static_cast<std::size_t>(tx)]);
        }
    }
}

void Frame::hd_tile_run(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, unsigned first, unsigned row,
                        std::size_t run, Flip flip) {
    // Without an enlarged picture there is nothing to draw. first and row must address one of the
    // tile's 8 columns and rows.
    if (!hd_ || first > 7 || row > 7) return;
    const Art art = replacement(tile, slot);
    // Art is encoded at the art's own scale, which may differ from the picture's scale s. Source
    // texels are rescaled below.
    const EncodedArt* encoded = art ? &replacement_entries(slot, art, art->scale) : nullptr;
    const auto s = static_cast<std::int64_t>(hd_->scale);
    const std::int64_t c = column(x);
    if (y < 0 || y >= static_cast<std::int32_t>(HEIGHT)) return;
    const auto width = static_cast<std::int64_t>(width_);
    // A run never leaves its tile.
    const auto length = static_cast<std::int64_t>(std::min<std::size_t>(run, 8 - first));
    // left skips columns left of the frame. room counts native pixels from the run's first
    // on-screen column to end_, and adding left puts it in dx terms. For c=-3 the run starts at dx
    // 3, which is column 0.
    const std::int64_t left = std::clamp<std::int64_t>(-c, 0, length);
    const std::int64_t row_start = std::int64_t{y} * width;
    const std::int64_t room =
        std::max<std::int64_t>(std::max<std::int64_t>(static_cast<std::int64_t>(end_) - row_start, 0) -
                                   std::max<std::int64_t>(c, 0),
                               0);
    const std::int64_t right = std::min({length, std::max<std::int64_t>(width - c, 0), room + left});
    if (left >= right) return;
    invalidate();

    const std::uint32_t base = entry::indexed(slot, 0);
    const unsigned tr = flip.y ? 7 - row : row;
    for (std::int64_t dx = left; dx < right; ++dx) {
        const auto k = static_cast<unsigned>(first + static_cast<unsigned>(dx));
        const std::uint8_t index = tile.index(flip.x ? 7 - k : k, tr);
        if (index == 0) continue;
        // With art, only the native picture gets the tile's pixels, since the enlarged picture
        // takes the art below. Without art, put also fills the enlarged block.
        const auto at = static_cast<std::size_t>(row_start + c + dx);
        if (encoded) {
            put_native(at, base | index);
        } else {
            put(at, base | index);
        }
    }
    if (!encoded) return;

    const auto r = static_cast<std::int64_t>(encoded->scale);
    const std::int64_t art_side = 8 * r;
    const std::int64_t side = 8 * s;
    const std::int64_t w = width * s;
    const std::int64_t count = (right - left) * s;
    // Physical column within the tile where the visible run begins.
    const std::int64_t column0 = (std::int64_t{first} + left) * s;
    for (std::int64_t sy = 0; sy < s; ++sy) {
        std::int64_t t = std::int64_t{row} * s + sy;
        if (flip.y) t = side - 1 - t;
        // Maps a physical row to an art row. With s=2 and art scale 4, physical row t reads art
        // row 2t.
        const std::int64_t source_row = t * r / s;
        const std::uint8_t alpha = encoded->row_alpha[static_cast<std::size_t>(source_row)];
        if (alpha == TRANSPARENT) continue;
        const auto out = static_cast<std::size_t>((std::int64_t{y} * s + sy) * w + (c + left) * s);
        const std::size_t texels = static_cast<std::size_t>(source_row * art_side);
        // The straight copy needs matching scales, an opaque row and no mirroring.
        if (r == s && alpha == OPAQUE && !flip.x) {
            copy_hd_opaque(out, std::span<const std::uint32_t>(encoded->values).subspan(
                                    texels + static_cast<std::size_t>(column0), static_cast<std::size_t>(count)));
            continue;
        }
        for (std::int64_t dx = 0; dx < count; ++dx) {
            std::int64_t tx = column0 + dx;
            if (flip.x) tx = side - 1 - tx;
            const std::int64_t source_column = r == s ? tx : tx * r / s;
            put_hd_at(out + static_cast<std::size_t>(dx), encoded->pixels[texels + static_cast<std::size_t>(source_column)]);
        }
    }
}

void Frame::hd_tile_span(const Tile& tile, Slot slot, std::int64_t x, std::int64_t y,
                         std::span<const std::array<float, 2>> samples, Flip flip) {
    // Adapts the span of (u, v) samples to the templated overload, sample i being samples[i].
    hd_tile_span(tile, slot, x, y, samples.size(), [&](std::size_t i) { return samples[i]; }, flip);
}

}  // namespace render
