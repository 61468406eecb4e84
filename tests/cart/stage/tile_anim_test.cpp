/*
 * Builds cartridge images from preset effects data, loads tile animations from them with
 * TileAnimation::load and ticks hand-built animations into a tile array. The load tests check
 * several things: channel counts, timing and tiles per frame; that frame bytes match the art
 * streams they were cut from; how overlapping or short streams fill the assembled buffer; and the
 * error message for each kind of corrupt input. The tick tests use one-tile frames whose every
 * byte is a distinct number, so the tile left in a slot shows which frame a channel wrote.
 * TileAnimationState carries the clock, the second clock and the switched flag from one tick call
 * to the next, so each case starts a fresh state and ticks it in order.
 */
#include "cart/stage/tile_anim.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/effects.hpp"

namespace {

using namespace stage::tile_anim;
namespace fx = support::effects;
using Image = std::vector<std::uint8_t>;

// extra runs after write_effects, so it can overwrite anything the presets placed; the default
// empty function is skipped.
Image image_of(const fx::Effects& effects, const std::function<void(support::Cartridge&)>& extra = {}) {
    support::Cartridge cart;
    fx::write_effects(cart, effects);
    if (extra) extra(cart);
    return cart.image();
}

// The tiles `count` from byte `at` of `bytes`.
std::vector<render::Tile> tiles_at(const fx::Bytes& bytes, std::size_t at, std::size_t count) {
    std::vector<render::Tile> out(count);
    // Tile k starts at at + 32·k and the range is not checked, so the caller must keep at +
    // 32·count within bytes; for example, at 384 with count 4 reads bytes 384..511.
    for (std::size_t k = 0; k < count; ++k) std::memcpy(out[k].bytes.data(), bytes.data() + at + 32 * k, 32);
    return out;
}

// Loads every routine and part the default effects support and compares each channel list with an
// expected shape. The shape is the frame count, the tiles per frame, the timing and the
// destination tile of frame 0.
TEST(TileAnimationLoad, EachRoutineBuildsItsChannels) {
    const fx::Effects effects = fx::default_effects();
    const Image image = image_of(effects);
    struct ChannelShape {
        std::size_t frames, tiles;
        // Compared in the same field order the check lambda builds from a TileChannel:
        // phase_driven, start, delay, period, first.
        Timing timing;
        std::size_t first_destination;
    };
    // An empty second list means the routine has no second channel list.
    struct Case {
        std::uint32_t routine;
        std::uint8_t part;
        bool preload;
        std::vector<ChannelShape> first, second;
    };
    // For $390F4 the first list is one 20-frame channel of 4 tiles and the second is one 4-frame
    // channel. Part 1 of $393CA differs from parts 0 and 2 only in its first channel, which has 2
    // frames of 24 tiles instead of 8 frames of 8.
    const Case cases[] = {
        {0x390F4, 0, true, {{20, 4, {false, 6, 2, 4, 0}, 0x100}}, {{4, 4, {false, 2, 1, 8, 0}, 0x110}}},
        {0x3929E, 0, false,
         {{4, 4, {false, 2, 2, 16, 1}, 0x120}, {4, 4, {false, 2, 2, 16, 1}, 0x124}, {4, 4, {false, 2, 2, 16, 1}, 0x128},
          {4, 2, {false, 2, 2, 16, 1}, 0x12C}, {4, 2, {false, 2, 2, 16, 1}, 0x12E}},
         {}},
        {0x393CA, 0, false,
         {{8, 8, {false, 5, 4, 1, 0}, 0x140}, {6, 8, {false, 5, 5, 9, 1}, 0x158}, {8, 2, {true, 5, 0, 1, 0}, 0x160}},
         {}},
        {0x393CA, 1, false,
         {{2, 24, {false, 5, 4, 1, 0}, 0x140}, {6, 8, {false, 5, 5, 9, 1}, 0x158}, {8, 2, {true, 5, 0, 1, 0}, 0x160}},
         {}},
        {0x393CA, 2, false,
         {{8, 8, {false, 5, 4, 1, 0}, 0x140}, {6, 8, {false, 5, 5, 9, 1}, 0x158}, {8, 2, {true, 5, 0, 1, 0}, 0x160}},
         {}},
    };
    // An ASSERT inside the lambda returns only from the lambda, so a size mismatch skips the rest
    // of that list while the case loop carries on.
    const auto check = [](const std::vector<TileChannel>& got, const std::vector<ChannelShape>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const TileChannel& c = got[i];
            EXPECT_EQ((Timing{c.phase_driven, c.start, c.delay, c.period, c.first}), want[i].timing);
            ASSERT_EQ(c.frames.size(), want[i].frames);
            // Only frame 0's destination is compared; later frames' destinations are not checked
            // here.
            EXPECT_EQ(c.frames[0].tile, want[i].first_destination);
            for (const Frame& f : c.frames) EXPECT_EQ(f.tiles.size(), want[i].tiles);
        }
    };
    for (const Case& c : cases) {
        // int{} makes the part print as a number rather than as a character.
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " part " << int{c.part});
        auto anim = TileAnimation::load(image, c.routine, c.part);
        // The outer layer carries an error string; the inner optional is empty when the routine
        // has no animation, as the routines test shows.
        ASSERT_TRUE(anim.has_value()) << anim.error();
        ASSERT_TRUE(anim->has_value());
        const TileAnimation& a = **anim;
        EXPECT_EQ(a.routine, c.routine);
        EXPECT_EQ(a.preload, c.preload);
        // Every routine here resets at clock 2, the clock at which the preload test expects the
        // rewrite.
        EXPECT_EQ(a.reset_clock, 2u);
        check(a.channels, c.first);
        check(a.second_channels, c.second);
    }
}

