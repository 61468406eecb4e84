#pragma once

#include "support/cart_movement.hpp"

#include <gtest/gtest.h>

namespace support {

// Tests that read the process-wide player tables: fills them from the movement
// image, and skips when another image filled them first (ctest runs each test
// in a process of its own, so there they always are the movement tables).
class MovementTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!load_movement_tables()) GTEST_SKIP() << "the player tables of another image are loaded in this process";
    }
};

}  // namespace support
