// The options screen's picture: a panel over the title's background, the tab
// bar, the shown tab's rows with their values, arrows and sliders, the
// control diagram and two help lines, laid out on the 320-pixel screen.

#include <string_view>

#include "base/utf8.hpp"
#include "front/options_screen.hpp"

namespace options {

namespace {

using display::Row;

// The screen's own palette, separate from list_screen's. BOX fills the selected row and tab and
// also draws the rules.
constexpr render::Color PANEL{0x18, 0x0C, 0x08};
constexpr render::Color BOX{0x4C, 0x32, 0x28};
constexpr render::Color BRIGHT{0x64, 0xD2, 0xFF};
constexpr render::Color NORMAL{0xE8, 0xE0, 0xDC};
constexpr render::Color DIM{0xC4, 0xB0, 0xA4};
constexpr render::Color DIAGRAM{0x26, 0x16, 0x10};

// Indexed by the GAME row constants, LEVEL first and BACK last, just as GAME_TOPS is; "S.E."
// labels the EFFECTS row.
constexpr std::array<std::string_view, GAME_ROWS> GAME_LABELS{
    "LEVEL", "SHURIKENS", "CONTROLS", "MUSIC", "S.E.", "VOICE", "BACK",
};

// Values start at column 144, between the arrows drawn at 133 and 290.
constexpr std::int32_t VALUE_X = 144;
constexpr std::int32_t LEFT_ARROW_X = 133;
constexpr std::int32_t RIGHT_ARROW_X = 290;
constexpr std::int32_t HELP_X = 24, HELP_Y = 200, STATUS_Y = 212;

constexpr std::string_view TAB_HELP = "LEFT/RIGHT:TABS DOWN:OPTIONS";
constexpr std::string_view CHANGE_HELP = "L/R:CHANGE X/Y:TABS START:BACK";

using Name = FixedText<48>;
using Value = FixedText<64>;

// A cartridge text of `length` bytes as the screen shows it: UTF-8 with
// invalid bytes replaced, white space trimmed; empty when any byte lies
// outside the image.
Name cartridge_text(std::span<const std::uint8_t> image, std::size_t address, std::size_t length) {
    // Checks address first so the subtraction cannot underflow. A text that runs past the image's
    // end, or any text from an empty image, comes back empty.
    if (address > image.size() || length > image.size() - address) return {};
    const std::string_view raw(reinterpret_cast<const char*>(image.data() + address), length);
    std::array<char, Name::capacity()> decoded{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < raw.size();) {
        // A sequence_length of 0 marks a byte that starts no valid sequence. That byte alone is
        // skipped and replaced by the three-byte replacement sequence, and decoding resumes at the
        // next byte.
        const std::size_t run = utf8::sequence_length(raw.substr(i));
        const std::string_view piece = run == 0 ? std::string_view("\xEF\xBF\xBD") : raw.substr(i, run);
        // Bytes past the 48-byte capacity are dropped, so a long source is cut short.
        for (char c : piece)
            if (n < decoded.size()) decoded[n++] = c;
        i += run == 0 ? 1 : run;
    }
    return Name(utf8::trim_white_space(std::string_view(decoded.data(), n)));
}

// The percent sign the font lacks, drawn as two dots and a slash.
void percent(render::Frame& frame, std::int32_t x, std::int32_t y, render::Color color) {
    const auto dot = [&](std::int32_t px, std::int32_t py) {
        // Dots on lines below 223 are skipped.
        if (py <= 223) frame.pixel(px, py, color);
    };
    // Draws two 2x2 dots, one at (x, y) and one offset by (5, 5), with a slash running from (x +
    // 6, y) down to (x, y + 6) between them.
    for (std::int32_t dy = 0; dy < 2; ++dy)
        for (std::int32_t dx = 0; dx < 2; ++dx) {
            dot(x + dx, y + dy);
            dot(x + 5 + dx, y + 5 + dy);
        }
    for (std::int32_t i = 0; i < 7; ++i) dot(x + 6 - i, y + i);
}

void rule(render::Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w) { frame.rect(x, y, w, 1, BOX); }

// Arrows either side of a value: columns of 8, 6, 4 and 2 pixels.
void arrows(render::Frame& frame, std::int32_t y, render::Color color) {
    // Column i sits i pixels further out, starts i lines lower and is 2 lines shorter per step.
    // The left arrow therefore narrows from x 133 to 130 and the right one from 290 to 293.
    for (std::int32_t i = 0; i < 4; ++i) {
        frame.rect(LEFT_ARROW_X - i, y + i, 1, 8 - 2 * i, color);
        frame.rect(RIGHT_ARROW_X + i, y + i, 1, 8 - 2 * i, color);
    }
}

}  // namespace

namespace {

class Painter {
public:
    Painter(render::Frame& frame, const text::Font& font) : frame_(frame), font_(font) {}

