// The screen effect camera and compositor over a battle with a render target
// and a target provider: the reduced capture size from the filters' scales,
// overlays at full size, the filter chain through the two buffers, the
// overlays drawn into the reduced image and copied up, the cameras switched
// by whether anything is shown; the triggers that keep effects shown.
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/effects/ScreenEffectCompositor.h"
#include "battle/effects/ScreenEffectTriggers.h"
#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/CameraRenderTarget.h"
#include "render/SceneCaptureRig.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Graphics;
using engine::Ref;
using engine::RenderTexture;

// Shows chosen effect ids for a frame and compares the recorded draws, their order, material, pass
// and target, with what the slots ask for. Frame fills the slots and runs the driver;
// ScreenEffectCamera settles size and buffers, ScreenEffectCompositor draws, and the records come
// back to the test. TestProvider hands out the scene's texture, making a new one only when the
// size changes, and counts its releases. The trigger tests at the end run the driver directly and
// look at the slots and materials instead of the draws.
class TestProvider : public engine::Behaviour, public render::IRenderTargetProvider {
 public:
  void Allocate(int width, int height) override {
    if (!texture || texture->width() != width || texture->height() != height) texture = RenderTexture::Create(width, height);
    ++allocations;
  }
  Ref<RenderTexture> GetColorTexture() const override { return texture; }
  void Release() override {
    texture = nullptr;
    ++releases;
  }
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
  Ref<RenderTexture> texture;
  int allocations = 0, releases = 0;
};

// Filters (second bank): 1 slot 0 scale 0.5 pass 1, 2 slot 1 scale 0.75 pass 2, 3 slot 2 scale 1 pass 5.
// Overlays (first bank): 11 slot 0 pass 3, 12 slot 1 pass 4.
class ScreenEffectTest : public testing::BattleFixture {
 protected:
  // Each row gives an effect its bank, slot, scale and pass. The passes all differ, so a recorded
  // pass number alone tells which effect was drawn.
  ScreenEffectTest() {
    struct R {
      int id, bank, slot;
      float scale;
      int pass;
    } rows[] = {{1, 1, 0, 0.5f, 1}, {2, 1, 1, 0.75f, 2}, {3, 1, 2, 1.0f, 5}, {11, 0, 0, 1.0f, 3}, {12, 0, 1, 1.0f, 4}};
    std::vector<config::ConfigRow65> table;
    for (const R& r : rows) {
      config::ConfigRow65& row = table.emplace_back();
      row.SetId(r.id);
      row.SetBank(r.bank);
      row.SetSlot(r.slot);
      row.SetRenderScale(r.scale);
      row.SetShaderPass(r.pass);
    }
    auto t = std::make_shared<config::ConfigTable65>();
    t->SetRows(table);
    config::ConfigTables::SetConfigTable65(t);
    // At this level the provider is put to use. The test that drops to level 1 gets a temporary
    // buffer but no provider.
    render::SceneCaptureRig::SetCaptureLevel(3);
    // Half of this size is exactly 667 x 375, while three quarters is 1000.5 x 562.5, so the two
    // scales cover both an exact and a truncated size.
    engine::Screen::SetResolution(1334, 750);

    target = BattleManager::GetInstance()->gameObject()->AddComponent<render::CameraRenderTarget>();
    cameraObject = GameObject::Create("BattleCamera");
    mainCamera = cameraObject->AddComponent<engine::Camera>();
    provider = cameraObject->AddComponent<TestProvider>();
    effects = cameraObject->AddComponent<ScreenEffectCamera>();
    Ref<GameObject> child = GameObject::Create("EffectCamera");
    child->transform()->SetParent(cameraObject->transform());
    effectCamera = child->AddComponent<engine::Camera>();
    effectCamera->SetDepth(1);
    compositor = child->AddComponent<ScreenEffectCompositor>();
    // Taken once the setup is done, so that tests compare against this count and not against zero,
    // whatever else holds a temporary texture.
    inUse = RenderTexture::TemporaryInUse();
  }
  ~ScreenEffectTest() override {
    // The cameras go first, while the slots, materials and table they work with are still in
    // place. The rest resets state that would otherwise carry over into the next test.
    if (cameraObject) engine::Object::DestroyImmediate(cameraObject.get());
    session::ScreenEffectSlots::GetInstance().Clear();
    session::MaterialCache::GetInstance().Clear();
    config::ConfigTables::SetConfigTable65(nullptr);
    render::SceneCaptureRig::SetCaptureLevel(1);
    BattleManager::SetEffectsEnabled(true);
    Graphics::ClearRecords(true);
  }
  /// Shows the effects for one frame and returns what was drawn.
  std::vector<Graphics::Record> Frame(std::initializer_list<int> ids) {
    auto& slots = session::ScreenEffectSlots::GetInstance();
    // Emptied first, so an id shown in the last frame but not listed now counts as ended.
    // Frame({}) is thus how a test ends every effect.
    slots.Clear();
    for (int id : ids) slots.Add(id);
    // Cleared just before the frame, so the returned records hold this frame's draws alone.
    Graphics::ClearRecords();
    driver.Frame(0.02);
    return Graphics::records();
  }
  // The cache gives the same material object that the compositor draws with, which is why records
  // can be compared with it directly.
  static Ref<engine::Material> Material(int id) { return session::MaterialCache::GetInstance().Get(id); }

