#pragma once

// The player's saved run: the point the title menu's CONTINUE resumes from,
// kept in memory and in the continue file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/report.hpp"
#include "base/result.hpp"
#include "game/devtools/save_state.hpp"

namespace progress {

// A restored game and its run's event log.
using Restored = devtools::replay::Restored;

class Progress {
public:
    std::string status;
    std::optional<std::filesystem::path> path;
    std::optional<devtools::SaveState> saved;
    // Where each failure goes in full as it arises, beside the status.
    Report report;

    // Never fails; problems go into status, and to `report`.
    static Progress load(std::optional<std::filesystem::path> path, std::span<const std::uint8_t> image,
                         Report report = {});
    // Keeps the state as the saved run. Never fails; problems go into status.
    void save(devtools::SaveState state, std::uint32_t key);
    // A failure of the saved run or its file: the status, reported once.
    void failed(std::string message) { set_failure(status, std::move(message), report); }
    // Deletes the continue file (through a symbolic link, the file it names;
    // the link stays) and forgets the saved run; the path and the system's
    // error text when the file is there and cannot be deleted. Anything in
    // its place that is not a regular file is left as it is, and the status
    // says so.
    Result<void> clear();
    // The saved run's game and event log.
    Result<Restored> restore(std::span<const std::uint8_t> image) const;
};

}  // namespace progress
