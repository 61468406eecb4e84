#pragma once

// The panel's "Gallery" tab: a preview of any substage part of the
// cartridge with the active art pack, drawn into a frame of its own.
// `prepare` runs before the GUI frame and says when the picture must be
// uploaded again; `show` draws the tab body.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "desktop/gui.hpp"
#include "game/devtools/devtools.hpp"
#include "video/render.hpp"

namespace desktop::gallery {

class Gallery {
public:
    // The preview's art pack (none: the game's own art).
    void set_art_pack(std::shared_ptr<const render::ArtSource> pack);
    // True when `frame` was redrawn and must be uploaded.
    bool prepare(std::span<const std::uint8_t> image, std::span<const devtools::Substage> stages);
    void show(gui::Ui& ui, std::span<const devtools::Substage> stages);

    render::Frame frame;
    std::string error;
    std::size_t stage_index = 0;
    std::int32_t part = 0;
    std::size_t page = 0;
    // Whether the tab was drawn in the latest panel frame.
    bool shown = false;
};

}  // namespace desktop::gallery
