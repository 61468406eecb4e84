/*
 * Turns SDL events into the GUI's Input values and applies those to Dear ImGui 1.86's per-frame
 * state. translate produces the inputs, using key_for to name scancodes. State::apply writes each
 * input into ImGuiIO, and State::frame_done runs after a frame so that releases held back for
 * unseen presses reach ImGui. Keys live in KeysDown at the index slot gives them, and map_keys
 * points KeyMap at those same slots, so both depend on NAMED and on the enum's order.
 */
#include "desktop/gui/input.hpp"

#include <cstring>
#include <string_view>

#include "base/utf8.hpp"

namespace desktop::gui::input {
namespace {

struct Named {
    SDL_Scancode scancode;
    Key key;
};

// Keys off the letter and digit runs, by scancode.
constexpr Named NAMED[] = {
    {SDL_SCANCODE_RETURN, Key::Enter},         {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},  {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_SPACE, Key::Space},          {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_KP_MINUS, Key::Minus},       {SDL_SCANCODE_PERIOD, Key::Period},
    {SDL_SCANCODE_KP_PERIOD, Key::Period},     {SDL_SCANCODE_KP_ENTER, Key::KeypadEnter},
    {SDL_SCANCODE_INSERT, Key::Insert},        {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_PAGEUP, Key::PageUp},        {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_END, Key::End},              {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_RIGHT, Key::RightArrow},     {SDL_SCANCODE_LEFT, Key::LeftArrow},
    {SDL_SCANCODE_DOWN, Key::DownArrow},       {SDL_SCANCODE_UP, Key::UpArrow},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl},       {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_LALT, Key::LeftAlt},         {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},    {SDL_SCANCODE_RALT, Key::RightAlt},
};

// Relies on the enum listing A to Z and Digit1 to Digit9 as unbroken runs.
Key offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

// Any SDL button other than these five gives nothing, and translate drops it.
std::optional<int> button_index(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return std::nullopt;
    }
}

void text(const char* chars, std::size_t capacity, std::vector<Input>& out) {
    // strnlen stops at the buffer's capacity, so text filling it without a terminator is not read
    // past.
    std::string_view rest(chars, strnlen(chars, capacity));
    while (!rest.empty()) {
        const std::size_t length = utf8::sequence_length(rest);
        // A byte that starts no valid sequence becomes one U+FFFD, and only that byte is skipped,
        // so the text after it still decodes.
        if (length == 0) {
            out.push_back(Character{U'\uFFFD'});
            rest.remove_prefix(1);
        } else {
            out.push_back(Character{utf8::code_point(rest, length)});
            rest.remove_prefix(length);
        }
    }
}

}  // namespace

std::optional<Key> key_for(SDL_Scancode scancode) {
    // SDL_SCANCODE_C minus SDL_SCANCODE_A is 2, giving Key::C.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return offset(Key::A, scancode - SDL_SCANCODE_A);
    // The digit row runs 1..9, then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_3 is two past SDL_SCANCODE_1, giving Key::Digit3.
        return offset(Key::Digit1, scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) return Key::Digit0;
    // Each scancode appears once in NAMED, so the first match is the only one.
    for (const Named& named : NAMED) {
        if (named.scancode == scancode) return named.key;
    }
    return std::nullopt;
}

SDL_Scancode slot(Key key) {
    const int k = static_cast<int>(key);
    // This is the inverse of key_for. Digit5 is enum value 31 and Digit1 is 27, so the result is
    // SDL_SCANCODE_1 + 4, which is SDL_SCANCODE_5.
    if (key <= Key::Z) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + k);
    if (key == Key::Digit0) return SDL_SCANCODE_0;
    if (key <= Key::Digit9) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + k - static_cast<int>(Key::Digit1));
    // The first entry of a key is its main-block scancode.
    for (const Named& named : NAMED) {
        // Minus and Period are listed first with their main scancodes, so a keypad minus or period
        // lands in the main key's slot.
        if (named.key == key) return named.scancode;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void translate(const SDL_Event& event, std::vector<Input>& out) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            out.push_back(MouseMove{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const auto button = button_index(event.button.button)) {
                out.push_back(MouseButton{*button, event.type == SDL_MOUSEBUTTONDOWN});
            }
            break;
        case SDL_MOUSEWHEEL:
            out.push_back(Wheel{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
            break;
        case SDL_TEXTINPUT:
            text(event.text.text, sizeof event.text.text, out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Scancode scancode = event.key.keysym.scancode;
            // A key without a scancode adds nothing, not even the modifier states.
            if (scancode == SDL_SCANCODE_UNKNOWN) break;
            const unsigned mod = event.key.keysym.mod;
            // Each KMOD mask covers both the left and right key. The states come before the key,
            // so they update even for keys key_for does not name, such as function keys.
            out.push_back(Modifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0,
                                    (mod & KMOD_GUI) != 0});
            if (const auto key = key_for(scancode)) out.push_back(KeyChange{*key, event.type == SDL_KEYDOWN});
            break;
        }
        default:
            break;
    }
}

void State::map_keys(ImGuiIO& io) {
    // The index layout used by held depends on these sizes, and every SDL scancode must fit in a
    // KeysDown slot.
    static_assert(sizeof io.KeysDown / sizeof io.KeysDown[0] == KEY_SLOTS);
    static_assert(sizeof io.MouseDown / sizeof io.MouseDown[0] == BUTTONS);
    static_assert(SDL_NUM_SCANCODES <= KEY_SLOTS);
    const std::pair<ImGuiKey, Key> named[] = {
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::LeftArrow},
        {ImGuiKey_RightArrow, Key::RightArrow},
        {ImGuiKey_UpArrow, Key::UpArrow},
        {ImGuiKey_DownArrow, Key::DownArrow},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::KeypadEnter},
        {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V},
        {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},
        {ImGuiKey_Z, Key::Z},
    };
    // There is one pair for each key 1.86 names, so every KeyMap entry is set.
    static_assert(std::size(named) == ImGuiKey_COUNT);
    for (const auto& [imgui_key, key] : named) io.KeyMap[imgui_key] = slot(key);
}

