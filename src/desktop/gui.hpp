#pragma once

// The one bridge between Dear ImGui and SDL: a Dear ImGui context fed with
// SDL's events and drawn with the 2-D renderer's geometry drawing on top of
// the picture already in the window, plus the textures its widgets show
// (the font atlas as id 0, images by number from 1).
//
// A Gui's textures belong to the renderer it was made with: destroy the Gui
// before the renderer.

#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/result.hpp"
#include "desktop/gui/canvas.hpp"
#include "desktop/gui/input.hpp"

namespace desktop::gui {

// The frame a build function fills. Widgets are issued through Dear ImGui's
// own functions, which act on this Gui's context while the build runs.
class Ui {
public:
    // The window's size in points.
    ImVec2 display_size() const { return ImGui::GetIO().DisplaySize; }

private:
    friend class Gui;
    Ui() = default;
};

// The longest layout file read: Dear ImGui writes a few hundred bytes per
// window.
inline constexpr std::size_t MAX_LAYOUT_BYTES = std::size_t{1} << 20;

class Gui {
public:
    // The window layout is read from `ini_path` here, at most
    // MAX_LAYOUT_BYTES of it, and taken at the first frame. Once a frame was
    // drawn it is written back as the settings are (a temporary file renamed
    // over it; a symbolic link stays a link) a while after it changed (Dear
    // ImGui's io.IniSavingRate) and when the Gui goes; a failed write is
    // named on standard error. Without a path (or with one that is not
    // UTF-8) no layout file is used. A file that exists but cannot be read,
    // is longer or is not a regular file (told without reading it) is named
    // on standard error and left as it is: this run neither restores nor
    // saves a layout.
    static Result<Gui> create(SDL_Renderer* renderer, const std::optional<std::filesystem::path>& ini_path);

    Gui(Gui&&) noexcept = default;
    Gui& operator=(Gui&&) noexcept = default;
    ~Gui() = default;

    void handle_event(const SDL_Event& event);
    // Whether the last frame's widgets want the keyboard / typed text.
    bool wants_keyboard() const;
    bool wants_text() const;

    // Fills image `id` (1 and up) from RGB24 rows of `width` pixels; the
    // texture is reused while its size stays the same.
    Result<void> set_image(SDL_Renderer* renderer, std::size_t id, std::span<const std::uint8_t> pixels,
                           std::uint32_t width, std::uint32_t height);
    // After the renderer lost its textures: a new font texture, and every
    // image is gone until it is set again.
    Result<void> reset_textures(SDL_Renderer* renderer);

    // One frame: `build(Ui&)` issues the widgets, which are then drawn on
    // the canvas; its clip is none again afterwards.
    template <class Build>
    Result<void> draw(Canvas& canvas, Build&& build) {
        using F = std::remove_reference_t<Build>;
        void* f = const_cast<void*>(static_cast<const void*>(std::addressof(build)));
        return draw_frame(canvas, BuildRef{f, [](void* g, Ui& ui) { (*static_cast<F*>(g))(ui); }});
    }
    template <class Build>
    Result<void> draw(SDL_Renderer* renderer, Build&& build) {
        RendererCanvas canvas(renderer);
        return draw(canvas, std::forward<Build>(build));
    }

    SDL_Texture* font_texture() const { return font_.get(); }
    // The texture of image `id`, none while it is empty or beyond the list.
    SDL_Texture* image(std::size_t id) const;
    std::size_t image_count() const { return images_.size(); }
    // The Dear ImGui context, for code that needs it outside a frame.
    ImGuiContext* context() const { return context_.get(); }

private:
    // Destroys the context, first writing its layout to `layout` when a
    // frame took it.
    struct ContextDeleter {
        // Spelled out: a member initialiser would leave the type not yet
        // default-constructible inside the unfinished Gui.
        ContextDeleter() noexcept : loaded(false) {}
        void operator()(ImGuiContext* context) const;

        std::optional<std::filesystem::path> layout;
        bool loaded;
    };
    struct BuildRef {
        void* build;
        void (*call)(void*, Ui&);
    };

    Gui() = default;
    Result<void> draw_frame(Canvas& canvas, BuildRef build);

    // The layout file's text until the first frame takes it.
    std::optional<std::string> layout_;
    std::unique_ptr<ImGuiContext, ContextDeleter> context_;
    Texture font_;
    std::vector<Texture> images_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<std::int32_t> indices_;
    std::vector<input::Input> inputs_;
    input::State input_;
    std::chrono::steady_clock::time_point last_frame_;
};

}  // namespace desktop::gui
