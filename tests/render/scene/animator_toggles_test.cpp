// Showing and hiding objects through their animators: the timed pop-up's
// states over time, the cached switch and the animator switch.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AnimatorController.h"
#include "engine/Player.h"
#include "render/scene/AnimatorToggles.h"

namespace kestrel::render {
namespace {

using engine::Animator;
using engine::GameObject;
using engine::Ref;

// The controller has every state the toggles can request plus Idle, which the tests play
// themselves as a marker: if Idle is still current afterwards, the toggle requested nothing. The
// fixture owns the controller through the shared pointer, since the animator receives a Ref made
// from the raw pointer.
class AnimatorTogglesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = engine::AnimatorController::Create("toggles");
    const int layer = controller_->AddLayer("Base");
    for (const char* s : {"Idle", TimedPopup::kEntryState, TimedPopup::kFirstHoldState, TimedPopup::kSecondHoldState,
                          AnimatorSwitch::kOnState, AnimatorSwitch::kOffState})
      controller_->AddState(layer, s);
    object_ = GameObject::Create("Toggle");
    animator_ = object_->AddComponent<Animator>();
    animator_->SetRuntimeAnimatorController(Ref<engine::RuntimeAnimatorController>(controller_.get()));
  }
  /// The state the last requests led to.
  bool In(const char* state) {
    // A step of zero time settles a pending Play without moving the animation on. It is called
    // directly, so it also works while the animator is disabled.
    animator_->Update(0);
    return animator_->GetCurrentAnimatorStateInfo(0).IsName(state);
  }

  engine::Player player_;
  std::shared_ptr<engine::AnimatorController> controller_;
  Ref<GameObject> object_;
  Ref<Animator> animator_;
};

// A tick chooses the state from the time elapsed before it and adds its own step afterwards. Both
// limits are inclusive: 1.0 is still the first hold and 3.0 still the second. That is why seven
// ticks of 0.5 leave 3.5 on the clock with the pop-up shown, and the eighth hides it.
TEST_F(AnimatorTogglesTest, APopupHoldsItsFirstStateForASecondTheSecondUpToThreeThenHides) {
  object_->SetActive(false);
  TimedPopup popup(object_);
  popup.SetShown(true);
  EXPECT_TRUE(object_->activeSelf());
  EXPECT_TRUE(animator_->enabled());
  EXPECT_TRUE(In(TimedPopup::kEntryState));

  // Elapsed 0, 0.5, 1.0: first hold; 1.5 .. 3.0: second; the tick at 3.5 hides.
  const char* expected[] = {TimedPopup::kFirstHoldState,  TimedPopup::kFirstHoldState,
                            TimedPopup::kFirstHoldState,  TimedPopup::kSecondHoldState,
                            TimedPopup::kSecondHoldState, TimedPopup::kSecondHoldState,
                            TimedPopup::kSecondHoldState};
  for (int i = 0; i < 7; ++i) {
    // Returning to Idle before every tick proves that the tick requests its state again, even when
    // the hold has not changed.
    animator_->Play("Idle");
    popup.Tick(0.5f);
    EXPECT_TRUE(In(expected[i])) << "tick " << i;
    EXPECT_TRUE(popup.GetShown());
  }
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 3.5f);
  popup.Tick(0.5f);
  EXPECT_FALSE(popup.GetShown());
  EXPECT_FALSE(object_->activeSelf());
  EXPECT_FALSE(animator_->enabled());
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 0);
  popup.Tick(0.5f);  // hidden: nothing
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 0);
}

TEST_F(AnimatorTogglesTest, ShowingTwiceKeepsTheTimeAndRestartOnlyActsAfterTheFirstSecond) {
  TimedPopup popup(object_);
  popup.SetShown(true);
  popup.Tick(0.75f);
  animator_->Play("Idle");
  popup.SetShown(true);  // already shown: no entry state, no reset
  EXPECT_TRUE(In("Idle"));
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 0.75f);

  popup.Restart();  // within the first second: nothing
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 0.75f);
  EXPECT_TRUE(In("Idle"));
  // These two ticks bring the time from 0.75 to 1.75, past the first second, so Restart now acts.
  // It goes straight to the first hold state and does not replay the entry state.
  popup.Tick(0.5f);
  popup.Tick(0.5f);
  animator_->Play("Idle");
  popup.Restart();
  EXPECT_FLOAT_EQ(popup.GetElapsed(), 0);
  EXPECT_TRUE(In(TimedPopup::kFirstHoldState));
}

// The switch compares against its own remembered value, which starts as off, and never looks at
// the object. Changes made behind its back therefore go unnoticed until the requested value itself
// changes.
TEST_F(AnimatorTogglesTest, TheCachedSwitchCallsTheEngineOnlyOnAChange) {
  CachedActiveSwitch s(object_);
  s.SetActive(false);  // already off as far as the switch knows: the object stays as it is
  EXPECT_TRUE(object_->activeSelf());
  s.SetActive(true);
  object_->SetActive(false);
  s.SetActive(true);  // no change: not reactivated
  EXPECT_FALSE(object_->activeSelf());
  s.SetActive(false);
  s.SetActive(true);
  EXPECT_TRUE(object_->activeSelf());
}

TEST_F(AnimatorTogglesTest, TheAnimatorSwitchActivatesJumpsAndRunsOrFreezes) {
  AnimatorSwitch s(object_);
  // Construction alone already freezes the animator, before any Set call.
  EXPECT_FALSE(animator_->enabled());
  object_->SetActive(false);
  s.Set(true);
  EXPECT_TRUE(object_->activeInHierarchy());
  EXPECT_TRUE(animator_->enabled());
  EXPECT_TRUE(In(AnimatorSwitch::kOnState));
  // Switching off still jumps to the off state and then leaves the animator disabled. The object
  // stays active, so it remains visible in that pose.
  s.Set(false);
  EXPECT_FALSE(animator_->enabled());
  EXPECT_TRUE(In(AnimatorSwitch::kOffState));
  EXPECT_TRUE(object_->activeSelf());
  AnimatorSwitch none(GameObject::Create("NoAnimator"));
  none.Set(true);  // no animator: only the activation
  EXPECT_TRUE(none.GetTarget()->activeSelf());
}

}  // namespace
}  // namespace kestrel::render
