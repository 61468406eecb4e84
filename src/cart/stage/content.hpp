#pragma once

// Where a stage's plane B picture, layout pattern and plane A overlays come
// from. No data table says so: each stage's plane B routine loads them with
// 68000 instructions whose operands are the data addresses, so the routines
// that exist are known here, their instructions checked and their operands read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace stage::content {

struct LayoutPattern {
    std::uint32_t address = 0;
    std::uint32_t length = 0;  // bytes, 16 or 32
    friend bool operator==(const LayoutPattern&, const LayoutPattern&) = default;
};

struct PlaneBSource {
    std::uint32_t address = 0;
    std::uint8_t kind = 0;  // a `stage::planes::MapData` number
    friend bool operator==(const PlaneBSource&, const PlaneBSource&) = default;
};

// A corlith-compressed block of cell bytes stamped into plane A.
struct Overlay {
    std::vector<std::uint32_t> destinations;  // VRAM addresses
    std::uint32_t data = 0;                   // the compressed cell bytes
    std::uint32_t width = 0;                  // cells
    std::uint32_t height = 0;
    std::uint16_t base = 0;  // added to each cell byte
    friend bool operator==(const Overlay&, const Overlay&) = default;
};

struct StagePlan {
    std::optional<LayoutPattern> layout_pattern;
    std::vector<PlaneBSource> plane_b_sources;
    std::vector<Overlay> overlays;  // none, one or two
    std::optional<std::string> plane_b_note;
    friend bool operator==(const StagePlan&, const StagePlan&) = default;
};

// `mode` is the part's section mode word.
Result<StagePlan> stage_plan(rom::Image image, id::StageId stage, std::uint16_t mode);
// The absolute address a LEA (into A0, A1, A2 or A6) loads.
Result<std::uint32_t> lea(rom::Image image, std::uint32_t address);
// An overlay from the instructions that set it up: the data LEA, the MOVE.L
// instructions that load each destination's VDP command, and the MOVE.W
// immediates of the base word and the width and height loop counters.
Result<Overlay> overlay(rom::Image image, std::uint32_t data, std::span<const std::uint32_t> destinations,
                        std::uint32_t base, std::uint32_t width, std::uint32_t height);

}  // namespace stage::content
