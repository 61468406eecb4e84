/*
 * Draws the F1 companion window and holds the small functions behind its widgets, so their effects
 * can be called without Dear ImGui. show opens the window, takes the mode stack only from a Play
 * scene, and draws the Controls, Audio and Art packs tabs every time; Saves, Gallery, Stages and
 * Tools appear only when both the tools and the mode stack exist, and otherwise a Gallery tab with
 * a hint takes their place. Tabs edit the settings in place and report what only the main loop can
 * do through Actions. Presentation periods go into a ring buffer through observe_present, which
 * periods and oldest read back for the Tools tab.
 */
#include "desktop/panel.hpp"
#include "desktop/panel_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "art_pack/library.hpp"

namespace desktop::panel {

namespace {

using widgets::coloured;
using widgets::combo;
using widgets::subdued;
using widgets::text;
using widgets::wrapped;

// The accent marks the title and the capture prompt; HELD and RELEASED colour the input tester's
// rows.
const ImVec4 ACCENT(0.92f, 0.43f, 0.47f, 1.0f);
const ImVec4 HELD(0.95f, 0.45f, 0.48f, 1.0f);
const ImVec4 RELEASED(0.45f, 0.47f, 0.52f, 1.0f);

}  // namespace

// Values 0 to 5 map to themselves and anything larger to the last scheme, so a stored 9 shows as
// DEDICATED.
std::size_t scheme_index(std::uint8_t control) { return std::min<std::size_t>(control, CONTROL_SCHEMES.size() - 1); }

// Same clamp for speeds: a speed of 7 shows as "8x".
std::string_view speed_label(std::size_t speed) { return SPEED_LABELS[std::min(speed, SPEED_LABELS.size() - 1)]; }

// The text after "##" is a hidden Dear ImGui id made from device and button, so two "Unbound"
// buttons in the same window stay distinct; names {"Z", "X"} give "Z / X" before it.
std::string binding_label(std::span<const std::string> names, settings::Device device, ::input::Button button) {
    std::string label;
    for (const auto& n : names) {
        if (!label.empty()) label += " / ";
        label += n;
    }
    if (label.empty()) label = "Unbound";
    return fmt::format("{}##{}-{}", label, settings::name(device), ::input::name(button));
}

std::string stage_text(const stage::id::StageId& stage) {
    return fmt::format("{}-{} part {}", stage.round, stage.substage, stage.part);
}

std::string substage_text(const devtools::Substage& entry) {
    return fmt::format("{}-{} ({} parts)", entry.stage.round, entry.stage.substage, entry.parts);
}

// Slots are counted from 0 but shown from 1: slot 0 with no state gives "1: Empty".
std::string slot_text(std::size_t slot, const std::optional<devtools::SaveState>& state) {
    if (!state) return fmt::format("{}: Empty", slot + 1);
    return fmt::format("{}: {} | {}", slot + 1, state->name, stage_text(state->stage));
}

// The id uses the slot index, so two slots with the same name and stage still get distinct
// selectables.
std::string slot_label(std::size_t slot, const std::optional<devtools::SaveState>& state) {
    return fmt::format("{}##slot{}", slot_text(slot, state), slot);
}

// The mean period in ms is turned into FPS as 1000 / mean: periods {16, 17, 17} average 16.67 ms
// and give 60.0 FPS. The mean is floored at 0.01 ms, so all-zero periods give 100000 FPS rather
// than a division by zero.
std::optional<performance::Line> presentation_line(std::span<const float> periods) {
    if (periods.empty()) return std::nullopt;
    const float sum = std::accumulate(periods.begin(), periods.end(), 0.0f);
    const float mean = sum / static_cast<float>(periods.size());
    const float fps = 1000.0f / std::max(mean, 0.01f);
    return performance::Line("Presentation: {:.1f} FPS | {:.2f} ms average", fps, mean);
}

// Index 0 is always the all-controllers entry; the reserve covers it and a possible remembered
// controller. A chosen name that is connected is not added twice, and one that is disconnected is
// appended so the combo can still show it.
std::vector<std::string> controller_entries(std::span<const std::string> connected, std::string_view chosen) {
    std::vector<std::string> entries;
    entries.reserve(connected.size() + 2);
    entries.emplace_back(ALL_CONTROLLERS);
    entries.insert(entries.end(), connected.begin(), connected.end());
    if (!chosen.empty() && std::find(connected.begin(), connected.end(), chosen) == connected.end()) {
        entries.emplace_back(chosen);
    }
    return entries;
}

// An empty or unknown choice falls back to index 0, the all-controllers entry.
std::size_t controller_choice(std::span<const std::string> entries, std::string_view chosen) {
    if (chosen.empty()) return 0;
    const auto found = std::find(entries.begin(), entries.end(), chosen);
    return found == entries.end() ? 0 : static_cast<std::size_t>(found - entries.begin());
}

// Index 0 or an index past the list clears the name; InputMap::mask takes an empty filter as every
// controller.
void choose_controller(settings::Settings& settings, std::span<const std::string> entries, std::size_t index) {
    if (index == 0 || index >= entries.size()) {
        settings.controller.clear();
    } else {
        settings.controller = entries[index];
    }
}

void restore_control_defaults(settings::Settings& settings) {
    settings.keyboard = settings::Bindings::default_keyboard();
    settings.gamepad = settings::Bindings::default_gamepad();
}

// The entry is held to the list and the part to that entry's last part; an entry with zero parts
// allows only part 0. With three entries, substage 7 and part 9 against a last entry of 4 parts
// give {2, 3}. An empty list gives {0, 0}.
WarpChoice warp_choice(std::span<const devtools::Substage> stages, std::size_t substage, std::uint8_t part) {
    if (stages.empty()) return {};
    const std::size_t s = std::min(substage, stages.size() - 1);
    const std::uint8_t last = stages[s].parts > 0 ? static_cast<std::uint8_t>(stages[s].parts - 1) : 0;
    return {s, std::min(part, last)};
}

Panel::Panel() : art() {}

Panel::Panel(std::filesystem::path art_folder) : art(std::move(art_folder)) {}

// Until PRESENT_PERIODS values are stored, periods are appended and present_next stays 0. After
// that each value overwrites the oldest at present_next, which then moves on modulo 180, so it
// always points at the oldest value for oldest() and the plot.
void Panel::observe_present(float ms) {
    if (present_periods.size() < PRESENT_PERIODS) {
        if (present_periods.capacity() < PRESENT_PERIODS) present_periods.reserve(PRESENT_PERIODS);
        present_periods.push_back(ms);
        return;
    }
    present_periods[present_next] = ms;
    present_next = (present_next + 1) % PRESENT_PERIODS;
}

// A selection that resolves to a pack that cannot be read leaves no selection, the same as an
// empty one, rather than keeping the previous pack.
void Panel::set_art_selection(std::string_view selection) {
    if (selection.empty()) {
        art.selection.reset();
        return;
    }
    auto entry = art_pack::library::PackEntry::read(
        art_pack::library::resolve_selection(art.library.folder(), selection));
    if (entry) {
        art.selection = std::move(*entry);
    } else {
        art.selection.reset();
    }
}

// The time of this refresh is stored in art.refreshed after the library has been rescanned and
// refreshed.
void Panel::refresh_art_packs() {
    art.library.rescan();
    art.library.refresh();
    art.refreshed = std::chrono::steady_clock::now();
}

Actions Panel::show(gui::Ui& ui, Scene& scene, devtools::DevTools* tools, settings::Settings& settings,
                    const PanelInfo& info) {
    Actions actions;
    // Cleared at the start of each call, before any tab is drawn, so nothing carries over from the
    // previous frame, including frames where the window is collapsed.
    gallery.shown = false;
    // Position and size apply only the first time the window is seen; the size limits apply every
    // frame.
    ImGui::SetNextWindowPos(ImVec2(24, 24), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(720, 620), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(480, 320), ImVec2(1600, 1200));
    // Begin returns false when the window is collapsed, and End must still be called.
    if (!ImGui::Begin("Tavrel | F1", nullptr, 0)) {
        ImGui::End();
        return actions;
    }
    coloured(ACCENT, "TAVREL");
    ImGui::SameLine();
    subdued("Companion panel");
    subdued("F1 hides this panel. Opening it leaves the game running.");
    ImGui::Separator();
    // Only a Play scene has a mode stack; any other scene leaves modes null and hides the tool
    // tabs.
    auto* scene_play = std::get_if<Scene::Play>(&scene.value);
    modes::Modes* modes = scene_play ? scene_play->modes.get() : nullptr;
    // Without tools the art tab gets an empty stage list.
    const std::span<const devtools::Substage> stages =
        tools ? std::span<const devtools::Substage>(tools->stages) : std::span<const devtools::Substage>();
    if (ImGui::BeginTabBar("Companion tabs")) {
        if (ImGui::BeginTabItem("Controls")) {
            controls(settings, info, actions);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Audio")) {
            audio(settings, info);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Art packs")) {
            actions.art = art.show(ui, stages, info.art_name, info.art_status);
            ImGui::EndTabItem();
        }
        if (tools && modes) {
            if (ImGui::BeginTabItem("Saves")) {
                // Each tab ORs in its result, so a scene change from whichever tab was drawn
                // reaches the main loop.
                actions.scene_changed |= saves(*tools, *modes, info);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Gallery")) {
                gallery.show(ui, stages);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Stages")) {
                // The local stages span hides the member function, so the call needs this->.
                actions.scene_changed |= this->stages(*tools, *modes);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Tools")) {
                actions.scene_changed |= play(*tools, *modes, info);
                ImGui::EndTabItem();
            }
            if (!tools->status.empty()) {
                ImGui::Separator();
                wrapped(tools->status);
            }
        } else if (ImGui::BeginTabItem("Gallery")) {
            wrapped("Use --play or --boot to browse all stage assets here.");
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
    return actions;
}

void Panel::controls(settings::Settings& settings, const PanelInfo& info, Actions& actions) {
    std::size_t scheme = scheme_index(settings.game.control);
    if (combo("Control scheme", scheme, CONTROL_SCHEMES.size(), [](std::size_t i) { return CONTROL_SCHEMES[i]; })) {
        settings.game.control = static_cast<std::uint8_t>(scheme);
    }
    wrapped("Classic combines melee and shurikens by proximity. Six-button and Dedicated provide independent "
            "guard, melee and shuriken actions.");
    // The entries are rebuilt each frame from the connected pads and kept in a member that
    // outlives the combo's label calls.
    controller_entries_ = controller_entries(info.controllers, settings.controller);
    std::size_t pad = controller_choice(controller_entries_, settings.controller);
    if (combo("Controller", pad, controller_entries_.size(),
              [&](std::size_t i) -> std::string_view { return controller_entries_[i]; })) {
        choose_controller(settings, controller_entries_, pad);
    }
    subdued("Left stick mirrors the D-pad. Click a binding to replace it.");
    const std::uint8_t layout = settings.game.control;
    // The prompt is shown while the main loop holds a capture in progress.
    if (info.capture) {
        coloured(ACCENT, fmt::format("Bind {}: press an input. Esc cancels; Backspace unbinds.",
                                     settings::control_label(info.capture->button, layout)));
    }
    // Three cells per row, each followed by NextColumn; skipping one shifts every following cell.
    ImGui::Columns(3, "Bindings", true);
    text("Action");
    ImGui::NextColumn();
    text("Keyboard");
    ImGui::NextColumn();
    text("Controller");
    ImGui::NextColumn();
    for (const auto& row : settings::BUTTONS) {
        text(settings::control_label(row.button, layout));
        ImGui::NextColumn();
        for (const auto device : {settings::Device::Keyboard, settings::Device::Gamepad}) {
            const auto& bindings = device == settings::Device::Keyboard ? settings.keyboard : settings.gamepad;
            // A click only asks for a capture; the main loop reads the next input and binds it.
            if (ImGui::Button(binding_label(bindings.get(row.button), device, row.button).c_str())) {
                actions.capture = Capture{row.button, device};
            }
            ImGui::NextColumn();
        }
    }
    ImGui::Columns(1);
    if (ImGui::Button("Restore control defaults")) restore_control_defaults(settings);
    ImGui::Separator();
    text("Input tester");
    ImGui::Columns(4, "Live inputs", false);
    for (const auto& row : settings::BUTTONS) {
        // Tests this button's bit in the mask the main loop passes in.
        const bool held = (info.held & ::input::mask(row.button)) != 0;
        coloured(held ? HELD : RELEASED,
                 performance::Line("{} {}", held ? "[ON]" : "[--]", settings::control_label(row.button, layout))
                     .view());
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
    // Raw stick values, before InputMap's threshold of 16000 in either direction applies.
    text(performance::Line("Left stick: X {} / Y {}", info.axes[0], info.axes[1]).view());
}

void Panel::audio(settings::Settings& settings, const PanelInfo& info) {
    // The slider works on an int copy, and the result is clamped to 0..100 before narrowing to the
    // stored byte.
    int volume = settings.volume;
    if (ImGui::SliderInt("Master volume", &volume, 0, 100)) {
        settings.volume = static_cast<std::uint8_t>(std::clamp(volume, 0, 100));
    }
    ImGui::Checkbox("Mute", &settings.muted);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Mute preserves your chosen volume and keeps sound synthesis running.");
    }
    ImGui::Separator();
    text(fmt::format("Current track: {}", info.track));
    subdued(info.audio_available ? "Output: stereo PCM" : "Audio output unavailable or disabled at launch");
    text(performance::Line("Audio buffer: {} frames | underruns: {} frames", info.queued_audio, info.underruns)
             .view());
}

}  // namespace desktop::panel
