#include "game/devtools/save_state.hpp"

namespace devtools {

std::optional<SaveState> SaveState::capture(const modes::Modes&, std::uint64_t, std::string) { return std::nullopt; }

}  // namespace devtools
