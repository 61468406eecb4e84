/*
 * Loads, keeps, clears and restores the saved run behind CONTINUE. load reads the continue file
 * when it exists and decodes it with a key taken from the ROM image. Every problem goes into
 * status and report instead of failing. save writes to the file when there is a path, but keeps
 * the state in memory either way. clear removes the file and forgets the run. restore rebuilds the
 * game either from a stored game or by replaying the saved history against the image.
 */
#include "game/progress.hpp"

#include "base/file_io.hpp"
#include "game/game.hpp"

namespace progress {

namespace {

// The error text the reader returns for an oversized file; comparing against it is how load tells
// a too-large file from other read errors.
constexpr std::string_view TOO_LARGE = "invalid save size";

}  // namespace

Progress Progress::load(std::optional<std::filesystem::path> path, std::span<const std::uint8_t> image,
                        Report report) {
    Progress p;
    p.path = std::move(path);
    p.report = std::move(report);
    if (!p.path) return p;
    auto bytes = file_io::read_regular_if_exists(*p.path, devtools::MAX_SAVE_BYTES, std::string(TOO_LARGE));
    // An oversized file counts as an unreadable save, so it gets the "Cannot read" wording rather
    // than "Continue unavailable".
    if (!bytes && bytes.error() == TOO_LARGE) {
        p.failed("Cannot read saved run: " + file_io::named(*p.path, bytes.error()));
        return p;
    }
    if (!bytes) {
        p.failed("Continue unavailable: " + file_io::named(*p.path, bytes.error()));
        return p;
    }
    // The file is absent: no saved run and no status.
    if (!*bytes) return p;
    const std::string& text = **bytes;
    auto state = devtools::SaveState::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), devtools::rom_key(image));
    if (!state) {
        p.failed("Cannot read saved run: " + file_io::named(*p.path, state.error()));
        return p;
    }
    p.saved = std::move(*state);
    return p;
}

void Progress::save(devtools::SaveState state, std::uint32_t key) {
    if (path) {
        // A failed write still keeps the state in memory below, so CONTINUE works for the rest of
        // this process.
        if (auto written = state.write_path(*path, key)) status.clear();
        else failed("Resume kept in memory; cannot save: " + written.error());
    }
    saved = std::move(state);
}

Result<void> Progress::clear() {
    std::optional<std::string> left;
    if (path) {
        auto removed = file_io::remove_through_link(*path);
        // A removal failure returns before saved.reset(), so the saved run stays in memory.
        if (!removed) return fail(file_io::named(*path, removed.error()));
        left = std::move(*removed);
    }
    saved.reset();
    // What is not a regular file held no saved run, and is kept as it is.
    if (left) failed("Continue unavailable: " + file_io::named(*path, *left));
    else status.clear();
    return {};
}

Result<Restored> Progress::restore(std::span<const std::uint8_t> image) const {
    if (!saved) return fail("No saved run");
    if (!saved->history) return fail("no replay history");
    // A state that holds a whole game is copied as it is; otherwise the game is rebuilt by
    // replaying the history against the image, checked against the saved stage and frame checksum.
    if (saved->game) return Restored{std::make_unique<game::Game>(*saved->game), *saved->history};
    return saved->history->restore_checked(image, saved->stage, saved->frame_checksum);
}

}  // namespace progress
