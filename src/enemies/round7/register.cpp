#include "enemies/round7/register.hpp"

namespace enemies::round7 {

// No kind of the round is ported yet: its codes stay unported.
Result<void> register_kinds(rom::Image, Roster&) { return {}; }

}  // namespace enemies::round7
