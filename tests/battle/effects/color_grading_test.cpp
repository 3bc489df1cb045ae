// The colour grading camera: the scene's settings (else the default ones)
// baked once per enable into its lookup table, its property values, user
// lookup textures by shape, the curves texture's format, and the plain copy
// recorded once when there are no settings at all.
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/effects/ColorGradingCamera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SystemInfo.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Ref;

// Points the resource root at a temporary folder, so a camera finds just the settings a test has
// written. The resource root, the half-float switch and the graphics records are global and must
// be put back afterwards.
class ColorGradingTest : public testing::BattleFixture {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it.
  ColorGradingTest() : previousRoot_(engine::Resources::Root()) {
    engine::Resources::SetRoot(dir_.path());
    ColorGradingCamera::RegisterSettings();
  }
  // The camera object goes first, while its settings are still loaded; then the assets are
  // unloaded and the old root returns. Half-float support is switched on again because one test
  // turns it off.
  ~ColorGradingTest() override {
    if (go_) engine::Object::DestroyImmediate(go_.get());
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
    engine::SystemInfo::SetSupportsHalfFloatTextures(true);
    engine::Graphics::ClearRecords(true);
  }
  void WriteSettings(const std::string& path) {
    // The empty field list leaves the settings at their defaults, so tests change them in memory
    // through Settings.
    dir_.Write(path + ".asset", R"({"kind": "settings", "type": "ColorGradingSettings", "name": "Grading", "fields": {}})");
  }
  // Built from the scene active at the time of the call, so the same call names another file once
  // the active scene changes.
  std::string ScenePath() const {
    return std::string(ColorGradingCamera::kSettingsPrefix) + engine::SceneManager::GetActiveScene().name();
  }
  // Adding the component enables it at once, which loads the settings and bakes the curves, so
  // files and system switches must be ready before this call. The engine camera is added first
  // because the grading camera attaches its command buffer to it. The previous object is not
  // destroyed here; a test that calls this twice does that itself.
  ColorGradingCamera& Make() {
    go_ = GameObject::Create("BattleCamera");
    go_->AddComponent<engine::Camera>();
    return *go_->AddComponent<ColorGradingCamera>();
  }
  // The camera exposes its settings as const, and the cast lets a test edit them in place. Changes
  // must come before the first frame after an enable, when the table is baked. There must be
  // settings, since the pointer is dereferenced.
  platform::ColorGradingSettings& Settings(ColorGradingCamera& c) {
    return const_cast<platform::ColorGradingSettings&>(*c.GetSettings());
  }
  static engine::Vector4 Vec(const platform::PropertySheet* sheet, const char* name) {
    return sheet->properties().GetVector(name);
  }
  // Searches from the end for the last blit. -2 means that there is none, which keeps it apart
  // from -1, the pass of a plain copy.
  static int LastBlitPass(const engine::CommandBuffer& b) {
    for (auto it = b.commands().rbegin(); it != b.commands().rend(); ++it)
      if (it->kind == engine::CommandBuffer::Kind::kBlit) return it->pass;
    return -2;
  }

  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  Ref<GameObject> go_;
};

TEST_F(ColorGradingTest, TheScenesSettingsAreBakedOncePerEnableWithTheirValues) {
  WriteSettings(ScenePath());
  ColorGradingCamera& c = Make();
  ASSERT_NE(c.GetSettings(), nullptr);
  EXPECT_EQ(c.GetSettingsPath(), ScenePath());
  EXPECT_EQ(c.GetCurveBakeCount(), 1) << "once at enable";
  ASSERT_NE(c.GetLookupTexture(), nullptr);
  EXPECT_EQ(c.GetLookupTexture()->width(), 1024);
  EXPECT_EQ(c.GetLookupTexture()->format(), engine::RenderTextureFormat::kARGBHalf);
  EXPECT_EQ(c.GetCurvesTexture()->format(), engine::TextureFormat::kRGBAHalf);
  EXPECT_EQ(go_->GetComponent<engine::Camera>()->GetCommandBuffers(engine::CameraEvent::kBeforeImageEffects).size(), 1u);

  // The table is not baked until the next frame, so these edits still reach it, unlike the curves,
  // which were baked at enable.
  auto& s = Settings(c);
  s.hueShift = 180;
  s.saturation = 0;
  s.contrast = 0;
  s.brightness = -100;
  driver.Frame(0.02);
  driver.Frame(0.02);
  // Two frames have run, and the second must not bake the table again.
  EXPECT_EQ(c.GetBakeCount(), 1) << "the table is baked once";
  EXPECT_TRUE(c.IsTableBaked());
  const engine::Vector4 hsc = Vec(c.GetLutSheet(), "_HueSatCon");
  // hueShift 180 becomes 0.5, while saturation 0 and contrast 0 become the neutral factor 1.
  EXPECT_FLOAT_EQ(hsc.x, 0.5f);
  EXPECT_FLOAT_EQ(hsc.y, 1);
  EXPECT_FLOAT_EQ(hsc.z, 1);
  // The factor follows 1 + brightness / 100: -100 gives 0 here, and the other tests get 0.5 from
  // -50 and 2 from 100.
  EXPECT_FLOAT_EQ(c.GetLutSheet()->properties().GetFloat("_Brightness"), 0);
  EXPECT_TRUE(c.GetFinalSheet()->IsKeywordEnabled(ColorGradingCamera::kLdrKeyword));
  const size_t recorded = c.GetCameraBuffer()->sizeInCommands();
  EXPECT_GT(recorded, 0u);
  EXPECT_EQ(LastBlitPass(*c.GetBakeBuffer()), 0) << "no user lookup texture";

  c.MarkCurvesDirty();
  driver.Frame(0.02);
  EXPECT_EQ(c.GetCurveBakeCount(), 2) << "dirty curves are baked again";
  // Baking the curves again does not bring a new table bake; that takes another enable.
  EXPECT_EQ(c.GetBakeCount(), 1);

  // A re-enable starts over: brightness 0 gives 1.
  go_->SetActive(false);
  // Disabling takes the camera's command buffer off again, so a disabled component leaves nothing
  // behind to run.
  EXPECT_EQ(go_->GetComponent<engine::Camera>()->commandBufferCount(), 0);
  go_->SetActive(true);
  Settings(c).brightness = 0;
  driver.Frame(0.02);
  // The counter goes on across enables, so the second enable's single bake makes it 2.
  EXPECT_EQ(c.GetBakeCount(), 2);
  EXPECT_FLOAT_EQ(c.GetLutSheet()->properties().GetFloat("_Brightness"), 1);
}

