#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"
#include "play/spawns.hpp"
#include "game/game.hpp"
#include "game/scripted.hpp"
#include "input/input.hpp"
#include "sound/sound_events.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat_ready.hpp"
#include "support/cart/presets/game.hpp"
#include "support/game/game_fixture.hpp"
#include "video/render.hpp"
// After the fixture, which names the game's stage ids that the stage
// builder's own namespace would hide.
#include "support/cart/presets/stage.hpp"

namespace {

using stage::id::StageId;
namespace tables = support::game_tables;

TEST(GameLoading, StandsAtThePartsStartWithTheOtherPartsCached) {
    const auto& image = support::game_image();
    const game::Game g = support::fresh_game({1, 1, 0});
    const auto sections = stage::sections::sections(image, 0, 0);
    ASSERT_TRUE(sections);
    const auto& s = (*sections)[0];

    EXPECT_EQ(g.stage, (StageId{1, 1, 0}));
    ASSERT_EQ(g.sections.size(), 2u);
    EXPECT_EQ(g.scroll_models.size(), 2u);
    EXPECT_EQ(g.camera_bounds.size(), 2u);
    // The current part's entries left the caches; the other part waits there.
    EXPECT_EQ(g.part_assets[0], nullptr);
    EXPECT_NE(g.part_assets[1], nullptr);
    EXPECT_FALSE(g.part_combat[0]);
    EXPECT_TRUE(g.part_combat[1]);
    EXPECT_EQ(g.assets().data.stage, (StageId{1, 1, 0}));

    EXPECT_EQ(g.player.position(), (std::pair{s.decoded(2), s.decoded(3)}));
    EXPECT_EQ(g.player.grounded != 0,
              movement::player::Player::occupied(g.assets(), s.decoded(2), s.decoded(3) + 1));
    // The camera starts from the section's words, clamped into the part's limits.
    const auto& bounds = g.camera_bounds[0];
    EXPECT_GE(g.player.camera_x, bounds.x.first);
    EXPECT_LE(g.player.camera_x, std::max(bounds.x.first, bounds.x.second));
    EXPECT_GE(g.player.camera_y, bounds.y.first);
    EXPECT_EQ(g.viewer.camera, (std::pair{g.player.camera_x, g.player.camera_y}));
    EXPECT_EQ(g.viewer.bounds_override, g.view_camera_limits());
    EXPECT_EQ(g.scroll_y, std::int64_t{g.player.camera_y} * 65536);
    EXPECT_EQ(g.last_camera_y, g.player.camera_y);

    const auto music = stage::id::stage_music(image, {1, 1, 0});
    ASSERT_TRUE(music);
    EXPECT_EQ(g.current_music, *music);
    EXPECT_EQ(g.pending_music, *music);

    // A bare stage: options zero, the fresh values of a first play.
    EXPECT_EQ(g.game_options, options::GameOptions{});
    EXPECT_EQ(g.flags, 0);
    EXPECT_EQ(g.high_score, 10000u);
    EXPECT_EQ(g.freeze, 0);
    EXPECT_TRUE(g.cues.empty());
    EXPECT_FALSE(g.door);
    EXPECT_FALSE(g.death);
    EXPECT_FALSE(g.pending_part);
    EXPECT_EQ(g.continues, tables::CONTINUE_COUNTS[0]);
    EXPECT_EQ(g.extra_life, (std::pair<std::uint32_t, std::uint32_t>{20000, 20000}));
    EXPECT_EQ(g.run.round_start_ammo, tables::AMMO[0]);
    EXPECT_EQ(g.run.initial_ammo, tables::AMMO[0]);
    EXPECT_EQ(g.combat.status.lives, tables::LIVES[0][0]);
    EXPECT_EQ(g.combat.status.health, tables::LIVES[0][1]);
    EXPECT_EQ(g.combat.status.shurikens, tables::AMMO[0]);
    ASSERT_EQ(g.markers.size(), 1u);
    EXPECT_EQ(g.markers[0], (game::markers::Marker{tables::marker_x(0, 0), tables::marker_y(0), tables::MARKER_MAPPING}));
}

TEST(GameLoading, MusicOfTheStageOrOfEvent27ForRound2Substage1) {
    const auto& image = support::game_image();
    for (const StageId id : {StageId{1, 2, 1}, StageId{2, 2, 0}, StageId{1, 3, 0}}) {
        const auto music = stage::id::stage_music(image, id);
        ASSERT_TRUE(music);
        EXPECT_EQ(support::fresh_game(id).current_music, *music) << fmt::format("{}", id);
    }
    const auto event27 = sound_events::SoundEvent::command(27, image);
    ASSERT_TRUE(event27);
    const game::Game g = support::fresh_game({2, 1, 0});
    EXPECT_EQ(g.current_music, *event27);
    EXPECT_NE(*event27, *stage::id::stage_music(image, {2, 1, 0}));
}

TEST(GameLoading, ADoorPartStartsAtItsEntranceDoor) {
    const game::Game g = support::fresh_game({1, 2, 1});
    ASSERT_TRUE(g.door);
    EXPECT_EQ(*g.door, (game::doors::Door{tables::DOORS[0][0], tables::DOORS[0][1], 16, 0, 0, 0, 0}));
    EXPECT_FALSE(support::fresh_game({1, 2, 0}).door);
}

TEST(GameLoading, ACopyIsAnIndependentGameSharingOnlyWhatNeverChanges) {
    const game::Game g = support::fresh_game({1, 1, 0});
    game::Game copy = g;
    EXPECT_EQ(copy.rom, g.rom);
    EXPECT_EQ(copy.viewer.state.assets, g.viewer.state.assets);
    EXPECT_EQ(copy.player_assets, g.player_assets);
    copy.viewer.state.write_cell(0, 9);
    copy.combat.status.lives = 0;
    copy.extend_cues(0xA0);
    EXPECT_NE(g.viewer.state.layout[0], 9);
    EXPECT_NE(g.combat.status.lives, 0);
    EXPECT_TRUE(g.cues.empty());
}

// What the combat loader makes once (the sprite mappings, the tile stores and
// the shield's art) is one object for a game and its copies, in every cached
// part; a copy that changes one gets its own and leaves the original alone.
TEST(GameLoading, ACopySharesTheCombatTablesOfEveryPart) {
    const game::Game g = support::fresh_game({1, 2, 0});
    game::Game copy = g;
    const auto shared = [](const combat::Combat& a, const combat::Combat& b) {
        return a.loaded.mappings.shares_with(b.loaded.mappings) && a.loaded.resident_tiles.shares_with(b.loaded.resident_tiles) &&
               a.loaded.alternate_tiles.shares_with(b.loaded.alternate_tiles) && a.loaded.powered_tiles.shares_with(b.loaded.powered_tiles) &&
               a.shield.tiles.shares_with(b.shield.tiles) && a.shield.mappings.shares_with(b.shield.mappings);
    };
    EXPECT_TRUE(shared(copy.combat, g.combat));
    ASSERT_EQ(copy.part_combat.size(), 3u);
    for (std::size_t p = 1; p < 3; ++p) EXPECT_TRUE(shared(*copy.part_combat[p], *g.part_combat[p])) << p;
    const auto read = [](const game::Game& game) -> const combat::mapping::Mapping& {
        return game.combat.loaded.mappings.at(1);
    };
    EXPECT_EQ(&read(copy), &read(g));

    const auto box = read(g).box_half_width;
    copy.combat.loaded.mappings[1].box_half_width = box + 5;
    EXPECT_EQ(read(g).box_half_width, box);
    EXPECT_FALSE(copy.combat.loaded.mappings.shares_with(g.combat.loaded.mappings));
}

// A copy taken in the middle of play goes on exactly as the game it was taken
// from: same positions, scores and enemies every tick, and the same picture.
TEST(GameLoading, ACopyPlaysOnAsTheOriginalDoes) {
    game::Game g = support::fresh_game({1, 1, 0});
    std::uint64_t t = 0;
    for (; t < 100; ++t) g.tick(game::scripted::scripted_input(t));
    game::Game copy = g;
    for (; t < 400; ++t) {
        const auto in = game::scripted::scripted_input(t);
        g.tick(in);
        copy.tick(in);
        ASSERT_EQ(std::tie(copy.player.x, copy.player.y, copy.combat.status.stage_score, copy.combat.status.health),
                  std::tie(g.player.x, g.player.y, g.combat.status.stage_score, g.combat.status.health))
            << "tick " << t;
        ASSERT_EQ(copy.combat.lists.enemies.size(), g.combat.lists.enemies.size()) << "tick " << t;
        ASSERT_EQ(copy.take_audio(), g.take_audio()) << "tick " << t;
    }
    // Play only reads what the loader made, so the two still share it.
    EXPECT_TRUE(copy.combat.loaded.mappings.shares_with(g.combat.loaded.mappings));
    EXPECT_TRUE(copy.combat.loaded.resident_tiles.shares_with(g.combat.loaded.resident_tiles));
    render::Frame a;
    render::Frame b;
    g.draw(a);
    copy.draw(b);
    EXPECT_EQ(b.checksum(), a.checksum());
}

// A part whose mode word has bit 13 alone, entered by walking into it from
// the part before: the game plays it with the alternate object art in its
// own store only, the rest of the art as the plain part has it.
TEST(GameLoading, APartWithModeBit13AloneKeepsItsAlternateArtOutOfTheResidentStore) {
    std::vector<std::uint8_t> image = support::game_image();
    const auto sections = stage::sections::sections(image, 0, 0);
    ASSERT_TRUE(sections);
    const auto& part1 = (*sections)[1];
    ASSERT_EQ(part1.mode & 0x3000, 0);
    support::put_word(image, part1.address + 2 * 7, static_cast<std::uint16_t>(part1.mode | 0x2000));
    image = support::without_enemies(std::move(image), {{1, 1, 0}, {1, 1, 1}});
    auto loaded = game::Game::load_stage(image, {1, 1, 0});
    ASSERT_TRUE(loaded) << loaded.error();
    game::Game& g = *loaded;

    const auto& alternate = support::combat_ready::RESIDENT[7];
    // Part 0 is a plain part: the alternate block is resident as well.
    EXPECT_TRUE(g.combat.loaded.resident_tiles.contains(alternate.first));
    const input::Input right{input::mask(input::Button::Right), 0};
    for (std::uint64_t t = 0; t < 1200 && g.stage.part == 0; ++t) g.tick(right);
    ASSERT_EQ(g.stage, (StageId{1, 1, 1}));
    for (int t = 0; t < 10; ++t) g.tick(right);

    const game::Game plain = support::fresh_game({1, 1, 1});
    const auto& loaded_art = g.combat.loaded;
    ASSERT_TRUE(plain.combat.loaded.resident_tiles.contains(alternate.first));
    EXPECT_FALSE(loaded_art.resident_tiles.contains(alternate.first));
    EXPECT_EQ(loaded_art.alternate_tiles, plain.combat.loaded.alternate_tiles);
    ASSERT_TRUE(loaded_art.alternate_tiles.contains(alternate.first));
    EXPECT_EQ(loaded_art.alternate_tiles.at(alternate.first).bytes,
              plain.combat.loaded.resident_tiles.at(alternate.first).bytes);
    combat::TileStore resident = plain.combat.loaded.resident_tiles;
    resident.erase(alternate.first);
    EXPECT_EQ(loaded_art.resident_tiles, resident);
}

TEST(GameLoading, PartAndRoundOutsideTheSubstageAreRefused) {
    const auto& image = support::game_image();
    struct Case {
        StageId stage;
        std::string message;
    };
    const Case cases[] = {
        {{1, 1, 2}, "1-1 part 2: substage has 2 parts"},
        {{1, 1, 5}, "1-1 part 5: substage has 2 parts"},
        {{1, 2, 3}, "1-2 part 3: substage has 3 parts"},
        // Round 0 reaches the loader; its index wraps like a byte.
        {{0, 1, 0}, "round index 255 outside 7 rounds"},
        {{8, 1, 0}, "round index 7 outside 7 rounds"},
    };
    for (const auto& c : cases) {
        const auto g = game::Game::load_stage(image, c.stage);
        ASSERT_FALSE(g) << c.message;
        EXPECT_EQ(g.error(), c.message);
    }
    EXPECT_TRUE(game::Game::load_stage(image, {1, 1, 1}));
}

}  // namespace

