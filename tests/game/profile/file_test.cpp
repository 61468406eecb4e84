/*
 * Tests the profile file writer and reader as a pair. The writer must produce one fixed two-space
 * JSON layout, byte for byte the same as nlohmann's ordered pretty printer, with number keys
 * sorted numerically. The reader must accept objects or positional arrays, read back whatever the
 * writer produced, skip unknown members by the full JSON grammar, and refuse a long list of
 * damaged texts. Nesting is bounded at 128 levels. The last test truncates and corrupts a full
 * profile byte by byte: each result must either fail or survive a write and read again unchanged.
 */
#include "game/profile/file.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using profile::Data;
namespace file = profile::file;

// The ten counters as a nested object one level deep, so the closing brace sits two spaces in. The
// empty profile uses this text for both lifetime and practice.
const char* const EMPTY_STATS =
    "{\n"
    "    \"ticks\": 0,\n"
    "    \"completions\": 0,\n"
    "    \"rounds\": 0,\n"
    "    \"deaths\": 0,\n"
    "    \"continues\": 0,\n"
    "    \"enemies\": 0,\n"
    "    \"shurikens\": 0,\n"
    "    \"melee_hits\": 0,\n"
    "    \"ninjutsu\": 0,\n"
    "    \"pickups\": 0\n"
    "  }";

// The exact writer output for a default Data. The seven best_rounds slots are written as null,
// last_run is null, and empty maps and sets are written as {} and [].
std::string empty_profile_text() {
    return std::string("{\n  \"version\": 0,\n  \"next_run\": 0,\n  \"lifetime\": ") + EMPTY_STATS +
           ",\n  \"practice\": " + EMPTY_STATS +
           ",\n"
           "  \"unlocked\": {},\n"
           "  \"credited\": {},\n"
           "  \"tainted\": [],\n"
           "  \"best_rounds\": [\n"
           "    null,\n    null,\n    null,\n    null,\n    null,\n    null,\n    null\n"
           "  ],\n"
           "  \"completed_stages\": [],\n"
           "  \"last_run\": null,\n"
           "  \"time_trials\": {}\n"
           "}";
}

// A ghost sample with only x and frame varying: y 160, no overlay, not mirrored, part 0.
practice::GhostFrame ghost(std::int32_t x, std::uint16_t frame) {
    return {.overlay = std::nullopt, .x = x, .y = 160, .frame = frame, .mirror = false, .part = 0};
}

// Every member set to something other than its default, as far as the file
// keeps it (the run's challenge and stage flags are never written).
Data full_profile() {
    // Used by the round-trip, layout and corruption tests, so adding a written member here makes
    // all of them cover it.
    Data d;
    d.version = 1;
    d.next_run = 12;
    d.lifetime = {1, 2, 3, 4, 5, 6, 7, 8, 9, std::numeric_limits<std::uint64_t>::max()};
    d.practice.ticks = 600;
    // Given out of numeric order so the writer must sort numerically: 0, 9, 10, not the string
    // order 0, 10, 9.
    d.unlocked = {{0, 1700000000}, {10, 0}, {9, 5}};
    d.credited = {{12, {.ticks = 1}}, {3, {.deaths = 2}}};
    // Written back ascending as 3, 7.
    d.tainted = {7, 3};
    d.best_rounds[0] = 5000;
    d.best_rounds[6] = 0;
    d.completed_stages = {"2-1", "1-3", "quote\" slash\\ line\n tab\t bell\x07 del\x7f \xc3\xa9"};
    profile::Run run;
    run.id = 12;
    run.stats.enemies = 40;
    run.practice = true;
    run.level = 255;
    // 0x1'0000'0081 is 4294967425, a value that needs more than 32 bits.
    run.candidates = 0x1'0000'0081;
    run.cleared = 127;
    run.best_rounds[2] = 77;
    run.completed_stages = {"1-1"};
    run.round_ticks = 99;
    run.round_died = true;
    run.round_start_ammo = 65535;
    run.initial_ammo = 20;
    d.last_run = run;
    // Two ticks with three frames, which also varies overlay, mirror, part and y so that every
    // ghost field round-trips.
    practice::Record r{2, {ghost(40, 12), ghost(-41, 13), ghost(42, 201)}};
    r.frames[1].overlay = 150;
    r.frames[1].mirror = true;
    r.frames[2].part = 3;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int. This is
    // the int32 minimum.
    r.frames[2].y = -2147483647 - 1;
    d.time_trials = {{"1-1", r}, {"7-2", practice::Record{1, {ghost(0, 0)}}}};
    return d;
}

