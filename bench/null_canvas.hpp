#pragma once

// A GUI canvas that takes the geometry and drops it, so that only the code
// producing it is timed.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <span>
#include <utility>

#include "desktop/gui/canvas.hpp"

namespace bench {

class NullCanvas final : public desktop::gui::Canvas {
public:
    std::pair<int, int> window_size() override { return {1280, 720}; }
    std::pair<int, int> drawable_size() override { return {1280, 720}; }
    void set_clip(const SDL_Rect*) override {}
    Result<void> geometry(SDL_Texture*, std::span<const SDL_Vertex> vertices,
                          std::span<const std::int32_t> indices) override {
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        return {};
    }
};

}  // namespace bench
