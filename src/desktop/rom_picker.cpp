/*
 * Runs a small SDL and ImGui window where the user browses folders or types a path, until an image
 * is read and accepted or the window is cancelled. Browser holds the shown folder, its listing and
 * the text fields. Each pass, build draws the widgets from Browser and fills a fresh Requests, and
 * handle then acts on those requests through the Reader and Remember callbacks. pick_rom owns the
 * loop: it initialises SDL, shows the window only once the renderer and GUI exist, and shuts SDL
 * down again on every return.
 */
#include "desktop/rom_picker.hpp"

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "base/utf8.hpp"
#include "desktop/gui.hpp"
#include "desktop/presentation.hpp"
#include "desktop/video_driver.hpp"

namespace desktop::rom_picker {

namespace fs = std::filesystem;

namespace {

constexpr const char* TITLE = "Tavrel \xE2\x80\x94 Locate ROM";
constexpr int WIDTH = 760;
constexpr int HEIGHT = 560;
constexpr Uint32 PASS_MS = 16;

// Matches a four-character extension made of a dot and b, i, n in any ASCII case: "dump.BIN" and
// "a.Bin" pass, "a.bins" does not.
bool is_bin(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext.size() != 4 || ext[0] != '.') return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(ext[1]) == 'b' && lower(ext[2]) == 'i' && lower(ext[3]) == 'n';
}

// Falls back to the path as given when it cannot be made canonical, for example when it does not
// exist.
fs::path canonical_or_same(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    return ec ? path : canonical;
}

std::string text_of(const fs::path& path) { return utf8::lossy(path.native()); }

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
// SDL is shut down again when the picker returns; the main loop starts its own.
struct SdlSession {
    // Runs on every return after a successful SDL_Init, including the early failures in pick_rom.
    ~SdlSession() { SDL_Quit(); }
};

}  // namespace

Result<std::vector<Entry>> entries(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Only failing to open the folder is an error; a failure while iterating ends the listing
    // instead.
    if (ec) return fail(ec.message());
    std::vector<Entry> list;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        std::error_code status_ec;
        // The entry's type comes with the listing; only a link is looked up,
        // and followed, so a link to a folder browses like one.
        if (it->is_directory(status_ec)) {
            list.push_back({path, true});
        } else if (is_bin(path)) {
            list.push_back({path, false});
        }
    }
    // The listing stops at an entry that cannot be read; what came before stays.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        // Folders sort before files, and within each group entries follow path order.
        if (a.folder != b.folder) return a.folder;
        return a.path.compare(b.path) < 0;
    });
    return list;
}

std::optional<fs::path> home_folder(const char* home, const char* userprofile) {
    // An empty variable counts as unset. HOME wins when it holds text, and USERPROFILE is the
    // fallback.
    if (home != nullptr && *home != '\0') return fs::path(home);
    if (userprofile != nullptr && *userprofile != '\0') return fs::path(userprofile);
    return std::nullopt;
}

fs::path start_folder(const fs::path& given, const std::optional<fs::path>& home) {
    const fs::path parent = given.parent_path();
    std::error_code ec;
    fs::path folder;
    // An error from is_directory makes the test false. A bare file name has an empty parent, so it
    // also falls through to home or ".".
    if (!parent.empty() && fs::is_directory(parent, ec)) {
        folder = parent;
    } else if (home) {
        folder = *home;
    } else {
        folder = ".";
    }
    return canonical_or_same(folder);
}

Browser::Browser(const fs::path& given, std::string error, std::optional<fs::path> home_path)
    : home(std::move(home_path)), listing(fail("")), message(std::move(error)) {
    folder = start_folder(given, home);
    listing = entries(folder);
    folder_text = text_of(folder);
}

void Browser::show(const fs::path& path) {
    folder = canonical_or_same(path);
    // The folder field is rewritten, so any half-typed text is replaced by the folder now shown.
    folder_text = text_of(folder);
    listing = entries(folder);
}

std::optional<fs::path> Browser::parent() const {
    fs::path up = folder.parent_path();
    // At the root the parent is the folder itself, and a single relative component has an empty
    // parent; both give none.
    if (up.empty() || up == folder) return std::nullopt;
    return up;
}

std::optional<Outcome> handle(Browser& browser, const Requests& requests, const Reader& read,
                              const Remember& remember) {
    // Built in place: moving a variant that holds no image trips GCC 12's
    // maybe-uninitialized check at -O1.
    if (requests.cancel) return std::optional<Outcome>(std::in_place, std::in_place_type<Cancelled>);
    // The folder change is applied first, so a relative file name from the same frame resolves
    // against the newly shown folder.
    if (requests.folder) browser.show(*requests.folder);
    if (requests.file) {
        const fs::path path = requests.file->is_relative() ? browser.folder / *requests.file : *requests.file;
        auto image = read(path);
        if (!image) {
            // A failed read keeps the window open and shows the reason in red above the listing.
            browser.message = std::move(image.error());
            return std::nullopt;
        }
        // Failing to remember the path only prints a warning; the image is still accepted.
        if (auto kept = remember(path); !kept) {
            std::fputs(fmt::format("warning: could not remember ROM path: {}\n", kept.error()).c_str(), stderr);
        }
        return std::optional<Outcome>(std::in_place, std::in_place_type<Image>, std::move(*image));
    }
    return std::nullopt;
}

