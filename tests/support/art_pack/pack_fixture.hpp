#pragma once

// Art-pack fixtures: manifests that name given images.

#include <string>
#include <vector>

namespace support {

// A valid `pack.json` named "Test" with an 8x8 sheet for each of `sheets` and
// an 8x8 player sheet for each of `players`.
std::string pack_json(const std::vector<std::string>& sheets = {}, const std::vector<std::string>& players = {});

// A small valid PNG (2x1 RGBA).
std::string tiny_png();

}  // namespace support
