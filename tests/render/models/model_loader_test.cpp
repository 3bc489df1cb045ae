/*
 * Runs the static ModelLoader calls against an in-memory asset source and checks how LOD parts are
 * chosen, how renderers get materials and meshes, and how preloads are queued. The fixture
 * installs the source in AssetProvider; a test puts objects into its path map, calls the loader,
 * then reads the renderers, the preload list or the log. Source 0 loads through the normal
 * provider, while source 1 is the lobby, whose provider keeps a holder of loaded paths. The
 * quality level, the providers and the prefab registry are shared between tests, so SetUp and
 * TearDown reset them.
 */
#include "render/ModelLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/QualitySettings.h"
#include "engine/SkinnedMesh.h"
#include "render/models/ModelAsset.h"
#include "render/pool/AssetPreloadRequests.h"
#include "render/pool/PrefabRegistry.h"
#include "session/PreloadList.h"
#include "session/AssetProvider.h"
#include "session/LobbyAssetProvider.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::Material;
using engine::Ref;

/// Materials by path; holders record what they loaded.
class MaterialSource final : public session::IAssetSource {
 public:
  // Tests add or erase entries here to make a path exist or go missing; the source's own loads and
  // its holders' loads end in this one map.
  std::map<std::string, Ref<engine::Object>> assets;
  // The requested type is ignored and the path alone decides, so an object of another kind is
  // handed back as it is and the caller has to sort it out.
  Ref<engine::Object> Load(const std::string& name, const std::type_info&) override { return Find(name); }
  // The answer is the same even for a path in the map, so a caller is never told that it can skip
  // a load.
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<engine::Object> LoadResource(const std::string& path, const std::type_info&) override { return Find(path); }
  void Record(const std::string&, const std::type_info&, Ref<engine::Object>) override {}
  std::unique_ptr<session::IAssetHolder> CreateHolder() override { return std::make_unique<Holder>(this); }

 private:
  // Stands in for a provider's keep-alive list: it stores only paths, which is enough to test
  // counting and release.
  class Holder final : public session::IAssetHolder {
   public:
    explicit Holder(MaterialSource* source) : source_(source) {}
    Ref<engine::Object> Load(const std::string& path, const std::type_info&) override {
      // The path is recorded before the lookup, so a missing asset counts as held too. As this is
      // a set, loading "mat/a" twice still gives a count of 1.
      held_.insert(path);
      return source_->Find(path);
    }
    bool Has(const std::string& path, const std::type_info&) const override { return held_.count(path) > 0; }
    void ReleaseAll() override { held_.clear(); }
    int Count() const override { return static_cast<int>(held_.size()); }

   private:
    // Not owned: the source must outlive its holders. TearDown releases the lobby provider while
    // the fixture still keeps the source alive.
    MaterialSource* source_;
    std::set<std::string> held_;
  };
  Ref<engine::Object> Find(const std::string& name) {
    // Uses find rather than operator[], so asking for an unknown path gives null without adding an
    // empty entry to the map.
    auto it = assets.find(name);
    return it == assets.end() ? nullptr : it->second;
  }
};

class ModelLoaderTest : public ::testing::Test {
 protected:
  // The same three materials go into the fixture's map and the source's map, so a test can compare
  // a renderer's slot with the expected object by identity. They need no shader for that.
  void SetUp() override {
    engine::QualitySettings::Reset();
    session::AssetProvider::GetInstance().SetSource(source);
    for (const char* name : {"mat/a", "mat/b", "mat/c"}) {
      Ref<Material> m = Material::Create(Ref<engine::Shader>());
      materials[name] = m;
      source->assets[name] = m;
    }
  }
  // The lobby provider is released before the source is taken away, and the registry is cleared so
  // that a name registered by one test is not already taken in the next.
  void TearDown() override {
    PrefabRegistry::Clear();
    session::LobbyAssetProvider::GetInstance().Release();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::QualitySettings::Reset();
  }
  // The slots start as null Refs. Their number matters as much as their content, because the
  // loader fills existing slots and does not add any.
  Ref<engine::Renderer> RendererWithSlots(const std::string& name, size_t slots) {
    Ref<engine::Renderer> r = engine::GameObject::Create(name)->AddComponent<engine::SkinnedMeshRenderer>();
    r->SetSharedMaterials(std::vector<Ref<Material>>(slots));
    return r;
  }

