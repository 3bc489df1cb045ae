#pragma once
// The scene's trigger components that a prop relays as requests: a zone with
// one event, a trigger with one, and a twin trigger with two (its first and
// second side). Whatever fires them (a volume, an animation, a script) calls
// Raise; listeners subscribe with Add and leave with Remove by token.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::world {

using TriggerEvent = engine::UiEvent<>;

/// A trigger component with one event.
class SingleEventTrigger : public engine::Behaviour {
 public:
  int AddListener(TriggerEvent::Listener l) { return event_.AddListener(std::move(l)); }
  bool RemoveListener(int token) { return event_.RemoveListener(token); }
  void Raise() { event_.Invoke(); }
  int ListenerCount() const { return event_.listenerCount(); }

 private:
  TriggerEvent event_;
};

class ZoneVolume final : public SingleEventTrigger {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ZoneVolume>(*this); }
};

class SceneTrigger final : public SingleEventTrigger {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SceneTrigger>(*this); }
};

class SceneTwinTrigger final : public engine::Behaviour {
 public:
  int AddFirstListener(TriggerEvent::Listener l) { return first_.AddListener(std::move(l)); }
  bool RemoveFirstListener(int token) { return first_.RemoveListener(token); }
  int AddSecondListener(TriggerEvent::Listener l) { return second_.AddListener(std::move(l)); }
  bool RemoveSecondListener(int token) { return second_.RemoveListener(token); }
  void RaiseFirst() { first_.Invoke(); }
  void RaiseSecond() { second_.Invoke(); }
  int ListenerCount() const { return first_.listenerCount() + second_.listenerCount(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SceneTwinTrigger>(*this); }

 private:
  TriggerEvent first_;
  TriggerEvent second_;
};

}  // namespace kestrel::world
