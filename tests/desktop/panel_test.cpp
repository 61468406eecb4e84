// The developer panel: its texts and limits as functions, the effects of its
// widgets on the settings and the developer tools, and whole headless frames
// of each tab whose drawn text is read back through Dear ImGui's log.

#include "desktop/panel.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cart/assets/player_animation.hpp"
#include "game/devtools/devtools.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/art_pack/pack_fixture.hpp"
#include "support/common/process.hpp"
#include "support/desktop/gui_frames.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using desktop::panel::Panel;
using desktop::panel::PanelInfo;
using input::Button;
using settings::Device;

// Builds developer tools from the shared game image; each call returns a fresh set, so one test's
// saves, stages or status never reach another.
devtools::DevTools tools() {
    return devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
}

// Wraps a fresh game in modes inside a Play scene, which the game-dependent tabs read; the scene
// owns the modes through unique_ptr.
Scene game_scene() {
    return Scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<game::Game>(support::fresh_game()))}};
}

// std::get throws std::bad_variant_access if the scene holds another alternative, so only call
// this on Play scenes such as those from game_scene.
modes::Modes& modes_of(Scene& scene) { return *std::get<Scene::Play>(scene.value).modes; }

// The panel's texts are plain functions, so they are checked here without drawing any GUI.
TEST(PanelTexts, SchemesSpeedsStagesAndSlots) {
    // Control values 5 and above, up to 255, all fall to the last scheme, so scheme_index never
    // indexes past CONTROL_SCHEMES.
    const std::vector<std::pair<std::uint8_t, std::string_view>> schemes{
        {0, "CLASSIC 1"}, {3, "CLASSIC 4"}, {4, "6 BUTTON"}, {5, "DEDICATED"}, {6, "DEDICATED"}, {255, "DEDICATED"}};
    for (const auto& [control, label] : schemes) {
        EXPECT_EQ(desktop::panel::CONTROL_SCHEMES[desktop::panel::scheme_index(control)], label) << int{control};
    }
    const std::vector<std::string_view> speeds{"0.25x", "0.5x", "1x", "2x", "4x", "8x"};
    // Labels are checked by index; the size check below ties this list to the tools' speed table
    // so the two grow together.
    for (std::size_t i = 0; i < speeds.size(); ++i) EXPECT_EQ(desktop::panel::speed_label(i), speeds[i]);
    EXPECT_EQ(devtools::SPEEDS.size(), speeds.size());

    // A stage id reads as major-minor and then part; a substage's text counts its parts instead.
    EXPECT_EQ(desktop::panel::stage_text({3, 2, 1}), "3-2 part 1");
    EXPECT_EQ(desktop::panel::substage_text({{2, 1, 0}, 3}), "2-1 (3 parts)");
    // Shown slot numbers start from 1 while indices start from 0, so index 7 shows as 8.
    EXPECT_EQ(desktop::panel::slot_text(0, std::nullopt), "1: Empty");
    devtools::SaveState state;
    state.name = "Boss try";
    state.stage = {1, 3, 2};
    EXPECT_EQ(desktop::panel::slot_text(7, state), "8: Boss try | 1-3 part 2");
    // The hidden id stays with the slot whatever its name.
    EXPECT_EQ(desktop::panel::slot_label(2, state), "3: Boss try | 1-3 part 2##slot2");
    EXPECT_EQ(desktop::panel::slot_label(2, std::nullopt), "3: Empty##slot2");
}

TEST(PanelTexts, PresentationLine) {
    // An empty list of periods gives no line at all.
    EXPECT_FALSE(desktop::panel::presentation_line({}).has_value());
    const std::vector<float> two{16.0f, 17.0f};
    // The two periods average 16.5 ms, and 1000 / 16.5 ≈ 60.6 FPS.
    EXPECT_EQ(desktop::panel::presentation_line(two)->view(), "Presentation: 60.6 FPS | 16.50 ms average");
    // A zero mean is held at 0.01 ms rather than dividing by zero.
    const std::vector<float> zero{0.0f};
    EXPECT_EQ(desktop::panel::presentation_line(zero)->view(), "Presentation: 100000.0 FPS | 0.00 ms average");
}

