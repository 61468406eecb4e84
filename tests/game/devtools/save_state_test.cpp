// Save states: capture from the mode stack, the file's writer and its reader
// with every check.

#include "game/devtools/save_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cart/compression.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "support/common/links.hpp"
#include "support/common/process.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using devtools::SaveState;
namespace event = devtools::replay::event;

// An arbitrary key whose bytes appear little-endian in the file as 0x11, 0xEE, 0xFF, 0xC0.
constexpr std::uint32_t KEY = 0xC0FFEE11;

// The default name "Slot 3" is 6 bytes, which the offset constants below depend on. The thumbnail
// bytes cycle through i * 7 mod 256 and the tick has eight distinct bytes, so offset or byte-order
// errors show.
SaveState sample(std::string name = "Slot 3") {
    SaveState s;
    s.name = std::move(name);
    s.thumbnail.resize(devtools::THUMB_BYTES);
    for (std::size_t i = 0; i < s.thumbnail.size(); ++i) s.thumbnail[i] = static_cast<std::uint8_t>(i * 7);
    s.history = devtools::replay::History{};
    s.history->events = {event::Input{1, 1}, event::MenuInput{menu::Click{3, 4, true}}, event::ViewWidth{398}};
    s.tick = 0x0102030405060708ull;
    s.frame_checksum = 0xDEADBEEF;
    s.stage = {4, 2, 9};
    return s;
}

Bytes encoded(const SaveState& s, std::uint32_t key = KEY) {
    // Throws instead of asserting because the helper returns a value.
    auto bytes = s.encode(key);
    if (!bytes) throw std::runtime_error(bytes.error());
    return *bytes;
}

// The bytes with their trailing CRC-32 made right again.
Bytes resealed(Bytes bytes) {
    // Requires at least four bytes. The CRC-32 covers everything before the last four bytes and is
    // stored little-endian.
    const auto body = std::span<const std::uint8_t>(bytes).first(bytes.size() - 4);
    const std::uint32_t crc = assets::crc32(body);
    for (std::size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return bytes;
}

// The body (everything before the CRC) cut or changed, then sealed.
Bytes with_body(Bytes body) {
    // Four placeholder bytes are appended, then overwritten by the real CRC, so the damaged body
    // gets past the checksum to the check under test.
    body.insert(body.end(), 4, 0);
    return resealed(std::move(body));
}

// Requires at least four bytes; only the trailing CRC is dropped.
Bytes body_of(const Bytes& file) { return Bytes(file.begin(), file.end() - 4); }

Result<SaveState> decode(const Bytes& bytes, std::uint32_t key = KEY) { return SaveState::decode(bytes, key); }

TEST(SaveStateFile, WritesTheLayoutAndReadsItBack) {
    // The name is 13 bytes of UTF-8 (Ü 2, ï 2, ☃ 3, plus six one-byte characters), so the length
    // field counts bytes, not characters.
    const SaveState s = sample("Ünïcode ☃");
    const Bytes bytes = encoded(s);
    // Magic, key, tick, checksum, stage, name length, then the name.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "KQSAVE02");
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), (Bytes{0x11, 0xEE, 0xFF, 0xC0}));
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // Checksum 0xDEADBEEF little-endian, then stage 4, 2, 9 one byte each.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 27), (Bytes{0xEF, 0xBE, 0xAD, 0xDE, 4, 2, 9}));
    EXPECT_EQ(bytes[27] | bytes[28] << 8, static_cast<int>(s.name.size()));
    EXPECT_EQ(std::string(bytes.begin() + 29, bytes.begin() + 29 + static_cast<std::ptrdiff_t>(s.name.size())),
              s.name);

    auto back = decode(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->name, s.name);
    EXPECT_EQ(back->thumbnail, s.thumbnail);
    EXPECT_EQ(back->history, s.history);
    EXPECT_EQ(back->tick, s.tick);
    EXPECT_EQ(back->frame_checksum, s.frame_checksum);
    EXPECT_EQ(back->stage, s.stage);
    // Decoding restores only the stored fields; no game is rebuilt.
    EXPECT_EQ(back->game, nullptr);

    // The first version reads the same way.
    Bytes older = body_of(bytes);
    // Changes the magic to "KQSAVE01".
    older[7] = '1';
    EXPECT_TRUE(decode(with_body(older)));
}

