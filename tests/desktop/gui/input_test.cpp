// SDL events as GUI inputs, and those inputs as Dear ImGui 1.86 sees them
// frame by frame.

#include "desktop/gui/input.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace desktop::gui::input;

// Zero-initialised event with only the scancode and the modifier state set; the keycode stays
// zero, so translation must go by scancode.
SDL_Event key(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event button(Uint32 type, Uint8 which) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    return e;
}

// strncpy stops one byte short of the buffer, and the zeroed event keeps that last byte as the
// terminator even for long text.
SDL_Event text(const char* chars) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, chars, sizeof e.text.text - 1);
    return e;
}

SDL_Event motion(Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event wheel(Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    return e;
}

// Collects everything translate produces for one event; an event can yield none, one or several
// inputs.
std::vector<Input> inputs(const SDL_Event& event) {
    std::vector<Input> out;
    translate(event, out);
    return out;
}

TEST(GuiInput, TranslationTable) {
    const Modifiers none{};
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<Input> expected;
    };
    // A key event first yields the modifier snapshot, ordered control, shift, alt, super as the
    // cases show, then the key change if the scancode names a Key. F5 and the GUI key have no Key
    // and give only modifiers, while an unknown scancode gives nothing at all. Buttons 1 to 5
    // become 0 to 4, and any other is dropped. Text is decoded to one Character per code point, a
    // byte that starts no valid sequence becoming U+FFFD before decoding resumes.
    const Case cases[] = {
        {"letter with shift", key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT),
         {Modifiers{false, true, false, false}, KeyChange{Key::A, true}}},
        {"letter released", key(SDL_KEYUP, SDL_SCANCODE_Q), {none, KeyChange{Key::Q, false}}},
        {"last letter", key(SDL_KEYDOWN, SDL_SCANCODE_Z), {none, KeyChange{Key::Z, true}}},
        {"digit 1", key(SDL_KEYDOWN, SDL_SCANCODE_1), {none, KeyChange{Key::Digit1, true}}},
        {"digit 9", key(SDL_KEYDOWN, SDL_SCANCODE_9), {none, KeyChange{Key::Digit9, true}}},
        {"digit 0", key(SDL_KEYDOWN, SDL_SCANCODE_0), {none, KeyChange{Key::Digit0, true}}},
        {"keypad minus as minus", key(SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS), {none, KeyChange{Key::Minus, true}}},
        {"keypad period as period", key(SDL_KEYUP, SDL_SCANCODE_KP_PERIOD), {none, KeyChange{Key::Period, false}}},
        {"keypad enter", key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), {none, KeyChange{Key::KeypadEnter, true}}},
        {"return", key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), {none, KeyChange{Key::Enter, true}}},
        {"right control", key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL),
         {Modifiers{true, false, false, false}, KeyChange{Key::RightCtrl, true}}},
        {"F5 only modifiers", key(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_RALT | KMOD_RGUI),
         {Modifiers{true, false, true, true}}},
        {"Command key only modifiers", key(SDL_KEYDOWN, SDL_SCANCODE_LGUI, KMOD_LGUI),
         {Modifiers{false, false, false, true}}},
        {"no scancode", key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, KMOD_LSHIFT), {}},
        {"left button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), {MouseButton{0, true}}},
        {"right button", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), {MouseButton{1, false}}},
        {"middle button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), {MouseButton{2, true}}},
        {"first extra button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), {MouseButton{3, true}}},
        {"second extra button", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2), {MouseButton{4, false}}},
        {"unknown button", button(SDL_MOUSEBUTTONDOWN, 9), {}},
        {"motion", motion(12, 34), {MouseMove{12, 34}}},
        {"wheel", wheel(-1, 2), {Wheel{-1, 2}}},
        {"UTF-8 text", text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
         {Character{U'a'}, Character{U'\u00E9'}, Character{U'\u20AC'}, Character{U'\U0001F600'}}},
        {"stray byte", text("\xFFz"), {Character{U'\uFFFD'}, Character{U'z'}}},
        {"other kinds", [] {
             // A window event is one of the kinds translate ignores, giving no input.
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             return e;
         }(),
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(inputs(c.event), c.expected) << c.name;
}

// A key's slot is the scancode of its main key, so the keypad minus and period report under the
// ordinary keys' slots while keypad enter keeps its own.
TEST(GuiInput, KeysUseTheirMainScancodeAsSlot) {
    EXPECT_EQ(slot(Key::A), SDL_SCANCODE_A);
    EXPECT_EQ(slot(Key::Digit0), SDL_SCANCODE_0);
    EXPECT_EQ(slot(Key::Digit5), SDL_SCANCODE_5);
    EXPECT_EQ(slot(Key::Minus), SDL_SCANCODE_MINUS);
    EXPECT_EQ(slot(Key::Period), SDL_SCANCODE_PERIOD);
    EXPECT_EQ(slot(Key::KeypadEnter), SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(slot(Key::RightAlt), SDL_SCANCODE_RALT);
    // Every key is reached from its own slot.
    for (int k = 0; k <= static_cast<int>(Key::RightAlt); ++k) {
        // The loop assumes Key values run from 0 to RightAlt without gaps; key_for must invert
        // slot for each one.
        const Key each = static_cast<Key>(k);
        EXPECT_EQ(key_for(slot(each)), each) << k;
    }
}

// A bare Dear ImGui context with the keys mapped.
class Frames : public ::testing::Test {
protected:
    // Dear ImGui's NewFrame wants a display size, a positive time step and a built font atlas,
    // which GetTexDataAsRGBA32 builds; IniFilename is cleared so no layout file is read or
    // written, and map_keys points io.KeyMap at the slots.
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        State::map_keys(io);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // Applies every input of one event straight to io, between frames; the State decides what
    // reaches io now and what waits for frame_done.
    void feed(const SDL_Event& event) {
        for (const Input& in : inputs(event)) state_.apply(ImGui::GetIO(), in);
    }
    // One frame; `during` looks at it.
    template <class F>
    void frame(F during) {
        // frame_done runs after Render, once the frame has seen the current state, so that
        // held-back changes such as a release that followed an unseen press reach io only for the
        // next frame.
        ImGui::NewFrame();
        during();
        ImGui::Render();
        state_.frame_done(ImGui::GetIO());
    }

    ImGuiContext* context_ = nullptr;
    State state_;
};

// KeyMap holds slots, that is scancodes, so io.KeysDown is indexed by scancode and Dear ImGui's
// key lookups land on the same entries.
TEST_F(Frames, KeyMapPointsAtSlots) {
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.KeyMap[ImGuiKey_Enter], SDL_SCANCODE_RETURN);
    EXPECT_EQ(io.KeyMap[ImGuiKey_KeyPadEnter], SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Space], SDL_SCANCODE_SPACE);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Z], SDL_SCANCODE_Z);
}

