// What the main loop does with one frame of the developer panel, as
// functions of the loop state with stand-ins for the window and the game:
// artwork changes and exports, settings edits, captures, thumbnails.

#include "app/desktop_panel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/devtools/devtools.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using input::Button;

// Stands in for the game the loop plays: it records the options handed to it and counts its draws,
// and every other call does nothing or returns an empty value, so tests see only what the loop
// hands to the game.
class FakePlay final : public desktop::GamePlay {
public:
    // Returned by options() and overwritten by set_options(); a test fills it to stand for a
    // running mode's own options, or resets it so that options() reports none.
    std::optional<options::GameOptions> game_options;
    int draws = 0;

    std::string_view mode_name() const override { return "Game"; }
    void menu_event(const menu::MenuEvent&) override {}
    void draw(render::Frame&) const override { ++const_cast<FakePlay*>(this)->draws; }
    void checkpoint() override {}
    std::optional<options::GameOptions> options() const override { return game_options; }
    void set_options(const options::GameOptions& o) override { game_options = o; }
    void display_context(const settings::display::DisplaySettings&, const std::optional<std::string>&) override {}
    std::optional<settings::display::DisplaySettings> take_display_settings() override { return std::nullopt; }
    bool has_tools() const override { return false; }
    devtools::DevTools* dev_tools() override { return nullptr; }
    bool tools_paused() const override { return false; }
    // Hands the real tick count back unchanged, so the loop's ticks are not scaled.
    std::uint64_t scale_ticks(std::uint64_t real) override { return real; }
    void before_tick() override {}
    void after_tick() override {}
    std::string save(std::uint64_t) override { return {}; }
    std::string load() override { return {}; }
};

// One object for both device interfaces the loop and the panel use. It records the image id of
// each set_image call and counts refit calls, so tests can check which thumbnails were sent and
// how often the view was refitted.
class FakeDevices final : public desktop::Devices, public desktop::PanelDevices {
public:
    std::vector<std::size_t> images;
    int refits = 0;

    void gui_event(const SDL_Event&) override {}
    bool gui_wants_keyboard() const override { return false; }
    Result<desktop::PointerSpace> pointer_space() override { return desktop::PointerSpace{}; }
    void pause_audio(bool) override {}
    Result<void> set_image(std::size_t id, std::span<const std::uint8_t> rgb, std::uint32_t width,
                           std::uint32_t height) override {
        // Each upload must be packed RGB with 3 bytes per pixel and no row padding; a 4x2 image,
        // for example, must bring exactly 24 bytes.
        EXPECT_EQ(rgb.size(), std::size_t{width} * height * 3);
        images.push_back(id);
        return {};
    }
    Result<void> refit() override {
        ++refits;
        return {};
    }
};

// The state the main loop keeps, wired to the fakes. Members are built in declaration order, so
// options, frame, play and devices exist before state refers to them.
struct Loop {
    explicit Loop(fs::path art_folder) : host(desktop::panel::Panel(std::move(art_folder))) {
        // The settings file sits in a config folder that does not exist yet, so a test can tell
        // from its absence that nothing was saved.
        state.settings_file.path = dir.path() / "config" / "settings.ini";
    }

    support::TempDir dir;
    Options options;
    render::Frame frame;
    FakePlay play;
    FakeDevices devices;
    desktop::LoopState state{options, frame, &play, devices, settings::Settings{}};
    desktop::PanelHost host;
};

// Writes an empty pack with the given name into folder.
void write_pack(const fs::path& folder, const std::string& name) { support::PackBuilder(name).write(folder); }