TEST(SaveStateFile, DamagedFilesEndInTheirMessage) {
    const Bytes good = encoded(sample());
    const Bytes body = body_of(good);
    // The history follows the name and the thumbnail, so its offset depends on the 6-byte sample
    // name.
    const std::size_t name_at = 29, thumb_at = 29 + 6, history_at = thumb_at + devtools::THUMB_BYTES;
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = body;
        b[at] = value;
        return with_body(b);
    };
    auto flipped = good;
    // Changed without resealing, so the CRC check catches it.
    flipped[history_at + 3] ^= 0x10;
    // After resealing this is the magic followed by its own CRC: the 12-byte minimum with no
    // fields at all.
    const Bytes twelve = resealed(Bytes{'K', 'Q', 'S', 'A', 'V', 'E', '0', '2', 0, 0, 0, 0});
    Bytes extra = body;
    extra.push_back(0);
    Bytes long_name = body;
    // The length is refused before any name bytes are read, even though the body holds only six.
    long_name[27] = 0x01, long_name[28] = 0x01;  // 257

    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // The order of the checks shows here: size (12 to 16,000,000 bytes) first, then CRC, then
    // magic, version and key together, then fields. The body must also be used up exactly.
    const std::vector<Case> cases{
        {"11 bytes", Bytes(11, 0), "invalid save size"},
        {"16,000,001 bytes", Bytes(16'000'001, 0), "invalid save size"},
        {"16,000,000 bytes", Bytes(16'000'000, 0), "save checksum failed"},
        {"12 bytes, bad checksum", Bytes(12, 0), "save checksum failed"},
        {"12 bytes, sealed", twelve, "truncated save"},
        {"flipped byte", flipped, "save checksum failed"},
        {"magic", changed(0, 'X'), "save version or ROM mismatch"},
        {"version 3", changed(7, '3'), "save version or ROM mismatch"},
        {"round 0", changed(24, 0), "invalid saved stage"},
        {"substage 4", changed(25, 4), "invalid saved stage"},
        {"part 32", changed(26, 32), "invalid saved stage"},
        {"name of 257 bytes", with_body(long_name), "save name is too long"},
        {"name not UTF-8", changed(name_at + 2, 0xFF), "save name is not valid UTF-8 at byte 2"},
        {"history start flag", changed(history_at, 7), "invalid saved boolean"},
        {"one extra byte", with_body(extra), "unexpected saved data"},
    };
    for (const Case& c : cases) {
        auto s = decode(c.bytes);
        ASSERT_FALSE(s) << c.what;
        EXPECT_EQ(s.error(), c.error) << c.what;
    }
    // A different key gives the same message as a wrong magic or version.
    EXPECT_EQ(decode(good, KEY + 1).error(), "save version or ROM mismatch");
}

TEST(SaveStateFile, EveryFieldBoundaryCutIsTruncated) {
    const Bytes body = body_of(encoded(sample()));
    const std::size_t history_at = 29 + 6 + devtools::THUMB_BYTES;
    // Inside the key, tick, checksum, stage, name length, name, thumbnail and
    // the history's fixed part and events.
    for (const std::size_t cut : {std::size_t{8}, std::size_t{10}, std::size_t{12}, std::size_t{19},
                                  std::size_t{20}, std::size_t{24}, std::size_t{26}, std::size_t{27},
                                  std::size_t{28}, std::size_t{29}, std::size_t{34}, std::size_t{35},
                                  std::size_t{135}, history_at, history_at + 4, history_at + 8, history_at + 12, history_at + 14,
                                  body.size() - 1}) {
        // Each prefix is resealed, so it fails on its contents, not the CRC.
        auto s = decode(with_body(Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut))));
        ASSERT_FALSE(s) << cut;
        EXPECT_TRUE(s.error() == "truncated save" || s.error() == "save history is too large or truncated")
            << cut << ": " << s.error();
    }
}

