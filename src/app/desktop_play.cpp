/*
 * Connects the developer tools to the real mode stack, with slot saves and the continue file
 * placed under the configuration folder when one exists. It forwards save and load requests to the
 * tools and returns their status text, which is empty when no tools exist.
 */
#include "app/desktop_play.hpp"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace desktop {

void ModesPlay::enable_tools(std::span<const std::uint8_t> rom, std::array<bool, 4> effects,
                             const std::optional<std::filesystem::path>& folder) {
    // The tools get their own shared copy of the ROM bytes instead of keeping the caller's span.
    tools_ = devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(rom.begin(), rom.end()));
    std::optional<std::filesystem::path> saves;
    std::optional<std::filesystem::path> continue_file;
    // Without a folder both paths stay empty, and disk saves and progress are enabled with no
    // files behind them.
    if (folder) {
        saves = *folder / "saves";
        continue_file = *folder / "continue.kqs";
    }
    tools_->enable_disk_saves(modes_, effects, saves);
    // The title and the practice screen show these cut to their width.
    modes_.enable_progress(continue_file, rom, [](std::string_view message) { fmt::print(stderr, "{}\n", message); });
}

std::string ModesPlay::save(std::uint64_t tick) {
    // Without tools nothing is saved, and the status returned is empty; load behaves the same way.
    if (!tools_) return {};
    tools_->save(modes_, tick);
    return tools_->status;
}

std::string ModesPlay::load() {
    if (!tools_) return {};
    tools_->load(modes_);
    return tools_->status;
}

}  // namespace desktop
