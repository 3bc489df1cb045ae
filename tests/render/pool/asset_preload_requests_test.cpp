// The battle preloader's requests and lookups, over the packed sample tables.

#include "render/pool/AssetPreloadRequests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using config::ConfigTables;
using engine::GameObject;
using engine::Ref;
using session::PreloadList;

/// Prefabs by name, for the provider; records what was entered.
class PrefabSource final : public session::IAssetSource {
 public:
  std::map<std::string, Ref<engine::Object>> assets;
  std::map<std::string, Ref<engine::Object>> recorded;
  Ref<engine::Object> Load(const std::string& name, const std::type_info&) override { return Find(name); }
  // Answers from recorded and not from assets, so a test can pass an asset off as loaded by
  // writing to recorded itself.
  bool IsLoaded(const std::string& name, const std::type_info&) override { return recorded.count(name) > 0; }
  Ref<engine::Object> LoadResource(const std::string& path, const std::type_info&) override { return Find(path); }
  void Record(const std::string& path, const std::type_info&, Ref<engine::Object> asset) override {
    recorded[path] = asset;
  }

 private:
  // An unknown name gives null instead of an error.
  Ref<engine::Object> Find(const std::string& name) {
    auto it = assets.find(name);
    return it == assets.end() ? nullptr : it->second;
  }
};

class AssetPreloadRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::testing::LoadSampleTables();
    session::AssetProvider::GetInstance().SetSource(source);
  }
  void TearDown() override {
    // The provider is a singleton that outlives the fixture, so the source is taken out again and
    // this test's prefabs don't reach the next one.
    session::AssetProvider::GetInstance().SetSource(nullptr);
    ConfigTables::Clear();
  }
  // Keeps the list's order, so comparing the result checks the order of requests as well as their
  // paths.
  static std::vector<std::string> Paths(const PreloadList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.At(i).GetPath());
    return out;
  }

  // Must stay declared before player: members are initialised in declaration order, and player's
  // initialiser reads clock.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  std::shared_ptr<PrefabSource> source = std::make_shared<PrefabSource>();
};

TEST_F(AssetPreloadRequestsTest, EffectsAskForEveryQualityVariantOnce) {
  PreloadList list;
  // Of the four calls only the first adds anything, two paths: the repeat finds both listed
  // already, effect 999 has no row, and an empty path is dropped.
  AssetPreloadRequests::RequestEffectPrefabsById(list, 42);  // its level-2 path is empty
  AssetPreloadRequests::RequestEffectPrefabsById(list, 42);
  AssetPreloadRequests::RequestEffectPrefabsById(list, 999);
  AssetPreloadRequests::RequestEffectPath(list, "");
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"effects/fx/spark_high", "effects/fx/spark"}));
}

TEST_F(AssetPreloadRequestsTest, TimedOperationsRequestTheirAssets) {
  PreloadList list;
  AssetPreloadRequests::RequestTimedOperationAssets(list, 1);  // an asset path, no second path
  EXPECT_EQ(list.GetCount(), 1);
  kestrel::testing::LogCapture log;
  AssetPreloadRequests::RequestTimedOperationAssets(list, 0);
  AssetPreloadRequests::RequestTimedOperationAssets(list, 999);
  EXPECT_EQ(list.GetCount(), 1);
  // The filter ties the one error to the unknown id, so it makes no claim about what id 0 logs.
  EXPECT_EQ(log.Count(engine::LogType::Error, "999"), 1u) << log.Dump();
}

