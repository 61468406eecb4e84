#include "desktop/art_panel.hpp"

#include <fmt/format.h>

#include <utility>

namespace desktop::art {

namespace {

std::string initial_template_name() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return fmt::format("template-{}", seconds > 0 ? seconds : 0);
}

}  // namespace

ArtPanel::ArtPanel() : ArtPanel(art_pack::library::library_directory()) {}

ArtPanel::ArtPanel(std::filesystem::path folder)
    : library(std::move(folder)), template_name(initial_template_name()), refreshed(std::chrono::steady_clock::now()) {}

std::optional<Action> ArtPanel::show(gui::Ui&, std::span<const devtools::Substage>, std::string_view,
                                     std::string_view) {
    return std::nullopt;
}

}  // namespace desktop::art