// No newline follows the final brace, so the newline count plus one gives the 43 lines.
TEST(ProfileWriter, WritesTheEmptyProfileIn43LinesAnd664Bytes) {
    const std::string text = file::write(Data{});
    EXPECT_EQ(text, empty_profile_text());
    EXPECT_EQ(text.size(), 664u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 43);
    EXPECT_TRUE(text.ends_with("  \"time_trials\": {}\n}"));
}

TEST(ProfileWriter, PutsEveryGhostValueOnItsOwnLine) {
    Data d;
    d.time_trials["1-1"] = practice::Record{1, {ghost(40, 12), ghost(41, 13)}};
    const std::string text = file::write(d);
    // Each sample is a six-element array in the order part, x, y, frame, mirror, overlay. A
    // missing overlay is written as null.
    const char* const expected =
        "  \"time_trials\": {\n"
        "    \"1-1\": {\n"
        "      \"ticks\": 1,\n"
        "      \"frames\": [\n"
        "        [\n"
        "          0,\n"
        "          40,\n"
        "          160,\n"
        "          12,\n"
        "          false,\n"
        "          null\n"
        "        ],\n"
        "        [\n"
        "          0,\n"
        "          41,\n"
        "          160,\n"
        "          13,\n"
        "          false,\n"
        "          null\n"
        "        ]\n"
        "      ]\n"
        "    }\n"
        "  }\n"
        "}";
    EXPECT_TRUE(text.ends_with(expected)) << text;
}

TEST(ProfileWriter, WritesNumberKeysAscendingAsStringsAndTheRunInFileOrder) {
    const std::string text = file::write(full_profile());
    // Numeric map keys appear as quoted decimal strings, ascending by value.
    EXPECT_NE(text.find("  \"unlocked\": {\n    \"0\": 1700000000,\n    \"9\": 5,\n    \"10\": 0\n  },"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  \"tainted\": [\n    3,\n    7\n  ],"), std::string::npos);
    EXPECT_NE(text.find("\"pickups\": 18446744073709551615\n"), std::string::npos);
    // The run's members follow their fixed order down to initial_ammo. The comma after the closing
    // brace shows last_run is not the last member of the profile.
    const char* const run_tail =
        "    \"practice\": true,\n"
        "    \"level\": 255,\n"
        "    \"candidates\": 4294967425,\n"
        "    \"cleared\": 127,\n"
        "    \"best_rounds\": [\n"
        "      null,\n      null,\n      77,\n      null,\n      null,\n      null,\n      null\n"
        "    ],\n"
        "    \"completed_stages\": [\n"
        "      \"1-1\"\n"
        "    ],\n"
        "    \"round_ticks\": 99,\n"
        "    \"round_died\": true,\n"
        "    \"round_start_ammo\": 65535,\n"
        "    \"initial_ammo\": 20\n"
        "  },\n";
    EXPECT_NE(text.find(run_tail), std::string::npos) << text;
    EXPECT_NE(text.find("\"quote\\\" slash\\\\ line\\n tab\\t bell\\u0007 del\x7f \xc3\xa9\""), std::string::npos);
}

