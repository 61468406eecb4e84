// The ending's text readers. They never fail: a record that cannot be read
// ends its list, and the ending shows what came before it.

#include "front/ending/pages.hpp"

#include "base/utf8.hpp"
#include "cart/rom_regions.hpp"

namespace ending {

namespace {

inline constexpr std::uint32_t PAGE_STEP = 0x11296;
inline constexpr std::uint32_t JAPANESE_PAGE_STEP = 0x110D3E;
inline constexpr std::uint32_t JAPANESE_DURATION = 0x110D42;
inline constexpr std::uint32_t JAPANESE_SCENE_WAIT = 0x110D46;
inline constexpr std::uint32_t JAPANESE_SCENE_WAIT_FALLBACK = 464;

// The cartridge's limits on a Japanese page: 20 glyphs a line, 16 lines a
// page, 16 pages.
inline constexpr std::size_t JAPANESE_LINE = 20;
inline constexpr std::size_t JAPANESE_LINES = 16;
inline constexpr std::size_t JAPANESE_PAGES = 16;

inline constexpr std::uint8_t NEXT_PAGE = 0xFE;
inline constexpr std::uint8_t END_OF_TEXT = 0xFF;
inline constexpr std::uint8_t LAST_STAFF_LINE = 0xFE;
inline constexpr std::size_t STAFF_RECORD = 20;
inline constexpr std::size_t STAFF_LINE = 19;

// A word that cannot be read yields `fallback`, so timing never fails.
std::uint32_t word_or(rom::Image image, std::size_t address, std::uint32_t fallback) {
    const auto w = rom::word(image, address);
    return w ? *w : fallback;
}

// Callers check first that the n bytes lie inside the image.
std::string_view bytes_at(rom::Image image, std::size_t address, std::size_t n) {
    return {reinterpret_cast<const char*>(image.data() + address), n};
}

// Each 8-byte record holds four words: an offset from the text base, width - 1, line count - 1 and
// the duration. Words {16, 31, 3, 600} give four 32-byte lines from base + 16, shown 600 ticks. A
// negative offset or an unreadable record ends the list.
std::vector<Page> western_pages(rom::Image image) {
    std::vector<Page> out;
    const auto base = rom::pointer(image, TEXT_POINTER);
    if (!base) return out;
    for (std::size_t at = PAGE_RECORDS;; at += 8) {
        const auto record = rom::words<4>(image, at);
        if (!record) break;
        const auto offset = static_cast<std::int16_t>((*record)[0]);
        if (offset < 0) break;
        const std::size_t width = std::size_t{(*record)[1]} + 1;
        const std::size_t lines = std::size_t{(*record)[2]} + 1;
        Page page;
        page.duration = (*record)[3];
        const std::size_t first = std::size_t{*base} + static_cast<std::size_t>(offset);
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t start = first + i * width;
            // A line running past the image is left out while the page's other lines stay; the
            // test is written so start + width cannot overflow.
            if (start > image.size() || width > image.size() - start) continue;
            page.text.emplace_back(utf8::trim_end_white_space(utf8::lossy(bytes_at(image, start, width))));
        }
        out.push_back(std::move(page));
    }
    return out;
}

// Lines are zero-terminated runs of glyph codes. A 0xFE or 0xFF at the start of a line ends the
// page; 0xFE also skips the byte after it, and 0xFF ends the text. A line over 20 codes, a 17th
// line or page, or a line with no terminator stops reading, and the unfinished page is dropped.
std::vector<Page> japanese_pages(rom::Image image, std::uint32_t duration) {
    std::vector<Page> out;
    std::vector<std::vector<std::uint8_t>> lines;
    for (std::size_t at = JAPANESE_TEXT; at < image.size();) {
        const std::uint8_t b = image[at];
        if (b == NEXT_PAGE || b == END_OF_TEXT) {
            // The text list stays empty; the codes go to `raw`, and every page takes the release's
            // one duration.
            out.push_back(Page{{}, std::move(lines), duration});
            lines.clear();
            if (b == END_OF_TEXT) break;
            at += 2;
            continue;
        }
        std::size_t end = at;
        while (end < image.size() && image[end] != 0) ++end;
        if (end >= image.size() || end - at > JAPANESE_LINE || lines.size() == JAPANESE_LINES ||
            out.size() == JAPANESE_PAGES) {
            break;
        }
        lines.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
    }
    return out;
}

}  // namespace

// The Japanese release reads all three words, with fallbacks 0x3000, 464 and 720. The western one
// reads only its page step; its scene wait and page duration are fixed at 300 and 720.
Timing timing(rom::Image image) {
    const auto region = rom::regions::identify(image);
    if (region && *region == rom::regions::Region::Japanese) {
        return Timing{true, word_or(image, JAPANESE_PAGE_STEP, 0x3000),
                      word_or(image, JAPANESE_SCENE_WAIT, JAPANESE_SCENE_WAIT_FALLBACK),
                      word_or(image, JAPANESE_DURATION, 720)};
    }
    return Timing{false, word_or(image, PAGE_STEP, 0x3000), 300, 720};
}

std::vector<Page> pages(rom::Image image, const Timing& timing) {
    return timing.japanese ? japanese_pages(image, timing.page_duration) : western_pages(image);
}

// Records are 20 bytes: 19 text bytes, then a repeat count. The line is entered count + 1 times,
// so a count of 2 gives three entries. A count of 0xFE marks the last line, entered once. The list
// also ends when the next record lies outside the image or starts with a byte of 0x80 or more.
std::vector<std::string> staff_roll(rom::Image image) {
    std::vector<std::string> out;
    for (std::size_t at = STAFF_LIST;; at += STAFF_RECORD) {
        if (at + STAFF_LINE >= image.size()) break;
        const std::uint8_t count = image[at + STAFF_LINE];
        const std::string line = utf8::lossy(bytes_at(image, at, STAFF_LINE));
        if (count == LAST_STAFF_LINE) {
            out.push_back(line);
            break;
        }
        out.insert(out.end(), std::size_t{count} + 1, line);
        const std::size_t next = at + STAFF_RECORD;
        if (next >= image.size() || image[next] >= 0x80) break;
    }
    return out;
}

}  // namespace ending
