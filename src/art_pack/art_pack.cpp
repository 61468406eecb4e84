/*
 * Loads an art pack and serves its edited tiles at draw time. `load` opens the source, reads the
 * manifest and decodes each sheet, whose whole scale must fit the manifest's size. It compares
 * each cell's area with what the tile would show anyway, either its baseline or its palette
 * colours, and keeps only cells that differ. Those are stored as shared replacements keyed by tile
 * bytes and colour line: repeats that are equal collapse into one, while repeats that differ fail
 * the load. Decoded and kept bytes are both bounded, player art is loaded last, and the pack's
 * scale is the largest met.
 */
#include "art_pack/art_pack.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "art_pack/decoding.hpp"
#include "art_pack/source.hpp"
#include "art_pack/tile_text.hpp"
#include "base/try.hpp"

namespace art_pack {
namespace {

constexpr std::uint8_t LINE_COUNT = 4;

// What a cell shows when it was not painted over, one colour per native
// pixel in the tile's own orientation: the baseline when the cell has one,
// else the line's palette colours with index 0 transparent.
std::array<Rgba, 64> reference_of(const Cell& cell, const render::Tile& tile, const render::Palette& palette) {
    std::array<Rgba, 64> reference{};
    for (unsigned ny = 0; ny < 8; ++ny) {
        for (unsigned nx = 0; nx < 8; ++nx) {
            const unsigned n = ny * 8 + nx;
            if (cell.baseline) {
                reference[n] = (*cell.baseline)[n];
                continue;
            }
            const std::uint8_t index = tile.index(nx, ny);
            const render::Color color = palette[index];
            // Index 0 gets alpha 0 so it counts as transparent; every other index is opaque.
            reference[n] = {color.r, color.g, color.b, index == 0 ? std::uint8_t{0} : std::uint8_t{255}};
        }
    }
    return reference;
}

std::uint32_t packed(const Rgba& pixel) {
    std::uint32_t value = 0;
    // Puts the four channels in one word, so one comparison checks them all.
    std::memcpy(&value, pixel.data(), sizeof value);
    return value;
}

// Where the reference is transparent only the alpha counts.
bool matches(const Rgba& pixel, const Rgba& reference) {
    return packed(pixel) == packed(reference) || (pixel[3] == 0 && reference[3] == 0);
}

// The cell's picture in the tile's own orientation when it was painted over;
// nothing when it shows its tile as the tile looks anyway.
std::optional<std::vector<Rgba>> edited_picture(const DecodedPng& image, std::uint32_t s, const Cell& cell,
                                                const std::array<Rgba, 64>& reference) {
    // With scale 3, side is 24: output row 10 checks native row 10/3 = 3 (reference offset 24),
    // and column 17 checks native column 5.
    const std::size_t side = 8 * std::size_t{s};
    const std::size_t left = cell.x * s;
    const std::size_t top = cell.y * s;
    std::vector<Rgba> picture(side * side);
    bool edited = false;
    for (std::size_t r = 0; r < side; ++r) {
        // Flips read the sheet mirrored, so the stored picture and the reference rows (indexed by
        // r, not sy) stay in the tile's own orientation.
        const std::size_t sy = cell.flip_y ? side - 1 - r : r;
        const Rgba* row = image.pixels.data() + (top + sy) * image.width + left;
        const Rgba* expected = reference.data() + r / s * 8;
        Rgba* out = picture.data() + r * side;
        for (std::size_t c = 0; c < side; ++c) {
            out[c] = row[cell.flip_x ? side - 1 - c : c];
            // The short-circuit skips only the comparison; copying goes on so an edited picture is
            // complete.
            edited = edited || !matches(out[c], expected[c / s]);
        }
    }
    if (!edited) return std::nullopt;
    return picture;
}

bool inside(std::uint64_t at, std::uint64_t size) {
    // True when the 8 native pixels starting at `at` fit: at 8 in 16 passes (end 16), at 9 fails;
    // an overflowing sum fails too.
    const auto end = checked::add(at, 8);
    return end && *end <= size;
}

}  // namespace

std::size_t KeyHash::operator()(const Key& key) const noexcept {
    // Seeded with the colour line, then mixes the tile's bytes one 8-byte word at a time.
    std::uint64_t hash = 0x9E3779B97F4A7C15u ^ key.line;
    for (std::size_t i = 0; i < key.tile.bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.tile.bytes.data() + i, sizeof word);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
        hash ^= hash >> 32;
    }
    return static_cast<std::size_t>(hash);
}

