/*
 * Checks PlayerAssets::load, which replays each of 202 player frames' DMA transfers into a
 * simulated video memory and cuts each frame's mapping into tiles, and checks how PlayerFrame
 * draws. A single cartridge built by video::player_frames, and the assets loaded from it, are
 * shared across tests through function statics. Loading records the mapping, DMA-record and art
 * ranges each frame used, notes which earlier frame's transfers a frame relies on, and fails with
 * an exact message for each corrupt field. The drawing tests use frames built by hand and palettes
 * whose colours encode the line and the index.
 */
#include "cart/assets/player_assets.hpp"
#include "support/video/frame_probe.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/player.hpp"
#include "support/cart/presets/video.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace video = support::video;
namespace pa = assets::player_assets;
using render::Color;
using render::Frame;
using support::Cartridge;

// image is what load accepts; raw is refused by load until its release CRC is forced, as patched
// does.
struct Built {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> raw;
    video::PlayerFrames layout;
};

const Built& built() {
    // Built once per process; the layout says where the builder placed the resident block, the DMA
    // records and the art.
    static const Built b = [] {
        Cartridge c;
        const auto layout = video::player_frames(c);
        return Built{c.image(), c.raw(), layout};
    }();
    return b;
}

const pa::PlayerAssets& assets() {
    static const pa::PlayerAssets a = [] {
        auto loaded = pa::PlayerAssets::load(built().image);
        // A failed load throws, failing whichever test first asks for the assets.
        if (!loaded) throw std::runtime_error(loaded.error());
        return *std::move(loaded);
    }();
    return a;
}

// Resident tiles and streamed blocks are filled by different pixel functions, so a tile's content
// shows where it came from.
render::Tile resident(unsigned tile) {
    return render::Tile{video::tile_bytes(tile, video::resident_pixel)};
}
render::Tile streamed(unsigned block) {
    return render::Tile{video::tile_bytes(block, video::dma_pixel)};
}

TEST(PlayerAssetsLoad, ReplaysEveryFramesTransfers) {
    const auto& a = assets();
    ASSERT_EQ(a.frames.size(), 202u);
    for (std::size_t f = 0; f < 202; ++f) {
        const pa::PlayerFrame& frame = a.frames[f];
        ASSERT_EQ(frame.tiles.size(), 1u) << f;
        ASSERT_EQ(frame.pieces.size(), 1u) << f;
        EXPECT_EQ(frame.art_frame_id, std::optional<std::uint16_t>(static_cast<std::uint16_t>(f)));
        EXPECT_EQ(frame.mapping_number, support::PlayerAnimationPreset::mapping(f));
        EXPECT_EQ(frame.tiles[0].x, -4);
        EXPECT_EQ(frame.tiles[0].y, -8);
        render::Tile expected = streamed(static_cast<unsigned>(f));
        std::optional<std::uint16_t> retained;
        if (f == 64) {  // frame 63's second transfer is still in video memory
            expected = streamed(202);
            retained = 63;
        } else if (f == 65) {  // frame 64's transfer to tile 66 was undone
            expected = resident(66);
        } else if (f == 182) {  // frame 191's transfers come first
            expected = streamed(203);
            retained = 191;
        }
        EXPECT_EQ(frame.tiles[0].pixels, expected) << f;
        EXPECT_EQ(frame.retained_dma_state, retained) << f;
        EXPECT_EQ(frame.dma_range.first, built().layout.records[f]) << f;
        // Frames 63 and 191 have two 10-byte DMA records and every other frame has one, so most
        // DMA ranges are 10 bytes long and these two are 20.
        const std::size_t records = (f == 63 || f == 191) ? 2 : 1;
        EXPECT_EQ(frame.dma_range.second, built().layout.records[f] + 10 * records) << f;
        ASSERT_EQ(frame.art_ranges.size(), records) << f;
        // Frame f's first art range is the 32-byte block at art + 32 * f.
        EXPECT_EQ(frame.art_ranges[0], (pa::Range{built().layout.art + 32 * f, built().layout.art + 32 * f + 32}));
        EXPECT_EQ(frame.mapping_range.second - frame.mapping_range.first, 10u);
    }
    ASSERT_EQ(a.extra_frames.size(), 2u);
    EXPECT_EQ(a.extra_frames[0].first, 0x1D);
    EXPECT_EQ(a.extra_frames[1].first, 0x1F);
    // Mappings $1D and $1F show tiles 20 and 22, resident in both states.
    EXPECT_EQ(a.extra_frames[0].second.tiles[0].pixels, resident(20));
    EXPECT_EQ(a.extra_frames[1].second.tiles[0].pixels, resident(22));
    EXPECT_EQ(a.extra_frames[0].second.retained_dma_state, std::optional<std::uint16_t>(132));
    // The two extra mappings retain the DMA state of frames 132 and 182, and have no art frame id.
    EXPECT_EQ(a.extra_frames[1].second.retained_dma_state, std::optional<std::uint16_t>(182));
    EXPECT_FALSE(a.extra_frames[0].second.art_frame_id);
    ASSERT_NE(a.tables, nullptr);
}

