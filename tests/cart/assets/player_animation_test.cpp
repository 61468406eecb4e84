/*
 * Checks decoding of the player animation tables and the process-wide cell that holds them.
 * decode_tables reads a word pointer table at SEQUENCE_POINTERS whose offsets lead to sequences of
 * a speed byte, frame numbers and an $FF terminator, then reads ceiling tables and per-frame head
 * offsets; each kind of damage maps to one fixed message. load_sequences fills PLAYER_TABLES once,
 * and every later call, from any thread and with any image, returns that first result, failure
 * included. tables() ends the process when no valid tables were loaded.
 */
#include "cart/assets/player_animation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/cart/presets/player.hpp"

namespace {

namespace pa = assets::player_animation;
using Bytes = std::vector<std::uint8_t>;
using P = support::PlayerAnimationPreset;

// Builds a fresh "player" preset image on each call, so damage in one case never reaches another.
Bytes preset_image() {
    support::Cartridge cart;
    cart.preset("player");
    return cart.image();
}

// Big-endian with unchecked indexing, so callers must stay in bounds.
void put_word(Bytes& image, std::size_t addr, std::uint16_t v) {
    image[addr] = static_cast<std::uint8_t>(v >> 8);
    image[addr + 1] = static_cast<std::uint8_t>(v);
}

TEST(DecodeTables, ReadsSequencesCeilingTablesAndHeadOffsets) {
    const Bytes image = preset_image();
    auto t = pa::decode_tables(image);
    ASSERT_TRUE(t.has_value()) << t.error();
    ASSERT_EQ(t->animations.size(), pa::ANIMATION_COUNT);
    for (std::size_t k = 0; k < pa::ANIMATION_COUNT; ++k) {
        const auto& a = t->animations[k];
        EXPECT_EQ(a.number, k);
        EXPECT_EQ(*a.frames, P::frames(k)) << "pose " << k;
        EXPECT_EQ(a.speed, P::speed(k)) << "pose " << k;
        EXPECT_EQ(a.start, pa::SEQUENCE_POINTERS + P::offset(k)) << "pose " << k;
        // A sequence spans its speed byte, its frames and the terminator, hence the +2: five
        // frames give end = start + 7.
        EXPECT_EQ(a.end, a.start + P::frames(k).size() + 2) << "pose " << k;
    }
    EXPECT_EQ(t->animations[0].start, 0x2368Eu);  // offset 152: right after the pointer table
    // Poses 0 and 1 share a single frames object, while poses 2 and 3 each have their own.
    EXPECT_EQ(t->animations[0].frames.get(), t->animations[1].frames.get());
    EXPECT_NE(t->animations[2].frames.get(), t->animations[3].frames.get());
    EXPECT_EQ(t->animations[75].frames->back(), 201);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(t->ceiling_steps[i], P::CEILING_STEPS[i]);
        EXPECT_EQ(t->ceiling_frames[i], P::CEILING_FRAMES[i]);
    }
    for (std::size_t f = 0; f < pa::FRAME_COUNT; ++f) EXPECT_EQ(t->frame_offsets[f], P::head_offset(f)) << f;
    EXPECT_EQ(t->frame_offsets[0], -48);    // top $E8 is signed (−24), drop 24
    EXPECT_EQ(t->frame_offsets[201], -225);  // top $E7 (−25), drop $C8 is unsigned (200)
}

TEST(DecodeTables, RefusesBadPointersFramesAndTerminators) {
    const std::uint32_t seq = pa::SEQUENCE_POINTERS;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string message;
    };
    // Valid offsets start at 152, just past the 76-word pointer table, and end at 1255; 1255
    // itself is inside the area but leaves no room for frames or a terminator, so it fails as
    // empty rather than outside. Pointing pose 75 at 1200 finds no $FF before the area ends, and
    // frame 202 is one past the highest frame, 201.
    const Case cases[] = {
        {"offset 151", [&](Bytes& b) { put_word(b, seq + 10, 151); }, "player animation pointer outside sequence area"},
        {"offset 1256", [&](Bytes& b) { put_word(b, seq + 10, 1256); }, "player animation pointer outside sequence area"},
        {"offset 1255", [&](Bytes& b) { put_word(b, seq + 10, 1255); }, "empty or unterminated player animation"},
        {"terminator right after the speed",
         [&](Bytes& b) { b[seq + P::offset(5) + 1] = 0xFF; }, "empty or unterminated player animation"},
        {"no terminator before the frame table", [&](Bytes& b) { put_word(b, seq + 150, 1200); },
         "empty or unterminated player animation"},
        {"frame 202", [&](Bytes& b) { b[seq + P::offset(4) + 3] = 202; }, "invalid player animation frame"},
        {"pointer table cut", [&](Bytes& b) { b.resize(seq + 1); }, "truncated ROM word at $0235f6"},
        {"sequence cut", [&](Bytes& b) { b.resize(0x2368E + 2); }, "truncated ROM byte at $023690"},
        {"mapping offsets cut", [&](Bytes& b) { b.resize(static_cast<std::size_t>(0x43222 + 2 * P::mapping(0) + 1)); },
         "truncated ROM word at $043236"},
    };
    // Each case damages its own fresh image.
    for (const auto& c : cases) {
        Bytes image = preset_image();
        c.damage(image);
        auto t = pa::decode_tables(image);
        ASSERT_FALSE(t.has_value()) << c.name;
        EXPECT_EQ(t.error(), c.message) << c.name;
    }
}

