/*
 * Produces minimal art-pack fixtures. One is a manifest named "Test" listing 8×8 sheets and player
 * sheets for the given image names, with each player sheet using frame 0. The other is a tiny
 * two-pixel PNG to stand in as an image.
 */
#include "support/art_pack/pack_fixture.hpp"

#include "art_pack/manifest.hpp"
#include "support/art_pack/png_writer.hpp"

namespace support {

std::string pack_json(const std::vector<std::string>& sheets, const std::vector<std::string>& players) {
    art_pack::Manifest manifest;
    manifest.version = 1;
    manifest.name = "Test";
    for (const auto& file : sheets) {
        art_pack::Sheet sheet;
        sheet.file = file;
        sheet.width = 8;
        sheet.height = 8;
        manifest.sheets.push_back(sheet);
    }
    for (const auto& file : players) {
        art_pack::player::PlayerSheet sheet;
        sheet.file = file;
        sheet.width = 8;
        sheet.height = 8;
        sheet.frames = {0};
        manifest.player_frames.push_back(sheet);
    }
    return art_pack::write_manifest(manifest);
}

// One pixel is opaque and the other fully transparent, so the alpha channel varies.
std::string tiny_png() { return rgba_png(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 0}}); }

}  // namespace support
