/*
 * Builds manifest JSON text from small string helpers and checks how `art_pack::read_manifest` and
 * `art_pack::parse_manifest` answer it. Each result is tested with `has_value()` and `error()`.
 * The helpers nest: `manifest` wraps sheets and player sheets, `sheet` wraps palettes and cells,
 * and each takes an `extra` string spliced in before its closing brace so a test can add or repeat
 * a key. The tests cover how keys fill records, which keys may be left out, and the exact refusal
 * message for each bad type, length, range, unknown key or duplicate key. They also check that
 * every failure ends in a " at line L column C" location, that cut or corrupted text still fails
 * with a message, and that `parse_manifest` prefixes reader errors and checks version before name.
 */
#include <gtest/gtest.h>

#include <string>

#include "art_pack/manifest.hpp"

namespace {

// A 64-character tile value; the first test expects it back unchanged in `Cell::tile`.
const std::string TILE = std::string(64, '0');

// Joins `count` copies of `item` into a JSON array, so repeat("1", 3) gives "[1,1,1]" and a count
// of 0 gives "[]".
std::string repeat(const std::string& item, int count) {
    std::string out = "[";
    // The comma goes before every item except the first.
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

// The defaults give 16 colours of 3 channels and 4 palette lines, the lengths the reader accepts;
// the refusal cases pass other counts to provoke length messages.
std::string palette(int colours = 16, const std::string& colour = "[1,2,3]") { return repeat(colour, colours); }
std::string palettes(int lines = 4, const std::string& one = palette()) { return repeat(one, lines); }

// A cell holding every required key; `extra` must begin with a comma because it is appended after
// "y".
std::string cell(const std::string& extra = "", int line = 0) {
    return R"({"tile":")" + TILE + R"(","line":)" + std::to_string(line) + R"(,"x":0,"y":0)" + extra + "}";
}

// Fixed file, size and valid palettes; `cells` replaces the whole cells array and `extra` must
// begin with a comma.
std::string sheet(const std::string& cells = "[]", const std::string& extra = "") {
    return R"({"file":"tiles.png","width":8,"height":8,"palettes":)" + palettes() + R"(,"cells":)" + cells + extra +
           "}";
}

// A complete player sheet whose frames are 0 and 201, the ends of the range the player loader
// accepts.
std::string player(const std::string& extra = "") {
    return R"({"file":"p.png","width":8,"height":8,"left":-4,"top":-8,"frames":[0,201],"palette":)" + palette() +
           extra + "}";
}

// Version 1 is the only version `parse_manifest` accepts in the cases below, so this text passes
// both readers.
std::string manifest(const std::string& sheets = "[]", const std::string& players = "[]") {
    return R"({"version":1,"name":"Pack","sheets":)" + sheets + R"(,"player_frames":)" + players + "}";
}

// The message without its location suffix.
std::string reason(const std::string& message) {
    // Cuts at the last " at line ", so only the trailing location is removed; text without one
    // comes back whole.
    const auto at = message.rfind(" at line ");
    return at == std::string::npos ? message : message.substr(0, at);
}

// Every key is set, and the numbers sit at the edges of their types, so truncation or sign
// mistakes show up.
TEST(ManifestReader, FillsEveryRecordFromItsKeys) {
    std::string lines;
    for (int l = 0; l < 4; ++l) {
        std::string colours;
        // Colour i of line l is [l, i, 7], so the checks below show that the outer index is the
        // line and the inner one the colour.
        for (int i = 0; i < 16; ++i) colours += (i ? "," : "") + ("[" + std::to_string(l) + "," + std::to_string(i) + ",7]");
        lines += (l ? "," : "") + ("[" + colours + "]");
    }
    // Player values include int32 max for top, -128 for left and uint64 max as a frame, so the
    // reader must keep full 32- and 64-bit ranges.
    const std::string text = R"({"version":1,"name":"Forest","sheets":[{"file":"a/tiles.png","width":16,"height":24,"palettes":[)" +
                             lines + R"(],"cells":[{"tile":")" + TILE +
                             R"(","line":3,"x":8,"y":16,"flip_x":true,"flip_y":false,"baseline":[[1,2,3,4]]}]}],)" +
                             R"("player_frames":[{"file":"p.png","width":128,"height":1,"left":-128,"top":2147483647,"frames":[5,18446744073709551615],"palette":)" +
                             palette(16, "[9,8,7]") + "}]}";
    const auto read = art_pack::read_manifest(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->version, 1u);
    EXPECT_EQ(read->name, "Forest");
    ASSERT_EQ(read->sheets.size(), 1u);
    const auto& s = read->sheets[0];
    EXPECT_EQ(s.file, "a/tiles.png");
    EXPECT_EQ(s.width, 16u);
    EXPECT_EQ(s.height, 24u);
    EXPECT_EQ(s.palettes[2][5], (render::Color{2, 5, 7}));
    EXPECT_EQ(s.palettes[3][15], (render::Color{3, 15, 7}));
    ASSERT_EQ(s.cells.size(), 1u);
    const auto& c = s.cells[0];
    EXPECT_EQ(c.tile, TILE);
    EXPECT_EQ(c.line, 3);
    EXPECT_EQ(c.x, 8u);
    EXPECT_EQ(c.y, 16u);
    EXPECT_TRUE(c.flip_x);
    EXPECT_FALSE(c.flip_y);
    ASSERT_TRUE(c.baseline.has_value());
    // A baseline is a list of four-channel colours, read here from [[1,2,3,4]].
    EXPECT_EQ(*c.baseline, (std::vector<art_pack::Rgba>{{1, 2, 3, 4}}));
    ASSERT_EQ(read->player_frames.size(), 1u);
    const auto& p = read->player_frames[0];
    EXPECT_EQ(p.file, "p.png");
    EXPECT_EQ(p.width, 128u);
    EXPECT_EQ(p.height, 1u);
    EXPECT_EQ(p.left, -128);
    EXPECT_EQ(p.top, 2147483647);
    EXPECT_EQ(p.frames, (std::vector<std::uint64_t>{5, 18446744073709551615u}));
    EXPECT_EQ(p.palette[15], (render::Color{9, 8, 7}));
}

