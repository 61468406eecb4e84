#include "game/progress.hpp"

#include "base/file_io.hpp"
#include "base/try.hpp"
#include "game/game.hpp"

namespace progress {

namespace {

constexpr std::string_view TOO_LARGE = "invalid save size";

}  // namespace

Progress Progress::load(std::optional<std::filesystem::path> path, std::span<const std::uint8_t> image) {
    Progress p;
    p.path = std::move(path);
    if (!p.path) return p;
    auto bytes = file_io::read_regular_if_exists(*p.path, devtools::MAX_SAVE_BYTES, std::string(TOO_LARGE));
    if (!bytes && bytes.error() == TOO_LARGE) {
        p.status = "Cannot read saved run: " + bytes.error();
        return p;
    }
    if (!bytes) {
        p.status = "Continue unavailable: " + bytes.error();
        return p;
    }
    if (!*bytes) return p;
    const std::string& text = **bytes;
    auto state = devtools::SaveState::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), devtools::rom_key(image));
    if (!state) {
        p.status = "Cannot read saved run: " + state.error();
        return p;
    }
    p.saved = std::move(*state);
    return p;
}

void Progress::save(devtools::SaveState state, std::uint32_t key) {
    if (path) {
        if (auto written = state.write_path(*path, key)) status.clear();
        else status = "Resume kept in memory; cannot save: " + written.error();
    }
    saved = std::move(state);
}

Result<void> Progress::clear() {
    if (path) TRY(file_io::remove_through_link(*path));
    saved.reset();
    status.clear();
    return {};
}

Result<Restored> Progress::restore(std::span<const std::uint8_t> image) const {
    if (!saved) return fail("No saved run");
    if (!saved->history) return fail("no replay history");
    if (saved->game) return Restored{std::make_unique<game::Game>(*saved->game), *saved->history};
    return saved->history->restore_checked(image, saved->stage, saved->frame_checksum);
}

}  // namespace progress
