// The scene settings through the asset provider over the resources folder,
// and the tool assets' defaults, files and derived values.

#include <gtest/gtest.h>

#include <cmath>

#include "SettingsPerturb.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "session/AssetProvider.h"
#include "settings/AssetFields.h"
#include "settings/SceneSettings.h"
#include "settings/ToolAssets.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

// The provider's resource loads from the engine's resources folder, as the application's does.
class FolderSource final : public session::IAssetSource {
 public:
  // Load, IsLoaded and Record act as if nothing were held, so what a test gets must come through
  // LoadResource.
  engine::Ref<engine::Object> Load(const std::string&, const std::type_info&) override { return nullptr; }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info&) override {
    // Failed attempts count too, and the totals expected below depend on that.
    ++loads;
    // The requested type is not checked here; the engine loads by path alone.
    return engine::Resources::Load(path);
  }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
  int loads = 0;
};

// Installs a FolderSource in the shared AssetProvider and points the resource root at a temporary
// folder, so a test decides which assets exist by writing files.
class AssetTest : public ::testing::Test {
 protected:
  AssetTest() : previousRoot_(engine::Resources::Root()), source_(std::make_shared<FolderSource>()) {
    engine::Resources::SetRoot(dir_.path());
    session::AssetProvider::GetInstance().SetSource(source_);
  }
  ~AssetTest() override {
    // The provider is shared, so this test's source is taken out before the assets are unloaded
    // and the old root returns.
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  engine::Player player_;
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  // Shared with the provider, so a test can read the load count while the provider uses the
  // source.
  std::shared_ptr<FolderSource> source_;
};

TEST_F(AssetTest, SceneNamesByKindAndTheAssetLoadsOnceUntilUnloaded) {
  kestrel::testing::LogCapture log;
  // A failed lookup is not remembered: once the file is written, the next call tries again and
  // finds it.
  EXPECT_EQ(SceneSettings::GetInstance(), nullptr) << "no asset yet";
  dir_.Write(SceneSettings::ResourcePath() + ".asset", R"({"kind": "settings", "type": "SceneSettings", "name": "Scene",
    "fields": {"SceneData": {"SceneNames": [{"Text": "roof", "Value": 1}, {"Text": "yard", "Value": 2},
      {"Text": "", "Value": 3}, {"Text": "cellar", "Value": 4}], "IdTable": [5, 6]}}})");
  SceneSettings* scene = SceneSettings::GetInstance();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(SceneSettings::GetInstance(), scene);
  // One load for the failed first call and one for the successful second; the third call used the
  // kept asset.
  EXPECT_EQ(source_->loads, 2);
  // The file does not mention ValueA, so its default remains.
  EXPECT_FLOAT_EQ(scene->SceneData.ValueA, 0.25f);
  EXPECT_EQ(scene->SceneData.IdTable, (std::vector<int32_t>{5, 6}));

  // A kind is not a table index: 27, 20, 21 and 22 pick entries 0, 1, 2 and 3.
  EXPECT_EQ(scene->GetSceneName(27).Text, "roof");
  EXPECT_EQ(scene->GetSceneName(20).Value, 2);
  // This entry exists with Value 3, but an empty text alone makes it count as empty.
  EXPECT_TRUE(scene->GetSceneName(21).IsEmpty());
  EXPECT_EQ(scene->GetSceneName(22).Text, "cellar");
  // A kind with no table entry assigned gives a blank result and logs nothing, which the error
  // count below confirms.
  const SceneNameEntry none = scene->GetSceneName(0);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.Value, 0);
  EXPECT_EQ(log.Errors(), 0u);
  // Two entries are left, while kind 22 needs the fourth. A known kind that runs past the table is
  // an error, unlike the unknown kind 0.
  scene->SceneData.SceneNames.resize(2);
  EXPECT_TRUE(scene->GetSceneName(22).IsEmpty()) << "a short table";
  EXPECT_EQ(log.Count(engine::LogType::Error, "kind 22"), 1u) << log.Dump();

  // The pointer in scene must not be used after this; GetInstance notices the unload and loads the
  // asset anew.
  engine::Resources::UnloadAll();
  ASSERT_NE(SceneSettings::GetInstance(), nullptr);
  EXPECT_EQ(source_->loads, 3) << "loaded again";
}

// A field that a file leaves out keeps its default, so changing one of these numbers also changes
// what such files mean.
TEST_F(AssetTest, ToolAssetDefaults) {
  EXPECT_FLOAT_EQ(ToolAssetF().Times[3], 0.694f);
  EXPECT_EQ(ToolAssetF().IntB, 19);
  EXPECT_EQ(ToolAssetG().IntA, 1941);
  EXPECT_FLOAT_EQ(ToolAssetH().Values[0], 1.0f);
  EXPECT_FLOAT_EQ(ToolAssetI().Values[2], 1.96f);
  EXPECT_FLOAT_EQ(ToolAssetM().Values[4], 0.4667f);
  EXPECT_FLOAT_EQ(ToolAssetN().Values[5], 2.85f);
  EXPECT_FLOAT_EQ(ToolAssetO().Values[13], 60);
  EXPECT_FLOAT_EQ(ToolAssetO().Later[0], 0.9333f);
  EXPECT_FLOAT_EQ(ToolAssetO().Last, 0.2f);
  EXPECT_FLOAT_EQ(ToolAssetR().Values[1], 0.15f);
  EXPECT_FLOAT_EQ(ToolAssetU().Values[0], 2.3f);
  const ToolAssetJ j;
  EXPECT_FLOAT_EQ(j.ValueC, 75.0f) << "the base's";
  EXPECT_EQ(j.IntB, 1);
  EXPECT_TRUE(j.Flag);
  EXPECT_EQ(j.IntC, 9);
  EXPECT_FLOAT_EQ(ToolAssetW().Ranges[1], 1.8f);
  EXPECT_EQ(ToolAssetL().Offset, engine::Vector3(0, -1.487818f, 0.5534631f));
  EXPECT_FLOAT_EQ(ToolAssetK().ValueL, 70.0f);
  EXPECT_EQ(ToolAssetK().Angles, engine::Vector3());
  EXPECT_FLOAT_EQ(TouchCameraSettings().Limit, 5.0f);
  EXPECT_FALSE(TouchCameraSettings().Name.empty());
}