    void text(std::int32_t x, std::int32_t y, std::string_view s, render::Color color) const {
        const text::TileStyle style{std::nullopt, 1, color};
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Each byte takes one 8-pixel cell, so x advances by 8 per byte, not per character.
            const std::int32_t at = x + 8 * static_cast<std::int32_t>(i);
            const auto c = static_cast<std::uint8_t>(s[i]);
            if (c == '%') {
                percent(frame_, at, y, color);
                continue;
            }
            // Bytes 128 and above, including each byte of a multi-byte UTF-8 sequence, draw tile 0
            // instead of indexing the font's map.
            const std::uint16_t tile = c < 128 ? font_.char_map[c] : 0;
            font_.draw_tile(frame_, tile, at, y, style);
        }
    }

private:
    render::Frame& frame_;
    const text::Font& font_;
};

}  // namespace

void OptionsScreen::draw(render::Frame& frame) const {
    frame.center_content();
    // Without the decoded title art the background is black. Otherwise the backdrop colour is laid
    // first, then the picture, stored row-major with render::WIDTH pixels per row, is copied one
    // line at a time.
    if (state_.picture.empty()) {
        frame.clear(render::Color{});
    } else {
        frame.clear(state_.backdrop);
        const std::span<const std::uint32_t> picture(state_.picture);
        for (std::size_t y = 0; y < render::HEIGHT; ++y)
            frame.direct_pixels(0, static_cast<std::int32_t>(y), picture.subspan(y * render::WIDTH, render::WIDTH));
    }
    const Painter paint(frame, screen_.front.font);
    // The panel covers (16, 8) to (303, 219), and everything after it draws on top.
    frame.rect(16, 8, 288, 212, PANEL);
    paint.text(24, 16, "OPTIONS", BRIGHT);

    struct TabBox {
        Tab tab;
        std::int32_t x, w, label_x;
        std::string_view label;
    };
    for (const TabBox& t : {TabBox{Tab::Game, 112, 64, 128, "GAME"}, TabBox{Tab::Display, 184, 112, 212, "DISPLAY"}}) {
        const bool shown = t.tab == state_.tab;
        frame.rect(t.x, 12, t.w, 16, shown ? BOX : PANEL);
        paint.text(t.label_x, 16, t.label, shown ? BRIGHT : DIM);
        if (!shown) continue;
        frame.rect(t.x, 27, t.w, 1, BRIGHT);
        if (state_.tab_focus) frame.rect(t.x, 12, t.w, 1, BRIGHT);
    }
    rule(frame, 24, 29, 272);
    if (state_.tab == Tab::Display)
        draw_display(frame);
    else
        draw_game(frame);
    // The fade goes last, so it darkens the panel and text along with the picture.
    frame.fade(screen_.fade);
}

