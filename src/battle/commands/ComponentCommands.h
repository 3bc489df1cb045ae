#pragma once
// Commands on the entity-world components of scene objects, addressed by the
// object's key, and the systems that run the objects' timed local transform
// blends. A blend lives as a component: added or replaced by a command,
// advanced every frame by BlendComponentSystem<T>, removed by a command when
// its time is up, so a replay rewinds each step.

#include <optional>
#include <string>

#include "battle/BattleContext.h"
#include "battle/commands/CommandLayers.h"
#include "battle/session/ActiveBattle.h"
#include "ecs/EntitySystem.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/PackedId.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// The entity registered under the key in the running battle, or the invalid entity.
inline ecs::EntityId ResolvePartEntity(const ecs::IdIndexPair& key) {
  BattleContext* context = ActiveBattle::GetContext();
  return context ? context->FindPartEntity(key) : ecs::EntityId{};
}

/// Sets component C of the keyed entity; undone by removing it.
template <class C>
class AddComponentCommand final : public KeyedCommand<AddComponentCommand<C>> {
 public:
  AddComponentCommand* Init(const ecs::IdIndexPair& key, const C& record) {
    KeyedCommand<AddComponentCommand>::Init(key);
    record_ = record;
    return this;
  }
  void Execute() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (ecs::EntityWorldHost::IsAlive(entity)) ecs::EntityWorldHost::SetComponentValue(entity, record_);
  }
  void PrepareReplay() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (Has(entity)) ecs::EntityWorldHost::RemoveComponentValue<C>(entity);
  }
  void Dispose() override {
    record_ = C();
    KeyedCommand<AddComponentCommand>::Dispose();
  }
  static bool Has(const ecs::EntityId& entity) {
    return ecs::EntityWorldHost::IsAlive(entity) && ecs::EntityWorldHost::HasComponent<C>(entity);
  }

 private:
  C record_{};
};

/// Replaces component C; the record it replaced is taken at the first
/// execution and put back by the undo.
template <class C>
class ReplaceComponentCommand final : public KeyedCommand<ReplaceComponentCommand<C>> {
 public:
  ReplaceComponentCommand* Init(const ecs::IdIndexPair& key, const C& record) {
    KeyedCommand<ReplaceComponentCommand>::Init(key);
    record_ = record;
    return this;
  }
  void Execute() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (!ecs::EntityWorldHost::IsAlive(entity)) return;
    if (!captured_) {
      bool exists = false;
      const C& current = ecs::EntityWorldHost::TryGetComponentValue<C>(entity, exists);
      if (exists) previous_ = current;
      captured_ = true;
    }
    ecs::EntityWorldHost::SetComponentValue(entity, record_);
  }
  void PrepareReplay() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (captured_ && ecs::EntityWorldHost::IsAlive(entity)) ecs::EntityWorldHost::SetComponentValue(entity, previous_);
  }
  void Dispose() override {
    record_ = C();
    captured_ = false;
    previous_ = C();
    KeyedCommand<ReplaceComponentCommand>::Dispose();
  }

 private:
  C record_{};
  bool captured_ = false;
  C previous_{};
};

/// Removes component C. The undo puts back the record it removed, and only
/// when it removed one.
template <class C>
class RemoveComponentCommand final : public KeyedCommand<RemoveComponentCommand<C>> {
 public:
  void Execute() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (!AddComponentCommand<C>::Has(entity)) return;
    if (!removed_) removed_ = ecs::EntityWorldHost::GetComponentValue<C>(entity);
    ecs::EntityWorldHost::RemoveComponentValue<C>(entity);
  }
  void PrepareReplay() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (removed_ && ecs::EntityWorldHost::IsAlive(entity)) ecs::EntityWorldHost::SetComponentValue(entity, *removed_);
  }
  void Dispose() override {
    removed_.reset();
    KeyedCommand<RemoveComponentCommand>::Dispose();
  }

 private:
  std::optional<C> removed_;
};

/// Removes component C once and is not replayed (a stop of a scene helper's tween).
template <class C>
class StopTweenCommand final : public KeyedCommand<StopTweenCommand<C>> {
 public:
  bool IsRecorded() const override { return false; }
  void Execute() override {
    const ecs::EntityId entity = ResolvePartEntity(this->key_);
    if (AddComponentCommand<C>::Has(entity)) ecs::EntityWorldHost::RemoveComponentValue<C>(entity);
  }
  void PrepareReplay() override {}
};

