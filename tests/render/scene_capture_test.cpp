// The scene-capture cameras: the rig's provider textures, its capture level
// with objects and effects, the exclusive capture and depth-normals modes,
// the capture camera's per-frame buffers, and the replacement camera switch.
#include <gtest/gtest.h>

#include "engine/CommandBuffer.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "render/SceneCaptureRig.h"

namespace kestrel::render::testing {
namespace {

using engine::Ref;

// Builds a main camera, a render target and a capture rig with its child camera and objects, then
// checks how the rig drives them. The first Frame() starts the rig, which takes its cameras from
// the source callback; after that the tests switch levels or modes and read back cameras, textures
// and shader globals. The capture level, the camera source and the shader globals are static, so
// the fixture resets them around each test.
class SceneCaptureTest : public engine::testing::EngineTest {
 protected:
  SceneCaptureTest() {
    engine::Shader::ResetGlobals();
    engine::Graphics::ClearRecords(true);
    SceneCaptureRig::SetCaptureLevel(1);
    battle = engine::GameObject::Create("Battle");
    target = battle->AddComponent<CameraRenderTarget>();
    mainObject = engine::GameObject::Create("Main");
    main = mainObject->AddComponent<engine::Camera>();
    main->SetFieldOfView(50);
    rigObject = engine::GameObject::Create("Rig");
    // The rig stays inactive while its children and components are added, so activation finds the
    // capture camera, the capture objects and both effects already in place.
    rigObject->SetActive(false);
    auto capture = engine::GameObject::Create(SceneCaptureRig::kCaptureCameraPath);
    capture->transform()->SetParent(rigObject->transform(), false);
    capture->AddComponent<engine::Camera>();
    capture->AddComponent<CaptureBufferCamera>();
    auto objects = engine::GameObject::Create(SceneCaptureRig::kCaptureObjectsPath);
    objects->transform()->SetParent(rigObject->transform(), false);
    rig = rigObject->AddComponent<SceneCaptureRig>();
    effectA = rigObject->AddComponent<SceneCaptureEffect>();
    effectB = rigObject->AddComponent<SceneCaptureEffect>();
    effectB->slot = 1;
    rigObject->SetActive(true);
    // Setting the source after activation is early enough because the cameras are fetched at
    // start, in the first Frame(). Main serves as both battle cameras.
    SceneCaptureRig::SetCameraSource([this] { return SceneCaptureRig::BattleCameras{main, main}; });
  }
  ~SceneCaptureTest() override {
    // The callback captures this fixture, so it has to be cleared before the fixture goes away.
    SceneCaptureRig::SetCameraSource(nullptr);
    SceneCaptureRig::SetCaptureLevel(1);
    // The rig goes before the main camera because its destruction takes its command buffer off
    // that camera.
    engine::Object::DestroyImmediate(rigObject.get());
    engine::Object::DestroyImmediate(mainObject.get());
    engine::Object::DestroyImmediate(battle.get());
    engine::Shader::ResetGlobals();
  }
  Ref<engine::GameObject> Child(const char* path) { return rigObject->transform()->Find(path)->gameObject(); }

  Ref<engine::GameObject> battle, mainObject, rigObject;
  Ref<CameraRenderTarget> target;
  Ref<engine::Camera> main;
  Ref<SceneCaptureRig> rig;
  Ref<SceneCaptureEffect> effectA, effectB;
};

TEST_F(SceneCaptureTest, TheRigMirrorsTheMainCameraAndProvidesItsTexturesAtLevelsZeroAndOne) {
  Frame();  // start: the battle's cameras
  ASSERT_EQ(rig->GetMainCamera(), main);
  ASSERT_TRUE(rig->GetCaptureCamera());
  EXPECT_FLOAT_EQ(rig->GetCaptureCamera()->fieldOfView(), 50);
  EXPECT_EQ(rig->GetCaptureCamera()->clearFlags, 4);
  EXPECT_EQ(main->GetCommandBuffers(engine::CameraEvent::kBeforeForwardOpaque).size(), 1u);
  EXPECT_EQ(target->GetTargetProvider(), rig.get()) << "level 1 shows the capture objects";
  EXPECT_FALSE(effectA->enabled());
  EXPECT_FALSE(effectB->enabled());

  // Level 0 turns on the capture objects, the capture camera, the provider and effectA together.
  // Levels 2 and 3 turn them all off. Level 1, checked above, shows the objects with both effects
  // off.
  const std::vector<std::tuple<int, bool, bool>> levels{{0, true, true}, {2, false, false}, {3, false, false}};
  for (const auto& [level, shown, a] : levels) {
    SceneCaptureRig::SetCaptureLevel(level);
    // Setting the level only stores it; the rig's objects change when the rig applies it.
    rig->ApplyCaptureLevel();
    EXPECT_EQ(Child(SceneCaptureRig::kCaptureObjectsPath)->activeSelf(), shown) << level;
    EXPECT_EQ(rig->GetCaptureCamera()->gameObject()->activeSelf(), shown) << level;
    EXPECT_EQ(target->GetTargetProvider() == rig.get(), shown) << level;
    EXPECT_EQ(effectA->enabled(), a) << level;
  }
  // Level 7 is still recorded as applied, while the objects keep the hidden state left by level 3.
  SceneCaptureRig::SetCaptureLevel(7);
  rig->ApplyCaptureLevel();
  EXPECT_EQ(rig->GetAppliedLevel(), 7);
  EXPECT_FALSE(Child(SceneCaptureRig::kCaptureObjectsPath)->activeSelf()) << "an unknown level changes nothing";

  main->SetFieldOfView(70);
  Frame();
  EXPECT_FLOAT_EQ(rig->GetCaptureCamera()->fieldOfView(), 70);
  engine::Object::DestroyImmediate(rigObject.get());
  EXPECT_TRUE(main->GetCommandBuffers(engine::CameraEvent::kBeforeForwardOpaque).empty());
}

TEST_F(SceneCaptureTest, AllocatingTheHeldSizeKeepsTheTexturesAndANewSizeReleasesBoth) {
  rig->Allocate(64, 32);
  Ref<engine::RenderTexture> color = rig->GetColorTexture(), depth = rig->GetDepthTexture();
  EXPECT_EQ(depth->format(), engine::RenderTextureFormat::kDepth);
  EXPECT_EQ(depth->depth(), 24);
  EXPECT_EQ(color->filterMode, engine::FilterMode::kPoint);
  EXPECT_EQ(rig->GetDepthBuffer(), depth->depthBuffer());
  rig->Allocate(64, 32);
  EXPECT_EQ(rig->GetColorTexture(), color);
  // The count is taken with one colour and depth pair held. A resize returns two textures and
  // takes two, so the count is equal afterwards; keeping either old one would raise it.
  const int inUse = engine::RenderTexture::TemporaryInUse();
  rig->Allocate(128, 64);
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse) << "both went back before two new ones";
  EXPECT_EQ(rig->GetColorTexture()->width(), 128);
}

TEST_F(SceneCaptureTest, CaptureAndDepthNormalsModesExcludeEachOther) {
  Frame();
  rig->SetDepthNormalsMode(true);
  EXPECT_EQ(main->depthTextureMode(), 2);
  // Turning capture on has to undo the other mode completely: its flag is cleared and the main
  // camera's depth texture mode returns to none. The later switch back clears the capture flag and
  // the shader keyword in the same way.
  rig->SetCaptureMode(true);
  EXPECT_TRUE(rig->captureMode);
  EXPECT_FALSE(rig->depthNormalsMode);
  EXPECT_EQ(main->depthTextureMode(), engine::Camera::kDepthTextureNone);
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled(SceneCaptureRig::kCaptureKeyword));
  rig->SetDepthNormalsMode(true);
  EXPECT_FALSE(rig->captureMode);
  EXPECT_FALSE(engine::Shader::IsKeywordEnabled(SceneCaptureRig::kCaptureKeyword));
}