void OptionsScreen::draw_display(render::Frame& frame) const {
    const Painter paint(frame, screen_.front.font);
    const display::Context context = state_.context();
    const display::Settings& s = state_.display;
    paint.text(32, 32, "WINDOW", BRIGHT);
    rule(frame, 88, 36, 208);
    paint.text(32, 84, "SCALING", BRIGHT);
    rule(frame, 96, 88, 200);
    paint.text(32, 124, "EFFECTS", BRIGHT);
    rule(frame, 96, 128, 200);

    for (std::size_t r = 0; r < display::ROWS; ++r) {
        const std::int32_t y = display::TOPS[r];
        const std::int32_t x = r == display::RESET ? 120 : 24;
        // Row bounds on the shared last line follow its place: rows above BACK span 24..303, BACK
        // spans 24..111 and RESET DISPLAY spans 120..303. The pointer code hits the same bounds.
        const std::int32_t w = r < display::BACK ? 280 : r == display::BACK ? 88 : 184;
        render::Color color = NORMAL;
        // The highlight is drawn only while focus is on the rows, not on the tab bar.
        if (r == state_.display_row && !state_.tab_focus) {
            frame.rect(x, y, w, display::ROW_HEIGHT, BOX);
            frame.rect(x, y + 2, 2, 8, BRIGHT);
            color = BRIGHT;
        }
        const bool available = display::available(r, s, context);
        // Unavailability overrides the highlight colour, so a selected locked row keeps its box
        // but has dim text and no arrows.
        if (!available) color = DIM;
        paint.text(x + 8, y + 2, display::LABELS[r], color);
        // BACK and RESET DISPLAY show only their label.
        if (r >= display::BACK) continue;
        paint.text(VALUE_X, y + 2, display::value(r, s, context).view(), color);
        if (available) arrows(frame, y + 2, color);
        if (r == display::CURVATURE || r == display::SCANLINES) {
            const std::uint8_t v = r == display::CURVATURE ? s.crt_curvature : s.scanlines;
            // A 64-pixel BOX track, 3 lines high, with the value's bar drawn over it in the row's
            // colour.
            frame.rect(display::SLIDER_X, y + 5, display::SLIDER_WIDTH, 3, BOX);
            frame.rect(display::SLIDER_X, y + 5, display::bar_width(v), 3, color);
        }
    }
    rule(frame, 24, 198, 272);
    paint.text(HELP_X, HELP_Y, state_.tab_focus ? TAB_HELP : CHANGE_HELP, NORMAL);
    // The status line follows the selected row even while the tab bar has focus.
    paint.text(HELP_X, STATUS_Y, display::help(state_.display_row, s, context), DIM);
}

