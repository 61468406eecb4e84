/*
 * Each tick's sprite table starts from the six mask entries read by sprite_masks, with every later
 * entry cleared. place appends pieces from entry 6, each linked to the entry after it, and finish
 * cuts the last piece's link so the list ends there.
 */
#include "front/ending/sprites.hpp"

#include "base/try.hpp"

namespace ending {

namespace {

// Two's complement wrap to 0..511: -1 becomes 511 and 600 becomes 88.
std::uint16_t coordinate(std::int64_t v) { return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 511u); }

}  // namespace

Result<Masks> sprite_masks(rom::Image image) {
    Masks masks{};
    for (std::size_t k = 0; k < masks.size(); ++k) masks[k] = TRY((rom::words<4>(image, SPRITE_MASKS + 8 * k)));
    return masks;
}

SpriteWriter::SpriteWriter(SpriteTable& table, const Masks& masks) : table_(table) {
    std::copy(masks.begin(), masks.end(), table_.begin());
    std::fill(table_.begin() + static_cast<std::ptrdiff_t>(masks.size()), table_.end(), SpriteEntry{});
}

void SpriteWriter::place(const rom::SpritePiece& piece, std::int64_t x, std::int64_t y, std::uint16_t tile) {
    if (next_ >= table_.size()) return;
    // Width - 1 is shifted to bit 10 and height - 1 to bit 8 of the second word, beside the 7-bit
    // link.
    const auto size = static_cast<std::uint16_t>((piece.width - 1u) << 10 | (piece.height - 1u) << 8);
    const auto link = static_cast<std::uint16_t>((next_ + 1) & 0x7F);
    table_[next_] = SpriteEntry{coordinate(y), static_cast<std::uint16_t>(size | link), tile, coordinate(x)};
    ++next_;
}

void SpriteWriter::finish() {
    // With no pieces placed the masks keep their own links.
    if (next_ > 6) table_[next_ - 1][1] &= 0xFF80;
}

}  // namespace ending