TEST(PanelTexts, BindingLabelsKeepDistinctIds) {
    const std::vector<std::string> keys{"Left", "A"};
    // The visible part joins the bound keys with " / ". The part after ## is ImGui's hidden id,
    // built from the device and button, so equal visible texts still get different widgets.
    EXPECT_EQ(desktop::panel::binding_label(keys, Device::Keyboard, Button::Left), "Left / A##Keyboard-Left");
    EXPECT_EQ(desktop::panel::binding_label({}, Device::Gamepad, Button::Ninjutsu), "Unbound##Gamepad-Ninjutsu");

    // Every row of both devices unbound: 24 "Unbound" buttons, 24 ids.
    std::set<std::string> ids;
    for (const auto& row : settings::BUTTONS) {
        for (const auto device : {Device::Keyboard, Device::Gamepad}) {
            const std::string label = desktop::panel::binding_label({}, device, row.button);
            EXPECT_TRUE(label.starts_with("Unbound##")) << label;
            ids.insert(label);
        }
    }
    // The set only reaches 24 if no two labels collide, which needs every row and device to give
    // its own id.
    EXPECT_EQ(ids.size(), 24u);
}

// controller_entries puts "All connected controllers" first, then the connected pads, and appends
// a remembered pad that is not connected so it can still be shown. controller_choice returns that
// entry's index, and the empty name maps to entry 0.
TEST(PanelControls, ControllerChoiceKeepsARememberedAbsentPad) {
    const std::vector<std::string> connected{"Pad A", "Pad B"};
    struct Case {
        std::string chosen;
        std::vector<std::string> entries;
        std::size_t shown;
    };
    const std::vector<Case> cases{
        {"", {"All connected controllers", "Pad A", "Pad B"}, 0},
        {"Pad B", {"All connected controllers", "Pad A", "Pad B"}, 2},
        {"Old pad", {"All connected controllers", "Pad A", "Pad B", "Old pad"}, 3},
    };
    for (const auto& c : cases) {
        const auto entries = desktop::panel::controller_entries(connected, c.chosen);
        EXPECT_EQ(entries, c.entries) << c.chosen;
        EXPECT_EQ(desktop::panel::controller_choice(entries, c.chosen), c.shown) << c.chosen;
    }
    settings::Settings s;
    s.controller = "Old pad";
    const auto entries = desktop::panel::controller_entries(connected, s.controller);
    // Choosing index 1 stores that entry's name; index 0 stores the empty name, which stands for
    // all connected controllers.
    desktop::panel::choose_controller(s, entries, 1);
    EXPECT_EQ(s.controller, "Pad A");
    desktop::panel::choose_controller(s, entries, 0);
    EXPECT_EQ(s.controller, "");
}

// Only the bindings go back to their defaults; the control scheme set to 3 survives.
TEST(PanelControls, RestoreDefaultsResetsBothDevices) {
    settings::Settings s;
    s.keyboard.set(Button::Jump, {});
    s.gamepad.assign(Button::Attack, "x");
    s.game.control = 3;
    desktop::panel::restore_control_defaults(s);
    EXPECT_EQ(s.keyboard, settings::Bindings::default_keyboard());
    EXPECT_EQ(s.gamepad, settings::Bindings::default_gamepad());
    EXPECT_EQ(s.game.control, 3);
}

// The panel keeps the last 180 presentation periods in a ring: once it is full, each new period
// overwrites the oldest and oldest() moves on by one. With periods 0..181, 180 lands at index 0
// and 181 at index 1, so index 2 holds 2.
TEST(PanelTools, PresentationRingKeepsTheLast180OldestFirst) {
    Panel panel(fs::temp_directory_path() / "tavrel-no-art-packs");
    for (int i = 0; i < 180; ++i) panel.observe_present(static_cast<float>(i));
    EXPECT_EQ(panel.periods().size(), 180u);
    EXPECT_EQ(panel.oldest(), 0u);
    panel.observe_present(180.0f);
    panel.observe_present(181.0f);
    EXPECT_EQ(panel.periods().size(), 180u);
    EXPECT_EQ(panel.oldest(), 2u);
    EXPECT_EQ(panel.periods()[panel.oldest()], 2.0f);  // the oldest kept
    EXPECT_EQ(panel.periods()[1], 181.0f);             // the newest, just before it
}