// A general JSON library pretty-prints with the same layout: parsing the text
// with it (keeping member order) and printing it again changes nothing.
TEST(ProfileWriter, MatchesAStandardPrettyPrinter) {
    for (const Data& d : {Data{}, full_profile()}) {
        const std::string text = file::write(d);
        // ordered_json keeps member order, so any difference in indentation, spacing, member order
        // or escaping between the two printers fails the comparison.
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2), text);
    }
}

TEST(ProfileReader, ReadsBackWhatWasWritten) {
    const Data d = full_profile();
    // Compares with Data's operator==, so any member the writer drops or the reader misreads fails
    // here.
    const auto back = file::read(file::write(d));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, d);
}

TEST(ProfileReader, ReadsEmptyObjectAsEmptyProfileOfVersion0) {
    // An empty array reads like an empty object, so positional arrays may stop early and the
    // missing members take their defaults. Surrounding whitespace, including \r, is allowed.
    for (const char* text : {"{}", " \n\t{ }\r\n", "[]"}) {
        const auto d = file::read(text);
        ASSERT_TRUE(d) << text << ": " << d.error();
        EXPECT_EQ(*d, Data{});
    }
}

// Texts that read: how each rule lets a value through.
TEST(ProfileReader, AppliesTheReadingRules) {
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const Data&)> check;
    };
    const Case cases[] = {
        {"missing counters default", R"({"lifetime": {"ticks": 5, "pickups": 6}})",
         [](const Data& d) {
             EXPECT_EQ(d.lifetime.ticks, 5u);
             EXPECT_EQ(d.lifetime.deaths, 0u);
             EXPECT_EQ(d.lifetime.pickups, 6u);
         }},
        {"members in any order", R"({"next_run": 4, "version": 1})",
         [](const Data& d) {
             EXPECT_EQ(d.version, 1u);
             EXPECT_EQ(d.next_run, 4u);
         }},
        {"unknown members skipped everywhere",
         R"({"x": {"a": [1, -2.5e+3, "\u00e9\ud83d\ude00", null, true, false, {}, []]}, "x": 0,
             "lifetime": {"bogus": 7, "ticks": 3},
             "last_run": {"id": 4, "challenge": {"achievement": 8}},
             "time_trials": {"1-1": {"ghost": "ignored", "ticks": 1, "frames": []}}})",
         [](const Data& d) {
             EXPECT_EQ(d.lifetime.ticks, 3u);
             ASSERT_TRUE(d.last_run);
             EXPECT_EQ(d.last_run->id, 4u);
             EXPECT_FALSE(d.last_run->challenge);
             EXPECT_EQ(d.time_trials.at("1-1").ticks, 1u);
         }},
        {"records as arrays", R"([1, 2, [3, 4], [], {}, {}, [], [null, null, null, null, null, null, null], [],
                                  [5, [6], true, 3, 9, 1], {"2-1": [1, [[0, 1, 2, 3, false, null]]]}])",
         [](const Data& d) {
             EXPECT_EQ(d.version, 1u);
             EXPECT_EQ(d.next_run, 2u);
             EXPECT_EQ(d.lifetime.ticks, 3u);
             EXPECT_EQ(d.lifetime.completions, 4u);
             ASSERT_TRUE(d.last_run);
             EXPECT_EQ(d.last_run->id, 5u);
             EXPECT_EQ(d.last_run->stats.ticks, 6u);
             EXPECT_TRUE(d.last_run->practice);
             EXPECT_EQ(d.last_run->level, 3u);
             EXPECT_EQ(d.last_run->cleared, 1u);
             EXPECT_EQ(d.time_trials.at("2-1").frames.at(0).frame, 3u);
         }},
        {"a repeated map key keeps the later value", R"({"unlocked": {"5": 1, "5": 2}, "time_trials":
            {"1-1": [1, []], "1-1": [2, []]}})",
         [](const Data& d) {
             EXPECT_EQ(d.unlocked.at(5), 2u);
             EXPECT_EQ(d.time_trials.at("1-1").ticks, 2u);
         }},
        {"repeated set elements kept once", R"({"tainted": [3, 1, 3], "completed_stages": ["1-1", "1-1"]})",
         [](const Data& d) {
             EXPECT_EQ(d.tainted, (std::set<std::uint64_t>{1, 3}));
             EXPECT_EQ(d.completed_stages.size(), 1u);
         }},
        {"largest values", R"({"version": 4294967295, "next_run": 18446744073709551615,
            "unlocked": {"18446744073709551615": 0, "0": 1},
            "last_run": {"level": 255, "cleared": 255, "round_start_ammo": 65535},
            "time_trials": {"": [1, [[255, -2147483648, 2147483647, 65535, true, 65535]]]}})",
         [](const Data& d) {
             EXPECT_EQ(d.version, 4294967295u);
             EXPECT_EQ(d.unlocked.size(), 2u);
             const auto& g = d.time_trials.at("").frames.at(0);
             EXPECT_EQ(g.x, std::numeric_limits<std::int32_t>::min());
             EXPECT_EQ(g.y, std::numeric_limits<std::int32_t>::max());
             EXPECT_EQ(g.overlay, 65535);
         }},
        {"a signed zero on a signed field", R"({"time_trials": {"1-1": [1, [[0, -0, 0, 0, false, null]]]}})",
         [](const Data& d) { EXPECT_EQ(d.time_trials.at("1-1").frames.at(0).x, 0); }},
        {"a ghost sample out of range reads but fails the record",
         R"({"time_trials": {"1-1": [1, [[40, 0, 0, 0, false, null], [0, 0, 0, 0, false, null]]]}})",
         [](const Data& d) {
             EXPECT_EQ(d.time_trials.at("1-1").frames.at(0).part, 40u);
             EXPECT_FALSE(d.time_trials.at("1-1").valid());
         }},
        {"escaped keys", R"({"time_trials": {"\u0031-1": [1, []]}, "unlocked": {"\u0034": 0}})",
         [](const Data& d) {
             EXPECT_TRUE(d.time_trials.contains("1-1"));
             EXPECT_TRUE(d.unlocked.contains(4));
         }},
        {"last_run null", R"({"last_run": null})", [](const Data& d) { EXPECT_FALSE(d.last_run); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = file::read(c.text);
        ASSERT_TRUE(d) << d.error();
        c.check(*d);
    }
}