// Checks tile bytes against the art stream each frame was copied from, at that frame's offset in
// the assembled buffer.
TEST(TileAnimationLoad, FramesComeFromTheirStreamsAtTheirBufferOffsets) {
    const fx::Effects effects = fx::default_effects();
    const Image image = image_of(effects);
    // The double value() throws if either layer is empty, so a failed load aborts the test instead
    // of reading an empty result.
    const auto two = TileAnimation::load(image, 0x390F4, 0).value().value();
    // Each list reads its own stream: frame 3 of the first list is the 4th group of 4 tiles of
    // the stream at offset 12, frame 1 of the second list the 2nd group of the stream at 116.
    EXPECT_EQ(two.channels[0].frames[3].tiles, tiles_at(effects.foreground_art.at(12), 3 * 128, 4));
    // A 4-tile frame is 128 bytes, so frame 1 starts 128 bytes into its stream and frame 3 starts
    // 384 bytes in.
    EXPECT_EQ(two.second_channels[0].frames[1].tiles, tiles_at(effects.foreground_art.at(116), 128, 4));

    const auto five = TileAnimation::load(image, 0x3929E, 0).value().value();
    // Two-tile frames are 64 bytes each, so frame 2 lies 128 bytes past $700 in stream 60.
    EXPECT_EQ(five.channels[4].frames[2].tiles, tiles_at(effects.foreground_art.at(60), 0x700 + 2 * 64, 2));

    // $393CA: offset 92 at 0, 108 at $400, background 44 at $B00, 28 at $D00.
    const auto part1 = TileAnimation::load(image, 0x393CA, 1).value().value();
    // Appending rather than placing at offsets is only valid if stream 108 exactly fills
    // $400..$B00 and background 44 exactly fills $B00..$D00.
    fx::Bytes joined = effects.foreground_art.at(108);  // $400..$B00, then $B00..$D00 and $D00..
    joined.insert(joined.end(), effects.background_art.at(44).begin(), effects.background_art.at(44).end());
    joined.insert(joined.end(), effects.foreground_art.at(28).begin(), effects.foreground_art.at(28).end());
    // Buffer offsets are rebased by $400, the position of joined's first byte. A 24-tile frame is
    // $300 bytes, so frame 0 starts at $800 and frame 1 runs from $B00 to $E00, across the join of
    // background 44 and stream 28.
    EXPECT_EQ(part1.channels[0].frames[0].tiles, tiles_at(joined, 0x800 - 0x400, 24));
    EXPECT_EQ(part1.channels[0].frames[1].tiles, tiles_at(joined, 0xB00 - 0x400, 24));
    // Channel 1 has 8-tile frames of 256 bytes each, so frame 5 starts 1280 bytes into stream 28.
    EXPECT_EQ(part1.channels[1].frames[5].tiles, tiles_at(effects.foreground_art.at(28), 5 * 256, 8));
    const auto part0 = TileAnimation::load(image, 0x393CA, 0).value().value();
    // With 256-byte frames starting at buffer 0, frames 0..3 come from stream 92, and frame 4
    // lands at $400, the first byte of stream 108.
    EXPECT_EQ(part0.channels[0].frames[1].tiles, tiles_at(effects.foreground_art.at(92), 256, 8));
    EXPECT_EQ(part0.channels[0].frames[4].tiles, tiles_at(effects.foreground_art.at(108), 0, 8));
}

