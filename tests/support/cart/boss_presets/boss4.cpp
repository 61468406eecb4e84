/*
 * Writes the gunboat's code into a synthetic cartridge for the "boss4" preset. It first writes, in
 * order, every instruction word in the CODE and MORE_CODE tables at its fixed address, then adds
 * operands and small tables beside them with distinct values. gunboat runs the stage preset,
 * rewrites round index 3's boss record to point at ROUTINE, and then calls install_code, so these
 * words replace the stage image's bytes at the same addresses.
 */
#include "support/cart/boss_presets/boss4.hpp"

#include <array>

#include "support/cart/boss_presets/bosses.hpp"

namespace support::boss4 {

namespace {

// One instruction word and the cartridge address it is written to.
struct Word {
    std::uint32_t addr;
    std::uint16_t word;
};

// Instruction words the loader compares, in load order.
constexpr Word CODE[] = {
    {0x2E4E6, 0x337C}, {0x2E058, 0x7009},  // intro hand-over, charge end (MOVEQ #9,D0)
    {0x2F04A, 0x0641}, {0x2FCFA, 0x4EFB}, {0x2FFDA, 0x177C},
    {0x30050, 0x7205}, {0x3005C, 0x74FD}, {0x2DF92, 0x7606}, {0x2E122, 0x7807}, {0x300AE, 0x7A09},
    {0x300B8, 0x7CF0}, {0x2F406, 0x7E11}, {0x2F30C, 0x7012}, {0x2EA88, 0x7213},
    {0x2FF5E, 0x5448}, {0x2FF7C, 0x5048}, {0x2DD8C, 0x5C48},
    {0x2DFB2, 0x0C40}, {0x2DFB8, 0x0240}, {0x2DFBE, 0x702B}, {0x2DFCC, 0x0440}, {0x2DFD8, 0x5840},
    {0x2DFE4, 0x0240}, {0x2DFE8, 0x0640}, {0x2E004, 0x3D7C}, {0x2E00A, 0x3D7C}, {0x2E010, 0x3D7C},
    {0x2E01A, 0x3D7C}, {0x2E01C, 0x000C}, {0x2E016, 0x3D40},
    {0x2E06A, 0x720B}, {0x2E072, 0x5049}, {0x2E07A, 0x7217}, {0x2F094, 0x4BF9}, {0x2E190, 0x0A85},
    {0x2FAC2, 0x217C}, {0x2FAE2, 0x0440},
    {0x2DA2C, 0x8A5F}, {0x2EF8A, 0x41FA}, {0x2EF98, 0x237C},
    {0x2EEAE, 0x0C40}, {0x2EEB4, 0x0C40}, {0x2EEBE, 0x0240}, {0x2EEC4, 0x7024}, {0x2EEC6, 0x0828},
    {0x2EEDE, 0x3D7C}, {0x2EEE8, 0x0240}, {0x2EEFA, 0x0240}, {0x2EEFE, 0x0640}, {0x2EF06, 0x3D7C},
    {0x2EEE0, 0x0010}, {0x2EECA, 0x003B}, {0x2EEEC, 0xE548},  // LSL.W #2,D0
    {0x2E312, 0x0C68}, {0x2E31A, 0x0C68}, {0x2E326, 0x0240}, {0x2E33C, 0x7024}, {0x2E346, 0x3D7C},
    {0x2E352, 0x0240}, {0x2E35E, 0x3D7C}, {0x2E330, 0x7006},
};

// Written right after CODE, with the same address-and-word layout.
constexpr Word MORE_CODE[] = {
    {0x2E348, 0x0008}, {0x2F3B4, 0x701E}, {0x2F198, 0x702B}, {0x2F3E8, 0x3D7C}, {0x2E36E, 0x046E},
};

}  // namespace

void install_code(Cartridge& cart) {
    for (const Word& w : CODE) cart.word(w.addr, w.word);
    for (const Word& w : MORE_CODE) cart.word(w.addr, w.word);

    // The mapping base goes in the word right after the instruction word written at $2F04A.
    cart.word(0x2F04C, MAPPING_BASE);
    // Two-piece hull chains; the second piece of the first is drawn only.
    cart.words(0x2DC9C, {0x0001, 0x8012, 0x0001, 0xFFF0, 0x0008, 0x0013, 0x0014, 0x0010, 0xFFF8});
    cart.words(0x2E376, {0x0000, 0x2021, 0x0002, 0x0004, 0x0005});
    cart.words(0x2F88E, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::array<std::uint32_t, 8> lists = {0x2E5F6, 0x2E71E, 0x2E728, 0x2E82E,
                                                0x2E838, 0x2EA54, 0x2EAB6, 0x2EAF8};
    for (std::size_t k = 0; k < lists.size(); ++k) {
        // List k is 1 followed by four consecutive words starting at 16(k+1): list 0 holds 1, $10,
        // $11, $12, $13, and list 7 holds 1, $80 … $83.
        const auto v = static_cast<std::uint16_t>(0x10 * (k + 1));
        cart.words(lists[k], {0x0001, v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                              static_cast<std::uint16_t>(v + 3)});
    }
    // Func_02F2A2's burns: LEA d16(PC),A1 to a table, CMPI.W #threshold,D0.
    const std::array<std::uint32_t, 4> burns = {0x2F2C8, 0x2F2D6, 0x2F2E4, 0x2F2F2};
    for (std::size_t k = 0; k < burns.size(); ++k) {
        // The LEA word sits 8 bytes before each compare, with displacement $100 + $10k, so k=3
        // gives $130; the thresholds run 40, 30, 20, 10.
        cart.words(burns[k] - 8, {0x43FA, static_cast<std::uint16_t>(0x0100 + 0x10 * k)});
        cart.words(burns[k], {0x0C40, static_cast<std::uint16_t>(40 - 10 * k)});
    }
    cart.word(0x2FFDC, 0x0007);   // contact damage 7
    cart.word(0x2FFCA, 0x1810);   // head box 24 x 16
    // Func_02EF80: colours at $2EF8C - $200, written to colour line 2.
    cart.word(0x2EF8C, static_cast<std::uint16_t>(COLOURS - 0x2EF8C + 0x10000));
    cart.longword(0x2EF9A, 0xC0400000);
    // The sixteen colours are $0E00 through $0E0F, each one distinct.
    for (std::uint16_t k = 0; k < 16; ++k) cart.word(COLOURS + 2u * k, static_cast<std::uint16_t>(0x0E00 + k));
    // Hull offsets: MOVE.L #(dx,dy),$40(A0).
    cart.words(0x2DC18 + 26, {0x217C, 0x0030, 0xFFE0, 0x0040});
    cart.words(0x2E20C + 26, {0x217C, 0xFFD0, 0x0020, 0x0040});
    cart.longword(0x2DC56, 0xFE020304);
    cart.longword(0x2DC6A, 0xFF01ABCD);
    cart.word(0x2E4E8, 0xFF80);  // MOVE.W #-128
    cart.byte(0x2F22F, 3);
    cart.byte(0x2F237, 5);
    cart.words(0x2FC4A, {8, 0xFFF8, 2, 0xFFFE, 0x1000, 0xF000});
    cart.words(0x2DE78, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    cart.byte(0x2DF69, 0x2A);
    cart.byte(0x2E451, VOICE_ROW);
    // The first hull's entry: 40 ticks of settling, then it steams in.
    cart.word(0x2DC7A, ENTRY_TICKS);
}

namespace {

void gunboat(Cartridge& cart) {
    cart.preset("stage");
    bosses::RecordDef record = bosses::default_entry().records[ROUND_INDEX];
    record.routine = ROUTINE;
    bosses::write_record(cart, ROUND_INDEX, record);
    install_code(cart);
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("boss4",
                         "the stage preset plus round index 3's boss record, its Boss_Jumps entry to $2D9E8 and the "
                         "gunboat's code", gunboat);

}  // namespace support::boss4