TEST(ManifestReader, KeysLeftOutTakeTheirDefaults) {
    // Only version and name are required; an empty name is accepted by this reader.
    const auto minimal = art_pack::read_manifest(R"({"version":1,"name":""})");
    ASSERT_TRUE(minimal.has_value()) << minimal.error();
    EXPECT_EQ(minimal->name, "");
    EXPECT_TRUE(minimal->sheets.empty());
    EXPECT_TRUE(minimal->player_frames.empty());

    const auto cells = art_pack::read_manifest(
        manifest("[" + sheet("[" + cell() + "," + cell(R"(,"baseline":null)") + "," + cell(R"(,"baseline":[])") + "," +
                             cell("", 4) + "]") + "]"));
    ASSERT_TRUE(cells.has_value()) << cells.error();
    const auto& c = cells->sheets[0].cells;
    EXPECT_FALSE(c[0].flip_x);
    EXPECT_FALSE(c[0].flip_y);
    EXPECT_FALSE(c[0].baseline.has_value());
    EXPECT_FALSE(c[1].baseline.has_value());  // null is the same as leaving it out
    ASSERT_TRUE(c[2].baseline.has_value());   // present but empty: the loader's to refuse
    EXPECT_TRUE(c[2].baseline->empty());
    // The reader checks only that `line` fits a u8, not that it names one of the four palette
    // lines.
    EXPECT_EQ(c[3].line, 4);  // the loader's to refuse
}

