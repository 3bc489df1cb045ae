/*
 * Checks that raising the relay hands its listener the package version file's path exactly once,
 * and that the path is not empty.
 */
#include "app/boot/PackageVersionPathRelay.h"

#include <gtest/gtest.h>

#include "app/boot/UpdatePaths.h"
#include "engine/EngineFixture.h"

namespace kestrel::app {
namespace {

class PackageVersionRelayTest : public engine::testing::EngineTest {};

TEST_F(PackageVersionRelayTest, RaisesThePackageVersionFilesAddress) {
  engine::Ref<PackageVersionPathRelay> relay = engine::GameObject::Create("relay")->AddComponent<PackageVersionPathRelay>();
  std::vector<std::string> got;
  relay->event.AddListener([&](const std::string& path) { got.push_back(path); });
  relay->Raise();
  // Stops the test here when nothing arrived, since the next lines index the first element.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], UpdatePaths::PackageVersionFile());
  EXPECT_FALSE(got[0].empty());
}

}  // namespace
}  // namespace kestrel::app
