// The round card: the world map with a marker for every round reached so
// far, the coming round's texts, a slow pan and a four-frame map animation.

#include <algorithm>

#include "base/try.hpp"
#include "front/round_screens.hpp"
#include "game/game.hpp"
#include "video/front_vdp.hpp"

namespace round_screens {

namespace {

// The map holds still this long before it pans, one pixel per tick.
constexpr std::uint32_t PAN_DELAY = 120;
// Caps how many marker pieces card() writes and how many slots animate_card() moves afterwards.
constexpr std::size_t SPRITE_SLOTS = 80;
// Byte stride between rounds' marker records: card() reads the first three words as x, y and tile,
// and CardMotion::read only the first.
constexpr std::size_t MARKER_RECORD = 8;
// The coming round's marker is drawn with the next colour line.
constexpr std::uint16_t NEXT_LINE = 0x2000;

// The byte at `number_at` picks one of the 32-byte palettes after front_vdp::PALETTES. A byte of
// 3, for example, reads the 16 words at PALETTES + 96.
Result<std::array<std::uint16_t, 16>> colour_line(rom::Image image, std::uint32_t number_at) {
    const std::uint8_t number = TRY(rom::byte(image, number_at));
    return rom::words<16>(image, front_vdp::PALETTES + 32u * number);
}

void set_line(vdp::Vdp& v, std::size_t line, const std::array<std::uint16_t, 16>& words) {
    std::copy(words.begin(), words.end(), v.cram.begin() + static_cast<std::ptrdiff_t>(16 * line));
}

// The negated distance goes into the second entry of every hscroll line. A distance of 5 stores
// 0xFFFB (-5), and 0 returns the plane to its unscrolled place.
void pan_plane_b(vdp::Vdp& v, std::uint32_t distance) {
    const auto scroll = static_cast<std::int16_t>(static_cast<std::uint16_t>(0u - distance));
    for (auto& line : v.hscroll) line[1] = scroll;
}

// Sprite x is marker x plus the piece offset minus the pan, plus the 128 by which sprite
// coordinates are offset, kept to 9 bits. For example, x 100, piece -8 and pan 20 give 200. A
// negative piece offset wraps as unsigned, and the mask still yields the right sum.
std::uint16_t marker_word3(std::uint16_t x, std::int32_t piece_x, std::uint32_t pan) {
    return static_cast<std::uint16_t>((x + static_cast<std::uint32_t>(piece_x) - pan + 128u) & 0x1FFu);
}

// Any failed read aborts the whole card through TRY. The card is built fully panned, and its
// markers cover rounds 0..r in sprite slots 0, 1, 2 and on, with one slot per mapping piece.
Result<vdp::Vdp> card(rom::Image image, std::uint8_t r) {
    front_vdp::FrontVdp picture;
    for (const std::uint32_t art : CARD_ART) TRY(picture.lz_tiles(image, art));
    TRY(picture.byte_map(image, CARD_MAP));
    TRY(picture.lz_byte_map(image, CARD_LZ_MAP));
    vdp::Vdp& v = picture.vdp;

    const auto lines = TRY(front_vdp::palette_set(image, CARD_PALETTES));
    for (std::size_t l = 0; l < 4; ++l) set_line(v, l, lines[l]);
    for (std::uint32_t l = 1; l <= 3; ++l) set_line(v, l, TRY(colour_line(image, CARD_LINES + 4u * r + (l - 1))));
    set_line(v, 3, TRY(colour_line(image, CARD_LAST_LINE + 2u * r)));

    const std::uint16_t pan = TRY(rom::word(image, CARD_PAN + 4u * r));
    pan_plane_b(v, pan);

    const rom::SpriteMapping mapping = TRY(rom::sprite_mapping(image, MARKER_MAPPING));
    std::size_t slot = 0;
    // Every round reached so far, including the coming one, gets a marker drawn with all pieces of
    // the same mapping.
    for (std::uint32_t m = 0; m <= r; ++m) {
        const auto record = TRY((rom::words<3>(image, CARD_MARKERS + MARKER_RECORD * m)));
        // Adding NEXT_LINE to the tile word moves only the coming round's marker to the next
        // palette line.
        const std::uint16_t tile = m == r ? static_cast<std::uint16_t>(record[2] + NEXT_LINE) : record[2];
        for (const rom::SpritePiece& p : mapping.pieces) {
            // The sprite table has 80 slots: pieces past the last are dropped.
            if (slot == SPRITE_SLOTS) break;
            auto& s = v.sprites[slot];
            s[0] = static_cast<std::uint16_t>((record[1] + static_cast<std::uint32_t>(p.y) + 128u) & 0x1FFu);
            // Width-1 goes in bits 10-11 and height-1 in bits 8-9. The low bits link each sprite
            // to the next slot, chaining them in order.
            s[1] = static_cast<std::uint16_t>((unsigned{p.width} - 1u) << 10 | (unsigned{p.height} - 1u) << 8 |
                                              (slot + 1));
            s[2] = static_cast<std::uint16_t>(tile + p.tile);
            s[3] = marker_word3(record[0], p.x, pan);
            ++slot;
        }
    }
    // Clearing the link on the last written sprite ends the chain there. With no pieces written,
    // no slot is touched.
    if (slot > 0) v.sprites[slot - 1][1] &= 0xFF80;
    return std::move(picture.vdp);
}

// Byte map `k` of the animation, cell by cell; cells whose byte lies outside
// the image are left as they are.
void write_frame(vdp::Vdp& v, rom::Image image, std::uint32_t k) {
    // A missing pointer becomes address 0, and map_header then decides whether that yields a
    // header.
    const std::uint32_t at = rom::pointer(image, CARD_FRAMES + 4u * k).value_or(0);
    const auto h = front_vdp::map_header(image, at);
    if (!h) return;
    // Cell bytes follow a 10-byte header.
    const std::size_t start = std::size_t{at} + 10;
    if (start >= image.size()) return;
    // The cell count is clipped so that the loop never reads past the image's end.
    const std::size_t n = std::min(h->width * h->height, image.size() - start);
    for (std::size_t i = 0; i < n; ++i) {
        // Plane rows are 128 bytes apart. With width 20, cell 45 is row 2, column 5, at vram + 256
        // + 10.
        const std::size_t address = h->vram + 128 * (i / h->width) + 2 * (i % h->width);
        v.write_word(static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(h->base + image[start + i]));
    }
}

}  // namespace

// Motion data is gathered once so that animate_card can re-place markers each tick without
// re-reading them. A failed read leaves zero, and `pieces` counts the mapping's pieces even beyond
// what piece_x can hold.
CardMotion CardMotion::read(rom::Image image, std::uint8_t r) {
    CardMotion motion;
    motion.pan = rom::word(image, CARD_PAN + 4u * r).value_or(0);
    if (auto mapping = rom::sprite_mapping(image, MARKER_MAPPING)) {
        motion.pieces = mapping->pieces.size();
        for (std::size_t p = 0; p < motion.pieces && p < motion.piece_x.size(); ++p) motion.piece_x[p] = mapping->pieces[p].x;
    }
    // Marker x is read for every round, not only up to r, so any round's card can use the same
    // data.
    for (std::uint32_t m = 0; m < CARD_ROUNDS; ++m)
        motion.marker_x[m] = rom::word(image, CARD_MARKERS + MARKER_RECORD * m).value_or(0);
    return motion;
}

// Resetting to elapsed 0 brings the pan back to 0 and shows animation frame 0, so the card starts
// unpanned even though card() built it fully panned.
std::optional<vdp::Vdp> build_card(rom::Image image, std::uint8_t r) {
    if (r >= CARD_ROUNDS) return std::nullopt;
    auto built = card(image, r);
    if (!built) return std::nullopt;
    animate_card(*built, CardMotion::read(image, r), image, r, 0);
    return std::move(*built);
}

void animate_card(vdp::Vdp& card, const CardMotion& motion, rom::Image image, std::uint8_t r, std::uint32_t elapsed) {
    // Nothing moves for the first PAN_DELAY ticks; after that, the map moves one pixel per tick up
    // to the full pan. With pan 40, elapsed 130 gives d=10, and elapsed 200 gives 40.
    const std::uint32_t moved = elapsed > PAN_DELAY ? elapsed - PAN_DELAY : 0;
    const std::uint32_t d = std::min<std::uint32_t>(motion.pan, moved);
    pan_plane_b(card, d);
    const std::size_t g = motion.pieces;
    if (g > 0) {
        // This matches card()'s fill order: g slots per marker for r+1 markers, capped at 80. With
        // g=3 and r=4 there are 15 slots, and slot 7 is marker 2, piece 1.
        const std::size_t slots = std::min(g * (std::size_t{r} + 1), SPRITE_SLOTS);
        for (std::size_t i = 0; i < slots; ++i) {
            const std::size_t m = i / g;
            const std::size_t p = i % g;
            if (m >= CARD_ROUNDS || p >= motion.piece_x.size()) break;
            card.sprites[i][3] = marker_word3(motion.marker_x[m], motion.piece_x[p], d);
        }
    }
    // The frame changes every 8 ticks and cycles through 0..3. Elapsed 24 shows frame 3, and
    // elapsed 32 shows frame 0 again.
    if (elapsed % 8 == 0) write_frame(card, image, (elapsed >> 3) & 3u);
}

void StageClear::build_card_texts() {
    card_texts_ = {};
    const game::Game* g = game();
    if (!g || !stage_) return;
    const rom::Image image = *g->rom;
    // stage_->round is treated as one-based, so round 1 reads the first title and subtitle
    // pointers.
    const std::uint32_t r = stage_->round - 1u;
    const std::array<std::uint32_t, 2> pointers{CARD_TITLES + 4u * r, CARD_SUBTITLES + 4u * r};
    for (std::size_t k = 0; k < 2; ++k) {
        auto at = rom::pointer(image, pointers[k]);
        // A text whose pointer or block fails to read stays empty and is simply not drawn.
        if (!at) continue;
        if (auto block = text::TextBlock::read(image, *at)) card_texts_[k] = std::move(*block);
    }
}

void StageClear::draw_card(render::Frame& frame, const text::Font* font) const {
    // Without a built card the screen is black, while the texts are still drawn over it.
    if (card_) card_->render(frame, render::Fade::Out(0));
    else frame.clear(render::Color{0, 0, 0});
    if (!font) return;
    for (std::size_t k = 0; k < 2; ++k) {
        // Only the title (k == 0) passes true, and each block is drawn with all of its bytes.
        if (const auto& block = card_texts_[k]) draw_block(frame, *font, block->bytes, *block, k == 0, block->bytes.size());
    }
}

}  // namespace round_screens
