/*
 * Keeps running tweens in one shared list and advances them once per frame from a hidden
 * behaviour, which Tween::To creates when needed. A tween goes through its delay, reads its start
 * value, then writes eased values until Finish marks it inactive and runs the callbacks. Inactive
 * tweens remain in the list until Update or a bulk kill sweeps them out, so code reading the list
 * tests IsActive.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/AnimationCurve.h"
#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace kestrel::engine {
namespace {

std::vector<TweenPtr>& Running() {
  static auto* list = new std::vector<TweenPtr>();
  return *list;
}

// Drives the tweens once per frame from the Player's Update pass.
class TweenRunner final : public Behaviour {
 protected:
  void Update() override { Tween::Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

 public:
  std::unique_ptr<Component> Clone() const override { return nullptr; }
};

void EnsureRunner() {
  static Ref<TweenRunner> runner;
  static Player* owner = nullptr;
  // A new runner is made when the old one was destroyed or another Player has become current.
  if (runner && owner == &Player::Current()) return;
  Ref<GameObject> go = GameObject::Create("[Tweens]");
  Object::DontDestroyOnLoad(go);
  runner = go->AddComponent<TweenRunner>();
  owner = &Player::Current();
}

}  // namespace

float Tween::Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // Two parabolas meeting at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
  }
  return t;
}

void Tweener::Finish(bool completed) {
  if (!active_) return;
  // Cleared before the callbacks run, so a callback that kills or completes this tween again
  // returns at once.
  active_ = false;
  complete_ = completed;
  if (completed && onComplete_) onComplete_();
  if (onKill_) onKill_();
}

void Tweener::Kill(bool complete) {
  if (!active_) return;
  // The setter is skipped once the linked object is gone, as it may reach into that object.
  if (complete && !(linked_ && !link_)) set_(end_);
  Finish(complete);
}

void Tweener::Complete() { Kill(true); }

bool Tweener::Advance(float dt) {
  if (!active_) return false;
  if (linked_ && !link_) {
    Finish(false);
    return false;
  }
  if (waited_ < delay_) {
    waited_ += dt;
    if (waited_ < delay_) return true;
    // Time left over after the delay goes into the tween: a delay of 0.5 with steps of 0.3 leaves
    // 0.1 on the second step.
    dt = waited_ - delay_;
  }
  if (!started_) {
    started_ = true;
    start_ = get_();
  }
  float total = elapsed_ + dt;
  if (duration_ > 0 && total >= duration_ && (loops_ < 0 || cycles_ + 1 < loops_)) {
    // Restart from the start value for each cycle that ended.
    int wraps = static_cast<int>(total / duration_);
    // Keeps the last cycle from being wrapped away. With duration 1, 3 loops and a total of 5.2,
    // wraps is min(5, 2) = 2; the remaining 3.2 is then capped at 1 and the tween completes.
    if (loops_ > 0) wraps = std::min(wraps, loops_ - 1 - cycles_);
    cycles_ += wraps;
    total -= static_cast<float>(wraps) * duration_;
  }
  elapsed_ = std::min(total, duration_);
  // A zero duration counts as finished on the first advance after the delay.
  float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
  set_(ValueAt(t));
  if (t >= 1.0f) {
    Finish(true);
    return false;
  }
  return true;
}

float Tweener::ValueAt(float t) const {
  if (curve_) return start_ + (end_ - start_) * curve_->Evaluate(t);
  // Returns end_ itself at the end, free of rounding. A curve instead decides its own final value.
  return t >= 1.0f ? end_ : start_ + (end_ - start_) * Tween::Evaluate(ease_, t);
}

TweenPtr Tween::To(Tweener::Getter getter, Tweener::Setter setter, float end, float duration) {
  TweenPtr t(new Tweener(std::move(getter), std::move(setter), end, duration));
  Running().push_back(t);
  EnsureRunner();
  return t;
}

namespace {
template <class P>
int KillWhere(P&& pred, bool complete) {
  // Matches are gathered first because callbacks run by Kill may add tweens and reallocate the
  // list.
  std::vector<TweenPtr> hit;
  for (const TweenPtr& t : Running()) {
    if (t->IsActive() && pred(*t)) hit.push_back(t);
  }
  for (const TweenPtr& t : hit) t->Kill(complete);
  auto& v = Running();
  v.erase(std::remove_if(v.begin(), v.end(), [](const TweenPtr& t) { return !t->IsActive(); }), v.end());
  return static_cast<int>(hit.size());
}
}  // namespace

int Tween::Kill(const void* target, bool complete) {
  // Tweens without a target hold null, so a null key would otherwise match them all.
  if (!target) return 0;
  return KillWhere([&](const Tweener& t) { return t.target() == target; }, complete);
}

int Tween::KillByTag(const std::string& tag, bool complete) {
  return KillWhere([&](const Tweener& t) { return t.tag() == tag; }, complete);
}

int Tween::KillAll(bool complete) {
  return KillWhere([](const Tweener&) { return true; }, complete);
}

std::vector<TweenPtr> Tween::TweensOf(const void* target) {
  std::vector<TweenPtr> out;
  for (const TweenPtr& t : Running()) {
    if (t->IsActive() && t->target() == target) out.push_back(t);
  }
  return out;
}

int Tween::ActiveCount() {
  return static_cast<int>(std::count_if(Running().begin(), Running().end(), [](const TweenPtr& t) { return t->IsActive(); }));
}

void Tween::Update(float dt, float unscaledDt) {
  // Tweens made during this pass start in the next one.
  std::vector<TweenPtr> now = Running();
  for (const TweenPtr& t : now) {
    try {
      t->Advance(t->unscaled() ? unscaledDt : dt);
    } catch (const std::exception& e) {
      Debug::LogException(e);
      // A tween whose getter or setter throws is ended without completing, and the rest still
      // advance.
      t->Finish(false);
    }
  }
  auto& v = Running();
  v.erase(std::remove_if(v.begin(), v.end(), [](const TweenPtr& t) { return !t->IsActive(); }), v.end());
}

}  // namespace kestrel::engine
