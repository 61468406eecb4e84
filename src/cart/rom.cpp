/*
 * Holds the out-of-line parts of the big-endian image readers: the cold message builders,
 * terminated word sequences, sprite mappings reached through an offset table, and the sine table.
 * Each reader checks bounds before indexing. A truncated image therefore ends in a message naming
 * the address, not in an out-of-range read.
 */
#include "cart/rom.hpp"

#include <fmt/format.h>


namespace rom {
namespace detail {

std::unexpected<std::string> truncated_byte(std::size_t addr) {
    return fail(fmt::format("truncated ROM byte at ${:06x}", addr));
}

std::unexpected<std::string> truncated_word(std::size_t addr) {
    return fail(fmt::format("truncated ROM word at ${:06x}", addr));
}

}  // namespace detail

Result<std::vector<std::uint16_t>> sequence(Image image, std::size_t addr) {
    // Find the terminator before allocating, so a failure allocates only its message.
    std::size_t count = 0;
    for (;; ++count) {
        // Up to 63 data words are accepted; a terminator at index 63 still passes, and reaching
        // count 64 fails.
        if (count > MAX_SEQUENCE_WORDS) {
            return fail(fmt::format("unterminated ROM sequence at ${:06x}", addr));
        }
        auto w = word(image, addr + 2 * count);
        if (!w) return std::unexpected(std::move(w.error()));
        if (*w & 0x8000) break;
    }
    std::vector<std::uint16_t> out(count);
    // No bounds checks are needed here, since the first pass read every one of these words.
    for (std::size_t k = 0; k < count; ++k) out[k] = detail::load_word(image, addr + 2 * k);
    return out;
}

Result<SpriteMapping> sprite_mapping(Image image, std::uint16_t index) {
    if (index >= SPRITE_MAPPING_COUNT) {
        return fail(fmt::format("sprite mapping ${:03x} outside the table", index));
    }
    auto offset = word(image, SPRITE_MAPPINGS + 2 * std::size_t{index});
    if (!offset) return std::unexpected(std::move(offset.error()));
    // The offset word is relative to the table's start.
    const std::size_t m = SPRITE_MAPPINGS + std::size_t{*offset};
    if (!detail::fits(image, m, 4)) return fail("truncated sprite mapping");

    SpriteMapping mapping;
    for (std::size_t i = 0; i < 4; ++i) mapping.header[i] = image[m + i];
    // Counts the whole 6-byte pieces after the header; `fits` guarantees m + 4 ≤ size, so this
    // cannot wrap.
    const std::size_t room = (image.size() - m - 4) / 6;
    for (std::size_t n = 0; n < MAX_SPRITE_PIECES; ++n) {
        if (n == room) return fail("truncated sprite mapping");
        const std::size_t p = m + 4 + 6 * n;
        const std::uint8_t size = image[p + 4];
        mapping.pieces.push_back(SpritePiece{
            .x = static_cast<std::int8_t>(image[p]),
            .y = static_cast<std::int8_t>(image[p + 1]),
            .tile = detail::load_word(image, p + 2),
            .width = static_cast<std::uint8_t>(((size >> 3) & 3) + 1),
            .height = static_cast<std::uint8_t>(((size >> 1) & 3) + 1),
        });
        // A nonzero sixth byte marks the last piece, which is kept.
        if (image[p + 5] != 0) return mapping;
    }
    return fail(fmt::format("unterminated sprite mapping ${:03x}", index));
}

Result<Sine> Sine::load(Image image) {
    auto w = words<1024>(image, ADDRESS);
    if (!w) return std::unexpected(std::move(w.error()));
    Sine sine;
    // Each word is reinterpreted as a signed value.
    for (std::size_t i = 0; i < sine.values.size(); ++i) sine.values[i] = static_cast<std::int16_t>((*w)[i]);
    return sine;
}

}  // namespace rom
