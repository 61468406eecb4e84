/*
 * Keys a stage's profile records by round and substage, as in "3-2".
 */
#include "front/profile/run.hpp"

#include <fmt/format.h>

namespace profile {

std::string stage_key(const stage::id::StageId& stage) { return fmt::format("{}-{}", stage.round, stage.substage); }

}  // namespace profile
