#pragma once

// The persisted player profile, as profile.json holds it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "game/practice/record.hpp"
#include "game/profile/run.hpp"

namespace profile {

struct Data {
    std::uint32_t version = 0;   // the program writes 1
    std::uint64_t next_run = 0;  // highest run id handed out
    Stats lifetime;              // credited from clean normal runs
    Stats practice;              // credited from practice and modified runs
    std::map<std::uint64_t, std::uint64_t> unlocked;  // achievement index to UNIX seconds
    std::map<std::uint64_t, Stats> credited;           // run id to what was credited from it
    std::set<std::uint64_t> tainted;                   // run ids that count as practice
    BestRounds best_rounds{};
    std::set<std::string> completed_stages;  // stage keys cleared in normal play
    std::optional<Run> last_run;             // the run folded in last
    std::map<std::string, ::practice::Record> time_trials;  // by stage key

    friend bool operator==(const Data&, const Data&) = default;
};

}  // namespace profile
