// The tables several presets fill in: each is claimed once, when a preset
// first touches it, and its entries are written through as they are given.

#include "support/cart/cartridge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "support/cart/addresses.hpp"

namespace support {

// Copies without claiming or checking claims, so a shared table can rewrite bytes it claimed on
// its first touch; the range must already lie inside the image, as nothing here checks it.
void Cartridge::put(std::uint32_t addr, std::span<const std::uint8_t> data) {
    std::copy(data.begin(), data.end(), bytes_.begin() + addr);
}

// Big-endian, like longword: 0x00012345 becomes 00 01 23 45.
void Cartridge::put_long(std::uint32_t addr, std::uint32_t v) {
    put(addr, std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// A line's 32 bytes are claimed on its first touch only, so later calls for the same id pass the
// once-only rule; each slot, own or default, takes one value, and giving it the same words again
// is accepted.
void Cartridge::set_colour_line(std::uint32_t id, const ColourLine& words, bool by_default) {
    const std::uint32_t at = address::COLOUR_LINES + 32 * id;
    const auto [line, fresh] = colour_lines_.try_emplace(id);
    if (fresh) claim(at, 32);
    std::optional<ColourLine>& slot = by_default ? line->second.by_default : line->second.own;
    if (slot && *slot != words) throw std::logic_error(fmt::format("cartridge builder: colour line {} written twice", id));
    slot = words;
    // The own line wins whichever call came first: a default given after it is stored but the own
    // words are rewritten, and an own line given after a default overwrites the default's bytes.
    const ColourLine& shown = line->second.own ? *line->second.own : words;
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(shown[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(shown[i]);
    }
    put(at, bytes);
}

Cartridge& Cartridge::colour_line(std::uint32_t id, const ColourLine& words) {
    set_colour_line(id, words, false);
    return *this;
}

Cartridge& Cartridge::default_colour_line(std::uint32_t id, const ColourLine& words) {
    set_colour_line(id, words, true);
    return *this;
}

// A repeat with equal bytes returns the first placement; new bytes go first-fit between the data
// start and end, and the table entry holds their distance from the table as a word, e.g. bytes
// placed $1234 past the table store $1234.
std::uint32_t Cartridge::sprite_mapping(std::uint32_t number, std::span<const std::uint8_t> bytes) {
    if (number >= address::SPRITE_MAPPING_COUNT) {
        throw std::logic_error(fmt::format("cartridge builder: no sprite mapping {}", number));
    }
    if (const auto known = mappings_.find(number); known != mappings_.end()) {
        if (!std::ranges::equal(known->second.bytes, bytes)) {
            throw std::logic_error(fmt::format("cartridge builder: sprite mapping {} written twice", number));
        }
        return known->second.at;
    }
    const std::uint32_t at = place(bytes, address::SPRITE_MAPPING_DATA, address::SPRITE_MAPPING_END);
    word(address::SPRITE_MAPPINGS + 2 * number, static_cast<std::uint16_t>(at - address::SPRITE_MAPPINGS));
    mappings_.emplace(number, Mapping{at, {bytes.begin(), bytes.end()}});
    return at;
}

Cartridge& Cartridge::art_bank(std::uint32_t bank, std::uint32_t target) {
    // Only the first call writes the pointer; repeating the same target is accepted without
    // writing, which longword's claim would otherwise refuse.
    const auto [known, fresh] = banks_.try_emplace(bank, target);
    if (fresh) {
        longword(address::ART_BANKS + bank, target);
    } else if (known->second != target) {
        throw std::logic_error(fmt::format("cartridge builder: art bank ${:02x} written twice", bank));
    }
    return *this;
}

std::uint32_t Cartridge::art_table(std::uint32_t bank, std::size_t entries) {
    // The first ask places 4 zero bytes per entry, claiming them, and points the bank there, so
    // unset entries read 0; asking for 6 then 4 returns the same table, asking for 8 after 6
    // throws.
    if (const auto known = tables_.find(bank); known != tables_.end()) {
        if (entries > known->second.entries) {
            throw std::logic_error(fmt::format("cartridge builder: art bank ${:02x} holds {} entries, not {}", bank,
                                               known->second.entries, entries));
        }
        return known->second.at;
    }
    const std::uint32_t at = place(std::vector<std::uint8_t>(4 * entries, 0));
    art_bank(bank, at);
    tables_.emplace(bank, Table{at, entries, {}});
    return at;
}

Cartridge& Cartridge::art_table_entry(std::uint32_t bank, std::uint32_t offset, std::uint32_t target) {
    const auto table = tables_.find(bank);
    // Offsets are in bytes: with 6 entries, 0, 4 up to 20 are accepted while 24 or 6 throw;
    // put_long is used below because place already claimed the table.
    if (table == tables_.end() || offset % 4 != 0 || offset / 4 >= table->second.entries) {
        throw std::logic_error(fmt::format("cartridge builder: art bank ${:02x} has no entry at +{}", bank, offset));
    }
    const auto [known, fresh] = table->second.targets.try_emplace(offset, target);
    if (!fresh && known->second != target) {
        throw std::logic_error(fmt::format("cartridge builder: art bank ${:02x} entry +{} written twice", bank, offset));
    }
    put_long(table->second.at + offset, target);
    return *this;
}

}  // namespace support
