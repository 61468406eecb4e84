/*
 * Carries out, around one GUI frame of the developer panel, what the panel shows and what it asks
 * for. Before the frame, upload_thumbnails sends changed save-slot thumbnails to GUI images.
 * panel_frame draws the frame and returns the panel's actions. The loop then hands an artwork
 * action to apply_art_action, a capture to start_capture, and the settings snapshot taken before
 * the frame to apply_settings_change. A replaced pack goes through replace_art to the panel, its
 * gallery and the render frame, then the window refit, and it flags an upload.
 */
#include "app/desktop_panel.hpp"

#include <fmt/format.h>

#include <system_error>
#include <type_traits>
#include <variant>

#include "art_pack/art_pack.hpp"
#include "art_pack/library.hpp"
#include "art_pack/template.hpp"
#include "desktop/settings.hpp"

namespace desktop {

// A null pack stands for the game's own art; any other pack is named by art_pack::describe.
std::string art_name(const art_pack::ArtPack* pack) {
    if (!pack) return "Original";
    return art_pack::describe(*pack);
}

// A slot's version is its (tick, frame checksum) pair, and a thumbnail is sent only when that pair
// differs from the one the GUI last received, so unchanged slots cost nothing per frame. GUI image
// ids are the slot index plus 2: slot 0 is image 2 and slot 3 is image 5.
Result<void> upload_thumbnails(PanelHost& host, const devtools::DevTools& tools, PanelDevices& devices) {
    for (std::size_t s = 0; s < devtools::SLOTS; ++s) {
        const auto& slot = tools.slots[s];
        auto& version = host.thumbnail_versions[s];
        // An emptied slot forgets its version, so a later save into it is uploaded even if it has
        // the same tick and checksum.
        if (!slot) {
            version.reset();
            continue;
        }
        const std::pair<std::uint64_t, std::uint32_t> now{slot->tick, slot->frame_checksum};
        if (version == now) continue;
        // A thumbnail of the wrong byte count is skipped without recording a version, so it is
        // checked again next frame. set_image reads THUMB_WIDTH by THUMB_HEIGHT RGB24 rows.
        if (slot->thumbnail.size() != devtools::THUMB_BYTES) continue;
        auto set = devices.set_image(s + 2, slot->thumbnail, static_cast<std::uint32_t>(devtools::THUMB_WIDTH),
                                     static_cast<std::uint32_t>(devtools::THUMB_HEIGHT));
        // The first failing upload is returned at once, and later slots are not visited this
        // frame.
        if (!set) return set;
        version = now;
    }
    return {};
}

namespace {

// The host, the gallery and the frame share one pack through the shared pointer. The caller has
// already written settings.art_pack, which the panel's selection mirrors. The refit fits the frame
// to the window and remakes the streaming texture at the frame's output size. Returning true tells
// the caller the scene must be drawn again.
Result<bool> replace_art(PanelHost& host, LoopState& state, std::shared_ptr<const art_pack::ArtPack> pack,
                         PanelDevices& devices) {
    host.pack = std::move(pack);
    host.panel.set_art_selection(state.settings.art_pack);
    host.panel.gallery.set_art_pack(host.pack);
    state.frame.set_art_pack(host.pack);
    // A failed refit is the only error an art action returns. Other failures become status text
    // and false.
    if (auto fit = devices.refit(); !fit) return fail(fit.error());
    state.upload = true;
    return true;
}

// Only the parent of the export folder is created here. export_template receives the folder
// itself. A folder path without a parent part skips this step. The error_code overload turns a
// failure into a message for art_status instead of an exception.
Result<void> export_into(std::span<const std::uint8_t> rom, const desktop::art::Export& e) {
    if (const auto parent = e.folder.parent_path(); !parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error) return fail(error.message());
    }
    return art_pack::template_::export_template(rom, e.stage, e.folder, e.scale);
}

}  // namespace

