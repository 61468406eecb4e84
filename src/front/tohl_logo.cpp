// The boot logo's construction and its state machine: initialise, animate in
// one of two variants, pause, glint, finish; a Start press fades out at once.

#include "front/tohl_logo.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "cart/addresses.hpp"
#include "cart/compression.hpp"

#include <algorithm>

namespace tohl_logo {

namespace {

// Image offsets: the compressed letter art, four sprite entries 8 bytes apart that create reads as
// four words each, and the 32 signed bytes of the wobble table.
constexpr std::uint32_t LETTERS = 0x7452;
constexpr std::array<std::uint32_t, 4> ROM_SPRITES = {0x734A, 0x7352, 0x735A, 0x7362};
constexpr std::uint32_t WOBBLE = 0x73E0;
constexpr std::uint16_t PALETTE_SET = 1;
// The most bytes the Kosinski decoder may produce for the letter art; create then needs at least
// LETTER_BYTES of them.
constexpr std::size_t DECODE_LIMIT = 0x10000;

// State values step by 4; tick dispatches the first five, and SKIP, like any other value, falls to
// its default case and fades out with Skipped.
constexpr std::uint16_t INITIALISE = 0;
constexpr std::uint16_t ANIMATE = 4;
constexpr std::uint16_t PAUSE = 8;
constexpr std::uint16_t GLINT = 12;
constexpr std::uint16_t FINISH = 16;
constexpr std::uint16_t SKIP = 20;

constexpr std::uint16_t WHITE = 0x0EEE;
constexpr std::uint16_t SOLID_SIZE = 0x0F00;  // 4x4 cells

// Where the letter art goes in VRAM: the letters at tile 64, the zoomed
// letters at tile 512, the solid tiles 240..255 and the half-cell tiles
// 256..511.
constexpr std::size_t LETTER_TILES = 0x0800;
// Byte offsets into VRAM at 32 bytes a tile: 0x0800 / 32 = 64 and 0x4000 / 32 = 512.
constexpr std::size_t ZOOMED_TILES = 0x4000;
constexpr std::size_t SOLID_TILES = 240 * 32;
constexpr std::size_t HALF_TILES = 256 * 32;

// Takes y, size and tile and x of `from`, keeping the entry's own link.
void take_shape(Entry& to, const Entry& from) {
    // Word 1 carries the size in its high byte and the link in its low byte, so from[1] = 0x0F03
    // and to[1] = 0x0A05 give 0x0F05.
    to = {from[0], static_cast<std::uint16_t>((from[1] & 0xFF00) | (to[1] & 0x00FF)), from[2], from[3]};
}

// The link is ORed in unmasked, so callers pass a value that fits the low byte.
void set_link(Entry& e, std::uint16_t link) { e[1] = static_cast<std::uint16_t>((e[1] & 0xFF00) | link); }

}  // namespace

Result<Logo> Logo::create(rom::Image image, std::uint8_t variant, std::uint16_t frame_counter) {
    // An image that ends before the wobble table's end is refused before
    // the letters after it are decoded.
    if (image.size() < WOBBLE + 32) return fail("wobble table truncated");
    // A decode failure ends create through TRY before any sprite entry or palette is read.
    auto decoded = TRY(assets::kosinski(image, LETTERS, DECODE_LIMIT));
    // This check keeps every later letter read in range: the furthest, cells on letter 3 row 31,
    // reads bytes 2032..2047.
    if (decoded.bytes.size() < LETTER_BYTES) return fail("TOHL logo letters truncated");
    std::array<Entry, 4> sprites{};
    for (std::size_t i = 0; i < ROM_SPRITES.size(); ++i) sprites[i] = TRY((rom::words<4>(image, ROM_SPRITES[i])));
    std::array<std::int8_t, 32> wobble{};
    // The size check at the top guarantees these 32 bytes exist; each is taken as a signed x step
    // for the slide's wobble.
    for (std::size_t i = 0; i < wobble.size(); ++i) wobble[i] = static_cast<std::int8_t>(image[WOBBLE + i]);
    auto font = TRY(front_vdp::one_bpp(image, rom::address::FONT_ART, 0, 1));
    const auto palettes = TRY(front_vdp::palette_set(image, PALETTE_SET));

    // Fields left out keep their defaults, so wait and state start at 0 and the first tick runs
    // initialise without waiting.
    Logo logo{.video = front_vdp::FrontVdp(frame_counter),
              .letters = std::move(decoded.bytes),
              .font_tile = font.tile,
              .font = std::move(font.bytes),
              .palettes = palettes,
              .rom_sprites = sprites,
              .wobble = wobble,
              .variant = variant};
    return logo;
}

Outcome Logo::tick(bool start) {
    // Start zeroes the wait and parks the state at SKIP, so every later tick, pressed or not,
    // reaches the default case and keeps fading until fade returns Skipped.
    if (start) {
        wait = 0;
        state = SKIP;
        frame_step();
        return fade(Outcome::Skipped);
    }
    // Trace after initialise (wait 10, skip_at 2): the ticks at waits 10 down to 3 and at 1 step
    // the frame, the one at wait 2 only disarms the skip, so ten ticks give nine frame steps
    // before ANIMATE runs.
    if (wait != 0) {
        // The cartridge skips one frame step during its first wait.
        if (skip_armed != 0 && skip_at == wait) {
            skip_armed = 0;
        } else {
            frame_step();
        }
        --wait;
        return Outcome::Running;
    }
    // Outside a wait every tick steps the frame exactly once, before the state routine runs.
    frame_step();
    switch (state) {
        case INITIALISE: initialise(); break;
        // Variant 1 slides; every other variant value zooms.
        case ANIMATE: variant == 1 ? slide() : zoom(); break;
        case PAUSE: pause(); break;
        case GLINT: glint(); break;
        case FINISH: return finish();
        default: return fade(Outcome::Skipped);
    }
    return Outcome::Running;
}

void Logo::frame_step() {
    // The display flag is set again right after each commit, so a routine's display = false is
    // seen by a single commit only.
    video.commit();
    video.vdp.display = true;
}

// While fade_out returns true the logo stays Running; the first false hands back `done`.
Outcome Logo::fade(Outcome done) { return video.fade_out() ? Outcome::Running : done; }

void Logo::initialise() {
    auto& v = video.vdp;
    video.clear_plane_a();
    video.clear_plane_b();
    v.display = false;
    video.speed = 0;
    v.write_tiles(font_tile, font);
    // Palette l fills words 16l..16l+15 of the 64-word colour table, one colour line each.
    for (std::size_t l = 0; l < palettes.size(); ++l) std::copy(palettes[l].begin(), palettes[l].end(), video.cram.begin() + 16 * l);
    video.cram_dirty = true;
    // Solid tile 240 + k has every byte k * 0x11, both pixels of each byte in colour k: k = 3
    // fills tile 243 with 0x33.
    for (std::size_t k = 0; k < 16; ++k) {
        std::fill_n(v.vram.begin() + SOLID_TILES + 32 * k, 32, static_cast<std::uint8_t>(k * 0x11));
    }
    // Tile 256 + 16k + w: colour k on the left and w on the right of its top half.
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t w = 0; w < 16; ++w) {
            const auto tile = v.vram.begin() + static_cast<std::ptrdiff_t>(HALF_TILES + 32 * (16 * k + w));
            for (std::size_t r = 0; r < 4; ++r) {
                tile[4 * r] = tile[4 * r + 1] = static_cast<std::uint8_t>(k * 0x11);
                tile[4 * r + 2] = tile[4 * r + 3] = static_cast<std::uint8_t>(w * 0x11);
            }
            // The lower four rows, bytes 16..31, are colour 0, leaving the lower half of each
            // half-cell tile empty for plane B to show through in zoom's step 2.
            std::fill_n(tile + 16, 16, 0);
        }
    }
    const std::span<const std::uint8_t, LETTER_BYTES> art(letters.data(), LETTER_BYTES);
    // With height 4 each 16-byte pixel row is four 8-pixel units, so each 32-row letter becomes 16
    // tiles from tile 64 + 16j in the order sprites read.
    columns(art, 4, std::span(v.vram).subspan(LETTER_TILES, LETTER_BYTES));
    // build_art writes all ZOOMED_BYTES of this array, so it needs no initialiser.
    std::array<std::uint8_t, ZOOMED_BYTES> zoomed;
    build_art(art, zoomed);
    columns(zoomed, 8, std::span(v.vram).subspan(ZOOMED_TILES, ZOOMED_BYTES));
    // Sprites 0..7 start 4x4 cells at y 0, linked 1, 2, ..., 7, 0 into one chain.
    for (std::size_t k = 0; k < 8; ++k) {
        video.sprites[k] = {0, static_cast<std::uint16_t>(SOLID_SIZE | ((k + 1) % 8)), 0, 1};
    }
    // timer 1 makes zoom's first decrement reach 0, so its first step runs on the first ANIMATE
    // tick.
    timer = 1;
    wait = 10;
    state = ANIMATE;
    sub_state = 0;
    skip_armed = 1;
    skip_at = 2;
}

