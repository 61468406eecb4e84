/*
 * Decodes the hero's animation tables from a cartridge image at most once per process and
 * publishes the outcome for reads without a lock. `load_sequences` calls the private
 * `TablesCell::fill`, which runs `decode_tables` under `std::call_once`, stores the tables or the
 * failure message in `filled`, then release-stores a pointer to it in `published`. `get` and
 * `tables` acquire-load that pointer. `decode_tables` reads the 76 pose pointers, each sequence
 * through `read_frames`, the eight ceiling steps and frames, and one head offset per frame from
 * the sprite mappings. A failed decode is kept, so later loads never retry it.
 */
#include "cart/assets/player_animation.hpp"
#include "base/fatal.hpp"

#include <atomic>
#include <map>
#include <mutex>

#include "cart/rom.hpp"

namespace assets::player_animation {
namespace {

// Guards the single decode; every `fill` call shares it, whatever image it is given.
std::once_flag fill_once;
// Written only inside the `call_once` lambda, so it is stable once any `fill` has returned.
std::optional<Result<PlayerTables>> filled;
// Set once `filled` holds the outcome; readers after that need no lock.
std::atomic<const Result<PlayerTables>*> published{nullptr};

// One sequence: frame bytes after the speed byte up to $FF, inside the
// sequence area.
Result<std::vector<std::uint8_t>> read_frames(std::span<const std::uint8_t> image, std::uint16_t offset) {
    std::vector<std::uint8_t> frames;
    // The offset points at the speed byte, so frames start one byte later: offset 152 gives $2368E
    // + 1 = $2368F.
    const std::uint32_t first = SEQUENCE_POINTERS + offset + 1;
    // Keeps the scan inside the sequence area: a sequence at offset 1250 may read at most 5 bytes,
    // the last at offset 1255.
    for (std::uint32_t i = 0; i < std::uint32_t{LAST_SEQUENCE_OFFSET} - offset; ++i) {
        auto b = rom::byte(image, first + i);
        if (!b) return fail(std::move(b.error()));
        if (*b == 0xFF) {
            // A $FF right after the speed byte is an empty sequence and gets the same failure as
            // running past the area.
            if (frames.empty()) break;
            return frames;
        }
        if (*b > LAST_FRAME) return fail("invalid player animation frame");
        frames.push_back(*b);
    }
    return fail("empty or unterminated player animation");
}

}  // namespace

TablesCell PLAYER_TABLES;

Result<PlayerTables> decode_tables(std::span<const std::uint8_t> image) {
    PlayerTables t;
    // Keyed by the speed-byte address, so poses pointing at one sequence share a single frame
    // list.
    std::map<std::uint32_t, std::shared_ptr<const std::vector<std::uint8_t>>> shared;
    for (std::size_t k = 0; k < ANIMATION_COUNT; ++k) {
        auto offset = rom::word(image, SEQUENCE_POINTERS + 2 * k);
        if (!offset) return fail(std::move(offset.error()));
        if (*offset < FIRST_SEQUENCE_OFFSET || *offset > LAST_SEQUENCE_OFFSET) {
            return fail("player animation pointer outside sequence area");
        }
        // Offset 1255 leaves no room for a frame byte, so it fails here with the message
        // `read_frames` would give.
        if (*offset == LAST_SEQUENCE_OFFSET) return fail("empty or unterminated player animation");
        auto frames = read_frames(image, *offset);
        if (!frames) return fail(std::move(frames.error()));
        const std::uint32_t start = SEQUENCE_POINTERS + *offset;
        auto& list = shared[start];
        // Only the first pose at an address stores its list; later poses reuse it and drop their
        // own identical read.
        if (!list) list = std::make_shared<const std::vector<std::uint8_t>>(std::move(*frames));
        // `end` counts the speed byte and the $FF: a 3-frame sequence at S ends at S + 5.
        t.animations.push_back(PlayerAnimation{
            .frames = list,
            .number = static_cast<std::uint8_t>(k),
            .start = start,
            .end = start + static_cast<std::uint32_t>(list->size()) + 2,
            .speed = image[start],  // inside the image: the frames after it were read
        });
    }
    if (t.animations.size() != ANIMATION_COUNT) return fail("invalid animation count");

    // The words are reinterpreted as signed steps, so $FFF8 becomes -8.
    auto steps = rom::words<8>(image, CEILING_STEPS);
    if (!steps) return fail(std::move(steps.error()));
    for (std::size_t i = 0; i < 8; ++i) t.ceiling_steps[i] = static_cast<std::int16_t>((*steps)[i]);
    // The ceiling frames are indexed directly, so the image must reach CEILING_FRAMES + 7.
    if (image.size() <= CEILING_FRAMES + 7) return fail("truncated ceiling movement table");
    for (std::size_t i = 0; i < 8; ++i) t.ceiling_frames[i] = image[CEILING_FRAMES + i];

    for (std::size_t f = 0; f < FRAME_COUNT; ++f) {
        // Each frame-table entry is 4 bytes: the mapping number here, a DMA offset at +2.
        auto mapping = rom::word(image, FRAME_TABLE + 4 * f);
        if (!mapping) return fail(std::move(mapping.error()));
        auto o = rom::word(image, rom::SPRITE_MAPPINGS + 2 * std::size_t{*mapping});
        if (!o) return fail(std::move(o.error()));
        // The head offset is the signed byte at mapping+1 minus the unsigned byte at mapping+3:
        // top -24 and below 8 give -32.
        auto top = rom::signed_byte(image, rom::SPRITE_MAPPINGS + 1 + std::size_t{*o});
        if (!top) return fail(std::move(top.error()));
        auto below = rom::byte(image, rom::SPRITE_MAPPINGS + 3 + std::size_t{*o});
        if (!below) return fail(std::move(below.error()));
        t.frame_offsets[f] = *top - std::int32_t{*below};
    }
    return t;
}

// Only the first call's image is decoded. `filled` is set before the pointer is published, so an
// acquiring `get` never sees a half-built result.
const Result<PlayerTables>& TablesCell::fill(std::span<const std::uint8_t> image) {
    std::call_once(fill_once, [&] {
        filled.emplace(decode_tables(image));
        published.store(&*filled, std::memory_order_release);
    });
    return *filled;
}

const Result<PlayerTables>* TablesCell::get() const {
    return published.load(std::memory_order_acquire);
}

const PlayerTables& TablesCell::tables() const {
    const Result<PlayerTables>* r = get();
    // Null means no `fill` has finished yet.
    if (!r) fatal("load PlayerAssets before player tables");
    if (!r->has_value()) fatal("validated player tables");
    return **r;
}

Result<const PlayerTables*> load_sequences(std::span<const std::uint8_t> image) {
    const Result<PlayerTables>& r = PLAYER_TABLES.fill(image);
    if (!r) return fail(r.error());
    return &*r;
}

}  // namespace assets::player_animation
