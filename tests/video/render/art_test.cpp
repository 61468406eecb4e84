// High-resolution art in the frame: the enlarged picture, how art texels
// follow palettes, CRAM changes and fades, priority, the art cache, and the
// plane span writer against pixel-by-pixel sampling.

#include "video/render.hpp"
#include "video/render/entry.hpp"
#include "video/render/hd_span.hpp"
#include "video/render/row.hpp"

#include "support/video/frame_probe.hpp"
#include "support/video/tile_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using render::Color;
using render::Flip;
using render::Frame;
using render::Palette;
using render::PaletteRef;
using render::Rgba;
using render::Tile;
using support::at;

constexpr Color BLACK{0, 0, 0};
constexpr Color GREY{100, 100, 100};

// Colours far apart, none black: colour i is (16 i, 128, 255 − 16 i).
Palette spread() {
    Palette p{};
    for (unsigned i = 0; i < 16; ++i) {
        p[i] = Color{static_cast<std::uint8_t>(16 * i), 128, static_cast<std::uint8_t>(255 - 16 * i)};
    }
    return p;
}

Tile solid(std::uint8_t index) {
    Tile t;
    t.bytes.fill(static_cast<std::uint8_t>(index << 4 | index));
    return t;
}

// Index (x + 2y) % 15 + 1 at (x, y), except a transparent pixel at (1, 0).
Tile pattern() {
    Tile t;
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            const unsigned v = (x == 1 && y == 0) ? 0 : (x + 2 * y) % 15 + 1;
            auto& byte = t.bytes[4 * y + x / 2];
            byte = static_cast<std::uint8_t>((x & 1) ? (byte & 0xF0) | v : (byte & 0x0F) | (v << 4));
        }
    }
    return t;
}

Rgba rgba(Color c, std::uint8_t alpha = 255) { return {c.r, c.g, c.b, alpha}; }

