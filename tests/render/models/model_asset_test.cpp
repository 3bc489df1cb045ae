// Model files: the prefab is built once and waits under an inactive holder;
// its instances wake; the holder goes with the model; bad files are refused.
#include "render/models/ModelAsset.h"

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/LODGroup.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "engine/Transform.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

using engine::Ref;

// The counter outlives a single test because a function-local static lasts for the whole process,
// so SetUp sets it back to zero through the returned reference.
int& Wakes() {
  static int wakes = 0;
  return wakes;
}
// Awake runs only once an object is active in the hierarchy, so the count tells a waiting prefab
// (0) from a live instance (1).
class WakeCounter final : public engine::Behaviour {
 protected:
  void Awake() override { ++Wakes(); }
};

// The second level names two renderers, but no child is called "Gone": loading must log that name
// and keep the level with one renderer. The sortingOrder of 2 shows that fields from the file
// reach the component.
constexpr const char* kHero = R"({
  "prefab": {"name": "Hero",
             "components": [{"type": "WakeCounter"},
                            {"type": "LODGroup", "fields": {"lods": [{"height": 0.5, "renderers": ["Body_LOD0"]},
                                                                     {"height": 0.1, "renderers": ["Body_LOD1", "Gone"]}]}}],
             "children": [{"name": "Body_LOD0", "components": [{"type": "SkinnedMeshRenderer", "fields": {"sortingOrder": 2}}]},
                          {"name": "Body_LOD1", "components": [{"type": "SkinnedMeshRenderer"}]}]},
  "meshNames": ["Body_LOD0", "Body_LOD1"]})";

class ModelAssetTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  // The component types are registered before any load, since the file names them by text. The
  // player comes first because building the prefab needs a scene.
  void SetUp() override {
    NewPlayer();
    engine::ComponentRegistry::Register<WakeCounter>("WakeCounter");
    engine::RegisterRenderComponents();
    ModelAsset::RegisterReaders();
    dir.Write("chars/hero/Hero.model", kHero);
    engine::Resources::SetRoot(dir.path());
    Wakes() = 0;
  }
  void TearDown() override { engine::Resources::UnloadAll(); }
  kestrel::testing::TempDir dir;
};

TEST_F(ModelAssetTest, TheFilesPrefabWaitsAndItsInstancesWake) {
  kestrel::testing::LogCapture log;
  Ref<ModelAsset> model = engine::Resources::Load<ModelAsset>("chars/hero/Hero");
  ASSERT_TRUE(model) << log.Dump();
  EXPECT_EQ(model->meshNames, (std::vector<std::string>{"Body_LOD0", "Body_LOD1"}));
  Ref<engine::GameObject> prefab = model->prefab;
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->name(), "Hero");
  EXPECT_TRUE(prefab->activeSelf());
  EXPECT_FALSE(prefab->activeInHierarchy());
  EXPECT_EQ(Wakes(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "'Gone'"), 1u) << "a level's path without a renderer";

  Ref<engine::GameObject> hero = engine::Object::Instantiate(prefab);
  EXPECT_TRUE(hero->activeInHierarchy());
  EXPECT_EQ(Wakes(), 1);
  EXPECT_FALSE(hero->transform()->parent()) << "instances are placed in the scene";
  const std::vector<engine::LOD> lods = hero->GetComponent<engine::LODGroup>()->GetLODs();
  ASSERT_EQ(lods.size(), 2u);
  ASSERT_EQ(lods[1].renderers.size(), 1u);
  // The group's renderers must point into the clone: a reference left on the prefab's child would
  // have the prefab's transform as its parent.
  EXPECT_EQ(lods[0].renderers[0]->gameObject()->transform()->parent(), hero->transform());
  EXPECT_EQ(lods[0].renderers[0]->sortingOrder, 2);
  EXPECT_FLOAT_EQ(lods[1].screenRelativeTransitionHeight, 0.1f);
  EXPECT_FALSE(hero->GetComponentInChildren<engine::SkinnedMeshRenderer>()->sharedMesh) << "meshes come apart";

  // The prefab goes with its model; the instance stays.
  engine::Resources::UnloadAsset(model);
  // The prefab's end is checked only after a frame has run. The Ref taken earlier then tests
  // false, while the separately cloned hero is still alive.
  Frame();
  EXPECT_FALSE(prefab);
  EXPECT_TRUE(hero);
}

TEST_F(ModelAssetTest, BadFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each row has one defect, so the expected reason can come from that check alone. An empty mesh
  // name is refused with the same words as a number.
  const Case cases[] = {
      {"[1]", "not a JSON object"},
      {R"({"prefab": {"name": "P"}})", "\"meshNames\" is not a list"},
      {R"({"prefab": {"name": "P"}, "meshNames": ["a", 2]})", "a mesh name is not a text"},
      {R"({"prefab": {"name": "P"}, "meshNames": [""]})", "a mesh name is not a text"},
      {R"({"prefab": [], "meshNames": []})", "\"prefab\" is not an object"},
      {R"({"prefab": {"name": "P", "children": 3}, "meshNames": []})", "its prefab is not valid"},
  };
  for (const Case& c : cases) {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(ModelAsset::Parse(c.text, "broken")) << c.text;
    EXPECT_EQ(log.Count(engine::LogType::Error, std::string("model broken: ") + c.why), 1u) << log.Dump();
  }
  // Without a player there is no scene to build in, so even the valid hero text is refused. A new
  // player is made at the end so that TearDown runs with one again.
  player.reset();
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(ModelAsset::Parse(kHero, "hero"));
  EXPECT_EQ(log.Count(engine::LogType::Error, "no scene"), 1u) << log.Dump();
  NewPlayer();
}

}  // namespace
}  // namespace kestrel::render
