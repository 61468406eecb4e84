#include "desktop/gui.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "base/file_io.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"

namespace desktop::gui {
namespace {

// Makes a context current for a scope and puts the previous one back: the
// ROM picker's Gui and the main window's may both exist.
class Current {
public:
    explicit Current(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~Current() { ImGui::SetCurrentContext(previous_); }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

private:
    ImGuiContext* previous_;
};

void apply_style(ImGuiStyle& style) {
    style.WindowPadding = ImVec2(18, 16);
    style.WindowRounding = 8;
    style.FramePadding = ImVec2(9, 6);
    style.FrameRounding = 4;
    style.ItemSpacing = ImVec2(10, 9);
    style.TabRounding = 4;
    const std::pair<ImGuiCol, ImVec4> colours[] = {
        {ImGuiCol_WindowBg, {0.075f, 0.08f, 0.095f, 0.98f}},
        {ImGuiCol_TitleBg, {0.11f, 0.12f, 0.14f, 1.0f}},
        {ImGuiCol_TitleBgActive, {0.19f, 0.10f, 0.12f, 1.0f}},
        {ImGuiCol_FrameBg, {0.15f, 0.16f, 0.19f, 1.0f}},
        {ImGuiCol_Button, {0.28f, 0.13f, 0.16f, 1.0f}},
        {ImGuiCol_ButtonHovered, {0.46f, 0.19f, 0.23f, 1.0f}},
        {ImGuiCol_ButtonActive, {0.58f, 0.22f, 0.27f, 1.0f}},
        {ImGuiCol_Header, {0.30f, 0.14f, 0.18f, 1.0f}},
        {ImGuiCol_HeaderHovered, {0.45f, 0.18f, 0.23f, 1.0f}},
        {ImGuiCol_Tab, {0.16f, 0.17f, 0.20f, 1.0f}},
        {ImGuiCol_TabActive, {0.40f, 0.16f, 0.21f, 1.0f}},
        {ImGuiCol_TabHovered, {0.50f, 0.19f, 0.25f, 1.0f}},
        {ImGuiCol_CheckMark, {0.91f, 0.37f, 0.42f, 1.0f}},
        {ImGuiCol_SliderGrab, {0.75f, 0.29f, 0.35f, 1.0f}},
    };
    for (const auto& [slot, colour] : colours) style.Colors[slot] = colour;
}

// The atlas as a static RGBA texture drawn with alpha blending; the atlas
// names it as texture 0.
Result<Texture> make_font_texture(SDL_Renderer* renderer, ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    Texture texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return fail(SDL_GetError());
    if (SDL_UpdateTexture(texture.get(), nullptr, pixels, width * 4) != 0) return fail(SDL_GetError());
    if (SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) != 0) return fail(SDL_GetError());
    atlas.SetTexID(texture_id(0));
    return texture;
}

// Writes the current context's layout to `path` the way the settings are
// written (never by Dear ImGui, whose plain open of the file would wait
// forever on a FIFO); a failure is named on standard error.
void write_layout(const std::filesystem::path& path) {
    std::size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    if (auto written = file_io::replace_whole(path, std::string_view(text, size), file_io::appended_tmp); !written)
        fmt::print(stderr, "gui: could not save {}: {}\n", path.string(), written.error());
}

}  // namespace

void Gui::ContextDeleter::operator()(ImGuiContext* context) const {
    // The layout is written when the context goes, as Dear ImGui would.
    if (layout && loaded) {
        Current current(context);
        write_layout(*layout);
    }
    ImGui::DestroyContext(context);
}

Result<Gui> Gui::create(SDL_Renderer* renderer, const std::optional<std::filesystem::path>& ini_path) {
    Gui gui;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    gui.context_.reset(ImGui::CreateContext());
    // The first context ever made becomes current by itself.
    ImGui::SetCurrentContext(previous);
    Current current(gui.context_.get());
    ImGuiIO& io = ImGui::GetIO();
    // Dear ImGui never touches the file: it reads a file of any length (or
    // waits on a pipe) whole, and opens it for writing with no regard for
    // what it is. It only says when the layout changed.
    io.IniFilename = nullptr;
    if (ini_path && utf8::valid(ini_path->native())) {
        auto layout = file_io::read_regular_if_exists(*ini_path, MAX_LAYOUT_BYTES, file_io::exceeds(MAX_LAYOUT_BYTES));
        if (layout) {
            gui.context_.get_deleter().layout = *ini_path;
            gui.layout_ = layout->value_or(std::string());
        } else {
            fmt::print(stderr, "gui: could not read {}: {}; the window layout is neither restored nor saved\n",
                       ini_path->string(), layout.error());
        }
    }
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    input::State::map_keys(io);
    apply_style(ImGui::GetStyle());

    ImFontConfig font;
    font.SizePixels = 17;
    io.Fonts->AddFontDefault(&font);
    gui.font_ = TRY(make_font_texture(renderer, *io.Fonts));
    gui.last_frame_ = std::chrono::steady_clock::now();
    return gui;
}

void Gui::handle_event(const SDL_Event& event) {
    inputs_.clear();
    input::translate(event, inputs_);
    if (inputs_.empty()) return;
    Current current(context_.get());
    ImGuiIO& io = ImGui::GetIO();
    for (const input::Input& in : inputs_) input_.apply(io, in);
}

bool Gui::wants_keyboard() const {
    Current current(context_.get());
    return ImGui::GetIO().WantCaptureKeyboard;
}

bool Gui::wants_text() const {
    Current current(context_.get());
    return ImGui::GetIO().WantTextInput;
}

SDL_Texture* Gui::image(std::size_t id) const {
    if (id == 0 || id > images_.size()) return nullptr;
    return images_[id - 1].get();
}

Result<void> Gui::set_image(SDL_Renderer* renderer, std::size_t id, std::span<const std::uint8_t> pixels,
                            std::uint32_t width, std::uint32_t height) {
    if (id == 0) return fail("GUI image id 0 is the font atlas");
    constexpr auto INT_MAX_U = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (width > INT_MAX_U / 3 || height > INT_MAX_U) {
        return fail(fmt::format("GUI image {} is too large: {}x{} pixels", id, width, height));
    }
    const std::size_t needed = std::size_t{width} * 3 * height;
    if (pixels.size() < needed) {
        return fail(fmt::format("GUI image {} has {} bytes of pixels; {}x{} RGB pixels need {}", id, pixels.size(),
                                width, height, needed));
    }
    if (images_.size() < id) images_.resize(id);
    Texture& entry = images_[id - 1];
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    int old_w = 0, old_h = 0;
    if (!entry || SDL_QueryTexture(entry.get(), nullptr, nullptr, &old_w, &old_h) != 0 || old_w != w || old_h != h) {
        Texture texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!texture) return fail(SDL_GetError());
        entry = std::move(texture);
    }
    if (SDL_UpdateTexture(entry.get(), nullptr, pixels.data(), w * 3) != 0) return fail(SDL_GetError());
    return {};
}