Color hd_at(const Frame& f, std::size_t x, std::size_t y) {
    const auto rgb = f.presentation_rgb();
    const std::size_t i = 3 * (y * f.output_width() + x);
    return Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Every texel its own colour, none of them in `spread` (so each is a tint
// that shows its own colour while the palette is the one it was painted
// against).
Rgba own_colour(std::size_t x, std::size_t y) {
    return {static_cast<std::uint8_t>(7 * x + 3), static_cast<std::uint8_t>(7 * y + 5), 201, 255};
}

TEST(HdFrame, OutputScaleFollowsThePackAndResamplesTheArt) {
    const Palette pal = spread();
    auto art = std::make_shared<support::TileArt>(3);
    art->add(solid(5), 0, support::painted(3, pal, own_colour));
    Frame f;
    f.set_art_pack(art);
    EXPECT_EQ(f.art_pack(), art);
    EXPECT_EQ(f.output_scale(), 3u);
    EXPECT_EQ(f.output_width(), 960u);
    EXPECT_EQ(f.output_height(), 672u);
    EXPECT_EQ(f.presentation_rgb().size(), 960u * 672u * 3u);

    // Output scale 2: the scale-3 art sampled nearest-neighbour into 16 x 16.
    EXPECT_TRUE(f.set_output_scale(2));
    f.tile(solid(5), PaletteRef::Cram(0, pal), 8, 8);
    for (std::size_t y = 0; y < 16; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            const Rgba t = own_colour(x * 3 / 2, y * 3 / 2);
            ASSERT_EQ(hd_at(f, 16 + x, 16 + y), (Color{t[0], t[1], t[2]})) << x << "," << y;
        }
    }
    // The native picture knows nothing of the art.
    EXPECT_EQ(at(f, 8, 8), pal[5]);

    // The same scale again changes nothing, not even the picture.
    EXPECT_FALSE(f.set_output_scale(2));
    EXPECT_EQ(hd_at(f, 16, 16), (Color{3, 5, 201}));
    // Above the pack's scale: clamped to it, and the frame is cleared.
    EXPECT_TRUE(f.set_output_scale(5));
    EXPECT_EQ(f.output_scale(), 3u);
    EXPECT_EQ(hd_at(f, 24, 24), BLACK);
    EXPECT_EQ(at(f, 8, 8), BLACK);
    EXPECT_TRUE(f.set_output_scale(0));
    EXPECT_EQ(f.output_scale(), 1u);

    f.set_art_pack(nullptr);
    EXPECT_EQ(f.art_pack(), nullptr);
    EXPECT_FALSE(f.set_output_scale(2));
    EXPECT_EQ(f.output_scale(), 1u);
    EXPECT_EQ(f.presentation_rgb().size(), f.rgb().size());
}

TEST(HdFrame, ArtTexelsFollowCramChangesExactlyOrProportionally) {
    const Palette pal = spread();
    const Color near{static_cast<std::uint8_t>(pal[5].r + 3), static_cast<std::uint8_t>(pal[5].g - 2),
                     static_cast<std::uint8_t>(pal[5].b + 1)};
    // Columns of the scale-2 art, four texels each: the reference colour, a
    // colour near it, fully transparent, the reference colour half covering.
    const auto texel = [&](std::size_t x, std::size_t) -> Rgba {
        switch (x / 4) {
        case 0: return rgba(pal[5]);
        case 1: return rgba(near);
        case 2: return rgba(pal[9], 0);
        default: return rgba(pal[5], 128);
        }
    };
    auto art = std::make_shared<support::TileArt>(2);
    art->add(solid(5), 0, support::painted(2, pal, texel));
    Frame f;
    f.set_art_pack(art);
    f.clear(GREY);
    f.tile(solid(5), PaletteRef::Cram(0, pal), 0, 0);
    // A fixed palette never takes art, nor does a line the pack has none for.
    f.tile(solid(5), PaletteRef::Fixed(pal), 8, 0);
    f.tile(solid(5), PaletteRef::Cram(1, pal), 16, 0);
    Palette changed = pal;
    changed[5] = Color{200, 40, 90};
    f.change_cram_line({4, 0, changed});

    for (std::size_t y = 0; y < 16; ++y) {
        const Color live = y < 8 ? pal[5] : changed[5];
        const Color tinted{static_cast<std::uint8_t>(near.r * live.r / pal[5].r),
                           static_cast<std::uint8_t>(near.g * live.g / pal[5].g),
                           static_cast<std::uint8_t>(near.b * live.b / pal[5].b)};
        for (std::size_t x = 0; x < 4; ++x) {
            EXPECT_EQ(hd_at(f, x, y), live) << y;
            EXPECT_EQ(hd_at(f, 4 + x, y), tinted) << y;
            EXPECT_EQ(hd_at(f, 8 + x, y), GREY) << y;
            const Color half = hd_at(f, 12 + x, y);
            EXPECT_NEAR(half.r, (live.r + GREY.r) / 2.0, 1.0) << y;
            EXPECT_NEAR(half.g, (live.g + GREY.g) / 2.0, 1.0) << y;
            EXPECT_NEAR(half.b, (live.b + GREY.b) / 2.0, 1.0) << y;
        }
        // Fixed: no art and untouched by the change; line 1: no art for it.
        for (std::size_t x = 16; x < 48; ++x) EXPECT_EQ(hd_at(f, x, y), pal[5]) << x << "," << y;
        // The native tile shows colour 5 throughout.
        EXPECT_EQ(at(f, 4, y / 2), live);
    }
}

TEST(HdFrame, ArtTexelsFollowTheTileFlips) {
    const Palette pal = spread();
    auto art = std::make_shared<support::TileArt>(2);
    art->add(solid(5), 0, support::painted(2, pal, own_colour));
    for (const Flip flip : {Flip{false, false}, Flip{true, false}, Flip{false, true}, Flip{true, true}}) {
        Frame f;
        f.set_art_pack(art);
        f.tile(solid(5), PaletteRef::Cram(0, pal), 3, 2, flip);
        for (std::size_t y = 0; y < 16; ++y) {
            for (std::size_t x = 0; x < 16; ++x) {
                const Rgba t = own_colour(flip.x ? 15 - x : x, flip.y ? 15 - y : y);
                ASSERT_EQ(hd_at(f, 6 + x, 4 + y), (Color{t[0], t[1], t[2]})) << flip.x << flip.y;
            }
        }
    }
}

TEST(HdFrame, ArtDrawnBehindHighSpritesLeavesTheirTexels) {
    const Palette pal = spread();
    auto art = std::make_shared<support::TileArt>(2);
    art->add(solid(5), 0, support::painted(2, pal, [&](std::size_t, std::size_t) { return rgba(pal[9]); }));
    for (const bool run : {false, true}) {
        Frame f;
        f.set_art_pack(art);
        const render::Slot slot = f.slot(PaletteRef::Cram(0, pal));
        f.mark_high_sprites(true);
        f.tile_slot(solid(7), slot, 0, 0);
        f.mark_high_sprites(false);
        f.behind_high_sprites(true);
        if (run) {
            for (unsigned row = 0; row < 8; ++row) f.hd_tile_run(solid(5), slot, 4, static_cast<std::int32_t>(row), 0, row, 8, {});
        } else {
            f.tile_slot(solid(5), slot, 4, 0);
        }
        f.behind_high_sprites(false);
        for (std::size_t y = 0; y < 16; ++y) {
            EXPECT_EQ(hd_at(f, 15, y), pal[7]) << run;
            EXPECT_EQ(hd_at(f, 16, y), pal[9]) << run;
            EXPECT_EQ(hd_at(f, 23, y), pal[9]) << run;
        }
        EXPECT_EQ(at(f, 7, 3), pal[7]);
        EXPECT_EQ(at(f, 8, 3), pal[5]);
    }
}

TEST(HdFrame, AFadeRecoloursTheArtAndDropsItsCacheAtTheNextClear) {
    const Palette pal = spread();
    const Color near{static_cast<std::uint8_t>(pal[5].r + 3), static_cast<std::uint8_t>(pal[5].g - 2),
                     static_cast<std::uint8_t>(pal[5].b + 1)};
    auto art = std::make_shared<support::TileArt>(2);
    art->add(solid(5), 0,
             support::painted(2, pal, [&](std::size_t x, std::size_t) { return rgba(x < 8 ? pal[5] : near); }));
    Frame f;
    f.set_art_pack(art);
    constexpr std::size_t ONE = 12 * 16 * 16 + 16;
    EXPECT_EQ(f.art_cache_bytes(), 0u);
    f.tile(solid(5), PaletteRef::Cram(0, pal), 0, 0);
    EXPECT_EQ(f.art_cache_bytes(), ONE);
    // Kept across pictures, and reused.
    f.clear(BLACK);
    f.tile(solid(5), PaletteRef::Cram(0, pal), 0, 0);
    EXPECT_EQ(f.art_cache_bytes(), ONE);

    const render::Fade fade = render::Fade::Out(6);
    f.fade(fade);
    const Color faded{fade.channel(pal[5].r), fade.channel(pal[5].g), fade.channel(pal[5].b)};
    EXPECT_EQ(at(f, 0, 0), faded);
    EXPECT_EQ(hd_at(f, 0, 0), faded);
    EXPECT_EQ(hd_at(f, 15, 15), (Color{static_cast<std::uint8_t>(near.r * faded.r / pal[5].r),
                                       static_cast<std::uint8_t>(near.g * faded.g / pal[5].g),
                                       static_cast<std::uint8_t>(near.b * faded.b / pal[5].b)}));
    // Drawn after the fade: encoded again for the unfaded slot.
    f.tile(solid(5), PaletteRef::Cram(0, pal), 8, 0);
    EXPECT_EQ(hd_at(f, 16, 0), pal[5]);
    EXPECT_EQ(f.art_cache_bytes(), 2 * ONE);
    f.clear(BLACK);
    EXPECT_EQ(f.art_cache_bytes(), 0u);
    f.tile(solid(5), PaletteRef::Cram(0, pal), 0, 0);
    EXPECT_EQ(hd_at(f, 0, 0), pal[5]);
    EXPECT_EQ(f.art_cache_bytes(), ONE);
}

// A tint names the slot of the palette colour its texel was matched to, and
// tints outlive the picture they were made in, with the encoded art. A later
// picture may hold fewer slots: a tint whose slot it lacks resolves against
// black, every channel 0, whether or not its reference has that channel.
TEST(HdFrame, ATintWhoseSlotThePictureLacksResolvesToBlack) {
    const Palette pal = spread();
    // Near colour 5 (no reference channel 0) and near colour 0 (reference red 0).
    const Color near5{static_cast<std::uint8_t>(pal[5].r + 3), static_cast<std::uint8_t>(pal[5].g - 2),
                      static_cast<std::uint8_t>(pal[5].b + 1)};
    const Color near0{static_cast<std::uint8_t>(pal[0].r + 2), static_cast<std::uint8_t>(pal[0].g - 1),
                      static_cast<std::uint8_t>(pal[0].b - 2)};
    ASSERT_EQ(pal[0].r, 0);
    auto art = std::make_shared<support::TileArt>(2);
    art->add(solid(5), 0, support::painted(2, pal, [&](std::size_t x, std::size_t) { return rgba(x < 8 ? near5 : near0); }));
    const auto other = [&](std::uint8_t k) {
        Palette p = pal;
        p[5] = Color{k, k, k};
        return PaletteRef::Cram(1, p);
    };
    // The art's two tints, first seen left to right, written straight into
    // native line 100 at columns 0 and 1 as the plane line writer takes entries.
    const auto show_tints = [](Frame& f) {
        auto line = f.plane_line(100);
        ASSERT_TRUE(line);
        std::uint32_t* pixels = line->unmarked();
        ASSERT_NE(pixels, nullptr);
        pixels[0] = render::entry::TINT | 0;
        pixels[1] = render::entry::TINT | 1;
    };

    Frame f;
    f.set_art_pack(art);
    f.clear(GREY);
    for (std::uint8_t k = 0; k < 3; ++k) f.slot(other(k));
    f.tile(solid(5), PaletteRef::Cram(0, pal), 0, 0);
    ASSERT_EQ(f.slot_count(), 4u);
    EXPECT_EQ(hd_at(f, 0, 0), near5);
    EXPECT_EQ(hd_at(f, 15, 0), near0);
    // While slot 3 holds the colours they were matched to, both tints show
    // their texels' own colours.
    show_tints(f);
    EXPECT_EQ(at(f, 0, 100), near5);
    EXPECT_EQ(at(f, 1, 100), near0);
    const std::size_t cached = f.art_cache_bytes();

    // The next picture keeps the art and its tints but interns one slot.
    f.clear(GREY);
    EXPECT_EQ(f.art_cache_bytes(), cached);
    f.slot(PaletteRef::Cram(0, pal));
    ASSERT_EQ(f.slot_count(), 1u);
    show_tints(f);
    EXPECT_EQ(at(f, 0, 100), BLACK);
    EXPECT_EQ(at(f, 1, 100), BLACK);

    // Once the picture holds a slot 3 again, the tints follow its colours.
    for (std::uint8_t k = 0; k < 2; ++k) f.slot(other(k));
    Palette brighter = pal;
    brighter[5] = Color{static_cast<std::uint8_t>(2 * pal[5].r), pal[5].g, pal[5].b};
    f.slot(PaletteRef::Cram(0, brighter));
    ASSERT_EQ(f.slot_count(), 4u);
    show_tints(f);
    EXPECT_EQ(at(f, 0, 100), (Color{static_cast<std::uint8_t>(2 * near5.r), near5.g, near5.b}));
    EXPECT_EQ(at(f, 1, 100), near0);
}

TEST(HdFrame, TheArtCacheOutlivesPicturesUntilItsBudgetIsSpent) {
    // Scale 10: one encoding accounts 12 x 6400 + 80 bytes; 872 of them fit
    // in 64 MiB, 873 do not. Each (tile, slot) pair is one encoding.
    constexpr std::size_t ONE = 12 * 80 * 80 + 80;
    static_assert(872 * ONE <= render::ART_CACHE_BYTES && 873 * ONE > render::ART_CACHE_BYTES);
    auto art = std::make_shared<support::TileArt>(10);
    for (std::uint8_t t = 1; t <= 4; ++t) {
        art->add(solid(t), 0, support::painted(10, spread(), [&](std::size_t, std::size_t) { return rgba(spread()[t]); }));
    }
    const auto palette = [](std::size_t k) {
        Palette p = spread();
        p[0] = Color{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), 0};
        return PaletteRef::Cram(0, p);
    };
    Frame f;
    f.set_art_pack(art);
    for (std::size_t k = 0; k < 218; ++k) {
        const render::Slot slot = f.slot(palette(k));
        for (std::uint8_t t = 1; t <= 4; ++t) f.tile_slot(solid(t), slot, 0, 0);
    }
    EXPECT_EQ(f.art_cache_bytes(), 872 * ONE);
    f.clear(BLACK);
    EXPECT_EQ(f.art_cache_bytes(), 872 * ONE);
    for (std::size_t k = 0; k <= 218; ++k) f.slot(palette(k));
    f.tile_slot(solid(1), 218, 0, 0);
    EXPECT_EQ(f.art_cache_bytes(), 873 * ONE);
    f.clear(BLACK);
    EXPECT_EQ(f.art_cache_bytes(), 0u);
}