// d empty arrays nested inside each other, counting as d levels of depth.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// One row per reading rule that makes a file damaged.
TEST(ProfileReader, RefusesDamagedFiles) {
    // The wrapping object adds one level: deep has 10001, too_deep 129. The runaway text never
    // closes, and the reader must fail on it without recursing through all 10000 levels.
    const std::string deep = std::string("{\"x\": ") + nested(10000) + "}";
    const std::string too_deep = std::string("{\"x\": ") + nested(128) + "}";  // 129 levels
    const std::string runaway = std::string(10000, '[');
    // Rules shown here: array forms have fixed maximum lengths (11 for the profile, 10 for stats,
    // 12 for a run) and a record needs exactly ticks and frames. A ghost needs exactly six typed
    // values. Numbers must be plain non-negative decimals within each field's width. Number keys
    // must be canonical decimal. JSON text must be strict and its UTF-8 well formed.
    const std::pair<const char*, std::string> cases[] = {
        {"empty text", ""},
        {"only whitespace", " \n"},
        {"trailing text", "{} x"},
        {"two values", "{}{}"},
        {"not an object", "5"},
        {"null profile", "null"},
        {"byte order mark", "\xef\xbb\xbf{}"},
        {"repeated member", R"({"version": 1, "version": 1})"},
        {"repeated counter", R"({"lifetime": {"deaths": 1, "deaths": 2}})"},
        {"repeated run member", R"({"last_run": {"id": 1, "id": 1}})"},
        {"repeated record member", R"({"time_trials": {"1-1": {"ticks": 1, "ticks": 1, "frames": []}}})"},
        {"profile array too long", "[1, 2, {}, {}, {}, {}, [], [null, null, null, null, null, null, null], [], null, {}, 0]"},
        {"stats array too long", R"({"lifetime": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})"},
        {"run array too long", R"({"last_run": [1, {}, false, 0, 0, 0, [null, null, null, null, null, null, null], [], 0, false, 0, 0, 0]})"},
        {"record without frames", R"({"time_trials": {"1-1": {"ticks": 1}}})"},
        {"record without ticks", R"({"time_trials": {"1-1": {"frames": []}}})"},
        {"record array short", R"({"time_trials": {"1-1": [1]}})"},
        {"record array long", R"({"time_trials": {"1-1": [1, [], 2]}})"},
        {"ghost with five values", R"({"time_trials": {"1-1": [1, [[0, 0, 0, 0, false]]]}})"},
        {"ghost with seven values", R"({"time_trials": {"1-1": [1, [[0, 0, 0, 0, false, null, 0]]]}})"},
        {"ghost part 256", R"({"time_trials": {"1-1": [1, [[256, 0, 0, 0, false, null]]]}})"},
        {"ghost as object", R"({"time_trials": {"1-1": [1, [{}]]}})"},
        {"ghost mirror as number", R"({"time_trials": {"1-1": [1, [[0, 0, 0, 0, 0, null]]]}})"},
        {"ghost overlay as text", R"({"time_trials": {"1-1": [1, [[0, 0, 0, 0, false, "null"]]]}})"},
        {"ghost frame 65536", R"({"time_trials": {"1-1": [1, [[0, 0, 0, 65536, false, null]]]}})"},
        {"ghost x below 32 bits", R"({"time_trials": {"1-1": [1, [[0, -2147483649, 0, 0, false, null]]]}})"},
        {"ghost y above 32 bits", R"({"time_trials": {"1-1": [1, [[0, 0, 2147483648, 0, false, null]]]}})"},
        {"six best rounds", R"({"best_rounds": [null, null, null, null, null, null]})"},
        {"eight best rounds", R"({"best_rounds": [null, null, null, null, null, null, null, null]})"},
        {"negative zero", R"({"version": -0})"},
        {"negative number", R"({"next_run": -1})"},
        {"plus sign", R"({"next_run": +1})"},
        {"fraction", R"({"version": 1.0})"},
        {"exponent", R"({"version": 1e0})"},
        {"leading zero", R"({"version": 01})"},
        {"version above 32 bits", R"({"version": 4294967296})"},
        {"number above 64 bits", R"({"next_run": 18446744073709551616})"},
        {"far above 64 bits", R"({"next_run": 99999999999999999999999999})"},
        {"level above 8 bits", R"({"last_run": {"level": 256}})"},
        {"ammo above 16 bits", R"({"last_run": {"initial_ammo": 65536}})"},
        {"number as text", R"({"version": "1"})"},
        {"null for a number", R"({"version": null})"},
        {"null for a record", R"({"lifetime": null})"},
        {"bool as number", R"({"last_run": {"practice": 1}})"},
        {"key with leading zero", R"({"unlocked": {"007": 1}})"},
        {"key with minus sign", R"({"unlocked": {"-1": 1}})"},
        {"key with plus sign", R"({"unlocked": {"+1": 1}})"},
        {"empty number key", R"({"credited": {"": {}}})"},
        {"key with space", R"({"unlocked": {" 1": 1}})"},
        {"key above 64 bits", R"({"unlocked": {"18446744073709551616": 1}})"},
        {"set of wrong type", R"({"tainted": ["1"]})"},
        {"stage key as number", R"({"completed_stages": [1]})"},
        {"trailing comma", R"({"version": 1,})"},
        {"trailing comma in array", R"({"tainted": [1,]})"},
        {"missing colon", R"({"version" 1})"},
        {"bare key", R"({version: 1})"},
        {"single quotes", R"({'version': 1})"},
        {"unterminated string", R"({"completed_stages": ["1-1)"},
        {"control character in a string", "{\"completed_stages\": [\"1\n1\"]}"},
        {"bad escape", R"({"completed_stages": ["\x41"]})"},
        {"short escape", R"({"completed_stages": ["\u00"]})"},
        {"lone high surrogate", R"({"completed_stages": ["\ud800"]})"},
        {"lone low surrogate", R"({"completed_stages": ["\udc00"]})"},
        {"invalid UTF-8", "{\"completed_stages\": [\"\xff\"]}"},
        {"overlong UTF-8", "{\"completed_stages\": [\"\xc0\xaf\"]}"},
        {"encoded surrogate", "{\"completed_stages\": [\"\xed\xa0\x80\"]}"},
        {"truncated UTF-8", "{\"completed_stages\": [\"\xc3\"]}"},
        {"misspelt literal", R"({"last_run": nul})"},
        {"129 levels", too_deep},
        {"10000 levels", deep},
        {"10000 open arrays", runaway},
        {"NUL after the profile", std::string("{}\0", 3)},
    };
    // Only failure is checked here, not the error text.
    for (const auto& [name, text] : cases) EXPECT_FALSE(file::read(text)) << name;
}