// Varies the lengths of streams 92 and 108 to show which stream's bytes end up at an overlap, and
// that unfilled buffer bytes stay zero.
TEST(TileAnimationLoad, AssembledBufferOverlapsAndGaps) {
    // A 40-tile stream at 0 runs 0x100 bytes into the stream placed at $400,
    // which wins there; a 4-tile stream at $400 leaves $480..$B00 zero.
    struct Case {
        std::size_t tiles92, tiles108;
        std::size_t frame;  // of the 8-tile channel from $39494, 8 tiles = $100 bytes each
        // Chooses the expected tiles: the bytes of stream 92 at offset, the leading whole tiles of
        // stream 108, or eight zero tiles.
        enum { FROM92, FROM108, ZERO } source;
        std::size_t offset;  // into that stream
    };
    // Forty tiles are $500 bytes, so stream 92 runs past $400: frame 3, at $300, is still 92's,
    // while frame 4, at $400, is 108's. Eight tiles end at $100, which leaves frame 1 ($100..$200)
    // empty. A 4-tile stream 108 ends at $480, so frame 4 gets 4 tiles followed by zeros, and
    // frame 5 at $500 is all zeros.
    const Case cases[] = {
        {40, 56, 3, Case::FROM92, 0x300},
        {40, 56, 4, Case::FROM108, 0},     // the later stream overwrites
        {8, 56, 1, Case::ZERO, 0},         // gap between 92's end and $400
        {32, 4, 5, Case::ZERO, 0},         // gap after 108's end
        {32, 4, 4, Case::FROM108, 0},      // partial: first 4 tiles from 108, the rest zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles92 << "/" << c.tiles108 << " frame " << c.frame);
        // Each case starts from fresh defaults, so the stream edits of one case do not leak into
        // the next.
        fx::Effects effects = fx::default_effects();
        effects.foreground_art[92] = fx::art_tiles(40, c.tiles92);
        effects.foreground_art[108] = fx::art_tiles(41, c.tiles108);
        // Keep the other channels inside what the buffer now holds.
        effects.animation_lists[0x394C4] = std::vector<fx::Entry>(6, {fx::ART_RAM + 0xD00, 0x158});
        effects.animation_lists[0x394E8] = std::vector<fx::Entry>(8, {fx::ART_RAM + 0xD00, 0x160});
        const auto anim = TileAnimation::load(image_of(effects), 0x393CA, 0);
        ASSERT_TRUE(anim.has_value()) << anim.error();
        // Unwraps the outer result and then the optional; this is only reached after the has_value
        // assertion above.
        const auto& tiles = (*anim)->channels[0].frames[c.frame].tiles;
        // Eight default tiles, which is already the expectation for the ZERO source.
        std::vector<render::Tile> want(8);
        if (c.source == Case::FROM92) want = tiles_at(effects.foreground_art[92], c.offset, 8);
        if (c.source == Case::FROM108) {
            const fx::Bytes& b = effects.foreground_art[108];
            // Copies only the whole tiles stream 108 holds: with 4 tiles (128 bytes) the loop
            // stops at k = 4, and want[4..7] stay zero.
            for (std::size_t k = 0; k < 8 && 32 * (k + 1) <= b.size(); ++k) want[k] = tiles_at(b, 32 * k, 1)[0];
        }
        EXPECT_EQ(tiles, want);
    }
}

// A known routine with no animation loads successfully as an empty optional; an address the loader
// does not handle is an error that names it in six hex digits.
TEST(TileAnimationLoad, RoutinesWithoutAnimationAndUnknownOnes) {
    const Image image = image_of(fx::default_effects());
    const auto none = TileAnimation::load(image, 0x390E0, 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    const auto unknown = TileAnimation::load(image, 0x390E2, 0);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error(), "tile animation routine $0390e2 is not interpreted");
}

