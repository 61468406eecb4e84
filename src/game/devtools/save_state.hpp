#pragma once

// One saved moment of play: its name, a small picture, the tick, stage and
// picture checksum it was taken at, and the replay history that leads there;
// in memory also a copy of the running game. Files hold the history, never
// the game: loading one replays it and checks where it ends.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/stage/id.hpp"
#include "game/devtools/replay.hpp"

namespace modes {
class Modes;
}

namespace devtools {

inline constexpr std::size_t THUMB_WIDTH = 160;
inline constexpr std::size_t THUMB_HEIGHT = 112;
inline constexpr std::size_t THUMB_BYTES = THUMB_WIDTH * THUMB_HEIGHT * 3;
inline constexpr std::size_t SLOTS = 8;

// Save files are this many bytes at least and at most.
inline constexpr std::size_t MIN_SAVE_BYTES = 12;
inline constexpr std::size_t MAX_SAVE_BYTES = 16'000'000;
inline constexpr std::size_t MAX_NAME_BYTES = 256;

// The key that ties a save to its cartridge image: the CRC-32 of the image as
// the user supplied it, so for a rebuilt Japanese image (2 MiB, "J" at $1F0)
// that of the dump kept in its upper MiB.
std::uint32_t rom_key(std::span<const std::uint8_t> image);

// The CRC-32 of a 320-wide picture of the game: what a save checks on load.
std::uint32_t picture_checksum(const game::Game& game);

struct SaveState {
    std::string name;
    // THUMB_WIDTH × THUMB_HEIGHT RGB pixels, row-major.
    std::vector<std::uint8_t> thumbnail;
    // The replay log that leads here, when the mode stack kept one.
    std::optional<replay::History> history;
    // A copy of the game, for states taken while this process runs; shared so
    // that copying a state stays cheap, and copied again when restored.
    std::shared_ptr<const game::Game> game;
    std::uint64_t tick = 0;
    std::uint32_t frame_checksum = 0;
    stage::id::StageId stage;

    // The state of the mode stack's game; none without a game or during a
    // practice session.
    static std::optional<SaveState> capture(const modes::Modes& modes, std::uint64_t tick, std::string name);
    // The file's bytes, written beside the path with the extension "tmp" and
    // then renamed over it; the path's folders are made first. Through a
    // symbolic link the link stays and the file it names is replaced. A
    // failure to write names the path.
    Result<void> write_path(const std::filesystem::path& path, std::uint32_t key) const;
    // The file's bytes, or none without a history.
    Result<std::vector<std::uint8_t>> encode(std::uint32_t key) const;
    // A state read from a file made with the image whose key is `key`.
    static Result<SaveState> decode(std::span<const std::uint8_t> bytes, std::uint32_t key);
};

}  // namespace devtools