  kestrel::testing::LogCapture log;
  int inUse = 0;
  Ref<render::CameraRenderTarget> target;
  Ref<GameObject> cameraObject;
  Ref<engine::Camera> mainCamera, effectCamera;
  Ref<TestProvider> provider;
  Ref<ScreenEffectCamera> effects;
  Ref<ScreenEffectCompositor> compositor;
};

// Of the scales 0.5 and 0.75 the smaller wins for the whole chain, so 1334 x 750 becomes 667 x 375
// for the buffer, the target and the provider alike.
TEST_F(ScreenEffectTest, FiltersRenderAtTheSmallestScaleAndTheBufferFollowsItWhenItChanges) {
  Frame({1, 2});
  ASSERT_TRUE(effects->IsFilterCapture());
  EXPECT_FLOAT_EQ(effects->GetRenderScale(), 0.5f);
  ASSERT_TRUE(effects->GetTemporaryBuffer());
  EXPECT_EQ(effects->GetTemporaryBuffer()->width(), 667);
  EXPECT_EQ(effects->GetTemporaryBuffer()->height(), 375);
  EXPECT_EQ(target->GetResolution(), (render::IntPair{667, 375}));
  EXPECT_EQ(target->GetTargetProvider(), provider.get());
  EXPECT_EQ(provider->texture->width(), 667);
  EXPECT_EQ(effects->GetBufferPhase(), 1) << "laid out from the provider's texture, swapped once by the chain";
  EXPECT_EQ(effects->GetDestinationBuffer(), provider->texture);

  // The 0.5 effect ends: 1334 x 750 at 0.75 truncates to 1000 x 562.
  const Ref<RenderTexture> before = effects->GetTemporaryBuffer();
  Frame({2});
  EXPECT_FLOAT_EQ(effects->GetRenderScale(), 0.75f);
  EXPECT_EQ(effects->GetTemporaryBuffer()->width(), 1000);
  EXPECT_EQ(effects->GetTemporaryBuffer()->height(), 562);
  EXPECT_EQ(provider->texture->width(), 1000);
  // Still one above the baseline: the resize has to give back the 667-wide buffer as it takes the
  // 1000-wide one. Keeping both would read as two.
  EXPECT_EQ(RenderTexture::TemporaryInUse(), inUse + 1) << "the old buffer went back to the pool";

  // Nothing shown: capture off at the full size, the provider released, the buffer given back.
  Frame({});
  EXPECT_FALSE(effects->IsFilterCapture());
  EXPECT_FLOAT_EQ(effects->GetRenderScale(), 1.0f);
  EXPECT_FALSE(effects->GetTemporaryBuffer());
  EXPECT_EQ(target->GetTargetProvider(), nullptr);
  EXPECT_EQ(provider->releases, 1);
  EXPECT_EQ(target->GetResolution(), (render::IntPair{1334, 750}));
  // -1 stands for buffers not laid out; the next capture has to lay them out afresh.
  EXPECT_EQ(effects->GetBufferPhase(), -1);
  EXPECT_EQ(RenderTexture::TemporaryInUse(), inUse);
}

// Overlays alone need no copy of the scene, so no buffer is taken. They are drawn in slot order:
// 11 with pass 3, then 12 with pass 4.
TEST_F(ScreenEffectTest, OverlaysAloneStayFullSizeAndAreDrawnStraightToTheScreen) {
  const auto records = Frame({11, 12});
  EXPECT_TRUE(effects->IsOverlayCapture());
  EXPECT_FALSE(effects->IsFilterCapture());
  EXPECT_FALSE(effects->GetTemporaryBuffer()) << "no reduced-size buffer";
  EXPECT_EQ(target->GetTargetProvider(), nullptr);
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].target, nullptr) << "the screen";
    EXPECT_EQ(records[i].material, Material(11 + static_cast<int>(i)));
    EXPECT_EQ(records[i].pass, 3 + static_cast<int>(i));
  }
  Frame({});
  EXPECT_FALSE(effects->IsOverlayCapture());
}