namespace {

std::uint32_t spawn_code_at(const std::vector<std::uint8_t>& image, StageId stage) {
    const auto list = play::spawns::object_selection(image, stage);
    if (!list) throw std::runtime_error(list.error());
    return static_cast<std::uint32_t>(*list + play::spawns::GROUPS_SIZE + 6);
}

TEST(GameLoading, EachFailingStepEndsInItsOwnMessage) {
    struct Case {
        const char* step;
        std::function<void(std::vector<std::uint8_t>&)> patch;
        StageId stage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"sections", [](auto& im) { support::put_word(im, 0x688A, 0); }, {1, 1, 0}, "round index 0 outside 0 rounds"},
        {"assets", [](auto& im) { support::put_word(im, stage::id::PALETTE_ROUTINES, 0x0A02); }, {1, 1, 0},
         "palette routine $0a02 is not interpreted"},
        {"combat", [](auto& im) { support::put_word(im, spawn_code_at(im, {1, 1, 0}), 0x0101); }, {1, 1, 0},
         "unsupported object type $101"},
        // Assets are extracted before combat, whatever the parts.
        {"assets before combat",
         [](auto& im) {
             support::put_word(im, spawn_code_at(im, {1, 1, 0}), 0x0101);
             support::put_word(im, stage::id::PALETTE_ROUTINES, 0x0A02);
         },
         {1, 1, 1}, "palette routine $0a02 is not interpreted"},
        // The stage data checks the scroll routine while the assets are
        // extracted, so it fails there, before the combat state.
        {"scroll routine",
         [](auto& im) {
             support::put_word(im, spawn_code_at(im, {1, 1, 0}), 0x0101);
             support::put_word(im, stage::id::SCROLL_ROUTINES, 0x1234);
         },
         {1, 1, 0}, "unknown scroll routine $1234"},
        // Loading part 1 extracts part 0 too, and the lowest part's failure wins.
        {"combat of another part",
         [](auto& im) {
             support::put_word(im, spawn_code_at(im, {1, 1, 0}), 0x0101);
             support::put_word(im, spawn_code_at(im, {1, 1, 1}), 0x0102);
         },
         {1, 1, 1}, "unsupported object type $101"},
        {"player assets", [](auto& im) { support::put_word(im, 0x23AE0, 0); }, {1, 1, 0},
         "player DMA record outside transfer table"},
        {"stage objects", [](auto& im) { support::put_long(im, 0x27178, 0x00FFFFF0); }, {1, 1, 0},
         "truncated ROM word at $fffff0"},
        {"font", [](auto& im) { support::put_word(im, 0x3BFFA, 90); }, {1, 1, 0}, "frame tile outside HUD art"},
        {"status display", [](auto& im) { support::put_word(im, 0xA426, 1); }, {1, 1, 0},
         "HUD lives box is not 1x1"},
    };
    for (const auto& c : cases) {
        auto image = support::game_image();
        c.patch(image);
        support::force_release_crc(image);
        const auto g = game::Game::load_stage(image, c.stage);
        ASSERT_FALSE(g) << c.step;
        EXPECT_EQ(g.error(), c.message) << c.step;
    }
}

