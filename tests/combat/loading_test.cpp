// A part's combat state as it loads from a builder image: the art groups'
// bases, the three tile stores, the weapons, the shield and the per-part
// values, and every message a bad image ends in.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "cart/compression.hpp"
#include "cart/stage/sections.hpp"
#include "combat/combat.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat_ready.hpp"
#include "support/cart/presets/game.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/cart/presets/video.hpp"

namespace {

using Image = std::vector<std::uint8_t>;
using stage::id::StageId;
namespace cr = support::combat_ready;

const Image& ready() { return support::preset_image("combat-ready"); }

combat::Combat load(const Image& image, StageId id) {
    auto c = combat::Combat::load_stage(image, id);
    EXPECT_TRUE(c) << c.error();
    return c ? std::move(*c) : combat::Combat{};
}

render::Tile tile_of(const std::vector<std::uint8_t>& bytes, std::size_t k) {
    render::Tile t;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(32 * k), 32, t.bytes.begin());
    return t;
}

// Expects the block's tiles in the store.
void expect_block(const combat::TileStore& store, const cr::Block& b, const char* what) {
    const auto bytes = cr::block_tiles(b);
    for (std::size_t k = 0; k < b.count; ++k) {
        const auto found = store.find(b.first + k);
        ASSERT_NE(found, store.end()) << what << " tile " << b.first + k;
        EXPECT_EQ(found->second, tile_of(bytes, k)) << what << " tile " << b.first + k;
    }
}

std::uint32_t pointer_at(const Image& image, std::size_t at) { return *rom::pointer(image, at); }

// The address of the graphics group list of an object code.
std::uint32_t group_list(const Image& image, std::uint16_t code) {
    const std::uint32_t art = pointer_at(image, 0x80008);
    const std::uint32_t record = *rom::raw_pointer(image, std::size_t{pointer_at(image, art)} + code);
    return pointer_at(image, std::size_t{record} + pointer_at(image, std::size_t{art} + 4));
}

// A run of `n` zero bytes the mapping table can reach.
std::uint32_t zeros(const Image& image, std::size_t n) {
    std::size_t run = 0;
    for (std::size_t at = rom::SPRITE_MAPPINGS + 2 * rom::SPRITE_MAPPING_COUNT; at < image.size(); ++at) {
        run = image[at] == 0 ? run + 1 : 0;
        if (run == n) return static_cast<std::uint32_t>(at + 1 - n);
    }
    ADD_FAILURE() << "no zero run";
    return 0;
}

TEST(LoadStage, GroupBasesFollowTheGroupsTileCounts) {
    // 1-1 part 0 holds groups $10 (16 tiles) and $14 (8); part 1 the samurai
    // ($B4, 8 tiles), whose base the leader shares, then $10.
    EXPECT_EQ(load(ready(), {1, 1, 0}).loaded.graphics_bases, (enemies::ctx::GraphicsBases{{0x10, 0x2300}, {0x14, 0x2310}}));
    EXPECT_EQ(load(ready(), {1, 1, 1}).loaded.graphics_bases,
              (enemies::ctx::GraphicsBases{{0x10, 0x2308}, {0xB4, 0x2300}, {0xB8, 0x2300}}));
    EXPECT_TRUE(load(ready(), {1, 3, 0}).loaded.graphics_bases.empty());

    // Four groups are read even when the list has a fifth.
    Image five = ready();
    const auto list = static_cast<std::uint32_t>(*play::spawns::object_selection(five, {1, 1, 0}));
    for (std::uint32_t g = 0; g < 5; ++g) {
        support::put_word(five, list + 8 * g, 0);
        support::put_word(five, list + 8 * g + 6, static_cast<std::uint16_t>(g % 2 == 0 ? 0x10 : 0x14));
    }
    support::put_word(five, list + 8 * 4 + 6, 0xB4);
    const auto c = load(five, {1, 1, 0});
    EXPECT_EQ(c.loaded.graphics_bases, (enemies::ctx::GraphicsBases{{0x10, 0x2300 + 16 + 8}, {0x14, 0x2300 + 16 + 8 + 16}}));
}

