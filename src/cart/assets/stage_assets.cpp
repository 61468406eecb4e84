/*
 * Builds a stage part's unchanging assets from the image. It first checks that the image is
 * recognised, then loads the stage data and its effects, and derives from them the starting tile
 * set, the colour words, the RGB palettes and the tile range of each kind of art. Tile ranges come
 * from scanning the upload list by kind. Preloaded animation frames are then written into the
 * tiles and may widen the foreground range, so they must follow the range step.
 */
#include "cart/assets/stage_assets.hpp"

#include <algorithm>

#include "cart/rom_regions.hpp"
#include "base/try.hpp"

namespace assets {

namespace {

// Mode-flag bit of the stage data; the effects loader is told whether it is set.
constexpr std::uint16_t BOSS_ARENA = 0x1000;

// The smallest first and largest end over the uploads of `kind`.
TileRange upload_range(const std::vector<stage::data::TileUpload>& uploads, stage::data::UploadKind kind) {
    std::optional<TileRange> range;
    for (const auto& u : uploads) {
        if (u.kind != kind) continue;
        // Each upload covers [first, first + count); uploads of one kind merge into their hull, so
        // 10..14 and 20..22 give (10, 22), gap included.
        const TileRange r{u.first, u.first + u.count};
        range = range ? TileRange{std::min(range->first, r.first), std::max(range->second, r.second)} : r;
    }
    // No upload of that kind leaves (0, 0), which `empty` reports as empty.
    return range.value_or(TileRange{});
}

// Inverted ranges count as empty too, not only zero-width ones.
bool empty(const TileRange& r) { return r.first >= r.second; }

}  // namespace

Result<StageAssets> StageAssets::load_stage(rom::Image rom, stage::id::StageId stage) {
    // An unrecognised image fails here, before any stage data is read from it.
    TRY(rom::regions::identify(rom));
    StageAssets a;
    a.data = TRY(stage::data::StageData::load(rom, stage));
    a.effects = TRY(stage::effects::StageEffects::load(rom, stage, (a.data.mode_flags & BOSS_ARENA) != 0));

    a.tiles = a.data.tiles;
    // Pads or cuts the loaded tiles to the fixed count, so any tile number below TILE_COUNT
    // indexes the set.
    a.tiles.resize(stage::data::TILE_COUNT);
    // Tile 0 is cleared whatever the stage data holds there.
    a.tiles[0] = render::Tile{};

    using stage::data::UploadKind;
    a.foreground_tiles = upload_range(a.data.uploads, UploadKind::Foreground);
    a.background_tiles = upload_range(a.data.uploads, UploadKind::Background);
    a.object_tiles = upload_range(a.data.uploads, UploadKind::Object);
    const TileRange boss = upload_range(a.data.uploads, UploadKind::Boss);
    // Boss art joins the object range: on its own it becomes the range, otherwise the hull is
    // taken, so objects (100, 120) and boss (200, 240) give (100, 240).
    if (!empty(boss))
        a.object_tiles = empty(a.object_tiles) ? boss
                                               : TileRange{std::min(a.object_tiles.first, boss.first),
                                                           std::max(a.object_tiles.second, boss.second)};

    // Preloaded frames: later channels overwrite earlier ones, and within a
    // channel the first record wins, so each channel is written last to first.
    const auto& animation = a.effects.tile_animation;
    if (animation && animation->preload) {
        for (const auto& channel : animation->channels)
            for (auto frame = channel.frames.rbegin(); frame != channel.frames.rend(); ++frame) {
                const std::size_t end = frame->tile + frame->tiles.size();
                // The foreground end grows for every preloaded frame, even one that runs past
                // TILE_COUNT and is not copied.
                a.foreground_tiles.second = std::max(a.foreground_tiles.second, end);
                if (end <= stage::data::TILE_COUNT)
                    std::copy(frame->tiles.begin(), frame->tiles.end(), a.tiles.begin() + static_cast<std::ptrdiff_t>(frame->tile));
            }
    }

    a.cram = a.data.cram;
    a.palettes = render::cram_palettes(a.cram);
    return a;
}

}  // namespace assets
