#pragma once

// Reading back what the GUI drew, without a window: Dear ImGui's log of a
// frame, and desktop devices that answer nothing.

#include <imgui.h>

#include <string>

#include "app/desktop_events.hpp"

namespace support {

// Starts Dear ImGui's log in the frame being built: the text of the window
// it starts in lands in `out` when that window ends (the log is handed over
// as clipboard text).
inline void log_window_into(std::string& out) {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = &out;
    io.SetClipboardTextFn = [](void* data, const char* text) { *static_cast<std::string*>(data) = text; };
    ImGui::LogToClipboard();
}

// The desktop's devices for a loop that has no window behind it.
class NoDevices final : public desktop::Devices {
public:
    void gui_event(const SDL_Event&) override {}
    bool gui_wants_keyboard() const override { return false; }
    Result<desktop::PointerSpace> pointer_space() override { return desktop::PointerSpace{}; }
    void pause_audio(bool) override {}
};

}  // namespace support