TEST(LoadStage, TileStores) {
    const auto c = load(ready(), {1, 1, 0});
    for (std::size_t i = 0; i + 1 < cr::RESIDENT.size(); ++i) expect_block(c.loaded.resident_tiles, cr::RESIDENT[i], "resident");
    expect_block(c.loaded.alternate_tiles, cr::RESIDENT[7], "alternate");
    EXPECT_EQ(c.loaded.alternate_tiles.size(), 2u);
    // The alternate block is resident too, but a later block replaced its second tile.
    EXPECT_EQ(c.loaded.resident_tiles.at(0x480), tile_of(cr::block_tiles(cr::RESIDENT[7]), 0));
    for (std::size_t i = 0; i < 3; ++i) expect_block(c.loaded.resident_tiles, cr::FIXED[i], "fixed");
    expect_block(c.loaded.resident_tiles, cr::FIXED[3], "last block");
    EXPECT_FALSE(c.loaded.resident_tiles.contains(cr::FIXED[4].first));
    // The HUD's art at $3BFFA, over the hero's tiles.
    const auto hud = support::video::tiles_of(support::video::HUD_ART_COUNT, support::video::hud_art_pixel);
    for (std::size_t k = 0; k < support::video::HUD_ART_COUNT; ++k)
        EXPECT_EQ(c.loaded.resident_tiles.at(support::video::HUD_ART_FIRST + k), tile_of(hud, k)) << k;
    expect_block(c.loaded.powered_tiles, cr::POWERED, "powered");
    EXPECT_EQ(c.loaded.powered_tiles.size(), 2u);
    // The hero's resident block (tiles 1..100).
    EXPECT_TRUE(c.loaded.resident_tiles.contains(1));
    EXPECT_TRUE(c.loaded.resident_tiles.contains(100));

    // Mode bit 7 (2-1) takes the other last block.
    const auto horse = load(ready(), {2, 1, 0});
    expect_block(horse.loaded.resident_tiles, cr::FIXED[4], "last block, bit 7");
    EXPECT_FALSE(horse.loaded.resident_tiles.contains(cr::FIXED[3].first));

    // A boss part (mode bit 12) keeps the alternate art out of the resident store.
    const auto boss = load(ready(), {1, 3, 0});
    expect_block(boss.loaded.alternate_tiles, cr::RESIDENT[7], "boss alternate");
    EXPECT_FALSE(boss.loaded.resident_tiles.contains(0x480));
}

// Mode bit 13 without bit 12, on a part that is no boss part: the alternate
// art goes to its own store only, while the part keeps its spawns and every
// other block as the plain part loads them.
TEST(LoadStage, ModeBit13AloneKeepsTheAlternateArtOutOfTheResidentStore) {
    const StageId id{1, 1, 0};
    Image image = ready();
    const auto sections = stage::sections::sections(image, 0, 0);
    ASSERT_TRUE(sections);
    ASSERT_EQ((*sections)[0].mode, 0);
    support::put_word(image, (*sections)[0].address + 2 * 7, 0x2000);
    const auto plain = load(ready(), id);
    const auto c = load(image, id);

    expect_block(c.loaded.alternate_tiles, cr::RESIDENT[7], "alternate");
    EXPECT_EQ(c.loaded.alternate_tiles, plain.loaded.alternate_tiles);
    // The alternate block's first tile (its second is a later block's in
    // both parts) is missing from the resident store, and only that.
    ASSERT_TRUE(plain.loaded.resident_tiles.contains(0x480));
    EXPECT_FALSE(c.loaded.resident_tiles.contains(0x480));
    combat::TileStore resident = plain.loaded.resident_tiles;
    resident.erase(0x480);
    EXPECT_EQ(c.loaded.resident_tiles, resident);
    EXPECT_EQ(c.loaded.powered_tiles, plain.loaded.powered_tiles);

    ASSERT_FALSE(plain.lists.spawns.empty());
    EXPECT_EQ(c.lists.spawns, plain.lists.spawns);
    EXPECT_EQ(c.lists.enemies.size(), plain.lists.spawns.size());
    EXPECT_EQ(c.front_layer, plain.front_layer);
}