// What play reads only when it gets there (the boss art and final arena the
// swordsman's fight loads, another part's stage objects) is read at load: a
// damaged image is refused with the reader's own message, for every part of
// the substage, and substages that never read it still load.
TEST(GameLoading, WhatPlayReadsLaterIsReadAtLoad) {
    const auto stages = support::stage::default_stages();
    const auto boss_part = static_cast<std::uint8_t>(stages.rounds[6].substages[2].parts.size() - 1);
    // The list of boss-art set 8, the swordsman's second phase.
    const auto second_phase_list = [](const std::vector<std::uint8_t>& im) {
        const auto table = rom::pointer(im, 0x8000C);
        const auto entry = rom::pointer(im, *table + 4 * 8);
        return *rom::pointer(im, *entry + 4);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> patch;
        StageId stage;
        std::string message;  // empty: it loads
    };
    const std::vector<Case> cases = {
        {"final arena map one row short", [](auto& im) { im[0x406FA + 3] = 0xFF; }, {7, 3, boss_part},
         "short plane map at $0406fa"},
        {"the same, another part of the substage", [](auto& im) { im[0x406FA + 3] = 0xFF; }, {7, 3, 0},
         "short plane map at $0406fa"},
        {"the same, a substage without the swordsman", [](auto& im) { im[0x406FA + 3] = 0xFF; }, {1, 1, 0}, ""},
        {"second phase art past the tile set",
         [&](auto& im) { support::put_word(im, second_phase_list(im), 0x07FF); },
         {7, 3, boss_part}, fmt::format("7-3 part {}: invalid tile transfer boss $03", boss_part)},
        {"another part's stage objects",
         [](auto& im) { support::put_long(im, *rom::pointer(im, 0x27178) + 4, 0x00FFFFF0); },
         {1, 1, 0}, "truncated ROM word at $fffff0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = support::game_image();
        c.patch(image);
        support::force_release_crc(image);
        const auto g = game::Game::load_stage(image, c.stage);
        if (c.message.empty()) {
            EXPECT_TRUE(g) << g.error();
        } else {
            ASSERT_FALSE(g);
            EXPECT_EQ(g.error(), c.message);
        }
    }
}

// A door part's door data is read when the part is loaded: the entrance, the
// exit door's anchor and each door's explosion.
TEST(GameLoading, DoorChecksReadEachDoorThePartOpens) {
    stage::sections::Section entrance;
    entrance.flags = game::doors::ENTRANCE_FLAG;
    stage::sections::Section exit;
    exit.mode = game::doors::EXIT_DOOR_MODE;
    struct Case {
        const char* what;
        std::size_t size;  // of a zero-filled image
        const stage::sections::Section& section;
        std::uint8_t part;
        std::string message;  // empty: it passes
    };
    const Case cases[] = {
        {"no door", 0x100, {}, 0, ""},
        {"entrance past the image", game::doors::DOOR_TABLE + 1, entrance, 0, "truncated ROM word at $03999e"},
        // Zero bytes never end the metatile list: it runs to the image's end.
        {"entrance explosion's list", game::doors::DOOR_TABLE + 16, entrance, 0, "truncated ROM byte at $0399ae"},
        {"exit anchor", game::doors::DOOR_TABLE + 5, exit, 0, "truncated ROM word at $0399a2"},
        {"exit anchor of part 3", game::doors::DOOR_TABLE + 13, exit, 3, "truncated ROM word at $0399aa"},
        {"exit explosion's list", game::doors::DOOR_TABLE + 16, exit, 1, "truncated ROM word at $0399ae"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> image(c.size);
        const auto checked = game::doors::Door::check(image, {1, 2, c.part}, c.section);
        if (c.message.empty()) {
            EXPECT_TRUE(checked) << checked.error();
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error(), c.message);
        }
    }
}

TEST(GameLoading, ADoorWordPastTheImageIsNamed) {
    stage::sections::Section door_part;
    door_part.flags = game::doors::ENTRANCE_FLAG;
    const std::vector<std::uint8_t> short_image(game::doors::DOOR_TABLE + 1);
    const auto door = game::doors::Door::entrance(short_image, {1, 2, 1}, door_part);
    ASSERT_FALSE(door);
    EXPECT_EQ(door.error(), "truncated ROM word at $03999e");
    const auto part_3 = game::doors::Door::entrance(std::vector<std::uint8_t>(game::doors::DOOR_TABLE + 9), {1, 2, 3},
                                                    door_part);
    ASSERT_FALSE(part_3);
    EXPECT_EQ(part_3.error(), "truncated ROM word at $0399a6");
    // Without the flag nothing is read.
    const auto none = game::doors::Door::entrance(short_image, {1, 2, 1}, {});
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

}  // namespace