TEST(DecodeTables, TerminatorOnTheLastByteOfTheAreaIsAccepted) {
    Bytes image = preset_image();
    // Pose 75 at offset 1250 has its speed at 1250, four frames at 1251 to 1254 (201 followed by
    // the preset's zero bytes) and its terminator at 1255, so end is one past $23ADD.
    put_word(image, pa::SEQUENCE_POINTERS + 150, 1250);  // pose 75
    image[pa::SEQUENCE_POINTERS + 1251] = 201;
    image[pa::SEQUENCE_POINTERS + 1255] = 0xFF;          // $23ADD
    auto t = pa::decode_tables(image);
    ASSERT_TRUE(t.has_value()) << t.error();
    EXPECT_EQ(*t->animations[75].frames, (std::vector<std::uint8_t>{201, 0, 0, 0}));
    EXPECT_EQ(t->animations[75].end, 0x23ADEu);
}

// The process-wide cell is filled once per process: these run in a fresh
// child process each, so nothing else has filled it.
class PlayerTablesCell : public ::testing::Test {
protected:
    // The threadsafe style re-executes the test binary for each death test, so the child's
    // PLAYER_TABLES starts empty.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The exit code carries the check's result out of the child, and the reason goes to stderr only on
// failure.
[[noreturn]] void exit_with(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "%s\n", what);
    std::exit(ok ? 0 : 1);
}

TEST_F(PlayerTablesCell, FirstImageWinsForTheWholeProcess) {
    const Bytes first = preset_image();
    Bytes second = preset_image();
    // A different speed byte lets the second image's tables be told apart from the first image's.
    second[pa::SEQUENCE_POINTERS + P::offset(0)] = 0x01;  // another speed for pose 0
    EXPECT_EXIT(
        {
            if (pa::PLAYER_TABLES.get() != nullptr) exit_with(false, "filled before the first load");
            std::vector<const pa::PlayerTables*> seen(8);
            std::vector<std::thread> threads;
            for (std::size_t i = 0; i < seen.size(); ++i) {
                // Eight threads race, alternating the two images; whichever decode lands first,
                // every thread must get the same pointer, and it must equal both a later load and
                // tables().
                threads.emplace_back([&, i] { seen[i] = *pa::load_sequences(i % 2 ? second : first); });
            }
            for (auto& t : threads) t.join();
            auto again = pa::load_sequences(second);
            const bool same = again.has_value() && std::all_of(seen.begin(), seen.end(), [&](auto* p) { return p == *again; });
            exit_with(same && &pa::PLAYER_TABLES.tables() == *again, "loads returned different tables");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerTablesCell, LaterLoadsWithTheSameImageReturnTheFirstTables) {
    const Bytes first = preset_image();
    Bytes second = preset_image();
    second[pa::SEQUENCE_POINTERS + P::offset(0)] = 0x01;
    // The second load returns the first tables, so pose 0 keeps the first image's speed.
    EXPECT_EXIT(
        {
            auto a = pa::load_sequences(first);
            auto b = pa::load_sequences(second);
            exit_with(a && b && *a == *b && (*b)->animations[0].speed == P::speed(0), "second image's tables used");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerTablesCell, AFailedFirstDecodeIsKept) {
    Bytes bad = preset_image();
    // Pointer offset 100 lies inside the pointer table, below 152, so this decode fails, and the
    // same failure is then returned for the good image too.
    put_word(bad, pa::SEQUENCE_POINTERS, 100);
    const Bytes good = preset_image();
    EXPECT_EXIT(
        {
            auto a = pa::load_sequences(bad);
            auto b = pa::load_sequences(good);
            const std::string expected = "player animation pointer outside sequence area";
            exit_with(!a && !b && a.error() == expected && b.error() == expected, "failure not kept");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerTablesCell, ReadingStopsWithoutValidTables) {
    // Before any load, tables() dies with this message.
    EXPECT_DEATH(pa::PLAYER_TABLES.tables(), "^load PlayerAssets before player tables\n$");
    Bytes bad = preset_image();
    // An $FE in pose 3's first frame byte is not a valid frame, so the decode fails and tables()
    // then dies with a different message.
    bad[pa::SEQUENCE_POINTERS + P::offset(3) + 1] = 0xFE;
    EXPECT_DEATH(
        {
            (void)pa::load_sequences(bad);
            pa::PLAYER_TABLES.tables();
        },
        "^validated player tables\n$");
}

}  // namespace
