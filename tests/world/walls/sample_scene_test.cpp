// The sample wall scene of data/: the culling's camera probe, a tagged
// volume, a cullable destructible wall with its asset by path, and the layer
// and object names the culling uses, read through the scene loader.

#include <gtest/gtest.h>

#include "engine/LayerMask.h"
#include "engine/RenderComponents.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityProbe.h"
#include "world/level/LevelFixture.h"
#include "world/walls/WallSegment.h"

namespace kestrel::world::testing {
namespace {

using engine::Ref;

// Loads a scene file from the data directory and checks that its objects, layers and asset paths
// agree with the constants and lookups in the code. The constructor registers the component types
// and points the resource root and the build scene list at that directory before a test loads
// anything. The destructor undoes these global settings, apart from the registrations.
class SampleWallSceneTest : public LevelTest {
 protected:
  SampleWallSceneTest() : previous_(engine::Resources::Root()) {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    render::RegisterCullingComponents();
    RegisterWallComponents();
    engine::Resources::SetRoot(std::string(KESTREL_DATA_DIR) + "/Resources");
    engine::SceneManager::SetBuildScenes({std::string(KESTREL_DATA_DIR) + "/scenes/Samples/WallCulling.scene"});
  }
  ~SampleWallSceneTest() override {
    // The test's camera source refers to one of its local variables, which is gone by now, so the
    // sources are cleared first.
    render::VisibilityProbe::SetSources(nullptr, nullptr);
    render::VisibilityProbe::StaticInit();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previous_);
    engine::SceneManager::SetBuildScenes({});
  }
  std::string previous_;
};

TEST_F(SampleWallSceneTest, TheSceneUsesTheCullingsNamesAndFindsItsWallById) {
  render::VisibilityProbe::CullingDisabled = false;
  engine::Camera* camera = nullptr;
  // The camera is captured by reference: the source returns null while the scene loads and the
  // real camera once it is assigned below.
  render::VisibilityProbe::SetSources([&] { return camera; }, [] { return std::optional<bool>(); });
  ASSERT_TRUE(engine::SceneManager::LoadScene("WallCulling").IsValid());
  Ref<engine::GameObject> eye = engine::GameObject::Find("BattleCamera");
  ASSERT_TRUE(eye);
  camera = eye->GetComponent<engine::Camera>().get();
  Ref<render::VisibilityProbe> probe = eye->GetComponent<render::VisibilityProbe>();
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->rayCount, 64);
  // The mask is a bit field, so the layer number is shifted into place before comparing.
  EXPECT_EQ(probe->rayLayerMask, 1 << render::CullingLayers::kCullableLayer);

  Ref<engine::GameObject> wallObject = engine::GameObject::Find("BreakableWall");
  ASSERT_TRUE(wallObject);
  EXPECT_EQ(engine::LayerMask::LayerToName(wallObject->layer()), render::CullingLayers::kCullable);
  EXPECT_TRUE(wallObject->GetComponent<render::RayCulledRenderer>());
  Ref<DestructibleWall> wall = wallObject->GetComponent<DestructibleWall>();
  ASSERT_TRUE(wall);
  ASSERT_TRUE(wall->asset);
  EXPECT_EQ(wall->asset->blocks.size(), 2u) << "the sample wall asset, by path";
  // Loading the scene also registers the wall with the battle context, which must return this same
  // instance for id 501.
  EXPECT_EQ(Context().GetSceneProp<DestructibleWall>(501), wall.get());

  Frame();  // the probe starts (again, now that the camera is known) and collects its volumes
  probe->Init();
  EXPECT_EQ(probe->GetVolumeCount(), 1);
  EXPECT_EQ(engine::LayerMask::LayerToName(engine::GameObject::Find("GlassPane")->layer()),
            render::CullingLayers::kPassThrough);
}

}  // namespace
}  // namespace kestrel::world::testing
