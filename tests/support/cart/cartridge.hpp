#pragma once

// The synthetic cartridge builder: one model of a 1 MiB image, written at
// 68000 addresses, with compressed blocks, the "TOHL" header and the CRC-32
// of a supported release forced by four patched bytes.
//
// Every byte may be written once: two fixtures claiming one address is a
// fixture bug, reported by throwing std::logic_error that names the address.
// Tables that several presets fill in (the colour lines, the sprite-mapping
// table, the art banks) have a single writer here instead: presets hand it
// their entries, it claims each table once, writes every entry and merges
// what may be merged; two presets giving one entry different contents is
// still a fixture bug.
//
// Presets fill the tables of one subsystem. Each subsystem keeps its presets
// in its own file (tests/support/cart/presets/<area>.cpp, the bosses' in
// cart/boss_presets/, the rounds' enemies in cart/enemy_presets/) and
// registers them by name with SUPPORT_CARTRIDGE_PRESET; a preset that builds
// on another applies it by name. A cartridge applies each preset once, so any
// set of presets combines, in any order; the "game" preset is every one a
// game run reads.
//
// A new preset writes its shared entries through the table methods below and
// joins "game" when a game run reads its data. When a second preset needs a
// table that another preset writes, the table moves in here: claimed once,
// its entries written through, with the rule by which they merge.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

enum class Release { us, eu, jp };

inline constexpr std::uint32_t CART_SIZE = 0x100000;
// The four bytes CRC forcing patches: the image's last four, which no table
// uses (the last table before them ends at $FF2AE).
inline constexpr std::uint32_t CRC_PATCH = CART_SIZE - 4;
// First-fit space for blocks that tables reach through pointers.
inline constexpr std::uint32_t FREE_SPACE = 0xC0000;

using ColourLine = std::array<std::uint16_t, 16>;

// The CRC-32 a release's dump has.
std::uint32_t release_crc(Release release);

class Cartridge {
public:
    // An image of zero bytes with "TOHL" at $100.
    Cartridge();

    Cartridge& byte(std::uint32_t addr, std::uint8_t v);
    Cartridge& word(std::uint32_t addr, std::uint16_t v);
    Cartridge& longword(std::uint32_t addr, std::uint32_t v);
    // A 32-bit pointer to `target`.
    Cartridge& pointer(std::uint32_t addr, std::uint32_t target) { return longword(addr, target); }
    Cartridge& bytes(std::uint32_t addr, std::span<const std::uint8_t> data);
    Cartridge& bytes(std::uint32_t addr, std::initializer_list<std::uint8_t> data);
    Cartridge& words(std::uint32_t addr, std::span<const std::uint16_t> data);
    Cartridge& words(std::uint32_t addr, std::initializer_list<std::uint16_t> data);

    // Writes the data as an all-literal stream and returns the address after it.
    std::uint32_t kosinski(std::uint32_t addr, std::span<const std::uint8_t> data);
    // Corlith in the given mode (0..3); the data is padded with zeros to a
    // multiple of 8 bytes, which is what it decodes to.
    std::uint32_t corlith(std::uint32_t addr, std::span<const std::uint8_t> data, unsigned mode = 0);

    // The first unclaimed, even-aligned run of `size` bytes within [from, to).
    std::uint32_t allocate(std::size_t size, std::uint32_t from = FREE_SPACE, std::uint32_t to = CART_SIZE) const;
    // allocate + bytes: the address where the data went.
    std::uint32_t place(std::span<const std::uint8_t> data, std::uint32_t from = FREE_SPACE,
                        std::uint32_t to = CART_SIZE);

    bool claimed(std::uint32_t addr) const;

    // Applies a registered preset unless this cartridge has it already;
    // throws std::invalid_argument for an unknown name.
    Cartridge& preset(std::string_view name);
    // Applies `write` as the registered preset `name`, which presets applied
    // later then find applied: a test's own variant of one subsystem's
    // tables (a sound of its own) under the presets that build on them.
    // Throws std::invalid_argument for an unknown name and std::logic_error
    // when the preset was applied already.
    Cartridge& preset_as(std::string_view name, const std::function<void(Cartridge&)>& write);

    // Colour line `id` at $42062 + 32 id. A preset that writes the whole
    // table (the stage's lines 0..105) gives defaults; a line a preset needs
    // as it stands (the font's palettes 0..7) replaces the default.
    Cartridge& colour_line(std::uint32_t id, const ColourLine& words);
    Cartridge& default_colour_line(std::uint32_t id, const ColourLine& words);

    // Sprite mapping `number`: the bytes (header and pieces) are placed after
    // the offset table at $43222 and within 64 KiB of it, and their offset
    // goes into the table. Returns where the bytes went; the same bytes
    // given again for the number return the same place.
    std::uint32_t sprite_mapping(std::uint32_t number, std::span<const std::uint8_t> bytes);

