#pragma once

#include "support/cart/presets/movement.hpp"

#include <gtest/gtest.h>

namespace support {

// Tests that read the process-wide player tables, which hold the tables of
// the first image loaded in the process: fills them from the movement image.
// The movement suites run in an executable of their own (tavrel_movement_tests)
// where no other image is loaded, so the movement tables are always the ones
// in place; a case that finds other tables fails.
class MovementTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(load_movement_tables()) << "the player tables hold another image's tables";
    }
};

}  // namespace support