TEST(LoadStage, WeaponsShieldAndPartValues) {
    const auto c = load(ready(), {1, 1, 0});
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c.weapons.spread_velocities[i],
                  (std::pair{std::int32_t{cr::SPREAD_WORDS[2 * i]} * 16, std::int32_t{cr::SPREAD_WORDS[2 * i + 1]} * 16}));
    }
    // Unsigned: $FFF0 is 0xFFF00, never negative.
    EXPECT_EQ(c.weapons.spread_velocities[7].first, 0xFFF00);
    EXPECT_EQ(c.weapons.directions, cr::direction_words());
    EXPECT_EQ(c.weapons.ninjutsu, cr::NINJUTSU_COUNT);
    EXPECT_EQ(c.weapons.ninjutsu_start, cr::NINJUTSU_COUNT);
    Image three = ready();
    three[combat::weapons::NINJUTSU_COUNT] = 3;
    const auto w = combat::weapons::PlayerWeapons::load(three);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ((std::pair{w->ninjutsu, w->ninjutsu_start}), (std::pair{std::uint8_t{3}, std::uint8_t{3}}));
    // Shorter than the constants: the first read past the end.
    const auto cut = combat::weapons::PlayerWeapons::load(std::span(ready()).first(0x24EA0));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "truncated ROM word at $024ea0");
    EXPECT_EQ(c.weapons.sword.state, combat::weapons::NO_SWING);
    EXPECT_EQ(c.weapons.mode, combat::weapons::MODE_AUTOMATIC);
    EXPECT_FALSE(c.weapons.pose);

    // The shield's transfer at $2454A: one tile's 16 words.
    const std::uint32_t t = ninjutsu_fx::art::SHIELD_TRANSFERS;
    const std::size_t source = 2 * (std::size_t{ready()[t + 3]} << 16 | *rom::word(ready(), t + 4));
    ASSERT_EQ(c.shield.tiles.size(), 1u);
    EXPECT_EQ(*rom::word(ready(), t + 6), 32 * cr::SHIELD_TILE);
    EXPECT_TRUE(std::equal(c.shield.tiles.at(cr::SHIELD_TILE).bytes.begin(), c.shield.tiles.at(cr::SHIELD_TILE).bytes.end(),
                           ready().begin() + static_cast<std::ptrdiff_t>(source)));
    std::vector<std::uint16_t> ids;
    for (const auto& [id, pieces] : c.shield.mappings) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{98, 99, 134, 135}));

    // Level 0's lives and health and the first starting shuriken count.
    namespace tables = support::game_tables;
    EXPECT_EQ(c.status.lives, tables::LIVES[0][0]);
    EXPECT_EQ(c.status.health, tables::LIVES[0][1]);
    EXPECT_EQ(c.status.full_health, tables::LIVES[0][1]);
    EXPECT_EQ(c.status.shurikens, tables::AMMO[0]);
    EXPECT_EQ(c.status.full_shurikens, tables::AMMO[0]);

    EXPECT_EQ(c.pending.contact_result, play::hits::HIT_NONE);
    EXPECT_EQ(c.pending.contact_word, 0);
    EXPECT_EQ(c.push_state, combat::PUSH_OFF);
    EXPECT_EQ(c.status.riding, 2);
    EXPECT_EQ(c.input.view_width, 320u);
    EXPECT_EQ(c.input.view_left, 0);
    EXPECT_EQ(c.input.view_right, 0x7FFFFFFF);
    EXPECT_EQ(c.input.player_mapping_index, 1u);
    EXPECT_EQ(c.pending.object_contact.kind, play::hits::HitCandidate::NONE);
    EXPECT_EQ(c.pending.player_hit, (std::array<std::optional<std::size_t>, 2>{}));
    EXPECT_EQ(c.activation_counter, 0u);
    EXPECT_EQ(c.front_layer, 0);
    EXPECT_EQ(load(ready(), {2, 1, 1}).front_layer, 0);
    EXPECT_EQ(c.drip_state, play::ambient::DripState{});
}

