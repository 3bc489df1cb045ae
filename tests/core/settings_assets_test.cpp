/*
 * Loads settings objects from JSON files in a temporary directory and checks how their Instance
 * accessors cache, reload and report failure. SetUp registers the types and points the resource
 * root at the directory, and each test then writes the files it needs before asking for them. A
 * found asset is kept until the engine destroys it, while a failed lookup is tried again at the
 * next access. The last test covers a reference that holds assets of a single settings class.
 */
#include "core/SettingsAssets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

class SettingsAssetsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ViewPreloadSettings::Register();
    // The application's settings parts register these two; the test registers them as it does.
    engine::ScriptableObjectRegistry::Register<DebugConsoleSettings>(DebugConsoleSettings::kTypeName);
    // Binds the JSON field to the member, so that the value in the asset file reaches the loaded
    // object.
    engine::SerializedFields::Of<DebugConsoleSettings>(DebugConsoleSettings::kTypeName)
        .Field("ConsolePrefab", &DebugConsoleSettings::ConsolePrefab);
    engine::ScriptableObjectRegistry::Register<SoundEngineSettings>(SoundEngineSettings::kTypeName);
    // Opening an output file does not create missing directories, so this has to exist before a
    // test writes an asset.
    std::filesystem::create_directories(dir.path() / "settings");
    engine::Resources::SetRoot(dir.path());
  }
  void TearDown() override {
    // A test's loader captures that test's local variables by reference, so it must not stay
    // installed after the test ends.
    ViewPreloadSettings::SetLoader(nullptr);
    // Drops loaded assets, so that the next test does not find one from this directory.
    engine::Resources::UnloadAll();
  }
  void WriteViewSettings() {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything loads it. PreloadFirst is left out on purpose to show that a missing field
    // keeps its default.
    std::ofstream(dir.path() / "settings" / "ViewPreloadSettings.asset")
        << R"({"kind": "settings", "type": "ViewPreloadSettings", "name": "ViewPreloadSettings",
              "fields": {"PreloadSecond": false, "Lists": {"first": ["Lobby", "Shop"], "second": ["Battle"]}}})";
  }
  kestrel::testing::TempDir dir;
};

TEST_F(SettingsAssetsTest, AMissingAssetIsLoggedAtEveryAccessAndGivesNull) {
  kestrel::testing::LogCapture log;
  // Failure is not remembered: three accesses give three errors, and an asset written later is
  // picked up.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ViewPreloadSettings::Instance(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "ViewPreloadSettings"), 3u) << log.Dump();
  EXPECT_EQ(DebugConsoleSettings::Instance(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "DebugConsoleSettings"), 1u);

  WriteViewSettings();  // a later access finds it
  ASSERT_NE(ViewPreloadSettings::Instance(), nullptr);
}

TEST_F(SettingsAssetsTest, LoadsOnceAndReloadsAfterTheEngineDestroysIt) {
  WriteViewSettings();
  ViewPreloadSettings* s = ViewPreloadSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->PreloadFirst);  // default kept
  EXPECT_FALSE(s->PreloadSecond);
  EXPECT_EQ(s->Lists.GetFirst(), (std::vector<std::string>{"Lobby", "Shop"}));
  EXPECT_EQ(s->Lists.GetSecond(), (std::vector<std::string>{"Battle"}));
  EXPECT_EQ(ViewPreloadSettings::Instance(), s);

  // Read before unloading, since the pointer must not be used afterwards. The ids are compared
  // because a new object could be given the old one's address.
  int id = s->GetInstanceID();
  engine::Resources::UnloadAsset(engine::Ref<engine::Object>(s));
  ViewPreloadSettings* again = ViewPreloadSettings::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetInstanceID(), id);
}

TEST_F(SettingsAssetsTest, TheApplicationLoaderIsUsedAndAWrongTypeCountsAsMissing) {
  WriteViewSettings();
  std::vector<std::string> asked;
  std::ofstream(dir.path() / "settings" / "DebugConsoleSettings.asset")
      << R"({"kind": "settings", "type": "DebugConsoleSettings", "fields": {"ConsolePrefab": "debug/Console"}})";
  // The loader returns an object of another settings class. A valid ViewPreloadSettings file is on
  // disk, so the null result also shows that the default lookup was not used.
  ViewPreloadSettings::SetLoader([&](const std::string& path) {
    asked.push_back(path);
    return engine::Resources::Load<engine::ScriptableObject>("settings/DebugConsoleSettings");
  });
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ViewPreloadSettings::Instance(), nullptr);
  // The loader is asked once, with the class's own resource path.
  EXPECT_EQ(asked, std::vector<std::string>{ViewPreloadSettings::kResourcePath});
  EXPECT_EQ(log.Count(engine::LogType::Error, "ViewPreloadSettings"), 1u);
  ASSERT_NE(DebugConsoleSettings::Instance(), nullptr);
  EXPECT_EQ(DebugConsoleSettings::Instance()->ConsolePrefab, "debug/Console");
}

TEST_F(SettingsAssetsTest, ATypedReferenceKeepsOnlyTheKind15AssetAndForgetsADestroyedOne) {
  std::ofstream(dir.path() / "settings" / "Sound.asset") << R"({"kind": "settings", "type": "SoundEngineSettings"})";
  WriteViewSettings();
  auto sound = engine::Resources::Load<engine::ScriptableObject>("settings/Sound");
  auto other = engine::Resources::Load<engine::ScriptableObject>("settings/ViewPreloadSettings");
  ASSERT_NE(sound.get(), nullptr);
  ASSERT_NE(other.get(), nullptr);
  EXPECT_EQ(TypedAssetRef::GetKind(), 15);

  TypedAssetRef ref;
  EXPECT_EQ(ref.Get(), nullptr);
  ref.Set(sound);
  EXPECT_EQ(ref.Get(), sound.get());
  // Setting an asset of the wrong class does not keep the previous one; the reference becomes
  // empty, as it does with null.
  ref.Set(other);
  EXPECT_EQ(ref.Get(), nullptr) << "another settings class leaves it empty";
  ref.Set(sound);
  ref.Set(nullptr);
  EXPECT_EQ(ref.Get(), nullptr);

  ref.Set(sound);
  // The reference is not told about the unload, so Get has to notice that its target is gone.
  engine::Resources::UnloadAsset(sound);
  EXPECT_EQ(ref.Get(), nullptr) << "a destroyed asset reads as none";
}

}  // namespace
}  // namespace kestrel
