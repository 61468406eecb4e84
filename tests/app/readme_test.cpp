// The README's usage lines a player copies: its example tape plays, its trace
// header is the one written, its art-pack export runs as written after its
// build command, and its tables of keys and tape bits are the program's own
// buttons and default bindings.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "input/input.hpp"
#include "settings/bindings.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

using input::Button;

// Splits the README at the build-time path TAVREL_README into lines with their line breaks
// removed. Every lookup below compares whole lines, so an intro line or a table header must match
// the README text character for character.
std::vector<std::string> readme_lines() {
    std::istringstream in(support::read_file(TAVREL_README));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The indented block that follows the line `after`, without its indent.
std::vector<std::string> block_after(const std::vector<std::string>& lines, std::string_view after) {
    // Only the first line equal to `after` counts. If there is none, the failure is recorded and
    // an empty block is returned, and the callers' size assertions then stop the test.
    auto at = std::find(lines.begin(), lines.end(), after);
    EXPECT_NE(at, lines.end()) << "no line \"" << after << "\"";
    std::vector<std::string> block;
    if (at == lines.end()) return block;
    // Blank lines before the block are skipped, but a blank line after a block line ends it, and
    // so does any line without a four-space indent. For example, "For example:", "", "    2 *
    // 120", "    0 * 1", "" gives {"2 * 120", "0 * 1"}.
    for (++at; at != lines.end() && (at->empty() || at->starts_with("    ")); ++at) {
        if (at->empty() && !block.empty()) break;
        if (!at->empty()) block.push_back(at->substr(4));
    }
    return block;
}

// The cells of the table whose header row is `header`.
std::vector<std::vector<std::string>> table(const std::vector<std::string>& lines, std::string_view header) {
    auto at = std::find(lines.begin(), lines.end(), header);
    EXPECT_NE(at, lines.end()) << "no table \"" << header << "\"";
    std::vector<std::vector<std::string>> rows;
    if (at == lines.end()) return rows;
    // Stepping two lines skips the header row and the separator row under it. Rows are then read
    // until the first line that does not start with a bar.
    for (at += 2; at != lines.end() && at->starts_with("|"); ++at) {
        std::vector<std::string> cells;
        std::string_view rest(*at);
        rest.remove_prefix(1);
        // Each cell is the text between two bars. Text after the last bar is dropped, so "| a | b
        // |" gives {"a", "b"}. Only spaces are trimmed.
        for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest.remove_prefix(bar + 1)) {
            std::string_view cell = rest.substr(0, bar);
            while (cell.starts_with(' ')) cell.remove_prefix(1);
            while (cell.ends_with(' ')) cell.remove_suffix(1);
            cells.emplace_back(cell);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The README's name of each pad button.
std::optional<Button> pad_button(std::string_view label) {
    // "Start" and "Start (pause)" both map to Start, so either wording is accepted. The arrow
    // buttons are listed one by one for the bit table. The key table's combined arrow row is
    // handled by the test itself.
    static const std::map<std::string_view, Button> LABELS{
        {"Left", Button::Left},   {"Right", Button::Right},         {"Up", Button::Up},
        {"Down", Button::Down},   {"C (jump)", Button::Jump},        {"B (attack)", Button::Attack},
        {"Start", Button::Start}, {"Start (pause)", Button::Start}, {"A (ninjutsu)", Button::Ninjutsu},
        {"X", Button::X},         {"Y", Button::Y},                 {"Z", Button::Z},
        {"Mode", Button::Mode},
    };
    const auto found = LABELS.find(label);
    // An unknown label gives nullopt, and every caller asserts on that.
    if (found == LABELS.end()) return std::nullopt;
    return found->second;
}

// "D, C or Space" as {"D", "C", "Space"}.
std::set<std::string> alternatives(std::string text) {
    // Rewriting " or " as ", " lets a single comma split handle both separators. Only leading
    // spaces are trimmed. The set ignores order, so "C or D" and "D, C" compare equal against the
    // bindings.
    for (std::size_t at; (at = text.find(" or ")) != std::string::npos;) text.replace(at, 4, ", ");
    std::set<std::string> names;
    std::istringstream in(text);
    for (std::string name; std::getline(in, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        names.insert(name);
    }
    return names;
}

// A controller cell in SDL's button names: "east face button (B)" is "b",
// "left shoulder" is "leftshoulder".
std::string pad_name(const std::string& cell) {
    std::string name;
    // Takes the text between the first '(' and the first ')'. If there is no ')', the count passed
    // to substr overflows and substr keeps the rest of the cell. Without parentheses, every space
    // is dropped. The result is lowercased either way.
    if (const auto open = cell.find('('); open != std::string::npos) {
        name = cell.substr(open + 1, cell.find(')') - open - 1);
    } else {
        std::copy_if(cell.begin(), cell.end(), std::back_inserter(name), [](char c) { return c != ' '; });
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Uses only the first row for `button`. A button with no row gives an empty set, which fails
// against any nonempty README cell.
std::set<std::string> bound(std::span<const settings::TableRow> defaults, Button button) {
    for (const settings::TableRow& row : defaults) {
        if (row.button != button) continue;
        std::set<std::string> names;
        for (std::string_view name : row.names) names.emplace(name);
        return names;
    }
    return {};
}

TEST(Readme, ExampleTapePlaysAndTheTraceHeaderIsTheOneWritten) {
    const auto lines = readme_lines();
    const auto tape = block_after(lines, "For example:");
    ASSERT_FALSE(tape.empty());
    // The header block must be exactly one line, because only the first line of the trace is
    // compared with it.
    const auto header = block_after(lines, "wide, and `--trace FILE` writes one CSV row per tick under this header:");
    ASSERT_EQ(header.size(), 1u);

    support::TempDir dir;
    const auto& image = support::preset_image("game");
    support::write_file(dir / "game.bin", std::string(image.begin(), image.end()));
    std::string text;
    // The line breaks that readme_lines removed are put back, so the tape file reads as the README
    // shows it.
    for (const std::string& line : tape) text += line + "\n";
    support::write_file(dir / "tape.txt", text);
    const auto run = support::run_native({"--headless", "--rom", (dir / "game.bin").string(), "--input-script",
                                          (dir / "tape.txt").string(), "--trace", (dir / "trace.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Two seconds of walking, a tick of jumping, half a second, two ticks of
    // attacking and a second of rest.
    EXPECT_NE(run.out.find(" ticks=213 "), std::string::npos) << run.out;
    const std::string trace = support::read_file(dir / "trace.csv");
    // The trace's first line, up to its first line break, must be the README's header exactly.
    EXPECT_EQ(trace.substr(0, trace.find('\n')), header[0]);
}

// The words of the one indented line that runs `program`.
std::vector<std::string> command_line(const std::vector<std::string>& lines, std::string_view program) {
    // Every indented line containing `program` is split on whitespace into the same vector. A
    // second match fails the test, and it also makes the later word-count assertion fail.
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        if (!line.starts_with("    ") || line.find(program) == std::string::npos) continue;
        EXPECT_TRUE(words.empty()) << "more than one line runs " << program;
        std::istringstream in(line);
        for (std::string word; in >> word;) words.push_back(word);
    }
    return words;
}

// The folder the release preset builds into, and the targets it builds.
std::pair<std::string, std::set<std::string>> release_preset() {
    // CMakePresets.json is read from the README's folder. The folder comes from the configure
    // preset named "base" and the targets from the build preset named "release". At throws if any
    // of these keys is missing.
    const auto presets = nlohmann::json::parse(
        support::read_file(std::filesystem::path(TAVREL_README).parent_path() / "CMakePresets.json"));
    std::string folder;
    for (const auto& configure : presets.at("configurePresets")) {
        if (configure.at("name") == "base") folder = configure.at("binaryDir").get<std::string>();
    }
    std::set<std::string> targets;
    for (const auto& build : presets.at("buildPresets")) {
        if (build.at("name") == "release") targets = build.at("targets").get<std::set<std::string>>();
    }
    const std::string_view source = "${sourceDir}/", name = "${presetName}";
    // Strips the "${sourceDir}/" prefix and replaces the first "${presetName}" with "release". For
    // example, "${sourceDir}/build/${presetName}" becomes "build/release".
    if (folder.starts_with(source)) folder.erase(0, source.size());
    if (const auto at = folder.find(name); at != std::string::npos) folder.replace(at, name.size(), "release");
    return {folder, targets};
}

// After `scripts/run.sh` (the release preset), the README's export line, run
// from a fresh folder holding the image it names, writes a template that
// loads, making the folder above the new one.
TEST(Readme, ArtPackExportLineRunsAsWrittenAfterTheBuild) {
    const auto lines = readme_lines();
    const auto [folder, targets] = release_preset();
    EXPECT_EQ(folder, "build/release");
    EXPECT_TRUE(targets.contains("tavrel-native"));
    EXPECT_TRUE(targets.contains("tavrel-artpack"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "The program it builds is `" + folder + "/tavrel-native`, beside the art-pack"),
              lines.end())
        << "the README says where scripts/run.sh puts the program";

    const auto words = command_line(lines, "tavrel-artpack export");
    // The export line must have seven words. Word 0 is the program's path, word 2 is the image
    // file the line names, word 5 is printed with an "x" in the loaded summary, and word 6 is the
    // template it writes.
    ASSERT_EQ(words.size(), 7u);
    EXPECT_EQ(words[0], folder + "/tavrel-artpack");
    support::TempDir dir;
    const auto& image = support::preset_image("game");
    support::write_file(dir / words[2], std::string(image.begin(), image.end()));
    // In `sh -c`, "$0" is the temporary folder and "$@" is the built art-pack tool followed by the
    // README's arguments. The line therefore runs from that folder with its relative names exactly
    // as written, and only the program path is swapped.
    std::vector<std::string> args{"-c", "cd \"$0\" && exec \"$@\"", dir.path().string(), TAVREL_ARTPACK_PATH};
    args.insert(args.end(), words.begin() + 1, words.end());
    const auto run = support::run("/bin/sh", args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Template exported to " + words[6] + "\n");
    EXPECT_EQ(run.err, "");
    // Loading the exported template must succeed and report no tiles and no player frames.
    const auto loaded = support::run(TAVREL_ARTPACK_PATH, {"load", (dir / words[6]).string()});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "My art pack (" + words[5] + "x, 0 tiles, 0 player frames)\n");
}

TEST(Readme, KeyTableIsTheDefaultBindings) {
    const auto rows = table(readme_lines(), "| pad | keyboard | controller |");
    std::set<Button> seen;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[0]);
        // The combined arrow row is checked button by button: each arrow must be bound to its own
        // key name and its own D-pad name, and to nothing else.
        if (row[0] == "Up, Down, Left, Right") {
            EXPECT_EQ(row[1], "arrow keys");
            EXPECT_EQ(row[2], "D-pad or left stick");
            for (const auto& [button, key, pad] : {std::tuple{Button::Up, "Up", "dpup"}, {Button::Down, "Down", "dpdown"},
                                                   {Button::Left, "Left", "dpleft"}, {Button::Right, "Right", "dpright"}}) {
                EXPECT_EQ(bound(settings::default_keyboard_table(), button), std::set<std::string>{key});
                EXPECT_EQ(bound(settings::default_gamepad_table(), button), std::set<std::string>{pad});
                seen.insert(button);
            }
            continue;
        }
        const auto button = pad_button(row[0]);
        ASSERT_TRUE(button);
        seen.insert(*button);
        // The keyboard cell may list several keys. The controller cell must name exactly the one
        // default pad binding.
        EXPECT_EQ(bound(settings::default_keyboard_table(), *button), alternatives(row[1]));
        EXPECT_EQ(bound(settings::default_gamepad_table(), *button), std::set<std::string>{pad_name(row[2])});
    }
    // `seen` holds distinct buttons, so this size check means the table names as many different
    // buttons as input::BUTTONS holds.
    EXPECT_EQ(seen.size(), input::BUTTONS.size());
}

TEST(Readme, TapeBitsAreTheButtons) {
    const auto rows = table(readme_lines(), "| bit | value | button |");
    ASSERT_EQ(rows.size(), input::BUTTONS.size());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[0]);
        const unsigned bit = static_cast<unsigned>(std::stoul(row[0]));
        // The value column is read as hexadecimal and must be the bit's mask. For example, bit 4
        // must show 10, which is 16.
        EXPECT_EQ(std::stoul(row[1], nullptr, 16), 1ul << bit);
        const auto button = pad_button(row[2]);
        ASSERT_TRUE(button);
        // A button's enum value is its tape bit.
        EXPECT_EQ(static_cast<unsigned>(*button), bit);
    }
}

}  // namespace
