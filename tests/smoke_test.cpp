#include <gtest/gtest.h>

#include "platform/Math.h"

TEST(Build, LinksTheEngineLayer)
{
    const encore::Vec3 a{1, 2, 3};
    EXPECT_EQ(a + encore::Vec3{}, a);
}