// warp_choice clamps the substage to the last index and the part to that substage's count minus
// one. So 7 on a 3-part substage gives 2, 2 on a 1-part substage gives 0, substage 9 of two gives
// 1, and an empty list gives part 0.
TEST(PanelStages, WarpChoiceClampsSubstageAndPart) {
    const std::vector<devtools::Substage> stages{{{1, 1, 0}, 3}, {{1, 2, 0}, 1}};
    EXPECT_EQ(desktop::panel::warp_choice(stages, 0, 7).part, 2);
    EXPECT_EQ(desktop::panel::warp_choice(stages, 1, 2).part, 0);
    EXPECT_EQ(desktop::panel::warp_choice(stages, 9, 0).substage, 1u);
    EXPECT_EQ(desktop::panel::warp_choice({}, 3, 3).part, 0);

    auto t = tools();
    t.stages = stages;
    Scene scene = game_scene();
    Panel panel(fs::temp_directory_path() / "tavrel-no-art-packs");
    // The panel's own fields are set out of range here; t.status is printed to explain a failed
    // warp.
    panel.warp_substage = 0;
    panel.warp_part = 9;
    panel.warp(t, modes_of(scene));
    EXPECT_EQ(modes_of(scene).game()->stage, (stage::id::StageId{1, 1, 0})) << t.status;
}

TEST(PanelSaves, SlotsSaveRenameClearAndLoad) {
    auto t = tools();
    Scene scene = game_scene();
    modes::Modes& m = modes_of(scene);
    Panel panel(fs::temp_directory_path() / "tavrel-no-art-packs");

    // Loading an empty slot still asks for a redraw; the tools say why.
    EXPECT_TRUE(panel.load(t, m));
    EXPECT_FALSE(t.status.empty());

    // select_slot moves the tools' selection, and save fills the selected slot with the given
    // tick.
    panel.select_slot(t, 2);
    EXPECT_EQ(t.selected, 2u);
    panel.save(t, m, 42);
    ASSERT_TRUE(t.slots[2].has_value()) << t.status;
    EXPECT_EQ(t.slots[2]->tick, 42u);
    // follow_slot copies the selected slot's name into the rename field and records in name_slot
    // which slot the field belongs to.
    panel.follow_slot(t);
    EXPECT_EQ(panel.name_slot, 2u);
    EXPECT_EQ(panel.slot_name, t.slots[2]->name);

    // The field keeps what was typed until another slot is chosen; coming
    // back reloads it from the slot.
    panel.slot_name = "typed";
    panel.follow_slot(t);
    EXPECT_EQ(panel.slot_name, "typed");
    // Choosing another slot drops name_slot, so the next follow_slot reloads the name instead of
    // keeping the typed text.
    panel.select_slot(t, 0);
    EXPECT_FALSE(panel.name_slot.has_value());
    panel.select_slot(t, 2);
    panel.follow_slot(t);
    EXPECT_EQ(panel.slot_name, t.slots[2]->name);
    // An empty slot leaves the field alone.
    panel.select_slot(t, 5);
    panel.follow_slot(t);
    EXPECT_FALSE(panel.name_slot.has_value());

    EXPECT_TRUE(panel.load(t, m));
    panel.select_slot(t, 2);
    panel.follow_slot(t);
    // Clearing the slot also drops name_slot, since no name is left to edit.
    panel.clear_slot(t);
    EXPECT_FALSE(panel.name_slot.has_value());

    // step is static and acts on the tools alone: each call pauses and queues one more step.
    Panel::step(t);
    Panel::step(t);
    EXPECT_TRUE(t.paused);
    EXPECT_EQ(t.pending_steps, 2u);
}

