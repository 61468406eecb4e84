#pragma once

// The developer panel F1 shows over the running game: one window with a tab
// bar for controls and bindings, audio, art packs, save slots, the asset
// gallery, stage warps and the run tools. It edits the settings in place,
// drives the developer tools, and hands back to the main loop what only the
// loop can do: an artwork change, a binding capture, a redraw.
//
// Dear ImGui has no way to click a widget from a test, so every widget's
// effect is a function here that the tab code calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/art_panel.hpp"
#include "desktop/gallery.hpp"
#include "desktop/gui.hpp"
#include "desktop/performance.hpp"
#include "game/devtools/devtools.hpp"
#include "input/input.hpp"
#include "game/scene.hpp"
#include "settings/bindings.hpp"
#include "settings/settings.hpp"

namespace desktop::panel {

inline constexpr std::size_t PRESENT_PERIODS = 180;
inline constexpr std::array<std::string_view, 6> CONTROL_SCHEMES{"CLASSIC 1", "CLASSIC 2", "CLASSIC 3",
                                                                 "CLASSIC 4", "6 BUTTON",  "DEDICATED"};
inline constexpr std::array<std::string_view, 6> SPEED_LABELS{"0.25x", "0.5x", "1x", "2x", "4x", "8x"};
inline constexpr std::string_view ALL_CONTROLLERS = "All connected controllers";

// A binding capture: the button and the device it is for.
struct Capture {
    ::input::Button button = ::input::Button::Left;
    settings::Device device = settings::Device::Keyboard;
    bool operator==(const Capture&) const = default;
};

// What the main loop tells the panel each frame; read-only here.
struct PanelInfo {
    std::string art_name = "Original";
    std::string art_status;
    std::uint64_t ticks = 0;
    std::vector<std::string> controllers;
    std::optional<Capture> capture;
    std::uint16_t held = 0;
    std::array<std::int16_t, 2> axes{};
    std::string track;
    bool audio_available = false;
    std::size_t queued_audio = 0;
    std::size_t underruns = 0;
};

// What one frame of the panel asks of the main loop.
struct Actions {
    std::optional<art::Action> art;
    std::optional<Capture> capture;
    bool scene_changed = false;
};

// --- The texts and choices behind the widgets.

// The scheme shown for a control setting; anything above 5 is DEDICATED.
std::size_t scheme_index(std::uint8_t control);
std::string_view speed_label(std::size_t speed);
// "{bindings}##{device}-{button}", the bindings joined by " / " or "Unbound".
std::string binding_label(std::span<const std::string> names, settings::Device device, ::input::Button button);
// "{}-{} part {}".
std::string stage_text(const stage::id::StageId& stage);
// "{round}-{substage} ({parts} parts)".
std::string substage_text(const devtools::Substage& entry);
// "{n}: Empty" or "{n}: {name} | {stage}", n counted from 1.
std::string slot_text(std::size_t slot, const std::optional<devtools::SaveState>& state);
// The same with the hidden id "##slot{slot}".
std::string slot_label(std::size_t slot, const std::optional<devtools::SaveState>& state);
// "Presentation: {:.1} FPS | {:.2} ms average"; none without a period.
std::optional<performance::Line> presentation_line(std::span<const float> periods);

// The controller combo: "All connected controllers", the connected pads,
// then the remembered controller when it is not connected.
std::vector<std::string> controller_entries(std::span<const std::string> connected, std::string_view chosen);
std::size_t controller_choice(std::span<const std::string> entries, std::string_view chosen);
void choose_controller(settings::Settings& settings, std::span<const std::string> entries, std::size_t index);
void restore_control_defaults(settings::Settings& settings);

// A warp target: the chosen entry (limited to the list) and its part.
struct WarpChoice {
    std::size_t substage = 0;
    std::uint8_t part = 0;  // limited to the entry's parts
};
WarpChoice warp_choice(std::span<const devtools::Substage> stages, std::size_t substage, std::uint8_t part);

class Panel {
public:
    // Over the art-packs folder found for this process.
    Panel();
    // Over the art packs in `art_folder`.
    explicit Panel(std::filesystem::path art_folder);

    // The whole window for one GUI frame; `tools` is given only with the
    // mode stack.
    Actions show(gui::Ui& ui, Scene& scene, devtools::DevTools* tools, settings::Settings& settings,
                 const PanelInfo& info);

    // One presentation period, kept for the Tools tab's plot.
    void observe_present(float ms);
    // The stored periods, oldest first, and where the oldest is.
    std::span<const float> periods() const { return present_periods; }
    std::size_t oldest() const { return present_periods.size() < PRESENT_PERIODS ? 0 : present_next; }

    // The active pack by its settings value; empty for the game's own art.
    void set_art_selection(std::string_view selection);
    // Rescans the art-packs folder now.
    void refresh_art_packs();

    // --- Effects of the Saves, Stages and Tools widgets.
    void select_slot(devtools::DevTools& tools, std::size_t slot);
    void save(devtools::DevTools& tools, modes::Modes& modes, std::uint64_t ticks);
    // Always a scene change: a failed load reports through the tools.
    bool load(devtools::DevTools& tools, modes::Modes& modes);
    void clear_slot(devtools::DevTools& tools);
    void rename_slot(devtools::DevTools& tools);
    // The slot-name field follows the selected slot.
    void follow_slot(const devtools::DevTools& tools);
    void warp(devtools::DevTools& tools, modes::Modes& modes);
    static void step(devtools::DevTools& tools);

    art::ArtPanel art;
    gallery::Gallery gallery;
    std::optional<std::size_t> name_slot;
    std::string slot_name;
    std::vector<float> present_periods;
    std::size_t present_next = 0;
    std::size_t warp_substage = 0;
    std::uint8_t warp_part = 0;

private:
    void controls(settings::Settings& settings, const PanelInfo& info, Actions& actions);
    static void audio(settings::Settings& settings, const PanelInfo& info);
    bool saves(devtools::DevTools& tools, modes::Modes& modes, const PanelInfo& info);
    bool stages(devtools::DevTools& tools, modes::Modes& modes);
    bool play(devtools::DevTools& tools, modes::Modes& modes, const PanelInfo& info);

    std::vector<std::string> controller_entries_;
};

}  // namespace desktop::panel
