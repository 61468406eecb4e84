#pragma once

// What enemies, bosses, the riding mode and combat leave for the game.

#include <array>
#include <cstddef>
#include <cstdint>

namespace play::hits {

// One signal: a 100-byte record, the tag byte followed by its payload, laid out
// as the cartridge's boss code writes it (big-endian, words on even offsets).
struct Signal {
    static constexpr std::size_t SIZE = 100;
    static constexpr std::size_t RASTER_BLOCK = 96;  // tag 7, from +2
    static constexpr std::size_t COLUMN_VALUES = 18;  // tag 19, after v and u

    std::array<std::uint8_t, SIZE> bytes{};

    std::uint8_t tag() const { return bytes[0]; }
    // The small argument: door index, plane or flag bit.
    std::uint8_t b() const { return bytes[1]; }
    std::uint8_t byte2() const { return bytes[2]; }
    std::uint8_t byte3() const { return bytes[3]; }
    // The word at +4: a VRAM address or a first line.
    std::uint16_t w() const { return word_at(4); }
    // The word at +6: a fill word.
    std::uint16_t word6() const { return word_at(6); }
    // The long word at +4: a ROM address.
    std::uint32_t long4() const { return long_at(4); }
    std::int32_t v() const { return static_cast<std::int32_t>(long_at(4)); }
    std::int32_t u() const { return static_cast<std::int32_t>(long_at(8)); }
    // Value k (0..17) of the column values that follow v and u.
    std::int32_t column(std::size_t k) const { return static_cast<std::int32_t>(long_at(12 + 4 * k)); }

    std::uint16_t word_at(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    }
    std::uint32_t long_at(std::size_t at) const {
        return std::uint32_t{word_at(at)} << 16 | word_at(at + 2);
    }

    // Builders for the producers: each returns the signal for chaining.
    static Signal with_tag(std::uint8_t tag) {
        Signal s;
        s.bytes[0] = tag;
        return s;
    }
    Signal& set_byte(std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return *this;
    }
    Signal& set_word(std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<std::uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(value);
        return *this;
    }
    Signal& set_long(std::size_t at, std::uint32_t value) {
        set_word(at, static_cast<std::uint16_t>(value >> 16));
        return set_word(at + 2, static_cast<std::uint16_t>(value));
    }

    friend bool operator==(const Signal&, const Signal&) = default;
};

}  // namespace play::hits