TEST(PlayerAssetsLoad, ReportListsAnimationsAndFrames) {
    const auto& a = assets();
    const std::string report = a.report();
    EXPECT_TRUE(report.starts_with("Player: 76 animation states, 202 frame descriptors\n")) << report.substr(0, 80);
    const auto& anim = a.tables->animations[3];
    std::string frames;
    for (std::size_t i = 0; i < anim.frames->size(); ++i) frames += (i ? ", " : "") + std::to_string((*anim.frames)[i]);
    // The speed is printed as a fraction of 256, and the frames are printed comma-separated.
    EXPECT_NE(report.find(fmt::format("animation 3: ${:06x}..${:06x}, speed {}/256, frames [{}]\n", anim.start,
                                      anim.end, anim.speed, frames)),
              std::string::npos);
    const pa::PlayerFrame& f64 = a.frames[64];
    EXPECT_NE(report.find(fmt::format("frame 64: mapping ${:06x}..${:06x}, DMA ${:06x}..${:06x}, art ${:06x}..${:06x}, "
                                      "retains DMA state from frame 63\n",
                                      f64.mapping_range.first, f64.mapping_range.second, f64.dma_range.first,
                                      f64.dma_range.second, f64.art_ranges[0].first, f64.art_ranges[0].second)),
              std::string::npos);
    const pa::PlayerFrame& f63 = a.frames[63];
    EXPECT_NE(report.find(fmt::format("frame 63: mapping ${:06x}..${:06x}, DMA ${:06x}..${:06x}, art ${:06x}..${:06x}, "
                                      "art ${:06x}..${:06x}\n",
                                      f63.mapping_range.first, f63.mapping_range.second, f63.dma_range.first,
                                      f63.dma_range.second, f63.art_ranges[0].first, f63.art_ranges[0].second,
                                      f63.art_ranges[1].first, f63.art_ranges[1].second)),
              std::string::npos);
    std::size_t lines = 0;
    for (char c : report) lines += c == '\n';
    // One header line, 76 animation lines and 202 frame lines.
    EXPECT_EQ(lines, 1u + 76u + 202u);
}

// The built image with bytes patched and its release CRC restored.
std::vector<std::uint8_t> patched(std::uint32_t at, std::vector<std::uint8_t> bytes) {
    // Patches the raw build, then forces the US release CRC through CRC_PATCH so that load accepts
    // the changed image.
    std::vector<std::uint8_t> image = built().raw;
    std::copy(bytes.begin(), bytes.end(), image.begin() + at);
    support::force_crc(image, support::CRC_PATCH, support::release_crc(support::Release::us));
    return image;
}