  /// A mesh-less prefab "Hero" with one skinned renderer per name (the
  /// LOD-2 one inactive) and its meshes stored under "chars/meshes/".
  Ref<engine::GameObject> AddModel(const std::vector<std::string>& names) {
    Ref<engine::GameObject> prefab = engine::GameObject::Create("Hero");
    for (const std::string& name : names) {
      Ref<engine::GameObject> part = engine::GameObject::Create(name);
      part->AddComponent<engine::SkinnedMeshRenderer>();
      part->transform()->SetParent(prefab->transform());
      // The inactive part shows that meshes are also attached to renderers that are switched off.
      if (name.find("_LOD2") != std::string::npos) part->SetActive(false);
      Ref<engine::Mesh> mesh = engine::Mesh::Create(name);
      meshes[name] = mesh;
      source->assets["chars/meshes/" + name] = mesh;
    }
    // The model's mesh names equal the renderers' object names, which is how a mesh finds its
    // renderer. The meshes lie in a "meshes" folder beside the model: "chars/hero" leads to
    // "chars/meshes/eyes".
    source->assets["chars/hero"] = ModelAsset::Create("hero", prefab, names);
    return prefab;
  }
  /// The mesh name each renderer of the instance holds ("" for none).
  static std::map<std::string, std::string> MeshesOf(const Ref<engine::GameObject>& instance) {
    std::map<std::string, std::string> out;
    // The true argument includes inactive parts; without it the LOD2 renderer would be absent from
    // the map and the comparisons would fail.
    for (const auto& r : instance->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
      out[r->gameObject()->name()] = r->sharedMesh ? r->sharedMesh->name() : "";
    }
    return out;
  }
  static std::vector<std::string> Paths(const session::PreloadList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.At(i).GetPath());
    return out;
  }

  std::map<std::string, Ref<engine::Mesh>> meshes;
  // As a member initializer this runs before SetUp, so the player exists by the time objects are
  // created there.
  engine::Player player{std::make_shared<engine::ManualClock>()};
  std::shared_ptr<MaterialSource> source = std::make_shared<MaterialSource>();
  std::map<std::string, Ref<Material>> materials;
};

// For source 0 a part is wanted when its level is at least the maximum: with 2, LOD0 and LOD1 drop
// out and LOD2 stays. The lobby source wants only LOD0 whatever the maximum, an unknown source
// such as 5 wants everything, and a name without a marker is wanted in each row.
TEST_F(ModelLoaderTest, TheMaximumLevelAndTheSourceChooseTheWantedParts) {
  struct Case {
    int maximum, source;
    bool lod0, lod1, lod2, plain;
  };
  const Case cases[] = {
      {1, 0, false, true, true, true},   {0, 0, true, true, true, true},  {3, 0, false, false, false, true},
      {2, 0, false, false, true, true},  {2, 1, true, false, false, true}, {3, 5, true, true, true, true},
  };
  for (const Case& c : cases) {
    engine::QualitySettings::SetMaximumLODLevel(c.maximum);
    EXPECT_EQ(ModelLoader::IsLodWanted("body_LOD0", c.source), c.lod0) << c.maximum << "/" << c.source;
    EXPECT_EQ(ModelLoader::IsLodWanted("body_LOD1", c.source), c.lod1) << c.maximum << "/" << c.source;
    EXPECT_EQ(ModelLoader::IsLodWanted("body_LOD2", c.source), c.lod2) << c.maximum << "/" << c.source;
    EXPECT_EQ(ModelLoader::IsLodWanted("body", c.source), c.plain) << c.maximum << "/" << c.source;
  }
  // With a maximum of 1, LOD2 alone would be wanted and LOD0 would not. The false result therefore
  // shows that the lower number wins when a name carries both markers.
  engine::QualitySettings::SetMaximumLODLevel(1);
  EXPECT_FALSE(ModelLoader::IsLodWanted("body_LOD0_LOD2", 0)) << "the finest marker decides";
}

