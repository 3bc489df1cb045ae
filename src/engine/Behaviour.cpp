#include "engine/Behaviour.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel::engine {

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
  if (GameObject* go = gameObject().get()) go->player()->Stop(coroutine.get());
}

void Behaviour::StopAllCoroutines() {
  if (GameObject* go = gameObject().get()) go->player()->StopAll(this);
}

}  // namespace kestrel::engine