TEST(SaveStateFile, NamesUpTo256BytesAndHistoriesTheReaderTakes) {
    EXPECT_EQ(decode(encoded(sample(""))).value().name, "");
    EXPECT_EQ(decode(encoded(sample(std::string(256, 'n')))).value().name.size(), 256u);
    // Names are checked when encoding, so a file the reader would refuse is never made.
    EXPECT_EQ(sample(std::string(257, 'n')).encode(KEY).error(), "save name is too long");

    SaveState none = sample();
    none.history.reset();
    EXPECT_EQ(none.encode(KEY).error(), "no replay history");

    // A history the reader would refuse is never written.
    SaveState huge = sample();
    huge.history->events.assign(devtools::replay::MAX_EVENTS + 1, event::Refill{});
    EXPECT_EQ(huge.encode(KEY).error(), "replay history is too long to save");
    // At the limit of events the file fits and reads back.
    huge.history->events.assign(devtools::replay::MAX_EVENTS, event::Input{});
    auto at_limit = huge.encode(KEY);
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_TRUE(decode(*at_limit));
    // Fewer events that would make a file over the size limit are refused too.
    huge.history->events.assign(1'600'000, event::MenuInput{menu::Hover{1, 2}});
    EXPECT_EQ(huge.encode(KEY).error(), "replay history is too long to save");
}

TEST(SaveStateFile, WritesThroughATemporaryFileAndKeepsTheOldOneOnFailure) {
    const support::TempDir dir;
    // The parent directories do not exist yet and must be created by the write.
    const auto path = dir / "deep" / "er" / "continue.kqs";
    ASSERT_TRUE(sample().write_path(path, KEY));
    // The temporary file takes the target's name with a .tmp extension, and none is left after
    // success.
    EXPECT_FALSE(std::filesystem::exists(dir / "deep" / "er" / "continue.tmp"));
    const std::string first = support::read_file(path);
    const Bytes first_bytes(first.begin(), first.end());
    EXPECT_TRUE(decode(first_bytes));

    // No history: nothing written.
    SaveState none = sample("Other");
    none.history.reset();
    EXPECT_EQ(none.write_path(path, KEY).error(), "no replay history");
    EXPECT_EQ(support::read_file(path), first);

    // The temporary file cannot be made: the old file stays.
    std::filesystem::create_directory(dir / "deep" / "er" / "continue.tmp");
    auto blocked = sample("Other").write_path(path, KEY);
    ASSERT_FALSE(blocked);
    EXPECT_FALSE(blocked.error().empty());
    EXPECT_EQ(support::read_file(path), first);
    std::filesystem::remove(dir / "deep" / "er" / "continue.tmp");

    // The rename fails (a folder with something in it stands at the path).
    const auto folder = dir / "slot-1.kqs";
    // A non-empty directory at the target path makes the final rename fail; its temporary file
    // must still be cleaned up.
    std::filesystem::create_directories(folder / "inside");
    auto renamed = sample().write_path(folder, KEY);
    ASSERT_FALSE(renamed);
    EXPECT_FALSE(renamed.error().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "slot-1.tmp"));

    // The parent is a file.
    support::write_file(dir / "plain", "x");
    EXPECT_FALSE(sample().write_path(dir / "plain" / "continue.kqs", KEY));
}

// A save file that is a symbolic link stays one: the file it names gets the
// bytes, its temporary file beside it ("mine.tmp" for "mine.kqs").
TEST(SaveStateFile, WritesThroughALinkAndKeepsIt) {
    const SaveState state = sample();
    // Each link layout is checked in its own directory.
    for (const auto& layout : support::link_layouts()) {
        SCOPED_TRACE(layout.name);
        const support::TempDir dir;
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "dotfiles");
        const auto link = dir / "config" / "continue.kqs";
        const auto file = dir / "dotfiles" / "mine.kqs";
        support::make_links(layout, link, file, "an older save");
        ASSERT_TRUE(state.write_path(link, KEY));
        // A nullopt result means every link still stands and still points where it did.
        EXPECT_EQ(support::links_kept(layout, link, file), std::nullopt);
        const std::string bytes = support::read_file(file);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), encoded(state));
        // No temporary file is left anywhere under the directory.
        EXPECT_EQ(support::temporary_files(dir.path()), std::vector<std::filesystem::path>{});
    }
}

