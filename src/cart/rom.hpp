#pragma once

// Bounds-checked readers of the cartridge image at 68000 addresses.
//
// The address is the byte offset into the image and multi-byte values are
// big-endian. Success allocates nothing for the scalar readers, `words` and the
// pointer readers; the message is formed only when a read fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "cart/addresses.hpp"

namespace rom {

using Image = std::span<const std::uint8_t>;

// One piece of a sprite mapping.
struct SpritePiece {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t tile = 0;  // the console's sprite word, kept whole
    std::uint8_t width = 1;  // cells, 1..4
    std::uint8_t height = 1;

    friend bool operator==(const SpritePiece&, const SpritePiece&) = default;
};

// A sprite mapping: its raw 4-byte header and 1..80 pieces.
struct SpriteMapping {
    std::array<std::uint8_t, 4> header{};
    std::vector<SpritePiece> pieces;
};

// The sprite-mapping table: one offset word per mapping, relative to the table.
inline constexpr std::uint32_t SPRITE_MAPPINGS = 0x43222;
inline constexpr std::uint16_t SPRITE_MAPPING_COUNT = 960;
inline constexpr std::size_t MAX_SPRITE_PIECES = 80;
// A sequence holds at most this many words before its terminator.
inline constexpr std::size_t MAX_SEQUENCE_WORDS = 63;

namespace detail {
// Cold paths that build the messages.
[[gnu::cold, gnu::noinline]] std::unexpected<std::string> truncated_byte(std::size_t addr);
[[gnu::cold, gnu::noinline]] std::unexpected<std::string> truncated_word(std::size_t addr);

// addr + n ≤ size without wrapping.
constexpr bool fits(Image image, std::size_t addr, std::size_t n) {
    return addr <= image.size() && n <= image.size() - addr;
}
constexpr std::uint16_t load_word(Image image, std::size_t addr) {
    return static_cast<std::uint16_t>((image[addr] << 8) | image[addr + 1]);
}
}  // namespace detail

inline Result<std::uint8_t> byte(Image image, std::size_t addr) {
    if (addr >= image.size()) return detail::truncated_byte(addr);
    return image[addr];
}

inline Result<std::int32_t> signed_byte(Image image, std::size_t addr) {
    if (addr >= image.size()) return detail::truncated_byte(addr);
    return static_cast<std::int8_t>(image[addr]);
}

inline Result<std::uint16_t> word(Image image, std::size_t addr) {
    if (!detail::fits(image, addr, 2)) return detail::truncated_word(addr);
    return detail::load_word(image, addr);
}

// `signed` in the cartridge's vocabulary; the name is a keyword here.
inline Result<std::int32_t> signed_word(Image image, std::size_t addr) {
    if (!detail::fits(image, addr, 2)) return detail::truncated_word(addr);
    return static_cast<std::int16_t>(detail::load_word(image, addr));
}

inline Result<std::int32_t> word_i(Image image, std::size_t addr) {
    if (!detail::fits(image, addr, 2)) return detail::truncated_word(addr);
    return detail::load_word(image, addr);
}

// The 32-bit value at addr, without the Japanese translation of `pointer`.
inline Result<std::uint32_t> raw_pointer(Image image, std::size_t addr) {
    if (!detail::fits(image, addr, 2)) return detail::truncated_word(addr);
    if (!detail::fits(image, addr + 2, 2)) return detail::truncated_word(addr + 2);
    return (std::uint32_t{detail::load_word(image, addr)} << 16) | detail::load_word(image, addr + 2);
}

// A 32-bit pointer. On a converted Japanese image the address is looked up in
// the Japanese dump and the value is translated back into North-American
// addresses, so table walkers need only North-American addresses.
Result<std::uint32_t> pointer(Image image, std::size_t addr);

template <std::size_t N>
Result<std::array<std::uint16_t, N>> words(Image image, std::size_t addr) {
    std::array<std::uint16_t, N> out;
    if (!detail::fits(image, addr, 2 * N)) {
        // Name the first word that does not fit.
        std::size_t at = addr;
        for (std::size_t k = 0; k < N && detail::fits(image, at, 2); ++k) at += 2;
        return detail::truncated_word(at);
    }
    for (std::size_t k = 0; k < N; ++k) out[k] = detail::load_word(image, addr + 2 * k);
    return out;
}

// N consecutive bytes, or the message naming the first that lies outside.
template <std::size_t N>
Result<std::array<std::uint8_t, N>> bytes(Image image, std::size_t addr) {
    std::array<std::uint8_t, N> out;
    for (std::size_t k = 0; k < N; ++k) {
        if (addr + k >= image.size()) return detail::truncated_byte(addr + k);
        out[k] = image[addr + k];
    }
    return out;
}

// The count of an ADDQ or SUBQ instruction word (bits 9-11), 0 meaning 8:
// loaders take constants from the quick operands of the cartridge's code.
constexpr std::int32_t quick_count(std::uint16_t instruction) {
    const auto n = static_cast<std::int32_t>((instruction >> 9) & 7);
    return n == 0 ? 8 : n;
}

// Words up to the first one with bit 15 set (not included); at most 63 words.
Result<std::vector<std::uint16_t>> sequence(Image image, std::size_t addr);

// Mapping `index` of the table at $43222.
Result<SpriteMapping> sprite_mapping(Image image, std::uint16_t index);

// The game's sine table: one turn in 1024 steps, at $9748.
struct Sine {
    static constexpr std::uint32_t ADDRESS = rom::address::SINE;
    std::array<std::int16_t, 1024> values{};

    static Result<Sine> load(Image image);
};

}  // namespace rom
