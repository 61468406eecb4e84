#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Where a failure the user should read in full goes as it arises, beside the
// status line that shows it cut to the screen's width: the desktop prints it
// on standard error. Empty: nowhere.
using Report = std::function<void(std::string_view message)>;

// Sets `status` to a failure's message and reports `full` (the message
// itself when empty) once, as it arises: a status that already says so
// reports nothing again.
inline void set_failure(std::string& status, std::string message, const Report& report, std::string full = {}) {
    if (status == message) return;
    status = std::move(message);
    if (report) report(full.empty() ? status : full);
}
