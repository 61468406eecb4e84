/*
 * Checks that the 16-bit word at a ROM address equals an expected value, and fails with a message
 * naming that address when it does not.
 */
#include "bosses/boss4/effects.hpp"

#include <fmt/format.h>

#include "base/try.hpp"

namespace bosses::boss4::effects {

Result<void> opcode(rom::Image image, std::size_t addr, std::uint16_t expected, std::string_view what) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    if (w != expected) return fail(fmt::format("{} differs at ${:05x}", what, addr));
    return {};
}

}  // namespace bosses::boss4::effects
