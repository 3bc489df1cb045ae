/*
 * Checks how stored bytes become engine objects: builtin files under a temp resource root, text
 * assets decoded from bundles, and config tables looked up in several places in turn. SetUp writes
 * the files, points the static roots at them and installs the asset hooks before the modules
 * start. The tests then load through the resource manager or the config tables and look at the
 * resulting type, content and reference count. TearDown clears the static hooks, which would
 * otherwise outlive the temp folder.
 */
#include "ResourceFixture.h"

#include "app/resources/ConfigTableSource.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceAssetSource.h"
#include "config/ConfigTables.h"
#include "engine/Resources.h"
#include "engine/SettingsBases.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using app::ConfigTableSource;
using app::EngineAssets;
using engine::TextAsset;

const AssetType& Text() { return AssetType::Of<TextAsset>(); }

// A settings base that no file names, one registered kind of it and an
// unrelated settings type.
class TestTraitBase : public engine::ScriptableObject {};
class TestTraitKind final : public TestTraitBase {};
class TestOtherSettings final : public engine::ScriptableObject {};

std::string Str(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

class EngineAssetsTest : public ResourceFixture {
 protected:
  void SetUp() override {
    dir_.Write("res/Settings/Greeting.txt", "hello");
    dir_.Write("res/UI/Hero.prefab", R"({"kind": "prefab", "name": "Hero", "root": {"name": "Hero"}})");
    dir_.Write("res/Config/Gamma.bytes", "gamma-builtin");
    dir_.Write("res/Entries/Kind.asset", R"({"kind": "settings", "type": "TestTraitKind", "name": "Kind"})");
    dir_.Write("res/Entries/Other.asset", R"({"kind": "settings", "type": "TestOtherSettings", "name": "Other"})");
    // Each table stands for one step of the lookup order. Alpha is here and in a bundle, Beta is
    // only here, and Gamma is only among the builtin files.
    dir_.Write("tables/Beta.tbl", "beta-packed");
    dir_.Write("tables/Alpha.tbl", "alpha-packed");
    engine::Resources::SetRoot(dir_ / "res");
    config::ConfigTables::SetTableFolder((dir_ / "tables").string());

    WriteManifest({{"config", {}}, {"ui", {}}});
    // The third field is the lookup key, in lower case and without extension. A load of
    // "Prefab/UI/Panel.txt" thus finds "prefab/ui/panel", while the second field keeps the name
    // used inside the bundle.
    WriteIndex({{"config", "Config/Alpha.bytes", "config/alpha", "TextAsset"},
                {"ui", "Prefab/UI/Panel.txt", "prefab/ui/panel", "TextAsset"}});
    WriteBundle(PackageRoot(), "config", {{"Config/Alpha.bytes", "TextAsset", "alpha-bundle"}});
    WriteBundle(PackageRoot(), "ui", {{"Prefab/UI/Panel.txt", "TextAsset", "panel"}});
    EngineAssets::Install();
    StartModules();
  }
  void TearDown() override {
    // Clearing the hooks here rather than at the end of a test also covers a test that stops at a
    // failed ASSERT.
    app::BuiltinResources::SetSource(nullptr);
    engine::AssetBundle::RegisterDecoder(EngineAssets::kTextAssetTypeName, nullptr);
    config::ConfigTables::SetBytesLoader(nullptr);
  }
};

TEST_F(EngineAssetsTest, BuiltinResourcesLoadByLowerCasedPathsAsEngineTypes) {
  // The resource manager lower-cases paths; the files keep their case on disk.
  auto* text = dynamic_cast<TextAsset*>(rm().Load("Settings/Greeting.txt", Text()).get());
  ASSERT_NE(text, nullptr) << log_.Dump();
  EXPECT_EQ(text->text(), "hello");

  auto prefab = rm().Load("ui/hero", AssetType::GameObjectType());
  ASSERT_NE(dynamic_cast<engine::GameObject*>(prefab.get()), nullptr) << log_.Dump();
  EXPECT_TRUE(prefab.As<engine::GameObject>()->isPrefabAsset());
  EXPECT_EQ(rm().Load("Settings/Greeting", AssetType::GameObjectType()), nullptr) << "a text file is no prefab";

  for (const char* bad : {"../res/Settings/Greeting", "Settings/../Settings/Greeting", "/etc/passwd", "nothing/here"}) {
    // This calls the loader directly, so it must refuse such paths itself. The first two would
    // resolve to the existing Greeting file, so a null for them does not come from a missing file.
    EXPECT_EQ(EngineAssets::LoadBuiltin(app::ResourceManager::NormalizePath(bad), Text()), nullptr) << bad;
  }
}

TEST_F(EngineAssetsTest, ASettingsFileLoadsByARegisteredBaseOfItsType) {
  // A settings file names its type as a string, so the type must be registered under that same
  // string before the file is loaded.
  engine::ScriptableObjectRegistry::Register<TestTraitKind>("TestTraitKind");
  engine::ScriptableObjectRegistry::Register<TestOtherSettings>("TestOtherSettings");
  engine::SettingsBases::Register<TestTraitBase>("TestTraitBase");
  const AssetType& base = app::AssetTypeFor(typeid(TestTraitBase));
  EXPECT_TRUE(base.DerivedFromScriptable());

  auto kind = rm().Load("Entries/Kind", base);
  ASSERT_NE(dynamic_cast<TestTraitKind*>(kind.get()), nullptr) << log_.Dump();
  // Settings loads share one entry per path; the typed caller's cast tells the kinds apart.
  EXPECT_EQ(rm().Load("Entries/Other", base).As<TestTraitBase>(), nullptr);

  // A load of the base object class takes whatever the path holds.
  const AssetType& any = app::AssetTypeFor(typeid(engine::Object));
  EXPECT_NE(dynamic_cast<TestOtherSettings*>(rm().Load("Entries/Other", any).get()), nullptr) << log_.Dump();
  EXPECT_NE(dynamic_cast<engine::GameObject*>(rm().Load("ui/hero", any).get()), nullptr) << log_.Dump();
  EXPECT_EQ(rm().Load("Entries/Nothing", any), nullptr);
}

TEST_F(EngineAssetsTest, BundleTextAssetsDecodeAsEngineTextAssets) {
  auto* text = dynamic_cast<TextAsset*>(rm().Load("Prefab/UI/Panel.txt", Text()).get());
  ASSERT_NE(text, nullptr) << log_.Dump();
  EXPECT_EQ(text->text(), "panel");
  // Comparing addresses shows that both loads return the same decoded object, not two with equal
  // text.
  EXPECT_EQ(rm().Load<TextAsset>("Prefab/UI/Panel.txt").get(), text) << "typed and by-name loads share the entry";
}

TEST_F(EngineAssetsTest, ConfigTablesComeFromBundleThenPackedFolderThenBuiltins) {
  ConfigTableSource::Install();
  EXPECT_EQ(Str(config::ConfigTables::LoadTableBytes("Alpha")), "alpha-bundle") << "a bundle copy wins";
  EXPECT_EQ(Str(config::ConfigTables::LoadTableBytes("Beta")), "beta-packed");
  EXPECT_EQ(Str(config::ConfigTables::LoadTableBytes("Gamma")), "gamma-builtin");

  // Each asset is given back at once.
  for (const char* path : {"config/alpha", "config/gamma"}) {
    // The entry is looked up before any frame runs. A count of 0 is enough here because the
    // returned vector owns its bytes and does not depend on the asset staying loaded.
    const auto* entry = rm().FindEntry(path, Text());
    ASSERT_NE(entry, nullptr) << path;
    EXPECT_EQ(entry->RefCount, 0) << path;
  }
  EXPECT_EQ(log_.Errors(), 0u) << log_.Dump();

  EXPECT_FALSE(config::ConfigTables::LoadTableBytes("Missing"));
  EXPECT_TRUE(log_.Contains("config table file not found: Missing"));
  // A failed lookup still creates an entry, under the lower-cased key, and that entry needs its
  // reference returned like any other.
  EXPECT_EQ(rm().FindEntry("config/missing", Text())->RefCount, 0) << "a miss is given back too";

  // Table names are plain names, not paths: "../tables/Beta" would reach the existing Beta.tbl,
  // yet Read gives nothing.
  for (const char* bad : {"../tables/Beta", "sub/Beta", "..", ""}) {
    EXPECT_FALSE(ConfigTableSource::Read(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestrel::testing