// Each case either edits one list entry or truncates the image, then loads part 1 and expects the
// given message.
TEST(TileAnimationLoad, CorruptListsAndArtEndInAMessage) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        std::function<void(fx::Effects&)> edit;
        std::function<void(Image&)> cut;
        std::string message;
    };
    // Builds an edit that replaces entry i of the list at address list; it captures by value, so
    // the returned lambda outlives this call.
    const auto entry = [](std::uint32_t list, std::size_t i, fx::Entry e) {
        return [=](fx::Effects& s) { s.animation_lists[list][i] = e; };
    };
    // A source below ART_RAM gives a different message from one far past the buffer. Each 4-tile
    // frame needs 128 bytes, so a source 127 bytes before ART_RAM + 80·32 is one byte short.
    // Destination 2044 with 4 tiles loads in the edge test, while 2045 with 4 tiles and 2047 with
    // 24 tiles are rejected. Cutting the image to $80012 bytes leaves the word at $080012
    // unreadable.
    const Case cases[] = {
        {"source below the buffer", 0x390F4, entry(0x39144, 7, {fx::ART_RAM - 2, 0x100}), {},
         "animation source outside buffer"},
        {"source far past the buffer", 0x390F4, entry(0x39144, 0, {0xFFFFFFFF, 0x100}), {}, "truncated animation patch"},
        {"last frame one byte short", 0x390F4, entry(0x39144, 19, {fx::ART_RAM + 80 * 32 - 127, 0x100}), {},
         "truncated animation patch"},
        {"destination 2045 for 4 tiles", 0x3929E, entry(0x392E2, 1, {fx::ART_RAM, 2045}), {},
         "invalid animation destination"},
        {"destination 2047 for 24 tiles", 0x393CA, entry(0x39518, 0, {fx::ART_RAM, 2047}), {},
         "invalid animation destination"},
        {"second list source short", 0x390F4, entry(0x39256, 3, {fx::ART_RAM + 13 * 128, 0x110}), {},
         "truncated animation patch"},
        {"art table pointer cut", 0x390F4, {}, [](Image& b) { b.resize(0x80012); }, "truncated ROM word at $080012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Effects effects = fx::default_effects();
        if (c.edit) c.edit(effects);
        Image image = image_of(effects);
        if (c.cut) c.cut(image);
        const auto anim = TileAnimation::load(image, c.routine, 1);
        ASSERT_FALSE(anim.has_value());
        EXPECT_EQ(anim.error(), c.message);
    }
}

// The boundary cases on both sides load: the source is the last 128 bytes of a 2048-byte span, and
// the 4 tiles at destination 2044 end exactly at 2048.
TEST(TileAnimationLoad, EdgeDestinationsAndSourcesLoad) {
    fx::Effects effects = fx::default_effects();
    effects.animation_lists[0x392E2][0] = {fx::ART_RAM + 64 * 32 - 128, 2044};  // last 4 tiles of the stream, last slot
    const auto anim = TileAnimation::load(image_of(effects), 0x3929E, 0);
    ASSERT_TRUE(anim.has_value()) << anim.error();
    EXPECT_EQ((*anim)->channels[0].frames[0].tile, 2044u);
}

TEST(TileAnimationLoad, CorruptArtStreamIsReported) {
    support::Cartridge cart;
    // write_effects reports where each stream was written, so one byte of stream 60 can be altered
    // directly in the image.
    const fx::Written at = fx::write_effects(cart, fx::default_effects());
    Image image = cart.image();
    image[at.foreground_streams.at(60) + 2] = 0x80;  // the first item refers back before any output
    // Routine $3929E reads stream 60, as the frame test shows, so decoding that stream surfaces
    // the error.
    const auto anim = TileAnimation::load(image, 0x3929E, 0);
    ASSERT_FALSE(anim.has_value());
    EXPECT_EQ(anim.error(), "back-reference precedes decoded data");
}

// Each list entry is three words, and the third becomes the frame's destination tile: 7 for the
// first entry and 8 for the second. Frame tiles are taken from a 256-byte buffer.
TEST(TileChannelLoad, ListsAreReadInsideTheImage) {
    const std::vector<std::uint8_t> buffer(256, 0x11);
    support::Cartridge cart;
    cart.words(0x2000, {0x00FF, 0x5F10, 0x0007, 0x00FF, 0x5F30, 0x0008});
    Image image = cart.image();
    const auto whole = TileChannel::load(image, buffer, 0x2000, 2, 1, {false, 1, 2, 3, 4});
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_EQ(whole->frames.size(), 2u);
    EXPECT_EQ(whole->frames[1].tile, 8u);
    EXPECT_EQ((Timing{whole->phase_driven, whole->start, whole->delay, whole->period, whole->first}),
              (Timing{false, 1, 2, 3, 4}));
    struct Case {
        std::size_t size;
        std::string message;
    };
    // Words are read in order and the first incomplete one is reported. For example, a cut at
    // $2008 leaves the words at $2000..$2006 whole, so the word at $2008 fails; a cut at $200B
    // keeps only one byte of the word at $200A.
    const Case cases[] = {
        {0x2000 + 11, "truncated ROM word at $00200a"},
        {0x2000 + 8, "truncated ROM word at $002008"},
        {0x2000 + 7, "truncated ROM word at $002006"},
        {0x2000 + 5, "truncated ROM word at $002004"},
        {0x2000 + 1, "truncated ROM word at $002000"},
    };
    for (const Case& c : cases) {
        Image cut = image;
        cut.resize(c.size);
        // Empty timing is enough because every case fails while the list words are being read.
        const auto r = TileChannel::load(cut, buffer, 0x2000, 2, 1, {});
        ASSERT_FALSE(r.has_value()) << c.size;
        EXPECT_EQ(r.error(), c.message);
    }
}

