// The presets combine: any set of them builds one image, and every
// subsystem's loaders read their own data back from the combined image.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cart/assets/player_assets.hpp"
#include "cart/assets/stage_assets.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/id.hpp"
#include "sound/dac.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/sound.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/cart/presets/video.hpp"
#include "video/front_vdp.hpp"
#include "video/hud.hpp"
#include "video/render.hpp"
#include "video/text.hpp"

namespace {

using support::Cartridge;
using Image = std::vector<std::uint8_t>;
namespace video = support::video;

// The names come back in the order `support::presets()` registers them, and `all_reversed` below
// relies on that order.
std::vector<std::string> preset_names() {
    std::vector<std::string> out;
    for (const auto* p : support::presets()) out.push_back(p->name);
    return out;
}

// The presets that write the hero's animation tables differently: the
// movement scenarios' tables replace the player preset's, never join them
// (the front end's presets read the hero's resident tiles as the title logo; the
// ending and the screens over a game build on the game).
bool alternatives(const std::string& a, const std::string& b) {
    // The presets whose hero tables clash with "movement"; pairs within this set are expected to
    // combine.
    const std::set<std::string> hero{"player",  "player-frames", "combat-ready", "game",    "front",
                                     "ending",  "cinema",        "attract",      "ninjutsu", "round-screens",
                                     "game-screens"};
    // The test is symmetric, so the clash is expected whichever of the two presets is applied
    // first.
    return (a == "movement" && hero.contains(b)) || (b == "movement" && hero.contains(a));
}

// Applies the names in order to one fresh cartridge; any exception a preset throws reaches the
// caller, which is how the tests below detect clashes.
Cartridge applied(const std::vector<std::string>& names) {
    Cartridge cart;
    for (const auto& name : names) cart.preset(name);
    return cart;
}

// Applying a preset twice must leave the same bytes as applying it once. Pairs that are not
// alternatives are tried once each, with a before b in name order. Alternative pairs are tried in
// both orders and must fail on the same address, naming the later preset first.
TEST(Presets, EveryPairCombinesExceptTheHeroTableAlternatives) {
    const auto names = preset_names();
    for (const auto& a : names) {
        EXPECT_EQ(applied({a, a}).raw(), applied({a}).raw()) << a << " applied twice";
        for (const auto& b : names) {
            if (a == b) continue;
            if (!alternatives(a, b)) {
                if (b < a) continue;  // the order makes no difference to a clash
                EXPECT_NO_THROW(applied({a, b})) << a << " + " << b;
                continue;
            }
            // For example, a = "movement" and b = "player" must throw "$0235f6 written twice
            // (preset \"player\" after \"movement\")".
            try {
                applied({a, b});
                ADD_FAILURE() << a << " + " << b << ": no clash";
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()), "cartridge builder: $0235f6 written twice (preset \"" + b +
                                                     "\" after \"" + a + "\")");
            }
        }
    }
}

