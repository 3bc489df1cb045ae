// The settings sliders and the sensitivity and audio pages over a settings
// store in a temp folder and the sample defaults tables: steps at the limits,
// ratios, presets and the custom mode, and the audio sliders applied to the
// sound stand-in and to the voice hook.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/SampleTables.h"
#include "platform/SoundEngine.h"
#include "session/AppHooks.h"
#include "support/TempDir.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/misc/SmallViews.h"
#include "SettingsPrefabs.h"
#include "ui/panels/settings/SensitivitySettingsPage.h"
#include "util/SettingsStore.h"

namespace kestrel::ui::testing {
namespace {

using Go = engine::Ref<engine::GameObject>;

class SliderPages : public UiTestBase {
 protected:
  // The lambdas capture this fixture and are kept in static places, so the destructor has to clear
  // both.
  SliderPages() : store(dir.path()) {
    SettingsView::SetStoreSource([this] { return &store; });
    session::AppHooks::SetVoiceVolumeHook([this](int which, int value) { voice.emplace_back(which, value); });
  }
  ~SliderPages() override {
    session::AppHooks::Clear();
    SettingsView::SetStoreSource(nullptr);
  }
  // Fills a new child with the parts a SliderItem looks up. Each slider gets a parent of its own,
  // so they cannot find each other's parts.
  Go Slot(const std::string& name, const Go& parent) {
    Go slot = Child(name, parent);
    SliderSlotInto(slot);
    return slot;
  }
  static void Click(const Go& go) {
    engine::PointerEventData e;
    go->GetComponent<PointerEventListener>()->OnPointerClick(e);
  }

