/*
 * Holds the art-pack tab's helpers and the ArtPanel frame logic. show draws the widgets and
 * collects one frame's clicks into Requests, and act turns them into at most one Action, each
 * later request replacing an earlier one. choices builds the combo list, shown_choice finds the
 * active entry, and choose and reload map clicks to Load or Original. export_request checks the
 * template folder with the library and keeps any refusal in `message` for show to print.
 */
#include "desktop/art_panel.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "desktop/panel_widgets.hpp"

namespace desktop::art {

namespace {

using panel::widgets::combo;
using panel::widgets::subdued;
using panel::widgets::text;
using panel::widgets::wrapped;

// Whole seconds since the clock's epoch, with negative values clamped, so the name is never
// negative, as in template-0.
std::string initial_template_name() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return fmt::format("template-{}", seconds > 0 ? seconds : 0);
}

}  // namespace

std::vector<Choice> choices(std::span<const art_pack::library::PackEntry> entries,
                            const std::optional<art_pack::library::PackEntry>& selection) {
    std::vector<Choice> list;
    // Two extra slots: "Original" and a selection no longer in the library.
    list.reserve(entries.size() + 2);
    list.push_back({"Original", std::nullopt});
    for (const auto& entry : entries) list.push_back({entry.label(), entry.path});
    if (selection && std::none_of(entries.begin(), entries.end(),
                                  [&](const auto& entry) { return entry.path == selection->path; })) {
        list.push_back({selection->label(), selection->path});
    }
    return list;
}

std::size_t shown_choice(std::span<const Choice> choices,
                         const std::optional<art_pack::library::PackEntry>& selection) {
    const auto found = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) {
        // Without a selection, this matches the first pathless choice, "Original".
        return selection ? c.path == selection->path : !c.path.has_value();
    });
    return found == choices.end() ? 0 : static_cast<std::size_t>(found - choices.begin());
}

Action choose(std::span<const Choice> choices, std::size_t index) {
    // An out-of-range index falls back to Original, like the pathless entry.
    if (index >= choices.size() || !choices[index].path) return Original{};
    return Load{*choices[index].path};
}

Action reload(const std::optional<art_pack::library::PackEntry>& selection) {
    if (selection) return Load{selection->path};
    return Original{};
}

ArtPanel::ArtPanel() : ArtPanel(art_pack::library::library_directory()) {}

ArtPanel::ArtPanel(std::filesystem::path folder)
    : library(std::move(folder)), template_name(initial_template_name()), refreshed(std::chrono::steady_clock::now()) {}

bool ArtPanel::refresh_if_due(std::chrono::steady_clock::time_point now) {
    // `refreshed` moves only when a refresh runs, so the period counts from the last refresh.
    if (now - refreshed < REFRESH_PERIOD) return false;
    library.refresh();
    refreshed = now;
    return true;
}

std::optional<Export> ArtPanel::export_request(std::span<const devtools::Substage> stages) {
    // No stages means no export, and `message` is left as it was.
    if (stages.empty()) return std::nullopt;
    auto folder = library.template_path(template_name);
    if (!folder) {
        message = folder.error();
        return std::nullopt;
    }
    message.clear();
    // An out-of-range scale_index uses the last size; the default of 2 is 4x.
    const ArtworkSize& size = ARTWORK_SIZES[std::min(scale_index, ARTWORK_SIZES.size() - 1)];
    return Export{std::move(*folder), panel::widgets::chosen_stage(stages, stage_index, part), size.scale};
}

std::optional<Action> ArtPanel::act(const Requests& requests, std::span<const Choice> choices,
                                    std::span<const devtools::Substage> stages) {
    std::optional<Action> action;
    if (requests.chosen) action = choose(choices, *requests.chosen);
    if (requests.reload) action = reload(selection);
    if (requests.export_template) {
        // A refused export leaves any earlier action of the frame in place.
        if (auto request = export_request(stages)) action = std::move(*request);
    }
    return action;
}

void ArtPanel::export_controls(std::span<const devtools::Substage> stages, Requests& requests) {
    panel::widgets::stage_and_part("Stage##art", "Part##art", stages, stage_index, part);
    combo("Artwork size", scale_index, ARTWORK_SIZES.size(), [](std::size_t i) { return ARTWORK_SIZES[i].label; });
    panel::widgets::input_text("New template name", template_name);
    subdued("Exports into the pack folder. Existing artwork is never overwritten.");
    if (ImGui::Button("Export easy mode template")) requests.export_template = true;
}

std::optional<Action> ArtPanel::show(gui::Ui&, std::span<const devtools::Substage> stages, std::string_view art_name,
                                     std::string_view art_status) {
    text(fmt::format("Active artwork: {}", art_name));
    refresh_if_due(std::chrono::steady_clock::now());
    std::string folder = utf8::lossy(library.folder().string());
    // The buffer length counts the terminating null; the field is read-only, so the copy is never
    // written.
    ImGui::InputText("Pack folder", folder.data(), folder.size() + 1, ImGuiInputTextFlags_ReadOnly);
    wrapped("Drop ZIP files or pack folders here. New packs appear automatically.");

    Requests requests;
    const std::vector<Choice> list = choices(library.entries(), selection);
    std::size_t current = shown_choice(list, selection);
    if (combo("Artwork", current, list.size(), [&](std::size_t i) -> std::string_view { return list[i].label; })) {
        requests.chosen = current;
    }
    if (ImGui::Button("Refresh list")) {
        // A manual rescan restarts the timer, so refresh_if_due waits a full period after it.
        library.rescan();
        refreshed = std::chrono::steady_clock::now();
    }
    ImGui::SameLine();
    if (ImGui::Button("Reload artwork")) requests.reload = true;
    wrapped("Edit folder packs and reload to see changes. Missing artwork uses the original graphics.");
    for (const std::string& error : library.errors()) wrapped(error);

    ImGui::Separator();
    text("Create a pack: easy mode");
    wrapped("Export assembled player frames and a stage's tile sheets, ready to paint in any PNG editor. Animation "
            "and alignment are already mapped.");
    if (stages.empty()) {
        wrapped("Start play mode to select a stage and export its artwork.");
    } else {
        export_controls(stages, requests);
    }
    // The export is the frame's last request: its refusal shows at once.
    std::optional<Action> action = act(requests, list, stages);
    // The export message is shown only while stages exist.
    if (!stages.empty() && !message.empty()) wrapped(message);
    if (!art_status.empty()) {
        ImGui::Separator();
        wrapped(art_status);
    }
    return action;
}

}  // namespace desktop::art
