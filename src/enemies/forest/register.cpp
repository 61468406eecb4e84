#include "enemies/forest/register.hpp"

namespace enemies::forest {

// No kind of the round is ported yet: its codes stay unported.
Result<void> register_kinds(rom::Image, Roster&) { return {}; }

}  // namespace enemies::forest