TEST_F(Frames, AClickBetweenTwoFramesIsSeenDownThenUp) {
    // Press and release both arrive before any frame: the first frame must still see the button
    // down and clicked, and the release comes through frame_done for the second frame; the motion
    // sets the position directly.
    feed(motion(5, 5));
    feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    feed(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    frame([] {
        EXPECT_TRUE(ImGui::IsMouseClicked(0));
        EXPECT_TRUE(ImGui::IsMouseDown(0));
    });
    frame([] {
        EXPECT_TRUE(ImGui::IsMouseReleased(0));
        EXPECT_FALSE(ImGui::IsMouseDown(0));
    });
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 5);
}

TEST_F(Frames, AReleaseAfterASeenPressAppliesAtOnce) {
    feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    frame([] { EXPECT_TRUE(ImGui::IsMouseDown(1)); });
    // The press was seen by a frame, so the release needs no delay and clears MouseDown at once.
    feed(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(ImGui::GetIO().MouseDown[1]);
    frame([] { EXPECT_TRUE(ImGui::IsMouseReleased(1)); });
    // Pressed again before the next frame: it stays down.
    feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    feed(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    // Down, up, down before one frame: the final press wins, so the button is down and a click is
    // reported.
    feed(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    frame([] { EXPECT_TRUE(ImGui::IsMouseClicked(1)); });
    EXPECT_TRUE(ImGui::GetIO().MouseDown[1]);
}

TEST_F(Frames, AQuickKeyIsSeenDownThenUp) {
    // The keypad minus lands on the main minus slot; pressed and released between frames, it shows
    // as pressed in one frame and released in the next.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS));
    feed(key(SDL_KEYUP, SDL_SCANCODE_KP_MINUS));
    frame([] { EXPECT_TRUE(ImGui::IsKeyPressed(SDL_SCANCODE_MINUS, false)); });
    frame([] {
        EXPECT_TRUE(ImGui::IsKeyReleased(SDL_SCANCODE_MINUS));
        EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_MINUS));
    });
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_TAB));
    frame([] { EXPECT_TRUE(ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false)); });
    // Tab's press was seen by a frame, so its release clears KeysDown at once.
    feed(key(SDL_KEYUP, SDL_SCANCODE_TAB));
    EXPECT_FALSE(ImGui::GetIO().KeysDown[SDL_SCANCODE_TAB]);
}

TEST_F(Frames, AQuickShortcutKeepsItsModifierForOneFrame) {
    // Control+A typed by a tool: all four events before the next frame.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL));
    feed(key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LCTRL));
    // Modifiers come from each event's mod field, so this last event would clear Ctrl before the
    // frame; the first frame must still see Ctrl together with A so the shortcut registers, and
    // the second sees both gone.
    feed(key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE));
    frame([] {
        EXPECT_TRUE(ImGui::GetIO().KeyCtrl);
        EXPECT_TRUE(ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_A), false));
    });
    frame([] {
        EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
        EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_A)));
    });
    // Shift let go and pressed again before a frame stays held.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    feed(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE));
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    // One frame lets any held-back change settle; the next must still report Shift, since the last
    // event left it down.
    frame([] {});
    frame([] { EXPECT_TRUE(ImGui::GetIO().KeyShift); });
}

TEST_F(Frames, ModifiersWheelAndTextReachTheFrame) {
    // F5 has no Key, but its modifiers still reach io at once. The two wheel events add up,
    // vertical 1 + 2 = 3 and horizontal 0 + 1 = 1, and the text queues as one character per code
    // point.
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LSHIFT));
    feed(wheel(0, 1));
    feed(wheel(1, 2));
    feed(text("h\xC3\xA9"));
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeyAlt);
    EXPECT_FALSE(io.KeySuper);
    EXPECT_EQ(io.MouseWheel, 3);
    EXPECT_EQ(io.MouseWheelH, 1);
    ASSERT_EQ(io.InputQueueCharacters.Size, 2);
    EXPECT_EQ(io.InputQueueCharacters[0], u'h');
    EXPECT_EQ(io.InputQueueCharacters[1], u'\u00E9');
    frame([] {});
    // Wheel and text are used up by the frame.
    EXPECT_EQ(io.MouseWheel, 0);
    EXPECT_EQ(io.InputQueueCharacters.Size, 0);
    // Releasing Ctrl while Shift is still in the event's mod field drops only Ctrl, and the change
    // applies without waiting for a frame.
    feed(key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_LSHIFT));
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyShift);
}

}  // namespace
