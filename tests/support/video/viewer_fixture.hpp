#pragma once

// The stage scene renderer over the builder's stage image: the image built
// once per process, a part's extracted assets, and a viewer of a part whose
// assets a case may change before the viewer shares them.

#include <cstdint>
#include <functional>
#include <vector>

#include "cart/assets/stage_assets.hpp"
#include "cart/stage/id.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "video/viewer.hpp"

namespace support {

// The builder's "stage" preset.
const std::vector<std::uint8_t>& stage_image();

// One part of the stage image; a part that does not load throws its message.
assets::StageAssets stage_assets(::stage::id::StageId id);

// A viewer of one part; `edit`, when given, changes the extracted assets first.
::viewer::Viewer stage_viewer(::stage::id::StageId id, ::viewer::View view = ::viewer::View::Scene,
                              const std::function<void(assets::StageAssets&)>& edit = {});

// An art pack over a viewer's part: a sheet of the part's first 64 tiles in
// every colour line, painted at `scale` as they look; with `edit`, a few
// texels of every cell painted over in magenta (255, 0, 255).
PackBuilder stage_pack(const ::viewer::Viewer& v, std::uint32_t scale, bool edit);

// Every cell of `table` written with one of the tiles that have art (chosen
// by `seed`), every colour line, both flips and both priorities among them.
void pattern_cells(const std::vector<render::Tile>& tiles, ::stage::planes::NameTable& table, std::size_t seed);

// A whole scene as the viewer shows it: cleared to black, the world aligned
// to the camera, both planes in both passes and the world padding.
void draw_scene(const ::viewer::Viewer& v, render::Frame& frame);

}  // namespace support
