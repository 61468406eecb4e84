/*
 * Builds a magic's tiles and sprite mappings from the image by a fixed recipe per kind. Tiles come
 * from corlith-compressed blocks, reached through two pointer directories, and from lists of
 * memory-to-video transfer records. Each tile is stored under its video-memory tile index, so a
 * later source overwrites any tile an earlier one wrote. `load` runs the sources in order and then
 * reads every mapping the kind's sprites use; the first read that fails ends the load with that
 * failure. `Shield::load` uses the same transfer and mapping steps with its own list.
 */
#include "combat/ninjutsu_fx/art.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "base/try.hpp"
#include "cart/addresses.hpp"
#include "cart/compression.hpp"

namespace ninjutsu_fx::art {

namespace {

constexpr std::size_t DECODE_LIMIT = 0x10000;
constexpr std::size_t TILE_BYTES = 32;
// The directories of compressed blocks.
constexpr std::uint32_t ROOT_BLOCKS = rom::address::ART_BANKS;
constexpr std::uint32_t RESIDENT_BLOCKS = rom::address::RESIDENT_BLOCKS;
// The player frame table, and the words that pick two transfer lists in it.
constexpr std::uint32_t FRAME_TABLE = rom::address::PLAYER_FRAMES;
constexpr std::uint32_t KIND_2_TRANSFERS = 0x23CD4;
constexpr std::uint32_t KIND_3_TRANSFERS = 0x23CD0;
// Byte 2 of a transfer record: the video chip's DMA source register.
constexpr std::uint8_t DMA_REGISTER = 0x97;
constexpr std::size_t RECORD_BYTES = 10;

// The selector holds a word offset into the player frame table; a word of 0x40 gives the list
// address FRAME_TABLE + 0x40.
Result<std::size_t> transfers_at(rom::Image image, std::uint32_t selector) {
    return std::size_t{FRAME_TABLE} + TRY(rom::word(image, selector));
}

// The mappings of each recipe.
constexpr std::array<std::uint16_t, 5> KIND_0_MAPPINGS{869, 870, 871, 872, 225};
constexpr std::array<std::uint16_t, 4> KIND_1_MAPPINGS{221, 222, 223, 224};
constexpr std::array<std::uint16_t, 3> KIND_2_MAPPINGS{73, 8, 7};
constexpr std::array<std::uint16_t, 11> KIND_3_MAPPINGS{226, 227, 228, 229, 235, 236, 237, 863, 864, 865, 866};
constexpr std::array<std::uint16_t, 4> SHIELD_MAPPINGS{98, 99, 134, 135};

}  // namespace

// The header's first word is the first tile index and the second is the count minus one. Words
// 0x0100 and 0x0003 place four tiles at indices 256 to 259 from the first 128 decoded bytes. Fewer
// decoded bytes than count × 32 fails, and extra bytes are ignored.
Result<void> Art::compressed(rom::Image image, std::size_t address) {
    const std::size_t first = TRY(rom::word(image, address));
    const std::size_t count = std::size_t{TRY(rom::word(image, address + 2))} + 1;
    const auto decoded = TRY(assets::corlith(image, address + 4, DECODE_LIMIT));
    if (decoded.bytes.size() < count * TILE_BYTES) return fail("truncated ninjutsu art");
    for (std::size_t i = 0; i < count; ++i) {
        render::Tile& t = tiles[first + i];
        std::copy_n(decoded.bytes.begin() + static_cast<std::ptrdiff_t>(TILE_BYTES * i), TILE_BYTES, t.bytes.begin());
    }
    return {};
}

// A record is 10 bytes: a length in words (byte 1 high, byte 0 low), the register byte, the source
// word address (byte 3 high, word at 4 low), the destination byte address at 6, and an end word at
// 8. For example, length bytes 0x10, 0x00 copy 32 bytes, and destination 0x2000 fills tile 256.
Result<void> Art::dma(rom::Image image, std::size_t address) {
    for (std::size_t n = 0; n < MAX_TRANSFERS; ++n) {
        const std::size_t at = address + RECORD_BYTES * n;
        if (at >= image.size() || image.size() - at < 3 || image[at + 2] != DMA_REGISTER)
            return fail("invalid ninjutsu DMA record");
        if (at + 3 >= image.size()) return fail("truncated DMA record");
        const std::uint16_t source_low = TRY(rom::word(image, at + 4));
        const std::uint16_t destination = TRY(rom::word(image, at + 6));
        // The source is a word address doubled into bytes: byte 3 of 0x01 and a low word of 0x2000
        // read from byte 0x24000.
        const std::size_t source = ((std::size_t{image[at + 3]} << 16) + source_low) * 2;
        const std::size_t length = (std::size_t{image[at + 1]} << 8 | image[at]) * 2;
        if (source + length > image.size()) return fail("ninjutsu DMA outside ROM");
        for (std::size_t k = 0; k < length; ++k) {
            const std::size_t d = std::size_t{destination} + k;
            tiles[d / TILE_BYTES].bytes[d % TILE_BYTES] = image[source + k];
        }
        // A nonzero word at offset 8 marks the last record. If MAX_TRANSFERS records pass without
        // one, the list fails.
        if (TRY(rom::word(image, at + 8)) != 0) return {};
    }
    return fail("unterminated ninjutsu DMA list");
}

Result<void> Art::root(rom::Image image, std::size_t offset) {
    const std::uint32_t directory = TRY(rom::pointer(image, ROOT_BLOCKS));
    // Directory entries are 4-byte pointers, so an offset of 16 reads the fifth entry.
    const std::uint32_t block = TRY(rom::pointer(image, std::size_t{directory} + offset));
    return compressed(image, block);
}

Result<void> Art::resident(rom::Image image, std::size_t index) {
    const std::uint32_t directory = TRY(rom::pointer(image, RESIDENT_BLOCKS));
    // With the index scaled by 4, index 2 reads bytes 8 to 11 of the directory.
    const std::uint32_t block = TRY(rom::pointer(image, std::size_t{directory} + 4 * index));
    return compressed(image, block);
}

Result<void> Art::mapping(rom::Image image, std::uint16_t id) {
    // Reading the same id again replaces the earlier pieces.
    mappings[id] = TRY(rom::sprite_mapping(image, id)).pieces;
    return {};
}

// Order matters: in the default recipe the root block is written first, then the transfer list,
// then resident block 2, so overlapping tiles keep the last writer's bytes.
Result<Art> Art::load(rom::Image image, std::uint8_t kind) {
    Art art;
    std::span<const std::uint16_t> ids;
    switch (kind) {
    case 0:
        TRY(art.resident(image, 1));
        TRY(art.root(image, 16));
        ids = KIND_0_MAPPINGS;
        break;
    case 1:
        TRY(art.root(image, 8));
        ids = KIND_1_MAPPINGS;
        break;
    case 2: {
        const std::size_t list = TRY(transfers_at(image, KIND_2_TRANSFERS));
        TRY(art.dma(image, list));
        ids = KIND_2_MAPPINGS;
        break;
    }
    default: {
        TRY(art.root(image, 20));
        const std::size_t list = TRY(transfers_at(image, KIND_3_TRANSFERS));
        TRY(art.dma(image, list));
        TRY(art.resident(image, 2));
        ids = KIND_3_MAPPINGS;
        break;
    }
    }
    for (std::uint16_t id : ids) TRY(art.mapping(image, id));
    return art;
}

// The shield reads no compressed blocks; its tiles come from the one transfer list alone.
Result<Shield> Shield::load(rom::Image image) {
    Shield shield;
    TRY(shield.dma(image, SHIELD_TRANSFERS));
    for (std::uint16_t id : SHIELD_MAPPINGS) TRY(shield.mapping(image, id));
    return shield;
}

}  // namespace ninjutsu_fx::art
