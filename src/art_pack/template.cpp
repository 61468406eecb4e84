/*
 * Exports a stage's ROM art as an editable pack template. export_template loads the stage's
 * palettes and tiles, adds the animated tiles, and loads the player frames. export_art then
 * creates a new folder and writes into it the player sheets, the four stage sheets, frames.txt,
 * README.txt and pack.json, in that order. Any failure on the way removes the folder through
 * NewFolder. Each sheet is a Template: cell paints a tile into an RGBA buffer at the export scale
 * and records it. save samples each recorded cell back, keeps a baseline for cells that other
 * paint changed, and writes the PNG.
 */
#include "art_pack/template.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "art_pack/png.hpp"
#include "art_pack/tile_text.hpp"
#include "base/checked.hpp"
#include "base/file_io.hpp"
#include "base/try.hpp"
#include "cart/assets/stage_assets.hpp"

namespace art_pack::template_ {
namespace {

namespace fs = std::filesystem;
using assets::player_assets::PlayerFrame;

constexpr char PACK_NAME[] = "My art pack";

// Line 3 takes the round, substage, part (from 0) and the scale.
constexpr std::string_view README =
    "Tavrel art pack template v1\n"
    "\n"
    "Stage {}-{}, part {}. PNGs exported at {}x.\n"
    "\n"
    "1. Paint over player.png or the stage-line-N.png sheets in any PNG editor.\n"
    "2. Keep the sheet dimensions, frame positions and transparent background.\n"
    "3. In F1 > Art packs, select this pack from Artwork.\n"
    "\n"
    "player*.png contain assembled player frames, eight per row. frames.txt\n"
    "lists their bounds and feet origins. Stage sheets contain 8x8 source\n"
    "tiles, sixteen per row, shown in each of the four palette lines.\n"
    "\n"
    "For HD art, enlarge a whole sheet to 2x, 4x, 8x or 10x its ORIGINAL size\n"
    "before drawing finer detail. JSON positions always use original pixels.\n"
    "Sheets may use different integer scales from 1x to 10x. PNG alpha is\n"
    "supported. Delete unused sheets from pack.json for a partial pack.\n"
    "\n"
    "Shared tiles repeat across frames: edit ONE occurrence to change all\n"
    "uses. Untouched copies are ignored. Different edits of the same tile\n"
    "and palette line are rejected; make those edits identical.\n"
    "\n"
    "Exact original palette colours follow palette changes; other colours\n"
    "are tinted using the nearest original colour. Missing tiles use ROM\n"
    "artwork. This template includes loaded and animated stage patterns;\n"
    "front-end screens are not included. Export other stages as\n"
    "needed and combine their sheets in pack.json.\n"
    "\n"
    "To share one file, ZIP this folder (or its contents). Drop that ZIP\n"
    "into art-packs/ and select it from Artwork; extraction is not needed.\n";

Rgba opaque(render::Color color) { return {color.r, color.g, color.b, 255}; }

// A frame's extent over its tiles, native pixels relative to its origin.
struct Bounds {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 8;
    std::int64_t height = 8;
};

// A frame without tiles gets the default 8 x 8 box at its origin. With tiles at (-8, 0) and (0,
// 8), left is -8, top 0, right 8 and bottom 16, giving 16 x 16.
Bounds bounds_of(const PlayerFrame& frame) {
    if (frame.tiles.empty()) return {};
    std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
    for (const auto& tile : frame.tiles) {
        left = std::min<std::int64_t>(left, tile.x);
        top = std::min<std::int64_t>(top, tile.y);
        right = std::max<std::int64_t>(right, std::int64_t{tile.x} + 8);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{tile.y} + 8);
    }
    return {left, top, right - left, bottom - top};
}

std::uint64_t whole(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// Rounds up: ceil_div(17, 8) is 3 and ceil_div(16, 8) is 2.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// The folder an export made: removed with everything in it unless the export
// finished. Removal never follows a link, and it only ever targets the folder
// this export created itself.
class NewFolder {
public:
    explicit NewFolder(fs::path path) : path_(std::move(path)) {}
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;
    // Errors from the removal are dropped, so a failed export can leave a partial folder behind.
    ~NewFolder() {
        if (keep_) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    void keep() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Player sheets: the frames in boxes of one size, eight to a row, as many
// rows to a sheet as fit in SHEET_BYTE_LIMIT.
Result<void> player_sheets(const Art& art, const fs::path& folder, std::uint32_t scale, Manifest& manifest,
                           std::string& frames_text) {
    std::vector<Bounds> bounds;
    bounds.reserve(art.frames.size());
    std::int64_t widest = 0, tallest = 0;
    for (const PlayerFrame& frame : art.frames) {
        bounds.push_back(bounds_of(frame));
        widest = std::max(widest, bounds.back().width);
        tallest = std::max(tallest, bounds.back().height);
    }
    // With no frames at all the box is 16 x 16, as for frames without tiles.
    const std::int64_t box_w = (art.frames.empty() ? 8 : widest) + 2 * FRAME_MARGIN;
    const std::int64_t box_h = (art.frames.empty() ? 8 : tallest) + 2 * FRAME_MARGIN;
    // One row of eight boxes takes W x H x scale^2 x 32 bytes of RGBA.
    std::optional<std::uint64_t> row_bytes = checked::mul(whole(box_w), whole(box_h));
    for (const std::uint64_t factor : {std::uint64_t{scale}, std::uint64_t{scale}, std::uint64_t{32}}) {
        if (row_bytes) row_bytes = checked::mul(*row_bytes, factor);
    }
    // An overflowing row size counts as 0 rows, and any count is raised to 1. A box row too large
    // for the limit still reaches Template::create, which then refuses the sheet.
    const std::uint64_t rows = std::max<std::uint64_t>(1, row_bytes ? SHEET_BYTE_LIMIT / *row_bytes : 0);
    const std::uint64_t per_sheet = rows * FRAMES_PER_ROW;

    // k counts sheets. The first is player.png and later ones are player-2.png, player-3.png and
    // so on.
    for (std::size_t first = 0, k = 0; first < art.frames.size(); first += per_sheet, ++k) {
        // Every sheet holds per_sheet frames except the last, which takes the remainder.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(per_sheet, art.frames.size() - first));
        const std::string file = k == 0 ? std::string("player.png") : fmt::format("player-{}.png", k + 1);
        Template sheet = TRY(Template::create(file, FRAMES_PER_ROW * whole(box_w),
                                              whole(box_h) * ceil_div(n, FRAMES_PER_ROW), art.palettes, scale));
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t g = first + j;
            const Bounds& b = bounds[g];
            // bx and by give the top-left of the frame's bounds on the sheet, in native pixels,
            // inside its box's margin.
            const std::int64_t bx = box_w * static_cast<std::int64_t>(j % FRAMES_PER_ROW) + FRAME_MARGIN;
            const std::int64_t by = box_h * static_cast<std::int64_t>(j / FRAMES_PER_ROW) + FRAME_MARGIN;
            // The origin is where the frame's (0, 0) lands on the sheet. For b.left = -8, the
            // origin lies 8 pixels right of bx.
            fmt::format_to(std::back_inserter(frames_text),
                           "Frame {}: file={}, x={}, y={}, width={}, height={}, origin=({}, {})\n", g, file, bx, by,
                           b.width, b.height, bx - b.left, by - b.top);
            for (const auto& tile : art.frames[g].tiles) {
                // Every tile keeps its offset from the frame's left and top edges, so the frame's
                // tiles assemble as in play.
                sheet.cell(tile.pixels, tile.line, whole(bx + tile.x - b.left), whole(by + tile.y - b.top),
                           tile.hflip, tile.vflip);
            }
        }
        manifest.sheets.push_back(TRY(sheet.save(folder)));
    }
    return {};
}

// Stage sheets: the tile list sixteen to a row, once per colour line. An
// all-zero tile keeps its square but gets no cell.
Result<void> stage_sheets(const Art& art, const fs::path& folder, std::uint32_t scale, Manifest& manifest) {
    // The stage sheets have 16 columns of tiles, as the README text says. Twenty tiles, for
    // example, need two rows, so a sheet 16 pixels high.
    const std::uint64_t height = 8 * ceil_div(art.tiles.size(), TILES_PER_ROW);
    for (std::uint8_t line = 0; line < 4; ++line) {
        Template sheet = TRY(Template::create(fmt::format("stage-line-{}.png", line), 8 * TILES_PER_ROW, height,
                                              art.palettes, scale));
        for (std::size_t t = 0; t < art.tiles.size(); ++t) {
            const auto& bytes = art.tiles[t].bytes;
            // Skipping adds no cell for the tile, so the manifest does not list it; its square
            // stays transparent.
            if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) continue;
            sheet.cell(art.tiles[t], line, 8 * (t % TILES_PER_ROW), 8 * (t / TILES_PER_ROW), false, false);
        }
        manifest.sheets.push_back(TRY(sheet.save(folder)));
    }
    return {};
}

Result<void> check_scale(std::uint32_t scale) {
    if (scale < 1 || scale > MAX_EXPORT_SCALE) return fail("template scale must be 1..10");
    return {};
}

}  // namespace

// The pixels start value-initialised, which leaves their alpha at 0. create has already checked
// that the size product fits the limit.
Template::Template(Sheet sheet, std::uint32_t scale)
    : sheet_(std::move(sheet)),
      pixels_(static_cast<std::size_t>(sheet_.width * scale * sheet_.height * scale)),
      scale_(scale) {}

Result<Template> Template::create(std::string file, std::uint64_t width, std::uint64_t height,
                                  const std::array<render::Palette, 4>& palettes, std::uint32_t scale) {
    // Bytes are width x height x scale x scale x 4, with any overflow refused. A sheet 128 x 64 at
    // scale 10 needs 128 x 64 x 100 x 4 = 3,276,800 bytes.
    std::optional<std::uint64_t> bytes = checked::mul(width, height);
    for (const std::uint64_t factor : {std::uint64_t{scale}, std::uint64_t{scale}, std::uint64_t{4}}) {
        if (bytes) bytes = checked::mul(*bytes, factor);
    }
    if (!bytes || *bytes > SHEET_BYTE_LIMIT) return fail("template sheet exceeds 64 MiB; choose a smaller export scale");
    return Template(Sheet{std::move(file), width, height, palettes, {}}, scale);
}

void Template::cell(const render::Tile& tile, std::uint8_t line, std::uint64_t x, std::uint64_t y, bool flip_x,
                    bool flip_y) {
    // The cell is recorded before the checks, so one with a bad line or position still reaches the
    // manifest, only unpainted.
    sheet_.cells.push_back(Cell{encode_tile(tile), line, x, y, flip_x, flip_y, std::nullopt});
    // The loader refuses other lines, and cells off the sheet have nothing to paint.
    if (line >= sheet_.palettes.size() || x >= sheet_.width || y >= sheet_.height) return;
    const render::Palette& palette = sheet_.palettes[line];
    const std::uint64_t s = scale_;
    const std::uint64_t image_width = sheet_.width * s;
    const std::uint64_t side = 8 * s;
    // Cells that reach past the right or bottom edge are cropped to what fits.
    const std::uint64_t columns = std::min(side, image_width - x * s);
    const std::uint64_t rows = std::min(side, sheet_.height * s - y * s);
    for (std::uint64_t j = 0; j < rows; ++j) {
        // Flips mirror in scaled pixels before dividing back. At scale 2, side is 16, so row j = 0
        // flipped reads tile row 15 / 2 = 7.
        const unsigned ty = static_cast<unsigned>((flip_y ? side - 1 - j : j) / s);
        Rgba* out = pixels_.data() + (y * s + j) * image_width + x * s;
        for (std::uint64_t n = 0; n < columns; ++n) {
            const unsigned tx = static_cast<unsigned>((flip_x ? side - 1 - n : n) / s);
            const std::uint8_t index = tile.index(tx, ty);
            // Index 0 is left unpainted, so whatever an earlier cell drew shows through.
            if (index != 0) out[n] = opaque(palette[index]);
        }
    }
}

Rgba Template::sample(std::uint64_t x, std::uint64_t y) const {
    if (x >= sheet_.width || y >= sheet_.height) return {0, 0, 0, 0};
    // Native pixel (x, y) reads the top-left pixel of its scale x scale block.
    return pixels_[y * scale_ * sheet_.width * scale_ + x * scale_];
}

Result<Sheet> Template::save(const fs::path& folder) {
    for (Cell& cell : sheet_.cells) {
        const render::Tile tile = TRY(decode_tile(cell.tile));
        std::vector<Rgba> samples(64);
        bool covered = false;
        for (unsigned r = 0; r < 8; ++r) {
            for (unsigned c = 0; c < 8; ++c) {
                // Sampling mirrors the position just as painting did, so an untouched flipped cell
                // matches its tile.
                const Rgba got = sample(cell.x + (cell.flip_x ? 7 - c : c), cell.y + (cell.flip_y ? 7 - r : r));
                const std::uint8_t index = tile.index(c, r);
                // A pixel is the cell's own when index 0 reads transparent, or when any other
                // index reads exactly its palette colour in the cell's line. Anything else means
                // later paint, such as an overlapping frame tile, changed it.
                const bool own = index == 0 ? got[3] == 0
                                            : cell.line < sheet_.palettes.size() &&
                                                  got == opaque(sheet_.palettes[cell.line][index]);
                covered = covered || !own;
                samples[r * 8 + c] = got;
            }
        }
        // Only changed cells get a baseline: the 64 sampled pixels, rows from the top, as the
        // sheet shows them.
        if (covered) cell.baseline = std::move(samples);
    }
    TRY(write_png(folder / sheet_.file, static_cast<std::uint32_t>(sheet_.width * scale_),
                  static_cast<std::uint32_t>(sheet_.height * scale_), pixels_));
    return sheet_;
}

std::vector<render::Tile> stage_tiles(std::span<const render::Tile> tiles,
                                      const std::optional<stage::tile_anim::TileAnimation>& animation) {
    std::vector<render::Tile> list(tiles.begin(), tiles.end());
    if (!animation) return list;
    struct Hash {
        std::size_t operator()(const render::Tile& tile) const noexcept {
            // This is 64-bit FNV-1a over the tile's bytes, with the standard offset basis and
            // prime.
            std::uint64_t hash = 0xcbf29ce484222325u;
            for (const std::uint8_t byte : tile.bytes) hash = (hash ^ byte) * 0x100000001b3u;
            return static_cast<std::size_t>(hash);
        }
    };
    // The set starts with the stage tiles. Animation tiles equal to one of them, or to an earlier
    // animation tile, are not added. Duplicates already in the stage list stay.
    std::unordered_set<render::Tile, Hash> seen(list.begin(), list.end());
    for (const auto* channels : {&animation->channels, &animation->second_channels}) {
        for (const auto& channel : *channels) {
            for (const auto& frame : channel.frames) {
                for (const auto& tile : frame.tiles) {
                    // Appended in first-seen order, after all stage tiles, so the stage tiles keep
                    // their positions on the sheets.
                    if (seen.insert(tile).second) list.push_back(tile);
                }
            }
        }
    }
    return list;
}

Result<void> export_template(rom::Image rom, stage::id::StageId stage, const fs::path& folder,
                             std::uint32_t scale) {
    TRY(check_scale(scale));
    const assets::StageAssets stage_assets = TRY(assets::StageAssets::load_stage(rom, stage));
    const assets::player_assets::PlayerAssets player = TRY(assets::player_assets::PlayerAssets::load(rom));
    const Art art{stage_assets.palettes, stage_tiles(stage_assets.tiles, stage_assets.effects.tile_animation),
                  player.frames};
    return export_art(art, stage, folder, scale);
}

Result<void> export_art(const Art& art, stage::id::StageId stage, const fs::path& folder, std::uint32_t scale) {
    TRY(check_scale(scale));
    Manifest manifest{MANIFEST_VERSION, PACK_NAME, {}, {}};
    // Only a folder made here is ever removed: an existing one is refused.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        return fail(fmt::format("choose a new export folder: {}", file_io::system_text(errno)));
    }
    NewFolder made(folder);
    std::string frames_text = "Player frame positions (original pixel coordinates):\n";
    TRY(player_sheets(art, folder, scale, manifest, frames_text));
    TRY(stage_sheets(art, folder, scale, manifest));
    TRY(file_io::write_whole(folder / "frames.txt", frames_text));
    TRY(file_io::write_whole(folder / "README.txt",
                             fmt::format(fmt::runtime(README), stage.round, stage.substage, stage.part, scale)));
    TRY(file_io::write_whole(folder / "pack.json", write_manifest(manifest)));
    // The folder is kept only after all five kinds of file are written; any earlier return removes
    // it.
    made.keep();
    return {};
}

}  // namespace art_pack::template_