void build(gui::Ui& ui, Browser& browser, Requests& requests) {
    const ImVec2 size = ui.display_size();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin("Locate your Sorvane III ROM", nullptr, flags)) {
        ImGui::TextUnformatted("A user-supplied ROM is required");
        ImGui::TextWrapped(
            "This release contains no game data. Select your own plain US or EU retail cartridge dump "
            "(.bin, 1 MiB). No download is provided.");
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.48f, 1.0f));
        // The message goes through "%s" so that a percent sign in it is not read as a format
        // directive.
        ImGui::TextWrapped("%s", browser.message.c_str());
        ImGui::PopStyleColor();
        ImGui::Separator();

        ImGui::InputText("Folder", &browser.folder_text);
        if (ImGui::Button("Go")) requests.folder = fs::path(browser.folder_text);
        ImGui::SameLine();
        if (ImGui::Button("Parent")) {
            if (auto up = browser.parent()) requests.folder = std::move(*up);
        }
        if (browser.home) {
            ImGui::SameLine();
            if (ImGui::Button("Home")) requests.folder = *browser.home;
        }

        // Leaves 290 points for the other widgets and gives the list at least 80.
        const float list_height = std::max(size.y - 290.0f, 80.0f);
        if (ImGui::BeginChild("files", ImVec2(0, list_height), true)) {
            if (!browser.listing) {
                ImGui::TextWrapped("%s", browser.listing.error().c_str());
            } else {
                int row = 0;
                for (const Entry& entry : *browser.listing) {
                    const std::string name = text_of(entry.path.filename());
                    const std::string label = entry.folder ? fmt::format("[Folder] {}", name) : name;
                    // The name is drawn as plain text over an unlabelled row, so a
                    // "##" in a file name is shown rather than read as an id.
                    ImGui::PushID(row++);
                    // The row's position is saved and the empty selectable drawn, then the cursor
                    // moves back to draw the label over it and on to where the selectable ended.
                    const ImVec2 at = ImGui::GetCursorPos();
                    const bool clicked = ImGui::Selectable("##row");
                    const ImVec2 next = ImGui::GetCursorPos();
                    ImGui::SetCursorPos(at);
                    ImGui::TextUnformatted(label.c_str());
                    ImGui::SetCursorPos(next);
                    ImGui::PopID();
                    // Clicking a folder browses into it once handle runs. Clicking a file only
                    // fills the ROM field and still needs Open ROM.
                    if (!clicked) continue;
                    if (entry.folder) {
                        requests.folder = entry.path;
                    } else {
                        browser.file_text = text_of(entry.path);
                    }
                }
            }
        }
        // EndChild is called whether or not BeginChild returned true, as ImGui requires.
        ImGui::EndChild();

        ImGui::InputText("ROM file", &browser.file_text);
        // The button does nothing while the field is empty.
        if (ImGui::Button("Open ROM") && !browser.file_text.empty()) requests.file = fs::path(browser.file_text);
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) requests.cancel = true;
    }
    ImGui::End();
}

Result<std::optional<Image>> pick_rom(const fs::path& path, const std::string& error, const Reader& read,
                                      const Remember& remember) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    SdlSession session;
    if (auto shown = video_driver::require_display(video_driver::WINDOW_WAY_OUT); !shown) return fail(shown.error());
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return fail(SDL_GetError());
    if (auto icon = presentation::set_icon(window.get()); !icon) return fail(icon.error());
    // No vsync: the pass is paced by its own sleep.
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) return fail(SDL_GetError());
    // Declared after the renderer, so its textures go first.
    auto gui = gui::Gui::create(renderer.get(), std::nullopt);
    if (!gui) return fail(gui.error());
    // Shown only now: an OpenGL renderer replaces the X window it was given,
    // and a window shown before that would flash up and vanish.
    SDL_ShowWindow(window.get());

    Browser browser(path, error, home_folder(std::getenv("HOME"), std::getenv("USERPROFILE")));
    // Text input starts off, and the loop turns it on only while an ImGui field wants typing.
    SDL_StopTextInput();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // Quitting, closing the window and Escape all end the picker as a cancel, with no
            // image.
            if (event.type == SDL_QUIT) return std::optional<Image>();
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
                return std::optional<Image>();
            }
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return std::optional<Image>();
            gui->handle_event(event);
        }
        const bool typing = gui->wants_text();
        // Text input is started or stopped only when the wanted state differs from SDL's current
        // one.
        if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
            if (typing) {
                SDL_StartTextInput();
            } else {
                SDL_StopTextInput();
            }
        }

        SDL_SetRenderDrawColor(renderer.get(), 19, 20, 24, 255);
        SDL_RenderClear(renderer.get());
        // Requests are recreated each pass, so a click acts once, after the frame that saw it has
        // been presented.
        Requests requests;
        auto drawn = gui->draw(renderer.get(), [&](gui::Ui& ui) { build(ui, browser, requests); });
        if (!drawn) return fail(drawn.error());
        SDL_RenderPresent(renderer.get());

        if (auto outcome = handle(browser, requests, read, remember)) {
            if (std::holds_alternative<Cancelled>(*outcome)) return std::optional<Image>();
            return std::optional<Image>(std::move(std::get<Image>(*outcome)));
        }
        // The fixed 16 ms sleep paces the loop at roughly 60 passes a second.
        SDL_Delay(PASS_MS);
    }
}

}  // namespace desktop::rom_picker
