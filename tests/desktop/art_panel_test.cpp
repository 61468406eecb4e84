// The Art packs tab: its choices and the one action a frame returns, the
// export request and its refusals, and the two-second refresh of the list.

#include "desktop/art_panel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/art_pack/pack_fixture.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;
using desktop::art::Action;
using desktop::art::ArtPanel;
using desktop::art::Choice;
using desktop::art::Export;
using desktop::art::Load;
using desktop::art::Original;
using desktop::art::Requests;

// Creates the folder and its parents and writes the shared pack.json fixture, so every pack added
// this way has the same name and differs only by folder.
void add_pack(const fs::path& folder) {
    fs::create_directories(folder);
    support::write_file(folder / "pack.json", support::pack_json());
}

// A frame's requests: a combo choice, "Reload artwork", the export button.
Requests asked(std::optional<std::size_t> chosen, bool reload, bool exported) {
    // Fields not set here keep their defaults; setting all three lets a test put several requests
    // into one frame.
    Requests r;
    r.chosen = chosen;
    r.reload = reload;
    r.export_template = exported;
    return r;
}

// Reduces a choice list to its labels so a whole list can be compared as strings in one assertion.
std::vector<std::string> labels(const std::vector<Choice>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.label);
    return out;
}

class ArtPanelTest : public ::testing::Test {
protected:
    fs::path packs() const { return dir_ / "packs"; }

    // A fresh temporary directory per test; the fixture does not create the packs folder under it.
    support::TempDir dir_;
};

TEST_F(ArtPanelTest, NoPacksOffersOnlyTheOriginalArt) {
    ArtPanel art(packs());
    // The library makes the folder on its first listing.
    EXPECT_TRUE(fs::is_directory(packs()));
    // With no packs and no selection the list is the single "Original" entry, which carries no
    // path.
    const auto list = desktop::art::choices(art.library.entries(), art.selection);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Choice{"Original", std::nullopt}));
    // Index 0 is shown because nothing is selected.
    EXPECT_EQ(desktop::art::shown_choice(list, art.selection), 0u);
    EXPECT_EQ(desktop::art::choose(list, 0), Action(Original{}));
}

TEST_F(ArtPanelTest, PacksFollowTheOriginalAndAVanishedActivePackStaysSelected) {
    // Beta is written before alpha so the expected order cannot come from creation order.
    add_pack(packs() / "beta");
    add_pack(packs() / "alpha");
    // A pack.json cut off after its opening brace is not listed; it appears as one error prefixed
    // with its folder name.
    fs::create_directories(packs() / "broken");
    support::write_file(packs() / "broken" / "pack.json", "{");
    ArtPanel art(packs());
    ASSERT_EQ(art.library.entries().size(), 2u);
    ASSERT_EQ(art.library.errors().size(), 1u);
    EXPECT_TRUE(art.library.errors()[0].starts_with("broken: ")) << art.library.errors()[0];

    auto list = desktop::art::choices(art.library.entries(), art.selection);
    // Both are named "Test": the library orders them by path.
    EXPECT_EQ(labels(list), (std::vector<std::string>{"Original", "Test (alpha)", "Test (beta)"}));
    // Choice indices are entry indices plus one, since "Original" takes slot 0: choice 2 is
    // entries()[1], the beta pack.
    EXPECT_EQ(desktop::art::choose(list, 2), Action(Load{art.library.entries()[1].path}));

    // The active pack is deleted: it stays listed, last, and shown.
    art.selection = art.library.entries()[1];
    fs::remove_all(packs() / "beta");
    // After the rescan only alpha is among the entries, yet the selection still holds beta's
    // entry.
    art.library.rescan();
    list = desktop::art::choices(art.library.entries(), art.selection);
    EXPECT_EQ(labels(list), (std::vector<std::string>{"Original", "Test (alpha)", "Test (beta)"}));
    // Index 2 is the entry appended for the vanished pack, after alpha at 1.
    EXPECT_EQ(desktop::art::shown_choice(list, art.selection), 2u);
    // Choosing it asks to load from the deleted folder's path, taken from the selection.
    EXPECT_EQ(desktop::art::choose(list, 2), Action(Load{art.selection->path}));
    // Still in the folder: listed once, where the library has it.
    art.selection = art.library.entries()[0];
    list = desktop::art::choices(art.library.entries(), art.selection);
    EXPECT_EQ(list.size(), 2u);
    // Alpha is both entry 0 and the selection, so it is not appended again and shows at index 1.
    EXPECT_EQ(desktop::art::shown_choice(list, art.selection), 1u);
}

