#include "enemies/round6/register.hpp"

namespace enemies::round6 {

// No kind of the round is ported yet: its codes stay unported.
Result<void> register_kinds(rom::Image, Roster&) { return {}; }

}  // namespace enemies::round6