TEST(HdFrame, CapturesShowTheEnlargedPictureWhileTheChecksumStaysNative) {
    const Palette pal = spread();
    auto art = std::make_shared<support::TileArt>(3);
    art->add(solid(5), 0, support::painted(3, pal, own_colour));
    const auto draw = [&](Frame& f) {
        f.clear(GREY);
        f.tile(solid(5), PaletteRef::Cram(0, pal), 10, 20);
        f.rect(100, 100, 5, 5, pal[3]);
    };
    Frame plain;
    draw(plain);
    Frame f;
    f.set_art_pack(art);
    EXPECT_TRUE(f.set_output_scale(2));
    draw(f);
    EXPECT_EQ(f.checksum(), plain.checksum());
    std::ostringstream out;
    ASSERT_TRUE(f.write_ppm(out).has_value());
    const std::string header = "P6\n640 448\n255\n";
    const std::string text = out.str();
    ASSERT_EQ(text.size(), header.size() + 640u * 448u * 3u);
    EXPECT_EQ(text.substr(0, header.size()), header);
    const auto picture = f.presentation_rgb();
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), text.begin() + static_cast<std::ptrdiff_t>(header.size()),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    // The rectangle is enlarged with the rest.
    EXPECT_EQ(hd_at(f, 200, 200), pal[3]);
    EXPECT_EQ(hd_at(f, 209, 209), pal[3]);
    EXPECT_EQ(hd_at(f, 210, 209), GREY);
}

