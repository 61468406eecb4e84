#pragma once

// The software picture every screen draws into. Pixels stay indexed (which
// interned palette, which of its 16 colours) until the picture is read out, so
// CRAM writes part-way down the screen and fades act on what was already drawn.

#include "base/result.hpp"
#include "video/render/art.hpp"
#include "video/render/pixels.hpp"
#include "video/render/sat.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace render {

// The console picture: 320 by 224. Widescreen frames are wider, never taller.
inline constexpr std::size_t WIDTH = 320;
inline constexpr std::size_t HEIGHT = 224;
// The widescreen frame width of headless runs.
inline constexpr std::size_t WIDE_WIDTH = 398;
// Interned palettes per frame before the frame is baked to direct colours.
inline constexpr std::size_t SLOT_LIMIT = 256;
// CRAM nibble steps in a complete fade (colours use the even nibbles 0..14).
inline constexpr std::uint8_t FADE_STEPS = 14;
// What the encoded high-resolution art and its tints may hold before the
// next clear drops them.
inline constexpr std::size_t ART_CACHE_BYTES = std::size_t{64} << 20;

// How a draw call names a palette: a CRAM line (0..3) holding these colours at
// the top of the frame, which follows later writes of that line and fades, or a
// fixed palette of the system's own, which follows fades only. A plain palette
// converts to `Fixed`. The colours are held by value.
class PaletteRef {
public:
    static PaletteRef Cram(std::uint8_t line, const Palette& colors) { return PaletteRef(colors, line); }
    static PaletteRef Fixed(const Palette& colors) { return PaletteRef(colors, std::nullopt); }

    PaletteRef() = default;
    PaletteRef(const Palette& colors) : colors_(colors) {}  // NOLINT: implicit on purpose

    const Palette& colors() const { return colors_; }
    // The CRAM line, absent for a fixed palette.
    std::optional<std::uint8_t> cram_line() const { return cram_; }

private:
    PaletteRef(const Palette& colors, std::optional<std::uint8_t> cram) : colors_(colors), cram_(cram) {}

    Palette colors_{};
    std::optional<std::uint8_t> cram_;
};

// The palettes that bits 13-14 of a tile attribute word select.
using Lines = std::array<PaletteRef, 4>;

// One CRAM line write during the frame: from display line `line` down, CRAM
// line `cram_line` holds `colors`.
struct CramChange {
    std::size_t line = 0;
    std::uint8_t cram_line = 0;
    Palette colors{};
};

// One interned palette of a frame: its position in the frame's slot list.
using Slot = std::uint32_t;

// One plane sample for the filtered writers: a slot and a colour index.
struct Sample {
    Slot slot = 0;
    std::uint8_t index = 0;
};

// A palette fade as the cartridge runs it ($5EA in, $67A out): every update
// moves every CRAM nibble one step.
struct Fade {
    enum class Kind : std::uint8_t { Out, In };

    // `step` decrements applied: 0 leaves the colours, 14 is black.
    static constexpr Fade Out(std::uint8_t step) { return Fade{Kind::Out, step}; }
    // `step` increments from black: 0 is black, 14 is the palette.
    static constexpr Fade In(std::uint8_t step) { return Fade{Kind::In, step}; }

    Kind kind = Kind::Out;
    std::uint8_t step = 0;

    // One more update, held at FADE_STEPS.
    Fade& advance();
    bool finished() const { return step >= FADE_STEPS; }
    // The 8-bit channel value `v` after this fade.
    std::uint8_t channel(std::uint8_t v) const;
    // `channel` for every value 0..255.
    std::array<std::uint8_t, 256> table() const;

    bool operator==(const Fade&) const = default;
};

// A console colour word 0000 BBB0 GGG0 RRR0 in RGB, 255/7 per level.
Color orrisk_color(std::uint16_t word);
// Four CRAM lines of colour words as palettes.
std::array<Palette, 4> cram_palettes(const std::array<std::array<std::uint16_t, 16>, 4>& words);
// `Cram` with line n and palette n, n = 0..3.
Lines cram_lines(const std::array<Palette, 4>& palettes);
// The cartridge's $6E8: each of the three colour nibbles one unit toward the
// target's nibble.
std::uint16_t fade_step(std::uint16_t current, std::uint16_t target);
// Each of the three colour nibbles one colour level (2, or the rest of the
// way when closer) toward the target's nibble: seven steps take any colour to
// any other, as the ending's timed fades need.
std::uint16_t fade_level_step(std::uint16_t current, std::uint16_t target);

