/*
 * Reads Boss4's tuning values out of a ROM image. It first checks that expected instruction words
 * sit at fixed addresses, then pulls the operands, tables and immediates around them. The read
 * namespace decodes single instructions and count-prefixed tables, and the unnamed helpers split
 * longs and words into bytes. Parts, Effects, Splashes, Plumes, Sinking and cram_reload each
 * verify and read one area of the code. Boss4::load calls them all in a fixed order, and reads and
 * checks go through TRY, so the first failure ends the load with that error and no partial Boss4
 * is returned.
 */
#include "bosses/boss4/boss4.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/boss4/load.hpp"
#include "sound/sound_events.hpp"

namespace bosses::boss4::read {

// Accepts the word only if its masked bits match the moveq pattern the check tests, and returns
// the low byte sign-extended; $70FE gives -2 and $7005 gives 5.
Result<std::int32_t> moveq(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    if ((w & 0xF100) != 0x7000) return fail(fmt::format("${:04x} at ${:05x} is not moveq", w, addr));
    return static_cast<std::int32_t>(static_cast<std::int8_t>(static_cast<std::uint8_t>(w & 0xFF)));
}

// Unlike moveq, this makes no opcode check; the word goes straight to rom::quick_count and the
// result is widened to 32 bits.
Result<std::uint32_t> quick(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    return static_cast<std::uint32_t>(rom::quick_count(w));
}

// The first word holds the entry count minus one, so a stored 0 still yields one pair. A stored 2
// yields three pairs, read from addr+2, addr+6 and addr+10 as two signed words each.
Result<std::vector<Pair>> counted(rom::Image image, std::size_t addr) {
    const std::size_t n = TRY(rom::word(image, addr));
    std::vector<Pair> out;
    out.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t e = addr + 2 + 4 * i;
        const std::int32_t first = TRY(rom::signed_word(image, e));
        const std::int32_t second = TRY(rom::signed_word(image, e + 2));
        out.emplace_back(first, second);
    }
    return out;
}

// Uses the same count-minus-one header as counted, but with 8-byte entries: a tile word, a role
// word, then signed dx and dy. For a tile word of $8805 and a mapping_base of $0100, flags is
// $8800 and mapping is $0105. The sum is truncated to 16 bits, and the role word's high byte is
// dropped.
Result<std::vector<Spec>> chain(rom::Image image, std::size_t addr, std::uint16_t mapping_base) {
    const std::size_t n = TRY(rom::word(image, addr));
    std::vector<Spec> out;
    out.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t e = addr + 2 + 8 * i;
        const std::uint16_t t = TRY(rom::word(image, e));
        const std::uint16_t r = TRY(rom::word(image, e + 2));
        Spec s;
        s.dx = TRY(rom::signed_word(image, e + 4));
        s.dy = TRY(rom::signed_word(image, e + 6));
        s.flags = static_cast<std::uint16_t>(t & 0xF800);
        s.mapping = static_cast<std::uint16_t>((t & 0x07FF) + mapping_base);
        s.role = static_cast<std::uint8_t>(r & 0xFF);
        out.push_back(s);
    }
    return out;
}

// Makes the same check as effects::opcode: a read error is returned as is, and a mismatch fails
// with the label and a five-digit hex address.
Result<void> opcode(rom::Image image, std::size_t addr, std::uint16_t expected, std::string_view what) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    if (w != expected) return fail(fmt::format("{} differs at ${:05x}", what, addr));
    return {};
}

}  // namespace bosses::boss4::read