// The action is one of three alternatives: Load, Original and Export. Anything that is neither
// Load nor Original is taken as Export. A failed load changes only the status text and keeps the
// current pack and setting.
Result<bool> apply_art_action(PanelHost& host, LoopState& state, const desktop::art::Action& action,
                              std::span<const std::uint8_t> rom, const std::filesystem::path& library,
                              PanelDevices& devices) {
    if (const auto* load = std::get_if<desktop::art::Load>(&action)) {
        auto pack = art_pack::ArtPack::load(load->path);
        if (!pack) {
            host.art_status = fmt::format("Could not load pack: {}", pack.error());
            return false;
        }
        host.art_status = fmt::format("Loaded {} at {}x.", pack->name, pack->scale);
        // The setting stores what selection_value derives from the library folder and the path.
        // Loop::start turns it back into a path with resolve_selection.
        state.settings.art_pack = art_pack::library::selection_value(library, load->path);
        return replace_art(host, state, std::make_shared<const art_pack::ArtPack>(std::move(*pack)), devices);
    }
    // An empty art_pack setting means the original art. Loop::start loads no pack when the setting
    // is empty.
    if (std::holds_alternative<desktop::art::Original>(action)) {
        state.settings.art_pack.clear();
        host.art_status = "Using original artwork.";
        return replace_art(host, state, nullptr, devices);
    }
    const auto& e = std::get<desktop::art::Export>(action);
    if (auto exported = export_into(rom, e); !exported) {
        host.art_status = fmt::format("Could not export template: {}", exported.error());
        return false;
    }
    // The pack list is refreshed so the new template folder can be picked. An export does not
    // change the art shown, so the result is false.
    host.panel.refresh_art_packs();
    host.art_status = fmt::format("Template exported to {}. Paint the PNG sheets, then select it from Artwork.",
                                  e.folder.string());
    return false;
}

// The whole settings struct is compared first. When nothing changed, nothing is rebuilt or saved.
bool apply_settings_change(LoopState& state, const settings::Settings& before) {
    settings::Settings& s = state.settings;
    if (s == before) return false;
    bool redraw = false;
    // The running game's options are kept and only `control` is replaced, so other options the
    // game holds survive. When the game reports no options, the settings' own options are used as
    // the base.
    if (s.game != before.game && state.play) {
        options::GameOptions running = state.play->options().value_or(s.game);
        running.control = s.game.control;
        state.play->set_options(running);
    }
    // A window change is flagged when fullscreen is toggled, or when scale or widescreen change
    // while windowed. Those two changes made in fullscreen do not flag the window. Loop::present
    // applies the flag after its present.
    if (s.fullscreen != before.fullscreen ||
        (!s.fullscreen && (s.scale != before.scale || s.widescreen != before.widescreen))) {
        state.window_settings_changed = true;
    }
    // The input map is rebuilt after any change, not only after binding changes.
    state.rebuild_map();
    if (s.smooth_wave_effects != before.smooth_wave_effects) {
        state.frame.smooth_wave_effects = s.smooth_wave_effects;
        redraw = true;
    }
    // A change to keyboard, gamepad or controller bindings drops held keys and latched presses and
    // raises release_inputs. This keeps a binding that no longer exists from staying held.
    if (s.keyboard != before.keyboard || s.gamepad != before.gamepad || s.controller != before.controller) {
        state.keys.reset();
        state.latch.clear();
        state.release_inputs = true;
    }
    // Every change is saved. The upload is flagged even when no redraw is needed, so the frame is
    // sent again.
    save_settings(state.settings_file, s);
    state.upload = true;
    return redraw;
}

// Clearing the held keys and the latch keeps any press held or latched before the capture from
// reaching a tick.
void start_capture(LoopState& state, const panel::Capture& capture) {
    state.capture = BindingCapture{capture.button, capture.device};
    state.keys.reset();
    state.latch.clear();
}

panel::Actions panel_frame(gui::Ui& ui, LoopState& state, PanelHost& host, Scene& scene, devtools::DevTools* tools,
                           const panel::PanelInfo& info, performance::Size viewport, std::string_view renderer,
                           const std::optional<performance::Toast>& toast) {
    // The overlay, the panel and the toast are drawn in this order within the same GUI frame.
    show_performance(ui, state, viewport, renderer);
    panel::Actions actions = host.panel.show(ui, scene, tools, state.settings, info);
    performance::feedback(ui, toast);
    return actions;
}

}  // namespace desktop
