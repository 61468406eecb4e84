#pragma once

// The rendering benchmark: what each way of putting a frame on screen costs,
// on procedural content that needs no cartridge image and optionally on real
// stages, written as measurements into a directory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "art_pack/art_pack.hpp"
#include "base/result.hpp"
#include "desktop/tile_batch.hpp"

namespace desktop::benchmark {

// The procedural command list for a frame `width` wide at `tick`: a plane of
// tiles then 160 overlapping sprites with flips, row masks and line clips.
tile_batch::Batch fixture(std::size_t width, std::uint32_t tick);

// Writes the generated high-resolution pack into "procedural-hd10" inside
// `directory` and loads it as an ordinary art pack.
Result<std::shared_ptr<const art_pack::ArtPack>> hd_pack(const std::filesystem::path& directory);

// The GPU's picture read back against the CPU frame (both RGB, `width` x
// 224), byte for byte: the comparison record, or, when they differ, both
// pictures written as "gpu-mismatch.png" and "cpu-mismatch.png" into
// `directory` and the count of differing channels as the error.
Result<nlohmann::json> compare_pictures(std::span<const std::uint8_t> gpu, std::span<const std::uint8_t> cpu,
                                        std::uint32_t width, const std::filesystem::path& directory);

// Reads and checks a cartridge image file, as the program's entry does.
using ImageReader = std::function<Result<std::vector<std::uint8_t>>(const std::filesystem::path&)>;

// The whole run: `samples` (1..10000) measured frames per combination after
// five warm-up frames, the stage rows too when a cartridge path is given.
Result<void> run(const std::filesystem::path& directory, std::size_t samples,
                 const std::optional<std::filesystem::path>& cartridge, const ImageReader& read_image);

}  // namespace desktop::benchmark
