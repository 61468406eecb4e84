// The story's load, its Latin and Japanese typing, the scroll-out and the
// two fades, and the screen around them.

#include "front/story.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "cart/addresses.hpp"
#include "cart/rom_regions.hpp"
#include "front/router.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace story {

namespace {

using front_end::ScreenCode;

constexpr std::uint32_t BACKGROUND_BANK = 0x24;
constexpr std::uint16_t BACKGROUND_TILE = 0x34D;
// Image addresses of the background's width and height words and its compressed map. load() treats
// each word as one less than the cell count.
constexpr std::uint32_t BACKGROUND_WIDTH = 0x4952C;
constexpr std::uint32_t BACKGROUND_HEIGHT = 0x4952E;
constexpr std::uint32_t BACKGROUND_MAP = 0x49530;
constexpr std::uint16_t BACKGROUND_VRAM = 0xE800;  // plane B, row 16
// BACKGROUND_TILE with bit 14 set, added to every background cell.
constexpr std::uint16_t BACKGROUND_BASE = 0x434D;
constexpr std::uint16_t PALETTE_SET = 0x42;
constexpr std::uint16_t PLANE_A = 0xC000;
constexpr std::uint16_t PRIORITY = 0x8000;
// Row 29 × 128 bytes + column 2 × 2 bytes = 0x0E84.
constexpr std::uint16_t FIRST_ROW = 0x0E84;  // plane A row 29, column 2
// Keeps row offsets within the 8 KiB of plane A, so typing wraps back to its top.
constexpr std::uint16_t ROW_MASK = 0x1FFF;
constexpr std::size_t LATIN_ROWS = 25;
constexpr std::size_t JAPANESE_ROWS = 21;
constexpr std::uint16_t SCROLL_OUT = 200;

constexpr std::size_t A = 0;
constexpr std::size_t B = 1;

// For example, 0x1E84 + 0x180 = 0x2004, which wraps to 0x0004.
constexpr std::uint16_t row_after(std::uint16_t offset, unsigned bytes) {
    return static_cast<std::uint16_t>((offset + bytes) & ROW_MASK);
}

}  // namespace

// Each glyph is 16 rows of 2 bytes at one bit per pixel. It expands into four 8×8 tiles at four
// bits per pixel, where set pixels take colour 11 (which load() makes 0x0EEE) and each byte holds
// two pixels with the left one in the high nibble.
Result<std::vector<std::uint8_t>> japanese_glyphs(rom::Image image) {
    const std::size_t bytes = 32 * JAPANESE_GLYPH_COUNT;
    if (image.size() < JAPANESE_GLYPHS || image.size() - JAPANESE_GLYPHS < bytes) {
        return fail("Japanese story font truncated");
    }
    std::vector<std::uint8_t> out(4 * bytes);
    for (std::size_t g = 0; g < JAPANESE_GLYPH_COUNT; ++g) {
        for (std::size_t row = 0; row < 16; ++row) {
            const std::size_t at = JAPANESE_GLYPHS + 32 * g + 2 * row;
            const unsigned bits = static_cast<unsigned>(image[at]) << 8 | image[at + 1];
            for (std::size_t half = 0; half < 2; ++half) {
                // Tile order: left top, left bottom, right top, right bottom.
                const std::size_t tile = 4 * g + 2 * half + row / 8;
                for (std::size_t pair = 0; pair < 4; ++pair) {
                    // Half 0 takes bits 15..8 and half 1 bits 7..0, and each pair takes bits left
                    // and left-1. Half 1, pair 2, for example, reads bits 3 and 2.
                    const unsigned left = 15 - 8 * static_cast<unsigned>(half) - 2 * static_cast<unsigned>(pair);
                    const unsigned hi = (bits >> left) & 1u ? 11u : 0u;
                    const unsigned lo = (bits >> (left - 1)) & 1u ? 11u : 0u;
                    out[32 * tile + 4 * (row % 8) + pair] = static_cast<std::uint8_t>(hi << 4 | lo);
                }
            }
        }
    }
    return out;
}