TEST_F(SceneCaptureTest, InCaptureModeTheCaptureCameraRendersIntoFreshBuffersPublishedForShaders) {
  Frame();
  rig->SetCaptureMode(true);
  // Rendering is called directly, without a whole engine frame, so the buffers seen next come from
  // the render step itself.
  engine::Camera::RenderFrame();
  Ref<engine::Camera> capture = rig->GetCaptureCamera();
  ASSERT_TRUE(rig->GetDepthTexture());
  EXPECT_EQ(capture->targetColorBuffer(), rig->GetColorTexture()->colorBuffer());
  EXPECT_EQ(engine::Graphics::GetGlobalTexture(rig->depthTextureId()), rig->GetDepthTexture());
  Ref<engine::RenderTexture> first = rig->GetColorTexture();
  // The second render takes a new pair of buffers. An equal count shows that the previous pair was
  // returned, so use does not grow from frame to frame.
  const int inUse = engine::RenderTexture::TemporaryInUse();
  engine::Camera::RenderFrame();
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse) << "last frame's buffers went back";
  Frame();
  EXPECT_EQ(engine::Graphics::GetGlobalTexture(rig->colorTextureId()), rig->GetColorTexture());
  (void)first;
}

TEST_F(SceneCaptureTest, TheReplacementCameraDrawsIntoItsGlobalTextureOnlyWhileEnabled) {
  engine::Shader::Define(ReplacementCamera::kReplacementShader);
  Ref<engine::GameObject> go = engine::GameObject::Create("Replacement");
  go->SetActive(false);
  Ref<engine::Camera> camera = go->AddComponent<engine::Camera>();
  camera->SetCullingMask(0x30);
  Ref<ReplacementCamera> r = go->AddComponent<ReplacementCamera>();
  r->displayObject = engine::GameObject::Create("Display");
  r->sourceCamera = main;
  // The switch is static and is turned off without an instance before activation, so the camera
  // starts in the disabled state.
  ReplacementCamera::SetEnabled(false);
  go->SetActive(true);
  Frame();
  EXPECT_FALSE(r->displayObject->activeSelf());
  // While disabled the camera draws no layers, yet its texture is already published as a global.
  // The mask of 0x30 set before activation is remembered and comes back on enabling.
  EXPECT_EQ(camera->cullingMask(), 0);
  EXPECT_EQ(camera->clearFlags, 4);
  EXPECT_EQ(engine::Graphics::GetGlobalTexture(r->globalTextureId()), r->targetTexture());
  EXPECT_EQ(camera->replacementTag(), ReplacementCamera::kReplacementTag);

  // Passing the instance applies the switch at once: no Frame() runs before the checks.
  ReplacementCamera::SetEnabled(true, r.get());
  EXPECT_TRUE(r->displayObject->activeSelf());
  EXPECT_EQ(camera->cullingMask(), 0x30);
  EXPECT_EQ(camera->targetTexture(), r->targetTexture());
  main->SetFieldOfView(33);
  Frame();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 33);
  // The static switch is turned off again so that later tests do not inherit it. The display
  // object is not a child of the camera object, so it needs its own destroy.
  ReplacementCamera::SetEnabled(false, r.get());
  engine::Object::DestroyImmediate(r->displayObject.get());
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::render::testing
