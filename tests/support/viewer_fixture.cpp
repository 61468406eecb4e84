/*
 * Test helpers for a viewer over one stage part: stage_image builds the "stage" cartridge preset
 * once per process and returns it by reference, stage_assets loads one part from it and throws the
 * loader's error, and stage_viewer optionally edits those assets before sharing them as const with
 * a new viewer.
 */
#include "support/viewer_fixture.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "support/cartridge.hpp"

namespace support {

const std::vector<std::uint8_t>& stage_image() {
    static const std::vector<std::uint8_t> bytes = [] {
        Cartridge cart;
        cart.preset("stage");
        return cart.image();
    }();
    return bytes;
}

assets::StageAssets stage_assets(::stage::id::StageId id) {
    auto a = assets::StageAssets::load_stage(stage_image(), id);
    if (!a) throw std::runtime_error(a.error());
    return std::move(*a);
}

::viewer::Viewer stage_viewer(::stage::id::StageId id, ::viewer::View view,
                              const std::function<void(assets::StageAssets&)>& edit) {
    assets::StageAssets a = stage_assets(id);
    if (edit) edit(a);
    return ::viewer::Viewer(std::make_shared<const assets::StageAssets>(std::move(a)), view);
}

}  // namespace support