TEST(ManifestReader, RefusesWhatTheRecordsDoNotDescribe) {
    // 10,000 nested arrays. At the top level this fails as a wrong type at the first bracket;
    // nested inside a palette it reaches the reader's recursion limit instead.
    const std::string deep = std::string(10'000, '[') + std::string(10'000, ']');
    // Each case pairs an input with its expected message, minus the location suffix.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        // The manifest itself.
        {"5", "invalid type: integer `5`, expected struct Manifest"},
        {"[]", "invalid type: sequence, expected struct Manifest"},
        {deep, "invalid type: sequence, expected struct Manifest"},
        {R"({"name":"x"})", "missing field `version`"},
        {R"({"version":1})", "missing field `name`"},
        {R"({"version":1,"name":"x","comment":""})",
         "unknown field `comment`, expected one of `version`, `name`, `sheets`, `player_frames`"},
        {R"({"Version":1,"name":"x"})",
         "unknown field `Version`, expected one of `version`, `name`, `sheets`, `player_frames`"},
        {R"({"version":1,"version":1,"name":"x"})", "duplicate field `version`"},
        {R"({"version":"2","name":"x"})", "invalid type: string \"2\", expected u32"},
        {R"({"version":-1,"name":"x"})", "invalid value: integer `-1`, expected u32"},
        {R"({"version":4294967296,"name":"x"})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"version":1.0,"name":"x"})", "invalid type: floating point `1.0`, expected u32"},
        {R"({"version":1e2,"name":"x"})", "invalid type: floating point `1e2`, expected u32"},
        {R"({"version":true,"name":"x"})", "invalid type: boolean `true`, expected u32"},
        {R"({"version":1,"name":5})", "invalid type: integer `5`, expected a string"},
        {R"({"version":1,"name":null})", "invalid type: null, expected a string"},
        {R"({"version":1,"name":"x","sheets":{}})", "invalid type: map, expected a sequence"},
        {R"({"version":1,"name":"x","player_frames":"a\"b"})", "invalid type: string \"a\\\"b\", expected a sequence"},
        // A sheet.
        {manifest("[5]"), "invalid type: integer `5`, expected struct Sheet"},
        {manifest("[" + sheet("[]", R"(,"comment":1)") + "]"),
         "unknown field `comment`, expected one of `file`, `width`, `height`, `palettes`, `cells`"},
        {manifest(R"([{"file":"t.png","width":8,"height":8,"palettes":)" + palettes() + "}]"), "missing field `cells`"},
        {manifest(R"([{"file":"t.png","width":-8}])"), "invalid value: integer `-8`, expected u64"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(3) + "}]"),
         "invalid length 3, expected an array of length 4"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(5) + "}]"),
         "invalid length 5, expected an array of length 4"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(4, palette(15)) + "}]"),
         "invalid length 15, expected an array of length 16"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(4, palette(16, "[1,2]")) + "}]"),
         "invalid length 2, expected an array of length 3"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(4, palette(16, "[1,2,3,4]")) + "}]"),
         "invalid length 4, expected an array of length 3"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(4, palette(16, "[1,2,256]")) + "}]"),
         "invalid value: integer `256`, expected u8"},
        {manifest(R"([{"file":"t.png","palettes":)" + palettes(4, palette(16, R"({"r":1})")) + "}]"),
         "invalid type: map, expected an array of length 3"},
        {manifest(R"([{"file":"t.png","palettes":[)" + palette() + "," + palette() + "," + palette() + "," + palette() +
                  "," + deep + "]}]"),
         "recursion limit exceeded"},
        // A cell.
        {manifest("[" + sheet("[5]") + "]"), "invalid type: integer `5`, expected struct Cell"},
        {manifest("[" + sheet("[" + cell(R"(,"comment":1)") + "]") + "]"),
         "unknown field `comment`, expected one of `tile`, `line`, `x`, `y`, `flip_x`, `flip_y`, `baseline`"},
        {manifest("[" + sheet(R"([{"line":0,"x":0,"y":0}])") + "]"), "missing field `tile`"},
        {manifest("[" + sheet("[" + cell(R"(,"x":1)") + "]") + "]"), "duplicate field `x`"},
        {manifest("[" + sheet(R"([{"tile":"t","line":256}])") + "]"), "invalid value: integer `256`, expected u8"},
        {manifest("[" + sheet(R"([{"tile":"t","line":-1}])") + "]"), "invalid value: integer `-1`, expected u8"},
        {manifest("[" + sheet(R"([{"tile":5}])") + "]"), "invalid type: integer `5`, expected a string"},
        {manifest("[" + sheet("[" + cell(R"(,"flip_x":1)") + "]") + "]"),
         "invalid type: integer `1`, expected a boolean"},
        {manifest("[" + sheet("[" + cell(R"(,"flip_y":"true")") + "]") + "]"),
         "invalid type: string \"true\", expected a boolean"},
        {manifest("[" + sheet("[" + cell(R"(,"baseline":5)") + "]") + "]"),
         "invalid type: integer `5`, expected a sequence"},
        {manifest("[" + sheet("[" + cell(R"(,"baseline":[[1,2,3]])") + "]") + "]"),
         "invalid length 3, expected an array of length 4"},
        {manifest("[" + sheet("[" + cell(R"(,"baseline":[[1,2,3,4,{"a":[[[]]]},[5]]])") + "]") + "]"),
         "invalid length 6, expected an array of length 4"},
        {manifest("[" + sheet("[" + cell(R"(,"baseline":[[1,2,3,256]])") + "]") + "]"),
         "invalid value: integer `256`, expected u8"},
        // A player sheet.
        {manifest("[]", "[5]"), "invalid type: integer `5`, expected struct PlayerSheet"},
        {manifest("[]", "[" + player(R"(,"comment":1)") + "]"),
         "unknown field `comment`, expected one of `file`, `width`, `height`, `left`, `top`, `frames`, `palette`"},
        {manifest("[]", R"([{"file":"p.png","width":8,"height":8,"left":0,"top":0,"frames":[0]}])"),
         "missing field `palette`"},
        {manifest("[]", R"([{"left":2147483648}])"), "invalid value: integer `2147483648`, expected i32"},
        {manifest("[]", R"([{"top":-2147483649}])"), "invalid value: integer `-2147483649`, expected i32"},
        {manifest("[]", R"([{"frames":[-1]}])"), "invalid value: integer `-1`, expected u64"},
        {manifest("[]", R"([{"frames":3}])"), "invalid type: integer `3`, expected a sequence"},
        {manifest("[]", R"([{"palette":)" + palette(17) + "}]"), "invalid length 17, expected an array of length 16"},
        // Not JSON, or more than one value.
        {manifest() + std::string(1, '\0'), "trailing characters"},
        {manifest() + std::string(1, '\0') + "{}", "trailing characters"},
    };
    // Every case must fail, match its message once the location is stripped, and still carry a
    // location.
    for (const auto& c : cases) {
        const auto read = art_pack::read_manifest(c.text);
        // Only the first 200 characters are echoed, because some inputs are 20,000 characters
        // deep.
        ASSERT_FALSE(read.has_value()) << c.text.substr(0, 200);
        EXPECT_EQ(reason(read.error()), c.message) << c.text.substr(0, 200);
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
    }
}

