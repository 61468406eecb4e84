#pragma once

// A loaded art pack: the edited cells of its sheets, found again at draw time
// by tile content and colour line, and its painted player frames. Built whole
// by `load`, read-only afterwards and shared by reference count.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "art_pack/player.hpp"
#include "art_pack/replacement.hpp"
#include "base/result.hpp"
#include "video/render/art.hpp"
#include "video/render/pixels.hpp"
#include "video/render/sat.hpp"

namespace art_pack {

// A replaced tile: its 32 bytes and the colour line it is drawn in.
struct Key {
    render::Tile tile;
    std::uint8_t line = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
};

// The most bytes of edited-cell pictures one pack may keep, inclusive. Cells
// listed many times over one painted area can keep far more than the decoded
// sheets hold; a pack past this is refused.
inline constexpr std::uint64_t KEPT_BYTE_LIMIT = std::uint64_t{1} << 30;

class ArtPack final : public render::ArtSource {
public:
    // Loads the pack at `path` (a pack folder, its `pack.json`, or a ZIP
    // archive). Any failure's message is the result, unchanged; nothing of a
    // refused pack is kept.
    static Result<ArtPack> load(const std::filesystem::path& path);
    // `load` with another limit on the kept picture bytes.
    static Result<ArtPack> load(const std::filesystem::path& path, std::uint64_t kept_byte_limit);

    // The replacement of `tile` drawn in colour `line`, or null. A tile drawn
    // with a palette that follows no colour line never takes art.
    render::Art replacement(const render::Tile& tile, std::optional<std::uint8_t> line) const override;

    // What a frame holding the pack asks of it.
    std::uint32_t art_scale() const override { return scale; }
    std::shared_ptr<const render::ArtCells> player_cells(std::size_t frame,
                                                         std::span<const render::TilePlace> tiles) const override {
        return player_.cells(frame, tiles);
    }

    std::size_t replacement_count() const { return tiles_.size(); }
    std::size_t player_frame_count() const { return player_.frame_count(); }
    const player::PlayerArt& player() const { return player_; }

    std::string name;       // as the manifest writes it
    std::uint32_t scale = 1;  // the largest sheet or player image scale

private:
    std::unordered_map<Key, render::Art, KeyHash> tiles_;
    player::PlayerArt player_;
};

// How the desktop names a loaded pack: "{name} ({scale}x, {n} tiles, {m} player frames)".
std::string describe(const ArtPack& pack);

}  // namespace art_pack
