#pragma once
// Component-wise closeness of vectors for test expectations.
#include <gtest/gtest.h>

#include "engine/Vector.h"

namespace kestrel::testing {

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace kestrel::testing
