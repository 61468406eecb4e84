#pragma once

// The player profile: its file, its store, the run it folds in and the
// achievements.

#include "game/profile/achievements.hpp"
#include "game/profile/data.hpp"
#include "game/profile/file.hpp"
#include "game/profile/run.hpp"
#include "game/profile/store.hpp"