Result<StoryArt> StoryArt::create(rom::Image image, std::uint16_t frame_counter) {
    StoryArt art{.video = front_vdp::FrontVdp(frame_counter)};
    TRY(art.video.one_bpp_tiles(image, rom::address::FONT_ART, 0, 1));
    const auto region = rom::regions::identify(image);
    // An image whose region cannot be identified is typed as Latin text.
    art.japanese = region && *region == rom::regions::Region::Japanese;
    return art;
}

Result<Step> StoryArt::tick(rom::Image image, bool start) {
    // Video commits happen at the start of every tick. Start switches to Skip from any phase, so
    // the remaining phases do not run.
    video.commit();
    if (start && phase != Phase::Skip) phase = Phase::Skip;
    switch (phase) {
        case Phase::Load: return load(image);
        case Phase::Type:
            TRY(japanese ? japanese_step(image) : lines_step(image));
            return Step{};
        case Phase::ScrollOut: scroll_out(); return Step{};
        case Phase::FadeOut: return fade_out();
        case Phase::Skip: return skip();
    }
    return Step{};
}

Result<Step> StoryArt::load(rom::Image image) {
    const auto art = TRY(front_vdp::art(image, BACKGROUND_BANK, 0));
    TRY(video.kosinski_tiles_at(image, art, BACKGROUND_TILE));
    const auto width = TRY(rom::word(image, BACKGROUND_WIDTH));
    const auto height = TRY(rom::word(image, BACKGROUND_HEIGHT));
    // Width and height words are one less than the counts, hence the +1.
    TRY(video.lz_words_to(image, BACKGROUND_MAP, BACKGROUND_VRAM, BACKGROUND_BASE, std::size_t{width} + 1,
                          std::size_t{height} + 1));
    video.vscroll[B] = 128;
    const auto lines = TRY(front_vdp::palette_set(image, PALETTE_SET));
    for (std::size_t l = 0; l < lines.size(); ++l) std::copy(lines[l].begin(), lines[l].end(), video.target.begin() + 16 * l);
    // Colour 0 and colour 11 (the Japanese glyph colour) are overridden after the set is copied.
    video.target[0] = 0x0200;
    video.target[11] = 0x0EEE;
    video.cram = video.target;
    video.cram_dirty = true;
    video.speed = 3;
    rows = 0;
    row_offset = FIRST_ROW;
    // Latin's 31 already meets its threshold of 16, so its first row is typed on the first moving
    // step. Japanese's 47 needs one more tick first.
    line_tick = japanese ? 47 : 31;
    text_position = japanese ? JAPANESE_TEXT : TEXT;
    // Japanese glyph tiles start at tile 1, which japanese_step relies on with its 1 + 4*d.
    if (japanese) video.vdp.write_tiles(1, TRY(japanese_glyphs(image)));
    phase = Phase::Type;
    // This waits 8 ticks, and code 255 means no screen follows the wait.
    return Step{Step::Kind::Wait, 8, 255};
}

