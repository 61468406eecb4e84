/*
 * Demo::create reads the demo's start stage and tape pointer from the cartridge image, loads that
 * stage into a Game and seeds the game from the front-end state. Tape then turns the stored (pad,
 * hold) pairs into one Input per tick. Demo::tick first runs the game with empty input while its
 * entry fade plays, then feeds tape input until end() switches to fading out. When that fade
 * finishes, this mode is replaced by the logo screen built from front_, which by then carries the
 * higher of the two high scores.
 */
#include "game/attract.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/try.hpp"
#include "cart/rom.hpp"
#include "game/modes/screens.hpp"

namespace attract {

namespace {

using input::Button;
using input::mask;

// Either flag, raised by a game tick, ends the demo in tick.
constexpr std::uint8_t STAGE_ENDS = game::LOSE_LIFE | game::STAGE_CLEAR;

// Reads past the image give 0, so a tape that runs off the end yields an idle pad with a zero
// hold.
std::uint8_t byte_or_zero(std::span<const std::uint8_t> image, std::size_t addr) {
    return addr < image.size() ? image[addr] : 0;
}

}  // namespace

// Only pad bits 0..6 have table entries, so bit 7 never reaches the mask. Example: pad 0x11 (bits
// 0 and 4) gives mask(Up) | mask(Attack).
std::uint16_t pad_buttons(std::uint8_t pad) {
    struct Bit {
        unsigned bit;
        Button button;
    };
    static constexpr Bit PAD[] = {{0, Button::Up},     {1, Button::Down},   {2, Button::Left},
                                  {3, Button::Right},  {4, Button::Attack}, {5, Button::Jump},
                                  {6, Button::Ninjutsu}};
    std::uint16_t out = 0;
    for (const Bit& b : PAD) {
        if (((unsigned{pad} >> b.bit) & 1u) != 0) out = static_cast<std::uint16_t>(out | mask(b.button));
    }
    return out;
}

Result<Tape> Tape::create(std::span<const std::uint8_t> image, unsigned d) {
    // TAPE_TABLE holds a pointer to a table of 4-byte tape pointers, one per demo, so demo 1's
    // tape pointer sits at table + 4.
    const std::uint32_t table = TRY(rom::pointer(image, TAPE_TABLE));
    const std::uint32_t at = TRY(rom::pointer(image, std::size_t{table} + 4u * d));
    // Only the first pair is bounds-checked here; later pairs are read through byte_or_zero.
    if (std::size_t{at} + 2 > image.size()) return fail(fmt::format("demo tape ${:05X} outside ROM", at));
    Tape tape;
    tape.pad = image[at];
    tape.hold = static_cast<std::int16_t>(image[at + 1u]);
    tape.position = at + 2u;
    return tape;
}

input::Input Tape::next(std::span<const std::uint8_t> image) {
    // The decrement goes through unsigned, so 0 wraps to -1. Each pair lasts hold + 1 ticks: with
    // hold 2, the next three calls see 1, 0 and then -1, and that last call loads the next pair.
    hold = static_cast<std::int16_t>(static_cast<std::uint16_t>(hold) - 1u);
    if (hold < 0) {
        pad = byte_or_zero(image, position);
        hold = static_cast<std::int16_t>(byte_or_zero(image, std::size_t{position} + 1));
        position += 2;
    }
    const std::uint16_t held = pad_buttons(pad);
    // Pressed holds the buttons held now that were not held on the previous call.
    const input::Input in{held, static_cast<std::uint16_t>(held & ~previous)};
    previous = held;
    return in;
}

Result<std::unique_ptr<Demo>> Demo::create(front_end::Front front) {
    // Without a ROM the span is empty, so the size check below fails and no Demo is built.
    const std::span<const std::uint8_t> image = front.rom ? *front.rom : std::span<const std::uint8_t>{};
    // Only the parity of demo_count is used, so successive demos alternate between demo 0 and demo
    // 1.
    const unsigned d = front.demo_count & 1u;
    const std::size_t entry = START_TABLE + 4u * d;
    if (image.size() < entry + 3) return fail("Demo_StartTable outside ROM");
    // The table stores round and substage one lower than the stage id does. Example: bytes 0, 1, 2
    // give round 1, substage 2, part 2.
    const stage::id::StageId stage{static_cast<std::uint8_t>(image[entry] + 1u),
                                   static_cast<std::uint8_t>(image[entry + 1] + 1u), image[entry + 2]};
    game::Game g = TRY(game::Game::load_stage(image, stage));
    g.high_score = front.high_score;
    g.attract_counter = front.demo_count;
    const auto& on = front.effects;
    g.viewer.effects = viewer::Effects{on[0], on[1], on[2], on[3]};
    g.start_session(front.options);
    g.combat.status.shurikens = DEMO_SHURIKENS;
    // A missing byte gives kind 0, and any value above 3 is cut to 3.
    g.combat.weapons.ninjutsu_kind = std::min<std::uint8_t>(byte_or_zero(image, DEMO_NINJUTSU), 3);
    // tick stays in Waiting until the game clears entered_fade.
    g.entered_fade = render::Fade::In(0);
    // The tape is read last, so any failure here still returns an error and no Demo.
    Tape tape = TRY(Tape::create(image, d));
    return std::unique_ptr<Demo>(new Demo(std::move(front), std::move(g), tape));
}

void Demo::end() {
    state_ = State::FadingOut;
    fade_ = render::Fade::Out(0);
    // Returning to the logo with front_ carries a high score reached in the demo back out.
    front_.high_score = std::max(front_.high_score, game_.high_score);
}

std::optional<modes::ModeChange> Demo::tick(const input::Input& input) {
    // While fading, every input is ignored, Start included.
    if (state_ == State::FadingOut) {
        fade_.advance();
        if (fade_.finished()) return modes::ModeChange{modes::change::Replace{modes::screens::tohl_logo(front_)}};
        return std::nullopt;
    }
    if (input.newly(Button::Start)) {
        end();
        return std::nullopt;
    }
    if (state_ == State::Playing) {
        ++tape_ticks_;
        // front_.rom is present here, because create fails without it.
        const input::Input in = tape_.next(*front_.rom);
        game_.tick(in.held, in.pressed);
        // The end checks come after the game tick, so the tick that raised a flag is still played
        // and drawn.
        if (tape_ticks_ >= MAX_TICKS || (game_.flags & STAGE_ENDS) != 0) end();
        return std::nullopt;
    }
    game_.tick(0, 0);
    // The game ticks with no buttons while its entry fade runs; tape playback begins on the tick
    // after entered_fade is cleared.
    if (!game_.entered_fade) state_ = State::Playing;
    return std::nullopt;
}

void Demo::draw(render::Frame& frame) const {
    game_.draw(frame);
    frame.fade(fade_);
}

}  // namespace attract