Result<ArtPack> ArtPack::load(const std::filesystem::path& path) { return load(path, KEPT_BYTE_LIMIT); }

Result<ArtPack> ArtPack::load(const std::filesystem::path& path, std::uint64_t kept_byte_limit) {
    source::Source source = TRY(source::Source::open(path));
    const Manifest manifest = TRY(source.manifest());
    ArtPack pack;
    pack.name = manifest.name;
    std::uint64_t decoded_total = 0;
    std::uint64_t kept = 0;
    for (const Sheet& sheet : manifest.sheets) {
        const DecodedPng image = TRY(source.image(sheet.file));
        TRY(count_decoded(decoded_total, image));
        const auto s = image_scale(image, sheet.width, sheet.height);
        if (!s) return fail(fmt::format("{}: PNG must be 1..10 times the manifest dimensions in both axes", sheet.file));
        // A pack mixing scales reports its largest one.
        pack.scale = std::max(pack.scale, *s);
        for (const Cell& cell : sheet.cells) {
            const render::Tile tile = TRY(decode_tile(cell.tile));
            // Checked after `decode_tile`, so a malformed tile string is reported first.
            if (cell.line >= LINE_COUNT || !inside(cell.x, sheet.width) || !inside(cell.y, sheet.height)) {
                return fail(fmt::format("{}: cell outside sheet or invalid palette line", sheet.file));
            }
            if (cell.baseline && cell.baseline->size() != 64) return fail("cell baseline must contain 64 RGBA pixels");
            const render::Palette& palette = sheet.palettes[cell.line];
            auto picture = edited_picture(image, *s, cell, reference_of(cell, tile, palette));
            if (!picture) continue;
            auto replacement = std::make_shared<const Replacement>(Replacement{std::move(*picture), *s, palette});
            // Several cells can name the same tile and line; the first one stored wins.
            const auto [at, added] = pack.tiles_.try_emplace(Key{tile, cell.line}, replacement);
            if (!added) {
                // Compares the replacements' contents, not the pointers.
                if (*at->second == *replacement) continue;
                return fail(fmt::format(
                    "conflicting edits of shared tile {} on line {}; edit one occurrence or keep copies identical",
                    cell.tile, cell.line));
            }
            // Counted only for newly added entries, so equal repeats cost nothing.
            kept += replacement->pixels.size() * sizeof(Rgba);
            if (kept > kept_byte_limit) return fail("art pack exceeds 1 GiB of edited tile pictures");
        }
    }
    // Player images are given the sheets' decoded total, so both draw on the same decoding limit.
    pack.player_ = TRY(player::PlayerArt::load(source, manifest.player_frames, decoded_total));
    pack.scale = std::max(pack.scale, pack.player_.scale());
    return pack;
}

render::Art ArtPack::replacement(const render::Tile& tile, std::optional<std::uint8_t> line) const {
    // A missing line or an empty pack skips hashing the tile.
    if (!line || tiles_.empty()) return nullptr;
    const auto at = tiles_.find(Key{tile, *line});
    return at == tiles_.end() ? nullptr : at->second;
}

std::string describe(const ArtPack& pack) {
    return fmt::format("{} ({}x, {} tiles, {} player frames)", pack.name, pack.scale, pack.replacement_count(),
                       pack.player_frame_count());
}

}  // namespace art_pack
