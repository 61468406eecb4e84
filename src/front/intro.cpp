// The intro's tick: the wait and its pending code, the frame step, the
// music, the cue fallback, Start, and the state steps.

#include "front/intro.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "front/router.hpp"
#include "front/title_art.hpp"

#include <algorithm>

namespace intro {

namespace {

using front_end::ScreenCode;

constexpr std::uint16_t PALETTE_LOGO = 2;
constexpr std::uint16_t PALETTE_FIRST_SCENE = 0x44;
constexpr std::uint16_t PALETTE_SECOND_SCENE = 0x45;
constexpr std::uint32_t SCENE_BANK = 0x24;
// Where the scene bank's entry sits in the art-bank table; first_scene and second_scene read a
// pointer here, then a second pointer at an offset into the table it names.
constexpr std::uint32_t SCENE_BANK_POINTER = front_vdp::ART_BANKS + SCENE_BANK;

// The logo's colours in the middle of the colour work, and what lines 1 and
// 2 become when the logo lights up.
constexpr std::uint32_t LOGO_SHADE = 0xFD5A;
constexpr std::uint32_t LOGO_LIT = 0xFD3A;
constexpr std::uint16_t LOGO_RED = 0x000E;

constexpr std::uint32_t FIRST_SCENE_BACK = 0x4992C;
constexpr std::uint32_t FIRST_SCENE_FRONT = 0x49E36;
constexpr std::uint32_t FIRST_SCENE_SPRITES = 0xFFBC;
constexpr std::uint32_t FIRST_SCENE_LATE_ART = 0x102DC;
constexpr std::uint32_t TRANSFER_MAP = 0x4A218;
constexpr std::uint32_t SECOND_SCENE_BACK = 0x4A414;
constexpr std::uint32_t SECOND_SCENE_FRONT = 0x4A7F6;

// A tick of the intro's own count, started at construction and counting wait ticks too, and the
// cue assumed on it.
struct CueAt {
    std::uint32_t tick;
    std::uint8_t cue;
};
// What the intro assumes the music reports when the driver stays silent.
constexpr std::array<CueAt, 4> LOGO_CUES{{{133, 1}, {151, 2}, {169, 3}, {193, 4}}};
// Used for every nonzero code; tick 215 can supply cue 6, which last_cue waits for before going to
// the title.
constexpr std::array<CueAt, 1> SCENE_CUES{{{215, 6}}};

// Index 0 and index 1 of the two-element scroll pairs; clear_plane_a goes with A, clear_plane_b
// with B.
constexpr std::size_t A = 0;
constexpr std::size_t B = 1;

void set_palette(front_vdp::Cram& to, const std::array<std::array<std::uint16_t, 16>, 4>& lines) {
    for (std::size_t l = 0; l < lines.size(); ++l) std::copy(lines[l].begin(), lines[l].end(), to.begin() + 16 * l);
}

// The scene art of the bank's entry, at the tile its block names.
Result<void> bank_tiles(front_vdp::FrontVdp& v, rom::Image image, std::uint32_t entry, bool kosinski) {
    // A failed table lookup returns early; `kosinski` picks which decoder unpacks the art.
    const auto at = TRY(front_vdp::art(image, SCENE_BANK, entry));
    return kosinski ? v.kosinski_tiles(image, at) : v.lz_tiles(image, at);
}

// The entry's y and its size-and-link word.
void hide(front_vdp::Sprites& s, std::size_t k) { s[k][0] = s[k][1] = 0; }

}  // namespace

// An odd code starts in COLOURS rather than LOGO: counter 2 at 256 (not below 129) skips the
// colour steps, counter 3 at 32 is past the 16 scroll ticks, and counter 5 at 1 sends colours to
// the fade-out and first_scene_load instead of the story. Codes 1 and 3 give b = 1; code 0 gives
// state 0, LOGO.
Intro::Intro(front_end::Front front, ScreenCode code)
    : front_(std::move(front)), video_(front_.frame_counter), code_(static_cast<std::uint8_t>(code)) {
    video_.speed = front_.speed_mask;
    const auto b = static_cast<std::uint16_t>(code_ & 1u);
    state_ = static_cast<std::uint16_t>(4 * b);
    counter(2) = static_cast<std::uint16_t>(256 * b);
    counter(3) = static_cast<std::uint16_t>(32 * b);
    counter(5) = b;
}

// The constructor is private, so std::make_unique cannot reach it and `new` is used here.
std::unique_ptr<Intro> Intro::create(front_end::Front front, ScreenCode code) {
    return std::unique_ptr<Intro>(new Intro(std::move(front), code));
}

rom::Image Intro::image() const {
    return front_.rom ? rom::Image(*front_.rom) : rom::Image();
}

std::vector<std::uint8_t> Intro::take_audio() {
    // The swap hands the queued bytes over and leaves the queue empty for the next tick.
    std::vector<std::uint8_t> out;
    out.swap(audio_);
    return out;
}

// `highest_cue_` keeps the largest byte seen, so the fallback cues in tick never lower a cue the
// driver has already reached.
void Intro::sound_communication(std::uint8_t byte) {
    cue_ = byte;
    highest_cue_ = std::max(highest_cue_, byte);
}

void Intro::queue_byte(std::uint32_t address) {
    if (auto b = rom::byte(image(), address)) audio_.push_back(*b);
}

// While `wait_` is nonzero tick does only the countdown. A nonzero `skip_at` names the remaining
// count on which the frame counter is held back, shifting the parity first_scene tests;
// wait_for(16, …, 2) advances the frame on 15 of the 16 ticks.
void Intro::wait_for(std::uint32_t ticks, std::uint8_t pending, std::uint32_t skip_at) {
    wait_ = ticks;
    pending_ = pending;
    skip_armed_ = skip_at != 0 ? 1 : 0;
    skip_at_ = skip_at;
}

// The speed, frame counter and colours go back into the front, so the next screen carries them on.
modes::ModeChange Intro::leave(ScreenCode code) {
    front_.speed_mask = video_.speed;
    front_.frame_counter = video_.frame;
    front_.cram = video_.cram;
    return front_end::go(front_, code);
}

std::optional<modes::ModeChange> Intro::tick(const input::Input& input) {
    // The snapshot is dropped each tick, so a map transfer is drawn for the one frame of the tick
    // that made it.
    const std::uint32_t tick = tick_count_++;
    snapshot_.reset();

    // During a wait nothing else runs: no commit, no music, no fallback cue and no check for
    // Start.
    if (wait_ != 0) {
        --wait_;
        if (skip_armed_ == 0 || skip_at_ != wait_) video_.frame = wrap::add16(video_.frame, 1);
        if (wait_ != 0) return std::nullopt;
        // The exchange makes the pending code fire once. Codes 14 to 16 are internal steps; any
        // other value is a screen code handed to leave.
        const std::uint8_t pending = std::exchange(pending_, PENDING_NOTHING);
        switch (pending) {
            case PENDING_NOTHING: return std::nullopt;
            case PENDING_FIRST_SCENE: (void)first_scene(); return std::nullopt;
            case PENDING_MAP_TRANSFER: map_transfer(); return std::nullopt;
            default: return leave(ScreenCode{pending});
        }
    }

    video_.commit();
    // Set by logo, so the title music is queued on the first tick after logo's 11-tick wait. A
    // failed read clears the front's music.
    if (music_pending_) {
        music_pending_ = false;
        if (auto music = rom::byte(image(), MUSIC)) {
            audio_.push_back(*music);
            front_.music = *music;
        } else {
            front_.music = std::nullopt;
        }
    }
    // Code 0 takes the logo cues, other codes the scene cue. A cue is applied only on its exact
    // tick and only above `highest_cue_`: at tick 193, cue 4 is set unless the driver has already
    // sent 4 or more.
    for (const CueAt& c : code_ == 0 ? std::span<const CueAt>(LOGO_CUES) : std::span<const CueAt>(SCENE_CUES)) {
        if (c.tick == tick && c.cue > highest_cue_) cue_ = c.cue;
    }
    // SKIP has no case in step, so it falls to skip() from the next step on.
    if (state_ != SKIP && (input.pressed & input::mask(input::Button::Start)) != 0) state_ = SKIP;
    // Any failed step, such as an unreadable palette or art, leaves for the title.
    if (!step()) return leave(ScreenCode::Title);
    return std::nullopt;
}

Result<void> Intro::step() {
    switch (state_) {
        case LOGO: return logo();
        case COLOURS: return colours();
        case FIRST_SCENE: return first_scene();
        case SECOND_SCENE: return second_scene();
        case LAST_CUE: last_cue(); return {};
        default: skip(); return {};
    }
}

Result<void> Intro::logo() {
    const rom::Image img = image();
    video_.hscroll = {0, 0};
    video_.vscroll = {0, 0};
    set_palette(video_.target, TRY(front_vdp::palette_set(img, PALETTE_LOGO)));
    // These overrides must follow set_palette, which writes all 64 target entries.
    video_.target[0] = 0;
    video_.target[47] = 0x0644;
    TRY(title_art::draw_logo(video_.vdp, img));
    video_.hscroll[A] = 0x4C;
    video_.vscroll[A] = -32;
    const auto sprites = TRY(title_art::logo_sprites(img, 32, 64));
    std::copy(sprites.begin(), sprites.end(), video_.sprites.begin());
    video_.speed = 1;
    // Counter 4 at 1 makes colours wait for cue 4 after its colour steps; counter 5 at 0 sends it
    // to the story rather than the scenes.
    counter(4) = 1;
    counter(5) = 0;
    music_pending_ = true;
    state_ = COLOURS;
    counter(1) = 1;
    counter(2) = counter(3) = 0;
    wait_for(11, PENDING_NOTHING);
    return {};
}

// The phases run in order: fade in while counter 1 is set, colour steps 0 to 128 on counter 2, the
// wait for cue 4, 16 scroll ticks on counter 3, then the story or the first scene.
Result<void> Intro::colours() {
    auto& s = video_.sprites;
    if (counter(1) != 0) {
        if (!video_.fade_in()) {
            video_.speed = 0;
            counter(1) = 0;
        }
        return {};
    }
    const std::uint16_t c = counter(2);
    counter(2) = wrap::add16(c, 1);
    // Even steps 82 to 112 (16 of them) move the 32 colours from entry 16 toward LOGO_SHADE; odd
    // steps and step 125 only mark the CRAM dirty.
    if (c < 129) {
        video_.cram_dirty = true;
        if (c >= 81 && c <= 112 && c % 2 == 0) {
            const auto shade = TRY((rom::words<32>(image(), LOGO_SHADE)));
            video_.fade_toward(16, shade);
        } else if (c == 113) {
            for (std::size_t k = 6; k <= 14; ++k) s[k][2] |= 0x8000;
            const auto lit = TRY((rom::words<16>(image(), LOGO_LIT)));
            std::copy(lit.begin(), lit.end(), video_.cram.begin() + 16);
            std::copy(lit.begin(), lit.end(), video_.cram.begin() + 32);
        } else if (c >= 114 && c <= 124 && c % 2 == 0) {
            const std::array<std::uint16_t, 1> red{LOGO_RED};
            // Two calls, so colour 45 is moved toward red twice on each of the six even steps from
            // 114 to 124.
            video_.fade_toward(45, red);
            video_.fade_toward(45, red);
            for (std::size_t k = 6; k <= 20; ++k) {
                s[k][2] |= 0x8000;
                s[k][3] = wrap::add16(s[k][3], -4);
            }
            // Only the low byte of sprite 14's size-and-link word changes; its high byte is kept.
            s[14][1] = static_cast<std::uint16_t>((s[14][1] & 0xFF00) | 15);
        } else if (c >= 126) {
            video_.cram[45] = LOGO_RED;
        }
        return {};
    }
    if (counter(4) != 0) {
        // The cue is consumed, and until it arrives every tick ends here.
        if (cue_ != 4) return {};
        cue_ = 0;
        counter(4) = 0;
    }
    counter(3) = wrap::add16(counter(3), 1);
    // Ticks 1 to 16 move plane A's hscroll by 16 and word 3 of sprites 6 to 20 by −16 each, 256 in
    // all.
    if (counter(3) <= 16) {
        video_.hscroll[A] = wrap::add16s(video_.hscroll[A], 16);
        for (std::size_t k = 6; k <= 20; ++k) s[k][3] = wrap::add16(s[k][3], -16);
        return {};
    }
    if (counter(5) == 0) {
        video_.cram.fill(0);
        video_.cram_dirty = true;
        hide(s, 0);
        video_.clear_plane_a();
        video_.hscroll[A] = 0;
        video_.vscroll[A] = 0;
        wait_for(1, static_cast<std::uint8_t>(ScreenCode::Story));
        return {};
    }
    // While fade_out returns true the tick ends here; the scene loads on the first tick it returns
    // false.
    if (video_.fade_out()) return {};
    return first_scene_load();
}

Result<void> Intro::first_scene_load() {
    const rom::Image img = image();
    video_.hscroll = {256, -192};
    video_.vscroll = {-64, 160};
    set_palette(video_.target, TRY(front_vdp::palette_set(img, PALETTE_FIRST_SCENE)));
    TRY(bank_tiles(video_, img, 4, true));
    TRY(video_.lz_byte_map(img, FIRST_SCENE_BACK));
    TRY(bank_tiles(video_, img, 24, true));
    TRY(bank_tiles(video_, img, 28, false));
    TRY(bank_tiles(video_, img, 12, true));
    TRY(video_.lz_word_map(img, FIRST_SCENE_FRONT));
    for (std::size_t k = 0; k < 8; ++k) video_.sprites[k] = TRY((rom::words<4>(img, FIRST_SCENE_SPRITES + 8 * k)));
    // Counter 1 counts 192 scroll steps, counter 2 32 ticks before the late art, counter 4 16
    // ticks before the bank art and map transfer, counter 3 24 sprite ticks.
    counter(4) = 16;
    state_ = FIRST_SCENE;
    counter(1) = 192;
    counter(2) = 32;
    counter(3) = 24;
    // On the wait's last tick the pending code calls first_scene directly, its result dropped
    // there; after that step calls it each tick.
    wait_for(16, PENDING_FIRST_SCENE, 2);
    return {};
}

Result<void> Intro::first_scene() {
    const rom::Image img = image();
    auto& s = video_.sprites;
    if (counter(1) != 0) {
        (void)video_.fade_in();
        // The fade runs every tick, but the scroll steps only on even frames, so 192 steps take
        // about 384 ticks and take plane A's hscroll from 256 to 64 and plane B's from −192 to 0.
        if (video_.frame % 2 == 0) {
            counter(1) = wrap::add16(counter(1), -1);
            video_.hscroll[A] = wrap::add16s(video_.hscroll[A], -1);
            video_.hscroll[B] = wrap::add16s(video_.hscroll[B], 1);
        }
        return {};
    }
    if (counter(2) != 0) {
        counter(2) = wrap::add16(counter(2), -1);
        if (counter(2) == 0) TRY(video_.lz_tiles(img, FIRST_SCENE_LATE_ART));
        return {};
    }
    if (counter(4) != 0) {
        counter(4) = wrap::add16(counter(4), -1);
        if (counter(4) == 0) {
            // The art address is the pointer found at offset 20 of the table the bank pointer
            // names.
            const auto table = TRY(rom::pointer(img, SCENE_BANK_POINTER));
            const auto art = TRY(rom::pointer(img, std::size_t{table} + 20));
            TRY(video_.kosinski_tiles(img, art));
            video_.hscroll[A] = 48;
            video_.vscroll[A] = 0;
            wait_for(4, PENDING_MAP_TRANSFER);
        }
        return {};
    }
    if (counter(3) != 0) {
        counter(3) = wrap::add16(counter(3), -1);
        for (const std::size_t g : {std::size_t{0}, std::size_t{4}}) {
            // Sprites 0 to 3 and 4 to 7 move as two groups led by entries 0 and 4; once a leader's
            // word 3 passes 359, it is parked at 512 and its group stops.
            if (s[g][3] <= 359) {
                for (std::size_t k = g; k < g + 4; ++k) s[k][0] = wrap::add16(s[k][0], 8);
                for (std::size_t k = g + 1; k < g + 4; ++k) s[k][3] = wrap::add16(s[k][3], 16);
                s[g][3] = wrap::add16(s[g][3], 16);
            } else {
                s[g][3] = 512;
            }
        }
        // Even counts only, so plane A's vscroll rises by 16 on 12 of the 24 ticks, 192 in all.
        if (counter(3) % 2 == 0) video_.vscroll[A] = wrap::add16s(video_.vscroll[A], 16);
        return {};
    }
    s[0][3] = s[4][3] = 1;
    video_.speed = 1;
    counter(4) = counter(5) = 32;
    state_ = SECOND_SCENE;
    counter(1) = 48;
    counter(2) = 34;
    counter(3) = 24;
    // The second scene's first step runs in this same tick.
    return second_scene();
}

Result<void> Intro::second_scene() {
    const rom::Image img = image();
    auto& s = video_.sprites;
    // For 47 ticks plane B scrolls up by 8, sprites 0 to 7 move 16 in word 0 and the picture fades
    // out; the 48th tick loads the second picture and waits 15 ticks.
    if (counter(1) != 0) {
        counter(1) = wrap::add16(counter(1), -1);
        if (counter(1) != 0) {
            video_.vscroll[B] = wrap::add16s(video_.vscroll[B], -8);
            for (std::size_t k = 0; k < 8; ++k) s[k][0] = wrap::add16(s[k][0], 16);
            (void)video_.fade_out();
            return {};
        }
        video_.clear_plane_b();
        set_palette(video_.target, TRY(front_vdp::palette_set(img, PALETTE_SECOND_SCENE)));
        const auto table = TRY(rom::pointer(img, SCENE_BANK_POINTER));
        const auto art = TRY(rom::pointer(img, std::size_t{table} + 8));
        TRY(video_.kosinski_tiles(img, art));
        TRY(video_.lz_word_map(img, SECOND_SCENE_BACK));
        video_.clear_plane_a();
        TRY(bank_tiles(video_, img, 16, true));
        TRY(video_.lz_word_map(img, SECOND_SCENE_FRONT));
        video_.hscroll[A] = 256;
        video_.vscroll[A] = -208;
        hide(s, 0);
        wait_for(15, PENDING_NOTHING, 1);
        return {};
    }
    hide(s, 0);
    // Then 34 ticks of fade-in, 32 idle ticks on counter 5, 24 ticks scrolling plane A with the
    // voice queued on the last, and 32 ticks brightening all four lines, before LAST_CUE.
    if (counter(2) != 0) {
        counter(2) = wrap::add16(counter(2), -1);
        video_.vscroll[B] = wrap::add16s(video_.vscroll[B], -8);
        (void)video_.fade_in();
    } else if (counter(5) != 0) {
        counter(5) = wrap::add16(counter(5), -1);
    } else if (counter(3) != 0) {
        counter(3) = wrap::add16(counter(3), -1);
        if (counter(3) == 0) queue_byte(VOICE);
        video_.hscroll[A] = 88;
        video_.vscroll[A] = wrap::add16s(video_.vscroll[A], -8);
        video_.speed = 7;
    } else if (counter(4) != 0) {
        counter(4) = wrap::add16(counter(4), -1);
        video_.vscroll[A] = wrap::add16s(video_.vscroll[A], -8);
        for (const std::size_t first : {0u, 16u, 32u, 48u}) (void)video_.brighten(first);
    } else {
        state_ = LAST_CUE;
        last_cue();
    }
    return {};
}

void Intro::last_cue() {
    // Runs each tick until the cue reads 6, from the driver or from the tick-215 fallback.
    if (cue_ != 6) return;
    video_.clear_plane_a();
    video_.clear_plane_b();
    video_.speed = 3;
    wait_for(2, static_cast<std::uint8_t>(ScreenCode::Title));
}

void Intro::skip() {
    video_.speed = 0;
    video_.cram_dirty = true;
    // Speed 0 every tick; the planes are cleared and the 2-tick wait to the title starts only once
    // the fade has finished.
    if (video_.fade_out()) return;
    video_.clear_plane_a();
    video_.clear_plane_b();
    wait_for(2, static_cast<std::uint8_t>(ScreenCode::Title));
}

void Intro::map_transfer() {
    const rom::Image img = image();
    // The picture from before the write is kept so draw can show the half-written frame.
    snapshot_ = video_.vdp;
    const auto header = front_vdp::map_header(img, TRANSFER_MAP);
    // The compressed words start 10 bytes after the header; if the header or the unpacking fails,
    // the snapshot is dropped and no sound is queued.
    if (!header || !video_.lz_words_to(img, TRANSFER_MAP + 10, header->vram, header->base, header->width,
                                       header->height)) {
        snapshot_.reset();
        return;
    }
    snapshot_width_ = header->width;
    queue_byte(TRANSFER_SOUND);
}

void Intro::draw(render::Frame& frame) const {
    const render::Fade shown = render::Fade::In(render::FADE_STEPS);
    video_.vdp.render(frame, shown);
    if (!snapshot_ || snapshot_width_ == 0) return;
    // The cartridge writes the new map while the frame is on screen: above
    // the write the old picture still shows, below it the new cells have
    // reached VRAM row by row.
    render::Frame old(render::WIDTH);
    snapshot_->render(old, shown);
    const auto rgb = old.rgb();
    const auto& v = video_.vdp;
    const std::int64_t plane_w = static_cast<std::int64_t>(v.plane_width) * 8;
    const std::int64_t plane_h = static_cast<std::int64_t>(v.plane_height) * 8;
    const auto width = static_cast<std::int64_t>(snapshot_width_);
    constexpr auto lines = static_cast<std::int64_t>(render::HEIGHT);
    constexpr auto columns = static_cast<std::int64_t>(render::WIDTH);
    for (std::int64_t y = 0; y < lines; ++y) {
        const std::int64_t t = std::max<std::int64_t>(0, 9 * y - 991);
        // The plane row under line y, with the double modulo keeping negative scrolls inside 0 to
        // plane_h.
        const std::int64_t r = (((y + v.vscroll[A]) % plane_h + plane_h) % plane_h) / 8;
        const std::int64_t h = v.hscroll[static_cast<std::size_t>(y)][A];
        for (std::int64_t x = 0; x < columns; ++x) {
            const std::int64_t k = (((x - h) % plane_w + plane_w) % plane_w) / 8;
            // Cells outside the map's width, or with a row-major index below t, keep the new
            // picture; the rest show the old one.
            if (k >= width || r * width + k < t) continue;
            const auto at = static_cast<std::size_t>(3 * (y * columns + x));
            frame.pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                        render::Color{rgb[at], rgb[at + 1], rgb[at + 2]});
        }
    }
}

}  // namespace intro
