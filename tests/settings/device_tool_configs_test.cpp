// The device tools' config files: every field, nested records included, read back as written.

#include <gtest/gtest.h>

#include "SettingsPerturb.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "settings/AssetFields.h"
#include "settings/DeviceToolConfigs.h"
#include "settings/InstalledChargeConfigs.h"
#include "settings/ToolAssets.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

// Changes a config's fields, writes it as asset text into a temporary resources folder, loads it
// through engine::Resources and compares a second writing with the first. The fixture points the
// engine's resource root at its own folder, so a path such as "tools/Shield" resolves to a file
// the test has just written. Both tests register the tool assets before they load anything.
class DeviceToolConfigFiles : public ::testing::Test {
 protected:
  DeviceToolConfigFiles() : previousRoot_(engine::Resources::Root()) { engine::Resources::SetRoot(dir_.path()); }
  // Assets are unloaded before the old root returns, so nothing loaded from the temporary folder
  // stays behind for a later test.
  ~DeviceToolConfigFiles() override {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  template <class T>
  void RoundTrip(const std::string& path) {
    // Values moved off their defaults make a dropped field visible: it would come back as its
    // default and the texts would differ.
    T changed;
    testing::Perturb perturb;
    changed.Fields(perturb);
    const std::string text = WriteAssetText(changed, T::kTypeName, "Device");
    dir_.Write(path + ".asset", text);
    engine::Ref<T> loaded = engine::Resources::Load<T>(path);
    // A fatal assertion leaves this helper but not the calling test, so the other types are still
    // tried.
    ASSERT_TRUE(loaded) << T::kTypeName;
    EXPECT_EQ(WriteAssetText(*loaded, T::kTypeName, "Device"), text) << T::kTypeName;
  }
  engine::Player player_;
  kestrel::testing::TempDir dir_;
  // Read in the initialiser list, before the constructor body replaces the root.
  std::filesystem::path previousRoot_;
};

TEST_F(DeviceToolConfigFiles, EachTypeReadsBackWhatItWrote) {
  RegisterToolAssets();
  RoundTrip<DeviceToolConfig>("tools/Device");
  RoundTrip<ShieldConfig>("tools/Shield");
  RoundTrip<TwoSidedDeviceConfig>("tools/TwoSided");
  RoundTrip<PlantedChargeConfig>("tools/Planted");
  RoundTrip<HeatChargeConfig>("tools/Heat");
  EXPECT_EQ(engine::Resources::Load<ShieldConfig>("tools/Device"), nullptr) << "another type";
}

TEST_F(DeviceToolConfigFiles, AGroupThatDoesNotFitKeepsItsDefaults) {
  RegisterToolAssets();
  // PlaceTime is valid, FirstFront gets a word and CheckBoxes a bare number. The load must still
  // succeed, taking 4.5 and leaving the other two alone.
  dir_.Write("tools/Bad.asset",
             R"({"kind": "settings", "type": "ShieldConfig", "name": "Bad", "fields": {"PlaceTime": 4.5,
                 "Anchors": {"FirstFront": "seven"}, "CheckBoxes": 3}})");
  engine::Ref<ShieldConfig> loaded = engine::Resources::Load<ShieldConfig>("tools/Bad");
  ASSERT_TRUE(loaded);
  EXPECT_FLOAT_EQ(loaded->PlaceTime, 4.5f);
  EXPECT_EQ(loaded->Anchors.FirstFront, ShieldConfig().Anchors.FirstFront);
  EXPECT_EQ(loaded->CheckBoxes[1].LayerMask, -1);
}

}  // namespace
}  // namespace kestrel::settings