TEST_F(ColorGradingTest, AUserLookupTextureIsUsedOnlyWhenItsWidthIsItsHeightSquared) {
  WriteSettings(ScenePath());
  struct Case {
    int width, height, pass;
  } cases[] = {{1024, 32, 1}, {256, 16, 1}, {512, 32, 0}};
  for (const Case& k : cases) {
    ColorGradingCamera& c = Make();
    auto& s = Settings(c);
    s.userLookupTexture = engine::Ref<engine::Object>(engine::RenderTexture::Create(k.width, k.height, 0).get());
    // The shape is read from these fields of the settings, so they are set along with the texture.
    s.userLookupWidth = k.width;
    s.userLookupHeight = k.height;
    driver.Frame(0.02);
    EXPECT_EQ(LastBlitPass(*c.GetBakeBuffer()), k.pass) << k.width << " x " << k.height;
    // Destroyed before the next Make replaces go_, otherwise the old camera would stay in the
    // scene.
    engine::Object::DestroyImmediate(go_.get());
    go_ = nullptr;
  }
}

TEST_F(ColorGradingTest, TheDefaultSettingsStandInAndWithoutAnyTheCameraRecordsAPlainCopyOnce) {
  // Must come before Make, because the curves texture is created with its format at enable.
  engine::SystemInfo::SetSupportsHalfFloatTextures(false);
  WriteSettings(ColorGradingCamera::kDefaultSettings);
  {
    ColorGradingCamera& c = Make();
    ASSERT_NE(c.GetSettings(), nullptr) << "the default settings";
    EXPECT_EQ(c.GetCurvesTexture()->format(), engine::TextureFormat::kARGB32) << "no half-float textures";
    engine::Object::DestroyImmediate(go_.get());
    go_ = nullptr;
  }
  std::filesystem::remove(dir_.path() / (std::string(ColorGradingCamera::kDefaultSettings) + ".asset"));
  // Drops the copy already loaded, so the next camera cannot get the default settings without
  // their file.
  engine::Resources::UnloadAll();
  ColorGradingCamera& c = Make();
  EXPECT_EQ(c.GetSettings(), nullptr);
  driver.Frame(0.02);
  ASSERT_EQ(c.GetCameraBuffer()->sizeInCommands(), 4u) << "a copy to the work texture and back";
  // The copy back is the last blit and uses no particular pass, hence -1.
  EXPECT_EQ(LastBlitPass(*c.GetCameraBuffer()), -1);
  // Emptied by hand so that anything recorded by the next frame would show up as a size above 0.
  c.GetCameraBuffer()->Clear();
  driver.Frame(0.02);
  EXPECT_EQ(c.GetCameraBuffer()->sizeInCommands(), 0u) << "recorded once, not every frame";
  EXPECT_EQ(c.GetBakeCount(), 0);
}

