/*
 * Reads one 14-byte piece record: the word at +8 splits into damage (high byte) and extra (low
 * byte), and any failed read returns its error.
 */
#include "bosses/boss3/record.hpp"

#include "base/try.hpp"

namespace bosses::boss3 {

Result<Record> Record::load(rom::Image image, std::uint32_t address) {
    Record r;
    const std::uint16_t damage_extra = TRY(rom::word(image, address + 8u));
    r.damage = static_cast<std::uint8_t>(damage_extra >> 8);
    r.extra = static_cast<std::uint8_t>(damage_extra);
    r.art = TRY(rom::word(image, address + 4u));
    r.mapping = TRY(rom::word(image, address + 6u));
    r.dx = TRY(rom::signed_word(image, address + 10u));
    r.dy = TRY(rom::signed_word(image, address + 12u));
    return r;
}

}  // namespace bosses::boss3
