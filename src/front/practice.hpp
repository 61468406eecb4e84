#pragma once

// Practice mode's time format and lock rule, shared by the practice screen
// and the mode stack.

#include <cstdint>
#include <string>

#include "cart/stage/id.hpp"
#include "front/practice/record.hpp"
#include "front/profile/data.hpp"

namespace practice {

// "MM:SS.hh" of 60 Hz ticks; the minutes grow past two digits.
std::string time(std::uint64_t ticks);

// A stage can be practised once the profile has it among the stages completed
// in normal play, or has unlocked the clear-round achievement of its round.
bool unlocked(const profile::Data& data, const stage::id::StageId& stage);

}  // namespace practice
