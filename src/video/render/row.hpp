#pragma once

// The tile-row writer behind every indexed tile the frame draws, inline for
// the plane and tile loops that call it once per cell row.

#include "video/render.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace render {

namespace row {

// Eight bytes from memory as a word, the first in bits 0-7.
inline std::uint64_t load_bytes(const std::uint8_t* at) {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
    return v;
}
inline void store_bytes(std::uint8_t* at, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
    std::memcpy(at, &v, 8);
}
// The bytes of a word, bits 0-7 first.
inline std::array<std::uint8_t, 8> bytes(std::uint64_t v) {
    std::array<std::uint8_t, 8> out;
    store_bytes(out.data(), v);
    return out;
}

}  // namespace row

// Entries `base | index` for the non-zero indices among the first `count`
// (at most 8) of a row word from `dst` on, as `put_native` writes them
// before the line clip: pixels whose mark is set are skipped when
// `behind`, and written ones take `mark`.
inline void Frame::write_row(std::uint32_t* dst, std::uint8_t* high, std::uint64_t word, std::size_t count,
                             std::uint32_t base, bool behind, std::uint8_t mark) {
    if (count < 8) word &= (std::uint64_t{1} << (8 * count)) - 1;
    if (word == 0) return;
    constexpr std::uint64_t ONES = 0x0101'0101'0101'0101ull;
    // 0x01 in each byte whose index is not 0.
    std::uint64_t shown = word | word >> 1;
    shown = (shown | shown >> 2) & ONES;
    if (count == 8) {
        // Marks are 0 or 1, so the eight of them are handled as one word.
        std::uint64_t marks = row::load_bytes(high);
        if (behind) shown &= ~marks;
        if (shown == 0) return;
        const std::uint64_t select = shown * 0xFF;
        marks = (marks & ~select) | (mark != 0 ? shown : 0);
        row::store_bytes(high, marks);
        const std::array<std::uint8_t, 8> indices = row::bytes(word);
        if (shown == ONES) {
            for (std::size_t k = 0; k < 8; ++k) dst[k] = base | indices[k];
            return;
        }
        // Masks rather than branches: the eight selects stay in vector registers.
        const std::array<std::uint8_t, 8> writes = row::bytes(shown);
        for (std::size_t k = 0; k < 8; ++k) {
            const std::uint32_t take = 0u - std::uint32_t{writes[k]};
            dst[k] = ((base | indices[k]) & take) | (dst[k] & ~take);
        }
        return;
    }
    // Selects rather than branches: the compiler keeps them branch-free.
    for (std::size_t k = 0; k < count; ++k) {
        const auto index = static_cast<std::uint32_t>(word >> (8 * k) & 0xFF);
        const bool write = index != 0 && !(behind && high[k] != 0);
        dst[k] = write ? (base | index) : dst[k];
        high[k] = write ? mark : high[k];
    }
}

inline void PlaneLine::cell(std::int64_t x, std::uint64_t row, unsigned first, unsigned count, Slot slot) {
    std::int64_t column = x + origin_;
    if (column < 0) {
        if (-column >= count) return;
        first += static_cast<unsigned>(-column);
        count -= static_cast<unsigned>(-column);
        column = 0;
    }
    if (column + count > width_) {
        if (column >= width_) return;
        count = static_cast<unsigned>(width_ - column);
    }
    const auto at = static_cast<std::size_t>(column);
    Frame::write_row(pixels_ + at, high_ + at, row >> (8 * first), count, slot << 4, behind_, mark_);
}

inline void PlaneLine::clipped(std::size_t column, std::uint64_t row, unsigned count, Slot slot) {
    Frame::write_row(pixels_ + column, high_ + column, row, count, slot << 4, behind_, mark_);
}

inline std::uint32_t* PlaneLine::unmarked() {
    if (mark_ != 0) return nullptr;
    const auto width = static_cast<std::size_t>(width_);
    std::uint64_t marks = 0;
    std::size_t k = 0;
    for (; k + 8 <= width; k += 8) marks |= row::load_bytes(high_ + k);
    for (; k < width; ++k) marks |= high_[k];
    return marks == 0 ? pixels_ : nullptr;
}

inline bool PlaneLine::entries(const std::uint32_t* entries) {
    if (behind_ && mark_ != 0) return false;
    const auto width = static_cast<std::size_t>(width_);
    // Locals, so the writes through the byte pointer need not reload them.
    std::uint32_t* const dst = pixels_;
    std::uint8_t* const high = high_;
    if (behind_) {
        // Written pixels were unmarked and take no mark: the marks stay.
        for (std::size_t k = 0; k < width; ++k) {
            const bool write = ((entries[k] & 15u) != 0) & (high[k] == 0);
            dst[k] = write ? entries[k] : dst[k];
        }
        return true;
    }
    for (std::size_t k = 0; k < width; ++k) dst[k] = (entries[k] & 15u) != 0 ? entries[k] : dst[k];
    const std::uint8_t mark = mark_;
    for (std::size_t k = 0; k < width; ++k) high[k] = (entries[k] & 15u) != 0 ? mark : high[k];
    return true;
}

}  // namespace render