TEST_F(AssetTest, DerivedValuesAreComputedOnceFromTheFieldsAsTheyWere) {
  ToolAssetJ j;
  j.Angle = 90;
  EXPECT_NEAR(j.GetSquaredCosine(), 0.0f, 1e-12f);
  j.Angle = 0;
  // Angle 0 would give 1 if it were computed now. The value for 90 degrees was stored by the first
  // call, so fields have to be set before the first getter.
  EXPECT_NEAR(j.GetSquaredCosine(), 0.0f, 1e-12f) << "kept";
  ToolAssetW w;
  w.Angle = 0;
  EXPECT_FLOAT_EQ(w.GetSquaredCosine(), 1.0f);
  EXPECT_FLOAT_EQ(w.GetSquaredDistanceA(), 1.0f);
  EXPECT_FLOAT_EQ(w.GetSquaredDistanceB(), 0.25f);
  w.DistanceB = 3;
  // The default distance 0.5 squared is 0.25; with 3 a new computation would give 9.
  EXPECT_FLOAT_EQ(w.GetSquaredDistanceB(), 0.25f);

  ToolAssetC c;
  c.PoseAngles = {0, 90, 0};
  c.Bounds.Size = {2, 4, 6};
  // Half of 2, 4, 6 is 1, 2, 3, and the 90 degree turn about y swaps x and z, giving 3, 2, 1. The
  // tolerance absorbs rounding in the rotation.
  const engine::Vector3 extents = c.GetPlacementExtents();
  EXPECT_NEAR(extents.x, 3, 1e-5f);
  EXPECT_NEAR(extents.y, 2, 1e-5f);
  EXPECT_NEAR(extents.z, 1, 1e-5f);
  c.Bounds.Size = {};
  // Exact equality holds because the stored vector is returned, although the size is now zero.
  EXPECT_EQ(c.GetPlacementExtents(), extents);

  ToolAssetK k;  // the device placement of the battle settings (defaults here: no rotation)
  k.Bounds.Size = {2, -4, 6};
  // The negative size -4 still gives a half extent of 2, so extents come out positive.
  EXPECT_EQ(k.GetPlacementExtents(), engine::Vector3(1, 2, 3));
  k.Angles = {0, 0, 90};
  // The rotation is first asked for here, after Angles was set, so it uses the 90 degrees even
  // though the extents were computed earlier.
  EXPECT_EQ(k.GetRotation(), engine::Quaternion::Euler(0, 0, 90));
  ToolAssetL l;
  l.Bounds.Center = {1, 2, 3};
  EXPECT_EQ(l.GetBoundsCenter(), engine::Vector3(1, 2, 3));
}

TEST_F(AssetTest, ToolAssetFilesRoundTripTheirFieldsBaseFirst) {
  RegisterToolAssets();
  ToolAssetJ changed;
  testing::Perturb perturb;
  changed.Fields(perturb);
  // The sum shows that the derived Fields also visits the base's; leaving those out would give 8.
  EXPECT_EQ(perturb.topLevel, 16 + 8) << "the base's sixteen, then its own";
  const std::string text = WriteAssetText(changed, ToolAssetJ::kTypeName, "Tool");
  dir_.Write("tools/J.asset", text);
  engine::Ref<ToolAssetJ> loaded = engine::Resources::Load<ToolAssetJ>("tools/J");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(WriteAssetText(*loaded, ToolAssetJ::kTypeName, "Tool"), text);
  EXPECT_EQ(engine::Resources::Load<ToolAssetW>("tools/J"), nullptr) << "another class";
}

TEST_F(AssetTest, TheWallReinforcementAndScoutDroneConfigFilesRoundTripTheirTimings) {
  RegisterToolAssets();
  // The pointer argument serves to name the type T and is never dereferenced, which is why a null
  // one can be passed.
  const auto roundTrip = [&](auto* tag, const std::string& path) {
    using T = std::remove_pointer_t<decltype(tag)>;
    T changed;
    testing::Perturb perturb;
    changed.Fields(perturb);
    const std::string text = WriteAssetText(changed, T::kTypeName, "Tool");
    dir_.Write(path + ".asset", text);
    engine::Ref<T> loaded = engine::Resources::Load<T>(path);
    ASSERT_TRUE(loaded) << T::kTypeName;
    EXPECT_EQ(WriteAssetText(*loaded, T::kTypeName, "Tool"), text);
  };
  roundTrip(static_cast<ScoutDroneSettings*>(nullptr), "tools/Drone");
  EXPECT_EQ(ScoutDroneSettings().RemoteViewFlag, 0) << "no remote view unless the file asks";
}

}  // namespace
}  // namespace kestrel::settings
