/*
 * Moves a finished frame to the GPU and into the window. Buffers::upload prepares the bytes,
 * graying them when the window is unfocused and adding CPU scanlines on the flat path, and sends
 * them either to the CRT pass or to the streaming texture; draw then shows whichever path is live.
 * A CRT failure in either step replaces the pass with its error text and falls through to the flat
 * path.
 */
#include "desktop/transfer.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <span>
#include <string>

#include <fmt/format.h>

#include "base/try.hpp"
#include "desktop/presentation.hpp"

namespace desktop::transfer {
namespace {

using Clock = std::chrono::steady_clock;

float ms_since(Clock::time_point start) {
    return std::chrono::duration<float, std::milli>(Clock::now() - start).count();
}

bool crt_live(const CrtPass& crt, const settings::Settings& settings) { return settings.crt && crt.has_value(); }

// The pass stays off from here on; the options screen shows why.
void disable(CrtPass& crt, std::string error) {
    fmt::print(stderr, "CRT disabled: {}\n", error);
    // Stores the error in place of the pass, so crt_live is false from then on.
    crt = fail(std::move(error));
}

Result<void> copy(SDL_Renderer* renderer, SDL_Texture* texture, const presentation::Rect& rect) {
    const SDL_Rect to = rect.sdl();
    if (SDL_RenderCopy(renderer, texture, nullptr, &to) != 0) return fail(SDL_GetError());
    return {};
}

}  // namespace

Result<Transfer> Buffers::upload(SDL_Renderer* renderer, SDL_Texture* texture, CrtPass& crt,
                                 const render::Frame& frame, const settings::Settings& settings, bool focused) {
    Transfer transfer;
    const auto resolve_start = Clock::now();
    std::span<const std::uint8_t> source = frame.presentation_rgb();
    // The grayed copy goes into the reused inactive buffer and becomes the source in place of the
    // frame's bytes.
    if (!focused) {
        presentation::gray_out(source, inactive);
        source = inactive;
    }
    transfer.resolve_ms = ms_since(resolve_start);

    if (crt_live(crt, settings)) {
        const auto upload_start = Clock::now();
        auto uploaded = crt->upload(renderer, source, frame.output_width(), frame.output_height());
        transfer.upload_ms += ms_since(upload_start);
        transfer.bytes += source.size();
        // The CRT pass gets the bytes without CPU scanlines; if it fails, the same source goes on
        // down the flat path below.
        if (uploaded) return transfer;
        disable(crt, std::move(uploaded).error());
    }

    const auto scanline_start = Clock::now();
    if (settings.scanlines != 0) {
        presentation::scanlines(source, frame.output_width(), frame.output_scale(), settings.scanlines, scanlines);
        source = scanlines;
    }
    transfer.resolve_ms += ms_since(scanline_start);

    const auto upload_start = Clock::now();
    // Three bytes per RGB24 pixel per row, capped at INT_MAX because SDL takes the pitch as an
    // int.
    const auto pitch = static_cast<int>(std::min<std::size_t>(frame.output_width() * 3, INT_MAX));
    if (SDL_UpdateTexture(texture, nullptr, source.data(), pitch) != 0) return fail(SDL_GetError());
    transfer.upload_ms += ms_since(upload_start);
    transfer.bytes += source.size();
    return transfer;
}

Result<std::optional<Transfer>> draw(SDL_Renderer* renderer, SDL_Texture* texture, CrtPass& crt,
                                     const render::Frame& frame, const settings::Settings& settings, bool focused,
                                     Buffers& buffers) {
    const presentation::Rect rect = TRY(presentation::game_rect(renderer, settings));
    if (!crt_live(crt, settings)) {
        TRY(copy(renderer, texture, rect));
        return std::nullopt;
    }
    auto drawn = crt->draw(renderer, rect, frame.width(), settings.crt_curvature, settings.scanlines);
    // Success returns no cost, since the upload step already counted it.
    if (drawn) return std::nullopt;
    disable(crt, std::move(drawn).error());
    // The texture still holds an older picture: this frame goes up now.
    const Transfer transfer = TRY(buffers.upload(renderer, texture, crt, frame, settings, focused));
    TRY(copy(renderer, texture, rect));
    return transfer;
}

}  // namespace desktop::transfer
