// The replay history's bytes: every event kind through the writer and the
// reader, the tags on disk, and every way a saved history can be damaged.

#include "game/devtools/replay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using devtools::replay::History;
using devtools::replay::Reader;
namespace event = devtools::replay::event;

// Builds one history holding each of the sixteen event kinds, with Click in both states and each
// of the other menu shapes, and every field set away from its default. A swapped, dropped or
// mis-sized field then shows up as a round-trip mismatch instead of passing unnoticed.
History every_kind() {
    History h;
    h.from_power_on = true;
    h.start_stage = {3, 2, 5};
    h.effects = {true, false, true, false};
    h.events = {
        event::Input{0x0FFF, 0x0001},
        event::RunIdentity{0x0102030405060708ull},
        event::Practice{},
        event::SoundCommunication{0x7F},
        event::Warp{{7, 3, 31}},
        event::SkipSubstage{},
        event::Refill{},
        event::Powered{true},
        event::Invincible{false},
        event::InfiniteShurikens{true},
        event::Cheats{true, false},
        event::StateLoad{},
        event::ViewWidth{398},
        event::MenuInput{menu::Hover{-5, 7}},
        event::MenuInput{menu::Click{10, 20, false}},
        event::MenuInput{menu::Click{-1, 2, true}},
        event::MenuInput{menu::Scroll{-3}},
        event::MenuInput{menu::Back{}},
        event::Options{{.infinite = true, .invincible = true, .level = 3, .shurikens = 8, .control = 5}},
        event::SessionStart{{.level = 1, .shurikens = 2, .control = 4}, 123456, 0xBEEF},
    };
    return h;
}

Bytes encode(const History& h) {
    // Encoding appends, so starting from an empty vector makes the result exactly one history's
    // bytes.
    Bytes out;
    h.encode(out);
    return out;
}

Result<History> decode(const Bytes& bytes) {
    // The reader only borrows the bytes; the caller's vector outlives it for the whole decode.
    Reader in(bytes);
    return History::decode(in);
}

// A history of the given events after the fixed part, with a count of its own.
Bytes with_events(std::uint32_t count, const Bytes& events) {
    // Not from power on, stage round 1, substage 1, part 0 (the lowest valid triple), and all four
    // effect flags set, so any failure comes from the count or the events.
    Bytes out{0, 1, 1, 0, 1, 1, 1, 1};
    // The count is written little-endian; for example 2'000'001 (0x001E8481) becomes 0x81, 0x84,
    // 0x1E, 0x00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

TEST(ReplayHistory, EveryKindComesBackAsItWasWritten) {
    const History h = every_kind();
    const Bytes bytes = encode(h);
    Reader in(bytes);
    auto back = History::decode(in);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, h);
    // Nothing left over shows that decode consumes exactly the bytes that encode wrote, with no
    // padding either way.
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ReplayHistory, TagsOnDiskAndPayloadOrder) {
    History h;
    // Effects are left at their default, which the expected bytes show is all four set.
    h.start_stage = {2, 3, 4};
    h.events = {
        event::Input{0x0123, 0x0045},
        event::RunIdentity{0x1122334455667788ull},
        event::Practice{},
        event::ViewWidth{0x0190},
        event::Options{{.infinite = true, .invincible = false, .level = 2, .shurikens = 7, .control = 3}},
        event::SessionStart{{.level = 1}, 0x01020304, 0x0506},
        event::MenuInput{menu::Scroll{-2}},
        event::MenuInput{menu::Back{}},
    };
    // Multi-byte values are little-endian. A menu input is always a code plus two 32-bit values,
    // so Back still writes eight zero bytes. The options block's order differs from the struct's
    // field order.
    const Bytes expected{
        0, 2, 3, 4, 1, 1, 1, 1, 8, 0, 0, 0,      // fixed part: count 8
        0,  0x23, 0x01, 0x45, 0x00,              // input
        14, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // run identity
        15,                                      // practice
        10, 0x90, 0x01,                          // view width
        11, 2, 7, 1, 3, 0,                       // options: level, shurikens, infinite, control, invincible
        12, 1, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05,  // session start
        13, 3, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,              // scroll: the second value is 0
        13, 4, 0, 0, 0, 0, 0, 0, 0, 0,                          // back
    };
    EXPECT_EQ(encode(h), expected);
}

TEST(ReplayReader, ReadsAndRefusesItsFields) {
    // A failed field still consumes its bytes: the boolean byte 2 is taken, so the stage reads 7,
    // 3, 31. The round-8 stage takes its three bytes, which leaves nothing for the next stage.
    const Bytes bytes{0x34, 0x12, 2, 7, 3, 31, 8, 1, 0};
    Reader in(bytes);
    EXPECT_EQ(*in.u16(), 0x1234);
    EXPECT_EQ(in.boolean().error(), "invalid saved boolean");
    EXPECT_EQ(*in.stage(), (stage::id::StageId{7, 3, 31}));
    EXPECT_EQ(in.stage().error(), "invalid saved stage");  // round 8
    EXPECT_EQ(in.stage().error(), "truncated save");        // nothing left
    EXPECT_EQ(in.u32().error(), "truncated save");
    EXPECT_EQ(in.byte().error(), "truncated save");
    EXPECT_EQ(in.take(1).error(), "truncated save");

    // Each triple breaks one range. The neighbours of these values that the reader accepts give
    // round 1 to 7, substage 1 to 3 and part up to 31.
    for (const Bytes& stage : {Bytes{0, 1, 0}, Bytes{8, 1, 0}, Bytes{1, 0, 0}, Bytes{1, 4, 0}, Bytes{1, 1, 32}}) {
        Reader r(stage);
        EXPECT_EQ(r.stage().error(), "invalid saved stage") << int(stage[0]) << int(stage[1]) << int(stage[2]);
    }
    // Two of a stage's three bytes give a truncation, not a range error.
    const Bytes short_stage{1, 1};
    Reader r(short_stage);
    EXPECT_EQ(r.stage().error(), "truncated save");
}

