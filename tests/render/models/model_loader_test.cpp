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
  std::map<std::string, Ref<engine::Object>> assets;
  Ref<engine::Object> Load(const std::string& name, const std::type_info&) override { return Find(name); }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<engine::Object> LoadResource(const std::string& path, const std::type_info&) override { return Find(path); }
  void Record(const std::string&, const std::type_info&, Ref<engine::Object>) override {}
  std::unique_ptr<session::IAssetHolder> CreateHolder() override { return std::make_unique<Holder>(this); }

 private:
  class Holder final : public session::IAssetHolder {
   public:
    explicit Holder(MaterialSource* source) : source_(source) {}
    Ref<engine::Object> Load(const std::string& path, const std::type_info&) override {
      held_.insert(path);
      return source_->Find(path);
    }
    bool Has(const std::string& path, const std::type_info&) const override { return held_.count(path) > 0; }
    void ReleaseAll() override { held_.clear(); }
    int Count() const override { return static_cast<int>(held_.size()); }

   private:
    MaterialSource* source_;
    std::set<std::string> held_;
  };
  Ref<engine::Object> Find(const std::string& name) {
    auto it = assets.find(name);
    return it == assets.end() ? nullptr : it->second;
  }
};

class ModelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::QualitySettings::Reset();
    session::AssetProvider::GetInstance().SetSource(source);
    for (const char* name : {"mat/a", "mat/b", "mat/c"}) {
      Ref<Material> m = Material::Create(Ref<engine::Shader>());
      materials[name] = m;
      source->assets[name] = m;
    }
  }
  void TearDown() override {
    session::LobbyAssetProvider::GetInstance().Release();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::QualitySettings::Reset();
  }
  Ref<engine::Renderer> RendererWithSlots(const std::string& name, size_t slots) {
    Ref<engine::Renderer> r = engine::GameObject::Create(name)->AddComponent<engine::SkinnedMeshRenderer>();
    r->SetSharedMaterials(std::vector<Ref<Material>>(slots));
    return r;
  }

  engine::Player player{std::make_shared<engine::ManualClock>()};
  std::shared_ptr<MaterialSource> source = std::make_shared<MaterialSource>();
  std::map<std::string, Ref<Material>> materials;
};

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
  engine::QualitySettings::SetMaximumLODLevel(1);
  EXPECT_FALSE(ModelLoader::IsLodWanted("body_LOD0_LOD2", 0)) << "the finest marker decides";
}

TEST_F(ModelLoaderTest, PartsGetTheLoadedMaterialsInTheirFirstSlots) {
  const std::vector<std::string> names{"a", "b", "c"};
  Ref<engine::Renderer> two = RendererWithSlots("coat", 2);
  Ref<engine::Renderer> four = RendererWithSlots("coat_trim", 4);
  kestrel::testing::LogCapture log;
  ModelLoader::LoadParts("mat/", names, {two}, "", 0);
  EXPECT_EQ(two->sharedMaterials(), (std::vector<Ref<Material>>{materials["mat/a"], materials["mat/b"]}));
  EXPECT_EQ(log.Errors(), 0u);
  ModelLoader::LoadParts("mat/", names, {four}, "", 0);
  EXPECT_EQ(four->sharedMaterials(),
            (std::vector<Ref<Material>>{materials["mat/a"], materials["mat/b"], materials["mat/c"], nullptr}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "coat_trim"), 1u) << log.Dump();

  // A filter picks renderers by name; a missing material leaves its slot empty quietly.
  Ref<engine::Renderer> hat = RendererWithSlots("hat", 2);
  Ref<engine::Renderer> trim = RendererWithSlots("hat_trim", 2);
  log.Clear();
  ModelLoader::LoadParts("mat/", {"c", "missing"}, {hat, trim}, "trim", 0);
  EXPECT_EQ(hat->sharedMaterials(), (std::vector<Ref<Material>>(2))) << "not touched";
  EXPECT_EQ(trim->sharedMaterials(), (std::vector<Ref<Material>>{materials["mat/c"], nullptr}));
  EXPECT_EQ(log.Errors(), 0u);
  ModelLoader::LoadParts("mat/", {}, {hat}, "", 0);
  EXPECT_EQ(hat->sharedMaterials(), (std::vector<Ref<Material>>(2))) << "no names, no change";
}

TEST_F(ModelLoaderTest, TheLobbySourceHoldsWhatItLoadsAndOtherSourcesLoadNothing) {
  Ref<engine::Renderer> r = RendererWithSlots("coat", 1);
  ModelLoader::LoadParts("mat/", {"a"}, {r}, "", ModelLoader::kSourceLobby);
  EXPECT_EQ(r->sharedMaterials()[0], materials["mat/a"]);
  EXPECT_EQ(session::LobbyAssetProvider::GetInstance().Count(), 1);
  session::LobbyAssetProvider::GetInstance().Release();
  EXPECT_EQ(session::LobbyAssetProvider::GetInstance().Count(), 0);

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(ModelLoader::Load<Material>("mat/a", 2));
  EXPECT_EQ(log.Count(engine::LogType::Error, "source 2"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::render
