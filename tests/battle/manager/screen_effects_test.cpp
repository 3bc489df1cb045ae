// The screen effect drivers: the fader following its source, the pulse's
// envelope from the battle settings, and what a missing source, a short
// timing table or a destroyed effect component do.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/manager/ScreenEffects.h"
#include "core/CallbackScheduler.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::battle {
namespace {

class ScreenEffectsTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  // The old resource root is saved before the body changes it. The windows last 0.2, 0.5 and 0.3 s
  // without a lead, and with frames of 0.05 s each window takes a whole number of frames.
  ScreenEffectsTest() : FrameDriver({.frameSeconds = 0.05}), previousRoot_(engine::Resources::Root()) {
    engine::Resources::SetRoot(dir_.path());
    Windows(R"([{"Lead": 0, "Length": 0.2}, {"Lead": 0, "Length": 0.5}, {"Lead": 0, "Length": 0.3}])");
    NewPlayer();
    target = engine::GameObject::Create("effect")->AddComponent<render::SharedMaterialRef>();
    target->material = engine::Material::Create(engine::Shader::Define("test/screen"));
    // Starts disabled, so an enabled component later proves that a driver switched it on.
    target->SetEnabled(false);
  }
  ~ScreenEffectsTest() override {
    // Unloaded before the root goes back, so settings read from the temporary directory do not
    // reach the next test.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  void Windows(const std::string& list) {
    // Drops the loaded settings first; otherwise a later load could return the old windows instead
    // of the file written here.
    engine::Resources::UnloadAll();
    dir_.Write("settings/BattleSettings.asset",
               R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {"ScreenPulseWindows": )" +
                   list + "}}");
  }
  /// One frame with the scheduler's run, as the module loop does it.
  void Tick() {
    Frame();
    CallbackScheduler::GetInstance().Update();
  }
  float Value(const char* property) const { return target->material->GetFloat(property); }

  kestrel::testing::TempDir dir_;
  std::string previousRoot_;
  engine::Ref<render::SharedMaterialRef> target;
};

TEST_F(ScreenEffectsTest, TheFaderDecaysTowardZeroAtRateEightAndSwitchesOffOnceSettled) {
  ScreenEffectFader fader(target, "_Veil");
  fader.SetActive(true, [] { return 0.0f; });
  EXPECT_TRUE(target->enabled());
  Tick();
  EXPECT_NEAR(Value("_Veil"), 1.0f - 0.05f * 8, 1e-5) << "Lerp(1, 0, dt * 8)";
  int frames = 1;
  // The cap of 200 keeps a fader that never settles from hanging the test. After 18 frames the
  // value is 0.6^18, about 1.02e-4, still just above the limit.
  while (fader.IsRunning() && frames < 200) {
    Tick();
    ++frames;
  }
  EXPECT_FALSE(fader.IsRunning());
  EXPECT_FALSE(target->enabled());
  // An exact comparison: switching off writes 0 and does not leave the small remainder of the
  // decay.
  EXPECT_EQ(Value("_Veil"), 0.0f);
  // 0.6^n drops to 1e-4 after 19 frames; the next frame starts settled and switches off.
  EXPECT_EQ(frames, 20);
}

TEST_F(ScreenEffectsTest, TheFaderSettlesOnItsSourceUntilTurnedOffAndOffWhileIdleOnlyClears) {
  ScreenEffectFader fader(target, "_Veil");
  fader.SetActive(false, nullptr);  // idle: writes 0 and disables
  EXPECT_FALSE(target->enabled());
  EXPECT_FALSE(fader.IsRunning());
  fader.SetActive(true, [] { return 0.5f; });
  // Sixty frames are far more than the value needs to settle. The fader still runs, because a
  // source above 0 keeps the effect on; only the decay to 0 ends it by itself.
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_NEAR(Value("_Veil"), 0.5f, 1e-4);
  EXPECT_TRUE(fader.IsRunning());
  fader.SetActive(true, [] { return 0.5f; });  // again: a fresh tick from 1
  Tick();
  // One step of Lerp from 1 to 0.5 with 0.05 * 8 = 0.4 gives 0.8. Without the restart the value
  // would have stayed near 0.5.
  EXPECT_NEAR(Value("_Veil"), 1.0f - 0.5f * 0.4f, 1e-5);
  fader.SetActive(false, nullptr);
  EXPECT_FALSE(fader.IsRunning());
  EXPECT_FALSE(target->enabled());
  EXPECT_EQ(Value("_Veil"), 0.0f);

  kestrel::testing::LogCapture log;
  fader.SetActive(true, nullptr);
  EXPECT_EQ(log.Errors(), 1u) << "on needs a source";
  EXPECT_FALSE(fader.IsRunning());
  EXPECT_FALSE(target->enabled());
}

