#pragma once

// What the main loop does around one frame of the developer panel: the
// pictures the panel shows (save-slot thumbnails and the gallery), the
// record it is given, and afterwards what it asked for: an artwork change or
// a template export, a binding capture, edits of the settings, a redraw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/desktop_events.hpp"
#include "art_pack/art_pack.hpp"
#include "base/result.hpp"
#include "desktop/panel.hpp"
#include "game/devtools/devtools.hpp"
#include "settings/settings.hpp"

namespace desktop {

// The panel's images and the refit after an artwork change, which only the
// window can do.
class PanelDevices {
public:
    virtual ~PanelDevices() = default;
    // GUI image `id` from RGB24 rows.
    virtual Result<void> set_image(std::size_t id, std::span<const std::uint8_t> rgb, std::uint32_t width,
                                   std::uint32_t height) = 0;
    // After the frame's art changed: the frame fitted to the window again and
    // the streaming texture made at its output size.
    virtual Result<void> refit() = 0;
};

// The panel and what the loop remembers for it.
struct PanelHost {
    explicit PanelHost(panel::Panel panel_) : panel(std::move(panel_)) {}

    panel::Panel panel;
    std::string art_status;
    // The pack the frame shows, none for the game's own art.
    std::shared_ptr<const art_pack::ArtPack> pack;
    // Per slot: the (tick, frame checksum) of the thumbnail the GUI holds.
    std::array<std::optional<std::pair<std::uint64_t, std::uint32_t>>, devtools::SLOTS> thumbnail_versions;
    // Whether the loop started SDL's text input for the panel.
    bool text_input = false;
};

// "Original", or "{} ({}x, {} tiles, {} player frames)".
std::string art_name(const art_pack::ArtPack* pack);

// Gives the GUI each filled slot whose thumbnail changed (image slot + 2) and
// forgets the versions of empty slots.
Result<void> upload_thumbnails(PanelHost& host, const devtools::DevTools& tools, PanelDevices& devices);

// Carries out one artwork action; true after a replacement (a loaded pack
// or the game's own art), which reaches the panel, the gallery and the
// frame, fitted again: the scene must be drawn anew. Only a failed refit is
// an error.
Result<bool> apply_art_action(PanelHost& host, LoopState& state, const desktop::art::Action& action,
                              std::span<const std::uint8_t> rom, const std::filesystem::path& library,
                              PanelDevices& devices);

// The panel's edits of the settings, compared with `before`: the control
// layout reaches the running game, the input map is rebuilt, binding changes
// release every input, and the settings are saved. True when the scene must
// be drawn anew.
bool apply_settings_change(LoopState& state, const settings::Settings& before);

// A capture the panel asked for.
void start_capture(LoopState& state, const panel::Capture& capture);

// The widgets of the loop's GUI frame with the panel: the overlay (while
// visible), the panel, then the toast (while it shows); what the panel asked
// for.
panel::Actions panel_frame(gui::Ui& ui, LoopState& state, PanelHost& host, Scene& scene, devtools::DevTools* tools,
                           const panel::PanelInfo& info, performance::Size viewport, std::string_view renderer,
                           const std::optional<performance::Toast>& toast);

}  // namespace desktop
