// The attract demos' tables on top of the front end and a playable game.

#include "support/cart/presets/attract.hpp"

#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/combat.hpp"

namespace support {

void attract_tables::write_starts(Cartridge& c) {
    for (std::uint32_t d = 0; d < STARTS.size(); ++d) {
        const auto& s = STARTS[d];
        // Round and substage are stored one lower than in STARTS, followed by the part and a zero
        // pad. The two four-byte entries fill $7C6C..$7C73, just before DEMO_NINJUTSU at $7C74.
        c.bytes(START_TABLE + 4 * d, {static_cast<std::uint8_t>(s[0] - 1), static_cast<std::uint8_t>(s[1] - 1), s[2], 0});
    }
    c.byte(DEMO_NINJUTSU, NINJUTSU);
}

namespace {

// Flattens the pairs into pad and hold bytes and appends 64 zero bytes. TAPE_1's two pairs become
// 4 + 64 = 68 bytes.
template <std::size_t N>
std::vector<std::uint8_t> tape_bytes(const std::array<std::array<std::uint8_t, 2>, N>& pairs) {
    std::vector<std::uint8_t> out;
    for (const auto& [pad, hold] : pairs) {
        out.push_back(pad);
        out.push_back(hold);
    }
    // Room for the zero pairs the demo reads after its own.
    out.resize(out.size() + 64, 0);
    return out;
}

void attract_preset(Cartridge& c) {
    // The two base presets are applied first, so the tables written below overlay theirs.
    for (const char* name : {"front", "game"}) c.preset(name);
    using namespace attract_tables;
    write_starts(c);
    const std::uint32_t tape0 = c.place(tape_bytes(TAPE_0));
    const std::uint32_t tape1 = c.place(tape_bytes(TAPE_1));
    const std::uint32_t table = c.allocate(8);
    // Two-entry pointer table: demo 0's tape at table, demo 1's at table + 4.
    c.pointer(table, tape0).pointer(table + 4, tape1);
    c.pointer(TAPE_TABLE_POINTER, table);
}

}  // namespace

const std::vector<std::uint8_t>& attract_tables::quiet_image() {
    // Built once on the first call and shared afterwards. Each demo's start part gets empty groups
    // and spawns, then the CRC is forced again because the image bytes changed.
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> out = preset_image("attract");
        for (const auto& s : STARTS) combat::set_object_list(out, s[0], s[1], s[2], {}, {});
        force_release_crc(out);
        return out;
    }();
    return image;
}

SUPPORT_CARTRIDGE_PRESET("attract",
                         "the front and game presets plus the attract demos' start table, preselected ninjutsu and "
                         "pad tapes",
                         attract_preset);

}  // namespace support
