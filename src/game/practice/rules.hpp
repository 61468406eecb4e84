#pragma once

// Practice mode's kinds, time format and lock rule, shared by the practice
// screen and the mode stack.

#include <cstdint>
#include <string>

#include "cart/stage/id.hpp"
#include "game/practice/record.hpp"
#include "game/profile/data.hpp"

namespace practice {

// The kinds: 0 EXPLORE, 1 TIME TRIAL, 2 the choice between them.
inline constexpr std::uint8_t EXPLORE = 0;
inline constexpr std::uint8_t TIME_TRIAL = 1;
inline constexpr std::uint8_t CHOICE = 2;

// "MM:SS.hh" of 60 Hz ticks; the minutes grow past two digits.
std::string time(std::uint64_t ticks);

// A stage can be practised once the profile has it among the stages completed
// in normal play, or has unlocked the clear-round achievement of its round.
bool unlocked(const profile::Data& data, const stage::id::StageId& stage);

}  // namespace practice
