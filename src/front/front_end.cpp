// Building the front-end state from the image.

#include "front/front_end.hpp"

namespace front_end {

Result<Front> Front::load(std::shared_ptr<const std::vector<std::uint8_t>> image) {
    if (!image) return fail("no cartridge image");
    auto font = text::Font::load(*image);
    if (!font) return std::unexpected(std::move(font.error()));
    return Front{std::move(image), *std::move(font), {}, 0, 0};
}

}  // namespace front_end