TEST_F(ArtPanelTest, TheLaterRequestOfAFrameWins) {
    add_pack(packs() / "alpha");
    add_pack(packs() / "beta");
    ArtPanel art(packs());
    ASSERT_EQ(art.library.entries().size(), 2u);
    art.selection = art.library.entries()[0];
    const auto list = desktop::art::choices(art.library.entries(), art.selection);

    // An empty Requests yields no action; the empty third argument offers no substages.
    EXPECT_EQ(art.act(Requests{}, list, {}), std::nullopt);
    EXPECT_EQ(art.act(asked(0u, false, false), list, {}), Action(Original{}));
    EXPECT_EQ(art.act(asked(2u, false, false), list, {}), Action(Load{art.library.entries()[1].path}));
    // The combo and "Reload artwork" in one frame: only the reload.
    EXPECT_EQ(art.act(asked(2u, true, false), list, {}), Action(Load{art.selection->path}));
    // Reloading the cartridge's own art.
    art.selection.reset();
    // With no selection, reload wins over the combo's index 1 and gives the original art, not
    // alpha.
    EXPECT_EQ(art.act(asked(1u, true, false), list, {}), Action(Original{}));
}

TEST_F(ArtPanelTest, ExportAsksForTheChosenPartAndSize) {
    ArtPanel art(packs());
    // Each substage pairs a stage id with a part count: parts 0..2 for the first, 0..1 for the
    // second.
    const std::vector<devtools::Substage> stages{{{1, 1, 0}, 3}, {{3, 2, 0}, 2}};
    art.stage_index = 1;
    art.part = 1;
    art.scale_index = 3;
    art.template_name = "  mine  ";
    const auto list = desktop::art::choices(art.library.entries(), art.selection);
    // The template name is trimmed before it is joined to the packs folder; the part replaces the
    // last field of the stage id, and size index 3 gives scale 8.
    EXPECT_EQ(art.act(asked(0u, false, true), list, stages),
              Action(Export{packs() / "mine", {3, 2, 1}, 8}));

    struct Case {
        std::size_t stage_index;
        std::int32_t part;
        std::size_t scale_index;
        stage::id::StageId stage;
        std::uint32_t scale;
    };
    // Indices beyond the lists are held at their last entries.
    for (const Case& c : std::vector<Case>{{0, 0, 0, {1, 1, 0}, 1},
                                           {0, 2, 1, {1, 1, 2}, 2},
                                           {0, 7, 2, {1, 1, 2}, 4},
                                           {9, -3, 4, {3, 2, 0}, 10},
                                           {1, 5, 9, {3, 2, 1}, 10}}) {
        art.stage_index = c.stage_index;
        art.part = c.part;
        art.scale_index = c.scale_index;
        // From these cases the sizes by index are 1, 2, 4, 8 and 10; stage index 9 falls to the
        // second stage, part 7 to part 2, a negative part to part 0, size index 9 to scale 10.
        const auto request = art.export_request(stages);
        ASSERT_TRUE(request.has_value()) << art.message;
        EXPECT_EQ(request->stage, c.stage) << c.stage_index << " " << c.part;
        EXPECT_EQ(request->scale, c.scale) << c.scale_index;
    }
    EXPECT_EQ(desktop::art::ARTWORK_SIZES[0].label, "1x (original)");
    EXPECT_EQ(desktop::art::ARTWORK_SIZES[4].label, "10x (4K)");
    // Without substages there is nothing to export.
    EXPECT_EQ(art.export_request({}), std::nullopt);
}

