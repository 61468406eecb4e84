#pragma once

// The body of the panel's "Art packs" tab: which artwork is active, the
// packs found in the art-packs folder, and the easy-mode template export. It
// never loads or exports anything itself: it returns what the main loop
// should do and reads the outcome back from the status text it is given.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <variant>

#include "art_pack/library.hpp"
#include "cart/stage/id.hpp"
#include "desktop/gui.hpp"
#include "game/devtools/devtools.hpp"

namespace desktop::art {

// Load the pack at `path` and make it the active artwork.
struct Load {
    std::filesystem::path path;
    bool operator==(const Load&) const = default;
};
// Drop any pack: the game's own art.
struct Original {
    bool operator==(const Original&) const = default;
};
// Write an easy-mode template into `folder` for `stage` at `scale`.
struct Export {
    std::filesystem::path folder;
    stage::id::StageId stage;
    std::uint32_t scale = 4;
    bool operator==(const Export&) const = default;
};
using Action = std::variant<Load, Original, Export>;

class ArtPanel {
public:
    ArtPanel();
    // A panel over the packs in `folder`.
    explicit ArtPanel(std::filesystem::path folder);

    // One frame of the tab body; the artwork request of this frame, if any.
    std::optional<Action> show(gui::Ui& ui, std::span<const devtools::Substage> stages, std::string_view art_name,
                               std::string_view art_status);

    art_pack::library::Library library;
    std::string template_name;
    std::string message;
    std::optional<art_pack::library::PackEntry> selection;
    std::chrono::steady_clock::time_point refreshed;
    std::size_t scale_index = 2;
    std::size_t stage_index = 0;
    std::int32_t part = 0;
};

}  // namespace desktop::art
