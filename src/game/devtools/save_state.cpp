// Save states: capture from the mode stack, and the save file, little-endian:
// magic, ROM key, tick, picture checksum, stage, name, thumbnail, history and
// a CRC-32 of everything before it.

#include "game/devtools/save_state.hpp"

#include <cerrno>
#include <string_view>

#include <fmt/format.h>

#include "base/file_io.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "cart/compression.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"

namespace devtools {

namespace {

// Eight bytes open every file that encode writes. decode also accepts OLDER_MAGIC, which has the
// same length, so the reader starts after MAGIC.size() bytes for either one.
constexpr std::string_view MAGIC = "KQSAVE02";
// Files of the first version read the same way.
constexpr std::string_view OLDER_MAGIC = "KQSAVE01";

std::uint32_t get_u32(std::span<const std::uint8_t> b) {
    // Little-endian: the bytes 01 02 03 04 give 0x04030201. decode passes the last four bytes of
    // the file.
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

render::Frame picture(const game::Game& game) {
    // A fresh frame that the game draws into. The save's checksum and its thumbnail both come from
    // this one picture.
    render::Frame frame(render::WIDTH);
    game.draw(frame);
    return frame;
}

// Where a file is written before it is renamed over `path`: "slot-1.tmp"
// for "slot-1.kqs".
std::filesystem::path temporary_path(const std::filesystem::path& path) {
    std::filesystem::path tmp = path;
    tmp.replace_extension("tmp");
    // A path that already ends in ".tmp" must not be written in place.
    if (tmp == path) tmp += ".tmp";
    return tmp;
}

}  // namespace

std::uint32_t rom_key(std::span<const std::uint8_t> image) {
    // For a 2 MiB image with 'J' at 0x1F0, only the upper MiB from 0x100000 is hashed. Any other
    // image is hashed whole.
    if (image.size() == 0x200000 && image[0x1F0] == 'J') image = image.subspan(0x100000);
    return assets::crc32(image);
}

// Computed the same way as capture's frame_checksum, as the CRC-32 of the picture's RGB bytes, so
// the two values compare directly.
std::uint32_t picture_checksum(const game::Game& game) { return assets::crc32(picture(game).rgb()); }

std::optional<SaveState> SaveState::capture(const modes::Modes& modes, std::uint64_t tick, std::string name) {
    const game::Game* g = modes.game();
    // There is no state without a game, or while g->session is set.
    if (!g || g->session) return std::nullopt;
    const render::Frame frame = picture(*g);
    const auto rgb = frame.rgb();
    SaveState s;
    s.thumbnail.resize(THUMB_BYTES);
    for (std::size_t r = 0; r < THUMB_HEIGHT; ++r) {
        for (std::size_t c = 0; c < THUMB_WIDTH; ++c) {
            // Takes every second pixel of every second row. For r = 1 and c = 1 it reads source
            // pixel (2, 2) at byte (2 * render::WIDTH + 2) * 3 and writes thumbnail byte (160 + 1)
            // * 3 = 483.
            const std::size_t from = (2 * r * render::WIDTH + 2 * c) * 3;
            const std::size_t to = (r * THUMB_WIDTH + c) * 3;
            for (std::size_t k = 0; k < 3; ++k) s.thumbnail[to + k] = rgb[from + k];
        }
    }
    // The game is copied into shared storage so that copies of this state share it. decode leaves
    // this pointer empty.
    s.game = std::make_shared<const game::Game>(*g);
    // The history may be empty here; encode then refuses the state.
    s.history = modes.log();
    s.frame_checksum = assets::crc32(rgb);
    s.stage = g->stage;
    s.tick = tick;
    s.name = std::move(name);
    return s;
}

Result<std::vector<std::uint8_t>> SaveState::encode(std::uint32_t key) const {
    if (!history) return fail("no replay history");
    // Files the reader would refuse are never written: the run would be lost
    // without a word. The state stays in memory with this message.
    if (history->events.size() > replay::MAX_EVENTS) return fail("replay history is too long to save");
    if (name.size() > MAX_NAME_BYTES) return fail("save name is too long");
    if (thumbnail.size() != THUMB_BYTES) return fail("save thumbnail is not 160x112");
    std::vector<std::uint8_t> out;
    out.reserve(64 + name.size() + THUMB_BYTES + 12 + history->events.size() * 5);
    // Layout: 8-byte magic, key (4), tick (8), frame checksum (4), stage (3 single bytes), name
    // length (2), name, thumbnail, history, then the CRC-32 (4).
    out.insert(out.end(), MAGIC.begin(), MAGIC.end());
    replay::append_little(out, key, 4);
    replay::append_little(out, tick, 8);
    replay::append_little(out, frame_checksum, 4);
    out.push_back(stage.round);
    out.push_back(stage.substage);
    out.push_back(stage.part);
    replay::append_little(out, name.size(), 2);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), thumbnail.begin(), thumbnail.end());
    history->encode(out);
    // The limit counts the 4 CRC bytes still to come, so no file is written that decode's size
    // check would refuse.
    if (out.size() + 4 > MAX_SAVE_BYTES) return fail("replay history is too long to save");
    // The CRC-32 covers every byte before it, and decode checks it before reading any field.
    replay::append_little(out, assets::crc32(out), 4);
    return out;
}