// A pack inside the library is stored in the settings by its name alone; a pack anywhere else is
// stored by its canonical absolute path.
TEST(PanelHandOver, LoadStoresThePackRelativeToTheLibraryOrAbsolute) {
    support::TempDir library;
    write_pack(library / "Inside", "Inside");
    support::TempDir elsewhere;
    write_pack(elsewhere / "Outside", "Outside");
    Loop loop(library.path());

    // Result<bool>: an error value means the call itself failed. The bool is true when a load or
    // the switch to the original art took effect, and false for a failed load or an export.
    auto applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Load{library / "Inside"},
                                             support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value()) << applied.error();
    EXPECT_TRUE(*applied);
    EXPECT_EQ(loop.host.art_status, "Loaded Inside at 1x.");
    EXPECT_EQ(loop.state.settings.art_pack, "Inside");
    ASSERT_TRUE(loop.host.pack);
    EXPECT_EQ(loop.frame.art_pack(), loop.host.pack);
    ASSERT_TRUE(loop.host.panel.art.selection.has_value());
    EXPECT_EQ(loop.host.panel.art.selection->name, "Inside");
    // An empty pack written by PackBuilder loads at scale 1 with no tiles and no player frames,
    // and art_name reports those counts.
    EXPECT_EQ(desktop::art_name(loop.host.pack.get()), "Inside (1x, 0 tiles, 0 player frames)");
    EXPECT_EQ(loop.devices.refits, 1);
    EXPECT_TRUE(loop.state.upload);

    applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Load{elsewhere / "Outside"},
                                        support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(loop.state.settings.art_pack, fs::canonical(elsewhere / "Outside").string());
    EXPECT_EQ(loop.host.panel.art.selection->name, "Outside");

    // A pack that cannot be read changes nothing but the status.
    applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Load{library / "Missing"},
                                        support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_FALSE(*applied);
    EXPECT_TRUE(loop.host.art_status.starts_with("Could not load pack: ")) << loop.host.art_status;
    // The failed load keeps the earlier pack's setting, still the canonical absolute path of the
    // pack outside the library.
    EXPECT_EQ(loop.state.settings.art_pack, fs::canonical(elsewhere / "Outside").string());
    EXPECT_EQ(loop.devices.refits, 2);

    // The game's own art: the setting emptied and the frame at scale 1.
    applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Original{}, support::game_image(),
                                        library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(*applied);
    EXPECT_EQ(loop.host.art_status, "Using original artwork.");
    EXPECT_EQ(loop.state.settings.art_pack, "");
    EXPECT_EQ(loop.frame.art_pack(), nullptr);
    EXPECT_EQ(loop.frame.output_scale(), 1u);
    EXPECT_EQ(loop.host.panel.gallery.frame.output_scale(), 1u);
    EXPECT_FALSE(loop.host.panel.art.selection.has_value());
    EXPECT_EQ(desktop::art_name(nullptr), "Original");
}

