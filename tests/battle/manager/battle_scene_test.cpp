// The sample battle scene of data/: its manager takes over from the stand-in
// made before the scene loaded, and finds its cameras and the camera rig's
// named screen-effect parts through the scene file's references.

#include <gtest/gtest.h>

#include <string>

#include "battle/BattleManager.h"
#include "battle/manager/BattleSceneComponents.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CameraRig.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "render/scene/SceneLights.h"
#include "engine/SceneManager.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

class BattleSceneTest : public ::testing::Test {
 protected:
  BattleSceneTest() {
    RegisterBattleSceneComponents();
    engine::SceneManager::SetBuildScenes({std::string(KESTREL_DATA_DIR) + "/scenes/BattleScene.scene"});
  }
  ~BattleSceneTest() override {
    BattleManager::End();
    // The scene's one lights component goes with each test, so the next load registers its own.
    if (render::SceneLights* lights = render::SceneLights::GetInstance())
      engine::Object::DestroyImmediate(lights->gameObject().get());
    engine::SceneManager::SetBuildScenes({});
  }
};

TEST_F(BattleSceneTest, TheScenesManagerReplacesTheStandInAndFindsItsRig) {
  BattleManager& standIn = BattleManager::Begin();
  ASSERT_EQ(BattleManager::GetInstance(), &standIn);

  kestrel::testing::LogCapture capture;
  ASSERT_TRUE(engine::SceneManager::LoadScene("BattleScene", engine::LoadSceneMode::Additive).IsValid());
  BattleManager* manager = BattleManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(manager, &standIn) << "the scene's manager took over";
  EXPECT_EQ(manager->gameObject()->name(), "BattleManager");
  ASSERT_TRUE(manager->cameraRoot);
  EXPECT_EQ(manager->cameraRoot->gameObject()->name(), "CameraRig");
  ASSERT_TRUE(manager->mainCamera);
  EXPECT_EQ(manager->mainCamera->gameObject()->name(), "MainCamera");
  EXPECT_TRUE(manager->secondCamera);
  // The killer portrait's camera, and the rig's fade and overlay materials (rows of the screen material table).
  ASSERT_TRUE(manager->captureCamera);
  EXPECT_FALSE(manager->captureCamera->enabled()) << "it renders only for a portrait";
  for (int32_t id : {manager->cameraRoot->fadeMaterial, manager->cameraRoot->overlayAMaterial,
                     manager->cameraRoot->overlayBMaterial, manager->cameraRoot->overlayABMaterial})
    EXPECT_GT(id, 0);

  manager->Setup();
  for (const char* part : {BattleManager::kBindingPart, BattleManager::kFlashPart, BattleManager::kBackdropPart,
                           BattleManager::kOverlayPart, BattleManager::kTintPart}) {
    engine::Ref<ScreenEffectPart> found = manager->GetPart(part);
    ASSERT_TRUE(found) << part;
    EXPECT_EQ(found->gameObject()->name(), part);
  }
  EXPECT_FALSE(manager->mainCamera->enabled()) << "set-up disables the battle cameras until the start";
  // The test has no asset source (trajectory, bullet holes); the manager itself finds all it needs. The
  // object's other parts belong to libraries this binary does not register, so their skips are left out.
  EXPECT_EQ(capture.Count(engine::LogType::Error, "BattleManager"),
            capture.Count(engine::LogType::Error, "of 'BattleManager' was skipped"))
      << capture.Dump();
}

// The server switches and colours the scene's lights: the scene carries the one component that does it, wired
// to its main and fill lights.
TEST_F(BattleSceneTest, TheScenesLightsComponentHoldsItsTwoLights) {
  kestrel::testing::LogCapture capture;  // the scene value service belongs to the world's registry
  ASSERT_TRUE(engine::SceneManager::LoadScene("BattleScene", engine::LoadSceneMode::Additive).IsValid());
  render::SceneLights* lights = render::SceneLights::GetInstance();
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(lights->mainLight);
  ASSERT_TRUE(lights->secondary);
  EXPECT_EQ(lights->mainLight->gameObject()->name(), "MainLight");
  EXPECT_EQ(lights->secondary->gameObject()->name(), "FillLight");
  lights->SetLightsOn(false);
  EXPECT_FALSE(lights->mainLight->enabled());
  EXPECT_FALSE(lights->secondary->enabled());
  // Neither reference is left empty, and the scene has only the one component.
  EXPECT_EQ(capture.Count(engine::LogType::Error, "SceneLights."), 0u) << capture.Dump();
  EXPECT_EQ(capture.Count(engine::LogType::Error, "BattleSingleton"), 0u) << capture.Dump();
}

TEST_F(BattleSceneTest, AManagerWithoutARigSaysSoOnceButTheStandInIsQuiet) {
  kestrel::testing::LogCapture capture;
  BattleManager::Begin().Setup();
  EXPECT_EQ(capture.Count(engine::LogType::Error, "BattleManager"), 0u) << "the stand-in has no rig by design";

  engine::Ref<engine::GameObject> bare = engine::GameObject::Create("SceneManagerWithoutRig");
  BattleManager::End();
  bare->AddComponent<BattleManager>()->Setup();
  EXPECT_EQ(capture.Count(engine::LogType::Error, "BattleManager: no camera rig"), 1u);
  EXPECT_EQ(capture.Count(engine::LogType::Error, "has no part named"), 0u) << "one error, not one per part";
}

}  // namespace
}  // namespace kestrel::battle