TEST(PlayerAssetsLoad, CorruptImagesEndInMessages) {
    const auto& l = built().layout;
    // Encodes the low 16 bits of v big-endian.
    const auto be = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::string message;
    };
    // The frame table starts at $23ADE with 4 bytes per frame, a mapping index word followed by a
    // DMA offset word, so frame 7's fields are at $23AFA and $23AFC. In a DMA record, the length
    // word is at +0, the register byte at +2, a source byte at +3 and the destination word at +6.
    const std::vector<Case> cases = {
        {"resident count", patched(l.resident_block + 2, be(100)), "invalid resident player tile transfer"},
        {"resident past 64 KiB", patched(l.resident_block, be(2000)), "invalid resident player tile transfer"},
        {"mapping index", patched(0x23ADE + 4 * 7, be(959)), "invalid player mapping index"},
        {"offset low", patched(0x23AE0 + 4 * 7, be(807)), "player DMA record outside transfer table"},
        {"offset high", patched(0x23AE0 + 4 * 7, be(3668)), "player DMA record outside transfer table"},
        {"walk off the area", patched(0x23AE0 + 4 * 7, be(0x24928 - 0x23ADE + 2)), "player DMA record outside transfer table"},
        {"register", patched(l.records[9] + 2, {0x96}), "invalid player DMA register"},
        {"zero length", patched(l.records[9], {0, 0}), "odd destination or oversized player DMA transfer"},
        {"odd destination", patched(l.records[9] + 6, be(0x141)), "odd destination or oversized player DMA transfer"},
        {"past 64 KiB", patched(l.records[9] + 6, be(0xFFF0)), "odd destination or oversized player DMA transfer"},
        {"source outside", patched(l.records[9] + 3, {0x7F}), "player DMA outside ROM"},
        {"missing tile", patched(l.records[150] + 6, be(0x3000)), "player frame 150 missing tile $97 byte 0"},
    };
    for (const Case& c : cases) {
        const auto r = pa::PlayerAssets::load(c.image);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // The raw build has no forced CRC and is refused as an unsupported ROM.
    const auto unsupported = pa::PlayerAssets::load(built().raw);
    ASSERT_FALSE(unsupported);
    EXPECT_TRUE(unsupported.error().starts_with("Unsupported ROM")) << unsupported.error();
}

TEST(PlayerMappingTiles, CellsBlankTilesAndMissingBytes) {
    Cartridge c;
    video::player_frames(c);
    // Mapping 900: a 2x3 piece from tile 0 mirrored both ways; 901: a piece
    // at tile $7FF, whose later cells lie past 64 KiB.
    const std::uint32_t m = c.allocate(32, rom::SPRITE_MAPPINGS, rom::SPRITE_MAPPINGS + 0x10000);
    c.bytes(m, {0, 0, 0, 0, 0xF0, 0x10, 0x78, 0x00, 0x0C, 0x01});
    // Mapping n's offset word sits at SPRITE_MAPPINGS + 2n and holds an offset relative to
    // SPRITE_MAPPINGS.
    c.word(rom::SPRITE_MAPPINGS + 2 * 900, static_cast<std::uint16_t>(m - rom::SPRITE_MAPPINGS));
    c.bytes(m + 16, {0, 0, 0, 0, 0, 0, 0x07, 0xFF, 0x02, 0x01});
    c.word(rom::SPRITE_MAPPINGS + 2 * 901, static_cast<std::uint16_t>(m + 16 - rom::SPRITE_MAPPINGS));
    const auto image = c.image();

    // VideoMemory holds optional bytes; only bytes 32 to 191 are set, which covers tiles 1 to 5 at
    // 32 bytes each.
    pa::VideoMemory vram(pa::VRAM_SIZE);
    for (std::size_t i = 32; i < 6 * 32; ++i) vram[i] = static_cast<std::uint8_t>(i);
    const auto cut = pa::mapping_tiles(image, 5, 900, vram);
    ASSERT_TRUE(cut) << cut.error();
    // mapping_end is one past the 10 bytes read for mapping 900.
    EXPECT_EQ(cut->mapping_end, m + 10);
    ASSERT_EQ(cut->tiles.size(), 6u);
    ASSERT_EQ(cut->pieces.size(), 1u);
    EXPECT_EQ(cut->pieces[0].end_tile, 6u);
    EXPECT_EQ(cut->tiles[0].pixels, render::Tile{});  // tile 0: blank, not looked up
    EXPECT_EQ(cut->tiles[1].pixels.bytes[0], 32);
    EXPECT_EQ(cut->tiles[5].pixels.bytes[31], 6 * 32 - 1);
    // Column by column, within a column row by row; both mirrors set, line 3.
    const std::int32_t xs[6] = {-16 + 8, -16 + 8, -16 + 8, -16, -16, -16};
    const std::int32_t ys[6] = {16 + 16, 16 + 8, 16, 16 + 16, 16 + 8, 16};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cut->tiles[i].x, xs[i]) << i;
        EXPECT_EQ(cut->tiles[i].y, ys[i]) << i;
        EXPECT_EQ(cut->tiles[i].line, 3);
        EXPECT_TRUE(cut->tiles[i].hflip && cut->tiles[i].vflip);
    }

    // Clearing byte 17 of tile 5 makes the same cut fail on exactly that byte.
    vram[5 * 32 + 17].reset();
    const auto missing = pa::mapping_tiles(image, 5, 900, vram);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "player frame 5 missing tile $5 byte 17");
    // Tile $7FF, at bytes $FFE0 onward, is present, but the piece's next tile, $800, would start
    // at $10000, past video memory.
    for (std::size_t i = 0xFFE0; i < 0x10000; ++i) vram[i] = 1;
    const auto past = pa::mapping_tiles(image, 9, 901, vram);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(), "player frame 9 missing tile $800 byte 0");
}