// Variant 1: the four letters slide in large on the planes, then land as
// sprites that slide and wobble into place.
void Logo::slide() {
    auto& s = video.sprites;
    const auto scroll_left = [&] {
        for (auto& h : video.hscroll) h = static_cast<std::int16_t>(h - 16);
    };
    switch (sub_state) {
        case 0:
            video.vdp.plane_width = 128;
            video.vdp.plane_height = 32;
            video.vdp.display = false;
            bar(0xA0F1);
            video.hscroll = {248, 248};
            video.vscroll = {24, 24};
            // Each letter goes in as 32 rows 256 bytes apart, one row of the 128-cell plane,
            // starting at hscroll 248; the wait of 2 then holds off case 4.
            cells(0, 0xC000, 256);
            cells(512, 0xE02C, 256);
            cells(1024, 0xC058, 256);
            cells(1536, 0xE08C, 256);
            sub_state = 4;
            timer = 32;
            wait = 2;
            break;
        // Cases 4 and 12 each scroll 16 pixels a tick for 32 ticks, with case 8 one more step
        // between, so the scroll ends at 248 - 65 * 16 = -792.
        case 4:
        case 12:
            scroll_left();
            timer = wrap::add16(timer, -1);
            if (timer == 0) sub_state = static_cast<std::uint16_t>(sub_state + 4);
            break;
        case 8:
            bar(0);
            scroll_left();
            sub_state = 12;
            timer = 32;
            break;
        case 16:
            video.cram[15] = WHITE;
            video.cram_dirty = true;
            video.vdp.display = false;
            video.clear_plane_a();
            video.clear_plane_b();
            // The planes were just emptied; the four image sprite entries, links included, replace
            // sprites 0..3.
            std::copy(rom_sprites.begin(), rom_sprites.end(), s.begin());
            sub_state = 20;
            timer = 32;
            break;
        case 20:
            // 32 ticks of +8 move each sprite 256 pixels right.
            for (std::size_t i = 0; i < 4; ++i) s[i][3] = wrap::add16(s[i][3], 8);
            timer = wrap::add16(timer, -1);
            if (timer == 0) {
                sub_state = 24;
                timer = 33;
            }
            break;
        // From timer 33 the wobble fires at 32, 28, ..., 4; timer & 0x1C maps 32 to 0 and leaves
        // the rest, so each of the eight 4-byte groups, one signed x step per sprite, is used
        // once.
        case 24:
            timer = wrap::add16(timer, -1);
            if (timer == 0) {
                sub_state = 28;
            } else if ((timer & 3) == 0) {
                const std::size_t k = timer & 0x1C;
                for (std::size_t i = 0; i < 4; ++i) s[i][3] = wrap::add16(s[i][3], wobble[k + i]);
            }
            break;
        default:
            // Sprites 4..7 take the shapes of 0..3 under their own links 5, 6, 7, 0, and sprite 3
            // links on to 4, so the chain runs from 0..3 into 4..7; the pause then counts 16
            // ticks.
            for (std::size_t i = 0; i < 4; ++i) take_shape(s[4 + i], s[i]);
            set_link(s[3], 4);
            state = PAUSE;
            sub_state = 16;
            break;
    }
}