Result<void> SaveState::write_path(const std::filesystem::path& path, std::uint32_t key) const {
    auto bytes = encode(key);
    if (!bytes) return fail(std::move(bytes).error());
    // A path with no file name, such as one ending in a separator, fails with the EISDIR system
    // text, naming the path, before anything is written.
    if (path.filename().empty()) return fail(file_io::named(path, file_io::system_text(EISDIR)));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // temporary_path is passed as the function that names the file written before the rename.
    auto written = file_io::replace_whole(path, text, temporary_path);
    if (!written) return fail(file_io::named(path, written.error()));
    return {};
}

Result<SaveState> SaveState::decode(std::span<const std::uint8_t> bytes, std::uint32_t key) {
    // The size bounds are checked before anything is read.
    if (bytes.size() < MIN_SAVE_BYTES || bytes.size() > MAX_SAVE_BYTES) return fail("invalid save size");
    // The body is every byte but the trailing 4-byte CRC. At MIN_SAVE_BYTES or more it holds at
    // least 8 bytes, enough for the magic view below.
    const auto body = bytes.first(bytes.size() - 4);
    if (assets::crc32(body) != get_u32(bytes.last(4))) return fail("save checksum failed");
    const std::string_view magic(reinterpret_cast<const char*>(body.data()), MAGIC.size());
    if (magic != MAGIC && magic != OLDER_MAGIC) return fail("save version or ROM mismatch");

    replay::Reader in(body.subspan(MAGIC.size()));
    // A key from another image gives the same message as an unknown magic.
    if (TRY(in.u32()) != key) return fail("save version or ROM mismatch");
    SaveState s;
    s.tick = TRY(in.u64());
    s.frame_checksum = TRY(in.u32());
    s.stage = TRY(in.stage());
    const std::uint16_t length = TRY(in.u16());
    // The length is bounded before take, by the same limit that encode enforces.
    if (length > MAX_NAME_BYTES) return fail("save name is too long");
    const auto name = TRY(in.take(length));
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    // Walks the name one UTF-8 sequence at a time. The offset reported is where the first bad
    // sequence starts.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t here = utf8::sequence_length(text.substr(at));
        if (here == 0) return fail(fmt::format("save name is not valid UTF-8 at byte {}", at));
        at += here;
    }
    const auto thumbnail = TRY(in.take(THUMB_BYTES));
    s.history = TRY(replay::History::decode(in));
    // Bytes left after the history are refused.
    if (in.remaining() != 0) return fail("unexpected saved data");
    // The name and thumbnail are stored only after every check has passed. game stays empty, so a
    // decoded state carries only its history.
    s.name = std::string(text);
    s.thumbnail.assign(thumbnail.begin(), thumbnail.end());
    return s;
}

}  // namespace devtools