TEST(LoadStage, DripRuleSetFromSectionWord14) {
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {{4, 1}, {8, 2}, {16, 3}, {0, 0}, {12, 0}};
    for (const auto& [word, rule_set] : cases) {
        Image image = ready();
        const auto sections = stage::sections::sections(image, 0, 0);
        ASSERT_TRUE(sections);
        support::put_word(image, (*sections)[1].address + 2 * 14, word);
        EXPECT_EQ(load(image, {1, 1, 1}).drip_state.rule_set, rule_set) << word;
    }
}

TEST(LoadStage, BadImagesEndInAMessageAndNoCombat) {
    const Image& base = ready();
    const std::uint32_t resident_table = pointer_at(base, 0x8001C);
    const std::uint32_t first_block = pointer_at(base, resident_table);
    const std::uint32_t powered_block = pointer_at(base, pointer_at(base, 0x80000) + 4);
    const std::uint32_t group_10 = group_list(base, 0x10);
    const std::uint32_t art = pointer_at(base, 0x80008);
    const std::uint32_t record_10 = *rom::raw_pointer(base, std::size_t{pointer_at(base, art)} + 0x10);
    const std::uint32_t list_offset = pointer_at(base, std::size_t{art} + 4);

    struct Case {
        const char* name;
        std::function<void(Image&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"mapping 859", [](Image& im) {
             support::put_word(im, rom::SPRITE_MAPPINGS + 2 * 859, static_cast<std::uint16_t>(zeros(im, 4 + 6 * 80) - rom::SPRITE_MAPPINGS));
         }, "combat mapping $35b does not load"},
        {"player frame 5", [](Image& im) { support::put_word(im, combat::PLAYER_MAPPINGS + 4 * 5, 959); },
         "player mapping $3bf does not load"},
        {"group base", [&](Image& im) { support::put_word(im, group_10 + 10, 0xFFFC); }, "object graphics base overflow"},
        {"group end", [&](Image& im) { support::put_long(im, record_10 + list_offset, zeros(im, 4 * 257)); },
         "unterminated object graphics group"},
        {"2049 tiles", [&](Image& im) { support::put_word(im, first_block, 2047); }, "combat resident art exceeds VRAM"},
        {"resident count", [&](Image& im) { support::put_word(im, first_block + 2, 5); }, "truncated combat resident art"},
        {"powered count", [&](Image& im) { support::put_word(im, powered_block + 2, 5); },
         "truncated powered resident art"},
        {"shield register", [](Image& im) { im[ninjutsu_fx::art::SHIELD_TRANSFERS + 2] = 0x96; },
         "invalid ninjutsu DMA record"},
        {"shield source", [](Image& im) { im[ninjutsu_fx::art::SHIELD_TRANSFERS + 3] = 0x7F; }, "ninjutsu DMA outside ROM"},
    };
    for (const Case& c : cases) {
        Image image = base;
        c.change(image);
        const auto loaded = combat::Combat::load_stage(image, {1, 1, 0});
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), c.message) << c.name;
    }

    // A block ending exactly at tile 2048 loads.
    Image edge = base;
    support::put_word(edge, first_block, 2046);
    EXPECT_TRUE(combat::Combat::load_stage(edge, {1, 1, 0}));

    // The decompressor's message passes unchanged.
    Image broken = base;
    broken[first_block + 4] = 0xFF;
    broken[first_block + 5] = 0xFF;
    broken[first_block + 6] = 0xFF;
    const auto decoded = assets::corlith(broken, first_block + 4, 0x10000);
    ASSERT_FALSE(decoded);
    const auto loaded = combat::Combat::load_stage(broken, {1, 1, 0});
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), decoded.error());

    // An image cut short fails in the first read past its end.
    Image short_image(base.begin(), base.begin() + 0x6000);
    const auto cut = combat::Combat::load_stage(short_image, {1, 1, 0});
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("truncated ROM")) << cut.error();
}

}  // namespace
