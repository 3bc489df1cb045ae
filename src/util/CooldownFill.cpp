/*
 * Runs a timed lock on a button. Play stores the start time and the options in the target's
 * component and disables the button; Update derives the fill from the elapsed time each frame and
 * unlocks the button when the time is over. Stop ends the run early through the same state, with
 * running_ as the switch that Update and IsRunning read.
 */
#include "util/CooldownFill.h"

#include <algorithm>

#include "engine/Time.h"

namespace kestrel::util {

namespace {

engine::Ref<engine::Image> ChildImage(const engine::Ref<engine::Transform>& at, const char* name) {
  engine::Ref<engine::Transform> t = at->Find(name);
  return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void SetFillAmount(const engine::Ref<engine::Image>& fill, float amount) {
  if (fill) fill->SetFillAmount(amount);
}

void SetAlpha(const engine::Ref<engine::Graphic>& g, float alpha) {
  if (!g) return;
  engine::Color c = g->color();
  c.a = alpha;
  g->SetColor(c);
}

}  // namespace

// Each part is optional: a missing button, graphic or child stays null, and later steps skip it.
void CooldownFill::Awake() {
  engine::Ref<engine::GameObject> go = gameObject();
  button_ = go->GetComponent<engine::Selectable>();
  main_ = go->GetComponent<engine::Graphic>();
  if (main_) mainAlpha_ = main_->color().a;
  tint_ = ChildImage(go->transform(), kTintName);
  fill_ = ChildImage(go->transform(), kFillName);
}

void CooldownFill::Play(const engine::Ref<engine::GameObject>& target, bool tint, bool reverse, bool clearAtEnd,
                        float duration) {
  if (!target || duration <= 0) return;
  engine::Ref<CooldownFill> c = target->GetComponent<CooldownFill>();
  if (!c) c = target->AddComponent<CooldownFill>();
  c->duration_ = std::max(duration, 0.0f);
  // Playing again during a run restarts the time from here with the new options.
  c->startTime_ = engine::Time::realtimeSinceStartup();
  SetFillAmount(c->fill_, reverse ? 1.0f : 0.0f);
  c->running_ = true;
  c->tintOn_ = tint;
  c->reverse_ = reverse;
  c->clearAtEnd_ = clearAtEnd;
  if (c->button_) c->button_->SetEnabled(false);
}

bool CooldownFill::IsRunning(const engine::Ref<engine::GameObject>& target) {
  engine::Ref<CooldownFill> c = target ? target->GetComponent<CooldownFill>() : nullptr;
  return c && c->running_;
}

void CooldownFill::Stop(const engine::Ref<engine::GameObject>& target) {
  engine::Ref<CooldownFill> c = target ? target->GetComponent<CooldownFill>() : nullptr;
  if (!c) return;
  c->duration_ = 0;
  // Together with the zero duration this is the idle state the fields also start with.
  c->startTime_ = std::numeric_limits<float>::max();
  SetFillAmount(c->fill_, 0);
  c->running_ = false;
  SetAlpha(c->main_, c->mainAlpha_);
  if (c->button_) c->button_->SetEnabled(true);
  c->SetTint(false);
}

void CooldownFill::SetTint(bool on) {
  // When Play was called without tint, neither colour is touched.
  if (!tintOn_) return;
  if (tint_) tint_->SetColor(on ? engine::Color{0.5f, 0.5f, 0.5f, 0.5f} : engine::Color{1, 1, 1, 1});
  if (main_) main_->SetColor(on ? engine::Color{1, 1, 1, 0.2921f} : engine::Color{1, 1, 1, 0.5f});
}

void CooldownFill::Update() {
  if (!running_ || duration_ <= 0) return;
  const float t = (engine::Time::realtimeSinceStartup() - startTime_) / duration_;
  // For a duration of 4 s, 1 s after the start t is 0.25: the fill is 0.25, or 0.75 when reversed.
  // The clamp holds the last frame, where t is above 1, to a full or an empty fill.
  SetFillAmount(fill_, std::clamp(reverse_ ? 1 - t : t, 0.0f, 1.0f));
  if (t <= 1) {
    SetTint(true);
    return;
  }
  if (button_) button_->SetEnabled(true);
  running_ = false;
  SetTint(false);
  // Matters for a run that is not reversed, which otherwise stays full at the end.
  if (clearAtEnd_) SetFillAmount(fill_, 0);
}

}  // namespace kestrel::util