class Frame;

// The plane renderer's writer for one display line of a frame without an art
// pack: cells are written as `Frame::index_pixel` writes them, except that
// index 0 is transparent (the line clip, `behind` and the priority marks
// applied), with the line's clip and checks made once. Valid until the
// frame's next call.
class PlaneLine {
public:
    // `count` pixels of a tile row word (`Tile::row_word`) from its pixel
    // `first` (first + count <= 8) at screen X `x`, as colour indices of
    // `slot`, clipped to the frame. Defined in render/row.hpp.
    void cell(std::int64_t x, std::uint64_t row, unsigned first, unsigned count, Slot slot);
    // `cell` for pixels already clipped to the frame: the `count` (at most 8)
    // low bytes of `row` at frame column `column`. Defined in render/row.hpp.
    void clipped(std::size_t column, std::uint64_t row, unsigned count, Slot slot);
    // A line composed elsewhere: `entries` holds one entry for each of the
    // frame's columns, an entry whose colour index is 0 leaving the pixel
    // below, written as `clipped` writes. False, writing nothing, while
    // written pixels take a mark that later writes of the same line would
    // have to go behind. Defined in render/row.hpp.
    bool entries(const std::uint32_t* entries);
    // The line's entries for a writer that composes in place, one a frame
    // column: none unless no pixel of the line is marked and written pixels
    // take no mark, so that writes need neither look at nor change the
    // marks. Defined in render/row.hpp.
    std::uint32_t* unmarked();
    std::size_t width() const { return static_cast<std::size_t>(width_); }

private:
    friend class Frame;
    PlaneLine(std::uint32_t* pixels, std::uint8_t* high, std::int64_t origin, std::int64_t width, bool behind,
              bool mark)
        : pixels_(pixels), high_(high), origin_(origin), width_(width), behind_(behind),
          mark_(static_cast<std::uint8_t>(mark)) {}

    std::uint32_t* pixels_;
    std::uint8_t* high_;
    std::int64_t origin_;
    std::int64_t width_;
    bool behind_;
    std::uint8_t mark_;
};

class Frame {
public:
    // Desktop preference read by the plane renderer: filtered sampling for
    // wave effects. Off in new frames and in headless runs.
    bool smooth_wave_effects = false;

    // A frame `width` pixels wide and 224 high, all direct black. Stops the
    // program unless 320 <= width <= 2147483647.
    explicit Frame(std::size_t width = WIDTH);

    std::size_t width() const { return width_; }
    std::int32_t origin_x() const { return origin_x_; }

    // --- High-resolution art. With a pack the frame keeps a second picture,
    // enlarged by the output scale, where replaced tiles show their art; the
    // native picture, `rgb` and `checksum` never see it.

    // Installs the pack (null removes it): the art cache is dropped, the
    // enlarged picture made at the pack's scale (or removed), and the frame
    // cleared to black.
    void set_art_pack(std::shared_ptr<const ArtSource> pack);
    const std::shared_ptr<const ArtSource>& art_pack() const { return art_pack_; }
    // Resamples the art at `scale` (clamped to 1..the pack's scale) and clears
    // the frame; false, changing nothing, without a pack or when the scale
    // stays the same.
    bool set_output_scale(std::size_t scale);
    std::size_t output_scale() const { return hd_ ? hd_->scale : 1; }
    // Bytes accounted to the encoded art (12 per texel, 1 per texel row),
    // against ART_CACHE_BYTES together with 48 per tint.
    std::size_t art_cache_bytes() const { return art_cache_bytes_; }
    std::size_t output_width() const { return width_ * output_scale(); }
    std::size_t output_height() const { return HEIGHT * output_scale(); }

    // Interns a palette: the newest slot with the same CRAM line and colours,
    // or a new one (baking the frame first when SLOT_LIMIT slots exist).
    Slot slot(const PaletteRef& palette);
    std::size_t slot_count() const { return slots_.size(); }

    // Records a CRAM line write; it recolours pixels of that line drawn before
    // or after this call, from its display line down.
    void change_cram_line(const CramChange& change);

    // The native picture: width x 224 x 3 bytes, RGB, row-major; resolved on
    // first use and cached until the next write.
    std::span<const std::uint8_t> rgb() const;
    // What the desktop and captures show: with a pack the enlarged picture
    // (output_width x output_height x 3 bytes), else the native one.
    std::span<const std::uint8_t> presentation_rgb() const;
    // FNV-1a 64 of the native picture.
    std::uint64_t checksum() const;
    // "P6\n{w} {h}\n255\n" then the presentation picture.
    Result<void> write_ppm(std::ostream& out) const;

