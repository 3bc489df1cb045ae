/*
 * Implements the enabled switch, coroutines and timed invokes of a behaviour. Coroutines are
 * handed to the player of the game object, which runs and stops them. Invokes are coroutines as
 * well, and invokes_ keeps their handles so that they can be cancelled apart from the others.
 */
#include "engine/Behaviour.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel::engine {

// Only the switch is copied; the started flag, list slot and pending invokes begin at their
// defaults.
Behaviour::Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshEnabledState();
}

bool Behaviour::isActiveAndEnabled() const {
  GameObject* go = gameObject().get();
  return enabled_ && go && go->activeInHierarchy();
}

// The enabled switch is not checked, so a disabled behaviour on an active object can start
// coroutines.
CoroutinePtr Behaviour::StartCoroutine(EnumeratorPtr routine) {
  GameObject* go = gameObject().get();
  if (!routine) {
    Debug::LogError("StartCoroutine on '" + name() + "' was given no routine.", this);
    return nullptr;
  }
  if (!go || !IsAlive(this) || destroyed_) {
    Debug::LogError("Coroutine could not be started because the behaviour has been destroyed.", this);
    return nullptr;
  }
  if (!go->activeInHierarchy()) {
    Debug::LogError("Coroutine could not be started because the game object '" + go->name() + "' is inactive.",
                    this);
    return nullptr;
  }
  return go->player()->StartCoroutine(this, std::move(routine), false);
}

void Behaviour::StopCoroutine(const CoroutinePtr& coroutine) {
  if (!coroutine) return;
  if (!(coroutine->owner_ == Ref<Behaviour>(this))) {
    Debug::LogWarning("StopCoroutine: the coroutine was not started by '" + name() + "'.", this);
    return;
  }
  if (GameObject* go = gameObject().get(); go && go->player()) go->player()->Stop(coroutine.get());
}

void Behaviour::StopAllCoroutines() {
  if (GameObject* go = gameObject().get(); go && go->player()) go->player()->StopAll(this);
}

namespace {
// Parameters are taken by value because the coroutine outlives the call that made it. With time 2
// and rate 0.5, `fn` is due at about 2, 2.5 and 3 seconds.
Routine InvokeLoop(std::function<void()> fn, float time, float repeatRate, bool repeat) {
  if (time > 0) {
    co_yield std::make_shared<WaitForSeconds>(time);
  } else {
    // StartCoroutine runs up to the first yield at once, so without this one `fn` would run inside
    // Invoke itself.
    co_yield nullptr;
  }
  fn();
  while (repeat) {
    co_yield std::make_shared<WaitForSeconds>(repeatRate);
    fn();
  }
}
}  // namespace

void Behaviour::Invoke(std::function<void()> fn, float time) {
  if (!fn) return;
  // Drops finished handles here, as nothing removes them when an invoke ends.
  std::erase_if(invokes_, [](const CoroutinePtr& c) { return !c || !c->isRunning(); });
  if (CoroutinePtr c = StartCoroutine(InvokeLoop(std::move(fn), time, 0, false))) invokes_.push_back(std::move(c));
}

void Behaviour::InvokeRepeating(std::function<void()> fn, float time, float repeatRate) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(repeatRate > 0.00001f)) throw std::invalid_argument("Invoke repeat rate has to be larger than 0.00001");
  if (!fn) return;
  std::erase_if(invokes_, [](const CoroutinePtr& c) { return !c || !c->isRunning(); });
  if (CoroutinePtr c = StartCoroutine(InvokeLoop(std::move(fn), time, repeatRate, true))) {
    invokes_.push_back(std::move(c));
  }
}

void Behaviour::CancelInvoke() {
  // The loop runs over a local list, so changes to invokes_ during the stops cannot disturb it.
  auto invokes = std::move(invokes_);
  invokes_.clear();
  for (const CoroutinePtr& c : invokes) {
    if (c && c->isRunning()) StopCoroutine(c);
  }
}

bool Behaviour::IsInvoking() const {
  for (const CoroutinePtr& c : invokes_) {
    // Finished invokes may still be listed, so a non-empty list alone proves nothing.
    if (c && c->isRunning()) return true;
  }
  return false;
}

}  // namespace kestrel::engine