TEST_F(ModelLoaderTest, PartsGetTheLoadedMaterialsInTheirFirstSlots) {
  const std::vector<std::string> names{"a", "b", "c"};
  Ref<engine::Renderer> two = RendererWithSlots("coat", 2);
  Ref<engine::Renderer> four = RendererWithSlots("coat_trim", 4);
  kestrel::testing::LogCapture log;
  // Three names meet two slots: the first two materials are used and the third is dropped without
  // an error.
  ModelLoader::LoadParts("mat/", names, {two}, "", 0);
  EXPECT_EQ(two->sharedMaterials(), (std::vector<Ref<Material>>{materials["mat/a"], materials["mat/b"]}));
  EXPECT_EQ(log.Errors(), 0u);
  // Three names meet four slots: the last slot stays null, and this shortage is logged once with
  // the renderer's name.
  ModelLoader::LoadParts("mat/", names, {four}, "", 0);
  EXPECT_EQ(four->sharedMaterials(),
            (std::vector<Ref<Material>>{materials["mat/a"], materials["mat/b"], materials["mat/c"], nullptr}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "coat_trim"), 1u) << log.Dump();

  // A filter picks renderers by name; a missing material leaves its slot empty quietly.
  Ref<engine::Renderer> hat = RendererWithSlots("hat", 2);
  Ref<engine::Renderer> trim = RendererWithSlots("hat_trim", 2);
  log.Clear();
  // "missing" still takes up its place in the list, so two names match two slots and no shortage
  // is logged, although the second slot ends up null.
  ModelLoader::LoadParts("mat/", std::vector<std::string>{"c", "missing"}, {hat, trim}, "trim", 0);
  EXPECT_EQ(hat->sharedMaterials(), (std::vector<Ref<Material>>(2))) << "not touched";
  EXPECT_EQ(trim->sharedMaterials(), (std::vector<Ref<Material>>{materials["mat/c"], nullptr}));
  EXPECT_EQ(log.Errors(), 0u);
  // An empty name list returns early: otherwise the two unfilled slots would count as a shortage
  // and log an error.
  ModelLoader::LoadParts("mat/", {}, {hat}, "", 0);
  EXPECT_EQ(hat->sharedMaterials(), (std::vector<Ref<Material>>(2))) << "no names, no change";
}

TEST_F(ModelLoaderTest, PartSpecsGoToTheRenderersWhoseNamesHoldTheirFilterAndPlainNamesOnlyWithoutSpecs) {
  Ref<engine::Renderer> hat = RendererWithSlots("hat", 1);
  Ref<engine::Renderer> trim = RendererWithSlots("hat_trim_LOD1", 1);
  // A spec is split at the comma into a name filter and a material: "trim,c" puts mat/c on
  // hat_trim_LOD1. "a" has no second piece and is skipped, yet the list is not empty, so the plain
  // name "b" is not used as a fallback and hat stays bare.
  ModelLoader::LoadPartSpecs("mat/", {"trim,c", "a"}, {"b"}, {hat, trim}, 0);
  EXPECT_EQ(trim->sharedMaterials()[0], materials["mat/c"]) << "the filter is part of the renderer's name";
  EXPECT_EQ(hat->sharedMaterials()[0], nullptr) << "an entry of one piece and the plain names are passed over";
  ModelLoader::LoadPartSpecs("mat/", {}, {"b"}, {hat, trim}, 0);
  EXPECT_EQ(hat->sharedMaterials()[0], materials["mat/b"]);
  EXPECT_EQ(trim->sharedMaterials()[0], materials["mat/b"]);
}

TEST_F(ModelLoaderTest, TheLobbySourceHoldsWhatItLoadsAndOtherSourcesLoadNothing) {
  Ref<engine::Renderer> r = RendererWithSlots("coat", 1);
  // The load goes through the lobby provider's holder, which then counts one path. Releasing
  // empties the holder, while the fixture's own Ref still keeps the material.
  ModelLoader::LoadParts("mat/", std::vector<std::string>{"a"}, {r}, "", ModelLoader::kSourceLobby);
  EXPECT_EQ(r->sharedMaterials()[0], materials["mat/a"]);
  EXPECT_EQ(session::LobbyAssetProvider::GetInstance().Count(), 1);
  session::LobbyAssetProvider::GetInstance().Release();
  EXPECT_EQ(session::LobbyAssetProvider::GetInstance().Count(), 0);

  // The lobby provider also loads by folder parts, into the same holder.
  source->assets["mat/skins/b"] = materials["mat/b"];
  // The three parts are joined with slashes, so the holder knows the asset as "mat/skins/b", and
  // that full path is what IsLoaded is asked for.
  EXPECT_EQ(session::LobbyAssetProvider::GetInstance().LoadFromParts<Material>("mat", "skins", "b"), materials["mat/b"]);
  EXPECT_TRUE(session::LobbyAssetProvider::GetInstance().IsLoaded("mat/skins/b", typeid(Material)));
  session::LobbyAssetProvider::GetInstance().Release();

  kestrel::testing::LogCapture log;
  // Source 2 is neither the normal nor the lobby source: the result is null and the error names
  // the number, even though the path itself exists.
  EXPECT_FALSE(ModelLoader::Load<Material>("mat/a", 2));
  EXPECT_EQ(log.Count(engine::LogType::Error, "source 2"), 1u) << log.Dump();
}

