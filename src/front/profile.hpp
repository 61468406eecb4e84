#pragma once

// The player profile: its file, its store, the run it folds in and the
// achievements.

#include "front/profile/achievements.hpp"
#include "front/profile/data.hpp"
#include "front/profile/file.hpp"
#include "front/profile/run.hpp"
#include "front/profile/store.hpp"