TEST_F(ScreenEffectTest, AReducedFilterAndAnOverlayGoThroughTheBufferAndOneCopyToTheScreen) {
  // Filter 1 brings the scale down to 0.5, so the overlay can't go straight to the screen as it
  // does alone. It is drawn over the filtered image in the small buffer, and a single copy then
  // enlarges both.
  const auto records = Frame({1, 11});
  const Ref<RenderTexture> buffer = effects->GetTemporaryBuffer();
  ASSERT_TRUE(buffer);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].material, Material(1));
  EXPECT_EQ(records[0].target, buffer) << "the filter writes the destination buffer";
  EXPECT_EQ(Material(1)->GetTexture(ScreenEffectCompositor::kSourceTexture).get(), provider->texture.get())
      << "reading the scene's image";
  EXPECT_EQ(records[1].material, Material(11));
  EXPECT_EQ(records[1].target, buffer) << "the overlay is drawn into it";
  EXPECT_EQ(records[2].material, nullptr);
  EXPECT_EQ(records[2].source, buffer);
  EXPECT_EQ(records[2].target, nullptr) << "and the buffer is copied to the screen";
}

TEST_F(ScreenEffectTest, ChainedFiltersPingPongBetweenTheBuffersAndTheLastWritesTheScreen) {
  // The scales are 0.75 and 1, so the chain runs at 0.75. Filter 2 writes the buffer, the two
  // buffers swap, and filter 3 reads that result and writes the screen itself, which leaves no
  // third draw for a copy.
  const auto records = Frame({2, 3});
  ASSERT_EQ(records.size(), 2u);
  const Ref<RenderTexture> buffer = effects->GetTemporaryBuffer();
  EXPECT_EQ(records[0].target, buffer);
  EXPECT_EQ(records[0].pass, 2);
  EXPECT_EQ(Material(3)->GetTexture(ScreenEffectCompositor::kSourceTexture).get(), buffer.get())
      << "the second filter reads what the first wrote";
  EXPECT_EQ(records[1].target, nullptr);
  EXPECT_EQ(records[1].pass, 5);
  EXPECT_EQ(effects->GetBufferPhase(), 1) << "swapped once";
}

TEST_F(ScreenEffectTest, WithNothingShownTheEffectCameraIsOffAndTheBlitOn) {
  // A frame with an overlay comes first, so that the empty frame has to switch both states over
  // and can't pass on their starting values.
  Frame({11});
  EXPECT_TRUE(effectCamera->enabled());
  EXPECT_FALSE(target->IsBlitActive());
  const auto records = Frame({});
  EXPECT_FALSE(effectCamera->enabled());
  EXPECT_TRUE(target->IsBlitActive());
  EXPECT_TRUE(records.empty());
}

TEST_F(ScreenEffectTest, TheEffectSwitchAndTheDepthEffectLimitWhatCaptureTouches) {
  // The switch is static and outlives the test, so the fixture's destructor turns it on again even
  // if an assertion ends the test early.
  BattleManager::SetEffectsEnabled(false);
  Frame({1});
  EXPECT_FALSE(effects->GetTemporaryBuffer()) << "the switch is off";
  EXPECT_EQ(target->GetTargetProvider(), nullptr);
  BattleManager::SetEffectsEnabled(true);

  // With the depth effect on, only the temporary buffer is managed.
  render::SceneCaptureRig::SetCaptureLevel(1);
  // Filter 2 alone gives 0.75, hence the width of 1000. The size is still worked out and the
  // buffer taken, but the scene keeps its own target.
  Frame({2});
  ASSERT_TRUE(effects->GetTemporaryBuffer());
  EXPECT_EQ(effects->GetTemporaryBuffer()->width(), 1000);
  EXPECT_EQ(target->GetTargetProvider(), nullptr);
  EXPECT_EQ(effects->GetSourceBuffer(), nullptr) << "no provider, no buffers";
}

TEST_F(ScreenEffectTest, AMaterialBlitAppliesItsPassAndWithoutAMaterialPassesTheImageOn) {
  auto blit = cameraObject->AddComponent<MaterialBlitEffect>();
  blit->material = Material(12);
  // Unlike the pass 4 in the row of effect 12, so the record shows that the component's own pass
  // is used.
  blit->pass = 7;
  // No effect is shown, so the one record can only come from the blit component.
  auto records = Frame({});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].material, Material(12));
  EXPECT_EQ(records[0].pass, 7);
  EXPECT_EQ(Material(12)->GetTexture(ScreenEffectCompositor::kSourceTexture).get(), records[0].source.get());
  blit->material = nullptr;
  records = Frame({});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].material, nullptr) << "a plain copy";
  EXPECT_NE(records[0].source, nullptr);
}