// Tables that presets share accept identical repeats and let an explicit entry win over a default
// one, but any other second write throws a `logic_error` with a message for that kind of table.
TEST(Presets, SharedTablesMergeAndStillRefuseClashes) {
    const support::ColourLine a{1, 2, 3}, b{4, 5, 6};
    Cartridge cart;
    cart.default_colour_line(3, a).colour_line(3, b).default_colour_line(3, a);  // the preset's own line stands
    // Writing b twice merges, and the later default a does not displace it.
    cart.colour_line(4, b).colour_line(4, b).default_colour_line(4, a);
    const Image image = cart.raw();
    for (std::uint32_t id : {3u, 4u}) EXPECT_EQ(image[0x42062 + 32 * id + 1], 4) << id;

    const std::vector<std::uint8_t> mapping{0, 1, 0, 2, 0, 0, 0, 1, 0, 1};
    const std::uint32_t at = cart.sprite_mapping(900, mapping);
    // Registering identical bytes again under id 900 merges and returns the first address.
    EXPECT_EQ(cart.sprite_mapping(900, mapping), at);
    EXPECT_EQ(at, 0x439A2u);  // right after the 960 offsets

    const std::uint32_t table = cart.art_table(0x10, 32);
    // Asking again for a smaller table in the same bank returns the 32-entry table; a larger
    // request fails, as one of the cases below shows.
    EXPECT_EQ(cart.art_table(0x10, 4), table);
    // The repeated +8 entry with the same pointer merges, and +12 fills a slot that was still
    // free.
    cart.art_table_entry(0x10, 8, 0xC1000).art_table_entry(0x10, 8, 0xC1000).art_table_entry(0x10, 12, 0xC2000);
    // The long at $80010 holds bank $10's table address.
    EXPECT_EQ(support::stage::long_at(cart.raw(), 0x80010), table);
    EXPECT_EQ(support::stage::long_at(cart.raw(), table + 12), 0xC2000u);

    struct Case {
        const char* what;
        std::function<void(Cartridge&)> write;
        std::string message;
    };
    // Each case expects a `logic_error` whose text names the table kind and the clashing key.
    const Case cases[] = {
        {"two presets' own lines", [&](Cartridge& c) { c.colour_line(4, a); }, "cartridge builder: colour line 4 written twice"},
        {"two whole tables", [&](Cartridge& c) { c.default_colour_line(3, b); }, "cartridge builder: colour line 3 written twice"},
        {"a line over other bytes", [&](Cartridge& c) { c.colour_line(5, a); }, "cartridge builder: $042102 written twice"},
        {"another mapping", [&](Cartridge& c) { c.sprite_mapping(900, std::vector<std::uint8_t>{0, 0, 0, 0}); },
         "cartridge builder: sprite mapping 900 written twice"},
        {"a mapping past the table", [&](Cartridge& c) { c.sprite_mapping(960, mapping); }, "cartridge builder: no sprite mapping 960"},
        {"another bank pointer", [&](Cartridge& c) { c.art_bank(0x10, 0xC4000); }, "cartridge builder: art bank $10 written twice"},
        {"a larger table", [&](Cartridge& c) { c.art_table(0x10, 33); }, "cartridge builder: art bank $10 holds 32 entries, not 33"},
        {"another entry", [&](Cartridge& c) { c.art_table_entry(0x10, 8, 0xC3000); }, "cartridge builder: art bank $10 entry +8 written twice"},
        {"past the table", [&](Cartridge& c) { c.art_table_entry(0x10, 128, 0); }, "cartridge builder: art bank $10 has no entry at +128"},
        {"a table never asked for", [&](Cartridge& c) { c.art_table_entry(0x14, 0, 0); }, "cartridge builder: art bank $14 has no entry at +0"},
    };
    cart.word(0x42102, 7);
    for (const auto& c : cases) {
        // Every case starts from the same copy, so no case sees the writes of another.
        Cartridge copy = cart;
        try {
            c.write(copy);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

// A test's own variant of a preset stands in for it under the presets that
// apply it by name ("game" applies "sound" through several of its own).
TEST(Presets, AVariantAppliedAsAPresetStandsInForIt) {
    support::sound::Sound sound = support::sound::default_sound();
    // Giving music $82 a timing of 7 makes the variant's bytes differ from the stock "sound"
    // preset, so the test can tell which of the two "game" ended up with.
    sound.music[0x82].timing = 7;
    const auto variant = [&](Cartridge& c) { support::sound::write_sound(c, sound); };
    Cartridge cart;
    // `preset_as` registers the variant under the name "sound"; when "game" later applies "sound"
    // by name, it neither rewrites those bytes nor reports a clash.
    cart.preset_as("sound", variant);
    EXPECT_NO_THROW(cart.preset("game"));
    const Image raw = cart.raw();
    EXPECT_NO_THROW(cart.preset("sound"));
    EXPECT_EQ(cart.raw(), raw) << "the preset counts as applied";
    // Follows the long at $6CE3C + 4 to a header and checks that its byte 4 holds the variant's
    // value, 7.
    const std::uint32_t header = support::stage::long_at(raw, 0x6CE3C + 4);
    EXPECT_EQ(raw[header + 4], 7);
    // Building the image from the sound value and the preset list must give the same image as the
    // cartridge built by hand.
    EXPECT_EQ(support::sound::image_with_presets(sound, {"game"}), cart.image());

    try {
        cart.preset_as("sound", variant);
        ADD_FAILURE() << "a second variant";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "cartridge builder: preset \"sound\" is applied already");
    }
    // An unknown name throws `invalid_argument`, which is kept apart from the `logic_error` that a
    // repeated preset throws.
    EXPECT_THROW(Cartridge{}.preset_as("no such preset", variant), std::invalid_argument);
}

// Colour line `id` as the combined image holds it: the font's palettes 0..7,
// the stage's table elsewhere.
support::ColourLine combined_line(std::size_t id) {
    if (id >= 8) return support::stage::default_stages().colour_lines.at(id);
    support::ColourLine line;
    for (unsigned i = 0; i < 16; ++i) line[i] = video::palette_word(static_cast<unsigned>(id), i);
    return line;
}

struct Combination {
    std::string name;
    std::vector<std::string> presets;
};

class CombinedImage : public ::testing::TestWithParam<Combination> {};

TEST_P(CombinedImage, EverySubsystemLoadsItsData) {
    // Each combination builds its image once, and every loader below must read its own data back
    // from that one image.
    const Image image = applied(GetParam().presets).image();

    // Every part of every stage, with the merged colour lines.
    const auto all = stage::id::all_substages(image);
    ASSERT_TRUE(all.has_value()) << all.error();
    std::size_t parts = 0;
    for (stage::id::StageId id : *all) {
        // `count` starts at 1, so part 0 always loads, and the loaded `data.parts` then sets how
        // many parts follow; for example, `parts = 3` loads parts 0, 1 and 2.
        for (std::size_t count = 1; id.part < count; ++id.part) {
            const auto a = assets::StageAssets::load_stage(image, id);
            ASSERT_TRUE(a.has_value()) << a.error();
            count = a->data.parts;
            ++parts;
        }
    }
    std::size_t described = 0;
    for (const auto& round : support::stage::default_stages().rounds)
        for (const auto& sub : round.substages) described += sub.parts.size();
    // The parts loaded must add up to the parts the default stages describe, so no part is skipped
    // and none is extra.
    EXPECT_EQ(parts, described);
    for (stage::id::StageId id : {stage::id::StageId{1, 1, 0}, stage::id::StageId{3, 2, 0}}) {
        const auto data = stage::data::StageData::load(image, id);
        ASSERT_TRUE(data.has_value()) << data.error();
        for (std::size_t k : {0u, 3u}) EXPECT_EQ(data->cram[k], combined_line(data->palette_ids[k])) << k;
    }

    // The front end's palettes, font and HUD.
    const auto set = front_vdp::palette_set(image, 2);
    ASSERT_TRUE(set.has_value()) << set.error();
    EXPECT_EQ((*set)[0], combined_line(7));
    const auto font = text::Font::load(image);
    ASSERT_TRUE(font.has_value()) << font.error();
    // Font colour 1 is palette 6's colour 11 passed through `orrisk_color`.
    EXPECT_EQ(font->colors[1], render::orrisk_color(video::palette_word(6, 11)));
    const auto hud = hud::Renderer::load(image);
    ASSERT_TRUE(hud.has_value()) << hud.error();
    // The HUD art count must equal the preset's `HUD_ART_COUNT` of $32, which is 50 tiles.
    EXPECT_EQ(hud->art.size(), video::HUD_ART_COUNT);

    // The hero's frames and tables, and the sound.
    const auto player = assets::player_assets::PlayerAssets::load(image);
    ASSERT_TRUE(player.has_value()) << player.error();
    EXPECT_EQ(player->frames.size(), 202u);
    const auto sounds = assets::player_assets::SoundAssets::load(image);
    ASSERT_TRUE(sounds.has_value()) << sounds.error();
    // The sound preset yields 28 music entries and 60 effects.
    EXPECT_EQ(sounds->music.size(), 28u);
    EXPECT_EQ(sounds->effects.size(), 60u);
    EXPECT_TRUE(sound::dac::Samples::load(image).has_value());
}

// Every preset but the movement scenarios', last registered first.
std::vector<std::string> all_reversed() {
    std::vector<std::string> names = preset_names();
    // "movement" clashes with the hero presets, so only the remaining presets are expected to
    // combine in any order.
    std::erase(names, "movement");
    std::reverse(names.begin(), names.end());
    return names;
}

// Three combinations run: "game" alone, "game"'s parts with "font" and "player" applied on their
// own, and every preset but "movement" in reverse registration order.
INSTANTIATE_TEST_SUITE_P(Presets, CombinedImage,
                         ::testing::Values(Combination{"Game", {"game"}},
                                           Combination{"StageHudFontPlayerSound",
                                                       {"stage", "hud", "font", "player", "sound", "player-frames"}},
                                           Combination{"AllReversed", all_reversed()}),
                         [](const ::testing::TestParamInfo<Combination>& param) { return param.param.name; });

}  // namespace