    // The pointer at $80000 + bank.
    Cartridge& art_bank(std::uint32_t bank, std::uint32_t target);
    // A bank leading to a table of `entries` pointers: the table is placed,
    // and the bank pointed at it, the first time a preset asks for it; a
    // later preset may ask for as many entries or fewer. Returns the table.
    std::uint32_t art_table(std::uint32_t bank, std::size_t entries);
    // Entry `offset` (in bytes) of a bank's table, which must have been asked for.
    Cartridge& art_table_entry(std::uint32_t bank, std::uint32_t offset, std::uint32_t target);

    // The dump of a release: "J" at $1F0 for the Japanese one, and the CRC
    // forced to the release's value.
    std::vector<std::uint8_t> image(Release release = Release::us) const;
    // The bytes as written, without CRC forcing.
    const std::vector<std::uint8_t>& raw() const { return bytes_; }

private:
    struct Line {
        std::optional<ColourLine> own, by_default;
    };
    struct Mapping {
        std::uint32_t at = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Table {
        std::uint32_t at = 0;
        std::size_t entries = 0;
        std::map<std::uint32_t, std::uint32_t> targets;  // by offset
    };

    // Runs `write` as the preset `name`, naming the presets before it in a clash.
    void apply(const std::string& name, const std::function<void(Cartridge&)>& write);
    void claim(std::uint32_t addr, std::size_t n);
    // The lowest claimed address in [addr, addr + n), if any.
    std::optional<std::uint32_t> first_claimed(std::uint32_t addr, std::size_t n) const;
    // Writes over bytes a shared table has claimed.
    void put(std::uint32_t addr, std::span<const std::uint8_t> data);
    void put_long(std::uint32_t addr, std::uint32_t v);
    void set_colour_line(std::uint32_t id, const ColourLine& words, bool by_default);

    std::vector<std::uint8_t> bytes_;
    // Claimed runs, start to end, merged where they touch.
    std::map<std::uint32_t, std::uint32_t> claims_;
    std::set<std::string, std::less<>> applied_;
    std::vector<std::string> order_;  // the presets asked for, in order
    int nesting_ = 0;                 // presets being applied
    std::map<std::uint32_t, Line> colour_lines_;
    std::map<std::uint32_t, Mapping> mappings_;
    std::map<std::uint32_t, std::uint32_t> banks_;  // target by bank
    std::map<std::uint32_t, Table> tables_;         // by bank
};

// Assembles a Kosinski stream command by command, putting each descriptor
// word where the decoder reads it: as soon as the previous one's last bit is
// taken, before the data bytes of the command that took it.
class KosinskiWriter {
public:
    KosinskiWriter();
    KosinskiWriter& literal(std::uint8_t b);
    // Distance 1..256, count 2..5.
    KosinskiWriter& inline_copy(std::size_t distance, std::size_t count);
    // Distance 1..$2000, count 3..256 (3..9 fit the offset word).
    KosinskiWriter& full_copy(std::size_t distance, std::size_t count);
    // The end marker; the writer is done afterwards.
    std::vector<std::uint8_t> finish();

private:
    void bit(unsigned b);
    std::vector<std::uint8_t> out_;
    std::size_t desc_at_ = 0;
    unsigned desc_ = 0;
    unsigned used_ = 0;
};

// Encoders of the two compressed formats, all literals.
std::vector<std::uint8_t> encode_kosinski(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> encode_corlith(std::span<const std::uint8_t> data, unsigned mode = 0);
// The corlith format with back-references, found greedily (the longest match
// within the mode's reach), for art that must fit where the cartridge keeps it.
std::vector<std::uint8_t> pack_corlith(std::span<const std::uint8_t> data, unsigned mode);

// Patches bytes[at..at+4) so that the CRC-32 of all of `bytes` is `target`.
void force_crc(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t target);
// Forces a patched copy of an image back to a release's CRC.
void force_release_crc(std::vector<std::uint8_t>& image, Release release = Release::us);

// Big-endian patches of a copy of an image.
void put_word(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t v);
void put_long(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint32_t v);

// Big-endian words and longs appended to a table being built.
inline void push_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w));
}
inline void push_long(std::vector<std::uint8_t>& out, std::uint32_t v) {
    push_word(out, static_cast<std::uint16_t>(v >> 16));
    push_word(out, static_cast<std::uint16_t>(v));
}

// The North-American image of a registered preset, built once per process:
// tests that read it as it stands, or patch a copy, share one build.
const std::vector<std::uint8_t>& preset_image(std::string_view name);

// The preset registry.
using PresetFn = std::function<void(Cartridge&)>;
struct PresetInfo {
    std::string name;
    std::string description;
    PresetFn apply;
};
bool register_preset(std::string name, std::string description, PresetFn apply);
const PresetInfo* find_preset(std::string_view name);
std::vector<const PresetInfo*> presets();  // sorted by name

}  // namespace support

// Registers `fn` (a void(Cartridge&) function) as a preset at start-up.
#define SUPPORT_CARTRIDGE_PRESET(name, description, fn) \
    static const bool support_preset_registered_##fn = ::support::register_preset(name, description, fn)