/// Adds marker M; undone by removing it.
template <class M>
class AddMarkerCommand final : public KeyedCommand<AddMarkerCommand<M>> {
 public:
  void Execute() override { Set(ResolvePartEntity(this->key_), true); }
  void PrepareReplay() override { Set(ResolvePartEntity(this->key_), false); }
  static void Set(const ecs::EntityId& entity, bool present) {
    if (!ecs::EntityWorldHost::IsAlive(entity)) return;
    const bool has = ecs::EntityWorldHost::HasComponent<M>(entity);
    if (present && !has) ecs::EntityWorldHost::AddComponentValue<M>(entity);
    if (!present && has) ecs::EntityWorldHost::RemoveComponentValue<M>(entity);
  }
};

/// Removes marker M; undone by adding it.
template <class M>
class RemoveMarkerCommand final : public KeyedCommand<RemoveMarkerCommand<M>> {
 public:
  void Execute() override { AddMarkerCommand<M>::Set(ResolvePartEntity(this->key_), false); }
  void PrepareReplay() override { AddMarkerCommand<M>::Set(ResolvePartEntity(this->key_), true); }
};

template <class M>
struct MarkerInitializer {
  void Apply(const ecs::EntityId& entity) const { AddMarkerCommand<M>::Set(entity, true); }
};

/// Starts a blend of kind C on the keyed object from its current local value
/// to `to`: replaces a running blend of that kind, else adds one. An object
/// without a live entity is logged.
template <class C, class V>
void StartLocalBlend(const ecs::IdIndexPair& key, const V& to, float duration);

/// Ends the blend of kind C with a recorded removal.
template <class C>
void FinishLocalBlend(const ecs::IdIndexPair& key);

/// Advances the blends of kind C every frame; a blend stamped ahead of the
/// session time waits, one at or past its end lands on its target and is
/// removed through a command.
template <class C>
class BlendComponentSystem : public ecs::EntitySystem<C, ecs::IdIndexPair> {
 public:
  void ExecuteWith(ecs::EntityId entity, C& blend, ecs::IdIndexPair& key) override {
    const float elapsed = ActiveBattle::Now() - blend.StartTime;
    if (elapsed < 0) return;
    engine::Transform* transform = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
    if (!transform) return;
    if (blend.Duration <= elapsed) {
      C::Apply(*transform, blend.To);
      const ecs::IdIndexPair finished = key;
      FinishLocalBlend<C>(finished);
      return;
    }
    C::Apply(*transform, C::Interpolate(blend.From, blend.To, elapsed / blend.Duration));
  }
};

/// Turns a blend request into a blend: the object jumps to the request's
/// start at once and blends to its target; the request goes directly.
template <class R>
class BlendRequestSystem : public ecs::EntitySystem<R, ecs::IdIndexPair> {
 public:
  void ExecuteWith(ecs::EntityId entity, R& request, ecs::IdIndexPair& key) override {
    const R copy = request;
    const ecs::IdIndexPair k = key;
    if (engine::Transform* transform = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity)) {
      R::TweenType::Apply(*transform, copy.From);
      StartLocalBlend<typename R::TweenType>(k, copy.To, copy.Duration);
    }
    ecs::EntityWorldHost::RemoveComponentValue<R>(entity);
  }
};

using LocalPositionBlendSystem = BlendComponentSystem<ecs::LocalPositionTween>;
using LocalRotationBlendSystem = BlendComponentSystem<ecs::LocalRotationTween>;
using LocalScaleBlendSystem = BlendComponentSystem<ecs::LocalScaleTween>;
using LocalPositionRequestSystem = BlendRequestSystem<ecs::LocalPositionTweenRequest>;
using LocalRotationRequestSystem = BlendRequestSystem<ecs::LocalRotationTweenRequest>;
using LocalScaleRequestSystem = BlendRequestSystem<ecs::LocalScaleTweenRequest>;

/// Registers the six blend systems with the entity world (before it is made; idempotent).
void RegisterBlendSystems();

}  // namespace kestrel::battle