// An export returns false because it leaves the running art as it was. It creates any missing
// parent folders, and it triggers no refit.
TEST(PanelHandOver, ExportCreatesTheParentAndReportsFailures) {
    support::TempDir library;
    Loop loop(library.path());
    const fs::path folder = library / "new" / "parent" / "tpl";
    auto applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Export{folder, {1, 1, 0}, 1},
                                             support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_FALSE(*applied);
    EXPECT_EQ(loop.host.art_status, "Template exported to " + folder.string() +
                                        ". Paint the PNG sheets, then select it from Artwork.");
    EXPECT_TRUE(fs::exists(folder / "pack.json"));
    EXPECT_EQ(loop.devices.refits, 0);

    // Into the same folder again: refused, and the list stays as it was.
    const auto entries = loop.host.panel.art.library.entries();
    applied = desktop::apply_art_action(loop.host, loop.state, desktop::art::Export{folder, {1, 1, 0}, 1},
                                        support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(loop.host.art_status.starts_with("Could not export template: ")) << loop.host.art_status;
    EXPECT_EQ(loop.host.panel.art.library.entries(), entries);

    // A parent that cannot be made: a file stands in its way.
    support::write_file(library / "file", "x");
    applied = desktop::apply_art_action(loop.host, loop.state,
                                        desktop::art::Export{library / "file" / "sub" / "tpl", {1, 1, 0}, 1},
                                        support::game_image(), library.path(), loop.devices);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(loop.host.art_status.starts_with("Could not export template: ")) << loop.host.art_status;
}

// The running mode has level 2, infinite and invincible. Only control changes in the settings, so
// the game must get those three options back with control set to 4. The settings are saved, and a
// reload reads 4.
TEST(PanelHandOver, ControlChangeReachesTheGameKeepingItsOtherOptions) {
    support::TempDir library;
    Loop loop(library.path());
    options::GameOptions running;
    running.level = 2;
    running.infinite = true;
    running.invincible = true;
    loop.play.game_options = running;
    const settings::Settings before = loop.state.settings;
    loop.state.settings.game.control = 4;
    // A control edit returns false; in the next test an edit of smooth_wave_effects returns true.
    EXPECT_FALSE(desktop::apply_settings_change(loop.state, before));
    options::GameOptions expected = running;
    expected.control = 4;
    EXPECT_EQ(loop.play.game_options, expected);
    EXPECT_FALSE(loop.state.release_inputs);
    EXPECT_TRUE(fs::exists(*loop.state.settings_file.path));
    const auto saved = settings::Settings::load(*loop.state.settings_file.path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->settings.game.control, 4);

    // Without a running mode's options the settings' own are taken.
    loop.play.game_options.reset();
    const settings::Settings before2 = loop.state.settings;
    loop.state.settings.game.control = 1;
    desktop::apply_settings_change(loop.state, before2);
    ASSERT_TRUE(loop.play.game_options.has_value());
    EXPECT_EQ(loop.play.game_options->control, 1);
    EXPECT_EQ(loop.play.game_options->level, loop.state.settings.game.level);
}

TEST(PanelHandOver, BindingChangesReleaseInputsAndOtherEditsDoNot) {
    support::TempDir library;
    Loop loop(library.path());
    // Nothing changed: nothing happens, nothing is written.
    EXPECT_FALSE(desktop::apply_settings_change(loop.state, loop.state.settings));
    EXPECT_FALSE(fs::exists(*loop.state.settings_file.path));

    settings::Settings before = loop.state.settings;
    loop.state.settings.volume = 40;
    desktop::apply_settings_change(loop.state, before);
    EXPECT_FALSE(loop.state.release_inputs);
    EXPECT_FALSE(loop.state.window_settings_changed);

    before = loop.state.settings;
    loop.state.settings.keyboard.set(Button::Jump, {"Q"});
    desktop::apply_settings_change(loop.state, before);
    EXPECT_TRUE(loop.state.release_inputs);

    // The flag is cleared by hand, so the check after the wave edit shows that this edit alone
    // does not set it.
    loop.state.release_inputs = false;
    before = loop.state.settings;
    loop.state.settings.smooth_wave_effects = !before.smooth_wave_effects;
    EXPECT_TRUE(desktop::apply_settings_change(loop.state, before));
    // The frame takes its copy of the flag from the new settings.
    EXPECT_EQ(loop.frame.smooth_wave_effects, loop.state.settings.smooth_wave_effects);
    EXPECT_FALSE(loop.state.release_inputs);

    // start_capture stores the button and the device in state.capture.
    desktop::start_capture(loop.state, {Button::Attack, settings::Device::Gamepad});
    ASSERT_TRUE(loop.state.capture.has_value());
    EXPECT_EQ(loop.state.capture->button, Button::Attack);
    EXPECT_EQ(loop.state.capture->device, settings::Device::Gamepad);
}

// Each dev-tools slot's thumbnail is sent only when its version changes. host.thumbnail_versions
// holds what was last sent for each slot.
TEST(PanelHandOver, ThumbnailsUploadOnlyWhenTheyChange) {
    support::TempDir library;
    Loop loop(library.path());
    auto tools = devtools::DevTools::create(std::make_shared<const std::vector<std::uint8_t>>(support::game_image()));
    modes::Modes modes(std::make_unique<game::Game>(support::fresh_game()));
    tools.selected = 3;
    // Saves into the selected slot, 3, at tick 7; its thumbnail then goes out under image id 5.
    tools.save(modes, 7);
    ASSERT_TRUE(tools.slots[3].has_value()) << tools.status;
    ASSERT_TRUE(desktop::upload_thumbnails(loop.host, tools, loop.devices).has_value());
    EXPECT_EQ(loop.devices.images, (std::vector<std::size_t>{5}));
    // Saved again at the same tick with the same picture: not sent again.
    tools.save(modes, 7);
    ASSERT_TRUE(desktop::upload_thumbnails(loop.host, tools, loop.devices).has_value());
    EXPECT_EQ(loop.devices.images.size(), 1u);
    // A new tick is a new thumbnail; an emptied slot forgets its version.
    tools.save(modes, 8);
    ASSERT_TRUE(desktop::upload_thumbnails(loop.host, tools, loop.devices).has_value());
    EXPECT_EQ(loop.devices.images.size(), 2u);
    // Emptying the slot must clear its stored version, so that a later save at the same tick 8
    // counts as new.
    tools.slots[3].reset();
    ASSERT_TRUE(desktop::upload_thumbnails(loop.host, tools, loop.devices).has_value());
    EXPECT_FALSE(loop.host.thumbnail_versions[3].has_value());
    // After a renderer reset every filled slot goes again.
    tools.save(modes, 8);
    // Clearing the stored versions stands for a renderer reset: every filled slot no longer
    // matches, so its thumbnail is sent again.
    loop.host.thumbnail_versions = {};
    ASSERT_TRUE(desktop::upload_thumbnails(loop.host, tools, loop.devices).has_value());
    EXPECT_EQ(loop.devices.images.size(), 3u);
}

}  // namespace