TEST_F(ScreenEffectsTest, ThePulseRampsUpThenDownThenHoldsAndASecondPlayContinues) {
  ScreenEffectPulse pulse(target, "_Flash");
  pulse.Play();
  EXPECT_TRUE(target->enabled());
  // The value rises to 1 during the first 0.2 s, falls to 0 over the next 0.5 s and stays there
  // for the last 0.3 s. At 0.45 s half of the fall is done, which gives 0.5; at 0.65 s it is 0.45
  // / 0.5, which leaves 0.1.
  struct Step {
    double at;
    float value;
  } steps[] = {{0.05, 0.25f}, {0.10, 0.5f}, {0.15, 0.75f}, {0.20, 1.0f}, {0.45, 0.5f}, {0.65, 0.1f}, {0.70, 0.0f},
               {0.95, 0.0f}};
  double now = 0;
  for (const Step& s : steps) {
    // The small margin absorbs the rounding of the summed 0.05 steps, so no extra frame is run.
    while (now + 1e-9 < s.at) {
      Tick();
      now += 0.05;
    }
    EXPECT_NEAR(pulse.GetValue(), s.value, 1e-4) << "at " << s.at;
    EXPECT_TRUE(pulse.IsRunning()) << "at " << s.at;
  }
  // The windows end at 1.0 s; two frames lead from 0.95 to 1.05, clearly past the end.
  Tick();
  Tick();
  EXPECT_FALSE(pulse.IsRunning()) << "past the last window";
  EXPECT_FALSE(target->enabled());

  pulse.Play();
  Tick();
  Tick();  // 0.1 s in: 0.5
  EXPECT_NEAR(pulse.GetValue(), 0.5f, 1e-4);
  pulse.Play();
  Tick();
  EXPECT_NEAR(pulse.GetValue(), 0.5f + 0.25f * 0.5f, 1e-4) << "the second ramp starts from the value reached";
}

TEST_F(ScreenEffectsTest, AShortTimingTableOrAGoneComponentSwitchesNothing) {
  Windows(R"([{"Lead": 0, "Length": 0.2}, {"Lead": 0, "Length": 0.5}])");
  ScreenEffectPulse pulse(target, "_Flash");
  kestrel::testing::LogCapture log;
  // Two windows are too few for the three phases, so Play logs one error and leaves the component
  // off.
  pulse.Play();
  EXPECT_EQ(log.Count(engine::LogType::Error, "fewer than 3"), 1u);
  EXPECT_FALSE(pulse.IsRunning());
  EXPECT_FALSE(target->enabled());

  ScreenEffectFader fader(target, "_Veil");
  // Destroying the object takes the component with it, while the fader keeps its handle.
  engine::Object::DestroyImmediate(target->gameObject().get());
  log.Clear();
  fader.SetActive(true, [] { return 0.0f; });
  EXPECT_EQ(log.Count(engine::LogType::Error, "gone"), 1u);
  // The source gives 0, so the value settles after 20 frames as it does with a live component; 30
  // are enough.
  for (int i = 0; i < 30; ++i) Tick();  // the tick still runs to its end
  EXPECT_FALSE(fader.IsRunning());
  fader.SetActive(false, nullptr);
}

}  // namespace
}  // namespace kestrel::battle
