#include "combat/combat.hpp"

namespace combat {

std::uint8_t Combat::start_player_attack(std::uint8_t, std::int32_t, std::int32_t, bool) { return 2; }

}  // namespace combat