// set_art_selection looks the name up under the panel's pack folder and stores the canonical path;
// an empty name selects no pack.
TEST(PanelArt, SelectionFollowsTheSettingsValue) {
    support::TempDir dir;
    fs::create_directories(dir / "Mine");
    {
        // The temporary stream is closed at the end of its statement, so pack.json is on disk
        // before the panel reads it.
        std::ofstream(dir / "Mine" / "pack.json") << support::pack_json();
    }
    Panel panel(dir.path());
    panel.set_art_selection("Mine");
    ASSERT_TRUE(panel.art.selection.has_value());
    EXPECT_EQ(panel.art.selection->path, fs::canonical(dir / "Mine"));
    // An unreadable pack is simply not selected.
    panel.set_art_selection("Missing");
    EXPECT_FALSE(panel.art.selection.has_value());
    panel.set_art_selection("Mine");
    panel.set_art_selection("");
    EXPECT_FALSE(panel.art.selection.has_value());

    fs::create_directories(dir / "Later");
    {
        std::ofstream(dir / "Later" / "pack.json") << support::pack_json();
    }
    // The library only lists what it found at its last refresh; this picks up the folder added
    // after construction.
    panel.refresh_art_packs();
    EXPECT_EQ(panel.art.library.entries().size(), 2u);
}

// Whole frames of the panel without a window: SDL's software renderer for
// the GUI's textures and a canvas that records.
class PanelFrames : public support::GuiFrames {
protected:
    // Draws frames with tab `tab` selected; the text the last one drew.
    std::string frame(const char* tab, Scene& scene, devtools::DevTools* t, settings::Settings& s,
                      const PanelInfo& info, desktop::panel::Actions* actions = nullptr) {
        // The second callback runs for every frame and asks for the tab again, because a tab bar
        // exists only after a frame has drawn it; the first frame may show another tab.
        return logged_frames(
            [&](desktop::gui::Ui& ui) {
                const auto a = panel_.show(ui, scene, t, s, info);
                // Each frame overwrites the caller's actions, so the caller sees those of the last
                // frame.
                if (actions) *actions = a;
            },
            [&] { select(tab); });
    }

    // Asks the tab bar to show `tab` from the next frame on.
    void select(const char* tab) {
        // Walks the tab bars of the GUI's own context, not the current one; a pool slot may hold
        // no bar, hence the null check.
        ImGuiContext& g = *gui_->context();
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(n);
            if (!bar) continue;
            for (const ImGuiTabItem& item : bar->Tabs) {
                // NextSelectedTabId makes ImGui switch to that tab the next time the bar is drawn.
                if (std::string_view(bar->GetTabName(&item)) == tab) bar->NextSelectedTabId = item.ID;
            }
        }
    }

    // FindWindowByName searches ImGui's current context, so the caller must make the GUI's context
    // current first.
    ImGuiWindow* panel_window() { return ImGui::FindWindowByName("Tavrel | F1"); }

    // A folder these tests never create, so the panel starts with no art packs.
    Panel panel_{fs::temp_directory_path() / "tavrel-no-art-packs"};
};

