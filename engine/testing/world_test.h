#pragma once
// GoogleTest fixture owning a TestWorld: TEST_F(WorldTest, ...) { world.Step(1.0); }
#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace tug {

class WorldTest : public ::testing::Test {
  protected:
    TestWorld world;
};

}  // namespace tug
