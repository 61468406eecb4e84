#pragma once

// Text helpers the panel's tabs share: plain, subdued, coloured and wrapped
// text from string views, drawn without copying.

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace desktop::panel::widgets