// Variant 0: each letter in turn shown 16, 8, 4 and 2 times its size, then
// landing at its own size.
void Logo::zoom() {
    timer = wrap::add16(timer, -1);
    if (timer != 0) return;
    // sub_state / 4 - 1 numbers the acts k = 0, 1, 2, ..., with letter j = k / 5 and step k % 5;
    // step 0 lasts 8 ticks and the others 4, 24 ticks a letter, and k = 20 ends the animation.
    sub_state = static_cast<std::uint16_t>(sub_state + 4);
    const std::size_t k = sub_state / 4u - 1;
    auto& s = video.sprites;
    if (k == 20) {
        // The landed copies in 4..7 go back into 0..3, which keep links 1..4 from the last step 3.
        for (std::size_t i = 0; i < 4; ++i) take_shape(s[i], s[4 + i]);
        state = PAUSE;
        sub_state = 16;
        return;
    }
    const std::size_t j = k / 5;
    const std::size_t step = k % 5;
    timer = 4;
    // Zeroing sprite 0's y and its size-and-link word gives it link 0, which ends the sprite chain
    // at sprite 0 while the letter is on the planes.
    if (step <= 2) s[0][0] = s[0][1] = 0;
    const auto letter_scroll = [&] {
        video.hscroll = {160, 160};
        video.vscroll = {0x118, 0x114};
    };
    switch (step) {
        case 0:
            if (k == 0) {
                video.cram[15] = WHITE;
                video.cram_dirty = true;
            }
            timer = 8;
            video.hscroll = {-96, -96};
            video.vscroll = {24, 20};
            // Letter rows 8..23, each pixel 2x2 cells.
            for (std::size_t i = 0; i < 16; ++i) {
                // Row 8 of letter j starts at byte 512j + 128; the second write, 128 bytes on, is
                // each pixel's second cell row, and i steps 256 bytes to the next pair.
                const auto row = zoom16(letter_row(512 * j + 128 + 16 * i));
                for (std::size_t c = 0; c < row.size(); ++c) {
                    video.vdp.write_word(static_cast<std::uint16_t>(0xC000 + 256 * i + 2 * c), row[c]);
                    video.vdp.write_word(static_cast<std::uint16_t>(0xC080 + 256 * i + 2 * c), row[c]);
                }
            }
            break;
        case 1:
            video.hscroll = {-96, -96};
            video.vscroll = {24, 20};
            // Eight times size: the whole letter at one cell per pixel, rows 128 bytes apart.
            cells(512 * j, 0xC018, 128);
            break;
        case 2: {
            // Four times size; hscroll moves 16 pixels a letter, from -96 for letter 0 to -48 for
            // letter 3, and plane B scrolled 0x114 against A's 0x118 sits 4 pixels lower, so its
            // odd rows fill the empty lower halves of A's cells.
            const auto h = static_cast<std::int16_t>(16 * static_cast<std::int32_t>(j) - 96);
            video.hscroll = {h, h};
            video.vscroll = {0x118, 0x114};
            half_cells(j);
            break;
        }
        case 3: {
            letter_scroll();
            constexpr std::array<std::uint16_t, 4> X = {0xE0, 0xF0, 0x110, 0x120};
            // Twice size: zoomed letter j starts at tile 512 + 64j, and its four 16-tile quarters
            // go to sprites 0..3 as a 2x2 block 32 pixels apart, linked 1..4 on to the landed
            // letters.
            const auto tile = static_cast<std::uint16_t>(0x200 + 64 * j);
            const std::uint16_t x = X[j];
            s[0] = {200, SOLID_SIZE | 1, tile, x};
            s[1] = {200, SOLID_SIZE | 2, static_cast<std::uint16_t>(tile + 0x10), static_cast<std::uint16_t>(x + 32)};
            s[2] = {232, SOLID_SIZE | 3, static_cast<std::uint16_t>(tile + 0x20), x};
            s[3] = {232, SOLID_SIZE | 4, static_cast<std::uint16_t>(tile + 0x30), static_cast<std::uint16_t>(x + 32)};
            break;
        }
        default: {
            letter_scroll();
            constexpr std::array<std::uint16_t, 4> X = {0xEF, 0x105, 0x11B, 0x135};
            // Own size: sprite 4 + j takes the letter's 16 tiles from tile 64 + 16j under its size
            // and link from initialise, and sprites 0..3 move to y 0.
            Entry& landed = s[4 + j];
            landed[0] = 216;
            landed[2] = static_cast<std::uint16_t>(0x40 + 16 * j);
            landed[3] = X[j];
            for (std::size_t i = 0; i < 4; ++i) s[i][0] = 0;
            break;
        }
    }
}

