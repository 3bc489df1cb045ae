// What a battle preloads, over the packed sample tables: the collectors'
// order, the players' equipment pairs, looks and loadouts, the bots of the
// set-up row, and the chains of buffs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/buff_tables.gen.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/models/ModelAsset.h"
#include "render/pool/AssetPreloadRequests.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "settings/EffectSettings.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/game/BattleCollectors.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/PhysicsObjectView.h"

namespace kestrel::world {
namespace {

using session::ConfigAssetPreloader;
using session::PreloadList;

// Runs the preload collectors over the packed sample tables and checks the asset paths they ask
// for, by position in the list or by number of occurrences. The fixture loads the tables and
// installs the collectors before a test, and its destructor takes the process-wide hooks, sources
// and registries out again. Some tests drive a whole ConfigAssetPreloader::Start from the start
// message, others call one collector or one Preload function on a list of their own. Paths then
// turns the list into strings for Count and the index checks. Player builds one roster entry of
// that start message.
net::BattleData11 Player(uint32_t character, std::vector<uint32_t> cosmetics, uint32_t first, uint32_t second) {
  net::BattleData11 e;
  e.Field8.SetValue(character);
  for (uint32_t id : cosmetics) {
    net::NetU32 v;
    v.SetValue(id);
    e.Field9.Add(v);
  }
  e.Field10.Field1.SetValue(first);
  e.Field11.Field1.SetValue(second);
  return e;
}

class BattleCollectorsTest : public ::testing::Test {
 protected:
  BattleCollectorsTest() {
    config::testing::LoadSampleTables();
    BattleCollectors::Install();
    // The roster lists Field6 and Field7 stay empty here, so a test that needs players adds them
    // itself before collecting.
    start.Field3.SetValue(3);
  }
  // What the tests install lives in statics and singletons, which outlast the fixture. Left in
  // place, an effect source or asset table of one test would answer the lookups of the next.
  ~BattleCollectorsTest() override {
    ConfigAssetPreloader::SetCollectors({});
    ConfigAssetPreloader::SetModelPreloader(nullptr);
    RegionEffectCollector::SetEffectSource(nullptr);
    session::AssetProvider::GetInstance().SetSource(nullptr);
    render::PrefabRegistry::Clear();
    config::ConfigTables::Clear();
  }
  /// Assets by path for the asset provider.
  std::shared_ptr<kestrel::testing::AssetTableSource> UseSource() {
    // The provider and the test share the source, so a test can go on adding assets after this
    // call and later lookups find them.
    auto source = std::make_shared<kestrel::testing::AssetTableSource>();
    session::AssetProvider::GetInstance().SetSource(source);
    return source;
  }
  // Keeps the list's order and its repeats, since the tests check both the position of a path and
  // how often it was asked for.
  std::vector<std::string> Paths(const PreloadList& list) const {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.At(i).GetPath());
    return out;
  }
  // Compares whole paths: a longer path that merely starts with the given one is not counted. That
  // lets a test tell a folder path ending in "meshes/" from a part inside it.
  size_t Count(const std::vector<std::string>& paths, const std::string& path) const {
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
  }
  net::BattleMessage1006Fields start;
};

// Two equipment ids give up to four ordered pairs, because an id also pairs with itself. Three of
// them lead to the pair models counted below.
TEST_F(BattleCollectorsTest, TheCollectorsRunInOrderAndEachPlayersEquipmentPairsShareTheirAssets) {
  start.Field6.Add(Player(1, {}, 1001, 1002));
  start.Field7.Add(Player(1, {}, 1001, 0));  // the same equipment again: walked again, asked once
  ConfigAssetPreloader preloader;
  kestrel::testing::LogCapture quiet;
  const int pending = preloader.Start(session::BattleLoadContext{&start});
  const std::vector<std::string> paths = Paths(*preloader.GetList());
  // The pending number equals the list's length, so equipment that is walked twice but listed once
  // is also waited for once.
  ASSERT_EQ(pending, static_cast<int>(paths.size()));
  // Strictly greater, because the checks below read every bank's index and also the one right
  // after the banks.
  ASSERT_GT(paths.size(), BankCollector::Banks().size());
  for (size_t i = 0; i < BankCollector::Banks().size(); ++i) EXPECT_EQ(paths[i], BankCollector::Banks()[i]);
  EXPECT_EQ(paths[BankCollector::Banks().size()], "Battle/HiddenObjects") << "the fixed asset comes second";
  // (1001, 1001), (1001, 1002) and (1002, 1001) have rows; each is asked once.
  for (const char* pair : {"models/pair/c", "models/pair/d", "models/pair/e"}) EXPECT_EQ(Count(paths, pair), 1u) << pair;
  EXPECT_EQ(Count(paths, "models/items/rifle"), 1u);
  EXPECT_EQ(Count(paths, "effects/fx/dust"), 1u);
  // The fixed list comes last: the mesh piece, then what the fixed timed operations show.
  const auto piece = std::find(paths.begin(), paths.end(), std::string("Battle/MeshPiece"));
  // Stops the test when the piece is missing, as the loop below starts one past it and must not
  // step beyond the end.
  ASSERT_NE(piece, paths.end());
  EXPECT_EQ(Count(paths, "Battle/MeshPiece"), 1u);
  // From here to the end only icons and operations are accepted, so a collector that added its
  // requests after the fixed list would fail here.
  for (auto it = piece + 1; it != paths.end(); ++it) {
    EXPECT_TRUE(it->starts_with("icons/") || it->starts_with("operations/")) << *it;
  }
}

// The order of the cosmetic ids matters: 301 comes after 102 and covers body and head, so it
// replaces the part chosen before it.
TEST_F(BattleCollectorsTest, ALaterSetOfCosmeticsWinsForBothParts) {
  PreloadList list;
  ConfigAssetPreloader::PlayerPreload player;
  player.characterId = 1;
  player.cosmeticIds = {102, 301};  // a part of kind 3, then the set
  ConfigAssetPreloader::PreloadPlayer(list, player);
  const std::vector<std::string> paths = Paths(list);
  EXPECT_EQ(Count(paths, "models/skins/rook_gold/body"), 1u);
  EXPECT_EQ(Count(paths, "models/skins/rook_gold/head"), 1u);
  // Looks for the name anywhere in each path rather than counting one path, so a leftover of the
  // replaced look shows up under any folder.
  for (const std::string& p : paths) EXPECT_EQ(p.find("rook_scout"), std::string::npos) << p;

  // Created after the first preload, so only messages from the unknown character are counted. The
  // cosmetics stay as they were and just the character id changes.
  kestrel::testing::LogCapture log;
  player.characterId = 77;
  PreloadList none;
  ConfigAssetPreloader::PreloadPlayer(none, player);
  EXPECT_EQ(log.Count(engine::LogType::Error, "character 77"), 1u) << log.Dump();
}

TEST_F(BattleCollectorsTest, TheSetUpRowsBotsAndBankComeOnlyWithItsRow) {
  // Each call collects into a list of its own, so the two results can be compared although both
  // read the same start message.
  auto collect = [&](uint32_t setup) {
    start.Field4.SetValue(setup);
    PreloadList list;
    kestrel::testing::LogCapture quiet;
    BankCollector().Collect(list, session::BattleLoadContext{&start});
    BattleAssetCollector().Collect(list, session::BattleLoadContext{&start});
    return Paths(list);
  };
  const std::vector<std::string> withBots = collect(1);
  EXPECT_EQ(Count(withBots, "setup/drill"), 1u) << "the row's bank";
  EXPECT_EQ(Count(withBots, "bank_rook"), 1u) << "bot 1's character, listed twice";
  // Id 99 stands for a set-up without a row: the row's bank and the bots' characters are left out,
  // and collecting still finishes.
  const std::vector<std::string> without = collect(99);
  EXPECT_EQ(Count(without, "setup/drill"), 0u);
  EXPECT_EQ(Count(without, "bank_rook"), 0u);
}

TEST_F(BattleCollectorsTest, ABuffOfKind78IsFollowedToTheBuffItNamesAndACycleEnds) {
  auto buffs = config::ConfigTables::GetBuffTable();
  // A reference into the loaded table, so the changes below are what the preloader reads. They end
  // with the test, because the destructor clears the tables and the next constructor loads them
  // again.
  config::BuffRow& shield = *buffs->GetRow(1);
  shield.SetEffectId(78);
  // For this effect kind the parameter carries the id of the next buff as a float: 2.0f leads from
  // buff 1 to buff 2.
  shield.SetEffectParam(2.0f);  // haste, whose effect kind names a screen effect
  PreloadList list;
  ConfigAssetPreloader::PreloadBuff(list, 1);
  // Its status panel widget, its look's effect, its screen effect.
  const std::vector<std::string> haste{"ui/buffs/ui/buff_haste", "effects/fx/smoke", "effects/vignette"};
  // The whole list is compared, so buff 1 itself adds nothing and the three paths of buff 2 come
  // in this order.
  EXPECT_EQ(Paths(list), haste);
  config::BuffRow& second = *buffs->GetRow(2);
  // Closes the loop 1, 2, 1. A walk that did not stop at a buff it had already visited would never
  // return from the call below.
  second.SetColumn22(config::IntArray{1});  // back to the first
  // A fresh list, so the paths of the first walk cannot stand in for those of the second.
  PreloadList again;
  ConfigAssetPreloader::PreloadBuff(again, 1);
  EXPECT_EQ(Paths(again), haste);
}

TEST_F(BattleCollectorsTest, ModelsLoadTheirDescribedPartsAndObjectsArePooled) {
  auto source = UseSource();
  // Without the model preloads each model is a plain prefab request.
  PreloadList plain;
  ConfigAssetPreloader::PreloadObject(plain, 301);
  EXPECT_EQ(Count(Paths(plain), "Prefabs/SceneObjects/objects/grenade"), 1u);
  EXPECT_EQ(Count(Paths(plain), "Prefabs/SceneObjects/items/grenade"), 1u);

  // Installed only after the plain case, because it changes how the models of later preloads are
  // requested. The fixture's destructor removes it.
  render::ModelPreloads::Install();
  engine::Ref<engine::GameObject> shell = engine::GameObject::Create("grenade");
  // The second argument list names the model's parts. A part is looked up in a "meshes/" folder
  // beside the model, so "shell" of objects/grenade becomes objects/meshes/shell.
  source->assets["Prefabs/SceneObjects/objects/grenade"] = render::ModelAsset::Create("grenade", shell, {"shell", ""});
  PreloadList list;
  kestrel::testing::LogCapture quiet;
  ConfigAssetPreloader::PreloadObject(list, 301);
  const std::vector<std::string> paths = Paths(list);
  EXPECT_EQ(Count(paths, "Prefabs/SceneObjects/objects/meshes/shell"), 1u) << "the described part, not the model itself";
  EXPECT_EQ(Count(paths, "Prefabs/SceneObjects/objects/grenade"), 0u);
  EXPECT_EQ(Count(paths, "Prefabs/SceneObjects/objects/meshes/"), 0u) << "an empty part name is skipped";
  EXPECT_TRUE(render::PrefabRegistry::Contains("Prefabs/SceneObjects/objects/grenade")) << "registered for pooling at once";
  bool pooled = false;
  for (int i = 0; i < list.GetCount(); ++i) {
    // Pooled requests sit in the same list as the others and are told apart only by their type.
    if (const auto* request = dynamic_cast<const render::PooledPrefabPreloadRequest*>(&list.At(i))) {
      EXPECT_EQ(request->GetPath(), "Prefabs/SceneObjects/items/grenade") << "the throwable's prefab";
      EXPECT_EQ(request->GetPoolCount(), ConfigAssetPreloader::kObjectPoolCount);
      pooled = true;
    }
  }
  // Without this flag the loop above would also pass when the list held no pooled request.
  EXPECT_TRUE(pooled);

  // An appearance part with a description loads its parts; one without stays a prefab request.
  source->assets["models/skins/rook_gold/body"] = render::ModelAsset::Create("body", shell, {"torso"});
  PreloadList looks;
  ConfigAssetPreloader::PlayerPreload player;
  player.characterId = 1;
  player.cosmeticIds = {301};
  ConfigAssetPreloader::PreloadPlayer(looks, player);
  EXPECT_EQ(Count(Paths(looks), "models/skins/rook_gold/meshes/torso"), 1u);
  EXPECT_EQ(Count(Paths(looks), "models/skins/rook_gold/body"), 0u);
  // The source has no entry for the head, so it keeps its plain path while the body beside it is
  // replaced by its part.
  EXPECT_EQ(Count(Paths(looks), "models/skins/rook_gold/head"), 1u);
}

// The preload registers an object's model where the spawn looks, so a spawned view has the model's meshes;
// a model no preload walked is registered on its first spawn the same way.
TEST_F(BattleCollectorsTest, AnObjectsModelSpawnsItsViewWithTheModelsMeshes) {
  auto source = UseSource();
  render::ModelPreloads::Install();
  // Builds a prefab with a view on its root and a renderer, still without a mesh, on a child.
  // Child, described part and mesh asset share the name shell_LOD0, and both models lie in the
  // same folder, so one mesh serves both.
  auto model = [&](const std::string& path) {
    engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("object");
    prefab->SetActive(false);
    prefab->AddComponent<world::PhysicsObjectView>();
    engine::GameObject::Create("shell_LOD0")->transform()->SetParent(prefab->transform(), false);
    prefab->transform()->Find("shell_LOD0")->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
    source->assets[path] = render::ModelAsset::Create("object", prefab, {"shell_LOD0"});
    return prefab;
  };
  engine::Ref<engine::GameObject> grenade = model("Prefabs/SceneObjects/objects/grenade");
  engine::Ref<engine::GameObject> crate = model("Prefabs/SceneObjects/objects/never_preloaded");
  engine::Ref<engine::Mesh> mesh = engine::Mesh::Create("shell_LOD0");
  source->assets["Prefabs/SceneObjects/objects/meshes/shell_LOD0"] = mesh;
  PreloadList list;
  kestrel::testing::LogCapture quiet;
  // Walks only the grenade. The second model is left out on purpose, to reach its registration
  // through the spawn.
  ConfigAssetPreloader::PreloadObject(list, 301);
  ASSERT_TRUE(render::PrefabRegistry::Contains("Prefabs/SceneObjects/objects/grenade"));

  // Drops what the preload logged, so the check for zero errors below covers the two spawns alone.
  quiet.Clear();
  // The tally keeps running across tests, so it is compared by difference: two spawns, both with
  // meshes, raise each number by 2.
  const world::PhysicsObjectUtil::ViewTally before = world::PhysicsObjectUtil::GetViewTally();
  for (const char* path : {"objects/grenade", "objects/never_preloaded"}) {
    engine::Ref<world::PhysicsObjectView> view =
        world::PhysicsObjectUtil::SpawnView(path, {}, engine::Quaternion::identity());
    ASSERT_TRUE(view) << path;
    auto renderers = view->gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
    ASSERT_EQ(renderers.size(), 1u) << path;
    EXPECT_EQ(renderers[0]->sharedMesh.get(), mesh.get()) << path;
  }
  EXPECT_EQ(world::PhysicsObjectUtil::GetViewTally().spawned, before.spawned + 2);
  EXPECT_EQ(world::PhysicsObjectUtil::GetViewTally().withMeshes, before.withMeshes + 2);
  EXPECT_EQ(quiet.Errors(), 0u) << quiet.Dump();
  // The registry and the pool go first, then the two prefabs they were filled from.
  render::PrefabRegistry::Clear();
  if (render::ObjectPool::HasInstance()) engine::Object::DestroyImmediate(render::ObjectPool::GetInstance()->gameObject());
  engine::Object::DestroyImmediate(grenade);
  engine::Object::DestroyImmediate(crate);
}

TEST_F(BattleCollectorsTest, TheSettingsAssetsNameTheirPathsEffectsAndPooledEffect) {
  kestrel::testing::TempDir dir;
  // The resources root is static, so it is remembered here and put back at the end of the test.
  const std::filesystem::path root = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  // Each group has a filled field and an empty one: EffectIdA 43 leads to effects/fx/dust, while
  // the empty path and the effect id 0 must add no request.
  dir.Write("settings/BattleSettings.asset",
            R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
                "AssetPathB": "", "PooledEffect": {"Prefab": "effects/fx/spark"},
                "PreloadEffects": {"EffectIdA": 43, "EffectIdB": 0}}})");
  // Drops assets that are already loaded, so the settings are read from the new root.
  engine::Resources::UnloadAll();
  auto source = UseSource();
  engine::Ref<engine::GameObject> spark = engine::GameObject::Create("spark");
  source->assets["effects/fx/spark"] = spark;
  settings::EffectSettings effects;
  effects.Effects.SpawnEffect = "fx/spawn";
  // The empty name in this list adds no request, which is why the entry's effect follows list_last
  // directly in the checks below.
  effects.Effects.Lists[7] = {"fx/list_last", ""};
  effects.Effects.Entries = {{5, "fx/entry"}};
  source->assets[settings::EffectSettings::kResourcePath] = engine::Ref<settings::EffectSettings>(&effects);
  // Stands in for the region volumes of a map; effect 41 leads to effects/fx/smoke.
  RegionEffectCollector::SetEffectSource([] { return std::vector<int32_t>{41}; });

  ConfigAssetPreloader preloader;
  kestrel::testing::LogCapture quiet;
  preloader.Start(session::BattleLoadContext{&start});
  const std::vector<std::string> paths = Paths(*preloader.GetList());
  const size_t first = BankCollector::Banks().size() + 1;  // after the banks and the fixed asset
  ASSERT_GT(paths.size(), first + 4);
  EXPECT_EQ(paths[first], "prefabs/Battle/SpawnPoint");
  EXPECT_EQ(paths[first + 1], "prefabs/Characters/CharacterRoot") << "an empty path field asks nothing";
  EXPECT_EQ(paths[first + 2], BattleAssetCollector::FixedPrefabs()[0]);
  EXPECT_EQ(paths[first + 3], BattleAssetCollector::FixedPrefabs()[1]);
  EXPECT_EQ(Count(paths, "effects/fx/smoke"), 1u) << "the region volumes' effect";
  const auto at = [&](const std::string& path) { return std::find(paths.begin(), paths.end(), path) - paths.begin(); };
  const auto settingsAt = at(settings::EffectSettings::kResourcePath);
  // When the path is missing, the lambda returns the list's length. This check catches that before
  // the indexes after it are read.
  ASSERT_LT(settingsAt, static_cast<long>(paths.size()));
  EXPECT_EQ(paths[settingsAt + 1], "effects/fx/spawn");
  EXPECT_EQ(paths[settingsAt + 2], "effects/fx/list_last");
  EXPECT_EQ(paths[settingsAt + 3], "effects/fx/entry");
  EXPECT_EQ(Count(paths, "effects/fx/dust"), 1u) << "the battle settings' first preload effect";
  EXPECT_EQ(Count(paths, "effects/fx/spark"), 0u) << "the pooled effect is not a request";
  // The effect is pooled during Start itself, without a request in the list, so the copies can be
  // counted right away.
  EXPECT_EQ(render::ObjectPool::CountPooledStatic(spark), BattleAssetCollector::kEffectPoolCount);
  preloader.Start(session::BattleLoadContext{&start});
  EXPECT_EQ(render::ObjectPool::CountPooledStatic(spark), BattleAssetCollector::kEffectPoolCount) << "pooled once";

  // The pooled copies are kept in static state, so they are destroyed here by hand. After that the
  // assets of the temp folder are unloaded, before the old root returns.
  render::ObjectPool::DestroyAllStatic(spark);
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(root);
}

}  // namespace
}  // namespace kestrel::world