TEST_F(ModelLoaderTest, ModelsGetTheMeshesOfTheLevelsTheQualityDraws) {
  AddModel({"body_LOD0", "body_LOD1", "body_LOD2", "eyes"});
  struct Case {
    int maximum, source;
    std::map<std::string, std::string> meshes;
  };
  // With maximum 1, LOD0 stays empty and the rest are filled. In the last row the lobby source
  // takes LOD0 alone despite a maximum of 2, and "eyes" has no marker and gets its mesh in every
  // row.
  const Case cases[] = {
      {1, 0, {{"body_LOD0", ""}, {"body_LOD1", "body_LOD1"}, {"body_LOD2", "body_LOD2"}, {"eyes", "eyes"}}},
      {0, 0, {{"body_LOD0", "body_LOD0"}, {"body_LOD1", "body_LOD1"}, {"body_LOD2", "body_LOD2"}, {"eyes", "eyes"}}},
      {3, 0, {{"body_LOD0", ""}, {"body_LOD1", ""}, {"body_LOD2", ""}, {"eyes", "eyes"}}},
      {2, 1, {{"body_LOD0", "body_LOD0"}, {"body_LOD1", ""}, {"body_LOD2", ""}, {"eyes", "eyes"}}},
  };
  for (const Case& c : cases) {
    engine::QualitySettings::SetMaximumLODLevel(c.maximum);
    // Each row clones the same prefab, and the row with maximum 3 follows one that filled every
    // part. It can only pass if meshes go onto the clone and the prefab stays without them.
    Ref<engine::GameObject> hero = ModelLoader::Instantiate("chars/hero", c.source);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name(), "Hero") << "no clone suffix";
    EXPECT_EQ(MeshesOf(hero), c.meshes) << c.maximum << "/" << c.source;
  }
  EXPECT_GT(session::LobbyAssetProvider::GetInstance().Count(), 0) << "the lobby source holds what it loaded";
}

TEST_F(ModelLoaderTest, AttachingKeepsMeshesAndLogsEachMissingOne) {
  AddModel({"body_LOD1", "hat", "cape"});
  // The model still lists both names, but their meshes no longer exist, so the attach finds a
  // wanted part with nothing to load.
  source->assets.erase("chars/meshes/hat");
  source->assets.erase("chars/meshes/cape");
  // Level 1 is below the maximum of 3, so body_LOD1 is unwanted and gets no mesh from the loader.
  engine::QualitySettings::SetMaximumLODLevel(3);
  Ref<engine::GameObject> hero = ModelLoader::Instantiate("chars/hero", 0);
  // An unwanted level that already has a mesh keeps it.
  Ref<engine::Mesh> own = engine::Mesh::Create("own");
  hero->transform()->Find("body_LOD1")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh = own;
  // The capture starts after Instantiate, which attaches meshes too and meets the same gaps. The
  // counts of 1 therefore belong to the attach call below alone.
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ModelLoader::AttachLodMeshesIfModel("chars/hero", hero, 0), hero);
  EXPECT_EQ(MeshesOf(hero), (std::map<std::string, std::string>{{"body_LOD1", "own"}, {"hat", ""}, {"cape", ""}}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "chars/meshes/hat"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "chars/meshes/cape"), 1u) << log.Dump();

  // No model at the path: the instance is left alone. A path without a folder attaches nothing.
  Ref<engine::GameObject> other = ModelLoader::Instantiate("chars/hero", 0);
  log.Clear();
  // Having no model here is a normal case, as the instance may come from a plain prefab, so the
  // call hands it back unchanged and logs nothing.
  EXPECT_EQ(ModelLoader::AttachLodMeshesIfModel("chars/none", other, 0), other);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  // A mesh is placed at the bare path "hat". If a path without a slash were treated as an empty
  // folder, this mesh could be found; instead the attach stops with one error.
  source->assets["hat"] = engine::Mesh::Create("hat");
  ModelLoader::AttachLodMeshes("hero", other, 0);
  EXPECT_EQ(MeshesOf(other)["hat"], "");
  EXPECT_EQ(log.Count(engine::LogType::Error, "hero"), 1u) << log.Dump();
  // Now a real model sits at a path without a folder. Instantiate gives null rather than a hero
  // without meshes, and logs the second "names no folder" error after the one from
  // AttachLodMeshes.
  source->assets["hero"] = source->assets["chars/hero"];
  EXPECT_FALSE(ModelLoader::Instantiate("hero", 0));
  EXPECT_EQ(log.Count(engine::LogType::Error, "hero names no folder"), 2u) << log.Dump();
}

