// The tabs that need the mode stack and the developer tools: save slots,
// stage warps and the run tools.

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "desktop/panel.hpp"
#include "desktop/panel_widgets.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"

namespace desktop::panel {

namespace {

using widgets::combo;
using widgets::input_text;
using widgets::subdued;
using widgets::text;
using widgets::wrapped;

// Displayed size of the slot preview, independent of the texture's own size.
constexpr float THUMB_SHOWN_WIDTH = 280;
constexpr float THUMB_SHOWN_HEIGHT = 196;

// Shows `value`, read fresh each frame, rather than a stored flag. Only on a click does it write
// the new state to changed_to and return true, so cheats mirror the game and change it through the
// tools.
bool checkbox(const char* label, bool value, bool& changed_to) {
    bool v = value;
    if (!ImGui::Checkbox(label, &v)) return false;
    changed_to = v;
    return true;
}

}  // namespace

void Panel::select_slot(devtools::DevTools& tools, std::size_t slot) {
    // The slot is held to the last slot, and the name field is marked stale so follow_slot reloads
    // it.
    tools.selected = std::min(slot, devtools::SLOTS - 1);
    name_slot.reset();
}

void Panel::save(devtools::DevTools& tools, modes::Modes& modes, std::uint64_t ticks) {
    // A save can change the slot's name, so the field is marked to reload.
    tools.save(modes, ticks);
    name_slot.reset();
}

bool Panel::load(devtools::DevTools& tools, modes::Modes& modes) {
    tools.load(modes);
    return true;
}

void Panel::clear_slot(devtools::DevTools& tools) {
    tools.clear();
    name_slot.reset();
}

void Panel::rename_slot(devtools::DevTools& tools) { tools.rename(slot_name); }

// The field is reloaded only when the selected slot differs from the one it was filled from, or
// after a reset, so typed text survives between frames. An empty slot or an out-of-range selection
// leaves the field as it is.
void Panel::follow_slot(const devtools::DevTools& tools) {
    const std::size_t s = tools.selected;
    if (s >= devtools::SLOTS || !tools.slots[s] || name_slot == s) return;
    slot_name = tools.slots[s]->name;
    name_slot = s;
}

void Panel::warp(devtools::DevTools& tools, modes::Modes& modes) {
    if (tools.stages.empty()) return;
    // The stored choice is held to the list again, since the list may have changed since the
    // Stages tab drew it.
    const WarpChoice choice = warp_choice(tools.stages, warp_substage, warp_part);
    const devtools::Substage& entry = tools.stages[choice.substage];
    tools.warp(modes, stage::id::StageId{entry.stage.round, entry.stage.substage, choice.part});
}

// Each call pauses and queues one more step, so repeated clicks add up.
void Panel::step(devtools::DevTools& tools) {
    tools.paused = true;
    ++tools.pending_steps;
}

bool Panel::saves(devtools::DevTools& tools, modes::Modes& modes, const PanelInfo& info) {
    wrapped(tools.folder ? "Eight slots, saved beside settings. F5 saves; F6 loads the selected slot."
                         : "Eight memory slots. Set TAVREL_CONFIG to enable disk saves.");
    ImGui::Columns(2, "Save browser", false);
    ImGui::SetColumnWidth(0, 280);
    for (std::size_t i = 0; i < devtools::SLOTS; ++i) {
        if (ImGui::Selectable(slot_label(i, tools.slots[i]).c_str(), i == tools.selected)) select_slot(tools, i);
    }
    ImGui::NextColumn();
    // The preview reads a slot held to the valid range, even if the selection is out of range.
    const std::size_t s = std::min(tools.selected, devtools::SLOTS - 1);
    if (const auto& slot = tools.slots[s]; !slot) {
        subdued("Save gameplay to see a preview here.");
    } else {
        ImGui::Image(gui::texture_id(s + 2), ImVec2(THUMB_SHOWN_WIDTH, THUMB_SHOWN_HEIGHT), ImVec2(0, 0),
                     ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
        text(fmt::format("Stage {} | tick {}", stage_text(slot->stage), slot->tick));
        // Runs before the name field so that a newly selected slot shows its own name.
        follow_slot(tools);
        input_text("Name", slot_name);
        if (ImGui::Button("Rename")) rename_slot(tools);
    }
    ImGui::Columns(1);
    if (ImGui::Button("Save (F5)")) save(tools, modes, info.ticks);
    ImGui::SameLine();
    bool loaded = false;
    if (ImGui::Button("Load (F6)")) loaded = load(tools, modes);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Disk saves replay the recorded session when loaded. Long sessions take longer to "
                          "restore; incompatible saves leave the game unchanged.");
    }
    ImGui::SameLine();
    if (ImGui::Button("Clear slot")) clear_slot(tools);
    return loaded;
}

