/*
 * Checks how an effect description or a list of path parts becomes an asset. A description with a
 * factory uses what the factory returns; without one, its name goes under the effects prefix to
 * the asset provider. The provider asks a fake source that records the names, so the tests can
 * check both the result and the path requested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/effects/EffectSpawner.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace kestrel::battle {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextAsset;

/// Answers every name with one text asset and records the names.
class OneAssetSource final : public session::IAssetSource {
 public:
  // Ignores the requested type, which leaves it to the caller to turn a mismatch into null. The
  // asset is a member, so returned references depend on the source staying alive.
  Ref<Object> Load(const std::string& name, const std::type_info&) override {
    names.push_back(name);
    return Ref<Object>(&asset);
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, Ref<Object>) override {}
  TextAsset asset{"spark", "x"};
  std::vector<std::string> names;
};

class EffectSpawnerTest : public ::testing::Test {
 protected:
  EffectSpawnerTest() : source(std::make_shared<OneAssetSource>()) {
    session::AssetProvider::GetInstance().SetSource(source);
  }
  // The provider is a singleton, so the source is removed to keep it from answering later tests.
  ~EffectSpawnerTest() override { session::AssetProvider::GetInstance().SetSource(nullptr); }
  std::shared_ptr<OneAssetSource> source;
};

TEST_F(EffectSpawnerTest, ByNameUnderTheEffectsFolder) {
  EXPECT_EQ(EffectSpawner::GetAsset<TextAsset>(EffectDescription("spark")).get(), &source->asset);
  EXPECT_EQ(source->names, std::vector<std::string>{std::string(EffectSpawner::kAssetPrefix) + "spark"});
  EXPECT_EQ(EffectSpawner::GetAsset<engine::GameObject>(EffectDescription("spark")), nullptr);  // soft
}

TEST_F(EffectSpawnerTest, FactoryWinsOverTheProvider) {
  TextAsset made("made", "");
  // The lambda captures made by reference, so made has to outlive the description.
  EffectDescription withFactory("spark", [&] { return Ref<Object>(&made); });
  EXPECT_EQ(EffectSpawner::GetAsset<TextAsset>(withFactory).get(), &made);
  EXPECT_EQ(EffectSpawner::GetAsset<engine::GameObject>(withFactory), nullptr);
  // The provider is not asked even when the factory's asset has the wrong type; there is no
  // fallback.
  EXPECT_TRUE(source->names.empty());
}

TEST_F(EffectSpawnerTest, TheProviderLoadsFromPathParts) {
  auto& provider = session::AssetProvider::GetInstance();
  EXPECT_EQ(provider.LoadFromParts<TextAsset>("Prefab", "FX", "spark.prefab").get(), &source->asset);
  provider.LoadFromParts<TextAsset>("", "FX", "spark");
  // The extension is dropped from the last part, and an empty first part adds no leading slash.
  EXPECT_EQ(source->names, (std::vector<std::string>{"Prefab/FX/spark", "FX/spark"}));
}

}  // namespace
}  // namespace kestrel::battle
