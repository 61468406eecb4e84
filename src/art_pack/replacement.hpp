#pragma once

#include "video/render/art.hpp"

namespace art_pack {

// One replaced tile's picture. The frame reads it, so the type is the frame's.
using Replacement = render::Replacement;

}  // namespace art_pack