TEST(ReplayReader, OptionsBlock) {
    struct Case {
        Bytes bytes;
        std::string error;  // empty: accepted
    };
    // The accepted case sits at every maximum (level 3, shurikens 8, control 5). Each refused case
    // goes one past a single limit. A bad flag gets the boolean message, not the options one.
    const std::vector<Case> cases{
        {{3, 8, 1, 5, 1}, ""},
        {{4, 0, 0, 0, 0}, "invalid saved options"},
        {{0, 9, 0, 0, 0}, "invalid saved options"},
        {{0, 0, 0, 6, 0}, "invalid saved options"},
        {{0, 0, 2, 0, 0}, "invalid saved boolean"},
        {{0, 0, 0, 0, 2}, "invalid saved boolean"},
        {{0, 0, 0, 0}, "truncated save"},
    };
    for (const Case& c : cases) {
        Reader in(c.bytes);
        auto o = devtools::replay::decode_options(in);
        if (c.error.empty()) {
            ASSERT_TRUE(o) << o.error();
            EXPECT_EQ(*o, (options::GameOptions{.infinite = true, .invincible = true, .level = 3, .shurikens = 8,
                                                .control = 5}));
        } else {
            EXPECT_EQ(o.error(), c.error);
        }
    }
}

TEST(ReplayHistory, DamagedHistoriesEndInTheirMessage) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;  // empty: accepted
    };
    // Nine five-byte Input events, 45 bytes in all.
    const Bytes nine_inputs = [] {
        Bytes b;
        for (int i = 0; i < 9; ++i) b.insert(b.end(), {0, 0, 0, 0, 0});
        return b;
    }();
    Bytes ten_byte_nine(nine_inputs.begin(), nine_inputs.begin() + 9);  // nine bytes: cannot cover ten events
    // The fixed part's fields fail in the order they are read. A count check rejects counts over
    // 2,000,000, or counts larger than the bytes left (each event takes at least one byte), before
    // any event is read. Tag 3 has no payload here, which makes the limit cases one byte per
    // event.
    const std::vector<Case> cases{
        {"empty", {}, "truncated save"},
        {"start flag 2", {2, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0}, "invalid saved boolean"},
        {"start stage", {0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0}, "invalid saved stage"},
        {"effect flag", {0, 1, 1, 0, 1, 1, 9, 1, 0, 0, 0, 0}, "invalid saved boolean"},
        {"short count", {0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0}, "truncated save"},
        {"no events", with_events(0, {}), ""},
        {"mask 4095", with_events(1, {0, 0xFF, 0x0F, 0xFF, 0x0F}), ""},
        {"held 4096", with_events(1, {0, 0x00, 0x10, 0, 0}), "invalid saved input"},
        {"pressed 4096", with_events(1, {0, 0, 0, 0x00, 0x10}), "invalid saved input"},
        {"width 320", with_events(1, {10, 0x40, 0x01}), ""},
        {"width 319", with_events(1, {10, 0x3F, 0x01}), "invalid saved display width"},
        {"options level 4", with_events(1, {11, 4, 0, 0, 0, 0}), "invalid saved options"},
        {"session shurikens 9", with_events(1, {12, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "invalid saved options"},
        {"menu code 5", with_events(1, {13, 5, 0, 0, 0, 0, 0, 0, 0, 0}), "invalid saved menu input"},
        {"powered 2", with_events(1, {5, 2}), "invalid saved boolean"},
        {"warp stage", with_events(1, {2, 1, 1, 40}), "invalid saved stage"},
        {"tag 16", with_events(1, {16}), "unknown saved action"},
        {"tag 255", with_events(1, {255}), "unknown saved action"},
        {"10 counted, 9 held", with_events(10, nine_inputs), "truncated save"},
        {"10 counted, 9 bytes", with_events(10, ten_byte_nine), "save history is too large or truncated"},
        {"count over the limit", with_events(2'000'001, Bytes(2'000'001, 3)),
         "save history is too large or truncated"},
        {"count at the limit", with_events(2'000'000, Bytes(2'000'000, 3)), ""},
        {"count 0xFFFFFFFF", with_events(0xFFFF'FFFF, {3}), "save history is too large or truncated"},
    };
    for (const Case& c : cases) {
        auto h = decode(c.bytes);
        if (c.error.empty()) {
            EXPECT_TRUE(h) << c.what << ": " << h.error();
        } else {
            ASSERT_FALSE(h) << c.what;
            EXPECT_EQ(h.error(), c.error) << c.what;
        }
    }
}

TEST(ReplayHistory, EveryTruncationEndsInAMessage) {
    const Bytes bytes = encode(every_kind());
    // Each proper prefix, down to empty, must fail. A cut inside the events leaves fewer bytes
    // than the count, so the size message is allowed as well as the truncation one.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        auto h = decode(cut);
        ASSERT_FALSE(h) << n;
        EXPECT_TRUE(h.error() == "truncated save" || h.error() == "save history is too large or truncated")
            << n << ": " << h.error();
    }
}

TEST(ReplayHistory, FlippedBytesNeverCrash) {
    const Bytes bytes = encode(every_kind());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A flip may yield another valid history, such as a flag turning from 1 to 0, so success
        // is allowed. A failure must still carry a message.
        for (const std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            Bytes damaged = bytes;
            damaged[i] ^= flip;
            auto h = decode(damaged);
            if (!h) {
                EXPECT_FALSE(h.error().empty()) << i;
            }
        }
    }
}

}  // namespace
