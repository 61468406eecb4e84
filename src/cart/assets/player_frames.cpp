// The hero's frames: the resident tiles, the per-frame DMA replayed against a
// model of video memory, the sprite mappings cut into tiles, and drawing.

#include "cart/assets/player_assets.hpp"

#include "cart/compression.hpp"
#include "cart/rom_regions.hpp"
#include "base/try.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace assets::player_assets {

namespace {

constexpr std::uint8_t DMA_SOURCE_HIGH = 0x97;  // the VDP's DMA source-high register
// The last address where a 10-byte record can start and still end by DMA_AREA_END.
constexpr std::uint32_t LAST_RECORD = DMA_AREA_END - 10;
// Frame 64 shows with frame 63's transfers still in video memory, and frame
// 182 with frame 191's applied first.
constexpr std::size_t KEEPS_PREVIOUS = 64;
constexpr std::size_t BORROWS = 182;
constexpr std::size_t BORROWED = 191;

// Adds through unsigned values, so overflow wraps instead of being undefined signed overflow.
std::int32_t add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Copies back only the ranges the transfers touched instead of all 64 KiB, then empties the list
// so each range is restored once.
void restore(VideoMemory& vram, const VideoMemory& resident, DirtyRanges& dirty) {
    for (const auto& [first, last] : dirty) {
        std::copy(resident.begin() + first, resident.begin() + last, vram.begin() + first);
    }
    dirty.clear();
}

// One frame replayed on `vram`: optionally frame 191's transfers first, then
// its own, then its mapping.
Result<PlayerFrame> build_frame(rom::Image image, std::size_t f, std::uint16_t number, VideoMemory& vram,
                                DirtyRanges& dirty, std::optional<std::uint16_t> retained) {
    // The borrowed transfers go first, so the frame's own records overwrite them where they
    // overlap; both land in `dirty` and are undone by the next restore.
    if (f == BORROWS) {
        auto borrowed = TRY(transfers(image, BORROWED));
        TRY(dma(image, borrowed.transfers, vram, dirty));
    }
    auto own = TRY(transfers(image, f));
    TRY(dma(image, own.transfers, vram, dirty));
    // Read only for the mapping's start address; `mapping_tiles` finds the end.
    auto offset = TRY(rom::word(image, rom::SPRITE_MAPPINGS + 2 * std::size_t{number}));
    auto cut = TRY(mapping_tiles(image, f, number, vram));
    PlayerFrame frame;
    frame.mapping_number = number;
    frame.mapping_range = {rom::SPRITE_MAPPINGS + offset, cut.mapping_end};
    frame.dma_range = {own.start, own.end};
    // Only the frame's own source ranges are listed, not the borrowed ones.
    for (const Transfer& t : own.transfers) frame.art_ranges.emplace_back(t.source_start, t.source_end);
    frame.retained_dma_state = retained;
    frame.tiles = std::move(cut.tiles);
    frame.pieces = std::move(cut.pieces);
    return frame;
}

}  // namespace

Result<FrameTransfers> transfers(rom::Image image, std::size_t f) {
    // The DMA offset sits at +2 in the frame's 4-byte entry and is relative to the frame table.
    auto offset = TRY(rom::word(image, FRAME_TABLE + 2 + 4 * f));
    if (offset < FIRST_DMA_OFFSET || offset > LAST_DMA_OFFSET) return fail("player DMA record outside transfer table");
    FrameTransfers out;
    out.start = FRAME_TABLE + offset;
    // A record is 10 bytes: length low and high, the register byte, the bank, then words for
    // source, destination and an end flag.
    for (std::uint32_t r = out.start;; r += 10) {
        if (r > LAST_RECORD) return fail("player DMA record outside transfer table");
        auto low = TRY(rom::byte(image, r));
        auto high = TRY(rom::byte(image, r + 1));
        auto reg = TRY(rom::byte(image, r + 2));
        if (reg != DMA_SOURCE_HIGH) return fail("invalid player DMA register");
        auto bank = TRY(rom::byte(image, r + 3));
        auto rest = TRY((rom::words<3>(image, r + 4)));
        // The length counts 16-bit words: low $40 and high $01 give 2 * 320 = 640 bytes.
        const std::uint32_t length = 2 * (std::uint32_t{high} * 256 + low);
        const std::uint32_t destination = rest[1];
        if (length == 0 || (destination & 1) != 0 || destination + length > VRAM_SIZE) {
            return fail("odd destination or oversized player DMA transfer");
        }
        // The bank counts 128 KiB and the source word is doubled: bank 1 and word $1000 give
        // $20000 + $2000 = $22000.
        const std::uint32_t source = std::uint32_t{bank} * 0x20000 + std::uint32_t{rest[0]} * 2;
        // Compared by subtraction, so source + length cannot wrap.
        if (source > image.size() || length > image.size() - source) return fail("player DMA outside ROM");
        out.transfers.push_back(Transfer{source, source + length, destination});
        // A nonzero third word marks the last record; with no count, the LAST_RECORD check is what
        // stops a list without an end flag.
        if (rest[2] != 0) {
            out.end = r + 10;
            return out;
        }
    }
}