TEST_F(ColorGradingTest, TheBakeAndTheFinalPassAreProfiledAndTheLookupTextureIsClampedAndNotSaved) {
  WriteSettings(ScenePath());
  ColorGradingCamera& c = Make();
  const auto lookup = c.GetLookupTexture();
  EXPECT_TRUE(lookup->IsCreated());
  EXPECT_EQ(lookup->wrapMode, engine::TextureWrapMode::kClamp);
  EXPECT_EQ(lookup->filterMode, engine::FilterMode::kBilinear);
  EXPECT_EQ(lookup->hideFlags, engine::HideFlags::kDontSave);
  // Drops what the enable recorded, so the ranges below come from the one frame that follows.
  engine::Graphics::ClearRecords();
  driver.Frame(0.02);
  // A plus marks a range's begin and a minus its end, which makes order and nesting visible in one
  // list.
  std::vector<std::string> ranges;
  for (const auto& r : engine::Graphics::records()) {
    if (r.kind == engine::CommandBuffer::Kind::kBeginSample) ranges.push_back("+" + r.sample);
    if (r.kind == engine::CommandBuffer::Kind::kEndSample) ranges.push_back("-" + r.sample);
  }
  // The bake runs at once; the camera's buffer (its final pass inside its range) runs as the camera renders.
  EXPECT_EQ(ranges, (std::vector<std::string>{"+" + std::string(ColorGradingCamera::kBakeSample),
                                              "-" + std::string(ColorGradingCamera::kBakeSample),
                                              "+" + std::string(ColorGradingCamera::kFinalSample),
                                              "-" + std::string(ColorGradingCamera::kFinalSample)}));
  EXPECT_TRUE(engine::Graphics::OpenSamples().empty());

  // A lookup texture whose memory was released is made again at the next enable.
  lookup->Release();
  // Releasing freed the texture's memory but not the object, so the camera still holds it and has
  // to check IsCreated when it is enabled again.
  go_->SetActive(false);
  go_->SetActive(true);
  EXPECT_TRUE(c.GetLookupTexture()->IsCreated());
}

TEST_F(ColorGradingTest, SettingsFieldsComeFromTheFileAndAReEnableAfterASceneChangeLoadsThatScenesOwn) {
  std::string master = "[";
  // Writes 128 samples of 0.25 with 0.5 as the last, so a shifted or cut curve would show at its
  // ends.
  for (int i = 0; i < 128; ++i) master += (i ? ", " : "") + std::to_string(i == 127 ? 0.5 : 0.25);
  master += "]";
  dir_.Write(ScenePath() + ".asset", R"({"kind": "settings", "type": "ColorGradingSettings", "name": "A", "fields": {)"
                                     R"("hueShift": 90, "brightness": -50, "mixerRed": [50, 25, 0], "master": )" +
                                         master + R"(, "red": [1, 2, 3]}})");
  kestrel::testing::LogCapture log;
  ColorGradingCamera& c = Make();
  ASSERT_NE(c.GetSettings(), nullptr);
  EXPECT_FLOAT_EQ(c.GetSettings()->hueShift, 90);
  EXPECT_FLOAT_EQ(c.GetSettings()->mixer[0].y, 25);
  EXPECT_FLOAT_EQ(c.GetSettings()->master.samples[0], 0.25f);
  EXPECT_FLOAT_EQ(c.GetSettings()->master.samples[127], 0.5f);
  // The refused curve keeps its default, whose last sample is 1, and the refusal is logged as an
  // error while the other fields still load.
  EXPECT_FLOAT_EQ(c.GetSettings()->red.samples[127], 1.0f) << "a curve of 3 samples is refused";
  EXPECT_GE(log.Errors(), 1u);
  // Rows are 128 pixels wide, so index 255 is the last pixel of row 1, and its alpha holds the
  // master curve's last sample.
  EXPECT_FLOAT_EQ(c.GetCurvesTexture()->GetPixels()[128 + 127].a, 0.5f) << "the master curve in row 1";
  driver.Frame(0.02);
  EXPECT_FLOAT_EQ(c.GetLutSheet()->properties().GetFloat("_Brightness"), 0.5f);

  const engine::Scene previous = engine::SceneManager::GetActiveScene();
  const engine::Scene other = engine::SceneManager::CreateScene("GradingOther");
  engine::SceneManager::SetActiveScene(other);
  // ScenePath now names the new scene's file, so the active scene has to be switched before this
  // line.
  dir_.Write(ScenePath() + ".asset", R"({"kind": "settings", "type": "ColorGradingSettings", "name": "B", "fields": {)"
                                     R"("brightness": 100}})");
  // The path is worked out at enable, so the camera keeps the old scene's settings until it is
  // toggled.
  go_->SetActive(false);
  go_->SetActive(true);
  EXPECT_EQ(c.GetSettingsPath(), std::string(ColorGradingCamera::kSettingsPrefix) + "GradingOther");
  driver.Frame(0.02);
  EXPECT_FLOAT_EQ(c.GetLutSheet()->properties().GetFloat("_Brightness"), 2.0f) << "the new scene's settings";
  // The active scene is shared by the whole test program, and ScenePath in other tests depends on
  // it.
  engine::SceneManager::SetActiveScene(previous);
}

}  // namespace
}  // namespace kestrel::battle
