#include "enemies/round3/register.hpp"

namespace enemies::round3 {

// No kind of the round is ported yet: its codes stay unported.
Result<void> register_kinds(rom::Image, Roster&) { return {}; }

}  // namespace enemies::round3
