#include "desktop/gallery.hpp"

#include <utility>

namespace desktop::gallery {

void Gallery::set_art_pack(std::shared_ptr<const render::ArtSource> pack) {
    frame.set_art_pack(std::move(pack));
    frame.set_output_scale(2);
}

bool Gallery::prepare(std::span<const std::uint8_t>, std::span<const devtools::Substage>) { return false; }

void Gallery::show(gui::Ui&, std::span<const devtools::Substage>) { shown = true; }

}  // namespace desktop::gallery
