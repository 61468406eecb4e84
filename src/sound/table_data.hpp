#pragma once

// Constant tables behind the FM operators' output and the PSG levels.

#include <array>

namespace sound::table_data {

extern const std::array<double, 1024> SINE;
extern const std::array<double, 64> ATTENUATION_OCTAVE;
extern const std::array<std::array<double, 15>, 8> PHASE_MODULATION;
extern const std::array<double, 16> PSG_LEVELS;

}  // namespace sound::table_data