// A plain substring check on the logged text.
bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST_F(PanelFrames, WindowAndControlsTab) {
    Scene scene = game_scene();
    settings::Settings s;
    // A control value past the known schemes shows as DEDICATED, and showing it must not rewrite
    // it.
    s.game.control = 9;
    s.keyboard.set(Button::Jump, {});
    s.gamepad.set(Button::Jump, {});
    PanelInfo info;
    // A capture in progress makes the tab show the press-an-input prompt.
    info.capture = desktop::panel::Capture{Button::Attack, Device::Gamepad};
    info.held = input::mask(Button::Left);
    // Only Left is held, so Left reads [ON] and Right [--]; the axis values are printed raw.
    info.axes = {-32768, 1200};
    const std::string text = frame("Controls", scene, nullptr, s, info);
    for (const std::string_view part :
         {"TAVREL", "Companion panel", "F1 hides this panel. Opening it leaves the game running.", "Controls",
          "Audio", "Art packs", "Gallery", "DEDICATED", "All connected controllers",
          "press an input. Esc cancels; Backspace unbinds.", "Unbound", "Restore control defaults", "Input tester",
          "[ON] Left", "[--] Right", "Left stick: X -32768 / Y 1200"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    // Without tools there are no Saves, Stages or Tools tabs, and no hidden ids show.
    EXPECT_FALSE(has(text, "Saves"));
    EXPECT_FALSE(has(text, "##"));

    // panel_window needs the GUI's context to be current; the previous context is put back after
    // the checks.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui_->context());
    ImGuiWindow* w = panel_window();
    ASSERT_NE(w, nullptr);
    // These are the position and size the panel gives its window.
    EXPECT_EQ(w->Pos.x, 24);
    EXPECT_EQ(w->Pos.y, 24);
    EXPECT_EQ(w->Size.x, 720);
    EXPECT_EQ(w->Size.y, 620);
    ImGui::SetCurrentContext(previous);
    // The setting itself is not changed by being shown.
    EXPECT_EQ(s.game.control, 9);
}

TEST_F(PanelFrames, AudioTabAndTheGalleryPlaceholder) {
    Scene scene = game_scene();
    settings::Settings s;
    PanelInfo info;
    // The audio figures come in through PanelInfo and are printed as given.
    info.track = "Stage 1";
    info.queued_audio = 5600;
    info.underruns = 12;
    std::string text = frame("Audio", scene, nullptr, s, info);
    for (const std::string_view part : {"Master volume", "Mute", "Current track: Stage 1",
                                        "Audio output unavailable or disabled at launch",
                                        "Audio buffer: 5600 frames | underruns: 12 frames"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    // With audio_available left false the tab shows the unavailable note; true swaps it for the
    // output format.
    info.audio_available = true;
    text = frame("Audio", scene, nullptr, s, info);
    EXPECT_TRUE(has(text, "Output: stereo PCM")) << text;
    // Without developer tools the Gallery tab only shows a hint about --play and --boot.
    text = frame("Gallery", scene, nullptr, s, info);
    EXPECT_TRUE(has(text, "Use --play or --boot to browse all stage assets here.")) << text;
}

TEST_F(PanelFrames, SavesStagesAndToolsWithDeveloperTools) {
    Scene scene = game_scene();
    auto t = tools();
    t.stages = {{{1, 1, 0}, 3}, {{1, 2, 0}, 1}};
    // The tools' status string is drawn on the Saves tab unchanged.
    t.status = "skip: no game running";
    settings::Settings s;
    PanelInfo info;
    info.ticks = 42;
    std::string text = frame("Saves", scene, &t, s, info);
    for (const std::string_view part :
         {"Eight memory slots. Set TAVREL_CONFIG to enable disk saves.", "1: Empty", "8: Empty",
          "Save gameplay to see a preview here.", "Save (F5)", "Load (F6)", "Clear slot", "skip: no game running"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(has(text, "##slot"));

    panel_.save(t, modes_of(scene), 42);
    ASSERT_TRUE(t.slots[0].has_value()) << t.status;
    text = frame("Saves", scene, &t, s, info);
    EXPECT_TRUE(has(text, "1: " + t.slots[0]->name + " | 1-1 part 0")) << text;
    EXPECT_TRUE(has(text, "Stage 1-1 part 0 | tick 42")) << text;
    EXPECT_TRUE(has(text, "Rename")) << text;

    // Stages lists each substage with its part count, next to the part and warp controls.
    text = frame("Stages", scene, &t, s, info);
    for (const std::string_view part :
         {"Current stage: 1-1 part 0", "Skip substage", "Restart part", "1-1 (3 parts)", "Part", "Warp"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }

    // Two periods give the Tools tab's presentation line, the same 16.5 ms mean as in
    // PresentationLine.
    panel_.observe_present(16.0f);
    panel_.observe_present(17.0f);
    text = frame("Tools", scene, &t, s, info);
    // The health line is built from the game status the tab reads, so the expectation follows
    // whatever the fixture game starts with.
    const auto& g = *modes_of(scene).game();
    for (const std::string& part :
         {std::string("Mode Game  |  tick 42"), std::string("Stage 1-1 part 0"),
          fmt::format("Health {}/{}  lives {}  ammo {}", g.combat.status.health, g.combat.status.full_health, g.combat.status.lives,
                      g.combat.status.shurikens),
          std::string("Presentation: 60.6 FPS | 16.50 ms average"), std::string("Pause"), std::string("Step"),
          std::string("1x"), std::string("God mode (invincibility)"), std::string("Infinite shurikens"),
          std::string("Infinite lives"), std::string("Lock health"),
          std::string("Refill health + ninjutsu")}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
}

TEST_F(PanelFrames, WithoutAGameTheTabsSaySo) {
    // Idle modes hold no game: Stages still offers Skip substage but not Restart part, and Tools
    // shows only its hint.
    Scene scene{Scene::Play{std::make_unique<modes::Modes>(std::make_unique<modes::Idle>())}};
    auto t = tools();
    settings::Settings s;
    PanelInfo info;
    std::string text = frame("Stages", scene, &t, s, info);
    EXPECT_TRUE(has(text, "No game running: warp to start one.")) << text;
    EXPECT_TRUE(has(text, "Skip substage")) << text;
    EXPECT_FALSE(has(text, "Restart part")) << text;
    text = frame("Tools", scene, &t, s, info);
    EXPECT_TRUE(has(text, "No game running: use Stages to warp to one.")) << text;
    EXPECT_FALSE(has(text, "God mode")) << text;
    EXPECT_FALSE(has(text, "Powered up")) << text;
    EXPECT_FALSE(has(text, "Presentation:")) << text;
}

TEST_F(PanelFrames, ArtPacksTabWithAndWithoutSubstages) {
    Scene scene = game_scene();
    settings::Settings s;
    PanelInfo info;
    info.art_status = "Using original artwork.";
    // Without tools there is no stage list, so a hint to start play mode replaces the export
    // controls.
    std::string text = frame("Art packs", scene, nullptr, s, info);
    for (const std::string_view part :
         {"Active artwork: Original", "Pack folder", "Drop ZIP files or pack folders here. New packs appear automatically.",
          "Artwork", "Refresh list", "Reload artwork",
          "Edit folder packs and reload to see changes. Missing artwork uses the original graphics.",
          "Create a pack: easy mode",
          "Export assembled player frames and a stage's tile sheets, ready to paint in any PNG editor. Animation "
          "and alignment are already mapped.",
          "Start play mode to select a stage and export its artwork.", "Using original artwork."}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(has(text, "Export easy mode template"));

    auto t = tools();
    t.stages = {{{1, 1, 0}, 3}, {{3, 2, 0}, 2}};
    // A template name set before drawing shows up as the text field's content.
    panel_.art.template_name = "a/b";
    desktop::panel::Actions actions;
    text = frame("Art packs", scene, &t, s, info, &actions);
    for (const std::string_view part :
         {"1-1", "Part", "Artwork size", "4x", "New template name", "a/b",
          "Exports into the pack folder. Existing artwork is never overwritten.", "Export easy mode template"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(has(text, "Start play mode"));
    EXPECT_FALSE(has(text, "##"));
    // Drawing alone requests no art action.
    EXPECT_FALSE(actions.art.has_value());
    // A refusal shows under the export controls.
    panel_.art.message = "Choose a folder name inside the art-packs folder.";
    text = frame("Art packs", scene, &t, s, info);
    EXPECT_TRUE(has(text, "Choose a folder name inside the art-packs folder.")) << text;
}

TEST_F(PanelFrames, TheArtListRefreshesOnlyWhileItsTabIsDrawn) {
    Scene scene = game_scene();
    settings::Settings s;
    PanelInfo info;
    // Set ten seconds back: an Audio frame leaves it alone, while drawing the Art packs tab
    // refreshes the list and moves the time forward.
    const auto long_ago = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    panel_.art.refreshed = long_ago;
    frame("Audio", scene, nullptr, s, info);
    EXPECT_EQ(panel_.art.refreshed, long_ago);
    frame("Art packs", scene, nullptr, s, info);
    EXPECT_GT(panel_.art.refreshed, long_ago);
}

TEST_F(PanelFrames, GalleryTabPagesAndControls) {
    Scene scene = game_scene();
    auto t = tools();
    t.stages = {{{1, 1, 0}, 1}};
    settings::Settings s;
    PanelInfo info;
    auto& gallery = panel_.gallery;
    std::string text = frame("Gallery", scene, &t, s, info);
    for (const std::string_view part : {"Browse stage art and animations with the active art pack. This preview has "
                                        "its own camera and animation clock.",
                                        "1-1", "Part", "Preview", "Stage"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    // Drawing the Gallery tab sets shown; drawing another tab clears it, as checked at the end.
    EXPECT_TRUE(gallery.shown);
    EXPECT_FALSE(has(text, "Camera X"));  // nothing loaded yet

    // prepare loads what the current page needs; once the stage page is loaded it shows its camera
    // sliders.
    ASSERT_TRUE(gallery.prepare(support::game_image(), t.stages)) << gallery.error;
    text = frame("Gallery", scene, &t, s, info);
    EXPECT_TRUE(has(text, "Camera X")) << text;
    EXPECT_TRUE(has(text, "Camera Y")) << text;

    // The sprite page needs its own prepare; until then it says it is loading.
    gallery.page = desktop::gallery::SPRITE_PAGE;
    text = frame("Gallery", scene, &t, s, info);
    EXPECT_TRUE(has(text, "Loading player animations...")) << text;
    ASSERT_TRUE(gallery.prepare(support::game_image(), t.stages)) << gallery.error;
    text = frame("Gallery", scene, &t, s, info);
    // State 0 is the first player animation, and its label counts its frames.
    const auto& first = gallery.player->tables->animations[0];
    EXPECT_TRUE(has(text, fmt::format("State 0 ({} frames)", first.frames->size()))) << text;
    EXPECT_TRUE(has(text, "Animate")) << text;
    EXPECT_TRUE(has(text, "Face left")) << text;
    EXPECT_FALSE(has(text, "Loading player animations...")) << text;
    // With animation off, the slider clamps an out-of-range frame to the last one while the frame
    // is drawn.
    gallery.animate = false;
    gallery.animation_frame = 1000;
    text = frame("Gallery", scene, &t, s, info);
    // The slider holds the frame to the animation's last.
    EXPECT_EQ(gallery.animation_frame, static_cast<std::int32_t>(first.frames->size()) - 1);

    gallery.page = desktop::gallery::PALETTE_PAGE;
    ASSERT_TRUE(gallery.prepare(support::game_image(), t.stages));
    text = frame("Gallery", scene, &t, s, info);
    for (const std::string_view part : {"Palettes", "Palette 0", "Palette 1", "Palette 2", "Palette 3"}) {
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    }
    EXPECT_FALSE(has(text, "##")) << text;

    frame("Audio", scene, &t, s, info);
    EXPECT_FALSE(gallery.shown);
}

// The sprite page whose player or stage part could not be loaded says why,
// as the other pages do, instead of claiming to load.
TEST_F(PanelFrames, GallerySpritePageShowsALoadFailure) {
    // The process decodes the player's tables once: from the whole image.
    ASSERT_TRUE(assets::player_assets::PlayerAssets::load(support::game_image()).has_value());
    // cut keeps only the image's first 0x20000 bytes; the first case loads the player from it.
    const auto& whole = support::game_image();
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 0x20000);
    struct Case {
        const char* what;
        devtools::Substage stage;
        std::int32_t part;
        // The image the sprite page loads the player from (the part is
        // loaded from the whole one).
        const std::vector<std::uint8_t>* image;
        bool player_failed;
    };
    const Case cases[] = {
        {"player assets cut short", {{1, 1, 0}, 1}, 0, &cut, true},
        {"stage part that cannot be loaded", {{7, 3, 0}, 2}, 1, &whole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene = game_scene();
        auto t = tools();
        t.stages = {c.stage};
        settings::Settings s;
        PanelInfo info;
        desktop::gallery::Gallery& gallery = panel_.gallery;
        // The gallery is reset for each case, so one case's loaded player or error can't carry
        // into the next.
        gallery = desktop::gallery::Gallery();
        gallery.part = c.part;
        // A first frame shows the Gallery, and a stage-page prepare from the whole image runs
        // before the switch to the sprite page.
        frame("Gallery", scene, &t, s, info);
        gallery.prepare(whole, t.stages);
        gallery.page = desktop::gallery::SPRITE_PAGE;
        // Repeated prepares keep failing rather than succeeding on a later pass.
        for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(gallery.prepare(*c.image, t.stages));
        // Only the player case sets player_error, and the viewer is present in that case alone;
        // the stage case reports through error instead.
        EXPECT_EQ(gallery.player_error.has_value(), c.player_failed);
        EXPECT_EQ(gallery.viewer.has_value(), c.player_failed);
        const std::string why = c.player_failed ? *gallery.player_error : gallery.error;
        ASSERT_FALSE(why.empty());
        const std::string text = frame("Gallery", scene, &t, s, info);
        // The reason is drawn, and the loading text is not.
        EXPECT_TRUE(has(text, why)) << text;
        EXPECT_FALSE(has(text, "Loading player animations...")) << text;
    }
}

}  // namespace