    // --- Drawing. Coordinates are the console's 320-pixel screen space; the
    // frame adds `origin_x` to X.

    // Every pixel becomes `color`; slots, blends, CRAM changes and priority
    // marks are emptied. Marking, behind, the line clip and the origin stay.
    void clear(Color color);
    // The console's backdrop: black, then every pixel colour `index` of the
    // palette, as an indexed colour that follows CRAM changes and fades.
    void clear_backdrop(const PaletteRef& palette, std::uint8_t index);

    // On while high-priority sprites are drawn: writes mark their pixels.
    void mark_high_sprites(bool on) { marking_ = on; }
    // On while high-priority plane cells are drawn: writes skip marked pixels.
    void behind_high_sprites(bool on) { behind_ = on; }
    // Drops every write from display line `line` down (none: no clip).
    void clip_lines(std::optional<std::size_t> line);

    void pixel(std::int32_t x, std::int32_t y, Color color);
    // `pixel` for a run of colours packed 0xRRGGBB (bits 24-31 ignored) from
    // (x, y) rightwards, clipped once.
    void direct_pixels(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> rgb);
    // Colour `index` of the slot; index 0 is a colour here, not transparency.
    void index_pixel(std::int32_t x, std::int32_t y, Slot slot, std::uint8_t index);
    // `index_pixel` for a run of colour indices from (x, y) rightwards, clipped
    // once; index 0 is a colour here too.
    void index_pixels(std::int32_t x, std::int32_t y, Slot slot, std::span<const std::uint8_t> indices);
    // Colour `index` of the slot on `count` pixels from (x, y) rightwards, as
    // `index_pixel` writes them, clipped once.
    void index_fill(std::int32_t x, std::int32_t y, std::int64_t count, Slot slot, std::uint8_t index);
    // A direct-colour rectangle. Ignores the line clip and priority.
    void rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color);
    void tile(const Tile& tile, const PaletteRef& palette, std::int32_t x, std::int32_t y, Flip flip = {});
    void tile_slot(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, Flip flip = {});

    // One bilinear plane sample. An absent sample keeps what lies below.
    void filtered_pixel(std::int32_t x, std::int32_t y, const std::array<std::optional<Sample>, 4>& samples,
                        const std::array<float, 4>& weights);
    // A run of horizontally filtered plane pixels for a smooth wave: the nine
    // samples cover one tile row from `source_x` and the next tile's first pixel.
    void filtered_horizontal_span(std::int32_t x, std::int32_t y, float offset, std::int32_t source_x,
                                  const std::array<std::optional<Sample>, 9>& samples, std::size_t run);

    // --- The plane renderer's line writer while the frame has no pack: none
    // for a line outside the frame or past the line clip.
    std::optional<PlaneLine> plane_line(std::int32_t y);

    // --- The plane renderer's writers while the frame has a pack.

    // One native scanline run of a plane cell: `run` pixels from screen
    // (x, y) showing tile columns `first`.. of tile row `row`, both counted
    // before the flips; replaced art fills the enlarged picture.
    void hd_tile_run(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, unsigned first, unsigned row,
                     std::size_t run, Flip flip);
    // One physical scanline span of a plane cell: from physical (x, y) (x
    // counted from the 320-pixel screen's left edge, scaled), one sample
    // position (u, v) in tile pixels per physical pixel, all inside the tile.
    // `sample_at(i)` gives the i-th of `count`; the physical pixels on native
    // pixels also write the native picture.
    template <class SampleAt>
    void hd_tile_span(const Tile& tile, Slot slot, std::int64_t x, std::int64_t y, std::size_t count,
                      SampleAt&& sample_at, Flip flip);
    void hd_tile_span(const Tile& tile, Slot slot, std::int64_t x, std::int64_t y,
                      std::span<const std::array<float, 2>> samples, Flip flip);

    // --- Widescreen origin.
    std::int32_t view_left() const;
    std::int32_t view_right() const;
    // Centres the 320-pixel screen (menus, HUD, every non-world screen).
    void center_content();
    // The visible screen-space range (left, left + width) of a frame `width`
    // wide over a world `world_width` pixels wide with the console camera at
    // `camera_x`.
    static std::pair<std::int32_t, std::int32_t> world_view(std::size_t width, std::int32_t camera_x,
                                                            std::int32_t world_width);
    // Aligns the origin to the stage: drawing only, never the simulation.
    void align_world(std::int32_t camera_x, std::int32_t world_width);
    // How far the centre of the widened view is from the console's camera.
    std::int32_t world_camera_delta() const;

    // --- Sprite table. While it records, sprites are kept in painter's order
    // and drawn by `draw_sprite_table` after `end_sprite_table` worked out the
    // console's X-0 line masks; otherwise they are drawn at once.

    // Empties the table and starts recording.
    void begin_sprite_table();
    bool recording_sprites() const { return sat_.recording; }
    // Records one sprite (tiles copied, with the palette's colours and the
    // current priority marking and line clip), or draws it at once.
    void sprite(const HwSprite& sprite, const PaletteRef& palette, std::span<const SpriteCell> cells);
    // `sprite` with an optional high-resolution replacement per cell (null:
    // none); `art` is empty or as long as `cells`. Used by the player frames.
    void sprite_art(const HwSprite& sprite, const PaletteRef& palette, std::span<const SpriteCell> cells,
                    std::span<const Art> art);
    // Entries recorded so far; callers note it to split the table into ranges.
    std::size_t sprite_count() const { return sat_.entries.size(); }
    // The sprite table as recorded, for inspection.
    const sat::Sat& sprite_table() const { return sat_; }
    // An outline among the sprites while recording, else `rect` at once.
    void overlay_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Color color);
    // Stops recording and applies the line masks.
    void end_sprite_table();
    // Draws entries [first, last) with their masks, priority and line clip, and
    // the overlays recorded among them. Ranges lie within 0..sprite_count().
    void draw_sprite_table(std::size_t first, std::size_t last);

    // --- Fades.
    // Fades everything drawn so far; what is drawn later is not faded.
    void fade(const Fade& fade);