bool Panel::stages(devtools::DevTools& tools, modes::Modes& modes) {
    bool changed = false;
    const game::Game* game = modes.game();
    std::optional<stage::id::StageId> current;
    if (game) {
        current = game->stage;
        text(fmt::format("Current stage: {}", stage_text(*current)));
    } else {
        subdued("No game running: warp to start one.");
    }
    if (ImGui::Button("Skip substage")) {
        tools.skip_substage(modes);
        changed = true;
    }
    if (current) {
        ImGui::SameLine();
        if (ImGui::Button("Restart part")) {
            tools.warp(modes, *current);
            changed = true;
        }
    }
    ImGui::Separator();
    if (!tools.stages.empty()) {
        const std::span<const devtools::Substage> list = tools.stages;
        // Held to the list before the combo, in case the list has shrunk.
        warp_substage = std::min(warp_substage, list.size() - 1);
        combo("Substage", warp_substage, list.size(), [&](std::size_t i) { return substage_text(list[i]); });
        const WarpChoice choice = warp_choice(list, warp_substage, warp_part);
        // Computed as int, so an entry with zero parts gives 0 rather than wrapping around below
        // zero.
        const int last = std::max(int{list[choice.substage].parts} - 1, 0);
        int part = choice.part;
        ImGui::SliderInt("Part", &part, 0, last);
        // The slider value is clamped to 0..last before narrowing to a byte.
        warp_part = static_cast<std::uint8_t>(std::clamp(part, 0, last));
        if (ImGui::Button("Warp")) {
            warp(tools, modes);
            changed = true;
        }
    }
    return changed;
}

bool Panel::play(devtools::DevTools& tools, modes::Modes& modes, const PanelInfo& info) {
    bool changed = false;
    text(fmt::format("Mode {}  |  tick {}", modes.name(), info.ticks));
    const game::Game* game = modes.game();
    if (game) {
        const auto [px, py] = game->player.position();
        const auto [cx, cy] = game->viewer.camera;
        const auto& c = game->combat;
        text(fmt::format("Stage {}", stage_text(game->stage)));
        text(fmt::format("Player {}, {}  camera {}, {}", px, py, cx, cy));
        text(fmt::format("Health {}/{}  lives {}  ammo {}", c.status.health, c.status.full_health, c.status.lives,
                         c.status.shurikens));
        text(fmt::format("Score {}", c.status.stage_score));
    } else {
        subdued("No game running: use Stages to warp to one.");
    }
    // Drawn only once there is a period; passing oldest() as the offset makes the ring buffer plot
    // oldest to newest on a fixed 0 to 50 ms scale.
    if (auto line = presentation_line(present_periods)) {
        text(line->view());
        ImGui::PlotLines("Frame time (ms)", present_periods.data(), static_cast<int>(present_periods.size()),
                         static_cast<int>(oldest()), nullptr, 0.0f, 50.0f, ImVec2(-FLT_MIN, 80));
    }
    if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (ImGui::Checkbox("Pause", &tools.paused)) changed = true;
        ImGui::SameLine();
        if (ImGui::Button("Step")) {
            step(tools);
            changed = true;
        }
        // A stored speed past the labels shows as the last one; it is written back only when the
        // user picks a speed.
        std::size_t speed = std::min(tools.speed, SPEED_LABELS.size() - 1);
        if (combo("Speed", speed, SPEED_LABELS.size(), [](std::size_t i) { return speed_label(i); })) {
            tools.speed = speed;
        }
    }
    if (ImGui::CollapsingHeader("Cheats", ImGuiTreeNodeFlags_DefaultOpen)) {
        // One output flag serves every cheat checkbox, since at most one is clicked per frame.
        bool to = false;
        if (game) {
            // Missing options fall back to the defaults, so the boxes still draw.
            const auto options = game->options().value_or(options::GameOptions{});
            if (checkbox("God mode (invincibility)", options.invincible, to)) {
                tools.set_invincible(modes, to);
                changed = true;
            }
            if (checkbox("Infinite shurikens", options.infinite, to)) {
                tools.set_infinite(modes, to);
                changed = true;
            }
        }
        // The POW box appears only when the tools report a powered state for this mode stack.
        if (const auto powered = tools.powered(modes)) {
            if (checkbox("Powered up (POW)", *powered, to)) {
                tools.set_powered(modes, to);
                changed = true;
            }
        }
        if (ImGui::Checkbox("Infinite lives", &tools.infinite_lives)) changed = true;
        if (ImGui::Checkbox("Lock health", &tools.lock_health)) changed = true;
        if (ImGui::Button("Refill health + ninjutsu")) {
            tools.refill(modes);
            changed = true;
        }
    }
    return changed;
}

}  // namespace desktop::panel