// ---- Drawing, on frames built by hand.

render::Lines line_palettes() {
    // Colour i of line l is (16i, 80l, 1), so a pixel tells its line and index, and blue 1 sets
    // drawn pixels apart from an empty Color{}.
    render::Lines out;
    for (std::uint8_t l = 0; l < 4; ++l) {
        render::Palette p{};
        for (std::uint8_t i = 0; i < 16; ++i) p[i] = Color{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(l * 80), 1};
        out[l] = render::PaletteRef::Fixed(p);
    }
    return out;
}

Color shade(std::uint8_t line, std::uint8_t index) {
    return Color{static_cast<std::uint8_t>(index * 16), static_cast<std::uint8_t>(line * 80), 1};
}

using support::at;

// Pixel (c, r) of the tile is index (c + 2r) % 15 + 1: nothing transparent.
render::Tile marked_tile() {
    render::Tile t;
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; x += 2) {
            // Two pixels per byte with the left pixel in the high nibble, so pixel (0,0) is index
            // 1 and (1,0) is index 2.
            t.bytes[4 * y + x / 2] = static_cast<std::uint8_t>(((x + 2 * y) % 15 + 1) << 4 | ((x + 1 + 2 * y) % 15 + 1));
        }
    }
    return t;
}

// One 1x1 piece at (px, py) of colour line `line`.
pa::PlayerFrame one_tile(std::int32_t px, std::int32_t py, std::uint8_t line, bool hflip) {
    pa::PlayerFrame f;
    f.art_frame_id = 3;
    f.tiles.push_back(pa::PlayerTile{marked_tile(), line, px, py, hflip, false});
    f.pieces.push_back(pa::PlayerPiece{0, 1, px, py, 1, 1});
    return f;
}

