#include "game/attract.hpp"

namespace attract {

Result<std::unique_ptr<Demo>> Demo::create(front_end::Front) { return fail("attract demo unavailable"); }

}  // namespace attract