// Kept whole: one row loop with one short case per GAME row, in the rows'
// order on the screen.
void OptionsScreen::draw_game(render::Frame& frame) const {
    const Painter paint(frame, screen_.front.font);
    // rom is empty when no cartridge is loaded, and cartridge_text then yields empty names.
    const auto rom = image();
    const GameOptions& o = screen_.front.options;

    for (std::size_t r = 0; r < GAME_ROWS; ++r) {
        const std::int32_t y = GAME_TOPS[r];
        render::Color color = NORMAL;
        if (r == state_.game_item && !state_.tab_focus) {
            frame.rect(24, y, 280, 16, BOX);
            frame.rect(24, y + 2, 2, 12, BRIGHT);
            color = BRIGHT;
        }
        paint.text(32, y + 4, GAME_LABELS[r], color);
        if (r == BACK) continue;
        Value value;
        switch (r) {
            // Level names are 8-byte entries, and level is masked to 0..3, so only four of them
            // can be indexed.
            case LEVEL: value.assign(cartridge_text(rom, LEVEL_NAMES + 8u * (o.level & 3u), 8).view()); break;
            case SHURIKENS:
                // MELEE_ONLY, then infinite, take precedence over the count. Otherwise the count
                // is the START_AMMO byte picked by the choice's low three bits.
                if (o.shurikens == MELEE_ONLY)
                    value.assign("DISABLE");
                else if (o.infinite)
                    value.assign("INFINITE");
                else
                    value.format("{}", byte(rom, START_AMMO + (o.shurikens & 7u)));
                break;
            case CONTROLS: value.assign(layout_label(o.control)); break;
            case MUSIC:
                // Sound-test records are 16 bytes each. The name shown is the 14 bytes from offset
                // 2, after a two-digit index.
                value.format("{:02} {}", state_.music,
                             cartridge_text(rom, MUSIC_TEST + 16u * state_.music + 2, 14).view());
                break;
            case EFFECTS: {
                Name name;
                // Indices past the named records belong to the extra effects, shown as their
                // command in hex. An index beyond both shows its number with an empty name.
                if (state_.effect < EFFECT_ROWS) {
                    name = cartridge_text(rom, EFFECT_TEST + 16u * state_.effect + 2, 14);
                } else if (const std::size_t k = state_.effect - EFFECT_ROWS; k < state_.extra_effects.size()) {
                    name.format("SFX ${:02X}", state_.extra_effects[k]);
                }
                value.format("{:02} {}", state_.effect, name.view());
                break;
            }
            default:
                value.format("{:02} {}", state_.voice,
                             cartridge_text(rom, VOICE_TEST + 16u * state_.voice + 2, 14).view());
                break;
        }
        arrows(frame, y + 4, color);
        paint.text(VALUE_X, y + 4, value.view(), color);
    }

    frame.rect(24, 82, 280, 46, DIAGRAM);
    std::array<Value, 7> slots;
    // Layouts 0..3 read each pad's function from the cartridge. Each layout has a 4-byte offset
    // entry whose first three bytes pick 8-byte names, and slots 4..6 stay empty. Layout 4 and all
    // above it use fixed texts that differ only in A and Y.
    if (o.control < 4) {
        constexpr std::array<char, 3> PADS{'A', 'B', 'C'};
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint8_t offset = byte(rom, FUNCTION_OFFSETS + 4u * o.control + k);
            slots[k].format("{}:{}", PADS[k], cartridge_text(rom, FUNCTION_NAMES + std::size_t{offset}, 8).view());
        }
        slots[3].assign("START:PAUSE");
    } else {
        const bool six = o.control == 4;
        constexpr std::array<std::string_view, 3> SHARED{"B:MELEE", "C:JUMP", "X:THROW"};
        slots = {six ? "A:GUARD" : "A:NINJUTSU", SHARED[0], SHARED[1], SHARED[2], six ? "Y:THROW" : "Y:GUARD",
                 "Z:NINJUTSU", "MODE:CYCLE  START:PAUSE"};
    }
    // Slots 0..2 form the left column, 3..5 the right column, and slot 6 the line below both.
    constexpr std::array<std::array<std::int32_t, 2>, 7> SLOT_AT{
        {{40, 84}, {40, 96}, {40, 108}, {168, 84}, {168, 96}, {168, 108}, {40, 120}}};
    for (std::size_t k = 0; k < slots.size(); ++k) paint.text(SLOT_AT[k][0], SLOT_AT[k][1], slots[k].view(), DIM);

    rule(frame, 24, 196, 272);
    // The sound rows have their own first help line, and their last status message replaces the
    // second.
    const bool sound_row = state_.game_item == MUSIC || state_.game_item == EFFECTS || state_.game_item == VOICE;
    std::string_view first = CHANGE_HELP;
    if (state_.tab_focus)
        first = TAB_HELP;
    else if (sound_row)
        first = "L/R:SELECT B:PLAY C/RMB:STOP";
    else if (state_.game_item == BACK)
        first = "ENTER / START: BACK";
    paint.text(HELP_X, HELP_Y, first, NORMAL);

    std::string_view second;
    if (sound_row && !state_.status.empty()) {
        second = state_.status.view();
    } else {
        switch (state_.game_item) {
            case SHURIKENS:
                // The hint separates three cases: melee only, a zero starting count without
                // infinite ammo, and every other case.
                second = o.shurikens == MELEE_ONLY                   ? "MELEE ONLY / NO AMMO PICKUPS"
                         : !o.infinite && o.start_ammo(rom) == 0     ? "START EMPTY / AMMO PICKUPS ON"
                                                                     : "STARTING AND RESPAWN AMMO";
                break;
            case CONTROLS: second = "F1: CONTROLS / REBIND INPUTS"; break;
            case MUSIC: second = "A:FADE  CLICK MUSIC:PLAY"; break;
            case EFFECTS: second = "CLICK S.E.:PLAY  START:BACK"; break;
            case VOICE: second = "CLICK VOICE:PLAY START:BACK"; break;
            default: second = "APPLIES TO YOUR NEXT NEW GAME"; break;
        }
    }
    paint.text(HELP_X, STATUS_Y, second, DIM);
}

}  // namespace options
