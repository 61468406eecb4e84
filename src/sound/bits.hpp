#pragma once

// Small arithmetic helpers shared by the sound units.

#include <cstdint>

#include "base/wrap.hpp"

namespace sound::bits {

using wrap::add16;
using wrap::add8;
using wrap::asr;

}  // namespace sound::bits
