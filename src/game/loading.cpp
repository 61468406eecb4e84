// Building a game at the start of a stage part.

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/bosses.hpp"
#include "game/game.hpp"
#include "game/tick_helpers.hpp"
#include "sound/sound_events.hpp"

namespace game {

namespace {


// Round 2 substage 1 starts with this event's music instead of its table's.
Result<std::uint8_t> music_for(std::span<const std::uint8_t> image, stage::id::StageId id) {
    if (id.round == 2 && id.substage == 1) {
        return sound_events::SoundEvent::command(sound_events::SoundEvent::ROUND_2_1_MUSIC, image);
    }
    return stage::id::stage_music(image, id);
}

// Everything of the substage that is extracted up front, each list in part
// order: the first failing step wins, and within a step its lowest part.
struct Substage {
    std::vector<stage::sections::Section> sections;
    std::vector<std::shared_ptr<const assets::StageAssets>> assets;
    std::vector<std::optional<combat::Combat>> combat;
    std::vector<stage::scroll::ScrollModel> scroll_models;
    std::vector<stage::scroll::CameraBounds> camera_bounds;
};

Result<Substage> extract(std::span<const std::uint8_t> image, stage::id::StageId stage) {
    Substage s;
    // The round and substage are counted from 1; round 0 wraps to index 255
    // the way the cartridge's byte arithmetic does.
    const auto round_index = static_cast<std::uint8_t>(stage.round - 1u);
    const auto substage_index = static_cast<std::uint8_t>(stage.substage - 1u);
    s.sections = TRY(stage::sections::sections(image, round_index, substage_index));
    const std::size_t n = s.sections.size();
    if (stage.part >= n) return fail(fmt::format("{}: substage has {} parts", stage, n));

    std::vector<stage::id::StageId> ids;
    for (std::size_t p = 0; p < n; ++p) ids.push_back({stage.round, stage.substage, static_cast<std::uint8_t>(p)});
    for (const auto& id : ids) s.assets.push_back(std::make_shared<const assets::StageAssets>(TRY(assets::StageAssets::load_stage(image, id))));
    for (const auto& id : ids) s.combat.emplace_back(TRY(combat::Combat::load_stage(image, id)));
    for (const auto& id : ids) s.scroll_models.push_back(TRY(stage::scroll::scroll_model(image, id)));
    for (const auto& section : s.sections) s.camera_bounds.push_back(TRY(stage::scroll::CameraBounds::for_section(image, section)));
    return s;
}

// Play reads some of the image only when it gets there: the stage objects
// and the entrance door of every part it enters or restarts, the doors it
// blows open, and the boss art (with the final arena) its boss loads in the
// fight. All of it is read once here, so that a damaged image fails to load
// with the reader's message and never stops the program in play.
Result<void> check_play_reads(std::span<const std::uint8_t> image, stage::id::StageId stage,
                              std::span<const stage::sections::Section> sections,
                              std::span<const assets::StageAssets* const> part_assets) {
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const stage::id::StageId id{stage.round, stage.substage, static_cast<std::uint8_t>(k)};
        static_cast<void>(TRY(stage_objects::StageObjects::load(image, id)));
        TRY(doors::Door::check(image, id, sections[k]));
        const auto boss = TRY(bosses::record(image, id));
        if (!boss) continue;
        for (const std::uint8_t set : bosses::art_sets(static_cast<std::uint32_t>(boss->index))) {
            stage::data::StageData data = part_assets[k]->data;
            TRY(data.load_boss_art(image, set));
            if (set == FINAL_ARENA_ART) TRY(data.final_boss_arena(image));
        }
    }
    return {};
}

}  // namespace

Result<Game> Game::load_stage(std::span<const std::uint8_t> image, stage::id::StageId stage) {
    Substage substage = TRY(extract(image, stage));

    // The current part's entries leave the caches.
    const std::size_t p = stage.part;
    std::vector<const assets::StageAssets*> every_part_assets;
    for (const auto& a : substage.assets) every_part_assets.push_back(a.get());
    std::shared_ptr<const assets::StageAssets> part_assets = std::move(substage.assets[p]);
    combat::Combat part_combat = std::move(*substage.combat[p]);
    substage.combat[p].reset();

    auto player_assets =
        std::make_shared<const assets::player_assets::PlayerAssets>(TRY(assets::player_assets::PlayerAssets::load(image)));
    const std::uint8_t music = TRY(music_for(image, stage));

    const stage::sections::Section& s = substage.sections[p];
    movement::player::Player player(s.decoded(2), s.decoded(3));
    player.grounded = movement::player::Player::occupied(*part_assets, s.decoded(2), s.decoded(3) + 1) ? 1 : 0;
    player.camera_x = s.decoded(0);
    player.camera_y = s.decoded(1);

    auto special = special::Special::for_stage(image, stage, s, player);
    auto objects = TRY(stage_objects::StageObjects::load(image, stage));
    const camera::CameraAutoScroll auto_scroll(s.words[13], player.camera_x, player.camera_y);

    viewer::Viewer scene(part_assets, viewer::View::Scene);
    if (stage.round == 5 && stage.substage == 3) scene.reload_boss_planes();
    auto door = TRY(doors::Door::entrance(image, stage, s));

    const options::GameOptions no_options;
    const std::uint16_t start_ammo = no_options.start_ammo(image);
    auto rom = std::make_shared<const std::vector<std::uint8_t>>(image.begin(), image.end());
    auto font = std::make_shared<const text::Font>(TRY(text::Font::load(image)));
    auto hud = std::make_shared<const hud::Renderer>(TRY(hud::Renderer::load(image)));
    TRY(check_play_reads(image, stage, substage.sections, every_part_assets));

    Game g(std::move(scene), std::move(player));
    g.run.round_start_ammo = start_ammo;
    g.run.initial_ammo = start_ammo;
    g.stage = stage;
    g.continues = no_options.continues(image);
    if (const auto step = no_options.extra_life_step(image)) g.extra_life = std::pair{*step, *step};
    g.current_music = music;
    g.pending_music = music;
    g.cues.reserve(CUE_LIMIT);
    g.rom = std::move(rom);
    g.sections = std::move(substage.sections);
    g.scroll_models = std::move(substage.scroll_models);
    g.camera_bounds = std::move(substage.camera_bounds);
    g.part_assets = std::move(substage.assets);
    g.part_combat = std::move(substage.combat);
    g.combat = std::move(part_combat);
    g.stage_objects = std::move(objects);
    g.player_assets = std::move(player_assets);
    g.special = std::move(special);
    g.door = door;
    g.auto_scroll = auto_scroll;
    g.hud = std::move(hud);
    g.font = std::move(font);

    g.add_part_marker();
    g.apply_camera_model();
    g.scroll_y = std::int64_t{g.player.camera_y} * 65536;
    g.last_camera_y = g.player.camera_y;
    g.sync_stage_camera();
    g.set_view_width(render::WIDTH);
    return g;
}

std::int32_t Game::part_width() const {
    const auto& data = assets().data;
    if (data.orientation == stage::data::Orientation::Vertical) return 512;
    return stage::data::layout_extent(data.layout.size());
}

}  // namespace game