// A tile whose every byte is `v`.
render::Tile tile(std::uint8_t v) {
    render::Tile t;
    t.bytes.fill(v);
    return t;
}

// A channel of `count` one-tile frames at `slot`, frame n filled with `base` + n.
TileChannel channel(std::size_t slot, std::size_t count, std::uint8_t base, Timing timing) {
    // Aggregate order is phase_driven, start, delay, period, first, frames. The uint8_t cast wraps
    // once base + n passes 255.
    TileChannel c{timing.phase_driven, timing.start, timing.delay, timing.period, timing.first, {}};
    for (std::size_t n = 0; n < count; ++n) c.frames.push_back({slot, {tile(static_cast<std::uint8_t>(base + n))}});
    return c;
}

// Ticks a single channel with phase 1 and reads slot 0. No frame is written while the clock is
// below start. After that, the frame is first + (clock − delay) / period, wrapped by the frame
// count, and taken as first alone while the clock is below delay. For example, with start 6, delay
// 2 and period 4, clock 82 gives 80 / 4 = 20, which wraps to frame 0 of 20.
TEST(TileAnimationTick, ChannelsShowTheFrameOfTheirClock) {
    struct Case {
        Timing timing;
        std::size_t frames;
        std::size_t ticks;
        std::optional<std::uint8_t> shown;  // frame number in slot 0 after `ticks`, none when never run
    };
    const Case cases[] = {
        {{false, 6, 2, 4, 0}, 20, 5, std::nullopt},  // clock 5 < start 6
        {{false, 6, 2, 4, 0}, 20, 6, 1},             // (6 − 2) / 4
        {{false, 6, 2, 4, 0}, 20, 9, 1},
        {{false, 6, 2, 4, 0}, 20, 10, 2},
        {{false, 6, 2, 4, 0}, 20, 81, 19},
        {{false, 6, 2, 4, 0}, 20, 82, 0},            // wraps after frame 19
        {{false, 2, 2, 16, 1}, 4, 2, 1},             // first frame number at delay
        {{false, 2, 2, 16, 1}, 4, 49, 3},
        {{false, 2, 2, 16, 1}, 4, 50, 0},            // 1 + 48 / 16 = 4 → 0
        {{false, 1, 4, 1, 0}, 8, 3, 0},              // before the delay: first + 0
        {{false, 5, 5, 9, 1}, 6, 14, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.timing.start << " delay " << c.timing.delay << " period "
                                        << c.timing.period << " ticks " << c.ticks);
        // A fresh state per case, so the clock equals the number of ticks.
        TileAnimation a;
        TileAnimationState state;
        a.channels.push_back(channel(0, c.frames, 1, c.timing));
        std::vector<render::Tile> tiles(4);
        for (std::size_t i = 0; i < c.ticks; ++i) a.tick(state, false, 1, tiles);
        EXPECT_EQ(state.clock, c.ticks);
        // With no frame expected the slot must still hold a default tile, meaning the channel
        // never wrote.
        EXPECT_EQ(tiles[0], c.shown ? tile(static_cast<std::uint8_t>(1 + *c.shown)) : render::Tile{});
    }
}

