#pragma once

// Which object codes have a native behaviour. A fixed list: the spawn reader
// asks it before any roster exists, to decide whether an object needs a
// placeholder mapping, so it sits below the enemies it names.

#include <cstdint>

namespace enemies {

// True for the codes of the seven rounds' kinds and the two boss parts
// (0x78, 0x7C); false for the boss code 0x100 and every other code.
bool ported(std::uint16_t code);

}  // namespace enemies