TEST(ManifestReader, SyntaxErrorsCarryTheJsonReadersText) {
    // Input that is not valid JSON: empty, cut off, extra text after the value, a bad UTF-8 byte,
    // a comment, a trailing comma, a leading zero and a number too large for a double.
    const std::string cases[] = {
        "",
        R"({"version":1,)",
        manifest() + " x",
        manifest() + "{}",
        R"({"version":1,"name":"\xff"})",
        R"({"version":1, /* note */ "name":"x"})",
        R"({"version":1,"name":"x",})",
        R"({"version":01,"name":"x"})",
        R"({"version":1e400,"name":"x"})",
    };
    for (const auto& text : cases) {
        const auto read = art_pack::read_manifest(text);
        ASSERT_FALSE(read.has_value()) << text;
        // These messages must be the JSON reader's own text, not a wrapped exception name and not
        // a record-type message, but still with a location.
        EXPECT_FALSE(read.error().starts_with("[json.exception")) << read.error();
        EXPECT_FALSE(read.error().starts_with("invalid type")) << read.error();
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
    }
    // Text after a complete manifest is reported as a syntax error. This differs from the
    // NUL-prefixed cases above, which get "trailing characters".
    EXPECT_TRUE(art_pack::read_manifest(manifest() + " x").error().starts_with("syntax error while parsing value"));
}

