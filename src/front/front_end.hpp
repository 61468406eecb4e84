#pragma once

// The front-end state carried from screen to screen: the cartridge image the
// screens read and the cartridge font they letter with.

#include "front/options.hpp"
#include "video/text.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace front_end {

struct Front {
    std::shared_ptr<const std::vector<std::uint8_t>> image;
    text::Font font;
    // The five game option bytes a new game or practice attempt starts with.
    options::GameOptions options;
    std::uint32_t high_score = 0;
    // Its lowest bit picks the attract demo; a game keeps it and hands it back.
    std::uint16_t attract_counter = 0;

    // Fails with the font's load message.
    static Result<Front> load(std::shared_ptr<const std::vector<std::uint8_t>> image);
};

}  // namespace front_end
