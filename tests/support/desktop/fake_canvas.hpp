#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/canvas.hpp"

namespace support {

// A canvas that records what the GUI draws: each geometry call with the
// clip in force, and the clip left at the end.
class FakeCanvas final : public desktop::gui::Canvas {
public:
    struct Draw {
        SDL_Texture* texture = nullptr;
        std::optional<SDL_Rect> clip;
        std::vector<SDL_Vertex> vertices;
        std::vector<std::int32_t> indices;
    };

    std::pair<int, int> window{800, 600};
    std::pair<int, int> drawable{800, 600};
    std::optional<SDL_Rect> clip;
    std::vector<Draw> draws;
    // When set, the draw with this number fails with "geometry refused".
    std::optional<std::size_t> fail_at;

    std::pair<int, int> window_size() override { return window; }
    std::pair<int, int> drawable_size() override { return drawable; }
    void set_clip(const SDL_Rect* rect) override {
        if (rect != nullptr) {
            clip = *rect;
        } else {
            clip.reset();
        }
    }
    Result<void> geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                          std::span<const std::int32_t> indices) override {
        if (fail_at == draws.size()) return fail("geometry refused");
        draws.push_back({texture, clip, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
        return {};
    }
};

}  // namespace support