TEST(PlayerFrameDraw, FramesFarOffScreenAreSkipped) {
    struct Case {
        std::int32_t x, y;
        bool drawn;
    };
    // A 1x1 tile at offset 0 is drawn for x from -95 to 415 and y from -143 to 367; one step
    // further on any side, it is dropped.
    const Case cases[] = {{415, 100, true}, {416, 100, false}, {-95, 100, true}, {-96, 100, false},
                          {100, 367, true}, {100, 368, false}, {100, -143, true}, {100, -144, false}};
    for (const Case& c : cases) {
        Frame f;
        f.begin_sprite_table();
        one_tile(0, 0, 0, false).draw(f, line_palettes(), c.x, c.y, false);
        EXPECT_EQ(f.sprite_count(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST(PlayerFrameDraw, MirrorLinesAndFlips) {
    const render::Tile t = marked_tile();
    struct Case {
        bool mirror, hflip;
        std::uint8_t piece_line, line;
        std::int32_t left;  // screen x of the tile
        bool flipped;
        std::uint8_t shown_line;
    };
    const Case cases[] = {
        {false, false, 0, 0, 100, false, 0},
        {true, false, 0, 0, 92, true, 0},   // tile x 0 lands at x - 8, flipped
        {true, true, 0, 0, 92, false, 0},   // already mirrored: drawn unflipped
        {false, true, 0, 0, 100, true, 0},
        {false, false, 3, 1, 100, false, 2},  // line 1 XOR 3
        {false, false, 2, 0, 100, false, 2},
    };
    for (const Case& c : cases) {
        Frame f;
        // Mirroring moves a tile's x to -x - 8 and flips it, which cancels the tile's own hflip;
        // the drawn line is the piece line XOR the given line, so 3 XOR 1 = 2. Row 2 of the tile
        // is sampled at y 52.
        one_tile(0, 0, c.piece_line, c.hflip).draw_on_line(f, line_palettes(), 100, 50, c.mirror, c.line);
        for (unsigned dx = 0; dx < 8; ++dx) {
            const unsigned sx = c.flipped ? 7 - dx : dx;
            EXPECT_EQ(at(f, static_cast<std::size_t>(c.left + static_cast<std::int32_t>(dx)), 52), shade(c.shown_line, t.index(sx, 2)))
                << c.mirror << c.hflip << " dx " << dx;
        }
    }
}

TEST(PlayerFrameDraw, PiecesBecomeObjectSpritesWhileRecording) {
    pa::PlayerFrame frame;
    frame.tiles = {pa::PlayerTile{marked_tile(), 1, -8, -16, false, false}, pa::PlayerTile{marked_tile(), 1, -8, -8, false, false},
                   pa::PlayerTile{marked_tile(), 1, 0, 0, false, false}};
    frame.pieces = {pa::PlayerPiece{0, 2, -8, -16, 1, 2}, pa::PlayerPiece{2, 3, 0, 0, 1, 1}};
    Frame f;
    f.begin_sprite_table();
    frame.draw(f, line_palettes(), 60, 60, true);
    // One sprite is recorded per piece, not per tile.
    EXPECT_EQ(f.sprite_count(), 2u);
    f.end_sprite_table();
    f.draw_sprite_table(0, 2);
    // Mirrored: the 1x2 piece at -(-8) - 8 = 0, the 1x1 at -0 - 8.
    EXPECT_EQ(at(f, 60, 44), shade(1, marked_tile().index(7, 0)));
    EXPECT_EQ(at(f, 52, 60), shade(1, marked_tile().index(7, 0)));
    // Point (60, 60) lies to the right of the mirrored 1x1 piece and stays empty.
    EXPECT_EQ(at(f, 60, 60), Color{});
}

TEST(PlayerFrameDraw, GhostKeepsACheckerboard) {
    Frame f;
    f.clear(Color{9, 9, 9});
    one_tile(0, 0, 2, false).draw_ghost(f, line_palettes(), 100, 50, false);
    const render::Tile t = marked_tile();
    for (unsigned r = 0; r < 8; ++r) {
        for (unsigned c = 0; c < 8; ++c) {
            // Pixels where c + r is even are drawn, while odd ones keep the cleared background.
            const Color expected = (c + r) % 2 == 0 ? shade(2, t.index(c, r)) : Color{9, 9, 9};
            EXPECT_EQ(at(f, 100 + c, 50 + r), expected) << c << "," << r;
        }
    }
}

}  // namespace