TEST_F(ModelLoaderTest, PlainPrefabsKeepTheCloneNameAndMissingPathsGiveNull) {
  // The stored object is a GameObject and not a ModelAsset, so the loader clones it directly and
  // the engine's "(Clone)" suffix is kept; only models get their prefab's name back.
  source->assets["objects/crate"] = engine::GameObject::Create("Crate");
  kestrel::testing::LogCapture log;
  Ref<engine::GameObject> crate = ModelLoader::Instantiate("objects/crate", 0);
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->name(), "Crate(Clone)");
  EXPECT_FALSE(ModelLoader::Instantiate("objects/none", 0));
  EXPECT_FALSE(ModelLoader::Instantiate("", 0));
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(ModelLoaderTest, PreloadingRequestsOnlyTheWantedMeshesAndRegistersOnce) {
  Ref<engine::GameObject> prefab = AddModel({"body_LOD0", "body_LOD1", "body_LOD2", "eyes"});
  engine::QualitySettings::SetMaximumLODLevel(2);
  session::PreloadList list;
  // With maximum 2 the LOD0 and LOD1 meshes are left out, leaving two requests. The second call
  // asks for the same two, and the list does not grow.
  ModelLoader::PreloadModel("chars/hero", list);
  ModelLoader::PreloadModel("chars/hero", list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"chars/meshes/body_LOD2", "chars/meshes/eyes"}));
  EXPECT_EQ(list.At(0).GetAssetType(), typeid(engine::Mesh));
  EXPECT_EQ(list.At(0).GetWeight(), 1);
  EXPECT_FALSE(PrefabRegistry::Contains("chars/hero")) << "a plain preload registers nothing";

  // Registering stores the model's prefab under its path. The mesh requests are already in the
  // list, so the count stays at 2.
  ModelLoader::PreloadAndRegister("chars/hero", list, 3);
  ModelLoader::PreloadAndRegister("chars/hero", list, 3);  // the name is taken: no second registration
  EXPECT_EQ(list.GetCount(), 2);
  Ref<engine::GameObject> registered;
  ASSERT_TRUE(PrefabRegistry::GetInstance()->TryGet("chars/hero", registered));
  EXPECT_EQ(registered, prefab);
  source->assets["hero"] = source->assets["chars/hero"];
  kestrel::testing::LogCapture log;
  // The folder check comes before any effect: neither a registration nor a request is left behind.
  ModelLoader::PreloadAndRegister("hero", list, 3);
  EXPECT_FALSE(PrefabRegistry::Contains("hero")) << "a model without a mesh folder is not registered";
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(log.Count(engine::LogType::Error, "hero names no folder"), 1u) << log.Dump();

  // No model: the plain prefab is requested (pooled for a registration).
  session::PreloadList plain;
  // Nothing is stored at these two paths, so the path itself is requested as a GameObject instead
  // of a model's meshes.
  ModelLoader::PreloadModel("objects/crate", plain);
  ModelLoader::PreloadAndRegister("objects/barrel", plain, 4);
  ASSERT_EQ(Paths(plain), (std::vector<std::string>{"objects/crate", "objects/barrel"}));
  EXPECT_EQ(plain.At(0).GetAssetType(), typeid(engine::GameObject));
  // The cast is to a reference, so it throws and fails the test if the request is not the pooled
  // kind. The 4 is the count passed to PreloadAndRegister.
  EXPECT_EQ(dynamic_cast<const PooledPrefabPreloadRequest&>(plain.At(1)).GetPoolCount(), 4);
}

}  // namespace
}  // namespace kestrel::render