Result<void> StoryArt::lines_step(rom::Image image) {
    // Plane A moves on every third frame. After a row is typed, line_tick climbs from 1 to 16, so
    // rows arrive every 16 moving steps, which is the 16 pixels a 256-byte, two-cell-row step
    // covers.
    if (video.frame % 3 != 0) return {};
    video.vscroll[A] = wrap::add16s(video.vscroll[A], 1);
    if (wrap::signed16(line_tick) < 16) {
        line_tick = wrap::add16(line_tick, 1);
    } else {
        line_tick = 0;
        rows = wrap::add16(rows, 1);
        if (text_position >= image.size()) return fail("story text truncated");
        // A row is a length byte b followed by b+1 font codes, so it takes b+2 bytes. A b of 3,
        // for example, gives four codes, and the next row starts 5 bytes on.
        const std::size_t b = image[text_position];
        if (std::size_t{text_position} + b + 2 > image.size()) return fail("story text truncated");
        // The font map's tiles, as `front_vdp::text_cells` gives them, into a
        // row of at most 256 cells kept off the heap.
        if (image.size() < front_vdp::FONT_MAP + 256) return fail("font map truncated");
        std::array<std::uint16_t, 256> cells;
        for (std::size_t i = 0; i <= b; ++i) {
            // Each code is a byte index into the font map, with the priority bit added.
            cells[i] = static_cast<std::uint16_t>(image[front_vdp::FONT_MAP + image[text_position + 1 + i]] | PRIORITY);
        }
        video.vdp.write_map(static_cast<std::uint16_t>(PLANE_A + row_offset), b + 1, 0, std::span(cells).first(b + 1));
        text_position += static_cast<std::uint32_t>(b + 2);
        row_offset = row_after(row_offset, 256);
        line_tick = wrap::add16(line_tick, 1);
    }
    end_after(LATIN_ROWS);
    return {};
}

Result<void> StoryArt::japanese_step(rom::Image image) {
    if (video.frame % 2 == 0) {
        line_tick = wrap::add16(line_tick, 1);
        // On even frames only the counter advances, and three 128-byte bands are blanked starting
        // at 0xC180 plus the next row's offset.
        blank_bands(static_cast<std::uint16_t>(0xC180 + row_after(row_offset, 0x180)));
        return {};
    }
    video.vscroll[A] = wrap::add16s(video.vscroll[A], 1);
    if (wrap::signed16(line_tick) <= 47) {
        line_tick = wrap::add16(line_tick, 1);
    } else {
        line_tick = 0;
        rows = wrap::add16(rows, 1);
        // Glyph indices end at 0. Each glyph fills 2×2 cells: d=5 gives tiles 21 at `at`, 23 at
        // at+2, 22 at at+128 and 24 at at+130, matching japanese_glyphs' tile order.
        for (std::size_t j = 0;; ++j) {
            if (text_position >= image.size()) return fail("invalid Japanese story row");
            const std::uint16_t d = image[text_position++];
            if (d == 0) break;
            // An index out of range, or more glyphs than a row holds, fails the whole story.
            if (d >= JAPANESE_GLYPH_COUNT || j == JAPANESE_ROW_CHARACTERS) return fail("invalid Japanese story row");
            const auto at = static_cast<std::uint16_t>(PLANE_A + row_offset + 4 * j);
            const auto cell = static_cast<std::uint16_t>(PRIORITY + 1 + 4 * d);
            video.vdp.write_word(at, cell);
            video.vdp.write_word(static_cast<std::uint16_t>(at + 2), static_cast<std::uint16_t>(cell + 2));
            video.vdp.write_word(static_cast<std::uint16_t>(at + 128), static_cast<std::uint16_t>(cell + 1));
            video.vdp.write_word(static_cast<std::uint16_t>(at + 130), static_cast<std::uint16_t>(cell + 3));
        }
        // Each Japanese row moves the offset by three cell rows. Because line_tick advances on
        // both even and odd frames, that takes about 48 frames, during which 24 lines are
        // scrolled.
        row_offset = row_after(row_offset, 0x180);
        line_tick = wrap::add16(line_tick, 1);
    }
    end_after(JAPANESE_ROWS);
    return {};
}

void StoryArt::end_after(std::size_t last_row) {
    if (rows != last_row) return;
    // Scroll-out counts down from 200. Setting rows to 24 makes its first step move to a fresh
    // band and blank it.
    line_tick = SCROLL_OUT;
    rows = 24;
    phase = Phase::ScrollOut;
}

void StoryArt::blank_bands(std::uint16_t address) {
    for (const unsigned band : {0u, 128u, 256u}) {
        for (unsigned w = 0; w < 80; ++w) {
            video.vdp.write_word(static_cast<std::uint16_t>(address + band + 2 * w), PRIORITY);
        }
    }
}

