#pragma once

// Helpers the panel's tabs share: plain, subdued, coloured and wrapped text
// from string views, drawn without copying; a growing text field; combos;
// the choice of a substage and part.

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cart/stage/id.hpp"
#include "game/devtools/devtools.hpp"

namespace desktop::panel::widgets {

inline void text(std::string_view s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

inline void coloured(const ImVec4& colour, std::string_view s) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    text(s);
    ImGui::PopStyleColor();
}

inline void subdued(std::string_view s) { coloured(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), s); }

inline void wrapped(std::string_view s) {
    ImGui::PushTextWrapPos(0.0f);
    text(s);
    ImGui::PopTextWrapPos();
}

// Grows the string as Dear ImGui asks, so a text may be typed at any length.
inline int resize_text(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = s->data();
    }
    return 0;
}

inline bool input_text(const char* label, std::string& s, ImGuiInputTextFlags flags = 0) {
    return ImGui::InputText(label, s.data(), s.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                            resize_text, &s);
}

// A combo over `count` entries named by `label(i)`; true when one was chosen.
template <class Label>
inline bool combo(const char* name, std::size_t& current, std::size_t count, Label&& label) {
    bool chosen = false;
    const std::string preview = count > 0 ? std::string(label(std::min(current, count - 1))) : std::string();
    if (ImGui::BeginCombo(name, preview.c_str())) {
        for (std::size_t i = 0; i < count; ++i) {
            ImGui::PushID(static_cast<int>(i));
            const std::string entry(label(i));
            if (ImGui::Selectable(entry.c_str(), i == current)) {
                current = i;
                chosen = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return chosen;
}

// The stage id of entry `index` (held to the list) with `part` held to its
// parts; `stages` must not be empty.
inline stage::id::StageId chosen_stage(std::span<const devtools::Substage> stages, std::size_t index,
                                       std::int32_t part) {
    const devtools::Substage& entry = stages[std::min(index, stages.size() - 1)];
    const std::int32_t parts = std::max<std::int32_t>(entry.parts, 1);
    return {entry.stage.round, entry.stage.substage, static_cast<std::uint8_t>(std::clamp(part, 0, parts - 1))};
}

// The combo over the substages ("{round}-{substage}") and the part slider
// under it, both held to the list first; `stages` must not be empty.
inline void stage_and_part(const char* stage_label, const char* part_label,
                           std::span<const devtools::Substage> stages, std::size_t& index, std::int32_t& part) {
    index = std::min(index, stages.size() - 1);
    combo(stage_label, index, stages.size(), [&](std::size_t i) {
        return fmt::format("{}-{}", stages[i].stage.round, stages[i].stage.substage);
    });
    const std::int32_t parts = std::max<std::int32_t>(stages[index].parts, 1);
    part = std::clamp(part, 0, parts - 1);
    ImGui::SliderInt(part_label, &part, 0, parts - 1);
}

}  // namespace desktop::panel::widgets
