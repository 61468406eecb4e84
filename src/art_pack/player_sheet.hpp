#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/render/pixels.hpp"

namespace art_pack::player {

// One player-frame image of a pack's manifest. The reader checks only the
// JSON types; the ranges (sizes 1..128, edges -128..128, frames 0..201, at
// least one frame) are the player art's to check when it loads.
struct PlayerSheet {
    std::string file;    // PNG path relative to the pack's root
    std::uint64_t width = 0;   // native pixels
    std::uint64_t height = 0;  // native pixels
    std::int32_t left = 0;     // image's left edge relative to the frame's origin
    std::int32_t top = 0;      // image's top edge relative to the frame's origin
    std::vector<std::uint64_t> frames;  // player frame numbers this image draws
    render::Palette palette{};          // reference colours, index 0..15

    bool operator==(const PlayerSheet&) const = default;
};

}  // namespace art_pack::player