Result<void> dma(rom::Image image, std::span<const Transfer> list, VideoMemory& vram, DirtyRanges& dirty) {
    for (const Transfer& t : list) {
        // Each source range is checked again against the image before copying.
        if (t.source_end < t.source_start || t.source_end > image.size()) return fail("player DMA outside ROM");
        const std::uint32_t length = t.source_end - t.source_start;
        // Destinations were checked when the records were read; stay inside anyway.
        const std::uint32_t room = t.destination < vram.size() ? static_cast<std::uint32_t>(vram.size()) - t.destination : 0;
        const std::uint32_t n = std::min(length, room);
        for (std::uint32_t i = 0; i < n; ++i) vram[t.destination + i] = image[t.source_start + i];
        // The clipped range is recorded, so `restore` undoes exactly what was written.
        dirty.emplace_back(t.destination, t.destination + n);
    }
    return {};
}

Result<MappingTiles> mapping_tiles(rom::Image image, std::size_t f, std::uint16_t number, const VideoMemory& vram) {
    auto offset = TRY(rom::word(image, rom::SPRITE_MAPPINGS + 2 * std::size_t{number}));
    auto mapping = TRY(rom::sprite_mapping(image, number));
    MappingTiles out;
    // A mapping is 4 bytes plus 6 per piece, so 3 pieces end 22 bytes past its start.
    out.mapping_end = static_cast<std::uint32_t>(rom::SPRITE_MAPPINGS + offset + 4 + 6 * mapping.pieces.size());
    for (const rom::SpritePiece& p : mapping.pieces) {
        PlayerPiece piece{out.tiles.size(), 0, p.x, p.y, p.width, p.height};
        // Tile word: bits 0-10 the first tile, bit 11 horizontal flip, bit 12 vertical flip, bits
        // 13-14 the colour line.
        const std::uint32_t n = p.tile & 0x7FFu;
        const auto line = static_cast<std::uint8_t>((p.tile >> 13) & 3);
        const bool hflip = p.tile & 0x0800;
        const bool vflip = p.tile & 0x1000;
        for (std::uint32_t u = 0; u < p.width; ++u) {
            for (std::uint32_t v = 0; v < p.height; ++v) {
                // Cells run column by column: in a piece 3 cells high starting at tile $100,
                // column 1 row 2 is $105.
                const std::uint32_t tile = n + u * p.height + v;
                PlayerTile t;
                // Tile 0 stays blank and is not read from video memory.
                if (tile != 0) {
                    for (std::uint32_t b = 0; b < 32; ++b) {
                        // A tile past the 64 KiB model is as missing as an unset one.
                        const std::uint32_t at = tile * 32 + b;
                        if (at >= vram.size() || !vram[at]) {
                            return fail(fmt::format("player frame {} missing tile ${:x} byte {}", f, tile, b));
                        }
                        t.pixels.bytes[b] = *vram[at];
                    }
                }
                t.line = line;
                // Flips mirror the cell order inside the piece: width 3 with hflip puts column 0
                // at x + 16.
                t.x = add(p.x, static_cast<std::int32_t>(8 * (hflip ? p.width - 1 - u : u)));
                t.y = add(p.y, static_cast<std::int32_t>(8 * (vflip ? p.height - 1 - v : v)));
                t.hflip = hflip;
                t.vflip = vflip;
                out.tiles.push_back(t);
            }
        }
        piece.end_tile = out.tiles.size();
        out.pieces.push_back(piece);
    }
    return out;
}