TEST(SaveStateCapture, TakesTheGamesPictureAndLog) {
    // A mode stack without a game gives no state.
    EXPECT_FALSE(SaveState::capture(modes::Modes(std::make_unique<modes::Idle>()), 5, "Slot 1"));

    modes::Modes m(std::make_unique<game::Game>(support::fresh_game()));
    m.set_view_width(398);
    // Ticks run before any log is started, so they are not in a history.
    for (int t = 0; t < 30; ++t) m.tick({0x02, t == 3 ? std::uint16_t{0x10} : std::uint16_t{0}});
    auto without_log = SaveState::capture(m, 7, "Slot 1");
    ASSERT_TRUE(without_log);
    // Without a log, a state is still captured but carries no history.
    EXPECT_FALSE(without_log->history);

    m.start_log({true, false, true, true});
    // Only this tick comes after the log starts, so it is the history's one event.
    m.tick({0x01, 0x01});
    auto s = SaveState::capture(m, 1234, "Slot 2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Slot 2");
    EXPECT_EQ(s->tick, 1234u);
    EXPECT_EQ(s->stage, m.game()->stage);
    ASSERT_TRUE(s->history);
    EXPECT_FALSE(s->history->from_power_on);
    EXPECT_EQ(s->history->effects, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_EQ(s->history->events, (devtools::replay::Log{event::Input{0x01, 0x01}}));
    ASSERT_NE(s->game, nullptr);
    // The state holds its own copy of the game, not the running one.
    EXPECT_NE(s->game.get(), m.game());

    // A 320-wide picture whatever the view width; the thumbnail takes every
    // second pixel of every second row.
    render::Frame frame(render::WIDTH);
    m.game()->draw(frame);
    const auto rgb = frame.rgb();
    EXPECT_EQ(s->frame_checksum, assets::crc32(rgb));
    EXPECT_EQ(s->frame_checksum, devtools::picture_checksum(*m.game()));
    ASSERT_EQ(s->thumbnail.size(), devtools::THUMB_BYTES);
    // The corners and a middle pixel of the 160-wide thumbnail map to pixel (2r, 2c) of the
    // 320-wide picture.
    for (const auto& [r, c] : {std::pair<std::size_t, std::size_t>{0, 0}, {55, 80}, {111, 159}}) {
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s->thumbnail[(r * 160 + c) * 3 + k], rgb[(2 * r * 320 + 2 * c) * 3 + k]);
        }
    }
}

TEST(SaveStateCapture, NothingDuringPractice) {
    auto image = std::make_shared<const std::vector<std::uint8_t>>(support::game_image());
    auto front = front_end::Front::load(image);
    ASSERT_TRUE(front) << front.error();
    auto g = std::make_unique<game::Game>(support::fresh_game());
    // In practice, capture gives nothing.
    g->start_practice(*front, false, nullptr);
    EXPECT_FALSE(SaveState::capture(modes::Modes(std::move(g)), 0, "Slot 1"));
}

TEST(SaveStateKey, TheRebuiltJapaneseImageUsesItsDump) {
    // A 1 MiB image is keyed by the CRC-32 of all of it.
    Bytes image(0x100000, 0x11);
    EXPECT_EQ(devtools::rom_key(image), assets::crc32(image));
    Bytes rebuilt(0x200000, 0x22);
    std::fill(rebuilt.begin() + 0x100000, rebuilt.end(), std::uint8_t{0x33});
    rebuilt[0x1F0] = 'J';
    // For a 2 MiB image with 'J' at 0x1F0, only the second megabyte is hashed. Any other byte
    // there keys the whole image.
    EXPECT_EQ(devtools::rom_key(rebuilt), assets::crc32(std::span(rebuilt).subspan(0x100000)));
    rebuilt[0x1F0] = 'U';
    EXPECT_EQ(devtools::rom_key(rebuilt), assets::crc32(rebuilt));
}

}  // namespace
