// The device readout's sixteen rows from the configured device report.

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "support/FrameDriver.h"
#include "util/DebugPanels.h"
#include "util/debug/DeviceInfoReadout.h"

namespace kestrel::util {
namespace {

TEST(DeviceInfoReadoutTest, SixteenRowsInOrderWithTheIdentifierMasked) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  engine::SystemInfo::Values().systemMemorySize = 2048;
  engine::SystemInfo::Values().processorCount = 6;
  const std::string id = engine::SystemInfo::deviceUniqueIdentifier();
  engine::SystemInfo::SetDeviceUniqueIdentifier("ABCDEF123456");
  const engine::Resolution before = engine::Screen::currentResolution();
  engine::Screen::SetResolution(1280, 720);
  engine::Screen::SetRefreshRate(0);
  const engine::Resolution mode = engine::Screen::currentResolution();
  EXPECT_EQ(mode.width, 1280);
  EXPECT_EQ(mode.height, 720);
  EXPECT_EQ(mode.refreshRate, 1) << "rates below 1 are taken as 1";
  auto root = engine::GameObject::Create("readout");
  auto panelObject = engine::GameObject::Create("Panel");
  panelObject->transform()->SetParent(root->transform());
  engine::Ref<DebugInfoPanel> panel = panelObject->AddComponent<DebugInfoPanel>();
  root->AddComponent<DeviceInfoReadout>();
  driver.Frame(0.1);  // Start fills the panel
  const auto& rows = panel->GetRows();
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[1].value, "2048 MB");
  EXPECT_EQ(rows[3].value, "6");
  EXPECT_EQ(rows[13].value, "********3456");
  EXPECT_EQ(rows[15].value, "1280 x 720");
  EXPECT_EQ(DeviceInfoReadout::Mask("abc"), "abc");
  engine::SystemInfo::SetDeviceUniqueIdentifier(id);
  engine::SystemInfo::Values() = {};
  engine::Screen::SetResolution(before.width, before.height);
  engine::Screen::SetRefreshRate(before.refreshRate);
  engine::Object::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace kestrel::util
