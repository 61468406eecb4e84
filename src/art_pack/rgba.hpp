#pragma once

#include "video/render/pixels.hpp"

namespace art_pack {

// One picture pixel as art packs hold it: the frame's own RGBA.
using Rgba = render::Rgba;

}  // namespace art_pack