// The span writer against its definition: one physical pixel sampled at a
// time. Samples sweep the tile; the frame is 398 wide (origin 39) with a
// line clip at line 6.
TEST(HdSpan, EqualsSamplingEachPhysicalPixelAlone) {
    const Palette pal = spread();
    const Tile tile = pattern();
    struct Case {
        bool art;
        std::int64_t x;  // physical, from the 320-pixel screen's left edge, in native pixels
        std::int64_t y;  // native line
        std::size_t count;
    };
    const Case cases[] = {
        {true, 20, 2, 23},    // inside the view
        {false, 20, 2, 23},
        {true, -44, 3, 40},   // starts left of the view (view left is −39)
        {false, -44, 3, 40},
        {true, 352, 4, 40},   // ends past its right edge (view right is 359)
        {false, 352, 4, 40},
        {true, 100, 5, 30},   // the last line above the clip
        {true, 100, 6, 30},   // the clipped line
        {false, 100, 6, 30},
    };
    for (const std::uint32_t art_scale : {1u, 2u, 3u}) {
        // Every texel its own colour, some half covering, some transparent.
        auto art = std::make_shared<support::TileArt>(art_scale);
        art->add(tile, 0, support::painted(art_scale, pal, [](std::size_t x, std::size_t y) {
                     Rgba t = own_colour(x, y);
                     t[3] = (x + y) % 5 == 0 ? 0 : (x + y) % 5 == 1 ? 128 : 255;
                     return t;
                 }));
        for (std::size_t s = 1; s <= art_scale; ++s) {
            Frame span(render::WIDE_WIDTH);
            Frame alone(render::WIDE_WIDTH);
            for (Frame* f : {&span, &alone}) {
                f->set_art_pack(art);
                f->set_output_scale(s);
                f->clip_lines(6);
            }
            for (const Case& c : cases) {
                for (const Flip flip : {Flip{false, false}, Flip{true, false}, Flip{false, true}, Flip{true, true}}) {
                    const auto sample = [&](std::size_t i) {
                        const float u = std::fmod(0.3f + 0.37f * static_cast<float>(i), 8.0f);
                        const float v = std::fmod(5.1f + 0.23f * static_cast<float>(i), 8.0f);
                        return std::array<float, 2>{u, v};
                    };
                    const auto setup = [&](Frame& f) {
                        f.clear(GREY);
                        return f.slot(c.art ? PaletteRef::Cram(0, pal) : PaletteRef::Cram(1, pal));
                    };
                    const auto sx = static_cast<std::int64_t>(s);
                    const render::Slot slot = setup(span);
                    for (std::int64_t sub = 0; sub < sx; ++sub) {
                        span.hd_tile_span(tile, slot, c.x * sx + sub, c.y * sx + sub, c.count, sample, flip);
                    }
                    setup(alone);
                    for (std::int64_t sub = 0; sub < sx; ++sub) {
                        for (std::size_t i = 0; i < c.count; ++i) {
                            const std::array<float, 2> one = sample(i);
                            alone.hd_tile_span(tile, slot, c.x * sx + sub + static_cast<std::int64_t>(i), c.y * sx + sub,
                                               std::span<const std::array<float, 2>>(&one, 1), flip);
                        }
                    }
                    const std::string what = ::testing::PrintToString(std::vector<std::int64_t>{
                        art_scale, static_cast<std::int64_t>(s), c.art, c.x, c.y, flip.x, flip.y});
                    ASSERT_TRUE(std::ranges::equal(span.rgb(), alone.rgb())) << what;
                    ASSERT_TRUE(std::ranges::equal(span.presentation_rgb(), alone.presentation_rgb())) << what;

                    // And what the pixels show: the texel (or tile pixel) under each sample.
                    const std::int64_t origin = 39 * sx;
                    for (std::size_t i = 0; i < c.count; ++i) {
                        const std::int64_t px = c.x * sx + static_cast<std::int64_t>(i) + origin;
                        if (px < 0 || px >= static_cast<std::int64_t>(span.output_width())) continue;
                        const auto col = static_cast<std::size_t>(px);
                        const auto row = static_cast<std::size_t>(c.y * sx);
                        const auto [u, v] = sample(i);
                        Color expected = GREY;
                        if (c.y < 6 && c.art) {
                            const auto last = static_cast<std::int64_t>(8 * art_scale - 1);
                            std::int64_t tx = std::min(static_cast<std::int64_t>(u * static_cast<float>(art_scale)), last);
                            std::int64_t ty = std::min(static_cast<std::int64_t>(v * static_cast<float>(art_scale)), last);
                            if (flip.x) tx = last - tx;
                            if (flip.y) ty = last - ty;
                            const Rgba t = own_colour(static_cast<std::size_t>(tx), static_cast<std::size_t>(ty));
                            const unsigned key = static_cast<unsigned>(tx + ty) % 5;
                            if (key != 0 && key != 1) expected = Color{t[0], t[1], t[2]};
                            if (key == 1) continue;  // a blend with the grey below
                        } else if (c.y < 6) {
                            const auto tc = static_cast<unsigned>(std::min(static_cast<int>(u), 7));
                            const auto tr = static_cast<unsigned>(std::min(static_cast<int>(v), 7));
                            const std::uint8_t index = tile.index(flip.x ? 7 - tc : tc, flip.y ? 7 - tr : tr);
                            if (index != 0) expected = pal[index];
                        }
                        ASSERT_EQ(hd_at(span, col, row), expected) << what << " sample " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