// ---- triggers ----

TEST_F(ScreenEffectTest, AFlashHoldsFullStrengthThenFadesOutAndDisablesItself) {
  auto flash = cameraObject->AddComponent<TimedScreenFlash>();
  flash->effectId = 11;
  // Disabled first, so that Play has to enable it and take the first step itself.
  flash->SetEnabled(false);
  flash->Play();
  auto& slots = session::ScreenEffectSlots::GetInstance();
  const int strength = TimedScreenFlash::StrengthPropertyId();
  // The first step runs as the flash starts.
  std::vector<float> values{Material(11)->GetFloat(strength)};
  std::vector<bool> shown{slots.IsActive(11)};
  // The limit of 40 only keeps a flash that never ends from hanging the test; a correct one stops
  // well before.
  for (int i = 0; i < 40 && flash->enabled(); ++i) {
    // Cleared before each frame, so a true value means the flash asked for its effect again in
    // that very step.
    slots.Clear();
    driver.Frame(0.2);
    values.push_back(Material(11)->GetFloat(strength));
    shown.push_back(slots.IsActive(11));
  }
  ASSERT_GE(values.size(), 15u);
  for (size_t i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(values[i], 1.0f) << "frame " << i;
  EXPECT_NEAR(values[13], 2.9f / 3, 1e-4f) << "the hold's overshoot carries into the fade";
  EXPECT_NEAR(values[14], 2.7f / 3, 1e-4f);
  EXPECT_FALSE(flash->enabled());
  // At 0.2 a frame the fade runs from 2.9/3 at index 13 to 0.1/3 at index 27, which is 15 values.
  // The next step would fall below zero, so it ends the flash at index 28.
  EXPECT_EQ(values.size(), 29u) << "the first step, 12 holds, 15 fades and the step that ends it";
  EXPECT_FALSE(shown.back()) << "the last step only disables";
  for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_TRUE(shown[i]) << "frame " << i;
}

TEST_F(ScreenEffectTest, AFlashDisabledFromOutsideStopsAndItsEffectLapses) {
  auto flash = cameraObject->AddComponent<TimedScreenFlash>();
  flash->effectId = 11;
  flash->Play();
  driver.Frame(0.2);
  flash->SetEnabled(false);
  auto& slots = session::ScreenEffectSlots::GetInstance();
  // The slot may still be set from the frame before, so it is emptied after disabling. Only a
  // flash that went on running could fill it again in the two frames that follow.
  slots.Clear();
  driver.Frame(0.2);
  driver.Frame(0.2);
  EXPECT_FALSE(slots.IsActive(11));
}

TEST_F(ScreenEffectTest, ASourceKeepsItsEffectShownWhileEnabledAndForwardsValues) {
  auto source = cameraObject->AddComponent<ScreenEffectSource>();
  source->effectId = 12;
  auto& slots = session::ScreenEffectSlots::GetInstance();
  slots.Clear();
  driver.Frame(0.02);
  EXPECT_TRUE(slots.IsActive(12));
  // Set by property id on the source and read back by name from the effect, so both must reach the
  // same value.
  source->SetFloat(engine::Shader::PropertyToID("_Amount"), 0.25f);
  EXPECT_FLOAT_EQ(source->GetEffect()->GetFloat("_Amount"), 0.25f);
  source->SetEnabled(false);
  // The source does not take its effect out of the slots. It merely stops adding it, and the
  // clearing then lets it lapse.
  slots.Clear();
  driver.Frame(0.02);
  EXPECT_FALSE(slots.IsActive(12));
}

TEST_F(ScreenEffectTest, FocusedBuffEffectsWithoutAFollowedCharacterDisableThemselvesInTheSameFrame) {
  auto buffs = cameraObject->AddComponent<FocusedBuffEffects>();
  driver.Frame(0.02);
  EXPECT_FALSE(buffs->enabled()) << "no followed character";
  // Ends the battle so that the second round has no manager to ask for a followed character. The
  // component has to be enabled again, as the first round switched it off.
  BattleManager::End();
  buffs->SetEnabled(true);
  driver.Frame(0.02);
  EXPECT_FALSE(buffs->enabled()) << "no battle manager";
}

}  // namespace
}  // namespace kestrel::battle