void StoryArt::scroll_out() {
    // Latin moves on frames whose low two bits are 3, which is every fourth frame; Japanese moves
    // on odd frames.
    if (japanese ? video.frame % 2 == 0 : (video.frame & 3) != 3) return;
    // Every 24 steps, which is three cell rows, the offset advances three rows and those rows are
    // blanked.
    if (rows >= 24) {
        rows = 0;
        row_offset = row_after(row_offset, 0x180);
        blank_bands(static_cast<std::uint16_t>(PLANE_A + row_offset));
    }
    video.vscroll[A] = wrap::add16s(video.vscroll[A], 1);
    rows = wrap::add16(rows, 1);
    line_tick = wrap::add16(line_tick, -1);
    // Counting down from 200 reaches -1 after 201 moving steps, which starts the fade-out.
    if (wrap::signed16(line_tick) < 0) {
        line_tick = 0;
        phase = Phase::FadeOut;
    }
}

Step StoryArt::fade_out() {
    // Plane A keeps drifting on odd frames while the colours fade.
    if (video.frame % 2 == 1) video.vscroll[A] = wrap::add16s(video.vscroll[A], 1);
    if (video.fade_out()) return Step{};
    video.speed = 0;
    video.clear_plane_a();
    video.clear_plane_b();
    // This waits 2 ticks and then hands over to the scene sequence.
    return Step{Step::Kind::Wait, 2, static_cast<std::uint8_t>(ScreenCode::IntroScenes)};
}

Step StoryArt::skip() {
    video.speed = 0;
    video.cram_dirty = true;
    if (video.fade_out()) return Step{};
    // Skipped is returned only after the fade completes; Story then leaves for the title.
    return Step{Step::Kind::Skipped};
}

Story::Story(front_end::Front front) : front_(std::move(front)) {
    if (front_.rom) {
        // A missing image or a failed create leaves art_ empty, and tick() then goes straight to
        // the title.
        if (auto art = StoryArt::create(*front_.rom, front_.frame_counter)) art_ = std::move(*art);
    }
}

std::unique_ptr<Story> Story::create(front_end::Front front) {
    return std::unique_ptr<Story>(new Story(std::move(front)));
}

modes::ModeChange Story::leave(ScreenCode code, bool carry) {
    if (carry) {
        // When carrying, the next screen continues from the story's frame count, with its speed
        // mask reset.
        front_.frame_counter = art_->video.frame;
        front_.speed_mask = 0;
    }
    return front_end::go(front_, code);
}

std::optional<modes::ModeChange> Story::tick(const input::Input& input) {
    if (!art_) return leave(ScreenCode::Title, false);
    if (wait_ != 0) {
        art_->video.frame = wrap::add16(art_->video.frame, 1);
        // Waiting ticks only count frames. A pending code of 255 means the story resumes ticking
        // when the wait ends.
        --wait_;
        if (pending_ != 255 && wait_ == 0) return leave(ScreenCode{pending_}, true);
        return std::nullopt;
    }
    const auto step = art_->tick(*front_.rom, input.newly(input::Button::Start));
    // A failed step, such as truncated text, sends the story to the title without carrying its
    // frame count.
    if (!step) return leave(ScreenCode::Title, false);
    switch (step->kind) {
        case Step::Kind::Running: break;
        case Step::Kind::Wait:
            wait_ = step->wait;
            pending_ = step->code;
            break;
        case Step::Kind::Skipped: return leave(ScreenCode::Title, true);
    }
    return std::nullopt;
}

void Story::draw(render::Frame& frame) const {
    if (!art_) {
        frame.clear(render::Color{});
        return;
    }
    // Full brightness is passed here because darkening is done by the art's own fade_out.
    art_->video.vdp.render(frame, render::Fade::In(render::FADE_STEPS));
}

}  // namespace story
