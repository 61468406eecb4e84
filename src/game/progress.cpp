#include "game/progress.hpp"

#include <cerrno>
#include <cstdio>

#include "base/file_io.hpp"
#include "game/game.hpp"

namespace progress {

Progress Progress::load(std::optional<std::filesystem::path> path, std::span<const std::uint8_t>) {
    Progress p;
    p.path = std::move(path);
    return p;
}

void Progress::save(devtools::SaveState state, std::uint32_t) {
    saved = std::move(state);
}

Result<void> Progress::clear() {
    if (path && std::remove(path->c_str()) != 0 && errno != ENOENT) return fail(file_io::system_text(errno));
    saved.reset();
    status.clear();
    return {};
}

Result<Restored> Progress::restore(std::span<const std::uint8_t>) const {
    if (!saved) return fail("No saved run");
    if (!saved->history) return fail("no replay history");
    if (!saved->game) return fail("no replay history");
    return Restored{std::make_unique<game::Game>(*saved->game), *saved->history};
}

}  // namespace progress
