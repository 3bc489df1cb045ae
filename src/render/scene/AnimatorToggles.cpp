/*
 * Shows and hides scene objects while keeping the last state in a flag, so the pop-up and the
 * cached switch skip repeated requests. The pop-up is driven by its owner's ticks: showing it
 * resets the clock, ticks pick a hold state by elapsed time, and running out of time hides it
 * through the same SetShown path.
 */
#include "render/scene/AnimatorToggles.h"

namespace kestrel::render {

// animator_ is declared before target_, so it reads the object before the move empties the
// parameter.
TimedPopup::TimedPopup(engine::Ref<engine::GameObject> object)
    : animator_(object ? object->GetComponent<engine::Animator>() : nullptr), target_(std::move(object)) {}

void TimedPopup::Play(const char* state) {
  if (engine::Animator* a = animator_.get()) a->Play(state);
}

void TimedPopup::SetShown(bool on) {
  if (shown_ == on) return;
  elapsed_ = 0;
  engine::Animator* a = animator_.get();
  if (a) a->SetEnabled(on);
  if (engine::GameObject* t = target_.get()) t->SetActive(on);
  if (on) Play(kEntryState);
  shown_ = on;
}

void TimedPopup::Tick(float dt) {
  if (!shown_) return;
  // With ticks of 0.5, an elapsed time of 1.0 still plays the first hold, 1.5 plays the second,
  // and 3.5 hides the pop-up.
  if (elapsed_ <= 1.0f) {
    Play(kFirstHoldState);
  } else if (elapsed_ <= 3.0f) {
    Play(kSecondHoldState);
  } else {
    SetShown(false);
    return;
  }
  elapsed_ += dt;
}

void TimedPopup::Restart() {
  if (elapsed_ <= 1.0f) return;
  elapsed_ = 0;
  Play(kFirstHoldState);
}

void CachedActiveSwitch::SetActive(bool on) {
  if (active_ == on) return;
  if (engine::GameObject* t = target_.get()) t->SetActive(on);
  active_ = on;
}

AnimatorSwitch::AnimatorSwitch(engine::Ref<engine::GameObject> object)
    : target_(std::move(object)), animator_(target_ ? target_->GetComponent<engine::Animator>() : nullptr) {
  if (engine::Animator* a = animator_.get()) a->SetEnabled(false);
}

void AnimatorSwitch::Set(bool on) {
  engine::GameObject* t = target_.get();
  if (t && !t->activeInHierarchy()) t->SetActive(true);
  engine::Animator* a = animator_.get();
  if (!a) return;
  // Enabling an animator drops what it was asked before, so an on switch
  // enables first; an off switch asks for the off state, then freezes.
  if (on) a->SetEnabled(true);
  a->CrossFade(on ? kOnState : kOffState, 0.0f, 0, 0.0f);
  if (!on) a->SetEnabled(false);
}

}  // namespace kestrel::render