TEST(ProfileReader, AllowsNestingUpTo128Levels) {
    // 127 arrays inside the object make exactly 128 levels, the deepest accepted.
    const std::string text = std::string("{\"x\": ") + nested(127) + "}";
    EXPECT_TRUE(file::read(text)) << file::read(text).error();
}

// Skipped members follow the JSON grammar exactly: a general JSON parser
// agrees on every one of these values.
TEST(ProfileReader, SkipsExactlyTheValidJsonValues) {
    // These values mix valid and invalid JSON, such as numbers, literals, escapes, surrogate
    // pairs, UTF-8 limits and broken containers, so that the reader and the library must agree on
    // both kinds.
    const std::string values[] = {
        "0", "-0", "-0.0e-0", "1E+5", "1e", "1.", ".5", "-", "01", "--1", "123456789012345678901234567890",
        "true", "tru", "nul", "nulll", "\"\"", "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "\"\\u12\"", "\"\\uD834\\uDD1E\"",
        "\"\\uDD1E\\uD834\"", "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xe0\x9f\xbf\"", "\"\x7f\"",
        "[1 2]", "[,]", "{\"a\" 1}", "{\"a\":1,}", "{1: 2}", "[\f]", "[\v]", "[ \r\n\t]",
    };
    for (const std::string& v : values) {
        const bool json = nlohmann::json::accept(v);
        // Wrapped as the value of an unknown member so only the skipping rules judge it.
        EXPECT_EQ(bool(file::read("{\"unknown\": " + v + "}")), json) << v;
    }
}

// Cut or changed anywhere, a file ends as an error or as a profile that
// writes and reads back unchanged; never a crash.
TEST(ProfileReader, SurvivesTruncatedAndCorruptedFiles) {
    const std::string text = file::write(full_profile());
    // Every proper prefix, including the empty text, must be refused.
    for (std::size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(file::read(text.substr(0, n))) << n;
    std::size_t read_back = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte is replaced in turn by five characters that can open, close or break
        // structure, strings, numbers or UTF-8.
        for (char c : {'"', '{', ']', '9', '\xff'}) {
            std::string corrupt = text;
            corrupt[i] = c;
            const auto d = file::read(corrupt);
            if (!d) continue;
            ++read_back;
            // A corrupted text that reads must be a fixed point: writing it and reading again
            // gives the same Data.
            const auto again = file::read(file::write(*d));
            ASSERT_TRUE(again) << i;
            EXPECT_EQ(*again, *d) << i;
        }
    }
    // Makes sure at least one corruption reads, so the fixed-point check above has actually run.
    EXPECT_GT(read_back, 0u);
}

}  // namespace