namespace bosses::boss4 {

namespace {

// Reads one long and splits it: the top two bytes go through sign8 and the low word is kept
// unsigned.
Result<ByteByteWord> byte_byte_word(rom::Image image, std::size_t addr) {
    const std::uint32_t l = TRY(rom::pointer(image, addr));
    return ByteByteWord{sign8(l >> 24), sign8(l >> 16), l & 0xFFFF};
}

// Works like byte_byte_word, but splits the low word further into two unsigned bytes, bits 8-15
// and bits 0-7.
Result<Split> split(rom::Image image, std::size_t addr) {
    const std::uint32_t l = TRY(rom::pointer(image, addr));
    return Split{sign8(l >> 24), sign8(l >> 16), (l >> 8) & 0xFF, l & 0xFF};
}

Result<std::uint8_t> high_byte(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    return static_cast<std::uint8_t>(w >> 8);
}

Result<std::uint8_t> low_byte(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    return static_cast<std::uint8_t>(w & 0xFF);
}

// Reads the addresses in array order; the first failing read returns its error, so no partly
// filled array is returned.
template <std::size_t N>
Result<std::array<std::int32_t, N>> signed_at(rom::Image image, const std::array<std::uint32_t, N>& addrs) {
    std::array<std::int32_t, N> out{};
    for (std::size_t k = 0; k < N; ++k) out[k] = TRY(rom::signed_word(image, addrs[k]));
    return out;
}

template <std::size_t N>
Result<std::array<std::uint16_t, N>> words_at(rom::Image image, const std::array<std::uint32_t, N>& addrs) {
    std::array<std::uint16_t, N> out{};
    for (std::size_t k = 0; k < N; ++k) out[k] = TRY(rom::word(image, addrs[k]));
    return out;
}

// Words that must hold these values; the first one that does not fails.
struct Expect {
    std::uint32_t addr;
    std::uint16_t word;
};

// Stops at the first mismatch, writes its address to differing and returns false. A failed read
// comes back as an error instead, and differing is left untouched when every word holds. An empty
// array yields true.
template <std::size_t N>
Result<bool> all_hold(rom::Image image, const std::array<Expect, N>& expected, std::uint32_t& differing) {
    for (const Expect& e : expected) {
        const std::uint16_t w = TRY(rom::word(image, e.addr));
        if (w != e.word) {
            differing = e.addr;
            return false;
        }
    }
    return true;
}

// The hull offsets a MOVE.L #imm,$40(A0) stores, at B + 26.
Result<parts::Pair> read_hull_offsets(rom::Image image, std::uint32_t base) {
    // The opcode word sits at B+26 and the $0040 displacement word at B+32, so the long immediate
    // fills B+28 to B+31. It is read as two signed words, dx from its high half and dy from its
    // low half.
    const std::uint16_t move = TRY(rom::word(image, base + 26));
    const std::uint16_t disp = TRY(rom::word(image, base + 32));
    if (move != 0x217C || disp != 0x0040) return fail(fmt::format("no hull offsets at ${:06x}", base + 26));
    const std::int32_t dx = TRY(rom::signed_word(image, base + 28));
    const std::int32_t dy = TRY(rom::signed_word(image, base + 30));
    return parts::Pair{dx, dy};
}

}  // namespace

// Fills each element of words from consecutive signed words starting at addr, so the record spans
// two bytes per element.
Result<Missile> Missile::read(rom::Image image, std::size_t addr) {
    Missile m;
    for (std::size_t k = 0; k < m.words.size(); ++k) m.words[k] = TRY(rom::signed_word(image, addr + 2 * k));
    return m;
}

namespace parts {

namespace {

// Func_02F2A2's burn entry at A: LEA d16(PC),A1 at A - 8, CMPI.W #imm,D0 at A.
Result<Burn> burn(rom::Image image, std::uint32_t a) {
    const std::uint16_t lea = TRY(rom::word(image, a - 8));
    const std::uint16_t cmpi = TRY(rom::word(image, a));
    if (lea != 0x43FA || cmpi != 0x0C40) return fail(fmt::format("no Func_02F2A2 burn at ${:05x}", a));
    const std::int32_t threshold = TRY(rom::signed_word(image, a + 2));
    // The LEA's displacement word is at A-6, and a PC-relative d16 counts from that word's own
    // address, so the table lies at (A-6)+disp. With A = $2F300 and disp = $10 that is $2F30A. The
    // sum is done in 64 bits so a negative displacement subtracts instead of wrapping, and the
    // threshold is the CMPI immediate at A+2.
    const std::int32_t disp = TRY(rom::signed_word(image, a - 6));
    return Burn{threshold, static_cast<std::uint32_t>(static_cast<std::int64_t>(a - 6) + disp)};
}

}  // namespace

Result<Parts> Parts::load(rom::Image image) {
    // Both words are checked before anything else is read, so an image with the routine elsewhere
    // fails with this one message.
    const std::uint16_t addi = TRY(rom::word(image, 0x2F04A));
    const std::uint16_t jmp = TRY(rom::word(image, 0x2FCFA));
    if (addi != 0x0641 || jmp != 0x4EFB) return fail("Func_02F022 is not where Boss4 builds its parts");
    Parts p;
    // mapping_base must be read before the two chains, since read::chain adds it to every entry's
    // mapping.
    p.mapping_base = TRY(rom::word(image, 0x2F04C));
    p.hull = TRY(read::chain(image, 0x2DC9C, p.mapping_base));
    p.second_hull = TRY(read::chain(image, 0x2E376, p.mapping_base));
    for (std::size_t k = 0; k < p.pose.size(); ++k) {
        // The x words start at $2F88E and the y words two bytes later, so entry k is the pair at
        // $2F88E+4k; entry 1 comes from $2F892 and $2F894.
        const std::int32_t x = TRY(rom::signed_word(image, 0x2F88E + 4 * k));
        const std::int32_t y = TRY(rom::signed_word(image, 0x2F890 + 4 * k));
        p.pose[k] = {x, y};
    }
    for (std::size_t k = 0; k < OFFSET_LISTS.size(); ++k) p.offsets[k] = TRY(read::counted(image, OFFSET_LISTS[k]));
    // Slots 0 and 2 are read signed and slots 1 and 3 unsigned.
    p.pairs_words[0] = TRY(rom::signed_word(image, 0x2E404));
    p.pairs_words[1] = TRY(rom::word(image, 0x2E40C));
    p.pairs_words[2] = TRY(rom::signed_word(image, 0x2E472));
    p.pairs_words[3] = TRY(rom::word(image, 0x2E47A));
    p.neg_3004a = -TRY(rom::signed_word(image, 0x3004A));
    p.moveq_30050 = TRY(read::moveq(image, 0x30050));
    // The moveq value is widened to 64 bits before adding one; a moveq of -1 gives 0.
    p.moveq_3005c_plus_one = std::int64_t{TRY(read::moveq(image, 0x3005C))} + 1;
    for (std::size_t k = 0; k < HIGH_WORDS.size(); ++k) {
        // Only the high half of each long is kept, reinterpreted as signed 16 bits; a long of
        // $FFF00010 gives -16.
        const std::uint32_t l = TRY(rom::raw_pointer(image, HIGH_WORDS[k]));
        p.high_words[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(l >> 16));
    }
    p.signed_words = TRY(signed_at(image, SIGNED));
    for (std::size_t k = 0; k < LONGS.size(); ++k) p.longs[k] = TRY(rom::raw_pointer(image, LONGS[k]));
    p.tail_words = TRY(words_at(image, TAIL_WORDS));
    p.neg_2e65e = -TRY(rom::signed_word(image, 0x2E65E));
    for (std::size_t k = 0; k < MOVEQS.size(); ++k) p.moveqs[k] = TRY(read::moveq(image, MOVEQS[k]));
    for (std::size_t k = 0; k < QUICKS.size(); ++k) p.quicks[k] = TRY(read::quick(image, QUICKS[k]));
    // Keeping only the low byte of the sign-extended moveq value restores the instruction's raw
    // byte, so -2 becomes $FE.
    for (std::size_t k = 0; k < MOVEQ_BYTES.size(); ++k)
        p.moveq_bytes[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(TRY(read::moveq(image, MOVEQ_BYTES[k]))) & 0xFF);
    // Moves the signed word into the high half of a 32-bit value. The shift is done unsigned so it
    // stays defined for negative words: $0180 gives $01800000 and $FFFF gives -65536.
    p.shifted_36208 = static_cast<std::int32_t>(static_cast<std::uint32_t>(TRY(rom::signed_word(image, rom::address::PICKUP_SPEED))) << 16);
    p.words = TRY(words_at(image, WORDS));
    // One word carries both half-extents: the high byte is the width and the low byte the height.
    const std::uint16_t head_box = TRY(rom::word(image, 0x2FFCA));
    p.head_half_width = static_cast<std::uint8_t>(head_box >> 8);
    p.head_half_height = static_cast<std::uint8_t>(head_box & 0xFF);
    // Each burn entry is validated on its own, so a missing LEA or CMPI at any listed address
    // fails the whole load.
    for (std::size_t k = 0; k < BURNS.size(); ++k) p.burns[k] = TRY(burn(image, BURNS[k]));
    // The MOVE.B opcode is checked first; the damage is the low byte of the word after it.
    const std::uint16_t move_b = TRY(rom::word(image, 0x2FFDA));
    if (move_b != 0x177C) return fail("Func_02FFBA writes no contact damage");
    p.contact_damage = TRY(low_byte(image, 0x2FFDC));
    return p;
}

}  // namespace parts

namespace effects {

Result<Effects> Effects::load(rom::Image image) {
    static constexpr std::array<Expect, 11> STEAM = {{{0x2DFB2, 0x0C40},
                                                      {0x2DFB8, 0x0240},
                                                      {0x2DFBE, 0x702B},
                                                      {0x2DFCC, 0x0440},
                                                      {0x2DFD8, 0x5840},
                                                      {0x2DFE4, 0x0240},
                                                      {0x2DFE8, 0x0640},
                                                      {0x2E004, 0x3D7C},
                                                      {0x2E00A, 0x3D7C},
                                                      {0x2E010, 0x3D7C},
                                                      {0x2E01A, 0x3D7C}}};
    // read::opcode reports the first mismatching word under a fixed label, so the whole steam
    // routine is checked before any of its operands are read.
    for (const Expect& e : STEAM) TRY(read::opcode(image, e.addr, e.word, "Func_02DF86's steam"));
    // Besides the opcode words, the routine number and the store instruction six bytes before it
    // are checked together.
    const std::uint16_t routine = TRY(rom::word(image, 0x2E01C));
    const std::uint16_t store = TRY(rom::word(image, 0x2E016));
    if (routine != 0x000C || store != 0x3D40) return fail("Func_02DF86's steam is not a routine-$0C orbit");
    TRY(read::opcode(image, 0x2E06A, 0x720B, "the charge's flash"));
    TRY(read::opcode(image, 0x2E072, 0x5049, "the charge's flash"));
    TRY(read::opcode(image, 0x2E07A, 0x7217, "the charge's flash"));
    TRY(read::opcode(image, 0x2F094, 0x4BF9, "Func_02F08E"));
    TRY(read::opcode(image, 0x2E190, 0x0A85, "Func_02E106's cells"));
    Effects fx;
    // The split is read at $2FAC4, just after the $217C word checked below. Those checks still run
    // before fx is returned, so a mismatch discards it.
    fx.bow_wave = TRY(split(image, 0x2FAC4));
    TRY(read::opcode(image, 0x2FAC2, 0x217C, "the bow wave"));
    TRY(read::opcode(image, 0x2FAE2, 0x0440, "the bow wave"));
    for (std::size_t k = 0; k < fx.charge.size(); ++k) {
        // Entries start one 8-byte step past $2E1AA: k = 0 reads $2E1B2 and $2E1B6, and k = 1
        // reads $2E1BA and $2E1BE.
        const std::uint32_t at = 0x2E1AA + 8 * static_cast<std::uint32_t>(k + 1);
        fx.charge[k][0] = TRY(rom::pointer(image, at));
        fx.charge[k][1] = TRY(rom::pointer(image, at + 4));
    }
    for (std::size_t k = 0; k < fx.charge_words.size(); ++k) fx.charge_words[k] = TRY(rom::word(image, 0x2E1D2 + 2 * k));
    fx.neg_2dfce = -TRY(rom::signed_word(image, 0x2DFCE));
    for (std::size_t k = 0; k < fx.words_2e1e2.size(); ++k) fx.words_2e1e2[k] = TRY(rom::word(image, 0x2E1E2 + 2 * k));
    fx.signed_words = TRY(signed_at(image, std::array<std::uint32_t, 4>{0x2DFB4, 0x2DFBA, 0x2E00C, 0x2FAE4}));
    fx.words = TRY(words_at(image, std::array<std::uint32_t, 4>{0x2DFE6, 0x2DFEA, 0x2E012, 0x2FAD2}));
    constexpr std::array<std::uint32_t, 4> POINTERS = {0x2E084, 0x2E08A, 0x2E090, 0x2E192};
    for (std::size_t k = 0; k < POINTERS.size(); ++k) fx.pointers[k] = TRY(rom::pointer(image, POINTERS[k]));
    // Only the low word of the long is kept; the word just before it was checked to be $4BF9
    // above.
    fx.low_2f096 = static_cast<std::uint16_t>(TRY(rom::pointer(image, 0x2F096)) & 0xFFFF);
    // The word at $2E06A was checked to be $720B, so its low byte is $0B and the count is 12.
    fx.flash_count = static_cast<std::uint8_t>(TRY(low_byte(image, 0x2E06A)) + 1);
    fx.byte_2facc = TRY(high_byte(image, 0x2FACC));
    return fx;
}

}  // namespace effects

Result<Splashes> Splashes::read(rom::Image image) {
    static constexpr std::array<Expect, 10> CODE = {{{0x2EEAE, 0x0C40},
                                                     {0x2EEB4, 0x0C40},
                                                     {0x2EEBE, 0x0240},
                                                     {0x2EEC4, 0x7024},
                                                     {0x2EEC6, 0x0828},
                                                     {0x2EEDE, 0x3D7C},
                                                     {0x2EEE8, 0x0240},
                                                     {0x2EEFA, 0x0240},
                                                     {0x2EEFE, 0x0640},
                                                     {0x2EF06, 0x3D7C}}};
    std::uint32_t at = 0;
    // all_hold leaves the first differing address in at, and the message reports it in five hex
    // digits.
    if (!TRY(all_hold(image, CODE, at))) return fail(fmt::format("Func_02EE38's splash code differs at ${:05x}", at));
    const std::uint16_t kind = TRY(rom::word(image, 0x2EEE0));
    const std::uint16_t size = TRY(rom::word(image, 0x2EECA));
    if (kind != 0x0010 || size != 0x003B) return fail("Func_02EE38 allocates another splash");
    const std::uint16_t lsl = TRY(rom::word(image, 0x2EEEC));
    // The mask ignores bits 9-11, so any shift count is accepted as long as the rest of the word
    // matches.
    if ((lsl & 0xF1FF) != 0xE148) return fail(fmt::format("${:04x} at $2EEEC is not lsl.w #n,d0", lsl));
    Splashes s;
    s.s_2eeb0 = TRY(rom::signed_word(image, 0x2EEB0));
    s.s_2eeb6 = TRY(rom::signed_word(image, 0x2EEB6));
    // The shift comes from the same lsl word just validated.
    s.shift = static_cast<std::uint32_t>(rom::quick_count(lsl));
    s.s_2eefc = TRY(rom::signed_word(image, 0x2EEFC));
    s.s_2ef00 = TRY(rom::signed_word(image, 0x2EF00));
    s.s_2ef08 = TRY(rom::signed_word(image, 0x2EF08));
    s.w_2eec0 = TRY(rom::word(image, 0x2EEC0));
    // Only the low four bits of the word pick the bit, so $0005 gives $0020 and so does $0015.
    s.bit = static_cast<std::uint16_t>(1u << (TRY(rom::word(image, 0x2EEC8)) & 15u));
    s.w_2eeea = TRY(rom::word(image, 0x2EEEA));
    return s;
}

Result<Plumes> Plumes::read(rom::Image image) {
    static constexpr std::array<Expect, 7> CODE = {{{0x2E312, 0x0C68},
                                                    {0x2E31A, 0x0C68},
                                                    {0x2E326, 0x0240},
                                                    {0x2E33C, 0x7024},
                                                    {0x2E346, 0x3D7C},
                                                    {0x2E352, 0x0240},
                                                    {0x2E35E, 0x3D7C}}};
    std::uint32_t at = 0;
    if (!TRY(all_hold(image, CODE, at))) return fail(fmt::format("Func_02E1EA's plume code differs at ${:05x}", at));
    const std::uint16_t moveq_w = TRY(rom::word(image, 0x2E330));
    const std::uint16_t kind = TRY(rom::word(image, 0x2E348));
    // Only the high byte of the count word is tested. The low byte is used unsigned below, unlike
    // read::moveq, so $70FF gives a count of 255, not -1.
    if ((moveq_w & 0xFF00) != 0x7000 || kind != 0x0008) return fail("Func_02E1EA allocates another splash");
    Plumes p;
    p.values = TRY(signed_at(image, std::array<std::uint32_t, 5>{0x2E314, 0x2E31C, 0x2E328, 0x2E354, 0x2E360}));
    p.count = static_cast<std::uint8_t>(moveq_w & 0xFF);
    return p;
}

Result<Sinking> Sinking::read(rom::Image image) {
    static constexpr std::array<Expect, 4> CODE = {
        {{0x2F3B4, 0x701E}, {0x2F198, 0x702B}, {0x2F3E8, 0x3D7C}, {0x2E36E, 0x046E}}};
    std::uint32_t at = 0;
    // Unlike Splashes and Plumes, this message does not name the differing address.
    if (!TRY(all_hold(image, CODE, at))) return fail("Boss4's smoke and debris code differs");
    Sinking s;
    s.w_2f3f0 = TRY(rom::word(image, 0x2F3F0));
    s.w_2f3d8 = TRY(rom::word(image, 0x2F3D8));
    s.s_2f3ea = TRY(rom::signed_word(image, 0x2F3EA));
    s.b_2f3f5 = TRY(rom::byte(image, 0x2F3F5));
    s.w_2f1aa = TRY(rom::word(image, 0x2F1AA));
    s.w_2f1ba = TRY(rom::word(image, 0x2F1BA));
    s.l_2f1dc = TRY(rom::raw_pointer(image, 0x2F1DC));
    s.s_2f1e4 = TRY(rom::signed_word(image, 0x2F1E4));
    s.s_2e370 = TRY(rom::signed_word(image, 0x2E370));
    return s;
}

Result<CramReload> cram_reload(rom::Image image) {
    // Three opcode words in separate places are tested together. Only the high byte of the first
    // is checked, since its low byte is read below as the line count.
    const std::uint16_t vdp = TRY(rom::word(image, 0x2DA2C));
    const std::uint16_t lea = TRY(rom::word(image, 0x2EF8A));
    const std::uint16_t move = TRY(rom::word(image, 0x2EF98));
    if ((vdp >> 8) != 0x8A || lea != 0x41FA || move != 0x237C) return fail("Func_02EF80 is not where Boss4 installs it");
    const std::uint32_t command = TRY(rom::pointer(image, 0x2EF9A));
    // The mask tests only the top two bits and bits 4-7 of the command long.
    if ((command & 0xC00000F0u) != 0xC0000000u) return fail(fmt::format("${:08x} is not a CRAM write", command));
    CramReload c;
    const std::int32_t disp = TRY(rom::signed_word(image, 0x2EF8C));
    // The colours sit at the LEA's extension word $2EF8C plus its signed displacement. A
    // displacement of $0100 puts them at $2F08C, and 16 words are read from there.
    const auto colours = static_cast<std::size_t>(std::int64_t{0x2EF8C} + disp);
    c.colours = TRY(rom::words<16>(image, colours));
    // The low byte holds one less than the count, so $0F gives 16 lines.
    c.lines = static_cast<std::uint16_t>((vdp & 0xFF) + 1);
    // Takes bits 21-28 of the command long; for $C0200000, shifting right by 21 gives $601 and
    // masking leaves 1.
    c.line = static_cast<std::uint8_t>((command >> 21) & 0xFF);
    return c;
}

Result<Boss4> Boss4::load(rom::Image image) {
    Boss4 b;
    // Read in the order the checks come in, so the first failing check's text
    // is the one reported.
    // The sways, the spreads and the tables at $2F8E2 and $2F8DA.
    for (std::size_t k = 0; k < BYTE_BYTE_WORDS.size(); ++k) b.byte_byte_words[k] = TRY(byte_byte_word(image, BYTE_BYTE_WORDS[k]));
    for (std::size_t k = 0; k < b.spreads.size(); ++k) {
        // Each spread is six words, so spread k starts 12k bytes after SPREADS.
        const auto w = TRY(rom::words<6>(image, SPREADS + 12 * k));
        // Each word is reinterpreted as signed before widening, so $FFFE becomes -2.
        auto s = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::int16_t>(w[i])); };
        b.spreads[k] = Spread{s(0), s(1), s(2), s(3), s(4), s(5)};
    }
    b.words_2f8e2 = TRY(rom::words<16>(image, 0x2F8E2));
    b.words_2f8da = TRY(rom::words<4>(image, 0x2F8DA));
    // The MOVE.W that hands the rising part its hit points and the MOVEQ that
    // ends the charge carry constants read below.
    const std::uint16_t hand_over = TRY(rom::word(image, 0x2E4E6));
    const std::uint16_t charge_end = TRY(rom::word(image, 0x2E058));
    // The MOVE.W opcode and the moveq high byte are checked here, before the parts and effects,
    // even though their operands are read only after those loads.
    if (hand_over != 0x337C || (charge_end & 0xFF00) != 0x7000) return fail("Boss4's intro hand-over or charge end moved");
    // The parts, then the steam, charge and bow-wave effects.
    b.parts = TRY(parts::Parts::load(image));
    b.effects = TRY(effects::Effects::load(image));
    // The rising part's hit points and sound, the pickups' place and type,
    // the charge's end and the constants read between them.
    b.intro_hand_over = TRY(rom::signed_word(image, 0x2E4E8));
    b.bytes[4] = TRY(rom::byte(image, BYTES[4]));
    b.words[0] = TRY(rom::word(image, WORDS[0]));
    b.negated[0] = -TRY(rom::signed_word(image, 0x2DDEA));
    b.negated[1] = -TRY(rom::signed_word(image, 0x2DDF6));
    b.bytes[0] = TRY(rom::byte(image, BYTES[0]));
    // SIGNED is read in two parts: from index 10 here, and indices 0 to 9 after the hull offsets.
    for (std::size_t k = 10; k < SIGNED.size(); ++k) b.signed_words[k] = TRY(rom::signed_word(image, SIGNED[k]));
    // This is the byte after the moveq opcode checked above, its immediate.
    b.charge_end = TRY(rom::byte(image, 0x2E059));
    // The mid-frame colour reload, then the boss's own palette.
    b.cram = TRY(cram_reload(image));
    b.words_42122 = TRY(rom::words<12>(image, HUD_COLOURS));
    const std::uint8_t palette = TRY(rom::byte(image, PALETTE_INDEX));
    // Each palette is 16 words, or 32 bytes, so an index of 3 reads from PALETTES+96; the index is
    // widened before multiplying.
    b.palette = TRY(rom::words<16>(image, PALETTES + 32 * std::size_t{palette}));
    // The water effects and the sinking hull's smoke and debris.
    b.splashes = TRY(Splashes::read(image));
    b.plumes = TRY(Plumes::read(image));
    b.sinking = TRY(Sinking::read(image));
    // The body boxes, contact damage and hull offsets, then the constants
    // the routines read.
    b.splits[0] = TRY(split(image, 0x2DC56));
    b.splits[1] = TRY(split(image, 0x2E252));
    b.damage_2f22f = TRY(rom::byte(image, 0x2F22F));
    b.damage_2f237 = TRY(rom::byte(image, 0x2F237));
    b.hull_offsets[0] = TRY(read_hull_offsets(image, HULL_A));
    b.hull_offsets[1] = TRY(read_hull_offsets(image, HULL_B));
    // These indices, 0 to 9, complete SIGNED; the bound is written out instead of taken from the
    // array.
    for (std::size_t k = 0; k < 10; ++k) b.signed_words[k] = TRY(rom::signed_word(image, SIGNED[k]));
    b.negated[2] = -TRY(rom::signed_word(image, 0x2FA1E));
    for (std::size_t k = 1; k < WORDS.size(); ++k) b.words[k] = TRY(rom::word(image, WORDS[k]));
    for (std::size_t k = 0; k < HIGH_BYTES.size(); ++k) b.high_bytes[k] = TRY(high_byte(image, HIGH_BYTES[k]));
    // bytes[0] and bytes[4] were read earlier, so only indices 1 to 3 are left.
    for (std::size_t k = 1; k < 4; ++k) b.bytes[k] = TRY(rom::byte(image, BYTES[k]));
    b.words_2fb70 = TRY(rom::words<14>(image, 0x2FB70));
    // The missile groups and the sounds.
    for (std::size_t g = 0; g < MISSILES.size(); ++g)
        for (std::size_t k = 0; k < 3; ++k) b.missiles[g][k] = TRY(Missile::read(image, MISSILES[g][k]));
    b.high_2f79c = TRY(high_byte(image, 0x2F79C));
    b.w_2eb8c = TRY(rom::word(image, 0x2EB8C));
    // The byte at the odd address $2E451 is passed with the Voices table to
    // sound_events::Table::command_at.
    b.voice = TRY(sound_events::Table::command_at(sound_events::Table::Voices, image, 0x2E451));
    // The sounds are read last, and a failure here still discards the whole Boss4.
    for (std::size_t k = 0; k < SOUNDS.size(); ++k) b.sounds[k] = TRY(rom::byte(image, SOUNDS[k]));
    return b;
}

}  // namespace bosses::boss4
