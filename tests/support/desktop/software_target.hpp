#pragma once

#include <SDL.h>

namespace support {

// SDL's software renderer drawing into a surface, with one streaming RGB24
// texture of the same size: uploads and draws cost CPU time only, and no
// window is needed. `texture` is null when any part failed (SDL_GetError).
class SoftwareTarget {
public:
    SoftwareTarget(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
        if (surface != nullptr) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer != nullptr) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height);
        }
    }
    ~SoftwareTarget() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

}  // namespace support
