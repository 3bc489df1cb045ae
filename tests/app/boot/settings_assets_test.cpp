// The sample battle and scene settings assets load as the types the start-up registers.

#include <gtest/gtest.h>

#include <memory>

#include "app/boot/ClientBoot.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedAsset.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"
#include "settings/ToolAssets.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

TEST(SettingsAssetsTest, TheSampleAssetsLoadAsTheRegisteredTypes) {
  // Uses the start-up's own registration and not a list made here, so a type left out there makes
  // this test fail.
  ClientBoot::RegisterTypes();
  EXPECT_TRUE(engine::ScriptableObjectRegistry::Has(settings::ToolAssetK::kTypeName));
  // The assets are read straight from the source tree, without going through the resource root.
  const auto folder = kestrel::testing::SourceDir() / "data" / "Resources" / "settings";
  kestrel::testing::LogCapture log;
  auto battle = engine::SerializedAsset::ReadFile(folder / "BattleSettings.asset");
  ASSERT_NE(battle, nullptr);
  std::unique_ptr<engine::ScriptableObject> b = battle->CreateSettings();
  // The cast gives null if another type was created, so the assertion below checks the type. The
  // pointer is borrowed from b and valid only while b lives.
  auto* settings = dynamic_cast<settings::BattleSettings*>(b.get());
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->AudioEnabled) << "sound on";
  EXPECT_EQ(settings->CrosshairFrame.Width, 300);
  auto scene = engine::SerializedAsset::ReadFile(folder / "SceneSettings.asset");
  ASSERT_NE(scene, nullptr);
  std::unique_ptr<engine::ScriptableObject> s = scene->CreateSettings();
  auto* sceneSettings = dynamic_cast<settings::SceneSettings*>(s.get());
  ASSERT_NE(sceneSettings, nullptr);
  EXPECT_EQ(sceneSettings->GetSceneName(22).Text, "Cellar");
  // Warnings count as failures too, so an asset that loads with complaints does not pass.
  EXPECT_EQ(log.Errors() + log.Count(engine::LogType::Warning), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::app
