#pragma once
// Small helpers beside the battle objects: a transform pool for markers, two
// battle-scoped lists of single actions, device identity and digests,
// unscaled frame-time countdowns, entity countdown timers, an order of timed
// ids, and a handle that keeps an effect looping. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "ecs/EntityId.h"
#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class EffectObject;
class IEffect;

/// Copies of a template transform, parked under the pool hidden by a zero
/// scale (not deactivated) and handed out again.
class TransformPool final : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> templateTransform;

  /// Scales the template to zero so that it never shows itself.
  void HideTemplate();
  /// A parked transform, else a new copy of the template.
  engine::Ref<engine::Transform> Take();
  /// Take, under the parent (keeping its world pose), at unit scale.
  engine::Ref<engine::Transform> Get(const engine::Ref<engine::Transform>& parent);
  /// Parks the transform under the pool at zero scale; null raises ArgumentNullError.
  void Return(const engine::Ref<engine::Transform>& transform);
  int IdleCount() const { return static_cast<int>(idle_.size()); }

 private:
  std::stack<engine::Ref<engine::Transform>> idle_;
};

/// One operation, run by the action lists.
class ISingleAction {
 public:
  virtual ~ISingleAction() = default;
  virtual void Run() = 0;
};

/// Actions run once, at the next late update, then forgotten.
class OneShotActionList final : public engine::Behaviour, public ComponentSingleton<OneShotActionList> {
 public:
  /// Appended unless listed already.
  static void Register(ISingleAction* action);
  /// Runs every listed action in order, then empties the list.
  void RunAll();
  int Count() const { return static_cast<int>(actions_.size()); }

 protected:
  void Awake() override { ComponentSingleton<OneShotActionList>::Register(this); }
  void OnDestroy() override { Deregister(this); }
  void LateUpdate() override { RunAll(); }

 private:
  std::vector<ISingleAction*> actions_;
};

/// Actions run at every update until unregistered.
class RepeatingActionList final : public engine::Behaviour, public ComponentSingleton<RepeatingActionList> {
 public:
  static constexpr size_t kCapacity = 1024;
  RepeatingActionList() { actions_.reserve(kCapacity); }
  /// Null ignored; appended unless listed already.
  static void Register(ISingleAction* action);
  /// Null ignored.
  static void Unregister(ISingleAction* action);
  /// Runs every listed action in order; the list stays.
  void RunAll();
  int Count() const { return static_cast<int>(actions_.size()); }

 protected:
  void Awake() override { ComponentSingleton<RepeatingActionList>::Register(this); }
  void OnDestroy() override { Deregister(this); }
  void Update() override { RunAll(); }

 private:
  std::vector<ISingleAction*> actions_;
};

class DeviceUtil {
 public:
  /// The identifier the engine stand-in is configured with (no device is asked).
  static std::string GetDeviceId();
  /// The MD5 digest of the text's UTF-8 bytes; text that is not UTF-8 raises std::invalid_argument.
  static std::array<uint8_t, 16> Md5(std::string_view text);
  /// Md5's bytes as 32 lower-case hex digits.
  static std::string Md5Hex(std::string_view text);
};

struct FrameTime {
  /// Takes the engine's unscaled frame time off the value; the new value.
  static float TickUnscaled(float& value);
};

/// A countdown of an entity: elapsed game seconds against a duration.
struct EntityTimer {
  float Elapsed = 0;
  float Duration = 0;
  std::function<void()> Callback;
  ecs::EntityId Entity;
  /// The callback, when there is one.
  void Invoke() const {
    if (Callback) Callback();
  }
};

class TimerSystem {
 public:
  virtual ~TimerSystem() = default;
  /// Adds the frame time; once past the duration a timer with a callback
  /// calls it, then completes its entity. One without a callback keeps counting.
  void Tick(EntityTimer& timer);

 protected:
  /// What a finished timer's entity becomes; nothing by default.
  virtual void Complete(ecs::EntityId entity) { (void)entity; }
};

struct TimedId {
  int32_t Id = 0;
  float Time = 0;
};

struct TimedIdComparer {
  /// Earlier times first; equal times by id. Negative, 0 or positive.
  static int Compare(const TimedId& a, const TimedId& b);
  bool operator()(const TimedId& a, const TimedId& b) const { return Compare(a, b) < 0; }
};

/// Keeps an effect running past its duration.
class LoopedEffectHandle {
 public:
  /// The effect must be an effect object (else std::invalid_argument); its loop flag is set.
  explicit LoopedEffectHandle(const std::shared_ptr<IEffect>& effect);
  const std::shared_ptr<EffectObject>& GetEffect() const { return effect_; }

 private:
  std::shared_ptr<EffectObject> effect_;
};

}  // namespace kestrel::battle
