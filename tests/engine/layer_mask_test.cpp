/*
 * Checks a static table of layer names and numbers: lookup both ways, the refusals, and how names
 * combine into a bit mask.
 */
#include "engine/LayerMask.h"

#include <gtest/gtest.h>

namespace kestrel::engine {
namespace {

TEST(LayerMaskTest, BuiltInAndUserLayersByName) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
  EXPECT_FALSE(LayerMask::SetLayerName(3, "Reserved")) << "built-in range";
  EXPECT_FALSE(LayerMask::SetLayerName(32, "Past"));
  EXPECT_TRUE(LayerMask::SetLayerName(9, "Ground"));
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), 9);
  EXPECT_EQ(LayerMask::LayerToName(9), "Ground");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  // Layer 0 gives 1 and layer 9 gives 512; the unknown name adds no bit.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Ground", "Nowhere"}), 1 | (1 << 9));
  // The names are static, so this one is cleared before other tests run.
  LayerMask::SetLayerName(9, "");
}

}  // namespace
}  // namespace kestrel::engine