TEST_F(AssetPreloadRequestsTest, PooledPrefabsAreRequestedOnceAndRegisteredWithTheirPool) {
  Ref<GameObject> prefab = GameObject::Create("Crate");
  source->assets["objects/crate"] = prefab;
  PreloadList list;
  // Four calls leave one entry. The empty path is skipped, the repeat is dropped so the first pool
  // count of 2 stands against the later 5, and the last path is skipped because the source reports
  // it loaded.
  AssetPreloadRequests::RequestPooledPrefab("", list, 2, 1);
  AssetPreloadRequests::RequestPooledPrefab("objects/crate", list, 2, 1);
  AssetPreloadRequests::RequestPooledPrefab("objects/crate", list, 5, 1);
  source->recorded["objects/loaded"] = GameObject::Create("Loaded");
  AssetPreloadRequests::RequestPooledPrefab("objects/loaded", list, 2, 1);
  ASSERT_EQ(list.GetCount(), 1);
  // Casting to a reference throws if the entry is of another type, so the test can't go on with a
  // wrong request.
  const auto& request = dynamic_cast<const PooledPrefabPreloadRequest&>(list.At(0));
  EXPECT_EQ(request.GetPoolCount(), 2);
  EXPECT_EQ(request.GetWeight(), 1);

  // Carries the request out: the prefab is loaded through the source, registered under its path,
  // and its pool is filled with the requested 2 instances.
  list.LoadPending();
  EXPECT_TRUE(PrefabRegistry::Contains("objects/crate"));
  EXPECT_EQ(ObjectPool::GetInstance()->CountPooled(prefab), 2);
  EXPECT_EQ(source->recorded.count("objects/crate"), 1u);

  // The entry loaded above still counts, so one new path makes 2: the empty path and the repeat
  // add nothing, and being loaded doesn't keep a plain asset off the list.
  AssetPreloadRequests::RequestAsset("", list);
  AssetPreloadRequests::RequestAsset("objects/loaded", list);  // the provider is not asked
  AssetPreloadRequests::RequestAsset("objects/loaded", list);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(AssetPreloadRequestsTest, LookupsAcrossTables) {
  // Starts with an element already in it, which shows that the lookups append and do not clear
  // what the caller collected earlier.
  std::vector<int32_t> ids{7};
  AssetPreloadRequests::CollectThrowableEffectIds(ids, 1004);  // launches throwable 301
  AssetPreloadRequests::CollectThrowableEffectIds(ids, 1002);  // its object 302 is no throwable
  AssetPreloadRequests::CollectThrowableEffectIds(ids, 5);
  EXPECT_EQ(ids, (std::vector<int32_t>{7, 40, 41}));

  EXPECT_EQ(AssetPreloadRequests::GetPhysicsObjectIdForEquipment(1002), 301) << "the second equipment row wins";
  EXPECT_EQ(AssetPreloadRequests::GetPhysicsObjectIdForEquipment(1004), 301);
  // Unknown ids give 0 in both lookups, and neither one throws.
  EXPECT_EQ(AssetPreloadRequests::GetPhysicsObjectIdForEquipment(999), 0);
  EXPECT_EQ(AssetPreloadRequests::GetPhysicsObjectIdForItem(31), 301);  // equipment 1002
  EXPECT_EQ(AssetPreloadRequests::GetPhysicsObjectIdForItem(999), 0);
}

TEST_F(AssetPreloadRequestsTest, ABotsPlayerRecordCarriesItsFiveColumns) {
  std::unique_ptr<net::BattlePlayerRecord> bot = AssetPreloadRequests::CreateBotPlayerRecord(1);
  ASSERT_TRUE(bot);
  EXPECT_EQ(bot->Field1.value, 1u);
  EXPECT_EQ(bot->Field6.Field1.value, 1001u);
  EXPECT_EQ(bot->Field7.Field1.value, 1003u);
  EXPECT_EQ(bot->Field4.value, 31u);
  EXPECT_EQ(bot->Field5.value, 41u);
  // The record has seven fields and the row fills five; the other two keep their defaults. An
  // unknown row gives no record at all.
  EXPECT_EQ(bot->Field2.value, 0u);
  EXPECT_TRUE(bot->Field3.value.empty());
  EXPECT_FALSE(AssetPreloadRequests::CreateBotPlayerRecord(99));
}

}  // namespace
}  // namespace kestrel::render
