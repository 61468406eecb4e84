/*
 * Builds `art_pack::Manifest` values in code and checks the exact text `write_manifest` gives for
 * them. That text uses two-space indentation with each member and element on its own line, fixed
 * key order and no final newline. It leaves out an empty player-sheet list and an absent baseline,
 * and it escapes quotes in strings. The text is then fed back through `read_manifest` to show that
 * writing and reading return an equal manifest.
 */
#include <gtest/gtest.h>

#include <string>

#include "art_pack/manifest.hpp"

namespace {

// One manifest reaching every writer branch: a name with quotes, full palettes whose colour i of
// line l is {l, i, 255}, and three cells. The cells are one without a baseline, one flipped with
// 64 baseline pixels, and one with an empty baseline.
art_pack::Manifest sample() {
    art_pack::Manifest m;
    m.version = 1;
    m.name = "Forest \"deluxe\"";
    art_pack::Sheet sheet;
    sheet.file = "tiles/forest.png";
    sheet.width = 16;
    sheet.height = 8;
    for (std::size_t l = 0; l < 4; ++l) {
        for (std::size_t i = 0; i < 16; ++i) {
            sheet.palettes[l][i] = render::Color{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(i), 255};
        }
    }
    art_pack::Cell plain;
    // A 64-character tile value.
    plain.tile = std::string(62, '0') + "1f";
    plain.line = 2;
    plain.x = 8;
    art_pack::Cell painted = plain;
    painted.flip_x = true;
    painted.baseline = std::vector<art_pack::Rgba>(64, art_pack::Rgba{1, 2, 3, 255});
    art_pack::Cell empty_baseline = plain;
    empty_baseline.baseline = std::vector<art_pack::Rgba>{};
    sheet.cells = {plain, painted, empty_baseline};
    m.sheets.push_back(sheet);
    art_pack::player::PlayerSheet player;
    player.file = "player.png";
    player.width = 32;
    player.height = 48;
    player.left = -16;
    player.top = -48;
    player.frames = {0, 7, 201};
    player.palette[3] = render::Color{9, 9, 9};
    m.player_frames.push_back(player);
    return m;
}

TEST(ManifestWriter, WritesTheBareManifestInItsFixedForm) {
    art_pack::Manifest m;
    m.version = 1;
    m.name = "Bare";
    // An empty sheet list is still written as "sheets": [], while an empty player-sheet list is
    // left out.
    EXPECT_EQ(art_pack::write_manifest(m), "{\n  \"version\": 1,\n  \"name\": \"Bare\",\n  \"sheets\": []\n}");
}

TEST(ManifestWriter, PutsEveryMemberAndElementOnALineInKeyOrder) {
    const std::string text = art_pack::write_manifest(sample());
    EXPECT_FALSE(text.ends_with('\n'));
    // A colour of a sheet palette, five levels deep: one channel a line.
    EXPECT_NE(text.find("          [\n            3,\n            15,\n            255\n          ]"), std::string::npos);
    // The frame list of a player sheet.
    EXPECT_NE(text.find("\"frames\": [\n        0,\n        7,\n        201\n      ]"), std::string::npos);
    // Finds each key after the position of the one before it, so it holds only when all the keys
    // appear in the given order after `from`.
    const auto in_order = [&](std::initializer_list<std::string> keys, std::size_t from) {
        std::size_t at = from;
        for (const auto& key : keys) {
            const auto found = text.find("\"" + key + "\": ", at);
            if (found == std::string::npos) return false;
            at = found;
        }
        return true;
    };
    EXPECT_TRUE(in_order({"version", "name", "sheets", "player_frames"}, 0));
    EXPECT_TRUE(in_order({"file", "width", "height", "palettes", "cells"}, text.find("\"sheets\"")));
    EXPECT_TRUE(in_order({"tile", "line", "x", "y", "flip_x", "flip_y"}, text.find("\"cells\"")));
    EXPECT_TRUE(in_order({"file", "width", "height", "left", "top", "frames", "palette"}, text.find("\"player_frames\"")));
    // The first cell has no baseline but both flags; the third an empty one.
    const std::string first_cell = text.substr(text.find("\"tile\""), text.find('}', text.find("\"tile\"")) - text.find("\"tile\""));
    EXPECT_EQ(first_cell.find("\"baseline\""), std::string::npos);
    EXPECT_NE(first_cell.find("\"flip_x\": false"), std::string::npos);
    EXPECT_NE(first_cell.find("\"flip_y\": false"), std::string::npos);
    EXPECT_NE(text.find("\"baseline\": []"), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"Forest \\\"deluxe\\\"\""), std::string::npos);
}

TEST(ManifestWriter, ReadingTheTextBackGivesTheSameManifest) {
    const art_pack::Manifest full = sample();
    const auto read = art_pack::read_manifest(art_pack::write_manifest(full));
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, full);

    art_pack::Manifest without_players = full;
    without_players.player_frames.clear();
    const std::string text = art_pack::write_manifest(without_players);
    // With no player sheets, the "player_frames" key is not written at all.
    EXPECT_EQ(text.find("player_frames"), std::string::npos);
    const auto again = art_pack::read_manifest(text);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, without_players);

    art_pack::Manifest odd;
    odd.version = 7;
    // The length argument keeps the embedded NUL, which the pointer-only constructor would stop
    // at. Version 7 reads back because `read_manifest` does not check the version.
    odd.name = std::string("nul\0tab\t", 8);
    const auto odd_back = art_pack::read_manifest(art_pack::write_manifest(odd));
    ASSERT_TRUE(odd_back.has_value()) << odd_back.error();
    EXPECT_EQ(*odd_back, odd);
}

}  // namespace
