#pragma once

#include "support/cart_movement.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace support {

// Tests that read the process-wide player tables: fills them from the movement
// image. The tables are filled once per process, so when another image filled
// them first (another suite ran earlier in the same shard), the whole suite
// runs again in a process of its own and each case reports its outcome there.
class MovementTablesTest : public ::testing::Test {
protected:
    void SetUp() override;
};

namespace detail {

struct SuiteRun {
    int status = 0;
    std::string output;
    std::map<std::string, bool> passed;  // case name -> outcome
};

// Runs every case of `suite` in a fresh process, once per suite.
inline const SuiteRun& run_suite_alone(const std::string& suite) {
    static std::map<std::string, SuiteRun> runs;
    const auto found = runs.find(suite);
    if (found != runs.end()) return found->second;
    SuiteRun& run = runs[suite];
    const RunResult r = support::run(std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=" + suite + ".*"},
                                     {{"TAVREL_MOVEMENT_CHILD", "1"},
                                      {"GTEST_TOTAL_SHARDS", "\x01unset"},
                                      {"GTEST_SHARD_INDEX", "\x01unset"}});
    run.status = r.status;
    run.output = r.out + r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [tag, ok] : {std::pair{std::string("[       OK ] "), true}, {"[  FAILED  ] ", false}}) {
            if (line.rfind(tag, 0) != 0) continue;
            const std::string name = line.substr(tag.size(), line.find(' ', tag.size()) - tag.size());
            if (!run.passed.contains(name) || !ok) run.passed[name] = ok;
        }
    }
    return run;
}

}  // namespace detail

inline void MovementTablesTest::SetUp() {
    if (load_movement_tables()) return;
    if (std::getenv("TAVREL_MOVEMENT_CHILD") != nullptr) {
        GTEST_FAIL() << "the movement tables did not load in a fresh process";
    }
    if (!std::filesystem::exists("/proc/self/exe")) {
        GTEST_SKIP() << "the player tables of another image are loaded in this process";
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const detail::SuiteRun& run = detail::run_suite_alone(info->test_suite_name());
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const auto outcome = run.passed.find(name);
    if (outcome == run.passed.end() || !outcome->second) {
        GTEST_FAIL() << "in a process of its own (status " << run.status << "):\n" << run.output;
    }
    GTEST_SKIP() << "passed in a process of its own (this one holds another image's player tables)";
}

}  // namespace support
