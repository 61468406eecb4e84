#pragma once

// The body of the panel's "Art packs" tab: which artwork is active, the
// packs found in the art-packs folder, and the easy-mode template export. It
// never loads or exports anything itself: it returns what the main loop
// should do and reads the outcome back from the status text it is given.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <variant>
#include <vector>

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

// One of the artwork sizes an export offers.
struct ArtworkSize {
    std::string_view label;
    std::uint32_t scale = 1;
};
inline constexpr std::array<ArtworkSize, 5> ARTWORK_SIZES{
    {{"1x (original)", 1}, {"2x", 2}, {"4x", 4}, {"8x", 8}, {"10x (4K)", 10}}};

// The library refreshes itself at most this often while the tab is drawn.
inline constexpr std::chrono::seconds REFRESH_PERIOD{2};

// One entry of the "Artwork" combo: the game's own art has no path.
struct Choice {
    std::string label;
    std::optional<std::filesystem::path> path;
    bool operator==(const Choice&) const = default;
};

// "Original", the library's packs in its order, then the active pack when it
// is no longer among them.
std::vector<Choice> choices(std::span<const art_pack::library::PackEntry> entries,
                            const std::optional<art_pack::library::PackEntry>& selection);
// The choice the combo shows: the active pack's, else "Original".
std::size_t shown_choice(std::span<const Choice> choices,
                         const std::optional<art_pack::library::PackEntry>& selection);
// What choosing entry `index` asks for.
Action choose(std::span<const Choice> choices, std::size_t index);
// What "Reload artwork" asks for: the active pack again, or the game's art.
Action reload(const std::optional<art_pack::library::PackEntry>& selection);

// What the tab's widgets were used for in one frame.
struct Requests {
    std::optional<std::size_t> chosen;  // an "Artwork" entry
    bool reload = false;
    bool export_template = false;
};

class ArtPanel {
public:
    ArtPanel();
    // A panel over the packs in `folder`.
    explicit ArtPanel(std::filesystem::path folder);

    // One frame of the tab body; the artwork request of this frame, if any.
    std::optional<Action> show(gui::Ui& ui, std::span<const devtools::Substage> stages, std::string_view art_name,
                               std::string_view art_status);

    // Refreshes the library when REFRESH_PERIOD has passed since the last
    // refresh; true when it did.
    bool refresh_if_due(std::chrono::steady_clock::time_point now);
    // The frame's action from its requests, the later replacing the earlier:
    // the combo, then "Reload artwork", then the export (which sets or
    // clears `message`).
    std::optional<Action> act(const Requests& requests, std::span<const Choice> choices,
                              std::span<const devtools::Substage> stages);
    // The export the fields ask for, or none with `message` set to the
    // library's refusal.
    std::optional<Export> export_request(std::span<const devtools::Substage> stages);

    art_pack::library::Library library;
    std::string template_name;
    std::string message;
    std::optional<art_pack::library::PackEntry> selection;
    std::chrono::steady_clock::time_point refreshed;
    std::size_t scale_index = 2;
    std::size_t stage_index = 0;
    std::int32_t part = 0;

private:
    void export_controls(std::span<const devtools::Substage> stages, Requests& requests);
};

}  // namespace desktop::art
