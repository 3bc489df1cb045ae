#include <cstdlib>

#include "ResourceFixture.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceAssetSource.h"
#include "app/resources/SceneLoader.h"
#include "engine/LODGroup.h"
#include "engine/QualitySettings.h"
#include "engine/RenderComponents.h"
#include "engine/SceneManager.h"
#include "engine/SkinnedMesh.h"
#include "engine/ui/Graphic.h"
#include "render/ModelLoader.h"
#include "render/models/ModelAsset.h"
#include "session/AssetProvider.h"

namespace kestrel::testing {
namespace {

/// The bundles the build tool made from data/bundles, under the tree's root
/// (from the environment, else four folders above this test program).
void UseSampleBundles(app::BundleCache& cache) {
  const char* env = std::getenv("KESTREL_BINARY_DIR");
  std::string bin = env ? env
                        : std::filesystem::read_symlink("/proc/self/exe")
                              .parent_path().parent_path().parent_path().parent_path().string();
  app::BundleCache::Settings s;
  s.packageRoot = std::string(bin) + "/data/StreamingAssets/bundles/main";
  cache.Configure(s);
}

// The sample bundles that the build tool made from data/bundles load through the resource manager.
TEST_F(ResourceFixture, SampleBundlesFromTheBuildToolLoad) {
  UseSampleBundles(cache());
  StartModules();
  ASSERT_NE(cache().GetIndex(), nullptr) << log_.Dump();
  auto title = rm().Load(" UI/../Text/Title.txt", app::AssetType::Named("TextAsset"));
  EXPECT_EQ(title, nullptr) << "not an indexed path";
  auto* raw = dynamic_cast<engine::RawAsset*>(rm().Load("Text/Title.txt", app::AssetType::Named("TextAsset")).get());
  ASSERT_NE(raw, nullptr) << log_.Dump();
  EXPECT_EQ(raw->text(), "title=Kestrel\n");
  EXPECT_TRUE(cache().FindRecord("common")->IsLoaded()) << "the dependency came first";
}

// The battle asks for its map by its path below the maps bundle; the scene flow asks for the
// transition scene by its name alone. Neither is on the build list: both come from their bundles.
TEST_F(ResourceFixture, SampleScenesAreFoundInTheirBundlesByPathAndByName) {
  UseSampleBundles(cache());
  engine::SceneManager::SetBuildScenes({});
  StartModules(true);
  app::SceneLoader& loader = app::SceneLoader::GetInstance();
  auto wait = loader.LoadSceneAsync("Maps/depot/depot");
  EXPECT_NE(std::dynamic_pointer_cast<app::BundleSceneRequest>(loader.FindRequest("maps/depot/depot")), nullptr);
  for (int i = 0; i < 20 && !wait->IsDone(); ++i) Frame();
  ASSERT_TRUE(wait->IsDone());
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("depot").IsValid()) << log_.Dump();
  EXPECT_TRUE(cache().FindRecord("maps")->IsLoaded());

  engine::Scene transition = loader.LoadScene("TransitionScene", engine::LoadSceneMode::Additive);
  EXPECT_TRUE(transition.IsValid()) << log_.Dump();
  EXPECT_TRUE(cache().FindRecord("common")->IsLoaded());
  loader.Release();
}

// Sprites of the sample interface bundle decode through the bundle index by their key.
TEST_F(ResourceFixture, SampleSpritesComeFromTheInterfaceBundle) {
  UseSampleBundles(cache());
  StartModules();
  app::EngineAssets::RegisterBundleDecoders();
  auto* icon = dynamic_cast<engine::Sprite*>(rm().Load("icons/items/icon_rifle", app::AssetType::Of<engine::Sprite>()).get());
  ASSERT_NE(icon, nullptr) << log_.Dump();
  EXPECT_EQ(icon->rect().width, 64);
  EXPECT_EQ(rm().Load("icons/items/icon_none", app::AssetType::Of<engine::Sprite>()), nullptr);
}

// The sample split model: its prefab and the meshes of the levels the quality draws come from the bundles.
TEST_F(ResourceFixture, TheSampleModelGetsTheMeshesOfTheDrawnLevels) {
  UseSampleBundles(cache());
  StartModules();
  app::EngineAssets::RegisterBundleDecoders();
  render::ModelAsset::RegisterReaders();
  engine::RegisterRenderComponents();
  auto source = std::make_shared<app::ResourceAssetSource>();
  session::AssetProvider::GetInstance().SetSource(source);
  engine::QualitySettings::SetMaximumLODLevel(1);

  engine::Ref<engine::GameObject> crate = render::ModelLoader::Instantiate("models/crate/Crate", 0);
  ASSERT_TRUE(crate) << log_.Dump();
  EXPECT_EQ(crate->name(), "Crate");
  std::map<std::string, engine::Ref<engine::Mesh>> meshes;
  for (const auto& r : crate->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
    meshes[r->gameObject()->name()] = r->sharedMesh;
  ASSERT_EQ(meshes.size(), 3u);
  EXPECT_FALSE(meshes["Crate_LOD0"]) << "the finest level is not drawn at maximum level 1";
  ASSERT_TRUE(meshes["Crate_LOD1"]);
  ASSERT_TRUE(meshes["Crate_LOD2"]);
  EXPECT_EQ(meshes["Crate_LOD1"]->vertexCount(), 8);
  EXPECT_EQ(meshes["Crate_LOD1"]->triangles().size(), 36u);
  EXPECT_EQ(meshes["Crate_LOD2"]->bounds().size(), (engine::Vector3{1, 1, 1})) << "kept as the file gives it";
  const std::vector<engine::LOD> lods = crate->GetComponent<engine::LODGroup>()->GetLODs();
  ASSERT_EQ(lods.size(), 3u);
  EXPECT_EQ(lods[2].renderers.at(0)->gameObject()->transform()->parent(), crate->transform());
  EXPECT_EQ(log_.Errors(), 0u) << log_.Dump();

  // The finest level, at maximum level 0, comes with its two sub-meshes and normals.
  engine::QualitySettings::SetMaximumLODLevel(0);
  engine::Ref<engine::GameObject> fine = render::ModelLoader::Instantiate("models/crate/Crate", 0);
  auto lod0 = fine->transform()->Find("Crate_LOD0")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh;
  ASSERT_TRUE(lod0) << log_.Dump();
  EXPECT_EQ(lod0->subMeshCount(), 2);
  EXPECT_EQ(lod0->normals().size(), 24u);

  session::AssetProvider::GetInstance().SetSource(nullptr);
  source->Release();
  engine::QualitySettings::Reset();
}

}  // namespace
}  // namespace kestrel::testing
