/*
 * Checks the memory overlay's rows, buttons and missing-panel handling against fixed profiler
 * readings, and the platform info provider where it is unsupported. The overlay finds its panels
 * through child paths, so the children are named and parented before the first frame runs.
 */
#include <gtest/gtest.h>

#include "app/boot/MemoryOverlay.h"
#include "engine/EngineFixture.h"
#include "engine/Profiler.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"

namespace kestrel::app {
namespace {

class OverlayTest : public engine::testing::EngineTest {};

TEST_F(OverlayTest, RowsShowWholeMegabytesAndButtonsAct) {
  auto root = engine::GameObject::Create("overlay");
  auto info = engine::GameObject::Create(MemoryOverlay::kInfoPath);
  auto buttons = engine::GameObject::Create(MemoryOverlay::kButtonPath);
  info->transform()->SetParent(root->transform());
  buttons->transform()->SetParent(root->transform());
  auto panel = info->AddComponent<util::DebugInfoPanel>();
  auto list = buttons->AddComponent<util::DebugButtonList>();
  auto overlay = root->AddComponent<MemoryOverlay>();
  engine::Profiler::SetReadings(2500000, 1000000, 0, 999999, 5999999);
  Frame();
  ASSERT_EQ(overlay->infoPanel().get(), panel.get());
  ASSERT_EQ(panel->GetRows().size(), 5u);
  // The rows exist after the first frame, but their values are read after this refresh.
  panel->Refresh();
  std::vector<std::string> values;
  for (const auto& row : panel->GetRows()) values.push_back(row.value);
  // Readings are divided by 1,000,000 and cut off, not rounded: 2500000 gives 2, 999999 gives 0
  // and 5999999 gives 5.
  EXPECT_EQ(values, (std::vector<std::string>{"2 MB", "1 MB", "0 MB", "0 MB", "5 MB"}));

  ASSERT_EQ(list->GetButtons().size(), 2u);
  int before = engine::Resources::UnloadUnusedRequests();
  list->Press(0);
  EXPECT_EQ(engine::Resources::UnloadUnusedRequests(), before + 1);
  list->Press(1);
  list->Press(7);  // out of range: nothing
}

TEST_F(OverlayTest, MissingPanelsAreLoggedNotFatal) {
  auto root = engine::GameObject::Create("overlay");
  auto overlay = root->AddComponent<MemoryOverlay>();
  testing::LogCapture log;
  Frame();
  EXPECT_FALSE(overlay->infoPanel());
  // One error for each missing panel, the info panel and the button list.
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

TEST_F(OverlayTest, ThePlatformProviderIsUnsupportedHere) {
  EXPECT_FALSE(PlatformInfoProvider::IsSupported());
  EXPECT_EQ(PlatformInfoProvider::GetInstance(), nullptr);
  // A repeated call must give null as well.
  EXPECT_EQ(PlatformInfoProvider::GetInstance(), nullptr);
  testing::LogCapture log;
  engine::Routine request = PlatformInfoProvider::RunRequest();
  // False on the first step means the routine finished without yielding; it still logs its one
  // error.
  EXPECT_FALSE(request.MoveNext()) << "ends at once";
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains(PlatformInfoProvider::kUnsupportedText));
}

}  // namespace
}  // namespace kestrel::app