// Indices 0 to 4 are mouse buttons, 5 to 8 are ctrl, shift, alt and super, and KeysDown starts at
// 9. Key::A, whose slot is SDL_SCANCODE_A (4), is index 13.
bool& State::held(ImGuiIO& io, std::size_t i) {
    if (i < BUTTONS) return io.MouseDown[i];
    switch (i - BUTTONS) {
        case 0: return io.KeyCtrl;
        case 1: return io.KeyShift;
        case 2: return io.KeyAlt;
        case 3: return io.KeySuper;
        default: return io.KeysDown[i - FIRST_KEY];
    }
}

// A press takes effect at once and cancels any queued release. A release of a press no frame has
// seen yet waits for frame_done. Example: a click between two frames sets MouseDown[0] and marks
// it unseen, and the up event queues the release. The next frame then sees the button held, and
// frame_done clears it.
void State::change(ImGuiIO& io, std::size_t i, bool down) {
    if (down) {
        held(io, i) = true;
        unseen_.set(i);
        release_.reset(i);
    } else if (unseen_.test(i)) {
        release_.set(i);
    } else {
        held(io, i) = false;
    }
}

void State::apply(ImGuiIO& io, const Input& input) {
    if (const auto* move = std::get_if<MouseMove>(&input)) {
        io.MousePos = ImVec2(move->x, move->y);
    } else if (const auto* button = std::get_if<MouseButton>(&input)) {
        change(io, static_cast<std::size_t>(button->button), button->down);
    } else if (const auto* wheel = std::get_if<Wheel>(&input)) {
        // Several wheel events may arrive between two frames.
        io.MouseWheelH += wheel->x;
        io.MouseWheel += wheel->y;
    } else if (const auto* character = std::get_if<Character>(&input)) {
        // AddInputCharacter queues each character, so several typed before one frame all arrive.
        io.AddInputCharacter(character->code);
    } else if (const auto* mods = std::get_if<Modifiers>(&input)) {
        // These are in the same order as held's indices 5 to 8.
        const bool states[MODIFIERS] = {mods->ctrl, mods->shift, mods->alt, mods->super};
        for (std::size_t m = 0; m < MODIFIERS; ++m) {
            // Only a change is a press or a release: every key event repeats
            // the states.
            if (held(io, BUTTONS + m) != states[m] || (states[m] && release_.test(BUTTONS + m))) {
                // A press also counts while a release is queued. If Ctrl goes down and up before a
                // frame, its release is queued while Ctrl still reads as held. A later event that
                // still holds Ctrl must then cancel that queued release.
                change(io, BUTTONS + m, states[m]);
            }
        }
    } else if (const auto* key = std::get_if<KeyChange>(&input)) {
        // The index is the key's scancode slot, shifted past the buttons and modifiers.
        change(io, FIRST_KEY + static_cast<std::size_t>(slot(key->key)), key->down);
    }
}

void State::frame_done(ImGuiIO& io) {
    // Skips scanning all HELD bits when no release is queued.
    if (release_.any()) {
        for (std::size_t i = 0; i < HELD; ++i) {
            if (release_.test(i)) held(io, i) = false;
        }
    }
    // Every press so far has now been seen by a frame.
    unseen_.reset();
    release_.reset();
}

}  // namespace desktop::gui::input