// Requires a recognised image, builds the resident video memory, replays all 202 frames on a copy
// of it, cuts the two extra mappings, then loads the animation tables.
Result<PlayerAssets> PlayerAssets::load(rom::Image image) {
    TRY(rom::regions::identify(image));

    // Resident tiles: $80000 -> pointer -> block.
    auto inner = TRY(rom::pointer(image, RESIDENT_POINTER));
    auto block = TRY(rom::pointer(image, inner));
    auto head = TRY((rom::words<2>(image, block)));
    auto decoded = TRY(assets::corlith(image, std::size_t{block} + 4, VRAM_SIZE));
    const std::size_t first = head[0];
    // head[0] is the first tile and head[1] the tile count minus one: {$10, 3} fills 128 bytes
    // from $200.
    const std::size_t bytes = (std::size_t{head[1]} + 1) * 32;
    if (decoded.bytes.size() < bytes || first * 32 + bytes > VRAM_SIZE) {
        return fail("invalid resident player tile transfer");
    }
    // Unset bytes mark tiles neither resident nor transferred, which `mapping_tiles` refuses to
    // read.
    VideoMemory resident(VRAM_SIZE);
    for (std::size_t i = 0; i < bytes; ++i) resident[first * 32 + i] = decoded.bytes[i];

    PlayerAssets out;
    out.frames.reserve(FRAME_COUNT);
    VideoMemory vram = resident;
    DirtyRanges dirty;
    for (std::size_t f = 0; f < FRAME_COUNT; ++f) {
        auto number = TRY(rom::word(image, FRAME_TABLE + 4 * f));
        if (number > LAST_MAPPING) return fail("invalid player mapping index");
        std::optional<std::uint16_t> retained;
        // Skipping the restore leaves frame 63's transfers in place beneath frame 64's own.
        if (f == KEEPS_PREVIOUS) {
            retained = static_cast<std::uint16_t>(f - 1);
        } else {
            restore(vram, resident, dirty);
            if (f == BORROWS) retained = static_cast<std::uint16_t>(BORROWED);
        }
        auto frame = TRY(build_frame(image, f, number, vram, dirty, retained));
        frame.art_frame_id = static_cast<std::uint16_t>(f);
        out.frames.push_back(std::move(frame));
    }

    // Each extra mapping starts from clean resident memory and replays the given frame's
    // transfers; the retained state names that frame.
    for (const auto& [number, f] : {std::pair<std::uint16_t, std::size_t>{0x1D, 132}, {0x1F, BORROWS}}) {
        restore(vram, resident, dirty);
        auto frame = TRY(build_frame(image, f, number, vram, dirty, static_cast<std::uint16_t>(f)));
        out.extra_frames.emplace_back(number, std::move(frame));
    }

    // The tables are process-wide, so a load with another image still gets the first image's
    // tables.
    auto tables = TRY(player_animation::load_sequences(image));
    out.tables = tables;
    return out;
}

std::string PlayerAssets::report() const {
    // With no tables, the report shows 0 animation states and no animation lines.
    std::string out = fmt::format("Player: {} animation states, {} frame descriptors\n",
                                  tables ? tables->animations.size() : 0, frames.size());
    if (tables) {
        for (std::size_t i = 0; i < tables->animations.size(); ++i) {
            const auto& a = tables->animations[i];
            const std::vector<unsigned> numbers = a.frames ? std::vector<unsigned>(a.frames->begin(), a.frames->end())
                                                           : std::vector<unsigned>{};
            out += fmt::format("animation {}: ${:06x}..${:06x}, speed {}/256, frames [{}]\n", i, a.start, a.end,
                               a.speed, fmt::join(numbers, ", "));
        }
    }
    for (std::size_t j = 0; j < frames.size(); ++j) {
        const PlayerFrame& f = frames[j];
        out += fmt::format("frame {}: mapping ${:06x}..${:06x}, DMA ${:06x}..${:06x}", j, f.mapping_range.first,
                           f.mapping_range.second, f.dma_range.first, f.dma_range.second);
        for (const auto& [a, b] : f.art_ranges) out += fmt::format(", art ${:06x}..${:06x}", a, b);
        if (f.retained_dma_state) out += fmt::format(", retains DMA state from frame {}", *f.retained_dma_state);
        out += '\n';
    }
    return out;
}

void PlayerFrame::draw(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                       bool mirror) const {
    draw_on_line(frame, palettes, x, y, mirror, 0);
}

