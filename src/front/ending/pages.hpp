#pragma once

// The ending's texts as the cartridge keeps them: the story pages shown under
// the cliff (fixed-width lines on the western releases, 16x16 glyph codes on
// the Japanese one), the staff list, and the page timings of each release.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cart/addresses.hpp"
#include "cart/rom.hpp"

namespace ending {

// The Japanese data lies in the dump's own bytes, the second MiB of the
// rebuilt image.
inline constexpr std::uint32_t JAPANESE_TEXT = 0x110D4A;
inline constexpr std::uint32_t JAPANESE_GLYPHS = rom::address::JAPANESE_GLYPHS;
inline constexpr std::uint32_t TEXT_POINTER = 0x1147A;
inline constexpr std::uint32_t PAGE_RECORDS = 0x1147E;
inline constexpr std::uint32_t STAFF_LIST = 0x10E70;

struct Page {
    std::vector<std::string> text;
    // Glyph codes, one list per line; the Japanese release's pages only.
    std::optional<std::vector<std::vector<std::uint8_t>>> raw;
    std::uint32_t duration = 0;

    friend bool operator==(const Page&, const Page&) = default;
};

// What differs between the releases.
struct Timing {
    bool japanese = false;
    std::uint32_t page_step = 0x3000;  // 16.16 pixels of scroll per tick
    std::uint32_t scene_wait = 300;    // ticks the last page stays
    std::uint32_t page_duration = 720; // every Japanese page's ticks
};

// The release is identified once: identification reads the whole dump.
Timing timing(rom::Image image);

// The story pages; whatever cannot be read ends the list.
std::vector<Page> pages(rom::Image image, const Timing& timing);

// The staff list, one entry per line shown.
std::vector<std::string> staff_roll(rom::Image image);

}  // namespace ending