TEST_F(ArtPanelTest, RefusedTemplateNamesSetTheMessageUntilAnExportIsAsked) {
    ArtPanel art(packs());
    const std::vector<devtools::Substage> stages{{{1, 1, 0}, 1}};
    const auto list = desktop::art::choices(art.library.entries(), art.selection);
    // Each is refused: empty or blank after trimming, a slash or backslash, a colon, or the parent
    // folder name.
    for (const std::string name : {"", "   ", "a/b", "..", "c:d", "e\\f"}) {
        art.template_name = name;
        // Only the export is asked, so a refused name leaves no action at all.
        EXPECT_EQ(art.act(asked(std::nullopt, false, true), list, stages), std::nullopt) << name;
        EXPECT_EQ(art.message, "Choose a folder name inside the art-packs folder.") << name;
    }
    // A refused export leaves an earlier request of the frame standing.
    EXPECT_EQ(art.act(asked(0u, false, true), list, stages), Action(Original{}));
    art.template_name = "ok";
    EXPECT_TRUE(art.export_request(stages).has_value());
    // The message is cleared by a successful export_request itself, without going through act.
    EXPECT_EQ(art.message, "");
}

TEST_F(ArtPanelTest, TheListRefreshesEveryTwoSeconds) {
    ArtPanel art(packs());
    // The panel stamps refreshed at its first listing; refresh_if_due compares the time passed in,
    // not a clock it reads.
    const auto start = art.refreshed;
    add_pack(packs() / "late");
    // 1900 ms is not due: nothing is rescanned, the pack added afterwards stays unseen, and the
    // stamp is kept.
    EXPECT_FALSE(art.refresh_if_due(start + std::chrono::milliseconds(1900)));
    EXPECT_TRUE(art.library.entries().empty());
    EXPECT_EQ(art.refreshed, start);
    // Exactly two seconds counts as due.
    EXPECT_TRUE(art.refresh_if_due(start + std::chrono::seconds(2)));
    ASSERT_EQ(art.library.entries().size(), 1u);
    EXPECT_EQ(art.library.entries()[0].label(), "Test (late)");
    // The new stamp is the time passed in, so the next refresh falls at 4 s and 3999 ms is one
    // millisecond short.
    EXPECT_EQ(art.refreshed, start + std::chrono::seconds(2));
    EXPECT_FALSE(art.refresh_if_due(start + std::chrono::milliseconds(3999)));
}

TEST_F(ArtPanelTest, AFolderThatCannotBeListedKeepsTheListAndSaysSo) {
    add_pack(packs() / "kept");
    ArtPanel art(packs());
    ASSERT_EQ(art.library.entries().size(), 1u);
    // A plain file in place of the packs folder makes the next listing fail.
    fs::remove_all(packs());
    support::write_file(packs(), "not a folder");
    ASSERT_TRUE(art.refresh_if_due(art.refreshed + std::chrono::seconds(2)));
    ASSERT_EQ(art.library.errors().size(), 1u);
    EXPECT_TRUE(art.library.errors()[0].starts_with("Could not read pack folder: ")) << art.library.errors()[0];
    // The failed listing keeps the previous entries rather than emptying the list.
    ASSERT_EQ(art.library.entries().size(), 1u);
    EXPECT_EQ(art.library.entries()[0].label(), "Test (kept)");
}

TEST_F(ArtPanelTest, TheDefaultTemplateNameCarriesTheStartTime) {
    // Read before construction so the number in the name can be bounded from below.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    ArtPanel art(packs());
    ASSERT_TRUE(art.template_name.starts_with("template-")) << art.template_name;
    // Offset 9 skips the "template-" prefix; the upper bound allows five seconds for a slow start.
    const long long seconds = std::stoll(art.template_name.substr(9));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, before + 5);
    // The default size index is 2, which the export cases map to scale 4.
    EXPECT_EQ(art.scale_index, 2u);
    EXPECT_EQ(art.message, "");
}

}  // namespace