void PlayerFrame::draw_on_line(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                               bool mirror, std::uint8_t line) const {
    draw_tiles(frame, palettes, x, y, mirror, line, false);
}

void PlayerFrame::draw_ghost(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                             bool mirror) const {
    draw_tiles(frame, palettes, x, y, mirror, 0, true);
}

std::shared_ptr<const render::ArtCells> PlayerFrame::player_art(const render::Frame& frame) const {
    const auto& pack = frame.art_pack();
    if (!pack || !art_frame_id) return nullptr;
    // The pack cuts a frame's art once and keeps it; the places are only read
    // then, so they are gathered without allocating for every usual frame.
    std::array<render::TilePlace, 64> local{};
    std::vector<render::TilePlace> many;
    // Points at the stack array by default; only frames with more than 64 tiles switch to the heap
    // vector.
    std::span<render::TilePlace> places(local.data(), tiles.size());
    if (tiles.size() > local.size()) {
        many.resize(tiles.size());
        places = many;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        places[i] = render::TilePlace{tiles[i].x, tiles[i].y, render::Flip{tiles[i].hflip, tiles[i].vflip}};
    }
    return pack->player_cells(*art_frame_id, places);
}

void PlayerFrame::draw_tiles(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                             bool mirror, std::uint8_t line, bool ghost) const {
    // Draws nothing when the position is more than 255 from (160, 112) on either axis.
    if (std::abs(std::int64_t{x} - 160) > 255 || std::abs(std::int64_t{y} - 112) > 255) return;
    // The pack's painted player art: one replacement per tile, keyed by
    // `art_frame_id` (never for a ghost).
    const std::shared_ptr<const render::ArtCells> art = ghost ? nullptr : player_art(frame);
    std::array<render::Tile, 16> thinned{};
    std::array<render::SpriteCell, 16> cells{};
    // Pieces are handed to the frame from last to first.
    for (std::size_t p = pieces.size(); p-- > 0;) {
        const PlayerPiece& piece = pieces[p];
        if (piece.first_tile >= piece.end_tile) continue;
        // A piece takes its colour line from its first tile; XOR with `line` keeps the mapping's
        // line when `line` is 0.
        const std::uint8_t piece_line = tiles[piece.first_tile].line;
        // Mirroring reflects the piece about x: a piece at +8 and 2 cells wide lands at x - 24.
        const std::int32_t px = mirror ? add(add(x, -piece.x), -8 * piece.width) : add(x, piece.x);
        std::size_t n = 0;
        // Only the first 16 cells of a piece fit the buffers and are drawn.
        for (std::size_t i = piece.first_tile; i < piece.end_tile && n < cells.size(); ++i, ++n) {
            const PlayerTile& t = tiles[i];
            const render::Tile* pixels = &t.pixels;
            if (ghost) {
                // A checkerboard: stored pixel (c, r) survives when c + r is even.
                for (std::size_t b = 0; b < 32; ++b) {
                    // A byte holds two 4-bit pixels and a row is 4 bytes, so even rows keep each
                    // left pixel and odd rows each right pixel.
                    const auto mask = static_cast<std::uint8_t>(((b / 4) & 1) ? 0x0F : 0xF0);
                    thinned[n].bytes[b] = static_cast<std::uint8_t>(t.pixels.bytes[b] & mask);
                }
                pixels = &thinned[n];
            }
            // A mirrored cell lands at x - t.x - 8, and its horizontal flip is the mirror flag XOR
            // the tile's own.
            cells[n] = render::SpriteCell{pixels, mirror ? add(add(x, -t.x), -8) : add(x, t.x), add(y, t.y),
                                          render::Flip{mirror != t.hflip, t.vflip}};
        }
        std::span<const render::Art> piece_art{};
        // The art slice lines up with the piece's cells by tile index and is cut short when the
        // pack holds fewer.
        if (art && piece.first_tile < art->size()) {
            piece_art = std::span<const render::Art>(*art).subspan(piece.first_tile,
                                                                   std::min(n, art->size() - piece.first_tile));
        }
        frame.sprite_art(render::HwSprite{px, add(y, piece.y), piece.width, piece.height, render::SatWriter::Object},
                         palettes[(line ^ piece_line) & 3], std::span<const render::SpriteCell>(cells.data(), n),
                         piece_art);
    }
}

}  // namespace assets::player_assets
