#include "settings/BattleSettings.h"

#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/Resources.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

class BattleSettingsTest : public ::testing::Test {
 protected:
  BattleSettingsTest() : previousRoot_(engine::Resources::Root()) { engine::Resources::SetRoot(dir_.path()); }
  ~BattleSettingsTest() override {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }

  engine::Player player_;
  testing::TempDir dir_;
  std::filesystem::path previousRoot_;
};

TEST_F(BattleSettingsTest, SlotColoursComeFromTheAssetAndMissingOnesKeepTheirDefaults) {
  dir_.Write("settings/BattleSettings.asset", R"({
    "kind": "settings", "type": "BattleSettings", "name": "BattleSettings",
    "fields": {"SlotColors": {"CurrentBackground": [0, 0.5, 1, 1], "UnavailableAlpha": 0.25}}
  })");
  const HudSlotColors& colors = BattleSettings::GetInstance().SlotColors;
  const HudSlotColors defaults;
  EXPECT_EQ(colors.currentBackground, engine::Color(0, 0.5f, 1, 1));
  EXPECT_FLOAT_EQ(colors.unavailableAlpha, 0.25f);
  EXPECT_EQ(colors.currentForeground, defaults.currentForeground);
  EXPECT_EQ(colors.unavailableBackground, defaults.unavailableBackground);
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().MarkButton.CooldownAlpha, BattleSettings::MarkButtonSettings{}.CooldownAlpha);
}

TEST_F(BattleSettingsTest, WithoutTheAssetTheDefaultsServe) {
  const HudSlotColors& colors = BattleSettings::GetInstance().SlotColors;
  EXPECT_EQ(colors.currentBackground, HudSlotColors{}.currentBackground);
  EXPECT_FLOAT_EQ(colors.unavailableAlpha, HudSlotColors{}.unavailableAlpha);
}

}  // namespace
}  // namespace kestrel::settings