void Logo::pause() {
    // Counts down the 16 the animation left; on reaching 0 it clears the planes, saves colour word
    // 2 in timer and whitens it.
    sub_state = wrap::add16(sub_state, -1);
    if (sub_state != 0) return;
    video.clear_plane_a();
    video.clear_plane_b();
    // The glint walks a white colour up from word 3; the changed flag is
    // left for the glint to set.
    timer = video.cram[2];
    video.cram[2] = WHITE;
    state = GLINT;
    wait = 2;
}

void Logo::glint() {
    // Each tick puts back the colour saved from word i + 2, saves word i + 3 and whitens it, so
    // the white moves one word a tick; after i = 11 word 14 is white and FINISH starts from 63.
    const std::size_t i = sub_state;
    video.cram_dirty = true;
    video.cram[i + 2] = timer;
    timer = video.cram[i + 3];
    video.cram[i + 3] = WHITE;
    sub_state = static_cast<std::uint16_t>(sub_state + 1);
    if (sub_state == 12) {
        state = FINISH;
        sub_state = 63;
    }
}

Outcome Logo::finish() {
    // sub_state runs 63 down to 0 as Running, 64 ticks; the wrap to 0xFFFF reads negative, and
    // from then each tick drives the fade.
    sub_state = wrap::add16(sub_state, -1);
    if (wrap::signed16(sub_state) >= 0) return Outcome::Running;
    return fade(Outcome::Finished);
}

std::span<const std::uint8_t, 16> Logo::letter_row(std::size_t at) const {
    // Offsets used here stay at most LETTER_BYTES - 16, which create's length check covers.
    return std::span<const std::uint8_t, 16>(letters.data() + at, 16);
}

}  // namespace tohl_logo