Result<void> Gui::reset_textures(SDL_Renderer* renderer) {
    Current current(context_.get());
    font_ = TRY(make_font_texture(renderer, *ImGui::GetIO().Fonts));
    images_.clear();
    return {};
}

Result<void> Gui::draw_frame(Canvas& canvas, BuildRef build) {
    Current current(context_.get());
    ImGuiIO& io = ImGui::GetIO();
    const auto now = std::chrono::steady_clock::now();
    io.DeltaTime = std::max(std::chrono::duration<float>(now - last_frame_).count(), FLT_MIN);
    last_frame_ = now;
    const auto [width, height] = canvas.window_size();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    if (width != 0 && height != 0) {
        const auto [pixels_w, pixels_h] = canvas.drawable_size();
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(pixels_w) / static_cast<float>(width),
                                            static_cast<float>(pixels_h) / static_cast<float>(height));
    }

    // Before the first frame, where Dear ImGui would read the file itself.
    // Also with no file: the layout is then written. A context that never
    // drew a frame writes no layout when it goes.
    if (layout_) {
        ImGui::LoadIniSettingsFromMemory(layout_->c_str(), layout_->size());
        layout_.reset();
        context_.get_deleter().loaded = true;
    }
    ImGui::NewFrame();
    Ui ui;
    build.call(build.build, ui);
    ImGui::Render();
    input_.frame_done(io);
    // Set a while (io.IniSavingRate) after the layout last changed.
    if (io.WantSaveIniSettings) {
        io.WantSaveIniSettings = false;
        const ContextDeleter& kept = context_.get_deleter();
        if (kept.layout && kept.loaded) write_layout(*kept.layout);
    }

    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr || data->CmdListsCount == 0) {
        canvas.set_clip(nullptr);
        return {};
    }
    return submit(*data, canvas, font_.get(), images_, vertices_, indices_);
}

}  // namespace desktop::gui