// A phase-driven channel writes the frame phase_frame gives for the phase passed to tick, and
// ignores the clock timing; for example, phase 5 shows frame 6 and phase −4 shows frame 1.
TEST(TileAnimationTick, PhaseDrivenChannelsFollowThePhase) {
    struct Case {
        std::int32_t phase;
        std::size_t frame;
    };
    const Case cases[] = {{1, 7}, {4, 7}, {5, 6}, {29, 0}, {33, 7}, {0, 0}, {-3, 0}, {-4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(phase_frame(c.phase), c.frame);
        TileAnimation a;
        TileAnimationState state;
        a.channels.push_back(channel(0, 8, 1, {true, 1, 0, 1, 0}));
        std::vector<render::Tile> tiles(1);
        a.tick(state, false, c.phase, tiles);
        EXPECT_EQ(tiles[0], tile(static_cast<std::uint8_t>(1 + c.frame)));
    }
}

// Start 9 is never reached in three ticks, so every write here comes from the preload. The preload
// writes all frames at clock 2, and only on that tick.
TEST(TileAnimationTick, PreloadRewritesEveryFrameAtTheResetClock) {
    TileAnimation a;
    TileAnimationState state;
    a.preload = true;
    // Two 1-tile frames at overlapping slots: the first record wins.
    TileChannel c = channel(2, 3, 10, {false, 9, 0, 1, 0});
    // Frame 2 now shares slot 2 with frame 0, and frame 1 sits alone in slot 3; tile(10) surviving
    // in slot 2 shows that frame 0 wins over frame 2.
    c.frames[1].tile = 3;
    c.frames[2].tile = 2;
    a.channels.push_back(c);
    std::vector<render::Tile> tiles(6);
    a.tick(state, false, 1, tiles);
    EXPECT_EQ(tiles[2], render::Tile{});
    a.tick(state, false, 1, tiles);  // clock 2
    EXPECT_EQ(tiles[2], tile(10));
    EXPECT_EQ(tiles[3], tile(11));
    // Clearing the tiles first makes any write on the third tick visible.
    tiles.assign(6, render::Tile{});
    a.tick(state, false, 1, tiles);  // clock 3: not again
    EXPECT_EQ(tiles, std::vector<render::Tile>(6));
}

// The first tick runs the first list at clock 1, giving frame 1, i.e. tile(2). The one enabled
// tick switches for good: the second list starts at second clock 0 and counts 1..3 on later ticks
// even with enabled false. The main clock keeps counting to 5, but the first list no longer
// writes.
TEST(TileAnimationTick, EnabledHandsOverToTheSecondListForGood) {
    TileAnimation a;
    TileAnimationState state;
    a.channels.push_back(channel(0, 4, 1, {false, 0, 0, 1, 0}));
    a.second_channels.push_back(channel(1, 4, 20, {false, 0, 0, 1, 0}));
    std::vector<render::Tile> tiles(2);
    a.tick(state, false, 1, tiles);
    EXPECT_EQ(tiles[0], tile(2));
    a.tick(state, true, 1, tiles);
    EXPECT_TRUE(state.switched);
    EXPECT_EQ(state.second_clock, 0u);
    EXPECT_EQ(tiles[1], tile(20));
    for (int i = 0; i < 3; ++i) a.tick(state, false, 1, tiles);
    EXPECT_EQ(state.second_clock, 3u);
    EXPECT_EQ(tiles[1], tile(23));
    EXPECT_EQ(tiles[0], tile(2));  // the first list never ran again
    EXPECT_EQ(state.clock, 5u);

    // Without a second list `enabled` changes nothing.
    TileAnimation b;
    TileAnimationState b_state;
    b.channels.push_back(channel(0, 4, 1, {false, 0, 0, 1, 0}));
    std::vector<render::Tile> t(1);
    b.tick(b_state, true, 1, t);
    b.tick(b_state, true, 1, t);
    EXPECT_FALSE(b_state.switched);
    EXPECT_EQ(t[0], tile(3));
}

// A 2-tile frame at slot 3 needs at least 5 slots. Lengths 0, 3 and 4 get nothing, not even the
// first tile that would fit at length 4; length 5 gets both tiles.
TEST(TileAnimationTick, FramesThatDoNotFitAreNotWritten) {
    TileAnimation a;
    TileAnimationState state;
    TileChannel c{false, 0, 0, 1, 0, {}};
    c.frames.push_back({3, {tile(5), tile(6)}});
    a.channels.push_back(c);
    for (std::size_t length : {0u, 3u, 4u}) {
        std::vector<render::Tile> tiles(length);
        a.tick(state, false, 1, tiles);
        EXPECT_EQ(tiles, std::vector<render::Tile>(length));
    }
    std::vector<render::Tile> tiles(5);
    a.tick(state, false, 1, tiles);
    EXPECT_EQ(tiles[3], tile(5));
    EXPECT_EQ(tiles[4], tile(6));
}

}  // namespace