private:
    friend class PlaneLine;

    struct SlotPalette {
        Palette colors{};
        std::optional<std::uint8_t> cram;
    };
    struct PixelBlend {
        std::array<std::uint32_t, 4> entries{};
        std::array<float, 4> weights{};
    };
    // A texel of art in its own colour, shown recoloured by how the palette
    // colour it was matched to (`entry`, painted as `reference`) differs now.
    struct PixelTint {
        Color color{};
        Color reference{};
        std::uint32_t entry = 0;
        bool operator==(const PixelTint&) const = default;
    };
    struct TintHash {
        std::size_t operator()(const PixelTint& t) const noexcept;
    };
    // One texel of encoded art: a pixel entry and its alpha.
    struct Texel {
        std::uint32_t entry = 0;
        std::uint8_t alpha = 0;
    };
    // A replacement encoded for one slot at one scale: (8 * scale)^2 texels.
    struct EncodedArt {
        std::size_t scale = 1;
        std::vector<Texel> pixels;
        std::vector<std::uint32_t> values;  // the entries alone, for straight copies
        // Per texel row: 255 all opaque, 0 all transparent, 128 otherwise.
        std::vector<std::uint8_t> row_alpha;
    };
    struct ArtKey {
        const Replacement* art = nullptr;
        Slot slot = 0;
        std::size_t scale = 1;
        bool operator==(const ArtKey&) const = default;
    };
    struct ArtKeyHash {
        std::size_t operator()(const ArtKey& k) const noexcept;
    };
    // The encoding keeps its replacement alive, so the address in its key
    // cannot name another picture while it is cached.
    struct CachedArt {
        Art art;
        std::shared_ptr<const EncodedArt> encoded;
    };
    // The enlarged picture: `scale` x `scale` physical pixels per native one,
    // with priority marks of their own.
    struct Hd {
        std::size_t scale = 1;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint8_t> high;
        mutable std::vector<std::uint8_t> rgb;
        mutable bool rgb_valid = false;
    };

    // Empties slots, blends, CRAM changes, priority marks and the sprite
    // table, and fills every native and enlarged pixel with `entry`.
    void reset(std::uint32_t entry);
    void invalidate() {
        rgb_valid_ = false;
        if (hd_) hd_->rgb_valid = false;
    }
    // A write subject to the line clip and priority. With an HD buffer the
    // enlarged block is written here too; `put_native` never touches it.
    void put(std::size_t index, std::uint32_t entry) {
        put_native(index, entry);
        if (hd_ && index < end_) put_hd_block(index, entry);
    }
    void put_native(std::size_t index, std::uint32_t entry) {
        if (index >= end_ || (behind_ && high_[index])) return;
        pixels_[index] = entry;
        high_[index] = marking_;
    }
    // Entries `base | index` for the non-zero indices among the first `count`
    // (at most 8) of a row word from `dst` on, as `put_native` writes them
    // before the line clip: pixels whose mark is set are skipped when
    // `behind`, and written ones take `mark`. Defined in render/row.hpp.
    static void write_row(std::uint32_t* dst, std::uint8_t* high, std::uint64_t word, std::size_t count,
                          std::uint32_t base, bool behind, std::uint8_t mark);
    // `row_mask` bit dy shows screen row dy of the tile (after flipping).
    void tile_rows(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, Flip flip, std::uint8_t row_mask) {
        tile_rows_with_art(tile, slot, x, y, flip, row_mask, nullptr);
    }
    // `tile_rows` with the replacement art the caller gives for this tile.
    void tile_rows_with_art(const Tile& tile, Slot slot, std::int32_t x, std::int32_t y, Flip flip,
                            std::uint8_t row_mask, const Art& art);
    // Column x + origin_x, saturated to 32 bits.
    std::int64_t column(std::int32_t x) const;
    // A run of `count` direct entries from (x, y), clipped once; `entry_at(i)`
    // gives the i-th.
    template <class EntryAt>
    void direct_run(std::int32_t x, std::int32_t y, std::size_t count, EntryAt entry_at);
    // The pixel index of screen position (x, y), none outside the frame.
    std::optional<std::size_t> pixel_at(std::int32_t x, std::int32_t y) const;
    std::uint32_t add_blend(const PixelBlend& blend);

    void resolve_pixels(std::span<const std::uint32_t> entries, std::size_t row_width, std::size_t scale,
                        std::vector<std::uint8_t>& out) const;
    void resolve() const;
    void resolve_hd() const;
    // A blend, a tint or an entry outside the colour table of the last
    // `resolve_pixels`.
    Color resolve_entry(std::uint32_t e) const;
    // Every tint against the colour table as it stands.
    void resolve_tints() const;
    void bake(const std::array<std::uint8_t, 256>& map);

    // --- High-resolution art (the enlarged picture exists).
    void put_hd_block(std::size_t index, std::uint32_t entry);
    // The pack's art for `tile` drawn with `slot`: none for a fixed palette.
    Art replacement(const Tile& tile, Slot slot) const;
    void reset_art_cache();
    // A fade shifted the slot numbers the cache names, or it outgrew its budget.
    bool art_cache_expired() const;
    // `art` encoded for `slot` at `scale`, from the cache or built now.
    const EncodedArt& replacement_entries(Slot slot, const Art& art, std::size_t scale);
    std::uint32_t tint_entry(const PixelTint& tint);
    // One texel at an index of the enlarged picture.
    void put_hd_at(std::size_t index, Texel texel);
    // A run of opaque entries from an index, clipped by the caller.
    void copy_hd_opaque(std::size_t index, std::span<const std::uint32_t> entries);
    // A replaced tile's art at screen (x, y), rows as `tile_rows_with_art`.
    void art_tile_rows(const Art& art, Slot slot, std::int32_t x, std::int32_t y, Flip flip, std::uint8_t row_mask);

    std::size_t width_;
    std::int32_t origin_x_;
    std::vector<std::uint32_t> pixels_;
    std::vector<PixelBlend> blends_;
    std::vector<SlotPalette> slots_;
    std::vector<CramChange> changes_;
    std::vector<std::uint8_t> high_;
    bool marking_ = false;
    bool behind_ = false;
    std::size_t end_;
    mutable std::vector<std::uint8_t> rgb_;
    mutable bool rgb_valid_ = false;
    // Scratch colour table of `resolve`, kept to avoid allocating per picture.
    mutable std::vector<Color> table_;
    // Scratch: `table_` with each colour packed for one 4-byte store.
    mutable std::vector<std::uint32_t> packed_table_;
    // Scratch: each tint's colour against `table_`.
    mutable std::vector<Color> tint_colors_;
    sat::Sat sat_;
    std::shared_ptr<const ArtSource> art_pack_;
    std::optional<Hd> hd_;
    std::vector<PixelTint> tints_;
    std::unordered_map<PixelTint, std::uint32_t, TintHash> tint_entries_;
    std::unordered_map<ArtKey, CachedArt, ArtKeyHash> art_entries_;
    std::size_t art_cache_bytes_ = 0;
    bool art_cache_dirty_ = false;
};

}  // namespace render
