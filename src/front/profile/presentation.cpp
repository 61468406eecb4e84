/*
 * Makes short display strings for the profile screen. compact_count scales large counts by the
 * biggest matching unit in UNITS. compact_duration picks one of three forms by size and hands days
 * beyond its range to compact_count. wrap first normalises the text, then packs
 * whitespace-separated words greedily into lines.
 */
#include "front/profile/presentation.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace profile::presentation {

namespace {

// 60 ticks per second; each larger unit is a multiple of it.
constexpr std::uint64_t TICKS_PER_SECOND = 60;
constexpr std::uint64_t TICKS_PER_MINUTE = 3600;
constexpr std::uint64_t TICKS_PER_HOUR = 216000;
constexpr std::uint64_t TICKS_PER_DAY = 5184000;
constexpr std::uint64_t HOURS_FORM_BELOW = 100 * TICKS_PER_HOUR;
constexpr std::uint64_t DAYS_FORM_BELOW = 1000 * TICKS_PER_DAY;

struct Unit {
    std::uint64_t size;
    char suffix;
};

// Largest first, so the first unit the count reaches is the one used.
constexpr std::array<Unit, 4> UNITS{{
    {1'000'000'000'000'000, 'Q'},
    {1'000'000'000'000, 'T'},
    {1'000'000'000, 'B'},
    {1'000'000, 'M'},
}};

bool whitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Capitals, and one "?" for each character outside ASCII.
std::string normalise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
            ++i;
            continue;
        }
        // A well-formed sequence is one character; each byte of a broken
        // one counts alone.
        out += '?';
        i += std::max<std::size_t>(1, utf8::sequence_length(text.substr(i)));
    }
    return out;
}

}  // namespace

// One decimal, cut not rounded: 2,560,000,000 gives 2, and 560,000,000 / 100,000,000 = 5, so
// "2.5B".
std::string compact_count(std::uint64_t count) {
    for (const Unit& u : UNITS)
        if (count >= u.size) return fmt::format("{}.{}{}", count / u.size, count % u.size / (u.size / 10), u.suffix);
    return fmt::format("{}", count);
}

// 223,380 ticks give "1:02:03"; 200 hours, 43,200,000 ticks, give "8D 08H"; 2,000,000 days go
// through compact_count as "2.0MD".
std::string compact_duration(std::uint64_t ticks) {
    if (ticks < HOURS_FORM_BELOW)
        return fmt::format("{}:{:02}:{:02}", ticks / TICKS_PER_HOUR, ticks / TICKS_PER_MINUTE % 60,
                           ticks / TICKS_PER_SECOND % 60);
    if (ticks < DAYS_FORM_BELOW)
        return fmt::format("{}D {:02}H", ticks / TICKS_PER_DAY, ticks / TICKS_PER_HOUR % 24);
    return compact_count(ticks / TICKS_PER_DAY) + "D";
}

std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    if (width == 0) width = 1;
    const std::string normal = normalise(text);
    std::vector<std::string> lines;
    std::string line;
    std::string_view rest = normal;
    for (;;) {
        while (!rest.empty() && whitespace(rest.front())) rest.remove_prefix(1);
        if (rest.empty()) break;
        std::size_t end = 0;
        while (end < rest.size() && !whitespace(rest[end])) ++end;
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);

        // Width 4 turns "ABCDEFGHIJ" into "ABCD" and "EFGH", and "IJ" starts the next line, which
        // later words may join.
        if (word.size() > width) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            for (; word.size() >= width; word.remove_prefix(width)) lines.emplace_back(word.substr(0, width));
            line = word;
        } else if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() > width) {
            lines.push_back(std::exchange(line, std::string(word)));
        } else {
            line += ' ';
            line += word;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace profile::presentation
