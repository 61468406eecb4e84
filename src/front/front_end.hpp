#pragma once

// The front-end state carried from screen to screen: the cartridge image the
// screens read and the cartridge font they letter with.

#include "video/text.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace front_end {

struct Front {
    std::shared_ptr<const std::vector<std::uint8_t>> image;
    text::Font font;

    // Fails with the font's load message.
    static Result<Front> load(std::shared_ptr<const std::vector<std::uint8_t>> image);
};

}  // namespace front_end