// Text that every record accepts; every strict prefix of it, including the empty one, must be
// refused.
TEST(ManifestReader, TruncatedOrCorruptedTextEndsInAMessage) {
    const std::string text = manifest("[" + sheet("[" + cell(R"(,"baseline":[[1,2,3,4]])") + "]") + "]", "[" + player() + "]");
    ASSERT_TRUE(art_pack::read_manifest(text).has_value());
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        EXPECT_FALSE(art_pack::read_manifest(text.substr(0, cut)).has_value()) << cut;
    }
    // Every byte replaced by one that breaks the syntax or the records.
    for (const char bad : {'\0', '"', '}', ']', '-', 'x', '\xff'}) {
        // Every seventh byte is replaced in turn. Some replacements may still give text that
        // reads, so only refusals are checked for a location.
        for (std::size_t at = 0; at < text.size(); at += 7) {
            std::string corrupted = text;
            corrupted[at] = bad;
            const auto read = art_pack::read_manifest(corrupted);
            if (!read) {
                EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
            }
        }
    }
}

TEST(ManifestReader, SaysWhereItStopped) {
    // Column 33 is the closing quote of the "comment" key: `{` is 1, `"version"` is 2–10, `:1,` is
    // 11–13, `"name":"x",` is 14–24 and `"comment"` is 25–33.
    EXPECT_EQ(art_pack::read_manifest(R"({"version":1,"name":"x","comment":0})").error(),
              "unknown field `comment`, expected one of `version`, `name`, `sheets`, `player_frames` at line 1 column 33");
    EXPECT_EQ(art_pack::read_manifest("{\n  \"version\": \"2\",\n  \"name\": \"x\"\n}").error(),
              "invalid type: string \"2\", expected u32 at line 2 column 16");
    // A missing field is reported at the closing brace, column 13 of `{"version":1}`.
    EXPECT_EQ(art_pack::read_manifest(R"({"version":1})").error(), "missing field `name` at line 1 column 13");
    EXPECT_EQ(art_pack::read_manifest("").error().substr(art_pack::read_manifest("").error().rfind(" at ")),
              " at line 1 column 0");
}

// `parse_manifest` prefixes reader errors with "pack.json: ". It then checks the version before
// the name, so version 2 with a NUL in the name reports the version.
TEST(ParseManifest, AppliesTheChecksInOrder) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"version":"2","name":"x"})", "pack.json: invalid type: string \"2\", expected u32 at line 1 column 14"},
        {R"({"version":2,"name":"x"})", "unsupported art pack version 2"},
        {R"({"version":0,"name":"x"})", "unsupported art pack version 0"},
        {R"({"version":2,"name":"a\u0000b"})", "unsupported art pack version 2"},
        {R"({"version":1,"name":"a\u0000b"})", "pack name cannot contain a null character"},
        {R"({"version":1,"name":"\u0000"})", "pack name cannot contain a null character"},
    };
    for (const auto& c : cases) {
        const auto parsed = art_pack::parse_manifest(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.message) << c.text;
    }
    // Whitespace around the JSON value is accepted, including newlines and a tab.
    const auto valid = art_pack::parse_manifest(" \n" + manifest() + "\n\t ");
    ASSERT_TRUE(valid.has_value()) << valid.error();
    EXPECT_EQ(valid->name, "Pack");
}

}  // namespace