  // Declared first, so the sample tables are in place before the other members are built and go
  // away after them.
  config::testing::ScopedSampleTables tables;
  kestrel::testing::TempDir dir;
  util::SettingsStore store;
  std::vector<std::pair<int, int>> voice;
};

TEST_F(SliderPages, StepsRatiosAndPresetsKeepToTheLimits) {
  Go slot = Slot("S", Child("Box"));
  // After the slot and the slider's id come the value 100, the default 40 and the limits 0 and
  // 100, so this slider starts at its maximum.
  SliderItem full(slot, 9, 100, 40, 0, 100);
  int calls = 0;
  full.ValueChanged = [&calls](float) { ++calls; };
  Click(slot->transform()->Find(SliderItem::kPlusPath)->gameObject());
  EXPECT_EQ(calls, 0) << "at the maximum a step up changes nothing";
  Click(slot->transform()->Find(SliderItem::kMinusPath)->gameObject());
  EXPECT_EQ(full.value(), 99);
  EXPECT_EQ(calls, 1);
  // 0.505 of the range 0 to 100 is 50.5. The value keeps its fraction and only the label drops it.
  full.SetByRatio(0.505f);
  EXPECT_FLOAT_EQ(full.value(), 50.5f);
  EXPECT_EQ(full.label()->text(), "50");
  EXPECT_FLOAT_EQ(full.range()->value(), 0.505f);
  // 50.7 settles the question that 50.5 leaves open, since rounding it could only give 51.
  full.SetByRatio(0.507f);
  EXPECT_EQ(full.label()->text(), "50") << "the label truncates, it does not round";

  // Here the lower limit is 1, so a ratio of 0 has to give 1 and not 0.
  SliderItem low(Slot("L", Child("Box2")), 8, 5, 5, 1, 300);
  low.SetByRatio(0);
  EXPECT_EQ(low.value(), 1) << "the minimum";
  calls = 0;
  low.ValueChanged = [&calls](float) { ++calls; };
  // The slider stands at 1, so the first preset moves it to its default 5 and the second leaves it
  // at 5. Both must be reported.
  low.ApplyPreset(0);
  low.ApplyPreset(0);
  EXPECT_EQ(calls, 2) << "a preset reports even an unchanged value";

  // A preset takes the slider's own default and limits, whichever panel it is on.
  full.ApplyPreset(0);
  EXPECT_EQ(full.value(), 40);
  SliderItem silent(Slot("Q", Child("Box3")), 2, 30, 0, 0, 100);
  // The default of 0 is a real value here and must not be taken for a missing one: the slider goes
  // from 30 to 0.
  silent.ApplyPreset(0);
  EXPECT_EQ(silent.value(), 0) << "0 is inside an audio slider's range";
}

TEST_F(SliderPages, APresetRecomputesTheGroupAndMovingASliderGoesCustom) {
  Go root = Child("Page2");
  SensitivityPageInto(root);
  SensitivitySettingsPage page(root->transform(), 2, nullptr);
  SensitivityGroup& g0 = page.group(0);
  // A reference into the live record, so each check below reads what the page has just stored, and
  // writes to it bypass the page.
  auto& stored = store.Record().sensitivity.groups[0];

  Click(root->transform()->Find("Content/GroupA/Modes/Preset1")->gameObject());
  EXPECT_EQ(stored.mode, 1);
  EXPECT_EQ(g0.mode(), 1);
  // The stored values are defaults times 1.5: 150 gives 225 here, and 90 gives 135 for the fifth
  // slider.
  EXPECT_FLOAT_EQ(stored.values[0], 150.0f * 1.5f) << "the default times factor A";
  EXPECT_FLOAT_EQ(stored.values[4], 90.0f * 1.5f);
  // A value the preset would overwrite: choosing the current mode again must leave it.
  stored.values[0] = 7.0f;
  const std::vector<float> marked = stored.values;

  Click(root->transform()->Find("Content/GroupA/Modes/Preset1")->gameObject());
  EXPECT_EQ(stored.values, marked) << "the current mode changes nothing";
  EXPECT_EQ(stored.mode, 1);

  // Slider 2201 is the second value of the group. The preset left it at 120 times 1.5, which is
  // 180, and one step makes it 181. Moving it by hand also switches the group to mode 3, the
  // custom one.
  g0.slider(2201)->StepUp();
  EXPECT_EQ(stored.mode, 3);
  EXPECT_FLOAT_EQ(stored.values[1], 120.0f * 1.5f + 1);
  // Only the record is changed; the group itself is still in custom mode. The next move must write
  // the mode again and not skip it as already set.
  stored.mode = 0;
  g0.slider(2201)->StepUp();
  EXPECT_EQ(stored.mode, 3) << "stored again on the next move";

  const std::vector<float> custom = stored.values;
  // Preset 0 recomputes the values and going back to custom leaves them there: the earlier custom
  // values are not remembered.
  g0.OnModeChosen(0);
  g0.OnModeChosen(3);
  EXPECT_EQ(stored.mode, 3);
  EXPECT_NE(stored.values, custom) << "preset 0 reset the values";
  const std::vector<float> before = stored.values;
  g0.OnModeChosen(3);
  EXPECT_EQ(stored.values, before) << "custom keeps the values";

  // This group has no mode toggles to update, yet moving its slider must still store mode 3.
  page.group(3).slider(2210)->StepDown();
  EXPECT_EQ(store.Record().sensitivity.groups[3].mode, 3) << "a group without mode options still works";
}

TEST_F(SliderPages, AudioSlidersReachTheSoundEngineAndTheVoiceScripts) {
  Go root = Child("Page3");
  AudioPageInto(root);
  AudioSettingsPage page(root->transform(), 3, nullptr);
  // 0.379 of the range is 37.9. The record keeps the fraction while the sound engine is given 37,
  // cut and not rounded to 38.
  page.group(0).slider(3)->SetByRatio(0.379f);
  EXPECT_FLOAT_EQ(store.Record().audio.volumes[1], 37.9f) << "slider 3 is the second float";
  bool found = false;
  // The result is overwritten on each match, so the last entry for this parameter decides.
  for (const auto& p : platform::SoundEngine::StandIn()->parameters()) {
    if (p.parameterId == 2256065493u) found = p.value == 37.0f;
  }
  EXPECT_TRUE(found);
  page.group(1).slider(6)->StepDown();
  // Stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(voice.empty());
  EXPECT_EQ(voice.back().first, 1);
  EXPECT_FLOAT_EQ(store.Record().audio.volumes[5], static_cast<float>(voice.back().second));
}

}  // namespace
}  // namespace kestrel::ui::testing
