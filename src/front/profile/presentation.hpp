#pragma once

// Short display texts for the profile screen's fixed-width capital font.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace profile::presentation {

// Plain digits below a million, else one cut-off decimal and M, B, T or Q:
// 1999999 is "1.9M".
std::string compact_count(std::uint64_t count);

// Ticks at 60 per second: "H:MM:SS" below 100 hours, "dD HHH" below 1000 days,
// then "{compact days}D".
std::string compact_duration(std::uint64_t ticks);

// The text in capitals (anything outside ASCII as one "?"), broken at
// whitespace into lines of at most width characters; longer words are cut.
std::vector<std::string> wrap(std::string_view text, std::size_t width);

}  // namespace profile::presentation
